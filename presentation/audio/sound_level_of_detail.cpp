#include "presentation/audio/audio_neighbours.h"
#include "presentation/audio/audio_system.h"
#include "presentation/ui/ui_entity.h"

#include <algorithm>

// The sound level of detail: which listed sounds hold channels this frame. Each list is sorted by
// the distances of its last sort, which runs again once kLoopingSortInterval (looping sounds) or
// kOneShotSortInterval (one-shot sounds) has passed; a sound registered since then waits at the end
// of its list. Sounds are started before they are tested against the range.
namespace gd {

namespace {

// A sound its owner holds back is not started, and stops when it was playing.
void StartWhenIdle(SSoundInstance* sound)
{
    if (!sound->bEnabled) {
        sound->StopSoundChannel();
        return;
    }
    if (!sound->IsSoundPlaying() && !sound->bStarted) {
        sound->StartSound();
    }
}

}  // namespace

void CAudioSystem::UpdateSoundLod()
{
    if (GetAudioNeighbours().pGame->IsSinglePlayer() && GetUIEntity().bMenusOpen) {
        PauseListedSounds();
        return;
    }
    const double now = m_timer.GetTime();
    if (!m_vecLoopingSounds.empty()) {
        UpdateLoopingSounds(now);
    }
    if (!m_vecOneShotSounds.empty()) {
        UpdateOneShotSounds(now);
    }
}

// A single-player game stands still behind its menus; the next update after they close unpauses
// each sound as it places it.
void CAudioSystem::PauseListedSounds()
{
    for (const std::vector<SSoundInstance*>* sounds : {&m_vecLoopingSounds, &m_vecOneShotSounds}) {
        for (const SSoundInstance* sound : *sounds) {
            if (sound->IsSoundPlaying()) {
                sound->SetSoundPaused(true);
            }
        }
    }
}

void CAudioSystem::SortByDistance(std::vector<SSoundInstance*>& sounds) const
{
    for (SSoundInstance* sound : sounds) {
        ComputeSoundDistance(sound);
    }
    std::stable_sort(sounds.begin(), sounds.end(),
                     [](const SSoundInstance* a, const SSoundInstance* b) { return a->fDistance < b->fDistance; });
}

void CAudioSystem::UpdateLoopingSounds(double now)
{
    if (now - m_dLastLoopingSort >= kLoopingSortInterval) {
        SortByDistance(m_vecLoopingSounds);
        m_dLastLoopingSort = now;
    }
    // A sound dropped here is unregistered: its owner registers it again when it wants it heard.
    const std::vector<SSoundInstance*> sounds = m_vecLoopingSounds;
    std::int32_t kept = 0;
    for (SSoundInstance* sound : sounds) {
        if (kept == kMaxLoopingSounds) {
            UnregisterSound(sound);
            continue;
        }
        StartWhenIdle(sound);
        if (sound->fDistance > kHearingRangeSquared) {
            UnregisterSound(sound);
            continue;
        }
        Update3DSound(sound);
        ++kept;
    }
}

void CAudioSystem::UpdateOneShotSounds(double now)
{
    if (now - m_dLastOneShotSort >= kOneShotSortInterval) {
        SortByDistance(m_vecOneShotSounds);
        m_dLastOneShotSort = now;
    }
    // Sounds past the nearest leave the list, cut short when playing; finished one-shots leave it too.
    // Both stay registered, so their owners do not list them again.
    std::vector<SSoundInstance*> listed;
    std::int32_t nearness = 0;
    for (SSoundInstance* sound : m_vecOneShotSounds) {
        if (nearness++ >= kMaxOneShotSounds) {
            if (sound->IsSoundPlaying()) {
                sound->StopSoundChannel();
                sound->bStarted = true;
            }
            continue;
        }
        StartWhenIdle(sound);
        Update3DSound(sound);
        if (sound->IsSoundPlaying() || !sound->bStarted) {
            listed.push_back(sound);
        }
    }
    m_vecOneShotSounds.swap(listed);
}

}  // namespace gd
