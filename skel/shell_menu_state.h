#pragma once

#include "skel/shell_menu.h"

#include <cstdint>

// The debug menu's module-wide state and the operations its parts share (entries, drawing, input, help
// text). Only the menu's own files include this.

union UShellMenuNumber {
    std::int32_t integer;
    float real;
};

struct SShellMenuEntry {
    std::int32_t iType;
    char* szName;  // the menu's own copy, without the hot-key suffix; empty for a separator
    void* pValue;  // a 32-bit integer, or a float for kShellMenuFloat
    UShellMenuNumber minimum, maximum, step;
    const char* const* ppChoices;  // the text of value v is ppChoices[v - minimum]
    std::int32_t iHotKey;          // shell key code; 0 for none
    ShellMenuCallback pfnCallback;
    SShellMenuEntry* next;      // older entry
    SShellMenuEntry* previous;  // newer entry
};

struct SShellMenuHelp {
    char* lines[kShellHelpLineCapacity];
    std::int32_t count;
    bool ownsLines;  // false while the only line is the placeholder
    std::int32_t top;
    std::int32_t visible;  // lines on the page at the last drawing
};

constexpr std::int32_t kShellMenuSeparatorCapacity = 256;

struct SShellMenu {
    ShellCharset normal, disabled, selected, accent;
    SShellMenuEntry* newest;
    SShellMenuEntry* current;
    std::int32_t currentIndex;  // display index of the current entry
    std::int32_t count;
    std::int32_t firstVisible, lastVisible;
    std::int32_t widestName, widestLine;
    std::int32_t state;
    std::int32_t savedState;  // the state the help page was toggled from
    SShellColour foreground, background;
    bool keyHeld;
    SShellKey heldKey;
    std::uint32_t firstPressTime, latestKeyTime;
    bool dragging;
    SShellMenuHelp help;
};

SShellMenu& ShellMenu();
// Back to the start: closed, no entries, no charsets, default colours. Frees nothing.
void ShellMenuReset();

// Entries.
bool ShellMenuIsEnabled(const SShellMenuEntry* entry);
bool ShellMenuIsSeparator(const SShellMenuEntry* entry);
// The entry at a display index (0: the oldest), or null.
SShellMenuEntry* ShellMenuEntryAt(std::int32_t displayIndex);
void ShellMenuRemoveAllEntries();

// Selection moves: down to the next newer, up to the next older selectable entry, passing separators and
// disabled entries; false, the selection unchanged, at either end.
bool ShellMenuSelectDown();
bool ShellMenuSelectUp();

// Changes the entry's value by one step (direction +1 or -1): floats are clamped, toggles, momentary
// switches and integers wrap around, triggers keep theirs. Then the callback is told; its answer is the
// result (1 without a callback).
int ShellMenuStep(SShellMenuEntry* entry, std::int32_t direction);
// Changes a float entry's value by fraction × (maximum - minimum), clamped, and tells the callback.
int ShellMenuDrag(SShellMenuEntry* entry, float fraction);

// Moves the help page's top line by lines (negative: up), never above the first line.
void ShellMenuScrollHelp(std::int32_t lines);
