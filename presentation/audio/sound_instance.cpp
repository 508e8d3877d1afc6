/*
 * Drives one library channel for one sound: StartSound claims it, the setters and queries act on
 * it while it still carries this sound's sample, and StopSoundChannel gives it up.
 */
#include "presentation/audio/sound_instance.h"

namespace gd {

bool SSoundInstance::OwnsChannel() const
{
    // The sign test comes first because -1 and -2 are markers, not channels to ask the library
    // about.
    return iChannel >= 0 && pSample && FSOUND_GetCurrentSample(iChannel) == pSample;
}

bool SSoundInstance::IsSoundPlaying() const
{
    return iChannel >= 0 && FSOUND_IsPlaying(iChannel) && OwnsChannel();
}

bool SSoundInstance::IsSoundPaused() const
{
    return OwnsChannel() && FSOUND_GetPaused(iChannel);
}

void SSoundInstance::SetSoundPaused(bool paused) const
{
    if (OwnsChannel()) {
        FSOUND_SetPaused(iChannel, paused ? 1 : 0);
    }
}

void SSoundInstance::SetSoundVolume(std::int32_t volume) const
{
    if (OwnsChannel()) {
        FSOUND_SetVolume(iChannel, volume);
    }
}

void SSoundInstance::StopSoundChannel()
{
    if (!OwnsChannel()) {
        return;
    }
    FSOUND_StopSound(iChannel);
    // With the flag cleared, the level of detail may start the sound again.
    bStarted = false;
    iChannel = kStopped;
}

void SSoundInstance::StartSound()
{
    // The final 1 starts the channel paused, so volume and loop position are set before anything
    // is heard.
    iChannel = FSOUND_PlaySoundEx(FSOUND_FREE, pSample, nullptr, 1);
    FSOUND_SetVolume(iChannel, iVolume);
    if (bResumeAtLoopStart && iLoopStart >= 0) {
        FSOUND_SetCurrentPosition(iChannel, static_cast<unsigned int>(iLoopStart));
    }
    bStarted = true;
    bPositioned = false;
}

}  // namespace gd
