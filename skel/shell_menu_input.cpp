/*
 * Turns key, mouse and pad events into selection moves, value changes and help scrolling, all
 * acting on the state shared through ShellMenu(). A key event is first noted for repeating, then
 * offered to the hot keys, and only then goes to the shown menu or the help page.
 * ShellMenuKeyRepeat has to be called regularly: it feeds the held key back through the same key
 * handler, so a repeat takes the path of a real press. The mouse and pad handlers choose by the
 * same state, and report an event they have no use for as not handled.
 */
#include "skel/shell_dispatch.h"
#include "skel/shell_key_codes.h"
#include "skel/shell_menu_state.h"
#include "skel/shell_window_services.h"

#include <cmath>

namespace {

constexpr std::uint32_t kRepeatAfterHeld = 699;   // ms since the first press
// A replayed key refreshes the latest time but not the first: a key pressed at 0 ms repeats at 700
// ms at the earliest, then at 750 ms.
constexpr std::uint32_t kRepeatAfterLatest = 49;  // ms since the latest key event
constexpr std::uint32_t kRepeatWithinLatest = 1000;

constexpr float kMouseDragScale = 0.002f;
constexpr float kStickDragScale = 0.01f;
constexpr std::int32_t kWheelHelpLines = 2;

// Pad buttons.
constexpr std::uint32_t kPadStepDown = 0x1;
constexpr std::uint32_t kPadStepUp = 0x2;
constexpr std::uint32_t kPadUp = 0x4;
constexpr std::uint32_t kPadDown = 0x8;
constexpr std::uint32_t kPadCycle = 0x20;
constexpr std::uint32_t kPadPageUp = 0x400;
constexpr std::uint32_t kPadPageDown = 0x800;

// The help page counts as showing too, so held keys repeat there and pad buttons scroll it.
bool Showing()
{
    const std::int32_t state = ShellMenu().state;
    return state == kShellMenuShown || state == kShellMenuHelp;
}

std::int32_t HelpPage()
{
    // A page scroll keeps two lines of the old page in view: with 20 lines visible it moves by 18.
    return ShellMenu().help.visible - 2;
}

void SetMomentary(SShellMenuEntry* entry, std::int32_t value)
{
    *static_cast<std::int32_t*>(entry->pValue) = value;
}

// Held down, a momentary entry is 1 once its callback agrees; let go, the callback is told and it is 0.
void PressMomentary(SShellMenuEntry* entry)
{
    // No callback counts as agreement. When the callback answers 0, the value stays as it was.
    if (!entry->pfnCallback || entry->pfnCallback(0)) {
        SetMomentary(entry, 1);
    }
}

void ReleaseMomentary(SShellMenuEntry* entry)
{
    // The callback runs before the value is cleared, so it still finds the pressed value; its
    // answer is ignored here.
    if (entry->pfnCallback) {
        entry->pfnCallback(0);
    }
    SetMomentary(entry, 0);
}

void NoteKeyForRepeat(EShellEvent event, const SShellKey& key)
{
    // Codes from left shift to right control are passed over: pressing one does not replace the
    // held key, and letting one go does not end its repeat.
    if (key.keyCode >= kShellKeyLeftShift && key.keyCode <= kShellKeyRightControl) {
        return;
    }
    SShellMenu& menu = ShellMenu();
    // The release of any other key ends the repeat, even when it is not the key being held.
    if (event != kEventKeyDown) {
        menu.keyHeld = false;
        return;
    }
    const std::uint32_t now = ShellGetMilliseconds();
    // Set only when no key was held, so that neither a replay nor a second key pressed meanwhile
    // starts the long first delay again.
    if (!menu.keyHeld) {
        menu.firstPressTime = now;
    }
    menu.keyHeld = true;
    menu.heldKey = key;
    menu.latestKeyTime = now;
}

// The entry is compared with the code as the entry stores it, after a to z became A to Z.
bool HotKey(EShellEvent event, const SShellKey& key)
{
    // A letter is folded to upper case by adding -32: 'g' (103) becomes 'G' (71).
    std::int32_t code = key.keyCode;
    if (code >= 'a' && code <= 'z') {
        code += 'A' - 'a';
    }
    for (SShellMenuEntry* entry = ShellMenu().newest; entry; entry = entry->next) {
        // The search runs from the newest entry. A disabled entry is passed over, so an older
        // enabled entry with the same key can still answer.
        if (entry->iHotKey == 0 || entry->iHotKey != code || !ShellMenuIsEnabled(entry)) {
            continue;
        }
        if (entry->iType == kShellMenuMomentary) {
            if (event == kEventKeyDown) {
                PressMomentary(entry);
            } else {
                ReleaseMomentary(entry);
            }
        } else if (event == kEventKeyDown) {
            ShellMenuStep(entry, +1);
        }
        // The release of a matched key counts as used as well, although it changes nothing for
        // entries that are not momentary. Otherwise it would go on to the menu or help page.
        return true;
    }
    return false;
}

EShellResult MenuKey(EShellEvent event, const SShellKey& key)
{
    SShellMenu& menu = ShellMenu();
    if (event == kEventKeyDown) {
        switch (key.keyCode) {
        case kShellKeyUp:
            ShellMenuSelectUp();
            return kShellHandled;
        case kShellKeyDown:
            ShellMenuSelectDown();
            return kShellHandled;
        case kShellKeyLeft:
            // The current entry may be null here; ShellMenuStep then does nothing, and the key
            // still counts as handled.
            ShellMenuStep(menu.current, -1);
            return kShellHandled;
        case kShellKeyRight:
            ShellMenuStep(menu.current, +1);
            return kShellHandled;
        default:
            return kShellNotHandled;
        }
    }
    // Left and Right step a momentary entry like any other, so their release has to bring it back
    // to 0.
    const bool releases =
        key.keyCode == kShellKeyLeft || key.keyCode == kShellKeyRight || key.keyCode == kShellKeyEnter;
    if (releases && menu.current && menu.current->iType == kShellMenuMomentary) {
        ReleaseMomentary(menu.current);
        return kShellHandled;
    }
    return kShellNotHandled;
}

EShellResult HelpKey(EShellEvent event, const SShellKey& key)
{
    // The help page takes key releases and keys without a meaning too, so nothing typed over it is
    // reported as unhandled.
    if (event != kEventKeyDown) {
        return kShellHandled;
    }
    switch (key.keyCode) {
    case kShellKeyEscape:
        ShellDispatchEvent(kEventQuitRequest, nullptr);
        break;
    case kShellKeyPageUp:
        ShellMenuScrollHelp(-HelpPage());
        break;
    case kShellKeyPageDown:
        ShellMenuScrollHelp(HelpPage());
        break;
    case kShellKeyUp:
        ShellMenuScrollHelp(-1);
        break;
    case kShellKeyDown:
        ShellMenuScrollHelp(1);
        break;
    default:
        break;
    }
    return kShellHandled;
}

bool CurrentIsFloat()
{
    const SShellMenuEntry* current = ShellMenu().current;
    return current && current->iType == kShellMenuFloat;
}

EShellResult MenuMouse(EShellEvent event, void* argument)
{
    SShellMenu& menu = ShellMenu();
    switch (event) {
    case kEventMouseWheel:
        if (static_cast<const SShellMouseWheel*>(argument)->forward) {
            ShellMenuSelectUp();
        } else {
            ShellMenuSelectDown();
        }
        return kShellHandled;
    case kEventLeftButtonDown:
    case kEventLeftButtonUp:
        // The buttons matter only while a float entry is selected, since no other type can be
        // dragged.
        if (!CurrentIsFloat()) {
            return kShellNotHandled;
        }
        menu.dragging = event == kEventLeftButtonDown;
        return kShellHandled;
    case kEventMouseMove: {
        if (!menu.dragging) {
            return kShellNotHandled;
        }
        const auto* move = static_cast<const SShellMouseMove*>(argument);
        // The larger movement decides, a tie going to dx. With dx 3 and dy -10, d is 10 and the
        // value rises by 10 × 0.002, a fiftieth of its range.
        const float d = std::fabs(move->dy) > std::fabs(move->dx) ? -move->dy : move->dx;
        ShellMenuDrag(menu.current, d * kMouseDragScale);
        return kShellHandled;
    }
    default:
        return kShellNotHandled;
    }
}

}  // namespace

