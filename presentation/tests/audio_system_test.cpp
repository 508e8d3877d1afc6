/*
 * Tests the audio system by the sound-library calls it makes and by the state of the channels
 * afterwards. Most tests use the AudioTest fixture, which starts the silent back end, loads a
 * looping hum and a one-shot shot, and then begins to record calls; a test restarts the recording
 * to drop what its own preparation caused. Time passes only when the test's clock is advanced.
 * Channels belong to the sound library and not to one CAudioSystem, so expected channel numbers
 * depend on what is already playing.
 */
#include "base/profiler.h"
#include "platform/crt/random.h"
#include "presentation/tests/audio_test_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gd::audio_test {
namespace {

using Calls = std::vector<std::string>;

TEST(SoundDevice, StartsWithTheSetUpCallsThenTheLibrarysInit)
{
    // The back end is chosen through the environment, so the variable must be set before
    // InitSoundDevice reads it.
    setenv("SKARNHOLM_SOUND", "null", 1);
    fsound::StartRecordingCalls();
    EXPECT_TRUE(InitSoundDevice(44100, 48));
    fsound::StopRecordingCalls();
    // The order is part of the check: output, driver, mixer and hardware channels are settings
    // that the library takes before FSOUND_Init. The 48 reaches it twice, as the minimum of
    // hardware channels and as the channel count.
    EXPECT_EQ(RecordedCallTexts(), (Calls{"FSOUND_SetOutput(1)", "FSOUND_SetDriver(0)", "FSOUND_SetMixer(0)",
                                          "FSOUND_SetMinHardwareChannels(48)", "FSOUND_Init(44100,48,0)"}));
    fsound::Close();
    unsetenv("SKARNHOLM_SOUND");
}

// OpenAL Soft reads its list of drivers once a process (each test runs in a process of its own):
// naming none makes every sound device fail to open, as on a machine without one.
TEST(SoundDevice, WithoutASoundDeviceTheStartSucceedsAndSoundsPlaySilently)
{
    setenv("ALSOFT_DRIVERS", "none", 1);
    setenv("SKARNHOLM_SOUND", "openal", 1);
    CSoundRunFolder folder;
    folder.WriteSound("click.wav", 800);

    ::testing::internal::CaptureStderr();
    // The result is kept in a variable so that the capture of standard error ends before anything
    // is asserted; otherwise a failure message could be swallowed with the captured text.
    const bool started = InitSoundDevice(44100, 48);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(started);
    // The environment asked for openal, so finding Null here shows the fallback and not the
    // choice.
    EXPECT_EQ(fsound::ActiveBackEnd(), fsound::SoundBackEnd::Null);

    CAudioSystem audio;
    audio.Add2DSample("click.wav", false);
    const SSoundInstance click = audio.PlayUISound("click.wav");
    // The silent back end still hands out channels and remembers their samples, so callers need no
    // special path for a machine without sound.
    ASSERT_GE(click.iChannel, 0);
    EXPECT_NE(click.pSample, nullptr);
    EXPECT_EQ(FSOUND_GetCurrentSample(click.iChannel), click.pSample);

    fsound::Close();
    unsetenv("SKARNHOLM_SOUND");
    unsetenv("ALSOFT_DRIVERS");
}

TEST_F(AudioTest, TheListenerIsKeptAsGivenAndPassedWithXNegatedOnEveryVector)
{
    m_audio.SetListener(Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9), Vec3(10, 11, 12));

    // The system keeps the position unchanged; the sign of x is turned only on the way to the
    // library. (1, 2, 3) is read back as it was, while the recorded call holds (-1, 2, 3).
    const Vec3 kept = m_audio.GetListenerPosition();
    EXPECT_EQ(std::vector<float>({kept.x, kept.y, kept.z}), std::vector<float>({1, 2, 3}));
    const std::vector<fsound::RecordedCall> calls = RecordedCallsOf("FSOUND_3D_Listener_SetAttributes");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].vectors, (std::vector<std::vector<float>>{{-1, 2, 3}, {-4, 5, 6}, {-7, 8, 9}, {-10, 11, 12}}));
}

