#pragma once

#include "platform/win32/win32_types.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONSTOP = 0x00000010;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr int IDOK = 1;

// Shows a modal message box; where no display can be opened the text goes to standard error instead.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Debugger output: written to standard error.
void OutputDebugStringA(const char* text);
