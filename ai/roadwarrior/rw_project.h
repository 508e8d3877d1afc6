#pragma once

#include "base/vehicle_class.h"

#include <cstdint>
#include <string>
#include <vector>

// A road-warrior project: a group task the level scripts define, staffed by one bot per identity.
namespace gd {

class CAIMidRWEntity;

// What the project's bots do and when it completes by itself.
enum EProjectType : std::int32_t {
    kProjectDestroy = 0,  // go or follow; success when the first bot destroys the first identity's kind
    kProjectReach = 1,    // go or follow; success when the first bot arrives
    kProjectHold = 2,     // go and stop; success the wait time after the first bot arrived
    kProjectPatrol = 3,   // go and circle; success the patrol time after the first bot arrived
};
// The script's own label for an identity; the planner stores it and never reads it.
enum EProjectIdentity : std::int32_t {
    kProjectIdentityLeader = 0,
    kProjectIdentityEscort = 1,
};
enum EIdentityAction : std::int32_t {
    kIdentityActionGoTo = 0,
    kIdentityActionFollow = 1,
};
// With the go-to action a place, with the follow action an entity: the tank, or the bot of identity
// k of the same project as kActionTargetIdentityBot + k.
enum EActionTarget : std::int32_t {
    kActionTargetTank = 0,
    kActionTargetDepotA = 1,
    kActionTargetDepotB = 2,
    kActionTargetLight0 = 3,
    kActionTargetLight1 = 4,
    kActionTargetMedium0 = 5,
    kActionTargetHeavy0 = 6,
    kActionTargetIdentityBot = 7,
    kActionTargetFirstPointOfInterest = 23,  // "GetPointOfInterest2"
    kActionTargetLastPointOfInterest = 31,   // "GetPointOfInterest10"
};
// What a bot's shooter prefers to fire at; also the kind of target it destroyed last.
enum EIdentityTarget : std::int32_t {
    kIdentityTargetNone = 0,
    kIdentityTargetDrone = 1,
    kIdentityTargetTank = 2,
    kIdentityTargetTankWeapon = 3,
    kIdentityTargetMissile = 4,
};

struct SRWIdentity {
    EProjectIdentity identity = kProjectIdentityLeader;
    EVehicleClass vehicleClass = kVehicleClassLight;
    EIdentityAction action = kIdentityActionGoTo;
    EActionTarget actionTarget = kActionTargetTank;
    EIdentityTarget identityTarget = kIdentityTargetNone;
};

struct SRWProject {
    std::string name;           // the scripts' key, compared exactly
    std::int32_t priority = 0;  // 0..100; 0 is never started
    EProjectType type = kProjectDestroy;
    std::vector<SRWIdentity> identities;
    bool active = false;
    // While active, entry i staffs identity i; entry 0, the first bot, decides arrival and the goal.
    std::vector<CAIMidRWEntity*> bots;
    float elapsed = 0.0f;  // seconds since the first bot arrived; 0: not started
};

}  // namespace gd
