/*
 * Checks which of the registered sounds the audio system lets be heard. Registering puts a sound
 * on the looping or the one-shot list if it is within range, and Frame then starts and places the
 * nearest ones: up to seven looping sounds and seventeen one-shots. A looping sound that is cut
 * loses bRegistered, so its owner can register it again, while a one-shot that is cut or finished
 * keeps the flag and does not come back. The lists hold addresses, so a sound must stay in place
 * until it is unregistered. The last tests cover the hold behind the menus and the end of the
 * game.
 */
#include "presentation/tests/audio_test_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace gd::audio_test {
namespace {

using Calls = std::vector<std::string>;

// Heard: on its own channel, placed and not paused.
bool Heard(const SSoundInstance& sound)
{
    // All three are needed: a started sound already owns its channel while it is still paused and
    // unplaced.
    return sound.IsSoundPlaying() && !sound.IsSoundPaused() && sound.bPositioned;
}

bool Listed(const std::vector<SSoundInstance*>& sounds, const SSoundInstance& sound)
{
    // Compares addresses, as the lists point at the sounds themselves; a copy of a listed sound is
    // not listed.
    return std::find(sounds.begin(), sounds.end(), &sound) != sounds.end();
}

// Sounds that stay where they are while the test adds more (the audio system lists their addresses).
class CSounds {
public:
    SSoundInstance& Add(SSoundInstance sound)
    {
        m_sounds.push_back(sound);
        return m_sounds.back();
    }
    SSoundInstance& operator[](std::size_t i) { return m_sounds[i]; }

private:
    // Adding to the end of a deque leaves its elements where they are. A vector could move them as
    // it grows and leave the listed addresses and the tests' references dangling.
    std::deque<SSoundInstance> m_sounds;
};

TEST_F(AudioTest, ASoundWithinHearingRangeIsListedByItsKind)
{
    CEntity tank;
    // Ten units from the listener, so a sound tied to the tank gets 10 * 10 = 100 although its own
    // position is 5000 away.
    m_entities.positions[&tank] = Vec3(110, 5, -50);
    m_audio.SetListener(Vec3(100, 5, -50), Vec3(), Vec3(0, 0, 1), Vec3(0, 1, 0));
    const struct {
        const char* name;
        bool oneShot;
        Vec3 position;  // from the listener
        CEntity* entity;
        std::int32_t priority;
        bool listed;
        // The square of the distance to the listener, or 0 when the priority is above 255. The
        // range is open at its end: 1499 squared is listed, 1500 squared is not.
        float distance;
    } cases[] = {
        {"looping near", false, Vec3(100, 0, 0), nullptr, 0, true, 10000.0f},
        {"one-shot near", true, Vec3(0, 0, -1499), nullptr, 0, true, 1499.0f * 1499.0f},
        {"at the range", false, Vec3(1500, 0, 0), nullptr, 0, false, 1500.0f * 1500.0f},
        {"beyond it", true, Vec3(0, 2000, 0), nullptr, 0, false, 2000.0f * 2000.0f},
        {"priority 256", false, Vec3(5000, 0, 0), nullptr, 256, true, 0.0f},
        {"priority 255", true, Vec3(5000, 0, 0), nullptr, 255, false, 5000.0f * 5000.0f},
        {"its entity near", false, Vec3(5000, 0, 0), &tank, 0, true, 100.0f},
    };
    for (const auto& c : cases) {
        SSoundInstance sound = Sound("hum.wav", c.oneShot, c.position + Vec3(100, 5, -50));
        sound.pEntity = c.entity;
        sound.iPriority = c.priority;
        m_audio.RegisterSound(&sound);
        EXPECT_FLOAT_EQ(sound.fDistance, c.distance) << c.name;
        EXPECT_EQ(sound.bRegistered, c.listed) << c.name;
        const std::vector<SSoundInstance*>& list = c.oneShot ? m_audio.GetOneShotSounds() : m_audio.GetLoopingSounds();
        EXPECT_EQ(Listed(list, sound), c.listed) << c.name;
        // IsSoundListed answers for one-shots only, so a listed looping sound gives false here.
        EXPECT_EQ(m_audio.IsSoundListed(&sound), c.listed && c.oneShot) << c.name;
        // The sound is local to the loop, so its address has to leave the list before the pass
        // ends.
        m_audio.UnregisterSound(&sound);
    }
    EXPECT_EQ(RecordedCallsOf("FSOUND_PlaySoundEx").size(), 0u) << "registering starts nothing";
}

TEST_F(AudioTest, UnregisteringStopsAListedSoundAndAlwaysClearsItsFlags)
{
    CSounds sounds;
    SSoundInstance& hum = sounds.Add(Sound("hum.wav", false, Vec3(10, 0, 0)));
    SSoundInstance& shot = sounds.Add(Sound("shot.wav", true, Vec3(10, 0, 0)));
    m_audio.RegisterSound(&hum);
    m_audio.RegisterSound(&shot);
    Frame();
    ASSERT_TRUE(Heard(hum));
    ASSERT_TRUE(Heard(shot));

    for (SSoundInstance* sound : {&hum, &shot}) {
        m_audio.UnregisterSound(sound);
        EXPECT_FALSE(sound->bRegistered);
        EXPECT_FALSE(sound->bStarted);
        EXPECT_EQ(sound->iChannel, SSoundInstance::kStopped);
    }
    EXPECT_TRUE(m_audio.GetLoopingSounds().empty());
    EXPECT_TRUE(m_audio.GetOneShotSounds().empty());
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);