TEST_F(AudioTest, EveryUpdateRunsTheLevelOfDetailInItsProfilerSectionAndTheLibrarysUpdate)
{
    // The profiler is shared and its section may have been counted before, so the test compares
    // with the count at the start.
    const std::int32_t sections = GetProfiler().GetCallCount("Sound LOD");
    m_audio.Update();
    m_audio.Update();
    EXPECT_EQ(GetProfiler().GetCallCount("Sound LOD"), sections + 2);
    EXPECT_EQ(RecordedCallTexts(), (Calls{"FSOUND_Update()", "FSOUND_Update()"}));
}

// One row of the loading table: a label for failure messages, the load to run, and the library
// calls expected from it in order.
struct SLoadCase {
    const char* name;
    std::function<void(CAudioSystem&)> load;
    Calls calls;
};

TEST_F(AudioTest, EachLoadingMethodLoadsFromItsFolderWithItsModes)
{
    m_folder.WriteSound("engine.wav", 800);
    // The rows differ in three ways: placed samples load with 4096 and the others with 524288,
    // only placed samples pass on their distances, and looping sets mode 2 where playing once sets
    // mode 1. The crash row's 3 and 4 appear in none of its calls; it reads the loop points
    // instead.
    const SLoadCase cases[] = {
        {"3-D looping",
         [](CAudioSystem& audio) { audio.Add3DSample("engine.wav", true, 5.0f, 250.0f); },
         {"FSOUND_Sample_Load(-1,4096,0,0,data/sounds/engine.wav)", "FSOUND_Sample_SetMinMaxDistance(5,250)",
          "FSOUND_Sample_SetMode(2)"}},
        {"3-D once",
         [](CAudioSystem& audio) { audio.Add3DSample("engine.wav", false, 1.0f, 2.0f); },
         {"FSOUND_Sample_Load(-1,4096,0,0,data/sounds/engine.wav)", "FSOUND_Sample_SetMinMaxDistance(1,2)",
          "FSOUND_Sample_SetMode(1)"}},
        {"2-D looping",
         [](CAudioSystem& audio) { audio.Add2DSample("engine.wav", true); },
         {"FSOUND_Sample_Load(-1,524288,0,0,data/sounds/engine.wav)", "FSOUND_Sample_SetMode(2)"}},
        {"2-D once",
         [](CAudioSystem& audio) { audio.Add2DSample("engine.wav", false); },
         {"FSOUND_Sample_Load(-1,524288,0,0,data/sounds/engine.wav)", "FSOUND_Sample_SetMode(1)"}},
        {"crash",
         [](CAudioSystem& audio) { audio.AddCrashSample("engine.wav", 3.0f, 4.0f); },
         {"FSOUND_Sample_Load(-1,524288,0,0,data/sounds/engine.wav)", "FSOUND_Sample_SetMode(1)",
          "FSOUND_Sample_GetLoopPoints()"}},
        {"music looping",
         [](CAudioSystem& audio) { audio.AddMusic("tune.ogg", true); },
         {"FSOUND_Stream_Open(524288,0,0,data/music/tune.ogg)", "FSOUND_Stream_SetMode(2)"}},
        {"music once",
         [](CAudioSystem& audio) { audio.AddMusic("tune.ogg", false); },
         {"FSOUND_Stream_Open(524288,0,0,data/music/tune.ogg)", "FSOUND_Stream_SetMode(1)"}},
    };
    for (const SLoadCase& c : cases) {
        // Each case needs a new system, because engine.wav would count as loaded after the first
        // one and cause no further load.
        CAudioSystem audio(m_timer);
        // Starting again also discards the stop call that the previous case's system made as it
        // was destroyed.
        fsound::StartRecordingCalls();
        c.load(audio);
        EXPECT_EQ(RecordedCallTexts(), c.calls) << c.name;
        // Every call after the load is given what was loaded.
        const std::vector<fsound::RecordedCall>& calls = fsound::RecordedCalls();
        // The count starts at 1 because call 0 is the load itself, which produces the handle that
        // the later calls receive.
        for (std::size_t i = 1; i < calls.size(); ++i) {
            EXPECT_NE(calls[i].handle, nullptr) << c.name << ": " << calls[i].function;
            EXPECT_EQ(calls[i].handle, calls[1].handle) << c.name << ": " << calls[i].function;
        }
    }
}

