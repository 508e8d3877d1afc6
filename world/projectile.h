#pragma once

#include "base/vectors.h"
#include "platform/netlib/peer_id.h"
#include "world/static_entity.h"

#include <cstdint>
#include <string>

// A missile in flight. It does not steer: it follows a smooth path through three points fixed at
// launch (the muzzle, a control point along the barrel, an end beyond the target) at its effect's
// speed, looks ahead for collisions at most ten times a second on frames without a physics step, and
// explodes on impact or at the end of its path. The launching peer and the launch number name it on
// every peer. The world owns it and deletes it once it is no longer alive.
namespace gd {

class CSplinePath;
class CWeapon;
struct SWeaponEffect;

class CProjectile : public CDynamicEntity {
public:
    // The road warriors' and the giant tank's missile effects, the only ones a projectile carries.
    static constexpr std::int32_t kRoadWarriorMissile = 5;
    static constexpr std::int32_t kKorvathMissile = 6;
    // How far a road warrior's missile flies on past its target, should it meet nothing there.
    static constexpr float kRunPastTarget = 1000.0f;

    CProjectile();
    ~CProjectile() override;

    // 9: nothing; 11: the flight (argument dt); 13: the death check; 19: the launch to the new peer
    // (argument the peer), then the death check. Every other id: the base's.
    bool HandleMessage(const SMessage& message) override;
    // Shots brought its health to 0, or a peer reported it exploded: once, while alive.
    void OnDestroyed() override;

    // Fired by the weapon at the target on the machine that sends for the launching vehicle.
    void Launch(CWeapon& weapon, const Vec3& target);
    // A peer's launch: the points as sent, then the flight caught up by the age. False, with a
    // warning and nothing made, for an effect other than the two missiles, points that are not
    // finite, or a launcher slot that names no vehicle; the age is held within the flight.
    bool InitFromNetwork(const netlib::SPeerId& peer, std::uint32_t shot, std::uint8_t slot, std::int32_t effectSlot,
                         const Vec3& startPoint, const Vec3& controlPoint, const Vec3& endPoint, float flightAge);
    void Update(float dt);
    void Explode(bool withEffect);

    CSplinePath* path = nullptr;
    netlib::SPeerId ownerPeer = netlib::UNASSIGNED_PLAYER_ID;
    std::uint32_t shotNumber = 0;
    std::uint8_t launcherSlot = 255;
    std::int32_t effectIndex = 0;
    const SWeaponEffect* effect = nullptr;
    float flightDuration = 0.0f;
    float checkTimer = 0.0f;
    Vec3 lookAhead;
    Vec3 lastCheckPoint;
    Vec3 start;
    Vec3 control;
    Vec3 end;
    std::string trailEffect;

private:
    void Init(const netlib::SPeerId& peer, std::uint32_t shot, std::uint8_t slot, std::int32_t effectSlot);
    void BuildPath();
    // The way ahead since the last check; true when the missile exploded.
    bool CheckWayAhead();
    void TurnToHeading();
    bool IsKorvathMissile() const;
};

}  // namespace gd
