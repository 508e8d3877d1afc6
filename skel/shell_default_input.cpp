#include "skel/shell_default_input.h"

#include "skel/shell_input_handlers.h"
#include "skel/shell_menu.h"

namespace {

constexpr int kKeyboardSlot = 0;
constexpr int kMouseSlot = 1;

constexpr std::int32_t kKeyPageUp = 145;
constexpr std::int32_t kKeyPageDown = 146;
constexpr std::int32_t kKeyUp = 147;
constexpr std::int32_t kKeyDown = 148;
constexpr std::int32_t kKeyLeft = 149;
constexpr std::int32_t kKeyRight = 150;

SShellDefaultInput g_input;

bool* ArrowFlag(std::int32_t keyCode)
{
    switch (keyCode) {
    case kKeyUp:
        return &g_input.up;
    case kKeyDown:
        return &g_input.down;
    case kKeyLeft:
        return &g_input.left;
    case kKeyRight:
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
        if (menu != kShellNotHandled) {
            return menu;
        }
    }
    if ((event != kEventKeyDown && event != kEventKeyUp) || !argument) {
        return kShellNotHandled;
    }
    const std::int32_t code = static_cast<const SShellKey*>(argument)->keyCode;
    if (bool* flag = ArrowFlag(code)) {
        *flag = event == kEventKeyDown;
        return kShellHandled;
    }
    const bool pageKey = code == kKeyPageUp || code == kKeyPageDown;
    return event == kEventKeyDown && pageKey ? kShellHandled : kShellNotHandled;
}

EShellResult ShellDefaultMouseHandler(EShellEvent event, void* argument)
{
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