    // Not listed: nothing to stop, but the flags clear.
    SSoundInstance& stray = sounds.Add(Sound("hum.wav", false, Vec3()));
    // The flags are set by hand without registering, so the sound is on neither list and has no
    // channel to stop.
    stray.bRegistered = true;
    stray.bStarted = true;
    fsound::StartRecordingCalls();
    m_audio.UnregisterSound(&stray);
    EXPECT_EQ(RecordedCallTexts(), Calls{});
    EXPECT_FALSE(stray.bRegistered);
    EXPECT_FALSE(stray.bStarted);
}

TEST_F(AudioTest, OfEightLoopingSoundsTheFarthestIsCutEveryFrameUntilASortMovesItNearer)
{
    CSounds sounds;
    // The sounds stand at 100, 200 and so on to 800, already in order of distance, so the last one
    // is the eighth and falls outside the seven that may play.
    for (int i = 0; i < 8; ++i) {
        m_audio.RegisterSound(&sounds.Add(Sound("hum.wav", false, Vec3(100.0f * (i + 1), 0, 0))));
    }
    SSoundInstance& farthest = sounds[7];
    // Its owner registers it again on each of its updates.
    const auto frame = [&](int milliseconds) {
        // Being cut clears bRegistered, so each frame lists the sound again at the end, where it
        // is cut once more.
        if (!farthest.bRegistered) {
            m_audio.RegisterSound(&farthest);
        }
        Frame(milliseconds);
    };

    for (int i = 0; i < 4; ++i) {
        frame(16);
        for (int near = 0; near < 7; ++near) {
            EXPECT_TRUE(Heard(sounds[near])) << "frame " << i << ", sound " << near;
        }
        EXPECT_FALSE(farthest.bRegistered) << "frame " << i;
        EXPECT_FALSE(Listed(m_audio.GetLoopingSounds(), farthest)) << "frame " << i;
        // kNeverPlayed and not kStopped: the cut comes before the start, so the sound never takes
        // a channel, even for a moment.
        EXPECT_EQ(farthest.iChannel, SSoundInstance::kNeverPlayed) << "never started: frame " << i;
    }

    // Nearest of all now, but until the next sort it waits at the end of the list.
    farthest.vPosition = Vec3(50, 0, 0);
    frame(16);
    EXPECT_FALSE(farthest.bRegistered);

    // Long enough for a sort to fall due. The order is then 50, 100 and so on to 700, which pushes
    // sounds[6] from seventh to eighth place; it was playing, so it ends as kStopped.
    frame(500);
    EXPECT_TRUE(Heard(farthest));
    EXPECT_TRUE(farthest.bRegistered);
    EXPECT_EQ(m_audio.GetLoopingSounds().front(), &farthest);
    EXPECT_FALSE(sounds[6].bRegistered) << "the one at 700 is now the eighth";
    EXPECT_EQ(sounds[6].iChannel, SSoundInstance::kStopped);
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 7);
}

