/*
 * Checks how one sound drives its FSOUND channel, by recording the library calls each step makes
 * and comparing them with the expected ones. A sound starts paused, is placed and unpaused by
 * Update3DSound, and gives its channel back through StopSoundChannel. Because the library can hand
 * a channel to another sound, the helpers first ask which sample it is playing and leave it alone
 * when it is not theirs. Recording starts just before the step under test, so calls made while
 * setting up do not count.
 */
#include "presentation/tests/audio_test_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gd::audio_test {
namespace {

using Calls = std::vector<std::string>;

// The leading -1 asks the library for any free channel and the final 1 starts it paused, so
// nothing is heard before the sound has been placed. Only a sound with bResumeAtLoopStart gets the
// extra call that sets its position.
TEST_F(AudioTest, ASoundStartsPausedOnAFreeChannelAtItsVolumeFromItsLoopStartWhenAsked)
{
    const struct {
        bool resume;
        Calls calls;
    } cases[] = {
        {false, {"FSOUND_PlaySoundEx(-1,0,1)", "FSOUND_SetVolume(0,192)"}},
        {true, {"FSOUND_PlaySoundEx(-1,0,1)", "FSOUND_SetVolume(0,192)", "FSOUND_SetCurrentPosition(0,0)"}},
    };
    for (const auto& c : cases) {
        SSoundInstance sound = Sound("hum.wav", false, Vec3());
        // Set beforehand to show that StartSound clears it: a newly started sound must be placed
        // again, whatever happened to it before.
        sound.bPositioned = true;
        sound.bResumeAtLoopStart = c.resume;
        fsound::StartRecordingCalls();
        sound.StartSound();
        EXPECT_EQ(RecordedCallTexts(), c.calls);
        EXPECT_EQ(sound.iChannel, 0);
        EXPECT_TRUE(sound.bStarted);
        EXPECT_FALSE(sound.bPositioned);
        EXPECT_TRUE(sound.IsSoundPlaying());
        EXPECT_TRUE(sound.IsSoundPaused());
        // Stopping frees channel 0, so the next case gets the same number and its expected texts
        // hold.
        sound.StopSoundChannel();
        EXPECT_EQ(sound.iChannel, SSoundInstance::kStopped);
        EXPECT_FALSE(sound.bStarted);
        EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);
    }
}

// The x axis is mirrored on the way to the library, for position and velocity alike: (5, 6, 7) is
// placed at (-5, 6, 7) and the velocity (2, 0, -1) becomes (-2, 0, -1). When the sound has an
// entity, the entity's position replaces its own.
TEST_F(AudioTest, AStartedSoundIsPlacedAtItsEntityOrItsOwnPositionWithXNegatedAndUnpaused)
{
    CEntity tank;
    m_entities.positions[&tank] = Vec3(30, 1, -4);
    const struct {
        const char* name;
        CEntity* entity;
        std::vector<float> placed;
    } cases[] = {
        {"own position", nullptr, {-5, 6, 7}},
        {"entity", &tank, {-30, 1, -4}},
    };
    for (const auto& c : cases) {
        SSoundInstance sound = Sound("hum.wav", false, Vec3(5, 6, 7));
        sound.pEntity = c.entity;
        sound.vVelocity = Vec3(2, 0, -1);
        sound.StartSound();
        fsound::StartRecordingCalls();
        m_audio.Update3DSound(&sound);
        const std::vector<fsound::RecordedCall> placed = RecordedCallsOf("FSOUND_3D_SetAttributes");
        ASSERT_EQ(placed.size(), 1u) << c.name;
        // The only plain number is the channel, 0; the two vectors are the position and then the
        // velocity.
        EXPECT_EQ(placed[0].numbers, std::vector<double>{0.0}) << c.name;
        EXPECT_EQ(placed[0].vectors, (std::vector<std::vector<float>>{c.placed, {-2, 0, -1}})) << c.name;
        // Update3DSound also lifts the pause that StartSound left.
        EXPECT_FALSE(sound.IsSoundPaused()) << c.name;
        EXPECT_TRUE(sound.bPositioned) << c.name;
        sound.StopSoundChannel();
    }
}

