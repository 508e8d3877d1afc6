#pragma once
// The Korvath on the weapon fixture's level: a hull with four track pods and a spinning part over a
// collision box, a radar with a collision mesh and coolant pipes without one, and six weapon mounts of
// which four are good: a heavy machine gun and a belly gun (spheres), a laser turret with a collision
// mesh (its mesh) and a missile launcher without one (a big sphere). Weapons and parts have armour 0,
// which every blast hurts in full; the tank regenerates a tenth of its 100 points a second and its
// parts and weapons come back after 2 s. Its grinders emit a plain particle effect.

#include "presentation/cameras/camera_manager.h"
#include "presentation/tests/model_test_files.h"
#include "presentation/tests/particle_effect_definitions.h"
#include "script/tests/script_test_folder.h"
#include "world/korvath_part.h"
#include "world/korvath_tank.h"
#include "world/tests/weapon_fixture.h"

#include <memory>

namespace gd {

class KorvathTest : public WeaponTest {
protected:
    static constexpr float kTankSpeed = 10.0f;
    static constexpr float kSight = 400.0f;
    static constexpr float kRegenCycle = 2.0f;
    static constexpr float kHalfHeight = 3.0f;
    static constexpr std::size_t kGoodMounts = 4;

    void SetUp() override
    {
        m_scripts.CopyGameScripts();
        ASSERT_TRUE(InitScriptLayerHost());
        test::DefinePlainParticleEffect("Effect_particle_grinder");
        WeaponTest::SetUp();
        using test_models::SPart;
        std::vector<SPart> hull{SPart{0, Vec3(), 8.0f}, SPart{5, Vec3(0, 6, 0)}};
        for (int pod = 1; pod <= 4; ++pod) {
            hull.push_back(SPart{pod, Vec3(pod % 2 == 0 ? 5.0f : -5.0f, -2.0f, pod <= 2 ? 6.0f : -6.0f)});
        }
        Write("korvath.dff", hull);
        Write("korvath_col.dff", {test_models::BoxPart(Vec3(6.0f, kHalfHeight, 8.0f))});
        Write("radar.dff", {SPart{0, Vec3(), 1.0f}});
        Write("radar_col.dff", {test_models::BoxPart(Vec3(1.0f, 1.0f, 1.0f))});
        Write("radar_dead.dff", {SPart{0, Vec3(), 1.0f}});
        Write("pipes.dff", {SPart{0, Vec3(), 1.0f}});
        Write("pipes_dead.dff", {SPart{0, Vec3(), 1.0f}});
        Write("turret.dff", {SPart{0, Vec3(0, 0.2f, 0), 0.3f}, SPart{1, Vec3(0, 0.6f, 0), 0.4f},
                             SPart{2, Vec3(0, 0.6f, 1.3f), 0.3f}});
        Write("turret_col.dff", {test_models::BoxPart(Vec3(1.0f, 1.0f, 1.0f))});

        CWorldDefinitions& definitions = GetWorldDefinitions();
        m_savedTankDefinition = definitions.vehicleDefs[4];
        m_savedKorvath = definitions.korvathDef;
        SVehicleDefinition& tank = definitions.vehicleDefs[4];
        tank = SVehicleDefinition();
        tank.vehicleClass = 4;
        tank.strModelPath = "korvath.dff";
        tank.iMaxHealth = 100;
        tank.fMaxSpeed = kTankSpeed;
        tank.fSightRadius = kSight;
        tank.fMaxRotation = 20.0f;
        tank.fMaxAcceleration = 10.0f;
        tank.fMaxTurnRate = 10.0f;

        for (const int kind : {4, 5, 6, 7}) {
            SWeaponDefinition& weapon = definitions.weaponDefs[static_cast<std::size_t>(kind)];
            weapon = MachineGun();
            weapon.weaponType = kind;
            weapon.iHealth = 50;
            if (kind == 5) {
                weapon.strModelPath = "turret.dff";
            }
        }
        // Blasts hurt through the damage type of weapon effect 5.
        definitions.weaponEffects[5].damageType = 1;

        SKorvathDefinition& korvath = definitions.korvathDef;
        korvath = SKorvathDefinition();
        korvath.strRadarModelPath = "radar.dff";
        korvath.strRadarDamagePath = "radar_dead.dff";
        korvath.vRadarOffset = Vec3(0.0f, 4.0f, -4.0f);
        korvath.fRadarMaxHealth = 40.0f;
        korvath.strPipesModelPath = "pipes.dff";
        korvath.strPipesDamagePath = "pipes_dead.dff";
        korvath.vPipesOffset = Vec3(0.0f, 4.0f, 4.0f);
        korvath.fPipesMaxHealth = 30.0f;
        korvath.fHullRegenRate = 0.1f;
        korvath.fWeapRegenCycleTime = kRegenCycle;
        korvath.fPodOffset0 = 0.5f;
        korvath.fPodOffset1 = 0.5f;
        korvath.fPodOffset2 = 0.5f;
        korvath.fPodOffset3 = 0.5f;
        // Weapon kinds 3 and 8 and mount groups 5 and -1 are no Korvath mounts.
        Mount(korvath, 4, 0, Vec3(-3.0f, 4.0f, 6.0f));
        Mount(korvath, 3, 0, Vec3());
        Mount(korvath, 5, 1, Vec3(3.0f, 4.0f, 6.0f));
        Mount(korvath, 8, 0, Vec3());
        Mount(korvath, 6, 0, Vec3(0.0f, 4.0f, -6.0f));
        Mount(korvath, 4, 5, Vec3());
        Mount(korvath, 4, -1, Vec3());
        Mount(korvath, 7, 4, Vec3(0.0f, -2.0f, 0.0f));
    }