TEST_F(AudioTest, ALoopingSoundThatLeavesTheRangeIsDroppedAtTheNextSortAndReturnsWithItsOwner)
{
    SSoundInstance hum = Sound("hum.wav", false, Vec3(100, 0, 0));
    m_audio.RegisterSound(&hum);
    Frame();
    ASSERT_TRUE(Heard(hum));

    hum.vPosition = Vec3(2000, 0, 0);
    Frame(16);
    EXPECT_TRUE(Heard(hum)) << "the distance of the last sort holds until the next";
    // The sort measures the distance anew: 2000 squared is beyond 1500 squared, so the sound is
    // stopped and taken off the list.
    Frame(500);
    EXPECT_FALSE(hum.bRegistered);
    EXPECT_EQ(hum.iChannel, SSoundInstance::kStopped);
    EXPECT_TRUE(m_audio.GetLoopingSounds().empty());
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);

    m_audio.RegisterSound(&hum);
    EXPECT_FALSE(hum.bRegistered) << "out of range, its owner tries again later";
    hum.vPosition = Vec3(100, 0, 0);
    m_audio.RegisterSound(&hum);
    Frame();
    EXPECT_TRUE(Heard(hum));
}

TEST_F(AudioTest, ASoundItsOwnerHoldsBackStaysListedButSilentUntilEnabledAndStopsWhenHeldBackAgain)
{
    for (const bool oneShot : {false, true}) {
        SCOPED_TRACE(oneShot ? "one-shot" : "looping");
        SSoundInstance sound = Sound(oneShot ? "shot.wav" : "hum.wav", oneShot, Vec3(100, 0, 0));
        // bEnabled does not affect registering; it only decides whether a listed sound may play,
        // and it is looked at again in later frames.
        sound.bEnabled = false;
        m_audio.RegisterSound(&sound);
        Frame();
        EXPECT_TRUE(sound.bRegistered);
        EXPECT_FALSE(sound.IsSoundPlaying());

        sound.bEnabled = true;
        Frame();
        EXPECT_TRUE(Heard(sound));
        sound.bEnabled = false;
        Frame();
        EXPECT_FALSE(sound.IsSoundPlaying());
        m_audio.UnregisterSound(&sound);
    }
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);
}

TEST_F(AudioTest, ASoundOfPriorityAbove255IsAlwaysAmongTheNearest)
{
    // The rumble sits at index 0, so sounds[1] to sounds[7] stand at 100 to 700. Its priority
    // gives it distance 0 and first place despite its 1400 units, which leaves room for six
    // others: the one at 600 is the last heard and the one at 700 is cut.
    CSounds sounds;
    SSoundInstance& rumble = sounds.Add(Sound("hum.wav", false, Vec3(1400, 0, 0)));
    rumble.iPriority = 256;
    for (int i = 0; i < 7; ++i) {
        m_audio.RegisterSound(&sounds.Add(Sound("hum.wav", false, Vec3(100.0f * (i + 1), 0, 0))));
    }
    m_audio.RegisterSound(&rumble);
    Frame();
    EXPECT_TRUE(Heard(rumble));
    EXPECT_EQ(m_audio.GetLoopingSounds().front(), &rumble);
    EXPECT_FALSE(sounds[7].bRegistered) << "the farthest of the others";
    EXPECT_TRUE(Heard(sounds[6]));
}

