#include "presentation/audio/audio_neighbours.h"
#include "presentation/audio/audio_system.h"
#include "presentation/ui/ui_entity.h"

#include <algorithm>

// The sound level of detail: which listed sounds hold channels this frame. The lists are sorted by
// the distances of their last sort, which runs at most every kLoopingSortInterval (looping sounds) or
// kOneShotSortInterval (one-shot sounds); a sound registered since then waits at the end of its list.
// Sounds are started before they are tested against the range.
namespace gd {

namespace {

// The sound leaves the looping list: its owner registers it again when it wants it heard.
void DropLoopingSound(SSoundInstance* sound)
{
    sound->StopSoundChannel();
    sound->bRegistered = false;
    sound->bStarted = false;
}

void StartWhenIdle(SSoundInstance* sound)
{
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
    if (now - m_fLastLoopingSort >= kLoopingSortInterval) {
        SortByDistance(m_vecLoopingSounds);
        m_fLastLoopingSort = now;
    }
    std::vector<SSoundInstance*> kept;
    for (SSoundInstance* sound : m_vecLoopingSounds) {
        if (static_cast<std::int32_t>(kept.size()) == kMaxLoopingSounds) {
            DropLoopingSound(sound);
            continue;
        }
        StartWhenIdle(sound);
        if (sound->fDistance > kHearingRangeSquared) {
            DropLoopingSound(sound);
            continue;
        }
        Update3DSound(sound);
        kept.push_back(sound);
    }
    m_vecLoopingSounds.swap(kept);
}

void CAudioSystem::UpdateOneShotSounds(double now)
{
    if (now - m_fLastOneShotSort >= kOneShotSortInterval) {
        SortByDistance(m_vecOneShotSounds);
        m_fLastOneShotSort = now;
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
