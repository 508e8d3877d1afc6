#pragma once
// A machine gun on the roof of the fixture's light car: its model (mount, body and barrel parts) and muzzle flash,
// a definition in weapon slot 0 that turns fast and fires ten shots a second without warm-up, scatter
// or burst, and weapon effect 1 doing 10 points of damage type 1, which hurts armour 0 in full. Frames
// send the weapon update after the fixture's frame, as the world's cycle does.

#include "presentation/effects/effect_manager.h"
#include "world/tests/combat_targets.h"
#include "world/tests/saved_weapon_definitions.h"
#include "world/weapon.h"

namespace gd {

class WeaponTest : public CombatTest {
protected:
    static constexpr float kDamage = 10.0f;

    void SetUp() override
    {
        CombatTest::SetUp();
        using test_models::SPart;
        Write("gun.dff", {SPart{0, Vec3(0, 0.2f, 0), 0.3f}, SPart{1, Vec3(0, 0.6f, 0), 0.4f},
                          SPart{2, Vec3(0, 0.6f, 1.3f), 0.3f}});
        Write("flash.dff", {SPart{0, Vec3(), 0.5f}});
        CWorldDefinitions& definitions = GetWorldDefinitions();
        m_savedTable = definitions.damageTable;
        definitions.weaponDefs[0] = MachineGun();
        SWeaponEffect& bullet = definitions.weaponEffects[1];
        bullet = SWeaponEffect();
        bullet.effectType = 1;
        bullet.fDamage = kDamage;
        bullet.damageType = 1;
        definitions.damageTable = SDamageTable();
        definitions.SetWeaponArmourRules(1, 0, 100);
        // On the roof, clear of the hull.
        GetWorldDefinitions().vehicleDefs[0].defaultWeapon = 0;
        GetWorldDefinitions().vehicleDefs[0].vWeaponOffset = Vec3(0.0f, 1.0f, 0.0f);
        // The first shot of the run latches the flag; every weapon test shoots with it on.
        m_world->levelDef.bFriendlyFire = true;
    }

    void TearDown() override
    {
        m_cars.clear();
        GetWorldDefinitions().damageTable = m_savedTable;
        CombatTest::TearDown();
    }

    static SWeaponDefinition MachineGun()
    {
        SWeaponDefinition gun;
        gun.strModelPath = "gun.dff";
        gun.strMuzzleFlash = "flash.dff";
        gun.iMaxRange = 200;
        gun.fRateOfFire = 10.0f;
        gun.weaponEffect = 1;
        gun.iAmmo = 50;
        gun.fYawSpeed = 720.0f;
        gun.fPitchSpeed = 720.0f;
        return gun;
    }

    // A fixture frame, then the weapon update of every car's weapon.
    void WeaponFrame()
    {
        Frame();
        for (auto& car : m_cars) {
            if (car->weapon) {
                Send(*car->weapon, kMsgWeaponUpdate, kDt);
            }
        }
    }

    void RunWeaponsFor(float seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds / kDt); ++frame) {
            WeaponFrame();
        }
    }

    // An alive, damageable drone of armour 0 with health 100 at the point: a sphere of radius 1.
    CTestDrone& AddDrone(const Vec3& at)
    {
        m_drones.push_back(std::make_unique<CTestDrone>());
        CTestDrone& drone = *m_drones.back();
        drone.alive = true;
        drone.damageable = true;
        drone.health = 100.0f;
        drone.position = at;
        drone.geomData.collisionClass = kCollisionKorvath;
        drone.geomData.owner = &drone;
        AddOwnSpaceSphere(drone.geomData, at, 1.0f);
        return drone;
    }

private:
    CSavedWeaponDefinitions m_savedWeapons;
    SDamageTable m_savedTable;
    std::vector<std::unique_ptr<CTestDrone>> m_drones;
};

// A vehicle of the Korvath's class that is nothing else.
class CKorvathOwner : public CVehicle {
public:
    CKorvathOwner() : CVehicle(41)
    {
        vehicleType = 4;
        alive = true;
    }
    bool SetVehicleType(std::int32_t) override { return false; }
};

}  // namespace gd
