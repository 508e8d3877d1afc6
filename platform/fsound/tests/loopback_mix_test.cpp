/*
 * Renders the layer's mix into memory and measures it, so that panning, distance, pitch, volume
 * and looping are checked by what would be heard. A test starts a sound through the FSOUND calls,
 * draws frames from the loopback device, then compares the loudness of the channels or counts the
 * tone's cycles. Time passes as frames are rendered, so a change made between two renders falls
 * exactly there. A sound left playing would add to the next measurement.
 */
#include "platform/fsound/fsound.h"
#include "platform/fsound/fsound_layer.h"
#include "platform/fsound/tests/sound_folder.h"

#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Both the mix and the test sounds use this rate, so frame counts read as time: kRate / 10 is 4410
// frames, a tenth of a second.
constexpr int kRate = 44100;

struct Vec3 {
    float x;
    float y;
    float z;
};

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The distance is true only for a direction of unit length; a negative one goes the opposite way.
Vec3 Along(const Vec3& from, const Vec3& direction, float distance)
{
    return Vec3{from.x + direction.x * distance, from.y + direction.y * distance, from.z + direction.z * distance};
}

// A view in the engine's axes. The engine's frames are right-handed (right × up = at) and the screen's
// x grows towards the frame's -right, so what the view shows on its right lies along at × up.
struct View {
    Vec3 position;
    Vec3 forward;
    Vec3 up;
    // For forward (0, 0, 1) and up (0, 1, 0) this gives (-1, 0, 0): a point 5 to the right has x =
    // -5, which Place hands over as +5.
    Vec3 ScreenRight() const { return Cross(forward, up); }
};

// The game hands every vector over with x negated.
void SetListener(const View& view)
{
    const float position[3] = {-view.position.x, view.position.y, view.position.z};
    const float still[3] = {0.0f, 0.0f, 0.0f};
    // Forward and up are negated in x like the position; negating only some of them would describe
    // a different view.
    FSOUND_3D_Listener_SetAttributes(position, still, -view.forward.x, view.forward.y, view.forward.z, -view.up.x,
                                     view.up.y, view.up.z);
}

void Place(int channel, const Vec3& at)
{
    const float position[3] = {-at.x, at.y, at.z};
    const float still[3] = {0.0f, 0.0f, 0.0f};
    // A failed ASSERT returns from this helper only; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(FSOUND_3D_SetAttributes(channel, position, still));
}

struct Loudness {
    double left = 0.0;  // root mean square of each channel
    double right = 0.0;
};

struct Mix {
    std::vector<float> frames;  // left, right interleaved
    Loudness loudness;
};

// Draws the next frames of the mix and measures them. Rendering moves playback on, so two calls in
// a row hear successive stretches of sound, not the same one.
Mix Render(int frameCount)
{
    Mix mix;
    mix.frames.resize(static_cast<std::size_t>(frameCount) * 2);
    EXPECT_TRUE(fsound::RenderLoopback(mix.frames.data(), frameCount));
    for (int frame = 0; frame < frameCount; ++frame) {
        mix.loudness.left += mix.frames[2 * frame] * mix.frames[2 * frame];
        mix.loudness.right += mix.frames[2 * frame + 1] * mix.frames[2 * frame + 1];
    }
    // The sums of squares become a root mean square here; frameCount must be above 0.
    mix.loudness.left = std::sqrt(mix.loudness.left / frameCount);
    mix.loudness.right = std::sqrt(mix.loudness.right / frameCount);
    return mix;
}

// The default of 4410 frames holds 44 whole cycles of 440 Hz, so the phase at which the
// measurement starts does not sway the result.
Loudness RenderLoudness(int frameCount = kRate / 10)
{
    return Render(frameCount).loudness;
}

// Upward crossings of zero in the left channel, per second.
double ToneHz(const Mix& mix)
{
    int crossings = 0;
    for (std::size_t at = 2; at < mix.frames.size(); at += 2) {
        if (mix.frames[at - 2] < 0.0f && mix.frames[at] >= 0.0f) {
            ++crossings;
        }
    }
    // Half a second of 440 Hz has about 220 crossings: 220 × 44100 / 22050 = 440. One crossing
    // more or less shifts the result by 2 Hz, well inside the tolerance of 10.
    return crossings * static_cast<double>(kRate) / (mix.frames.size() / 2);
}

