#include "platform/win32/keyboard_layout.h"

#include "platform/win32/scan_codes.h"

#include <SDL.h>

#include <array>
#include <utility>

struct HKL__ {};

namespace {

constexpr int kScanCodes = win32::kExtendedKeyIndex;

struct SKeyCode {
    int iScanCode;
    UINT uVirtualKey;
};

// Keys that mean the same on every layout; left and right modifiers give their common code.
constexpr SKeyCode kLayoutIndependentKeys[] = {
    {1, 0x1B},  {14, 0x08}, {15, 0x09}, {28, 0x0D},  {29, 0x11},  {42, 0x10},  {54, 0x10}, {55, 0x6A}, {56, 0x12},
    {57, 0x20}, {58, 0x14}, {59, 0x70}, {60, 0x71},  {61, 0x72},  {62, 0x73},  {63, 0x74}, {64, 0x75}, {65, 0x76},
    {66, 0x77}, {67, 0x78}, {68, 0x79}, {69, 0x90},  {70, 0x91},  {71, 0x24},  {72, 0x26}, {73, 0x21}, {74, 0x6D},
    {75, 0x25}, {76, 0x0C}, {77, 0x27}, {78, 0x6B},  {79, 0x23},  {80, 0x28},  {81, 0x22}, {82, 0x2D}, {83, 0x2E},
    {86, 0xE2}, {87, 0x7A}, {88, 0x7B}, {100, 0x7C}, {101, 0x7D}, {102, 0x7E},
};

// The characters of the keys from scan code 0 up, on the standard layout; blanks are other keys.
constexpr char kStandardCharacters[] = "  1234567890-=  qwertyuiop[]  asdfghjkl;'` \\zxcvbnm,./";

// Punctuation characters and the virtual keys that carry them.
constexpr std::pair<SDL_Keycode, UINT> kPunctuationKeys[] = {
    {';', 0xBA}, {'=', 0xBB}, {',', 0xBC},  {'-', 0xBD}, {'.', 0xBE},  {'/', 0xBF},
    {'`', 0xC0}, {'[', 0xDB}, {'\\', 0xDC}, {']', 0xDD}, {'\'', 0xDE},
};

std::array<UINT, kScanCodes> MakeLayoutIndependentTable()
{
    std::array<UINT, kScanCodes> table{};
    for (const SKeyCode& key : kLayoutIndependentKeys) {
        table[key.iScanCode] = key.uVirtualKey;
    }
    return table;
}

// The first SDL scancode of each scan code.
std::array<int, kScanCodes> MakeSdlScancodeTable()
{
    std::array<int, kScanCodes> table{};
    for (int sdl = SDL_NUM_SCANCODES - 1; sdl > 0; --sdl) {
        const int code = win32::KeyIndexFromSdlScancode(sdl);
        if (code > 0 && code < kScanCodes) {
            table[code] = sdl;
        }
    }
    return table;
}

UINT VirtualKeyOfCharacter(SDL_Keycode character)
{
    if (character >= 'a' && character <= 'z') {
        return static_cast<UINT>(character - 'a' + 'A');
    }
    if (character >= '0' && character <= '9') {
        return static_cast<UINT>(character);
    }
    for (const auto& key : kPunctuationKeys) {
        if (key.first == character) {
            return key.second;
        }
    }
    return 0;
}

UINT VirtualKeyOfScanCode(UINT scanCode)
{
    static const std::array<UINT, kScanCodes> fixed = MakeLayoutIndependentTable();
    static const std::array<int, kScanCodes> sdlScancodes = MakeSdlScancodeTable();
    if (fixed[scanCode] != 0) {
        return fixed[scanCode];
    }
    // Character keys follow the keyboard layout in use (on some layouts the key in the place of Q
    // types A); a character without a key code of its own, or no layout yet (no window), falls back to
    // the key's place on the standard layout.
    const int sdl = sdlScancodes[scanCode];
    const UINT layoutKey = sdl ? VirtualKeyOfCharacter(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sdl))) : 0;
    if (layoutKey != 0) {
        return layoutKey;
    }
    const bool standardCharacter = scanCode < sizeof(kStandardCharacters) - 1;
    return standardCharacter ? VirtualKeyOfCharacter(kStandardCharacters[scanCode]) : 0;
}

}  // namespace

HKL GetKeyboardLayout(DWORD)
{
    static HKL__ layout;
    return &layout;
}

UINT MapVirtualKeyExA(UINT code, UINT mapType, HKL)
{
    if (mapType != MAPVK_VSC_TO_VK || code >= static_cast<UINT>(kScanCodes)) {
        return 0;
    }
    return VirtualKeyOfScanCode(code);
}
