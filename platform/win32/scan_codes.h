#pragma once

// Keys as the PC keyboard reports them: set-1 scan codes, with the codes DirectInput gives its keys.
// A key index is the scan code, plus 0x80 for an extended key (one sent with the 0xE0 prefix).
namespace win32 {

constexpr int kExtendedKeyIndex = 0x80;

// The key index of an SDL scancode; 0 for a key the PC keyboard does not have.
int KeyIndexFromSdlScancode(int sdlScancode);

}  // namespace win32
