#pragma once

#include "base/vectors.h"

#include <cstdint>
#include <vector>

// The records the Korvath team's planner keeps: what a group wants and holds, what the team may attack,
// the tasks it works on and its units. The planner owns every record; the entities they name belong to
// the world.
namespace gd {

class CEntity;
class CStaticEntity;
struct SKorGroup;

// The planner's default resource-sheet entries, by the number scripts give.
enum EResourceSheetType : std::int32_t {
    kSheetTargetedBuilding = 0,
    kSheetTargetedVehicle = 1,
    kSheetObjectiveBuilding = 2,
    kSheetObjectiveVehicle = 3,
};

constexpr int kResourceSheetCount = 4;

// The wanted composition of a group (a sheet entry) or, inside a group, what it holds now.
struct SKorSheetEntry {
    bool m_bTank = false;
    bool m_bActive = false;
    std::int32_t m_iDrones = 0;
    std::int32_t m_iWeaponThreat = 0;
};

enum EKorResourceType : std::int32_t {
    kResourceTargetedBuilding = 0,
    kResourceObjectiveBuilding = 1,
    kResourceObjectiveVehicle = 2,
    kResourceRoadWarrior = 3,
};

// Something the Korvath team may attack; its threat is what the weapons and drones on it now charge.
struct SKorResource {
    EKorResourceType m_eType = kResourceTargetedBuilding;
    SKorGroup* m_pGroup = nullptr;
    const CStaticEntity* m_pEntity = nullptr;
    std::int32_t m_iThreat = 0;
    std::int32_t m_iMaxThreat = 0;
};

enum EKorGroupType : std::int32_t {
    kGroupHome = 0,
    kGroupTargetedBuilding = 1,
    kGroupObjectiveBuilding = 2,
};

enum EKorUnitKind : std::int32_t {
    kUnitTank = 0,
    kUnitWeapon = 1,
    kUnitDrone = 2,
    kUnitBigGun = 3,
};

struct SKorUnit;

// A task of the Korvath team: the home group, or one found building.
struct SKorGroup {
    EKorGroupType m_eType = kGroupHome;
    float m_fPriority = 0.0f;
    SKorResource* m_pResource = nullptr;
    std::vector<SKorUnit*> m_Units;
    SKorSheetEntry m_Composition;
};

struct SKorUnit {
    EKorUnitKind m_eKind = kUnitTank;
    CStaticEntity* m_pEntity = nullptr;
    CEntity* m_pMid = nullptr;
    SKorGroup* m_pGroup = nullptr;
    std::vector<SKorResource*> m_Visible;
};

// A roam destination of the tank; the id groups locations that go together.
struct SKorPathLocation {
    std::int32_t id = 0;
    Vec3 position;
};

}  // namespace gd