EShellResult ShellMenuKeyHandler(EShellEvent event, void* argument)
{
    if ((event != kEventKeyDown && event != kEventKeyUp) || !argument) {
        return kShellNotHandled;
    }
    const SShellKey key = *static_cast<const SShellKey*>(argument);
    // This must come before the hot-key test, which can return early. While the menu is closed no
    // key is noted, so a hot key pressed then does not start a repeat.
    if (Showing()) {
        NoteKeyForRepeat(event, key);
    }
    // Hot keys work in every state, the closed menu included, and win over the menu's own use of
    // the same key.
    if (HotKey(event, key)) {
        return kShellHandled;
    }
    switch (ShellMenu().state) {
    case kShellMenuShown:
        return MenuKey(event, key);
    case kShellMenuHelp:
        return HelpKey(event, key);
    default:
        return kShellNotHandled;
    }
}

void ShellMenuKeyRepeat()
{
    SShellMenu& menu = ShellMenu();
    if (!menu.keyHeld) {
        return;
    }
    const std::uint32_t now = ShellGetMilliseconds();
    // Unsigned subtraction gives the right interval even when the millisecond counter has wrapped
    // between the two times.
    const std::uint32_t sinceFirst = now - menu.firstPressTime;
    const std::uint32_t sinceLatest = now - menu.latestKeyTime;
    // Each replay while showing renews the latest time, so the upper limit is passed only after
    // more than a second without one; the key then stays quiet until a new press.
    if (sinceFirst > kRepeatAfterHeld && sinceLatest > kRepeatAfterLatest && sinceLatest <= kRepeatWithinLatest) {
        SShellKey key = menu.heldKey;
        ShellMenuKeyHandler(kEventKeyDown, &key);
    }
}

