#include "world/obstacle.h"

#include "base/message.h"
#include "physics/physics.h"
#include "presentation/audio/audio_system.h"
#include "presentation/models/model.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"

namespace gd {

namespace {

constexpr std::int32_t kSoundVolume = 192;

}  // namespace

CObstacle::CObstacle(std::int32_t type, const Vec3& where, const ox::Quaternion& turn)
{
    if (CWorldEntity* world = GetWorld()) {
        world->AddToGroup(kGroupObstacles, this);
    }
    obstacleIndex = type;
    obstacleDefinition = &GetWorldDefinitions().obstacleDefs[static_cast<std::size_t>(type)];
    const SObstacleDefinition& definition = *obstacleDefinition;
    position = where;
    screenName = definition.strName;
    geomData.material = definition.material;
    geomData.collisionClass = kCollisionStructure;
    // Obstacles take no damage: the definition's armour, health and mass are not theirs, and the
    // damage look-up of a hit reads armour 0.
    armourType = 0;
    CreateModel(definition.strModelPath);
    orientation = turn;
    if (model) {
        model->SetPositionAndRotation(position, orientation);
    }
    if (AttachEntitySound(definition.strSoundEmit, kSoundVolume)) {
        GetAudioSystem()->RegisterSound(sound);
    }
    if (CPhysics* physics = GetPhysics()) {
        physics->AddStaticEntity(*this);
    }
}

CObstacle::~CObstacle()
{
    // The geoms go with the level's physics, which the world's clear shuts down first.
    delete model;
    model = nullptr;
    Detach();
}

bool CObstacle::HandleMessage(const SMessage& message)
{
    if (message.iId != kMsgSoundPositions) {
        return CStaticEntity::HandleMessage(message);
    }
    if (sound) {
        sound->fDistance = cameraDistanceSquared;
        CAudioSystem* audio = GetAudioSystem();
        if (audio && !sound->bRegistered) {
            audio->RegisterSound(sound);
        }
    }
    return true;
}

}  // namespace gd
