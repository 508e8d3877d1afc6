/*
 * Opens and closes ODE for the calling thread and decides where its reports go. Errors and debug
 * reports share a handler that ends in the fatal-error sink, while messages are counted and become
 * warnings.
 */
#include "physics/ode_session.h"

#include "physics/terrain_geom.h"
#include "platform/win32/fatal_error.h"
#include "skel/shell_report.h"

#include <ode/ode.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace gd {

namespace {

constexpr int kOdeFailureExitCode = 1;

// Neither OpenOde nor CloseOde resets it, so a level's own count is the difference of two
// readings.
long g_messageCount = 0;

std::string Formatted(int number, const char* format, va_list arguments)
{
    // vsnprintf cuts a longer text to 511 characters and still ends it with a null.
    char text[512];
    std::vsnprintf(text, sizeof(text), format, arguments);
    return std::to_string(number) + ": " + text;
}

void EndOnOdeFailure(int errorNumber, const char* format, va_list arguments)
{
    win32::FatalError(("Physics error " + Formatted(errorNumber, format, arguments)).c_str(), kOdeFailureExitCode);
}

void ReportOdeMessage(int messageNumber, const char* format, va_list arguments)
{
    ++g_messageCount;
    ShellReportWarning(("Physics message " + Formatted(messageNumber, format, arguments)).c_str());
}

}  // namespace

bool OpenOde()
{
    if (!dInitODE2(0)) {
        return false;
    }
    if (!dAllocateODEDataForThread(dAllocateMaskAll)) {
        // The library is already initialised here, so it must be closed before answering false.
        dCloseODE();
        return false;
    }
    dSetErrorHandler(&EndOnOdeFailure);
    dSetDebugHandler(&EndOnOdeFailure);
    dSetMessageHandler(&ReportOdeMessage);
    dRegisterTerrainCallbackClass();
    return true;
}

void CloseOde()
{
    dCloseODE();
}

long OdeMessageCount()
{
    return g_messageCount;
}

}  // namespace gd
