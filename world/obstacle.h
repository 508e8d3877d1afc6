#pragma once

#include "world/static_entity.h"

#include <cstdint>

// A standing prop of the level (rocks, wrecks, barriers): a model, an optional looping sound and a
// static collision mesh. It cannot be damaged and keeps health 1.
namespace gd {

struct SObstacleDefinition;

class CObstacle : public CStaticEntity {
public:
    // The type must index the obstacle definitions; the world checks it first.
    CObstacle(std::int32_t type, const Vec3& where, const ox::Quaternion& turn);
    ~CObstacle() override;

    CObstacle(const CObstacle&) = delete;
    CObstacle& operator=(const CObstacle&) = delete;

    // 14: the sound's distance, registered again when it was dropped; others the base's.
    bool HandleMessage(const SMessage& message) override;

    std::int32_t obstacleIndex = 0;
    const SObstacleDefinition* obstacleDefinition = nullptr;
};

}  // namespace gd
