#pragma once

#include "skel/shell_events.h"
#include "skel/shell_services_charset.h"

#include <cstdint>

namespace ox {
struct Camera;
}

// The on-screen debug menu: named entries that edit variables of the program, drawn with raster
// charsets over the frame, and a help page read from "./readme.txt" (else "./win.txt"). The menu keeps
// module-wide state and starts closed with no entries; the shell's default input handlers offer it every
// key and mouse event first. Entries are kept newest first and shown oldest first; display index 0 is the
// oldest entry.
//
// An entry's name may end in a hot key: an underscore and a printable character ("Speed_G": G), or F and
// a digit 1 to 9 ("Fog F3": F3). The hot key is cut off the menu's own copy of the name, never off the
// caller's text. A key event whose code, with a to z taken as A to Z, equals an entry's hot key acts on
// it in every state, so a hot key written in lower case never fires.

// Asked with 1 whether the entry is enabled (0: disabled); called with 0 after each change of the value,
// its answer being the change's result.
using ShellMenuCallback = int (*)(int enabledQuery);

enum EShellMenuEntryType : std::int32_t {
    kShellMenuToggle = 0,
    kShellMenuMomentary = 1,  // 1 while its key is held
    kShellMenuInteger = 2,    // with or without choice texts
    kShellMenuFloat = 3,
    kShellMenuTrigger = 4,
};

enum EShellMenuState : std::int32_t {
    kShellMenuClosed = 0,
    kShellMenuShown = 1,
    kShellMenuHelp = 2,
};

// Pad events, which the shell routes to nothing.
constexpr EShellEvent kEventPadButtons = static_cast<EShellEvent>(22);      // buttons held
constexpr EShellEvent kEventPadButtonPress = static_cast<EShellEvent>(23);  // a button pressed
constexpr EShellEvent kEventPadStick = static_cast<EShellEvent>(24);        // the analogue stick

struct SShellPadButtons {  // events 22, 23
    std::uint32_t flags;
};

struct SShellPadStick {  // event 24
    float x, y;
};

// The help page: a table of at most this many lines of at most this many characters.
constexpr std::int32_t kShellHelpLineCapacity = 1500;
constexpr std::int32_t kShellHelpLineLength = 77;

// Stores the colours (default foreground (0, 255, 255, 255), background (0, 0, 50, 0)), creates the
// charsets (the normal one only when asked: a caller may draw with its own), shows the menu and loads
// the help text. 1, or 0 with nothing kept when a charset cannot be made.
int ShellMenuOpen(bool createNormalCharset, const SShellColour* foreground, const SShellColour* background);
// Frees the help lines, removes every entry and destroys the charsets; the menu is closed. 1.
int ShellMenuClose();

// 0 closes; 1 shows the menu, or the help page when there are no entries; 2 toggles the help page,
// back to the state it was shown from. 1, or 0 for another state.
int ShellMenuSetState(std::int32_t state);
std::int32_t ShellMenuGetState();
// Moves to the state (state + 1) mod 3; the new state.
std::int32_t ShellMenuCycleState();

// Every add returns 1, or 0 when refused (null name or pointer, an empty or inverted range, a missing
// choice text) or when the entry cannot be allocated.
int ShellMenuAddToggle(const char* name, std::int32_t* value, ShellMenuCallback callback);
int ShellMenuAddMomentary(const char* name, std::int32_t* value, ShellMenuCallback callback);
// choices, when given, holds a text for each value from minimum to maximum.
int ShellMenuAddInteger(const char* name, std::int32_t* value, ShellMenuCallback callback, std::int32_t minimum,
                        std::int32_t maximum, std::int32_t step, const char* const* choices);
// A line between entries, which selection passes over.
int ShellMenuAddSeparator();
int ShellMenuAddFloat(const char* name, float* value, ShellMenuCallback callback, float minimum, float maximum,
                      float step);
int ShellMenuAddTrigger(const char* name, ShellMenuCallback callback);

// Entries are found by their value pointer or their callback. Removal puts the selection on the top
// entry. 1 when found, else 0.
int ShellMenuRemoveEntry(const void* value);
int ShellMenuRemoveEntry(ShellMenuCallback callback);
int ShellMenuSelectEntry(const void* value);
int ShellMenuSelectEntry(ShellMenuCallback callback);

// A new range for the entry of the value, validated as for adding; the value is clamped into it.
int ShellMenuSetFloatRange(float* value, float minimum, float maximum, float step);
int ShellMenuSetIntegerRange(std::int32_t* value, std::int32_t minimum, std::int32_t maximum, std::int32_t step,
                             const char* const* choices);

// Draws the menu or the help page on the camera's frame buffer with the charset (the normal one when
// null), between the camera's begin and end update, then repeats a held key. 0 when closed, without a
// charset, or when the frame buffer has fewer than 5 text rows.
int ShellMenuRender(ox::Camera* camera, ShellCharset charset);

// The input handlers (shell key codes and mouse events of the shell; pad events 22 to 24): 1 handled,
// 2 not handled.
EShellResult ShellMenuKeyHandler(EShellEvent event, void* argument);
EShellResult ShellMenuMouseHandler(EShellEvent event, void* argument);
EShellResult ShellMenuPadHandler(EShellEvent event, void* argument);

// Sends the held key down again once it has been held over 699 ms, the last key event was over 49 ms
// and at most 1000 ms ago (the shell's millisecond clock). ShellMenuRender calls it.
void ShellMenuKeyRepeat();
