#pragma once

#include "base/config_calls.h"
#include "script/api/script_api.h"
#include "script/config_script_calls.h"
#include "script/scripting.h"
#include "script/tests/script_test_folder.h"

#include <gtest/gtest.h>

// The mouse settings of the configuration, kept here in place of the input.
struct SHostMouse {
    float sensitivity = 1.0f;
    bool invert = false;
};

// A run folder with the game's scripts and a host initialised with the game's API, the
// configuration reaching it through the script calls and keeping its mouse settings here.
class GameApiHost : public testing::Test {
protected:
    static inline SHostMouse s_mouse;

    void SetUp() override
    {
        s_mouse = SHostMouse();
        m_folder.CopyGameScripts();
        gd::SetConfigCalls(&m_calls);
        gd::GetScripting().SetRegistration(&gd::RegisterScriptClasses);
        ASSERT_TRUE(gd::GetScripting().Init());
    }
    void TearDown() override { gd::SetConfigCalls(nullptr); }

    static gd::SConfigCalls MakeCalls()
    {
        gd::SConfigCalls calls = gd::DefaultConfigCalls();
        gd::FillConfigScriptCalls(calls);
        calls.getMouseSensitivity = [] { return s_mouse.sensitivity; };
        calls.getInvertMouse = [] { return s_mouse.invert; };
        calls.setMouseProperties = [](float sensitivity, bool invert) { s_mouse = {sensitivity, invert}; };
        return calls;
    }

    const gd::SConfigCalls m_calls = MakeCalls();
    ScriptTestFolder m_folder;
};
