/*
 * Passes a fatal message to a replaceable sink, at first a message box that then exits.
 */
#include "platform/win32/fatal_error.h"

#include "platform/win32/message_box.h"

#include <cstdlib>

namespace win32 {
namespace {

void ShowAndExit(const char* text, int exitCode)
{
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONSTOP);
    std::exit(exitCode);
}

FatalErrorSink g_sink = &ShowAndExit;

}  // namespace

void FatalError(const char* text, int exitCode)
{
    g_sink(text ? text : "", exitCode);
    // Reached when an installed sink returns, so the caller never goes on.
    std::exit(exitCode);
}

FatalErrorSink SetFatalErrorSink(FatalErrorSink sink)
{
    FatalErrorSink previous = g_sink;
    g_sink = sink ? sink : &ShowAndExit;
    // The default is reported as null, which restores it when passed back in.
    return previous == &ShowAndExit ? nullptr : previous;
}

}  // namespace win32
