#pragma once
// The road warriors' layers on the Korvath team's small level, with the game's clock paused and moved on
// by hand (the layers count the frame time they are given, never that clock), and cars armed with a
// weapon made without models.

#include "ai/tests/korvath_team_fixture.h"
#include "base/timer.h"
#include "world/weapon_kind.h"

#include <deque>

namespace gd {

class RoadWarriorTeam : public KorvathTeam {
protected:
    void SetUp() override
    {
        KorvathTeam::SetUp();
        m_bClockWasRunning = !GetTimer().IsPaused();
        GetTimer().Pause();
    }

    void TearDown() override
    {
        GetWorld()->spawnPoints.clear();
        GetWorld()->projectiles.clear();
        if (m_bClockWasRunning) {
            GetTimer().Start();
        }
        KorvathTeam::TearDown();
    }

    // The paused game clock moves on by a tenth of a second per step, as the machine's time passes
    // while a frame's does not.
    static void Wait(int tenths)
    {
        for (int i = 0; i < tenths; ++i) {
            GetTimer().Step();
        }
    }

    // Gives the car a weapon of the kind and range, facing +z at the car, owned by the car.
    CWeapon& Arm(CRoadWarrior& car, int range, std::int32_t kind = kRoadWarriorMG)
    {
        m_armsDefs.emplace_back();
        SWeaponDefinition& definition = m_armsDefs.back();
        definition.iMaxRange = range;
        CWorldDefinitions& definitions = GetWorldDefinitions();
        const std::vector<SWeaponDefinition> weapons = std::move(definitions.weaponDefs);
        definitions.weaponDefs.clear();
        car.weapon = new CWeapon(&car, -1, 0, 0, Vec3(), Vec3(), -180.0f, 180.0f, -90.0f, 90.0f);
        definitions.weaponDefs = weapons;
        car.weapon->weaponType = kind;
        car.weapon->definition = &definition;
        car.weapon->maxRange = range;
        car.weapon->alive = true;
        car.weapon->position = car.position;
        return *car.weapon;
    }

private:
    bool m_bClockWasRunning = false;
    std::deque<SWeaponDefinition> m_armsDefs;
};

}  // namespace gd
