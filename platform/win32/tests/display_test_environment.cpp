// Linked into every test program that opens a window: what the leak checker must know about the
// system's display libraries, and the display connection kept for the whole run.

#include "platform/win32/tests/display_connection.h"

// The system's message bus library and the software OpenGL driver keep buffers for the life of the
// process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libGLX_mesa.so\n";
}

// The leak checker's record of loaded libraries' thread-local storage, taken by intercepting its
// lookups, can hold an invalid block after the OpenGL driver has loaded (it depends on the program's
// layout), and the checker then crashes reading it at exit; what that storage holds is the driver's.
extern "C" const char* __lsan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace {

const ::testing::Environment* const kDisplayConnection =
    ::testing::AddGlobalTestEnvironment(new win32::testing::DisplayConnection);

}  // namespace