    void TearDown() override
    {
        DeleteTank();
        DeleteRoadWarriors();
        CWorldDefinitions& definitions = GetWorldDefinitions();
        definitions.vehicleDefs[4] = m_savedTankDefinition;
        definitions.korvathDef = m_savedKorvath;
        WeaponTest::TearDown();
    }

    static void Mount(SKorvathDefinition& korvath, int kind, int group, const Vec3& offset)
    {
        korvath.AddWeapon(Vec2(static_cast<float>(kind), static_cast<float>(group)), offset, Vec3(), Vec2(), Vec2());
    }

    // The world's tank, made by the world and put into play at the point.
    CKorvathTank& SpawnTank(const Vec3& at)
    {
        m_world->CreateKorvath(at);
        CKorvathTank& tank = *m_world->korvathTank;
        tank.Spawn(-1, at, ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
        return tank;
    }

    void DeleteTank()
    {
        if (m_world->korvathTank) {
            GetCameraManager()->RemoveViewsOf(m_world->korvathTank);
            delete m_world->korvathTank;
            m_world->korvathTank = nullptr;
            m_world->vehicles.clear();
        }
    }

    // The road warriors a test had the world make: no later test's fixture knows of them.
    void DeleteRoadWarriors()
    {
        for (CRoadWarrior* car : m_world->roadWarriors) {
            GetCameraManager()->RemoveViewsOf(car);
            delete car;
        }
        m_world->roadWarriors.clear();
        m_world->localVehicle = nullptr;
    }

    // A message with a float argument to the tank, its parts and its weapons.
    static void SendToTank(CKorvathTank& tank, std::int32_t id, float value)
    {
        SMessageArg argument = SMessageArg::InitFloat(&value);
        tank.SendMessage(id, &argument);
    }

    // A frame of the world's order for the tank: drive, physics (without a step), the hull, weapons,
    // the death check.
    void TankFrame(CKorvathTank& tank, float dt)
    {
        SendToTank(tank, kMsgDrive, dt);
        GetDynamicsEngine()->RunNonStepPass();
        m_physics->UpdateEntityByLOD(&tank, dt);
        SendToTank(tank, kMsgPhysicsStep, dt);
        SendToTank(tank, kMsgWeaponUpdate, dt);
        SendToTank(tank, kMsgDeathCheck, dt);
    }

    void RunTankFor(CKorvathTank& tank, float seconds, float dt = 0.05f)
    {
        for (int frame = 0; frame < static_cast<int>(seconds / dt + 0.5f); ++frame) {
            TankFrame(tank, dt);
        }
    }

private:
    ScriptTestFolder m_scripts;
    SVehicleDefinition m_savedTankDefinition;
    SKorvathDefinition m_savedKorvath;
};

}  // namespace gd
