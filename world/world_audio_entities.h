#pragma once

#include "presentation/audio/audio_neighbours.h"

// The audio system's entity neighbour as the world answers it: a sound that follows an entity is
// heard where that entity stands now. The game installs it.
namespace gd {

class CWorldAudioEntities : public CAudioEntities {
public:
    // The static entity's position where it stands now; no other kind of entity has one: the origin.
    Vec3 GetEntityPosition(const CEntity& entity) const override;
};

}  // namespace gd
