#include "physics/ode_session.h"

#include "physics/terrain_geom.h"
#include "platform/win32/fatal_error.h"

#include <ode/ode.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace gd {

namespace {

constexpr int kOdeFailureExitCode = 1;

void EndOnOdeFailure(int errorNumber, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, arguments);
    win32::FatalError(("Physics error " + std::to_string(errorNumber) + ": " + text).c_str(), kOdeFailureExitCode);
}

}  // namespace

bool OpenOde()
{
    if (!dInitODE2(0)) {
        return false;
    }
    if (!dAllocateODEDataForThread(dAllocateMaskAll)) {
        dCloseODE();
        return false;
    }
    dSetErrorHandler(&EndOnOdeFailure);
    dSetDebugHandler(&EndOnOdeFailure);
    dRegisterTerrainCallbackClass();
    return true;
}

void CloseOde()
{
    dCloseODE();
}

}  // namespace gd