TEST_F(AudioTest, OfEighteenOneShotsStartedAtOnceTheFarthestIsNeverHeard)
{
    CSounds sounds;
    for (int i = 0; i < 18; ++i) {
        m_audio.RegisterSound(&sounds.Add(Sound("shot.wav", true, Vec3(0, 0, 10.0f * (i + 1)))));
    }
    Frame();
    for (int i = 0; i < 17; ++i) {
        EXPECT_TRUE(Heard(sounds[i])) << i;
    }
    SSoundInstance& farthest = sounds[17];
    EXPECT_FALSE(m_audio.IsSoundListed(&farthest));
    // Unlike a looping sound, a one-shot that is cut keeps bRegistered, so it is not tried again
    // late, when its moment has passed.
    EXPECT_TRUE(farthest.bRegistered) << "so its owner does not list it again";
    EXPECT_EQ(farthest.iChannel, SSoundInstance::kNeverPlayed);
    EXPECT_EQ(m_audio.GetOneShotSounds().size(), 17u);
}

TEST_F(AudioTest, ANearerOneShotCutsTheFarthestPlayingOneShortForGood)
{
    CSounds sounds;
    for (int i = 0; i < 17; ++i) {
        m_audio.RegisterSound(&sounds.Add(Sound("shot.wav", true, Vec3(0, 0, 10.0f * (i + 1)))));
    }
    Frame();
    SSoundInstance& farthest = sounds[16];
    ASSERT_TRUE(Heard(farthest));

    SSoundInstance& nearest = sounds.Add(Sound("shot.wav", true, Vec3(0, 0, 1)));
    m_audio.RegisterSound(&nearest);
    // A short frame is enough here; a looping sound that had come nearer would have to wait for
    // the next sort.
    Frame(16);
    EXPECT_TRUE(Heard(nearest));
    EXPECT_EQ(farthest.iChannel, SSoundInstance::kStopped);
    // StopSoundChannel by itself clears bStarted, so the flag has to be true again after the cut
    // for the sound to count as played.
    EXPECT_TRUE(farthest.bStarted) << "counted as finished";
    EXPECT_TRUE(farthest.bRegistered);
    EXPECT_FALSE(m_audio.IsSoundListed(&farthest));
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 17);
}

TEST_F(AudioTest, AFinishedOneShotLeavesTheListButStaysRegistered)
{
    SSoundInstance shot = Sound("shot.wav", true, Vec3(0, 0, 10));
    m_audio.RegisterSound(&shot);
    Frame();
    ASSERT_TRUE(Heard(shot));
    EXPECT_TRUE(m_audio.IsSoundListed(&shot));

    // These 200 ms outlast the shot, so its channel has fallen silent and the list lets it go.
    Frame(200);
    EXPECT_FALSE(m_audio.IsSoundListed(&shot));
    EXPECT_TRUE(shot.bRegistered);
    EXPECT_TRUE(shot.bStarted);
    Frame();
    EXPECT_EQ(RecordedCallsOf("FSOUND_PlaySoundEx").size(), 1u) << "played once";
}

