/*
 * Answers the audio system's position queries by a checked cast, with nothing remembered between
 * calls.
 */
#include "world/world_audio_entities.h"

#include "world/static_entity.h"

namespace gd {

Vec3 CWorldAudioEntities::GetEntityPosition(const CEntity& entity) const
{
    const auto* placed = dynamic_cast<const CStaticEntity*>(&entity);
    return placed ? placed->position : Vec3();
}

}  // namespace gd