EShellResult ShellMenuMouseHandler(EShellEvent event, void* argument)
{
    // Button events carry nothing that is read here, so a null argument is refused only for the
    // wheel and for moves.
    const bool needsArgument = event == kEventMouseWheel || event == kEventMouseMove;
    if (needsArgument && !argument) {
        return kShellNotHandled;
    }
    switch (ShellMenu().state) {
    case kShellMenuShown:
        return MenuMouse(event, argument);
    case kShellMenuHelp:
        if (event != kEventMouseWheel) {
            return kShellNotHandled;
        }
        ShellMenuScrollHelp(static_cast<const SShellMouseWheel*>(argument)->forward ? -kWheelHelpLines
                                                                                    : kWheelHelpLines);
        return kShellHandled;
    default:
        return kShellNotHandled;
    }
}

EShellResult ShellMenuPadHandler(EShellEvent event, void* argument)
{
    if (!argument) {
        return kShellNotHandled;
    }
    SShellMenu& menu = ShellMenu();
    // Handled before the state is looked at, so the cycle button works while the menu is closed
    // too.
    if (event == kEventPadButtonPress) {
        if (!(static_cast<const SShellPadButtons*>(argument)->flags & kPadCycle)) {
            return kShellNotHandled;
        }
        ShellMenuCycleState();
        return kShellHandled;
    }
    if (event == kEventPadStick && menu.state == kShellMenuShown) {
        const auto* stick = static_cast<const SShellPadStick*>(argument);
        const float d = std::fabs(stick->y) > std::fabs(stick->x) ? stick->y : -stick->x;
        // Multiplying by the absolute value squares the deflection but keeps its sign, for fine
        // control near the centre: 0.5 gives 0.25 × 0.01 of the range, 1 gives 0.01.
        ShellMenuDrag(menu.current, d * std::fabs(d) * kStickDragScale);
        return kShellHandled;
    }
    if (event != kEventPadButtons || !Showing()) {
        return kShellNotHandled;
    }
    const std::uint32_t flags = static_cast<const SShellPadButtons*>(argument)->flags;
    if (menu.state == kShellMenuShown) {
        // Each flag is tested on its own, so buttons held together all act. The selection moves
        // first, so a step in the same event changes the newly selected entry.
        if (flags & kPadUp) {
            ShellMenuSelectUp();
        }
        if (flags & kPadDown) {
            ShellMenuSelectDown();
        }
        if (flags & kPadStepDown) {
            ShellMenuStep(menu.current, -1);
        }
        if (flags & kPadStepUp) {
            ShellMenuStep(menu.current, +1);
        }
        return kShellHandled;
    }
    if (flags & kPadDown) {
        ShellMenuScrollHelp(1);
    }
    if (flags & kPadUp) {
        ShellMenuScrollHelp(-1);
    }
    if (flags & kPadPageDown) {
        ShellMenuScrollHelp(HelpPage());
    }
    if (flags & kPadPageUp) {
        ShellMenuScrollHelp(-HelpPage());
    }
    return kShellHandled;
}
