#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

namespace win32::testing {

// Keeps the display connection, and with it the OpenGL driver, loaded until the process ends, so that
// what the driver keeps is reported under its name. Register it with AddGlobalTestEnvironment.
class DisplayConnection : public ::testing::Environment {
public:
    void SetUp() override { SDL_InitSubSystem(SDL_INIT_VIDEO); }
};

}  // namespace win32::testing
