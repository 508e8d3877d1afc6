#include "skel/shell_key_characters.h"

#include <array>

namespace {

using CharacterTable = std::array<std::uint8_t, 256>;

constexpr std::uint8_t kNoCharacter = 255;

struct Translation {
    std::uint8_t code;
    std::uint8_t character;
};

// Codes that give another character than themselves; the function keys F1 to F12, INS, HOME, END,
// PG UP, PG DN and the arrows (129 to 141, 143 to 150), NUM LOCK (161) and CAPS LOCK (170) give
// themselves.
constexpr Translation kTranslations[] = {
    {10, 13},   {128, 27},  {142, 127},                         // line feed, ESC, DEL
    {151, 141}, {152, 127},                                     // keypad 0 (INS), keypad "." (DEL)
    {154, 144}, {155, 145}, {156, 146},                         // keypad 1 (END), 9 (PG UP), 3 (PG DN)
    {157, 147}, {158, 148}, {159, 149}, {160, 150},             // keypad 8, 2, 4, 6 (the arrows)
    {162, '/'}, {163, '*'}, {164, '-'}, {165, '+'},             // keypad operators
    {166, 13},  {167, ' '}, {168, 8},   {169, 9},   {171, 13},  // keypad ENTER, keypad 5, BACKSPACE, TAB, ENTER
};

// Unshifted and shifted characters of the number row and the punctuation keys.
constexpr const char* kUnshiftedKeys = "1234567890-=[]\\;'`,./";
constexpr const char* kShiftedKeys = "!@#$%^&*()_+{}|:\"~<>?";

CharacterTable MakeUnshifted()
{
    CharacterTable table{};
    table.fill(kNoCharacter);
    for (int code = 32; code <= 127; ++code) {
        table[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(code);
    }
    for (int code = 129; code <= 150; ++code) {
        table[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(code);
    }
    table[161] = 161;
    table[170] = 170;
    for (const Translation& translation : kTranslations) {
        table[translation.code] = translation.character;
    }
    return table;
}

CharacterTable MakeShifted(const CharacterTable& unshifted)
{
    CharacterTable table = unshifted;
    for (int letter = 'a'; letter <= 'z'; ++letter) {
        table[static_cast<std::size_t>(letter)] = static_cast<std::uint8_t>(letter - 'a' + 'A');
    }
    for (int i = 0; kUnshiftedKeys[i]; ++i) {
        table[static_cast<unsigned char>(kUnshiftedKeys[i])] = static_cast<std::uint8_t>(kShiftedKeys[i]);
    }
    return table;
}

const CharacterTable kUnshifted = MakeUnshifted();
const CharacterTable kShifted = MakeShifted(kUnshifted);

}  // namespace

std::int32_t ShellKeyCharacter(std::int32_t keyCode, bool shifted)
{
    if (keyCode < 0 || keyCode > 255) {
        return kNoCharacter;
    }
    return (shifted ? kShifted : kUnshifted)[static_cast<std::size_t>(keyCode)];
}
