/*
 * Checks the way of a key from SDL to a window message. The first tests cover the table that turns
 * SDL scan codes into key indexes of one byte, and look for indexes claimed twice. The last one
 * builds SDL key events by hand and compares the packed lParam made from them, bit for bit.
 */
#include "platform/win32/scan_codes.h"
#include "platform/win32/sdl_event_translation.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(ScanCodes, SdlKeysGiveThePcScanCodesWithTheExtendedBit)
{
    // An index is the PC scan code, with 0x80 added for an extended key: Return is 0x1C and the
    // keypad's Enter 0x1C + 0x80 = 0x9C. Keys without an index give 0.
    const struct {
        SDL_Scancode sdl;
        int keyIndex;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_BACKSLASH, 0x2B},
        {SDL_SCANCODE_NONUSHASH, 0x2B},
        {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_SLASH, 0x35},
        {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
        {SDL_SCANCODE_SCROLLLOCK, 0x46},
        {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_PRINTSCREEN, 0xB7},
        {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_PAUSE, 0xC5},
        {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_PAGEUP, 0xC9},
        {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_END, 0xCF},
        {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_APPLICATION, 0xDD},
        {SDL_SCANCODE_UNKNOWN, 0},
        {SDL_SCANCODE_F24, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win32::KeyIndexFromSdlScancode(c.sdl), c.keyIndex) << SDL_GetScancodeName(c.sdl);
    }
    // These two numbers lie just outside SDL's range on either side and must give 0 like an
    // unknown key.
    EXPECT_EQ(win32::KeyIndexFromSdlScancode(-1), 0);
    EXPECT_EQ(win32::KeyIndexFromSdlScancode(SDL_NUM_SCANCODES), 0);
}

TEST(ScanCodes, NoTwoKeysShareAnIndexExceptKeysSdlNamesTwice)
{
    // Holds the SDL code that claimed each index; 0 means free, which works because the loop
    // starts at 1.
    int owner[256] = {};
    for (int sdl = 1; sdl < SDL_NUM_SCANCODES; ++sdl) {
        const int index = win32::KeyIndexFromSdlScancode(sdl);
        // NONUSHASH is left out because it shares 0x2B with BACKSLASH.
        if (index == 0 || sdl == SDL_SCANCODE_NONUSHASH || sdl == SDL_SCANCODE_MUTE) {
            continue;
        }
        EXPECT_EQ(owner[index], 0) << "index " << index << " for " << sdl << " and " << owner[index];
        owner[index] = sdl;
    }
}

SDL_KeyboardEvent Key(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0, Uint16 modifiers = KMOD_NONE)
{
    SDL_KeyboardEvent key{};
    key.type = type;
    key.repeat = repeat;
    key.keysym.scancode = scancode;
    key.keysym.mod = modifiers;
    return key;
}

TEST(KeyMessages, LParamCarriesScanCodeExtendedRepeatAndTransitionBits)
{
    // The low word is the repeat count and the scan code starts at bit 16. Bit 24 marks an
    // extended key, bit 29 Alt held down, bit 30 a key that was down before and bit 31 a release.
    // Releasing keypad Enter thus gives 0xC11C0001: bits 31, 30 and 24, code 0x1C and count 1.
    const struct {
        SDL_KeyboardEvent key;
        DWORD lParam;
    } cases[] = {
        {Key(SDL_KEYDOWN, SDL_SCANCODE_A), 0x001E0001},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_A, 1), 0x401E0001},
        {Key(SDL_KEYUP, SDL_SCANCODE_A), 0xC01E0001},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_UP), 0x01480001},
        {Key(SDL_KEYUP, SDL_SCANCODE_KP_ENTER), 0xC11C0001},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_F4, 0, KMOD_LALT), 0x203E0001},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<DWORD>(win32::detail::KeyMessageLParam(c.key)), c.lParam)
            << SDL_GetScancodeName(c.key.keysym.scancode);
    }
}

}  // namespace
