#pragma once

#include "skel/shell_events.h"

// The shell's own keyboard and mouse handlers, for a program that installs none of its own. Both offer
// every event to the debug menu first (the keyboard only while the left button is up, so that a drag
// keeps the keys); what the menu leaves is kept as flags: the arrow keys held and the left button.

struct SShellDefaultInput {
    bool up, down, left, right;  // arrow keys held
    bool leftButton;
};

// Installs the pair into input-handler slots 0 and 1.
void ShellInstallDefaultInputHandlers();

const SShellDefaultInput& ShellDefaultInputState();

// Keyboard: key down of UP, DOWN, LEFT, RIGHT sets its flag and key up clears it; key down of PG UP and
// PG DN is taken without effect; other key events are not handled.
EShellResult ShellDefaultKeyHandler(EShellEvent event, void* argument);
// Mouse: left down sets and left up clears the left-button flag; moves and the right button are taken;
// the wheel is not handled.
EShellResult ShellDefaultMouseHandler(EShellEvent event, void* argument);
