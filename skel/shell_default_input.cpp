/*
 * Provides fallback keyboard and mouse handlers that share one state record. The mouse handler
 * writes the left-button flag and the key handler reads it to decide whether the menu sees the
 * key, so the two belong together.
 */
#include "skel/shell_default_input.h"

#include "skel/shell_input_handlers.h"
#include "skel/shell_key_codes.h"
#include "skel/shell_menu.h"

namespace {

constexpr int kKeyboardSlot = 0;
constexpr int kMouseSlot = 1;

SShellDefaultInput g_input;

// Returns the flag's address so that key down and key up share one assignment; null means the key
// is no arrow.
bool* ArrowFlag(std::int32_t keyCode)
{
    switch (keyCode) {
    case kShellKeyUp:
        return &g_input.up;
    case kShellKeyDown:
        return &g_input.down;
    case kShellKeyLeft:
        return &g_input.left;
    case kShellKeyRight:
        return &g_input.right;
    default:
        return nullptr;
    }
}

}  // namespace

void ShellInstallDefaultInputHandlers()
{
    ShellSetInputHandlers(kKeyboardSlot, &ShellDefaultKeyHandler);
    ShellSetInputHandlers(kMouseSlot, &ShellDefaultMouseHandler);
}

const SShellDefaultInput& ShellDefaultInputState()
{
    return g_input;
}

EShellResult ShellDefaultKeyHandler(EShellEvent event, void* argument)
{
    if (!g_input.leftButton) {
        const EShellResult menu = ShellMenuKeyHandler(event, argument);
        // An event the menu takes ends here and leaves the arrow flags as they were.
        if (menu != kShellNotHandled) {
            return menu;
        }
    }
    // The argument is read as a key only after the event type and a null pointer have been ruled
    // out.
    if ((event != kEventKeyDown && event != kEventKeyUp) || !argument) {
        return kShellNotHandled;
    }
    const std::int32_t code = static_cast<const SShellKey*>(argument)->keyCode;
    if (bool* flag = ArrowFlag(code)) {
        *flag = event == kEventKeyDown;
        return kShellHandled;
    }
    const bool pageKey = code == kShellKeyPageUp || code == kShellKeyPageDown;
    return event == kEventKeyDown && pageKey ? kShellHandled : kShellNotHandled;
}

EShellResult ShellDefaultMouseHandler(EShellEvent event, void* argument)
{
    // Asked whatever the button state; if the menu takes a left-button event, the flag does not
    // change.
    const EShellResult menu = ShellMenuMouseHandler(event, argument);
    if (menu != kShellNotHandled) {
        return menu;
    }
    switch (event) {
    case kEventLeftButtonDown:
    case kEventLeftButtonUp:
        g_input.leftButton = event == kEventLeftButtonDown;
        return kShellHandled;
    case kEventMouseMove:
    case kEventRightButtonDown:
    case kEventRightButtonUp:
        return kShellHandled;
    default:
        return kShellNotHandled;
    }
}
