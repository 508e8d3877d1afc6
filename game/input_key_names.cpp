/*
 * Turns scan codes, mouse button indices and bound actions into text for display. Two sparse lists
 * of code and name are spread over a table with one entry per code, so a lookup is a plain index.
 * The table is built on the first key lookup and kept until the program ends. The action lookup
 * asks the configuration for a binding and passes the code it gets to the key or button lookup.
 * Callers receive pointers to static text and must not free them.
 */
#include "game/input.h"

#include <array>
#include <string>

namespace gd {
namespace {

struct SKeyName {
    int iCode;
    const char* szName;
};

// Entries carry their own code, so their order is free and gaps are allowed, but MakeKeyNameTable
// indexes with the code unchecked: each one must lie below CInput::kKeyCount. Several right-hand
// or keypad twins sit 128 above the plain key, as ENTER 28 and NUM ENTER 156, or L-CTRL 29 and
// R-CTRL 157.
constexpr SKeyName kKeyNames[] = {
    {1, "ESC"},      {2, "1"},          {3, "2"},          {4, "3"},          {5, "4"},       {6, "5"},
    {7, "6"},        {8, "7"},          {9, "8"},          {10, "9"},         {11, "0"},      {12, "-"},
    {13, "="},       {14, "BACKSPACE"}, {15, "TAB"},       {16, "Q"},         {17, "W"},      {18, "E"},
    {19, "R"},       {20, "T"},         {21, "Y"},         {22, "U"},         {23, "I"},      {24, "O"},
    {25, "P"},       {26, "["},         {27, "]"},         {28, "ENTER"},     {29, "L-CTRL"}, {30, "A"},
    {31, "S"},       {32, "D"},         {33, "F"},         {34, "G"},         {35, "H"},      {36, "J"},
    {37, "K"},       {38, "L"},         {39, ";"},         {40, "'"},         {41, "`"},      {42, "L-SHIFT"},
    {43, "\\"},      {44, "Z"},         {45, "X"},         {46, "C"},         {47, "V"},      {48, "B"},
    {49, "N"},       {50, "M"},         {51, ","},         {52, "."},         {53, "/"},      {54, "R-SHIFT"},
    {55, "NUM *"},   {56, "L-ALT"},     {57, "SPACE"},     {58, "CAPS LOCK"}, {59, "F1"},     {60, "F2"},
    {61, "F3"},      {62, "F4"},        {63, "F5"},        {64, "F6"},        {65, "F7"},     {66, "F8"},
    {67, "F9"},      {68, "F10"},       {69, "NUM LOCK"},  {70, "SCRL LOCK"}, {71, "NUM7"},   {72, "NUM8"},
    {73, "NUM9"},    {74, "NUM-"},      {75, "NUM4"},      {76, "NUM5"},      {77, "NUM6"},   {78, "+"},
    {79, "NUM1"},    {80, "NUM2"},      {81, "NUM3"},      {82, "NUM0"},      {83, "NUM ."},  {87, "F11"},
    {88, "F12"},     {100, "F13"},      {101, "F14"},      {102, "F15"},      {141, "NUM ="}, {156, "NUM ENTER"},
    {157, "R-CTRL"}, {181, "NUM /"},    {183, "PRNT SCR"}, {184, "R-ALT"},    {197, "PAUSE"}, {199, "HOME"},
    {200, "UP"},     {201, "PG UP"},    {203, "LEFT"},     {205, "RIGHT"},    {207, "END"},   {208, "DOWN"},
    {209, "PG DN"},  {210, "INS"},      {211, "DEL"},      {219, "L-WIN"},    {220, "R-WIN"},
};

// Keys of international and multimedia keyboards.
constexpr SKeyName kMoreKeyNames[] = {
    {86, "OEM 102"},     {112, "KANA"},     {115, "ABNT C1"},     {121, "CONVERT"},    {123, "NOCONVERT"},
    {125, "YEN"},        {126, "ABNT C2"},  {144, "PREV TRACK"},  {145, "AT"},         {146, "COLON"},
    {147, "UNDERLINE"},  {148, "KANJI"},    {149, "STOP"},        {150, "AX"},         {151, "UNLABELED"},
    {153, "NEXT TRACK"}, {160, "MUTE"},     {161, "CALCULATOR"},  {162, "PLAY"},       {164, "MEDIA STOP"},
    {174, "VOLUME -"},   {176, "VOLUME +"}, {178, "WEB HOME"},    {179, "NUM ,"},      {221, "APPS"},
    {222, "POWER"},      {223, "SLEEP"},    {227, "WAKE"},        {229, "WEB SEARCH"}, {230, "FAVORITES"},
    {231, "REFRESH"},    {232, "WEB STOP"}, {233, "WEB FORWARD"}, {234, "WEB BACK"},   {235, "COMPUTER"},
    {236, "MAIL"},       {237, "MEDIA"},
};

// Indexed directly by button. The bound comes from CInput: raising the count without adding names
// here would leave null entries at the end, and lowering it stops the build.
const char* const kMouseButtonNames[CInput::kMouseButtonCount] = {"MOUSE1", "MOUSE2", "MOUSE3", "MOUSE4",
                                                                  "MOUSE5", "MOUSE6", "MOUSE7", "MOUSE8"};

// Every key that can be bound has a name, so that a binding never reads as none: a code the table
// does not know (one a bindings file names) goes by its number.
std::array<std::string, CInput::kKeyCount> MakeKeyNameTable()
{
    std::array<std::string, CInput::kKeyCount> table;
    // The numbered names go in first and the lists then write over them. Code 84, found in neither
    // list, stays "KEY 84", while code 1 ends as "ESC".
    for (int code = 0; code < CInput::kKeyCount; ++code) {
        table[code] = "KEY " + std::to_string(code);
    }
    const auto name = [&table](const auto& keys) {
        for (const SKeyName& key : keys) {
            table[key.iCode] = key.szName;
        }
    };
    name(kKeyNames);
    // Runs second, so its name would win if a code stood in both lists.
    name(kMoreKeyNames);
    return table;
}

}  // namespace

const char* CInput::GetKeyName(int scanCode)
{
    // Built once, on the first call. Nothing changes the strings afterwards, so the c_str()
    // pointers handed out stay valid between calls.
    static const std::array<std::string, kKeyCount> table = MakeKeyNameTable();
    if (scanCode < 0 || scanCode >= kKeyCount) {
        return nullptr;
    }
    return table[scanCode].c_str();
}

const char* CInput::GetMouseButtonName(int button)
{
    if (button < 0 || button >= kMouseButtonCount) {
        return nullptr;
    }
    return kMouseButtonNames[button];
}

const char* CInput::GetActionKeyName(EKeyAction action) const
{
    if (action == kKeyActionNone || !m_pConfig) {
        return "";
    }
    const int key = m_pConfig->FindKeyForAction(action);
    // A negative result means that no key is bound. A key takes precedence: the mouse button is
    // looked up just when there is none, so an action bound to both shows its key.
    if (key >= 0) {
        const char* name = GetKeyName(key);
        return name ? name : "";
    }
    const int button = m_pConfig->FindMouseButtonForAction(action);
    return button >= 0 ? GetMouseButtonName(button) : "";
}

}  // namespace gd
