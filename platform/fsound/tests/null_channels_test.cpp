/*
 * Checks the bookkeeping of channels with no sound played: which channel a sound gets, how long it
 * counts as playing and which arguments are refused. Playing time follows a clock that the tests
 * move by hand in milliseconds, so ends can be pinned to 10 ms without waiting. The fixture opens
 * the layer and loads its samples before each test, then closes it afterwards. A channel's number
 * depends on which lower ones are busy, so the order of plays and stops within a test matters.
 */
#include "platform/fsound/fsound.h"
#include "platform/fsound/fsound_layer.h"
#include "platform/fsound/tests/sound_folder.h"
#include "platform/win32/tests/fake_counter_clock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

constexpr int kChannels = 48;

// The null back end on the test's clock, with a one-second sample (8000 frames at 8000 Hz), looping
// and not, and a one-second Ogg Vorbis stream.
class NullChannels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before FSOUND_Init, so that the layer opens on the back end these tests need.
        setenv("SKARNHOLM_SOUND", "null", 1);
        ASSERT_TRUE(FSOUND_Init(44100, kChannels, 0));
        ASSERT_EQ(fsound::ActiveBackEnd(), fsound::SoundBackEnd::Null);
        // At 8000 frames a second, one millisecond of the clock is 8 frames.
        m_shot = FSOUND_Sample_Load(FSOUND_FREE, m_sounds.WriteSine("shot.wav", 8000, 8000).c_str(), FSOUND_HW3D, 0, 0);
        m_hum = FSOUND_Sample_Load(FSOUND_FREE, m_sounds.WriteSine("hum.wav", 8000, 8000).c_str(),
                                   FSOUND_HW3D | FSOUND_LOOP_NORMAL, 0, 0);
        m_musicPath = m_sounds.WriteSine("music.ogg", 8000, 8000, 2, 440.0, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        ASSERT_NE(m_shot, nullptr) << fsound::LastError();
        ASSERT_NE(m_hum, nullptr) << fsound::LastError();
    }
    void TearDown() override
    {
        fsound::Close();
        unsetenv("SKARNHOLM_SOUND");
    }

    // Built before SetUp opens the layer and destroyed after TearDown has closed it, so the layer
    // is not open without it.
    win32::testing::FakeCounterClock m_clock;
    SoundFolder m_sounds;
    FSOUND_SAMPLE* m_shot = nullptr;
    FSOUND_SAMPLE* m_hum = nullptr;
    std::string m_musicPath;
};

TEST_F(NullChannels, AnyFreeChannelIsTheLowestOneNotPlaying)
{
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, m_shot), 0);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, m_shot), 1);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, m_shot), 2);
    EXPECT_TRUE(FSOUND_StopSound(1));
    // Channels 0 and 2 are still busy, so the freed 1 is the lowest, although 3 and above are free
    // as well.
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, m_hum), 1);
    EXPECT_EQ(FSOUND_GetCurrentSample(1), m_hum);
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 3);
}

TEST_F(NullChannels, NoFreeChannelAnswersMinusOne)
{
    for (int channel = 0; channel < kChannels; ++channel) {
        ASSERT_EQ(FSOUND_PlaySound(FSOUND_FREE, m_hum), channel);
    }
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, m_shot), -1);
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, FSOUND_Stream_Open(m_musicPath.c_str(), FSOUND_HW2D, 0, 0)), -1);
    // Channels run from 0 to kChannels - 1, so this number is one past the last.
    EXPECT_EQ(FSOUND_PlaySound(kChannels, m_shot), -1);
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), kChannels);
}

TEST_F(NullChannels, StopAllFreesEveryChannel)
{
    FSOUND_PlaySound(FSOUND_FREE, m_shot);
    // Started paused, to show that such a channel is counted as playing and is stopped with the
    // rest.
    FSOUND_PlaySoundEx(FSOUND_FREE, m_hum, nullptr, 1);
    FSOUND_Stream_Play(FSOUND_FREE, FSOUND_Stream_Open(m_musicPath.c_str(), FSOUND_HW2D, 0, 0));
    ASSERT_EQ(FSOUND_GetChannelsPlaying(), 3);

    EXPECT_TRUE(FSOUND_StopSound(FSOUND_ALL));
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_FALSE(FSOUND_IsPlaying(channel));
        EXPECT_EQ(FSOUND_GetCurrentSample(channel), nullptr);
    }
}

