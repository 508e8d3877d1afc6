#include "skel/shell_key_codes.h"

#include <array>

namespace {

constexpr std::int32_t kNoCode = 255;

struct KeyCode {
    int keyIndex;
    int code;
};

constexpr KeyCode kNamedKeys[] = {
    {0x01, 128},                                          // Esc
    {0x57, 139}, {0x58, 140},                             // F11, F12
    {0xD2, 141}, {0xD3, 142},                             // Insert, Delete
    {0xC7, 143}, {0x47, 143},                             // Home, keypad 7
    {0xCF, 144}, {0xC9, 145},  {0xD1, 146},               // End, Page Up, Page Down
    {0xC8, 147}, {0xD0, 148},  {0xCB, 149}, {0xCD, 150},  // arrows: up, down, left, right
    {0x52, 151}, {0x53, 152},                             // keypad 0, keypad .
    {0x4F, 154}, {0x49, 155},  {0x51, 156}, {0x48, 157},  // keypad 1, 9, 3, 8
    {0x50, 158}, {0x4B, 159},  {0x4D, 160},               // keypad 2, 4, 6
    {0x45, 161}, {0xC5, 161},                             // Num Lock, Pause
    {0xB5, 162}, {0x37, 163},  {0x4A, 164}, {0x4E, 165},  // keypad / * - +
    {0x9C, 166}, {0x4C, 167},                             // keypad Enter, keypad 5
    {0x0E, 168}, {0x0F, 169},  {0x3A, 170}, {0x1C, 171},  // Backspace, Tab, Caps Lock, Enter
    {0x2A, 172}, {0x36, 173},  {0x1D, 174}, {0x9D, 175},  // left and right Shift, left and right Ctrl
    {0x38, 176}, {0xB8, 177},                             // left and right Alt
    {0x2B, '#'}, {0x56, '\\'}, {0x39, ' '},
};

// Characters of consecutive scan codes, starting at the given index.
struct CharacterRow {
    int firstIndex;
    const char* characters;
};

constexpr CharacterRow kCharacterRows[] = {
    {0x02, "1234567890-="},
    {0x10, "qwertyuiop[]"},
    {0x1E, "asdfghjkl;'`"},
    {0x2C, "zxcvbnm,./"},
};

std::array<std::int32_t, 256> MakeTable()
{
    std::array<std::int32_t, 256> table{};
    table.fill(kNoCode);
    for (const CharacterRow& row : kCharacterRows) {
        for (int i = 0; row.characters[i]; ++i) {
            table[static_cast<std::size_t>(row.firstIndex + i)] = row.characters[i];
        }
    }
    for (int f = 0; f < 10; ++f) {
        table[static_cast<std::size_t>(0x3B + f)] = 129 + f;  // F1 to F10
    }
    for (const KeyCode& key : kNamedKeys) {
        table[static_cast<std::size_t>(key.keyIndex)] = key.code;
    }
    return table;
}

const std::array<std::int32_t, 256> kTable = MakeTable();

}  // namespace

std::int32_t ShellKeyCodeFromIndex(std::int32_t keyIndex)
{
    if (keyIndex < 0 || keyIndex > 255) {
        return kNoCode;
    }
    return kTable[static_cast<std::size_t>(keyIndex)];
}
