#pragma once

// The program's command line as one text, the way the platform hands it over: the arguments joined
// by spaces, each one that is empty or holds a space or control character set in double quotes.
namespace win32 {

void SetCommandLineFromArguments(int count, const char* const* arguments);

}  // namespace win32

// The text set last; empty before.
const char* GetCommandLineA();
