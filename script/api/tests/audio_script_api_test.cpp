/*
 * Checks that the audio methods bound for scripts pass their arguments on to the sound layer. Lua
 * calls run against a CAudioSystem on a null device while the layer records its calls, and the
 * recorded text is compared with an exact list.
 */
#include "platform/fsound/fsound_layer.h"
#include "presentation/tests/audio_test_fixture.h"
#include "script/api/tests/game_api_host.h"
#include "script/script_call.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace gd {
namespace {

// The sound system on the silent back end, handed to the game's scripts.
class AudioScriptApi : public GameApiHost {
protected:
    void SetUp() override
    {
        // Set before InitSoundDevice so that the choice of back end is in place when the device
        // opens.
        setenv("SKARNHOLM_SOUND", "null", 1);
        ASSERT_TRUE(InitSoundDevice(44100, 48));
        GameApiHost::SetUp();
        m_audio = std::make_unique<CAudioSystem>();
        CallScriptFunction("SetAudio", m_audio.get());
    }
    void TearDown() override
    {
        fsound::StopRecordingCalls();
        // Lua goes first because scripts still hold the raw pointer to the audio system; the audio
        // system goes before the device it was built on is closed.
        GameApiHost::TearDown();
        m_audio.reset();
        fsound::Close();
        unsetenv("SKARNHOLM_SOUND");
    }

    std::unique_ptr<CAudioSystem> m_audio;
};

TEST_F(AudioScriptApi, EachLoadingMethodReachesTheSoundSystemWithItsArguments)
{
    audio_test::CSoundRunFolder sounds;
    fsound::StartRecordingCalls();
    const LuaCase cases[] = {
        {"gAudio:Add3DSample('hum.wav', true, 5, 250)", "nil", "nil"},
        {"gAudio:Add2DSample('shot.wav', true)", "nil", "nil"},
        {"gAudio:AddMusic('tune.ogg', false)", "nil", "nil"},
        {"gAudio:AddCrashSample('crash.wav', 1, 2)", "nil", "nil"},
        {"gAudio:AddCrashSample('crash.wav')", "nil", "error: No matching overload found"},
        {"gAudio:Add3DSample('hum.wav', 1, 5, 250)", "nil", "error: No matching overload found"},
        {"gAudio:Add2DSample(7, true)", "nil", "error: No matching overload found"},
    };
    sounds.WriteSound("crash.wav", 80);
    ExpectLuaCases(cases);
    // The three refused calls leave no entry here. The 3D sample's 5 and 250 arrive as its
    // distance range, and the loop flag shows up as mode 2 for true and mode 1 for false.
    EXPECT_EQ(audio_test::RecordedCallTexts(),
              (std::vector<std::string>{
                  "FSOUND_Sample_Load(-1,4096,0,0,data/sounds/hum.wav)", "FSOUND_Sample_SetMinMaxDistance(5,250)",
                  "FSOUND_Sample_SetMode(2)", "FSOUND_Sample_Load(-1,524288,0,0,data/sounds/shot.wav)",
                  "FSOUND_Sample_SetMode(2)", "FSOUND_Stream_Open(524288,0,0,data/music/tune.ogg)",
                  "FSOUND_Stream_SetMode(1)", "FSOUND_Sample_Load(-1,524288,0,0,data/sounds/crash.wav)",
                  "FSOUND_Sample_SetMode(1)", "FSOUND_Sample_GetLoopPoints()"}));
    EXPECT_NE(m_audio->GetStream("tune.ogg"), nullptr);
}

}  // namespace
}  // namespace gd