TEST_F(AudioTest, ANameLoadedAlreadyIsLeftAsItIs)
{
    m_folder.WriteSound("click.wav", 800);
    m_audio.Add2DSample("click.wav", false);
    m_audio.AddMusic("tune.ogg", true);
    SSoundInstance hum;
    m_audio.AttachSample("hum.wav", &hum);
    SSoundInstance click;
    m_audio.AttachSample("click.wav", &click);
    FSOUND_STREAM* tune = m_audio.GetStream("tune.ogg");
    // Each load asks for something other than what the name was loaded with: 2-D in place of 3-D,
    // looping in place of once, or other distances. The name alone decides, and 2-D and 3-D
    // samples share the same names.
    const std::function<void(CAudioSystem&)> loads[] = {
        [](CAudioSystem& audio) { audio.Add3DSample("hum.wav", false, 1.0f, 2.0f); },
        [](CAudioSystem& audio) { audio.Add2DSample("hum.wav", false); },
        [](CAudioSystem& audio) { audio.Add3DSample("click.wav", true, 1.0f, 2.0f); },
        [](CAudioSystem& audio) { audio.Add2DSample("click.wav", true); },
        [](CAudioSystem& audio) { audio.AddMusic("tune.ogg", false); },
    };
    fsound::StartRecordingCalls();
    for (const auto& load : loads) {
        load(m_audio);
    }
    // No call at all means that neither the sample nor its mode or distances were touched.
    EXPECT_EQ(RecordedCallTexts(), Calls{});
    SSoundInstance again;
    // Equal pointers show that the names still lead to the samples loaded first.
    m_audio.AttachSample("hum.wav", &again);
    EXPECT_EQ(again.pSample, hum.pSample);
    m_audio.AttachSample("click.wav", &again);
    EXPECT_EQ(again.pSample, click.pSample);
    EXPECT_EQ(m_audio.GetStream("tune.ogg"), tune);
}

TEST_F(AudioTest, ACrashSampleAlreadyLoadedIsNotLoadedAgainButAddsACrashSound)
{
    m_folder.WriteSound("crash.wav", 800);
    m_audio.AddCrashSample("crash.wav", 0.0f, 0.0f);
    fsound::StartRecordingCalls();
    m_audio.AddCrashSample("crash.wav", 0.0f, 0.0f);
    // The loop points are read from the sample already held, with no load or mode call before
    // them. That one call is the trace of the second crash sound being added.
    EXPECT_EQ(RecordedCallTexts(), Calls{"FSOUND_Sample_GetLoopPoints()"});
}

