#pragma once

// Fatal errors end the program: a message box with the reason, then exit with the given code.
// Everything goes through one replaceable sink, so that tests can observe a fatal error in-process
// (their sink throws instead of ending the process).
namespace win32 {

using FatalErrorSink = void (*)(const char* text, int exitCode);

// Calls the sink; ends the process with the exit code should the sink return.
[[noreturn]] void FatalError(const char* text, int exitCode);

// Installs a sink and returns the previous one; null restores the default (message box, then exit).
FatalErrorSink SetFatalErrorSink(FatalErrorSink sink);

}  // namespace win32