TEST_F(NullChannels, StoppingAnyOtherChannelNumberIsHarmless)
{
    const int playing = FSOUND_PlaySound(FSOUND_FREE, m_hum);
    // FSOUND_FREE asks for a channel and names none; 5 is in range but idle; the others lie
    // outside the range on either side, out to the limits of int.
    for (int channel : {FSOUND_FREE, -2, 5, kChannels, kChannels + 1, INT_MAX, INT_MIN}) {
        EXPECT_FALSE(FSOUND_StopSound(channel)) << channel;
    }
    EXPECT_TRUE(FSOUND_IsPlaying(playing));
    EXPECT_TRUE(FSOUND_StopSound(playing));
    // The first stop freed the channel, so the second finds nothing to stop.
    EXPECT_FALSE(FSOUND_StopSound(playing));

    fsound::Close();
    EXPECT_FALSE(FSOUND_StopSound(playing));
    // With the layer closed there are no channels, so even stopping all of them answers false.
    EXPECT_FALSE(FSOUND_StopSound(FSOUND_ALL));
}

TEST_F(NullChannels, PausedStartHoldsItsChannelUntilUnpausedAndPlaysItsWholeLength)
{
    const int channel = FSOUND_PlaySoundEx(FSOUND_FREE, m_shot, nullptr, 1);
    ASSERT_EQ(channel, 0);
    // Five times the sample's length: time spent paused must not count as played.
    m_clock.Advance(5000);
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    EXPECT_TRUE(FSOUND_GetPaused(channel));
    EXPECT_EQ(FSOUND_GetCurrentSample(channel), m_shot);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, m_hum), 1) << "a paused channel is never free";

    EXPECT_TRUE(FSOUND_SetPaused(channel, 0));
    EXPECT_FALSE(FSOUND_GetPaused(channel));
    m_clock.Advance(900);
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    EXPECT_TRUE(FSOUND_SetPaused(channel, 1));
    m_clock.Advance(5000);
    EXPECT_TRUE(FSOUND_SetPaused(channel, 0));
    // Played time is 900 + 200 = 1100 ms, past the length of 1000. The 5000 ms of pause in between
    // add nothing; had they counted, the difference would not show here, but it does in the first
    // wait above.
    m_clock.Advance(200);
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
    EXPECT_FALSE(FSOUND_SetPaused(channel, 1)) << "an ended sound cannot be paused";
}

TEST_F(NullChannels, AnotherSoundTakingTheChannelBecomesItsCurrentSample)
{
    const int channel = FSOUND_PlaySound(FSOUND_FREE, m_shot);
    // Past the sample's 1000 ms, so the channel is free again and the next sound gets the same
    // number.
    m_clock.Advance(1100);
    EXPECT_EQ(FSOUND_GetCurrentSample(channel), nullptr);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, m_hum), channel);
    EXPECT_EQ(FSOUND_GetCurrentSample(channel), m_hum);

    // Naming a busy channel takes it over from the looping sound, which is why only one channel is
    // playing at the end.
    EXPECT_EQ(FSOUND_PlaySoundEx(channel, m_shot, nullptr, 1), channel);
    EXPECT_EQ(FSOUND_GetCurrentSample(channel), m_shot);
    EXPECT_TRUE(FSOUND_GetPaused(channel));
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 1);
}

