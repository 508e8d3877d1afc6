#pragma once

#include "world/static_entity.h"

#include <cstdint>
#include <string>

// A damageable part of the Korvath tank, the radar or the reactor coolant pipes: an intact and a
// damaged model hung on the tank's model, shown in turn. A destroyed part blasts, tells the players and
// repairs itself after the Korvath definition's weapon regeneration time; while it is down the tank
// sees (radar) or drives (pipes) at half. A child of the tank in the entity tree, so the tank's
// messages reach it.
namespace gd {

class CKorvathTank;

class CKorvathPart : public CStaticEntity {
public:
    static constexpr std::int32_t kRadar = 1;
    static constexpr std::int32_t kPipes = 2;

    CKorvathPart(CKorvathTank* tank, std::int32_t type, const std::string& modelName,
                 const std::string& damagedModelName, const Vec3& offset, float partMaxHealth,
                 std::int32_t partArmourType);
    ~CKorvathPart() override;

    // 13: the death check; 20: the health to the peers (argument dt). Every other id: the base's.
    bool HandleMessage(const SMessage& message) override;
    void OnDamaged() override;
    // Once, while alive.
    void OnDestroyed() override;

    // Called by the tank's hull update: the repair countdown while down, then the part follows its model.
    void UpdatePart(float dt);
    void Repair();

    CKorvathTank* ownerTank;
    std::int32_t partType;
    CModel* intactModel = nullptr;
    CModel* damagedModel = nullptr;
    float repairTimer = 0.0f;

private:
    void SendHealth(float dt);
    void FollowModel();
};

}  // namespace gd
