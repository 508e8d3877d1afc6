/*
 * Plays samples and music through the FSOUND library. Samples and streams are loaded once by name
 * into maps, and sound instances then refer to them and hold the channel they play on. Registered
 * instances sit in a looping or a one-shot list as plain pointers, so their owners have to
 * unregister them before they go. Update is meant to run regularly, adjusting the sounds unless
 * the game is ending and then letting the library do its own work.
 */
#include "presentation/audio/audio_system.h"

#include "base/first_use_instance.h"
#include "base/profiler.h"
#include "platform/crt/random.h"
#include "platform/win32/message_box.h"
#include "presentation/audio/audio_neighbours.h"

#include <algorithm>
#include <array>

namespace gd {

namespace {

constexpr int kOutputType = 1;
constexpr int kDriver = 0;
constexpr int kMixer = 0;

constexpr const char* kSoundFolder = "data/sounds/";
constexpr const char* kMusicFolder = "data/music/";

using LibraryVector = std::array<float, 3>;

// The library's x axis points the other way: (3, 1, 2) becomes (-3, 1, 2). Listener and sounds
// both have to be mirrored, or left and right would swap.
LibraryVector NegatedX(const Vec3& vector)
{
    return {-vector.x, vector.y, vector.z};
}

unsigned int LoopMode(bool loops)
{
    return loops ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF;
}

// Removes the sound from the list; false when it was not there.
bool RemoveFrom(std::vector<SSoundInstance*>& sounds, const SSoundInstance* sound)
{
    const auto found = std::find(sounds.begin(), sounds.end(), sound);
    if (found == sounds.end()) {
        return false;
    }
    sounds.erase(found);
    return true;
}

}  // namespace

// Output, driver, mixer and hardware channels have to be chosen before FSOUND_Init, which opens
// the device with them.
bool InitSoundDevice(std::int32_t rate, std::int32_t channels)
{
    FSOUND_SetOutput(kOutputType);
    FSOUND_SetDriver(kDriver);
    FSOUND_SetMixer(kMixer);
    FSOUND_SetMinHardwareChannels(channels);
    return FSOUND_Init(rate, channels, 0) != 0;
}

CAudioSystem::CAudioSystem(const CTimer& timer) : m_timer(timer) {}

CAudioSystem::~CAudioSystem()
{
    FSOUND_StopSound(FSOUND_ALL);
    CFirstUseInstance<CAudioSystem>::Forget(this);
}

void CAudioSystem::Initialise() {}

void CAudioSystem::SetListener(const Vec3& position, const Vec3& velocity, const Vec3& forward, const Vec3& up)
{
    // Kept unmirrored, since distances are measured against game positions.
    m_vListenerPosition = position;
    const LibraryVector libraryPosition = NegatedX(position);
    const LibraryVector libraryVelocity = NegatedX(velocity);
    FSOUND_3D_Listener_SetAttributes(libraryPosition.data(), libraryVelocity.data(), -forward.x, forward.y, forward.z,
                                     -up.x, up.y, up.z);
}

void CAudioSystem::Update()
{
    CProfiler& profiler = GetProfiler();
    profiler.Start("Sound LOD");
    if (!GetAudioNeighbours().pGame->IsEnding()) {
        UpdateSoundLod();
    }
    // Runs while the game is ending too, because the library needs it for its 3D sound.
    FSOUND_Update();
    profiler.End("Sound LOD");
}

FSOUND_SAMPLE* CAudioSystem::LoadSample(const std::string& name, std::uint32_t mode) const
{
    return FSOUND_Sample_Load(FSOUND_FREE, (kSoundFolder + name).c_str(), mode, 0, 0);
}

void CAudioSystem::Add3DSample(const std::string& name, bool loops, float minDistance, float maxDistance)
{
    // The first call for a name decides its loop mode and distances; 2D and 3D samples share the
    // map.
    if (m_mapSamples.count(name) != 0) {
        return;
    }
    FSOUND_SAMPLE* sample = LoadSample(name, FSOUND_HW3D);
    if (!sample) {
        OutputDebugStringA(("Failed to load sound :" + name + "\n").c_str());
        // Nothing is stored, so a later call tries to load the file again.
        return;
    }
    FSOUND_Sample_SetMinMaxDistance(sample, minDistance, maxDistance);
    FSOUND_Sample_SetMode(sample, LoopMode(loops));
    m_mapSamples[name] = sample;
}

void CAudioSystem::Add2DSample(const std::string& name, bool loops)
{
    if (m_mapSamples.count(name) != 0) {
        return;
    }
    FSOUND_SAMPLE* sample = LoadSample(name, FSOUND_HW2D);
    if (sample) {
        FSOUND_Sample_SetMode(sample, LoopMode(loops));
    }
    // A failed load is stored as null, so the name counts as present and is not loaded again.
    m_mapSamples[name] = sample;
}

void CAudioSystem::AddMusic(const std::string& name, bool loops)
{
    if (m_mapMusic.count(name) != 0) {
        return;
    }
    FSOUND_STREAM* stream = FSOUND_Stream_Open((kMusicFolder + name).c_str(), FSOUND_HW2D, 0, 0);
    if (stream) {
        FSOUND_Stream_SetMode(stream, LoopMode(loops));
    }
    // As with 2D samples, a null stream is stored too; channel -1 means not playing.
    m_mapMusic[name] = SMusic{stream, -1};
}

// The two distances are ignored, as crash sounds play in 2D. A name added twice is listed twice
// and so picked twice as often.
void CAudioSystem::AddCrashSample(const std::string& name, float, float)
{
    Add2DSample(name, false);
    SSoundInstance crash;
    AttachSample(name, &crash);
    m_vecCrashSounds.push_back(crash);
}

void CAudioSystem::AttachSample(const std::string& name, SSoundInstance* sound)
{
    // The sample has to be added first: an unknown name gets a null entry here, and the Add
    // methods then take that name as present.
    sound->pSample = m_mapSamples[name];
    int loopStart = -1;
    FSOUND_Sample_GetLoopPoints(sound->pSample, &loopStart, nullptr);
    sound->iLoopStart = loopStart;
}

// A followed entity takes precedence over the sound's own position.
Vec3 CAudioSystem::SoundPosition(const SSoundInstance& sound) const
{
    return sound.pEntity ? GetAudioNeighbours().pEntities->GetEntityPosition(*sound.pEntity) : sound.vPosition;
}

void CAudioSystem::ComputeSoundDistance(SSoundInstance* sound) const
{
    // The distance is squared, to match kHearingRangeSquared. Priorities above kAlwaysNearest
    // count as distance 0 and so are not ruled out by range.
    sound->fDistance = sound->iPriority > SSoundInstance::kAlwaysNearest
                           ? 0.0f
                           : m_vListenerPosition.DistanceSquared(SoundPosition(*sound));
}

void CAudioSystem::RegisterSound(SSoundInstance* sound)
{
    ComputeSoundDistance(sound);
    // A sound out of range is not listed and its bRegistered flag is left as it was, so the caller
    // may try again later.
    if (!(sound->fDistance < kHearingRangeSquared)) {
        return;
    }
    (sound->bOneShot ? m_vecOneShotSounds : m_vecLoopingSounds).push_back(sound);
    sound->bRegistered = true;
}

void CAudioSystem::UnregisterSound(SSoundInstance* sound)
{
    // The channel is stopped just for a listed sound, but the flags below are cleared in either
    // case.
    if (RemoveFrom(m_vecLoopingSounds, sound) || RemoveFrom(m_vecOneShotSounds, sound)) {
        sound->StopSoundChannel();
    }
    sound->bRegistered = false;
    sound->bStarted = false;
}

// Drops the pointers alone: channels play on and the sounds' own flags keep their values.
void CAudioSystem::ClearSoundLists()
{
    m_vecLoopingSounds.clear();
    m_vecOneShotSounds.clear();
}

bool CAudioSystem::IsSoundListed(const SSoundInstance* sound) const
{
    // Searches the one-shot list alone; a looping sound gives false even while registered.
    return std::find(m_vecOneShotSounds.begin(), m_vecOneShotSounds.end(), sound) != m_vecOneShotSounds.end();
}

void CAudioSystem::SetSoundFrequency(const SSoundInstance* sound, std::int32_t frequency) const
{
    if (sound->OwnsChannel()) {
        FSOUND_SetFrequency(sound->iChannel, frequency);
    }
}

void CAudioSystem::Update3DSound(SSoundInstance* sound) const
{
    if (!sound->bStarted || !sound->OwnsChannel()) {
        return;
    }
    const LibraryVector position = NegatedX(SoundPosition(*sound));
    const LibraryVector velocity = NegatedX(sound->vVelocity);
    FSOUND_3D_SetAttributes(sound->iChannel, position.data(), velocity.data());
    // A paused channel is released after its position is set, so that it is not heard from the
    // wrong place first.
    if (FSOUND_GetPaused(sound->iChannel)) {
        FSOUND_SetPaused(sound->iChannel, 0);
    }
    sound->bPositioned = true;
}

// The sound is returned by value and enters neither list, so the caller's copy is what controls
// it.
SSoundInstance CAudioSystem::StartSample(const std::string& name)
{
    SSoundInstance sound;
    AttachSample(name, &sound);
    sound.StartSound();
    return sound;
}

std::int32_t CAudioSystem::GetChannelsPlaying() const
{
    return FSOUND_GetChannelsPlaying();
}

SSoundInstance CAudioSystem::PlayUISound(const std::string& name)
{
    SSoundInstance sound;
    AttachSample(name, &sound);
    // Played directly on a channel the library picks; iChannel is negative if that fails.
    sound.iChannel = FSOUND_PlaySound(FSOUND_FREE, sound.pSample);
    return sound;
}

void CAudioSystem::PlayRandomCrashSound()
{
    // Requests are counted even when there is no crash sound to play.
    ++m_iCrashSoundRequests;
    if (m_vecCrashSounds.empty()) {
        return;
    }
    // A random value of 7 with three sounds picks index 1. The reference makes the channel below
    // land in the listed sound.
    SSoundInstance& crash = m_vecCrashSounds[static_cast<std::size_t>(crt::Random()) % m_vecCrashSounds.size()];
    crash.iChannel = FSOUND_PlaySound(FSOUND_FREE, crash.pSample);
}

FSOUND_STREAM* CAudioSystem::GetStream(const std::string& name) const
{
    // Unlike AttachSample, this lookup adds no entry for an unknown name.
    const auto found = m_mapMusic.find(name);
    return found != m_mapMusic.end() ? found->second.pStream : nullptr;
}

SMusic CAudioSystem::PlayMusic(const std::string& name) const
{
    // The channel is kept in the returned copy and not in the map, so stopping by volume or
    // channel needs that copy.
    SMusic music{GetStream(name), -1};
    PlayStream(music);
    return music;
}

void CAudioSystem::StopStream(const SMusic& music) const
{
    FSOUND_Stream_Stop(music.pStream);
}

void CAudioSystem::SetStreamVolume(const SMusic& music, std::int32_t volume) const
{
    FSOUND_SetVolume(music.iChannel, volume);
}

void CAudioSystem::PlayStream(SMusic& music) const
{
    music.iChannel = FSOUND_Stream_Play(FSOUND_FREE, music.pStream);
}

void CAudioSystem::PlayStreamIfStopped(SMusic& music) const
{
    // Goes by the stored channel, which is negative until a play succeeds, and does not ask the
    // library.
    if (music.iChannel < 0) {
        PlayStream(music);
    }
}

CAudioSystem* GetAudioSystem()
{
    return CFirstUseInstance<CAudioSystem>::Get();
}

}  // namespace gd