TEST_F(AudioTest, ASampleThatDoesNotLoadIsReportedOnlyIn3DAndTriedAgainOnlyIn3D)
{
    // The file exists and begins like a wave file, so it fails while being decoded; missing.wav
    // fails because there is no file.
    m_folder.Sounds().WriteText("data/sounds/broken.wav", "RIFF, but nothing more");
    struct Case {
        const char* file;
        bool placed;
        bool reported;
        std::size_t loadsWhenAskedTwice;
    };
    // A failed 3-D load leaves the name free, so asking twice loads twice. A failed 2-D load keeps
    // the name with no sample, so the second request finds it and stops there.
    const Case cases[] = {
        {"missing.wav", true, true, 2},
        {"broken.wav", true, true, 2},
        {"missing.wav", false, false, 1},
        {"broken.wav", false, false, 1},
    };
    for (const Case& c : cases) {
        CAudioSystem audio(m_timer);
        fsound::StartRecordingCalls();
        ::testing::internal::CaptureStderr();
        for (int time = 0; time < 2; ++time) {
            if (c.placed) {
                audio.Add3DSample(c.file, false, 1.0f, 2.0f);
            } else {
                audio.Add2DSample(c.file, false);
            }
        }
        const std::string output = ::testing::internal::GetCapturedStderr();
        const std::string report = std::string("Failed to load sound :") + c.file;
        EXPECT_EQ(output.find(report) != std::string::npos, c.reported) << c.file << " " << output;
        EXPECT_EQ(RecordedCallsOf("FSOUND_Sample_Load").size(), c.loadsWhenAskedTwice) << c.file;
        // The mode must not be set when there is no sample to set it on.
        EXPECT_EQ(RecordedCallsOf("FSOUND_Sample_SetMode").size(), 0u) << c.file;

        // Whether or not the failed name was kept, the outcome for a caller is the same: a null
        // sample and channel -1.
        SSoundInstance sound;
        audio.AttachSample(c.file, &sound);
        EXPECT_EQ(sound.pSample, nullptr) << c.file;
        EXPECT_EQ(audio.PlayUISound(c.file).iChannel, -1) << c.file;
    }
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);
}

TEST_F(AudioTest, MusicThatDoesNotOpenIsKeptEmptyAndPlaysNothing)
{
    m_audio.AddMusic("missing.ogg", true);
    m_audio.AddMusic("missing.ogg", true);
    // The name is kept with a null stream after the first failure, so the second request opens
    // nothing.
    EXPECT_EQ(RecordedCallTexts(), Calls{"FSOUND_Stream_Open(524288,0,0,data/music/missing.ogg)"});
    EXPECT_EQ(m_audio.GetStream("missing.ogg"), nullptr);
    EXPECT_EQ(m_audio.PlayMusic("missing.ogg").iChannel, -1);
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);
}

TEST_F(AudioTest, UnknownNamesGiveNothingToPlay)
{
    SSoundInstance sound;
    m_audio.AttachSample("never.wav", &sound);
    EXPECT_EQ(sound.pSample, nullptr);
    // Without a sample there is no loop start either, which is marked by -1; a sample that loops
    // from its beginning has 0.
    EXPECT_EQ(sound.iLoopStart, -1);
    EXPECT_EQ(m_audio.PlayUISound("never.wav").iChannel, -1);
    EXPECT_EQ(m_audio.GetStream("never.ogg"), nullptr);
    const SMusic music = m_audio.PlayMusic("never.ogg");
    EXPECT_EQ(music.pStream, nullptr);
    EXPECT_EQ(music.iChannel, -1);

    sound.bOneShot = true;
    // A sound without a sample can be registered, and the update then has to pass over it without
    // starting a channel.
    m_audio.RegisterSound(&sound);
    Frame();
    EXPECT_FALSE(sound.IsSoundPlaying());
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);
}

TEST_F(AudioTest, AnAttachedSoundTakesTheSampleAndItsLoopStart)
{
    SSoundInstance hum;
    m_audio.AttachSample("hum.wav", &hum);
    EXPECT_NE(hum.pSample, nullptr);
    EXPECT_EQ(hum.iLoopStart, 0);
    // Attaching only fills in the sample and its loop start; no channel is taken until the sound
    // is played.
    EXPECT_EQ(hum.iChannel, SSoundInstance::kNeverPlayed);
}