// OpenAL Soft's loopback device through the layer, with one-second 440 Hz sines that loop: a mono
// 3-D one, a stereo 3-D one and a mono 2-D one.
class LoopbackMix : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fsound::InitLoopback(kRate, 48)) << fsound::LastError();
        m_placed = Load("placed.wav", 1, FSOUND_HW3D);
        m_stereoPlaced = Load("stereo.wav", 2, FSOUND_HW3D);
        m_flat = Load("flat.wav", 1, FSOUND_HW2D);
    }
    void TearDown() override { fsound::Close(); }

    FSOUND_SAMPLE* Load(const char* name, int channels, unsigned int mode)
    {
        // One second holds 440 whole cycles, so the loop joins without a jump in the wave.
        const std::string path = m_sounds.WriteSine(name, kRate, kRate, channels);
        FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), mode | FSOUND_LOOP_NORMAL, 0, 0);
        EXPECT_NE(sample, nullptr) << fsound::LastError();
        // The far maximum keeps the distances used below, up to 50, out of the clamp unless a test
        // sets a nearer one.
        EXPECT_TRUE(FSOUND_Sample_SetMinMaxDistance(sample, 1.0f, 1000.0f));
        return sample;
    }

    // Plays the sample placed at a point, and measures a tenth of a second of the mix.
    Loudness LoudnessAt(FSOUND_SAMPLE* sample, const Vec3& at)
    {
        // Started paused, so that no frame can be rendered before the sound has its place.
        const int channel = FSOUND_PlaySoundEx(FSOUND_FREE, sample, nullptr, 1);
        Place(channel, at);
        FSOUND_SetPaused(channel, 0);
        const Loudness loudness = RenderLoudness();
        // Frees the channel and keeps this sound out of the next measurement.
        FSOUND_StopSound(channel);
        return loudness;
    }

    SoundFolder m_sounds;
    FSOUND_SAMPLE* m_placed = nullptr;
    FSOUND_SAMPLE* m_stereoPlaced = nullptr;
    FSOUND_SAMPLE* m_flat = nullptr;
};

