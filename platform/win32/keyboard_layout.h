#pragma once

#include "platform/win32/win32_types.h"

// The keyboard layout: which virtual key each key gives. There is one layout, the one SDL reads from
// the system once a window exists; every thread's layout handle names it. Before SDL has read it,
// the character keys give the virtual keys of the standard layout.

// The one map type supported: a scan code to its virtual key, the left and right modifier keys to
// their shared code.
constexpr UINT MAPVK_VSC_TO_VK = 1;

HKL GetKeyboardLayout(DWORD threadId);

// The virtual key of a scan code (1 to 0x7F) under the layout; 0 for a code the layout gives none,
// an extended code, or another map type.
UINT MapVirtualKeyExA(UINT code, UINT mapType, HKL layout);
