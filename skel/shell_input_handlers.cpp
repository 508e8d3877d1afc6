/*
 * Keeps one handler pointer per slot and passes an event straight to it, handing back the
 * handler's own result.
 */
#include "skel/shell_input_handlers.h"

namespace {

constexpr int kSlotCount = 3;
ShellInputHandler g_handlers[kSlotCount] = {};

}  // namespace

int ShellSetInputHandlers(int slot, ShellInputHandler handler)
{
    if (slot < 0 || slot >= kSlotCount) {
        return 0;
    }
    g_handlers[slot] = handler;
    return 1;
}

EShellResult ShellCallInputHandler(int slot, EShellEvent event, void* argument)
{
    // The range is tested before the array is read; a null entry is an empty slot.
    if (slot < 0 || slot >= kSlotCount || !g_handlers[slot]) {
        return kShellNotHandled;
    }
    return g_handlers[slot](event, argument);
}

void ShellClearInputHandlers()
{
    for (ShellInputHandler& handler : g_handlers) {
        handler = nullptr;
    }
}
