#pragma once

#include "base/entity.h"

namespace gd {

// The audio system until the sound subsystem is built: a silent device that opens, loads and plays
// nothing, and counts its frame updates.
class CAudioSystem : public CEntity {
public:
    ~CAudioSystem() override;

    // The silent device always opens.
    bool InitSoundDevice(int rate, int channels);
    void Initialise();
    void Update(float dt);

    int GetUpdateCount() const { return m_iUpdates; }

private:
    int m_iUpdates = 0;
};

// The audio system, made on first use (null when it cannot be allocated); the game deletes it at
// shut-down, after which the next call makes a new one.
CAudioSystem* GetAudioSystem();

}  // namespace gd
