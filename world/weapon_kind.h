#pragma once

#include <cstdint>

// The kinds of weapon (a weapon's and a weapon definition's `weaponType`): the road warriors' and the
// drones' guns first, then the four that only the Korvath tank mounts.
namespace gd {

enum EWeaponKind : std::int32_t {
    kRoadWarriorMG = 0,
    kDroneMG = 1,
    kRoadWarriorLaser = 2,
    kRoadWarriorMissiles = 3,
    kKorvathHeavyMG = 4,
    kKorvathLaser = 5,
    kKorvathMissiles = 6,
    kKorvathBellyMG = 7,
};

inline bool IsKorvathWeaponKind(std::int32_t kind)
{
    return kind >= kKorvathHeavyMG && kind <= kKorvathBellyMG;
}

}  // namespace gd
