/*
 * Holds the debug menu's one module-wide state and moves it between closed, shown and help.
 * ShellMenu hands out a reference to that state, which the charset, drawing and entry code share.
 * ShellMenuOpen builds the charsets from the chosen colours, and ShellMenuClose frees what the
 * state points to before the state is overwritten. ShellMenuSetState may settle on another state
 * than the one asked for.
 */
#include "skel/shell_help_text.h"
#include "skel/shell_menu_colours.h"
#include "skel/shell_menu_state.h"

namespace {

constexpr SShellColour kDefaultForeground = {0, 255, 255, 255};
constexpr SShellColour kDefaultBackground = {0, 0, 50, 0};

SShellMenu InitialMenu()
{
    SShellMenu menu{};
    menu.foreground = kDefaultForeground;
    menu.background = kDefaultBackground;
    return menu;
}

SShellMenu g_menu = InitialMenu();

// Clears the handle as well, so DestroyCharsets can run on a half-made set or twice in a row.
void DestroyCharset(ShellCharset* charset)
{
    if (*charset) {
        ShellCharsetCalls().destroy(*charset);
    }
    *charset = nullptr;
}

void DestroyCharsets()
{
    SShellMenu& menu = ShellMenu();
    DestroyCharset(&menu.normal);
    DestroyCharset(&menu.disabled);
    DestroyCharset(&menu.selected);
    DestroyCharset(&menu.accent);
}

// The normal charset (when asked), then the disabled, selected and accent ones; false at the first
// that cannot be made.
bool CreateCharsets(bool createNormal)
{
    SShellMenu& menu = ShellMenu();
    const SShellCharsetCalls& calls = ShellCharsetCalls();
    const SShellColour& front = menu.foreground;
    const SShellColour& back = menu.background;
    const SShellColour dim = ShellMenuBlendColour(front, back, kShellMenuBlendDisabled);
    const SShellColour half = ShellMenuBlendColour(front, back, kShellMenuBlendHalf);
    if (createNormal && !(menu.normal = calls.create(&front, &back))) {
        return false;
    }
    // Stops at the first null; the charsets already made stay in the menu for ShellMenuOpen to
    // destroy.
    return (menu.disabled = calls.create(&dim, &back)) && (menu.selected = calls.create(&front, &half)) &&
           (menu.accent = calls.create(&half, &back));
}

}  // namespace

SShellMenu& ShellMenu()
{
    return g_menu;
}

void ShellMenuReset()
{
    g_menu = InitialMenu();
}

int ShellMenuOpen(bool createNormalCharset, const SShellColour* foreground, const SShellColour* background)
{
    SShellMenu& menu = ShellMenu();
    DestroyCharsets();
    menu.foreground = foreground ? *foreground : kDefaultForeground;
    menu.background = background ? *background : kDefaultBackground;
    if (!CreateCharsets(createNormalCharset)) {
        DestroyCharsets();
        return 0;
    }
    // Set directly: ShellMenuSetState would turn to the help page while there are no entries.
    menu.state = kShellMenuShown;
    ShellLoadHelpText();
    return 1;
}

int ShellMenuClose()
{
    ShellFreeHelpText();
    ShellMenuRemoveAllEntries();
    DestroyCharsets();
    // Must come last: it only overwrites the state, so earlier it would lose the entry list and
    // the charset handles still to be freed.
    ShellMenuReset();
    return 1;
}

int ShellMenuSetState(std::int32_t state)
{
    SShellMenu& menu = ShellMenu();
    switch (state) {
    case kShellMenuClosed:
        menu.state = kShellMenuClosed;
        return 1;
    case kShellMenuShown:
        menu.state = menu.count > 0 ? kShellMenuShown : kShellMenuHelp;
        return 1;
    case kShellMenuHelp:
        if (menu.state == kShellMenuHelp) {
            menu.state = menu.savedState;
        } else {
            menu.savedState = menu.state;
            menu.state = kShellMenuHelp;
        }
        return 1;
    default:
        return 0;
    }
}

std::int32_t ShellMenuGetState()
{
    return ShellMenu().state;
}

std::int32_t ShellMenuCycleState()
{
    // From help the request is (2 + 1) % 3 = 0, closed. Without entries, closed leads straight to
    // help, as the request for 1 is turned into 2.
    ShellMenuSetState((ShellMenu().state + 1) % 3);
    return ShellMenu().state;
}