TEST_F(AudioTest, ASoundNotStartedIsNotPlaced)
{
    SSoundInstance sound = Sound("hum.wav", false, Vec3(5, 6, 7));
    fsound::StartRecordingCalls();
    m_audio.Update3DSound(&sound);
    // Without a channel there is not even a query to the library.
    EXPECT_EQ(RecordedCallTexts(), Calls{});
    EXPECT_FALSE(sound.bPositioned);
}

TEST_F(AudioTest, TheFrequencyGoesToTheSoundsChannel)
{
    SSoundInstance sound = Sound("hum.wav", false, Vec3());
    sound.StartSound();
    fsound::StartRecordingCalls();
    m_audio.SetSoundFrequency(&sound, 11025);
    sound.SetSoundVolume(64);
    // Each setter asks for the channel's current sample first and changes the channel only after
    // that, hence the pairs of calls.
    EXPECT_EQ(RecordedCallTexts(), (Calls{"FSOUND_GetCurrentSample(0)", "FSOUND_SetFrequency(0,11025)",
                                          "FSOUND_GetCurrentSample(0)", "FSOUND_SetVolume(0,64)"}));
}

// The calls that change a channel; a sound must make none on a channel it no longer has.
bool ChangesAChannel(const fsound::RecordedCall& call)
{
    // Every function not named here counts as a change, so a new harmless query made by a sound
    // has to be added to this list or the test below fails.
    return call.function != "FSOUND_GetCurrentSample" && call.function != "FSOUND_IsPlaying" &&
           call.function != "FSOUND_GetPaused";
}

TEST_F(AudioTest, AChannelThatAnotherSoundHasTakenIsLeftAlone)
{
    const struct {
        const char* helper;
        std::function<bool(CAudioSystem&, SSoundInstance&)> call;  // the answer of a query, else false
    } cases[] = {
        {"IsSoundPlaying", [](CAudioSystem&, SSoundInstance& sound) { return sound.IsSoundPlaying(); }},
        {"IsSoundPaused", [](CAudioSystem&, SSoundInstance& sound) { return sound.IsSoundPaused(); }},
        {"SetSoundPaused(false)",
         [](CAudioSystem&, SSoundInstance& sound) {
             sound.SetSoundPaused(false);
             return false;
         }},
        {"SetSoundPaused(true)",
         [](CAudioSystem&, SSoundInstance& sound) {
             sound.SetSoundPaused(true);
             return false;
         }},
        {"StopSoundChannel",
         [](CAudioSystem&, SSoundInstance& sound) {
             sound.StopSoundChannel();
             return false;
         }},
        {"Update3DSound",
         [](CAudioSystem& audio, SSoundInstance& sound) {
             audio.Update3DSound(&sound);
             // Returned so that the common check also catches a sound that calls itself placed on
             // a channel it has lost.
             return sound.bPositioned;
         }},
        {"SetSoundVolume",
         [](CAudioSystem&, SSoundInstance& sound) {
             sound.SetSoundVolume(255);
             return false;
         }},
        {"SetSoundFrequency",
         [](CAudioSystem& audio, SSoundInstance& sound) {
             audio.SetSoundFrequency(&sound, 4000);
             return false;
         }},
    };
    for (const auto& c : cases) {
        SSoundInstance hum = Sound("hum.wav", false, Vec3());
        hum.StartSound();
        FSOUND_SAMPLE* shot = Sound("shot.wav", true, Vec3()).pSample;
        // Playing on an explicit channel replaces the hum's sample, while hum still remembers the
        // channel number and still counts itself as started. The shot starts paused, so a stray
        // unpause would be noticed below.
        ASSERT_EQ(FSOUND_PlaySoundEx(hum.iChannel, shot, nullptr, 1), hum.iChannel) << "the shot takes the channel";

        fsound::StartRecordingCalls();
        EXPECT_FALSE(c.call(m_audio, hum)) << c.helper;
        for (const fsound::RecordedCall& call : fsound::RecordedCalls()) {
            EXPECT_FALSE(ChangesAChannel(call)) << c.helper << " made " << CallText(call);
        }
        EXPECT_EQ(FSOUND_GetCurrentSample(0), shot) << c.helper;
        EXPECT_TRUE(FSOUND_GetPaused(0)) << c.helper;
        // The hum cannot free a channel it no longer owns, so all channels are stopped here to
        // give the next case channel 0 again.
        FSOUND_StopSound(FSOUND_ALL);
    }
}

}  // namespace
}  // namespace gd::audio_test
