/*
 * Checks the step from a key index to the shell's key code, first with literal indexes and then
 * with keys named by the test keyboard layer, whose index is looked up on the way. Character keys
 * give their unshifted character, other keys give codes from 128 up, and 255 stands for an index
 * without a code.
 */
#include "platform/win32/tests/desktop_events.h"
#include "skel/shell_key_codes.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellKeyCodes, KeyIndexGivesTheShellCode)
{
    const struct {
        int keyIndex;
        int code;
    } cases[] = {
        {0x02, '1'}, {0x0A, '9'}, {0x0B, '0'}, {0x0C, '-'}, {0x0D, '='},  {0x10, 'q'}, {0x19, 'p'}, {0x1A, '['},
        {0x1B, ']'}, {0x1E, 'a'}, {0x26, 'l'}, {0x27, ';'}, {0x28, '\''}, {0x29, '`'}, {0x2B, '#'}, {0x2C, 'z'},
        {0x32, 'm'}, {0x33, ','}, {0x34, '.'}, {0x35, '/'}, {0x56, '\\'}, {0x39, 32},  {0x01, 128}, {0x3B, 129},
        {0x44, 138}, {0x57, 139}, {0x58, 140}, {0xD2, 141}, {0xD3, 142},  {0xC7, 143}, {0x47, 143}, {0xCF, 144},
        {0xC9, 145}, {0xD1, 146}, {0xC8, 147}, {0xD0, 148}, {0xCB, 149},  {0xCD, 150}, {0x52, 151}, {0x53, 152},
        {0x4F, 154}, {0x49, 155}, {0x51, 156}, {0x48, 157}, {0x50, 158},  {0x4B, 159}, {0x4D, 160}, {0x45, 161},
        {0xC5, 161}, {0xB5, 162}, {0x37, 163}, {0x4A, 164}, {0x4E, 165},  {0x9C, 166}, {0x4C, 167}, {0x0E, 168},
        {0x0F, 169}, {0x3A, 170}, {0x1C, 171}, {0x2A, 172}, {0x36, 173},  {0x1D, 174}, {0x9D, 175}, {0x38, 176},
        {0xB8, 177}, {0x00, 255}, {0x46, 255}, {0xDB, 255}, {0x64, 255},  {0xFF, 255}, {-1, 255},   {256, 255},
    };
    // Keypad keys differ from their twins, as 0xC8 gives 147 and 0x48 gives 157, but 0x47 and 0xC7
    // share 143. The indexes -1 and 256 lie just outside 0 to 255 and give 255 like an unused
    // index.
    for (const auto& c : cases) {
        EXPECT_EQ(ShellKeyCodeFromIndex(c.keyIndex), c.code) << "index " << c.keyIndex;
    }
}

TEST(ShellKeyCodes, KeysFromTheKeyboardLayerReachTheirCodes)
{
    using win32::testing::DesktopKey;
    const struct {
        DesktopKey key;
        int code;
    } cases[] = {
        {DesktopKey::kW, 'w'},        {DesktopKey::kUp, 147},
        {DesktopKey::kKeypad8, 157},  {DesktopKey::kKeypadEnter, 166},
        {DesktopKey::kReturn, 171},   {DesktopKey::kRightControl, 175},
        {DesktopKey::kRightAlt, 177}, {DesktopKey::kPause, 161},
        {DesktopKey::kNumLock, 161},  {DesktopKey::kKeypadDivide, 162},
        {DesktopKey::kEscape, 128},
    };
    // Pause and Num Lock both arrive as 161, so the code alone can't tell them apart; Return (171)
    // and keypad Enter (166) stay distinct.
    for (const auto& c : cases) {
        EXPECT_EQ(ShellKeyCodeFromIndex(win32::testing::KeyIndexOf(c.key)), c.code) << win32::testing::NameOf(c.key);
    }
}

}  // namespace