// Each forward is of unit length and at right angles to its up, so ScreenRight is of unit length
// too: (-0.6, 0, 0.8) gives 0.36 + 0.64 = 1. Three views stand away from the origin, so a listener
// position that was ignored would show.
const View kViews[] = {
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
    {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    {{30.0f, 2.0f, -12.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}},
    {{-5.0f, 0.0f, 7.0f}, {-0.6f, 0.0f, 0.8f}, {0.0f, 1.0f, 0.0f}},
    {{0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
};

TEST_F(LoopbackMix, SampleTheViewShowsOnTheRightIsLouderInTheRightChannel)
{
    for (const View& view : kViews) {
        SCOPED_TRACE(testing::Message() << "forward " << view.forward.x << " " << view.forward.y << " "
                                        << view.forward.z);
        SetListener(view);
        for (FSOUND_SAMPLE* sample : {m_placed, m_stereoPlaced}) {
            const Loudness right = LoudnessAt(sample, Along(view.position, view.ScreenRight(), 5.0f));
            const Loudness left = LoudnessAt(sample, Along(view.position, view.ScreenRight(), -5.0f));
            // A floor on the loudness itself, so that the ratio below compares sound rather than
            // traces of noise.
            EXPECT_GT(right.right, 0.01);
            EXPECT_GT(right.right, 4.0 * right.left);
            EXPECT_GT(left.left, 4.0 * left.right);
        }
    }
}

TEST_F(LoopbackMix, NearSampleIsLouderThanAFarOneByTheInverseOfDistance)
{
    const View& view = kViews[3];
    SetListener(view);
    const Loudness near = LoudnessAt(m_placed, Along(view.position, view.forward, 2.0f));
    const Loudness far = LoudnessAt(m_placed, Along(view.position, view.forward, 20.0f));
    const Loudness inside = LoudnessAt(m_placed, Along(view.position, view.forward, 0.5f));
    // Gain is expected to be the minimum distance over the distance: 1/2 against 1/20 is a ratio
    // of 10. Straight ahead favours neither side, so the left channel alone will do.
    EXPECT_NEAR(near.left / far.left, 10.0, 1.0);
    // At 0.5 the distance counts as the minimum of 1, so the ratio is 1 against 1/2.
    EXPECT_NEAR(inside.left / near.left, 2.0, 0.2) << "full volume within the minimum distance";

    ASSERT_TRUE(FSOUND_Sample_SetMinMaxDistance(m_placed, 1.0f, 4.0f));
    const Loudness beyondMaximum = LoudnessAt(m_placed, Along(view.position, view.forward, 20.0f));
    // With the maximum at 4, a sound at 20 keeps the gain of 1/4, five times the earlier 1/20.
    EXPECT_NEAR(beyondMaximum.left / far.left, 5.0, 0.5) << "no further attenuation beyond the maximum";
}

TEST_F(LoopbackMix, TwoDimensionalSampleIsEvenInBothChannelsWhereverTheListenerIs)
{
    for (const View& view : kViews) {
        SetListener(view);
        // Were this sample placed, 50 units to the right would make it faint and one-sided; the
        // position is accepted but must not be heard.
        const Loudness flat = LoudnessAt(m_flat, Along(view.position, view.ScreenRight(), 50.0f));
        EXPECT_GT(flat.left, 0.05);
        EXPECT_NEAR(flat.left, flat.right, flat.left * 0.01);
    }
}

TEST_F(LoopbackMix, PausedStartIsSilentUntilUnpaused)
{
    const int channel = FSOUND_PlaySoundEx(FSOUND_FREE, m_flat, nullptr, 1);
    ASSERT_GE(channel, 0);
    const Loudness paused = RenderLoudness();
    EXPECT_EQ(paused.left, 0.0);
    EXPECT_EQ(paused.right, 0.0);
    EXPECT_TRUE(FSOUND_IsPlaying(channel));

    FSOUND_SetPaused(channel, 0);
    EXPECT_GT(RenderLoudness().left, 0.05);
    FSOUND_SetPaused(channel, 1);
    // Renders a short stretch that is not measured, so a fade as the pause takes hold cannot spoil
    // the exact zero expected next.
    RenderLoudness(256);
    EXPECT_EQ(RenderLoudness().left, 0.0);
}

TEST_F(LoopbackMix, PausedStartPlaysFromTheFrameSetBeforeItsUnpause)
{
    const std::string path = m_sounds.WriteSine("once.wav", kRate, kRate);
    FSOUND_SAMPLE* once = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), FSOUND_HW2D, 0, 0);
    const int channel = FSOUND_PlaySoundEx(FSOUND_FREE, once, nullptr, 1);
    // Frame 39690 leaves 4410 to play. The first render takes 2205 of them, the second runs past
    // the end, and the third must be silent.
    ASSERT_TRUE(FSOUND_SetCurrentPosition(channel, kRate - kRate / 10));
    FSOUND_SetPaused(channel, 0);
    EXPECT_GT(RenderLoudness(kRate / 20).left, 0.05);
    RenderLoudness(kRate / 10);
    EXPECT_EQ(RenderLoudness().left, 0.0) << "the last tenth of a second is over";
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
}

TEST_F(LoopbackMix, FrequencyPlaysAsPitchAgainstTheSamplesRate)
{
    const int channel = FSOUND_PlaySound(FSOUND_FREE, m_flat);
    EXPECT_NEAR(ToneHz(Render(kRate / 2)), 440.0, 10.0);
    // 88200 against the sample's 44100 is a pitch of 2, which lifts 440 Hz to 880.
    ASSERT_TRUE(FSOUND_SetFrequency(channel, 2 * kRate));
    RenderLoudness(256);
    EXPECT_NEAR(ToneHz(Render(kRate / 2)), 880.0, 10.0);
}

TEST_F(LoopbackMix, VolumeAndMasterVolumeScaleTheMix)
{
    const int channel = FSOUND_PlaySound(FSOUND_FREE, m_flat);
    // The later measurements are divided by this one, so the sine's own amplitude drops out.
    const double full = RenderLoudness().left;
    FSOUND_SetVolume(channel, 64);
    RenderLoudness(256);
    EXPECT_NEAR(RenderLoudness().left / full, 64.0 / 255.0, 0.02);
    FSOUND_SetSFXMasterVolume(128);
    RenderLoudness(256);
    // The two volumes multiply: 64/255 is about 0.25 and 128/255 about 0.50, together about 0.126.
    EXPECT_NEAR(RenderLoudness().left / full, (64.0 / 255.0) * (128.0 / 255.0), 0.02);
    FSOUND_SetSFXMasterVolume(0);
    RenderLoudness(256);
    EXPECT_EQ(RenderLoudness().left, 0.0);
}

TEST_F(LoopbackMix, OggStreamLoopsOnWhileUpdatedAndEndsWithoutLoop)
{
    const std::string path =
        m_sounds.WriteSine("loop.ogg", kRate, kRate / 2, 2, 440.0, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    FSOUND_STREAM* music = FSOUND_Stream_Open(path.c_str(), FSOUND_HW2D | FSOUND_LOOP_NORMAL, 0, 0);
    ASSERT_NE(music, nullptr) << fsound::LastError();
    FSOUND_SetSFXMasterVolume(0);  // the sound effects' master volume leaves music alone
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, music);
    ASSERT_GE(channel, 0);

    // Eight times the loop's length, fed once every tenth of a second.
    for (int step = 0; step < 40; ++step) {
        // Measured before the update, so a queue that ran dry between updates shows up as a quiet
        // step.
        const Loudness loudness = RenderLoudness();
        ASSERT_GT(loudness.left, 0.05) << step;
        ASSERT_NEAR(loudness.left, loudness.right, loudness.left * 0.01) << step;
        FSOUND_Update();
    }
    ASSERT_TRUE(FSOUND_IsPlaying(channel));

    // Frames queued before this call may still loop. The three seconds that follow leave time for
    // them and for the rest of the half-second sound to play out.
    ASSERT_TRUE(FSOUND_Stream_SetMode(music, FSOUND_LOOP_OFF));
    for (int step = 0; step < 30; ++step) {
        RenderLoudness();
        FSOUND_Update();
    }
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
    EXPECT_EQ(RenderLoudness().left, 0.0);
}

TEST_F(LoopbackMix, StreamQueuedAheadOutlastsALongFrame)
{
    const std::string path =
        m_sounds.WriteSine("long.ogg", kRate, 4 * kRate, 1, 440.0, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    // Opened without loop: 1.5 of its 4 seconds are rendered, so the end of the file cannot be
    // what silences it.
    FSOUND_STREAM* music = FSOUND_Stream_Open(path.c_str(), FSOUND_HW2D, 0, 0);
    FSOUND_Stream_Play(FSOUND_FREE, music);
    // A second and a half without an update, as a level loads.
    for (int step = 0; step < 15; ++step) {
        ASSERT_GT(RenderLoudness().left, 0.05) << step;
    }
}

TEST(LoopbackCloseTest, ClosingLetsGoOfTheDeviceAndEverySample)
{
    SoundFolder sounds;
    ASSERT_TRUE(fsound::InitLoopback(kRate, 48));
    FSOUND_SAMPLE* sample =
        FSOUND_Sample_Load(FSOUND_FREE, sounds.WriteSine("beep.wav", kRate, kRate / 10).c_str(), FSOUND_HW3D, 0, 0);
    ASSERT_NE(FSOUND_PlaySound(FSOUND_FREE, sample), -1);
    // Shows that there was a context to lose; without this the null check after Close would prove
    // nothing.
    ASSERT_NE(alcGetCurrentContext(), nullptr);

    fsound::Close();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // The pointer now refers to a freed sample, so it must be refused by its address alone.
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), -1);
    float frame[2];
    EXPECT_FALSE(fsound::RenderLoopback(frame, 1));
}

}  // namespace