TEST_F(AudioTest, AUISoundPlaysOnceOnAFreeChannelOutsideTheLists)
{
    m_folder.WriteSound("click.wav", 800);
    m_audio.Add2DSample("click.wav", false);
    fsound::StartRecordingCalls();
    const SSoundInstance click = m_audio.PlayUISound("click.wav");
    EXPECT_EQ(RecordedCallsOf("FSOUND_PlaySound").size(), 1u);
    // The recorded -1 is FSOUND_FREE, which leaves the choice of channel to the library.
    EXPECT_EQ(RecordedCallsOf("FSOUND_PlaySound")[0].numbers, std::vector<double>{-1});
    ASSERT_GE(click.iChannel, 0);
    EXPECT_EQ(FSOUND_GetCurrentSample(click.iChannel), click.pSample);
    EXPECT_FALSE(FSOUND_GetPaused(click.iChannel));
    // A UI sound is in neither list, so the caller's returned instance is the only record of its
    // channel.
    EXPECT_TRUE(m_audio.GetLoopingSounds().empty());
    EXPECT_TRUE(m_audio.GetOneShotSounds().empty());
    // 800 frames at 8000 Hz last 100 ms, so 200 ms is well past the end. Only the clock moves and
    // Update is not called, so the sound ends without the audio system's help.
    m_clock.Advance(200);
    EXPECT_FALSE(FSOUND_IsPlaying(click.iChannel)) << "played once";
}

TEST_F(AudioTest, WithNoCrashSoundsACrashPlaysNothing)
{
    m_audio.PlayRandomCrashSound();
    EXPECT_TRUE(RecordedCallsOf("FSOUND_PlaySound").empty());
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);
}

TEST_F(AudioTest, ACrashPlaysTheCrashSoundTheGeneratorPicks)
{
    const char* const names[] = {"crash1.wav", "crash2.wav", "crash3.wav"};
    std::vector<FSOUND_SAMPLE*> samples;
    for (const char* name : names) {
        m_folder.WriteSound(name, 800);
        m_audio.AddCrashSample(name, 0.0f, 0.0f);
        // AddCrashSample returns no sample, so the pointer is fetched by name for the comparison
        // below.
        SSoundInstance crash;
        m_audio.AttachSample(name, &crash);
        samples.push_back(crash.pSample);
    }
    for (unsigned int seed = 1; seed <= 6; ++seed) {
        // The first draw predicts the pick, and seeding again rewinds the generator so that
        // PlayRandomCrashSound draws the same number. A result of 7, for example, gives 7 % 3 = 1,
        // the second crash sound. Any extra draw before the pick would break the match.
        crt::SeedRandom(seed);
        const int picked = crt::Random() % 3;
        crt::SeedRandom(seed);
        // Every channel is freed first, so the crash is sure to start on channel 0, where it is
        // looked up.
        FSOUND_StopSound(FSOUND_ALL);
        m_audio.PlayRandomCrashSound();
        EXPECT_EQ(FSOUND_GetCurrentSample(0), samples[picked]) << "seed " << seed;
        EXPECT_FALSE(FSOUND_GetPaused(0));
    }
}

TEST_F(AudioTest, MusicPlaysOnAFreeChannelThatThePairKeeps)
{
    m_audio.AddMusic("tune.ogg", true);
    FSOUND_STREAM* tune = m_audio.GetStream("tune.ogg");
    ASSERT_NE(tune, nullptr);
    // The hum takes channel 0, so a music channel of 1 shows that the number really came from the
    // library.
    FSOUND_PlaySound(FSOUND_FREE, SSoundInstance(Sound("hum.wav", false, Vec3())).pSample);

    SMusic music = m_audio.PlayMusic("tune.ogg");
    EXPECT_EQ(music.pStream, tune);
    EXPECT_EQ(music.iChannel, 1) << "channel 0 is taken";
    EXPECT_TRUE(FSOUND_IsPlaying(1));
    fsound::StartRecordingCalls();
    m_audio.SetStreamVolume(music, 100);
    m_audio.StopStream(music);
    // Volume is set through the channel and stopping goes through the stream, so the pair has to
    // carry both.
    EXPECT_EQ(RecordedCallTexts(), (Calls{"FSOUND_SetVolume(1,100)", "FSOUND_Stream_Stop()"}));
    EXPECT_FALSE(FSOUND_IsPlaying(1));

    // With channel 0 free again the replay lands there, and PlayStream must overwrite the old 1 in
    // the pair; otherwise later volume changes would go to the wrong channel.
    FSOUND_StopSound(0);
    m_audio.PlayStream(music);
    EXPECT_EQ(music.iChannel, 0);
    EXPECT_TRUE(FSOUND_IsPlaying(0));
}