TEST_F(NullChannels, OneShotEndsAfterItsLengthAtItsPlaybackFrequency)
{
    struct Case {
        const char* what;
        int frequency;  // 0: the sample's own
        unsigned int startFrame;
        // Both times count from the start of the sound, 10 ms before and after its expected end.
        int stillPlayingAtMs;
        int endedAtMs;
    };
    // The length is the frames left over the frequency: 8000 / 16000 is 500 ms, 8000 / 4000 is
    // 2000 ms, and from frame 6000 the remaining 2000 / 8000 is 250 ms.
    const Case cases[] = {
        {"own rate", 0, 0, 990, 1010},
        {"twice the rate", 16000, 0, 490, 510},
        {"half the rate", 4000, 0, 1990, 2010},
        {"from frame 6000", 0, 6000, 240, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has ended its sound, so each one starts on a free channel with the
        // sample's own rate again.
        const int channel = FSOUND_PlaySound(FSOUND_FREE, m_shot);
        if (c.frequency) {
            EXPECT_TRUE(FSOUND_SetFrequency(channel, c.frequency));
        }
        if (c.startFrame) {
            EXPECT_TRUE(FSOUND_SetCurrentPosition(channel, c.startFrame));
        }
        m_clock.Advance(c.stillPlayingAtMs);
        EXPECT_TRUE(FSOUND_IsPlaying(channel));
        // The clock keeps its time, so only the difference is added: 1010 - 990 = 20 ms for the
        // first case.
        m_clock.Advance(c.endedAtMs - c.stillPlayingAtMs);
        EXPECT_FALSE(FSOUND_IsPlaying(channel));
        EXPECT_EQ(FSOUND_GetCurrentSample(channel), nullptr);
        EXPECT_FALSE(FSOUND_GetPaused(channel));
    }
}

TEST_F(NullChannels, LoopingSampleKeepsItsChannel)
{
    const int channel = FSOUND_PlaySound(FSOUND_FREE, m_hum);
    for (int second = 0; second < 5; ++second) {
        m_clock.Advance(1000);
        FSOUND_Update();
    }
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    EXPECT_EQ(FSOUND_GetCurrentSample(channel), m_hum);

    // This sample was loaded without a loop mode, so only this call can make it outlast its one
    // second.
    ASSERT_TRUE(FSOUND_Sample_SetMode(m_shot, FSOUND_LOOP_NORMAL));
    const int second = FSOUND_PlaySound(FSOUND_FREE, m_shot);
    m_clock.Advance(3000);
    EXPECT_TRUE(FSOUND_IsPlaying(second)) << "a loop mode set after loading holds for the next play";
}

TEST_F(NullChannels, FramesOutsideTheSampleAreRefused)
{
    const int channel = FSOUND_PlaySound(FSOUND_FREE, m_shot);
    EXPECT_FALSE(FSOUND_SetCurrentPosition(channel, 8000));
    // Frames count from 0, so 7999 is the last of 8000 and the highest position accepted.
    EXPECT_TRUE(FSOUND_SetCurrentPosition(channel, 7999));
    int loopStart = -1;
    int loopEnd = -1;
    EXPECT_TRUE(FSOUND_Sample_GetLoopPoints(m_shot, &loopStart, &loopEnd));
    EXPECT_EQ(loopStart, 0);
    // The end of the loop is its last frame, not the count of frames.
    EXPECT_EQ(loopEnd, 7999);
}

TEST_F(NullChannels, LoopingStreamPlaysOnUntilItsLoopIsTurnedOff)
{
    FSOUND_STREAM* music = FSOUND_Stream_Open(m_musicPath.c_str(), FSOUND_HW2D, 0, 0);
    ASSERT_NE(music, nullptr) << fsound::LastError();
    // Opened without loop, so the looping comes from this call alone.
    ASSERT_TRUE(FSOUND_Stream_SetMode(music, FSOUND_LOOP_NORMAL));
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, music);
    ASSERT_EQ(channel, 0);
    EXPECT_EQ(FSOUND_GetCurrentSample(channel), nullptr) << "a stream is no sample";
    for (int step = 0; step < 10; ++step) {
        // Ten steps of 450 ms make 4.5 s, four whole passes and half of the fifth; the steps do
        // not line up with the ends of the passes.
        m_clock.Advance(450);
        FSOUND_Update();
        ASSERT_TRUE(FSOUND_IsPlaying(channel)) << step;
    }
    // 4.5 s in: half a second of the loop is left.
    ASSERT_TRUE(FSOUND_Stream_SetMode(music, FSOUND_LOOP_OFF));
    // At 4.9 s the fifth pass is still running; the 200 ms after it lead to 5.1 s, past its end at
    // 5 s.
    m_clock.Advance(400);
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    m_clock.Advance(200);
    FSOUND_Update();
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);
}

TEST_F(NullChannels, StreamPlaysOnOneChannelAtATimeAndStopsWhereItPlays)
{
    FSOUND_STREAM* music = FSOUND_Stream_Open(m_musicPath.c_str(), FSOUND_HW2D, 0, 0);
    const int first = FSOUND_Stream_Play(FSOUND_FREE, music);
    // Holds channel 1, so the stream's return to channel 0 comes from giving up its own channel
    // first.
    FSOUND_PlaySound(FSOUND_FREE, m_hum);
    m_clock.Advance(800);
    const int again = FSOUND_Stream_Play(FSOUND_FREE, music);
    EXPECT_EQ(again, first) << "played again, it leaves its channel and takes the lowest free one";
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 2);
    // 1600 ms have passed since the first play but 800 since the second, so a stream of one second
    // is still playing only if it began again.
    m_clock.Advance(800);
    EXPECT_TRUE(FSOUND_IsPlaying(again)) << "it started over";

    EXPECT_TRUE(FSOUND_Stream_Stop(music));
    EXPECT_FALSE(FSOUND_IsPlaying(again));
    // The looping sample on channel 1 must not be touched by stopping the stream.
    EXPECT_TRUE(FSOUND_IsPlaying(1));
    EXPECT_TRUE(FSOUND_Stream_Stop(music)) << "stopping a stopped stream is harmless";

    const int last = FSOUND_Stream_Play(FSOUND_FREE, music);
    m_clock.Advance(1010);
    EXPECT_FALSE(FSOUND_IsPlaying(last)) << "a stream without loop ends after its length";
}

