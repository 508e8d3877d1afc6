#pragma once

#include <cstdint>

// The character a shell key code types, unshifted or with shift held (a US keyboard): printable codes
// give themselves (shifted: upper-case letters and the shifted number-row and punctuation characters),
// ESC 27, ENTER and keypad ENTER 13, BACKSPACE 8, TAB 9, DEL 127, keypad 5 a space, the keypad's
// operators their characters; the function, editing and arrow keys, NUM LOCK and CAPS LOCK keep their
// own codes, and the keypad digits and "." give the code of the editing or arrow key they double as.
// 255 for every other code.
std::int32_t ShellKeyCharacter(std::int32_t keyCode, bool shifted);
