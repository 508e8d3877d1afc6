#pragma once

#include "base/entity.h"
#include "base/timer.h"
#include "base/vectors.h"
#include "platform/fsound/fsound.h"
#include "presentation/audio/sound_instance.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The game's sounds and music. Scripts load samples and music by name at start-up ("data/sounds/"
// and "data/music/" + the name, unchanged). Entities and effects register the sound instances they
// own while within hearing range; once a frame the sound level of detail lets the seven nearest
// looping sounds and the seventeen nearest one-shot 3-D sounds hold channels and stops the rest.
// Menu clicks, crash sounds and music play directly, as 2-D sounds and streams, outside the lists.
//
// Vectors go to the sound library with x negated, the convention it expects (fsound.h).
namespace gd {

// Starts the sound device at the mixing rate with the number of channels; false when the library
// refuses. Without a sound device the library falls back to a silent output and this succeeds.
bool InitSoundDevice(std::int32_t rate, std::int32_t channels);

// A music stream and the channel it last started on (-1 before).
struct SMusic {
    FSOUND_STREAM* pStream = nullptr;
    std::int32_t iChannel = -1;
};

class CAudioSystem : public CEntity {
public:
    static constexpr std::int32_t kMaxLoopingSounds = 7;
    static constexpr std::int32_t kMaxOneShotSounds = 17;
    // Sounds farther than 1500 from the listener are not listed.
    static constexpr float kHearingRangeSquared = 1500.0f * 1500.0f;
    static constexpr double kLoopingSortInterval = 0.5;
    static constexpr double kOneShotSortInterval = 0.01;

    // The level of detail times its sorts on the timer.
    explicit CAudioSystem(const CTimer& timer = GetTimer());
    // Stops every channel. Samples and streams stay the library's.
    ~CAudioSystem() override;

    // Nothing to do: the device starts in InitSoundDevice and the scripts load the sounds.
    void Initialise();

    // The camera's place each frame; the position is kept as given.
    void SetListener(const Vec3& position, const Vec3& velocity, const Vec3& forward, const Vec3& up);
    Vec3 GetListenerPosition() const { return m_vListenerPosition; }

    // Once a frame: the sound level of detail, except while the game is ending, then the library's
    // own update.
    void Update();

    // Loading. A name already present is left as it is. A 3-D sample that does not load is reported
    // on the debugger output and left out; a 2-D sample or music that does not load is kept empty.
    void Add3DSample(const std::string& name, bool loops, float minDistance, float maxDistance);
    void Add2DSample(const std::string& name, bool loops);
    void AddMusic(const std::string& name, bool loops);
    // A one-shot 2-D sample for PlayRandomCrashSound; the two numbers are not used.
    void AddCrashSample(const std::string& name, float unused1, float unused2);

    // The sample of the name (null for a name never loaded, which then stays empty) and its loop start.
    void AttachSample(const std::string& name, SSoundInstance* sound);
    // Lists the sound by its one-shot flag when it is within hearing range; else the owner tries
    // again on its next update. Owners do not register a sound that is registered.
    void RegisterSound(SSoundInstance* sound);
    // Takes the sound out of its list and stops it; not registered, not started in any case.
    void UnregisterSound(SSoundInstance* sound);
    // A level's end empties both lists. Owners unregister their sounds as they go; what is left is
    // dropped unread, since its owner may be gone already.
    void ClearSoundLists();
    // Whether the sound is in the one-shot list.
    bool IsSoundListed(const SSoundInstance* sound) const;
    void SetSoundFrequency(const SSoundInstance* sound, std::int32_t frequency) const;
    // The squared distance from the listener, 0 for a sound of priority above kAlwaysNearest.
    void ComputeSoundDistance(SSoundInstance* sound) const;
    // A started sound is placed at its entity (or its own position), and unpaused.
    void Update3DSound(SSoundInstance* sound) const;
    // A new sound of the named sample, started paused on any free channel and not listed; the caller
    // places and unpauses it.
    SSoundInstance StartSample(const std::string& name);
    // How many channels play now, the lists' sounds, 2-D sounds and music alike.
    std::int32_t GetChannelsPlaying() const;

    // 2-D sounds and music, outside the lists.
    // The named sample once, on any free channel.
    SSoundInstance PlayUISound(const std::string& name);
    // One of the crash samples at random; nothing without any.
    void PlayRandomCrashSound();
    // How often a crash sound was asked for, whether or not one could play.
    int GetCrashSoundRequests() const { return m_iCrashSoundRequests; }
    SMusic PlayMusic(const std::string& name) const;
    // Null for a name never added.
    FSOUND_STREAM* GetStream(const std::string& name) const;
    void StopStream(const SMusic& music) const;
    void SetStreamVolume(const SMusic& music, std::int32_t volume) const;
    // Plays the music on any free channel and keeps the channel.
    void PlayStream(SMusic& music) const;
    // PlayStream, only when the music has no channel yet or was stopped (a negative channel).
    void PlayStreamIfStopped(SMusic& music) const;

    const std::vector<SSoundInstance*>& GetLoopingSounds() const { return m_vecLoopingSounds; }
    const std::vector<SSoundInstance*>& GetOneShotSounds() const { return m_vecOneShotSounds; }

private:
    void UpdateSoundLod();
    void PauseListedSounds();
    void UpdateLoopingSounds(double now);
    void UpdateOneShotSounds(double now);
    // Measures every sound of the list and sorts it nearest first.
    void SortByDistance(std::vector<SSoundInstance*>& sounds) const;
    Vec3 SoundPosition(const SSoundInstance& sound) const;
    FSOUND_SAMPLE* LoadSample(const std::string& name, std::uint32_t mode) const;

    const CTimer& m_timer;
    std::map<std::string, FSOUND_SAMPLE*> m_mapSamples;  // a 2-D sample that did not load is kept null
    std::map<std::string, SMusic> m_mapMusic;
    std::vector<SSoundInstance> m_vecCrashSounds;
    std::vector<SSoundInstance*> m_vecLoopingSounds;  // the owners'
    std::vector<SSoundInstance*> m_vecOneShotSounds;  // the owners'
    double m_dLastLoopingSort = 0.0;
    double m_dLastOneShotSort = 0.0;
    Vec3 m_vListenerPosition;
    int m_iCrashSoundRequests = 0;
};

// The audio system, made on first use (null when it cannot be allocated); the game deletes it at
// shut-down, after which the next call makes a new one.
CAudioSystem* GetAudioSystem();

}  // namespace gd