TEST_F(AudioTest, AStartedSampleWaitsPausedOnAFreeChannelOutsideTheLists)
{
    FSOUND_PlaySound(FSOUND_FREE, Sound("shot.wav", false, Vec3()).pSample);
    EXPECT_EQ(m_audio.GetChannelsPlaying(), 1);

    SSoundInstance hum = m_audio.StartSample("hum.wav");
    EXPECT_EQ(hum.iChannel, 1) << "channel 0 is taken";
    EXPECT_TRUE(hum.bStarted);
    EXPECT_TRUE(hum.OwnsChannel());
    // The sample holds its channel but makes no sound yet, which lets the caller set it up before
    // it is heard. The paused channel still counts as playing, hence the 2 below.
    EXPECT_TRUE(hum.IsSoundPaused());
    EXPECT_EQ(RecordedCallsOf("FSOUND_PlaySoundEx").size(), 1u);
    EXPECT_TRUE(m_audio.GetLoopingSounds().empty());
    EXPECT_TRUE(m_audio.GetOneShotSounds().empty());
    EXPECT_EQ(m_audio.GetChannelsPlaying(), 2);

    // The sound is in no list, so the caller has to stop it to give the channel back.
    hum.StopSoundChannel();
    EXPECT_EQ(m_audio.GetChannelsPlaying(), 1);
    EXPECT_EQ(m_audio.StartSample("never.wav").iChannel, -1) << "an unknown name has nothing to start";
}

TEST_F(AudioTest, MusicIsPlayedAgainOnlyWhenItHasNoChannel)
{
    m_audio.AddMusic("tune.ogg", true);
    // A channel of -1 marks music that is not playing, so the first call starts it and stores
    // channel 0; the second finds a channel and leaves the stream alone.
    SMusic music{m_audio.GetStream("tune.ogg"), -1};
    m_audio.PlayStreamIfStopped(music);
    EXPECT_EQ(music.iChannel, 0);
    m_audio.PlayStreamIfStopped(music);
    EXPECT_EQ(music.iChannel, 0);
    EXPECT_EQ(RecordedCallsOf("FSOUND_Stream_Play").size(), 1u);
    EXPECT_EQ(m_audio.GetChannelsPlaying(), 1);
}

TEST_F(AudioTest, TheAudioSystemStopsEveryChannelWhenItGoes)
{
    {
        // The inner block ends the system's life before the checks, so that its destructor's call
        // can be examined.
        CAudioSystem audio(m_timer);
        audio.AddMusic("tune.ogg", true);
        audio.PlayMusic("tune.ogg");
        // This sample belongs to the fixture's system, yet its channel is stopped too: FSOUND_ALL,
        // recorded as -3, covers every channel of the library.
        FSOUND_PlaySound(FSOUND_FREE, Sound("hum.wav", false, Vec3()).pSample);
        ASSERT_EQ(FSOUND_GetChannelsPlaying(), 2);
        // Recording starts last, so only the destructor's call is left in it.
        fsound::StartRecordingCalls();
    }
    EXPECT_EQ(RecordedCallTexts(), Calls{"FSOUND_StopSound(-3)"});
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);
}

TEST(AudioSystemInstance, IsMadeOnFirstUseAndMadeAgainAfterTheGameDeletesIt)
{
    CAudioSystem* first = GetAudioSystem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetAudioSystem(), first);
    // The deletion must also clear the remembered pointer, or the next call would return a dead
    // object. The two addresses are not compared, since the new object may be given the same
    // memory.
    delete first;
    CAudioSystem* second = GetAudioSystem();
    ASSERT_NE(second, nullptr);
    delete second;
}

}  // namespace
}  // namespace gd::audio_test