TEST_F(NullChannels, UnloadableSoundsGiveNullWithTheReason)
{
    struct Case {
        const char* what;
        std::string path;
        int index;
        unsigned int mode;
        // Null where the arguments are at fault rather than the file; LastError is then not looked
        // at.
        const char* reason;
    };
    // The last four cases name shot.wav, which SetUp has loaded without trouble, so only the index
    // or the mode can be the cause of the refusal.
    const Case cases[] = {
        {"missing file", m_sounds.Path("missing.wav"), FSOUND_FREE, FSOUND_HW3D, "cannot open"},
        {"text file", m_sounds.WriteText("text.wav", "RIFF, but no sound"), FSOUND_FREE, FSOUND_HW2D,
         "not a sound file"},
        {"empty sound", m_sounds.WriteSine("empty.wav", 8000, 0), FSOUND_FREE, FSOUND_HW2D, "no frame"},
        {"numbered slot", m_sounds.Path("shot.wav"), 3, FSOUND_HW3D, nullptr},
        {"2-D and 3-D", m_sounds.Path("shot.wav"), FSOUND_FREE, FSOUND_HW3D | FSOUND_HW2D, nullptr},
        {"two loop modes", m_sounds.Path("shot.wav"), FSOUND_FREE, FSOUND_HW2D | FSOUND_LOOP_OFF | FSOUND_LOOP_NORMAL,
         nullptr},
        {"unknown mode", m_sounds.Path("shot.wav"), FSOUND_FREE, FSOUND_HW2D | 0x10, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FSOUND_Sample_Load(c.index, c.path.c_str(), c.mode, 0, 0), nullptr);
        if (c.reason) {
            EXPECT_NE(fsound::LastError().find(c.reason), std::string::npos) << fsound::LastError();
            // A file that gives no sample must give no stream either.
            EXPECT_EQ(FSOUND_Stream_Open(c.path.c_str(), FSOUND_HW2D, 0, 0), nullptr);
        }
    }
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, nullptr), -1);
    EXPECT_FALSE(FSOUND_Sample_SetMinMaxDistance(nullptr, 1.0f, 2.0f));
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);
}

TEST_F(NullChannels, HandlesOfAClosedLayerAreRefused)
{
    fsound::Close();
    // The file is still there; it is the closed layer that refuses it.
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, m_sounds.Path("shot.wav").c_str(), FSOUND_HW3D, 0, 0), nullptr);
    ASSERT_TRUE(FSOUND_Init(44100, kChannels, 0));
    // m_shot belongs to the layer closed above. Nothing is loaded after the reopening, so the new
    // layer holds no sample at that address.
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, m_shot), -1);
    EXPECT_FALSE(FSOUND_Sample_SetMode(m_shot, FSOUND_LOOP_NORMAL));
    EXPECT_FALSE(FSOUND_Sample_GetLoopPoints(m_shot, nullptr, nullptr));
}

TEST_F(NullChannels, VolumeAndDistancesOutsideTheirRangeAreRefused)
{
    const int channel = FSOUND_PlaySound(FSOUND_FREE, m_shot);
    EXPECT_TRUE(FSOUND_SetVolume(channel, 0));
    EXPECT_TRUE(FSOUND_SetVolume(channel, 255));
    EXPECT_FALSE(FSOUND_SetVolume(channel, 256));
    EXPECT_FALSE(FSOUND_SetVolume(channel, -1));
    EXPECT_FALSE(FSOUND_SetFrequency(channel, 0));
    // Only channel 0 was started, so the next one has no sound whose volume could be set.
    EXPECT_FALSE(FSOUND_SetVolume(channel + 1, 100)) << "a free channel";
    // Equal distances are the narrowest range accepted; the minimum must be above 0 and the
    // maximum not below it.
    EXPECT_TRUE(FSOUND_Sample_SetMinMaxDistance(m_shot, 2.0f, 2.0f));
    EXPECT_FALSE(FSOUND_Sample_SetMinMaxDistance(m_shot, 0.0f, 10.0f));
    EXPECT_FALSE(FSOUND_Sample_SetMinMaxDistance(m_shot, 5.0f, 4.0f));
}

}  // namespace