TEST_F(AudioTest, ASinglePlayerGameBehindTheMenusHoldsEverySound)
{
    const struct {
        bool singlePlayer;
        bool menusOpen;
        bool held;
    } cases[] = {
        {true, true, true},
        {true, false, false},
        {false, true, false},
        {false, false, false},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.singlePlayer ? "single player" : "network") +
                                 (c.menusOpen ? ", menus open" : ", menus closed");
        // Each case begins unheld, so that both sounds are playing before the hold is tried.
        m_game.bSinglePlayer = false;
        GetUIEntity().bMenusOpen = false;
        CSounds sounds;
        SSoundInstance& hum = sounds.Add(Sound("hum.wav", false, Vec3(10, 0, 0)));
        // A one-shot on hum.wav, because shot.wav is over within 200 ms and could not still be
        // paused on its channel after the long frame below.
        SSoundInstance& shot = sounds.Add(Sound("hum.wav", true, Vec3(20, 0, 0)));
        m_audio.RegisterSound(&hum);
        m_audio.RegisterSound(&shot);
        Frame();
        ASSERT_TRUE(Heard(hum)) << name;
        ASSERT_TRUE(Heard(shot)) << name;

        m_game.bSinglePlayer = c.singlePlayer;
        GetUIEntity().bMenusOpen = c.menusOpen;
        SSoundInstance& late = sounds.Add(Sound("hum.wav", false, Vec3(30, 0, 0)));
        m_audio.RegisterSound(&late);
        fsound::StartRecordingCalls();
        // Longer than the 500 ms that bring a sort, so a held game is shown to start and place
        // nothing even then.
        Frame(600);
        EXPECT_EQ(hum.IsSoundPaused(), c.held) << name;
        EXPECT_EQ(shot.IsSoundPaused(), c.held) << name;
        EXPECT_EQ(late.bStarted, !c.held) << name;
        EXPECT_EQ(RecordedCallsOf("FSOUND_3D_SetAttributes").empty(), c.held) << name;
        // The library's own update runs once a frame, held or not.
        EXPECT_EQ(RecordedCallsOf("FSOUND_Update").size(), 1u) << name;
        // The sounds are destroyed at the end of each pass, so their addresses must be off the
        // lists by then.
        for (SSoundInstance* sound : {&hum, &shot, &late}) {
            m_audio.UnregisterSound(sound);
        }
    }
}

TEST_F(AudioTest, OnClosingTheMenusEachSoundIsUnpausedAsItIsPlaced)
{
    CSounds sounds;
    SSoundInstance& hum = sounds.Add(Sound("hum.wav", false, Vec3(10, 0, 0)));
    SSoundInstance& shot = sounds.Add(Sound("hum.wav", true, Vec3(20, 0, 0)));
    m_audio.RegisterSound(&hum);
    m_audio.RegisterSound(&shot);
    Frame();
    m_game.bSinglePlayer = true;
    GetUIEntity().bMenusOpen = true;
    Frame();
    ASSERT_TRUE(hum.IsSoundPaused());

    GetUIEntity().bMenusOpen = false;
    fsound::StartRecordingCalls();
    Frame();
    // Keeps just the placings and pause changes, in order. Each sound must be placed before it is
    // unpaused, or it would be heard for a moment at the place it had before the menus opened.
    Calls placings;
    for (const fsound::RecordedCall& call : fsound::RecordedCalls()) {
        if (call.function == "FSOUND_3D_SetAttributes" || call.function == "FSOUND_SetPaused") {
            placings.push_back(CallText(call));
        }
    }
    EXPECT_EQ(placings, (Calls{"FSOUND_3D_SetAttributes(0)", "FSOUND_SetPaused(0,0)", "FSOUND_3D_SetAttributes(1)",
                               "FSOUND_SetPaused(1,0)"}));
    EXPECT_TRUE(Heard(hum));
    EXPECT_TRUE(Heard(shot));
}

TEST_F(AudioTest, WhileTheGameEndsOnlyTheLibrarysUpdateRuns)
{
    CSounds sounds;
    SSoundInstance& playing = sounds.Add(Sound("hum.wav", false, Vec3(10, 0, 0)));
    m_audio.RegisterSound(&playing);
    Frame();
    // The ending takes precedence over the menu hold: with both conditions met, the playing sound
    // is not paused, and the newly registered one is not started.
    m_game.bEnding = true;
    GetUIEntity().bMenusOpen = true;
    m_game.bSinglePlayer = true;
    SSoundInstance& waiting = sounds.Add(Sound("hum.wav", true, Vec3(10, 0, 0)));
    m_audio.RegisterSound(&waiting);

    fsound::StartRecordingCalls();
    Frame(600);
    EXPECT_EQ(RecordedCallTexts(), Calls{"FSOUND_Update()"});
    EXPECT_TRUE(Heard(playing));
    EXPECT_FALSE(waiting.bStarted);
}

}  // namespace
}  // namespace gd::audio_test
