/*
 * Translates a scan code into a Windows virtual key under the calling thread's keyboard layout; 0
 * means out of range or no translation.
 */
#include "game/input.h"

#include "platform/win32/keyboard_layout.h"

namespace gd {

UINT CInput::ScanCodeToVirtualKey(int scanCode)
{
    if (scanCode < 0 || scanCode >= kKeyCount) {
        return 0;
    }
    return MapVirtualKeyExA(static_cast<UINT>(scanCode), MAPVK_VSC_TO_VK, GetKeyboardLayout(0));
}

}  // namespace gd
