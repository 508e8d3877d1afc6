/*
 * Checks how SKARNHOLM_SOUND picks the back end, how start-up behaves when no device opens, and
 * what the call log keeps. The tests set the environment before FSOUND_Init, and those on the
 * choice of back end capture stderr around it and compare the notices with the back end that
 * became active. The environment and the sound layer are shared by the whole process, so each test
 * closes the layer and unsets its variables at the end.
 */
#include "platform/fsound/call_log.h"
#include "platform/fsound/fsound.h"
#include "platform/fsound/fsound_layer.h"
#include "platform/fsound/tests/sound_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace fsound {
namespace {

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

struct SettingCase {
    const char* value;  // null: unset
    SoundBackEnd requested;
    // Also true for an unset variable, since no complaint about the name is expected then.
    bool namesABackEnd;
};

class SoundSettingTest : public ::testing::TestWithParam<SettingCase> {
protected:
    void SetUp() override
    {
        if (GetParam().value) {
            setenv("SKARNHOLM_SOUND", GetParam().value, 1);
        } else {
            // Clears a value inherited from the shell, which would otherwise stand in for the
            // unset case.
            unsetenv("SKARNHOLM_SOUND");
        }
    }
    void TearDown() override
    {
        // TearDown runs even after a failed expectation, so the layer is closed in either case.
        Close();
        unsetenv("SKARNHOLM_SOUND");
    }
};

// Whether openal can run depends on the machine: either it opens the sound device, or it falls back to
// null, says so once, and FSOUND_Init succeeds all the same.
TEST_P(SoundSettingTest, SettingChoosesTheBackEndAndOpenAlFallsBackToNullWithOneNotice)
{
    EXPECT_EQ(RequestedSoundBackEnd(), GetParam().requested);

    ::testing::internal::CaptureStderr();
    const signed char started = FSOUND_Init(44100, 48, 0);
    const std::string output = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(started);
    const int notices = CountOf(output, "the sound is silent");
    EXPECT_LE(notices, 1) << output;
    // Compares two truths: the null back end is active exactly when it was requested or one notice
    // was printed. With openal requested, a working device gives false and false, a fallback true
    // and true.
    EXPECT_EQ(ActiveBackEnd() == SoundBackEnd::Null, GetParam().requested == SoundBackEnd::Null || notices == 1)
        << output;
    // The complaint must be absent exactly when namesABackEnd is true: "pulse" has to print it,
    // the other three cases must not.
    EXPECT_EQ(output.find("names no sound back end") == std::string::npos, GetParam().namesABackEnd) << output;
}

INSTANTIATE_TEST_SUITE_P(Settings, SoundSettingTest,
                         ::testing::Values(SettingCase{"null", SoundBackEnd::Null, true},
                                           SettingCase{"openal", SoundBackEnd::OpenAl, true},
                                           SettingCase{nullptr, SoundBackEnd::OpenAl, true},
                                           SettingCase{"pulse", SoundBackEnd::OpenAl, false}),
                         [](const ::testing::TestParamInfo<SettingCase>& info) {
                             // A std::string cannot be built from a null pointer, so the unset
                             // case needs a name of its own.
                             return std::string(info.param.value ? info.param.value : "unset");
                         });

// OpenAL Soft reads its list of drivers once a process, at its first call: naming none makes every
// sound device fail to open, as on a machine without one (each test runs in a process of its own).
TEST(SoundDeviceTest, NoDeviceFallsBackToTheSilentOutputThatStillPlays)
{
    setenv("ALSOFT_DRIVERS", "none", 1);
    setenv("SKARNHOLM_SOUND", "openal", 1);
    SoundFolder sounds;

    ::testing::internal::CaptureStderr();
    const signed char started = FSOUND_Init(44100, 48, 0);
    const std::string output = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(started);
    EXPECT_EQ(ActiveBackEnd(), SoundBackEnd::Null);
    // Counts every warning, not just the fallback notice, so a second one of another kind fails
    // the test too.
    EXPECT_EQ(CountOf(output, "Warning:"), 1) << output;
    // The tone lasts 800 / 8000 = 0.1 s. The temporary path string lives until the whole statement
    // ends, so its c_str() stays valid during the load.
    FSOUND_SAMPLE* sample =
        FSOUND_Sample_Load(FSOUND_FREE, sounds.WriteSine("beep.wav", 8000, 800).c_str(), FSOUND_HW2D, 0, 0);
    // Looking the sample up through the returned channel shows that the silent output still
    // assigns channels and remembers what they play.
    EXPECT_EQ(FSOUND_GetCurrentSample(FSOUND_PlaySound(FSOUND_FREE, sample)), sample);
    Close();
    unsetenv("SKARNHOLM_SOUND");
    unsetenv("ALSOFT_DRIVERS");
}

TEST(CallLogTest, RecordsEveryCallAsPassedOnlyWhileRecording)
{
    setenv("SKARNHOLM_SOUND", "null", 1);
    // This call comes before recording starts and FSOUND_Update after it stops, so of the seven
    // FSOUND calls here five are logged.
    FSOUND_SetOutput(1);
    StartRecordingCalls();
    FSOUND_SetDriver(0);
    // The load fails, yet it must still appear in the log with its arguments.
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, "data\\sounds\\none.wav", FSOUND_HW3D, 0, 0), nullptr);
    FSOUND_Init(44100, 48, 0);
    const float position[3] = {-1.0f, 2.0f, 3.0f};
    FSOUND_3D_SetAttributes(7, position, nullptr);
    FSOUND_3D_Listener_SetAttributes(position, nullptr, -0.0f, 0.0f, 1.0f, 0.5f, 1.0f, 0.0f);
    StopRecordingCalls();
    FSOUND_Update();

    const std::vector<RecordedCall>& calls = RecordedCalls();
    // An assertion rather than an expectation, because the indexing below needs all five entries.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].function, "FSOUND_SetDriver");
    EXPECT_EQ(calls[0].numbers, std::vector<double>{0.0});
    EXPECT_EQ(calls[1].function, "FSOUND_Sample_Load");
    EXPECT_EQ(calls[1].text, "data\\sounds\\none.wav");
    // The numeric arguments keep their order and skip the text: FSOUND_FREE is logged as -1 and
    // the mode as 0x1000.
    EXPECT_EQ(calls[1].numbers, (std::vector<double>{-1.0, 0x1000, 0.0, 0.0}));
    EXPECT_EQ(calls[2].numbers, (std::vector<double>{44100.0, 48.0, 0.0}));
    EXPECT_EQ(calls[3].function, "FSOUND_3D_SetAttributes");
    EXPECT_EQ(calls[3].numbers, std::vector<double>{7.0});
    // The null velocity is kept as an empty vector, so the position stays first and the velocity
    // second.
    EXPECT_EQ(calls[3].vectors, (std::vector<std::vector<float>>{{-1.0f, 2.0f, 3.0f}, {}}));
    EXPECT_EQ(calls[4].vectors,
              (std::vector<std::vector<float>>{{-1.0f, 2.0f, 3.0f}, {}, {-0.0f, 0.0f, 1.0f}, {0.5f, 1.0f, 0.0f}}));
    Close();
    unsetenv("SKARNHOLM_SOUND");
}

}  // namespace
}  // namespace fsound
