/*
 * Checks a drone's laser from switch-on to destruction: the beam kept by the drone-laser renderer,
 * the looping targeting sound in the audio system, and the blast effect. The fixture installs an
 * effect probe and loads the laser renderers; its helpers read the results back from the global
 * effect manager and audio system, not only from the drone's own fields. A beam is looked up by
 * the weapon that shoots it, so the tests pass drone.weapon and not the drone.
 */
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "presentation/audio/audio_system.h"
#include "presentation/textures/texture_manager.h"
#include "world/drone.h"
#include "world/tests/effect_probe.h"
#include "world/tests/unit_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace gd {
namespace {

// An armed drone in play at a point in hearing range of the listener at the origin, with the laser
// renderers of the level open on textures of their names.
class Drones : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        m_effects.emplace(std::initializer_list<const char*>{"Effect_particle_expdrone"});
        GetTextureManager().Startup();
        // The textures go into the dictionary before LoadLaserBeams runs, because the renderers
        // open on them by name. A 2 by 2 raster is enough, as no test looks at a pixel.
        for (const char* name : {"Laser02", "Laser", "dronelaser"}) {
            ox::Texture* texture = ox::TextureCreate(ox::RasterCreate(2, 2, 32, ox::kRasterTypeTexture));
            ox::TextureSetName(texture, name);
            ox::TextureDictionaryAddTexture(GetTextureManager().GetDictionary(), texture);
        }
        GetEffectManager()->LoadLaserBeams();
    }

    void TearDown() override
    {
        // The probe goes first: its destructor clears the live effects and withdraws it as the
        // effect neighbours, which has to happen before the level under it is taken down.
        m_effects.reset();
        GetTextureManager().Shutdown();
        UnitTest::TearDown();
    }

    CDrone& SpawnDrone(const Vec3& at)
    {
        CDrone& drone = SpawnUnit<CDrone>(-1, at);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so compiles
        // only in a void function. The test therefore runs on after a failure here.
        EXPECT_TRUE(drone.inPlay);
        EXPECT_NE(drone.weapon, nullptr);
        return drone;
    }

    static bool IsListed(const SSoundInstance* sound)
    {
        const std::vector<SSoundInstance*>& looping = GetAudioSystem()->GetLoopingSounds();
        return std::find(looping.begin(), looping.end(), sound) != looping.end();
    }

    // The drone-laser beam the shooter owns; null without one.
    static const SLaserBeam* DroneBeam(const CEntity* shooter)
    {
        const CLaserBeamRenderer* renderer = GetEffectManager()->GetDroneLaserRenderer();
        if (renderer) {
            // The result points into the renderer's list, so it holds only until the beams change.
            // The tests look the beam up again after each start, stop or weapon update.
            for (const SLaserBeam& beam : renderer->GetBeams()) {
                if (beam.shooter == shooter) {
                    return &beam;
                }
            }
        }
        return nullptr;
    }

    // Where the shooter's beam starts: its midpoint is kept from the muzzle, half its length along the
    // weapon.
    static Vec3 BeamStart(const SLaserBeam& beam, const CEntity& shooter)
    {
        const CEffectNeighbours& world = GetEffectNeighbours();
        // Muzzle plus offset is the midpoint, and half a length back along the weapon is the
        // start. For a length of 30 the step back is 15.
        return world.GetMuzzlePosition(shooter) + beam.offset - world.GetWeaponForward(shooter) * (beam.length * 0.5f);
    }

    std::optional<test::CEffectProbe> m_effects;
};

TEST_F(Drones, TheLaserBeamsFromTheWeaponWithItsSoundUntilItIsSwitchedOff)
{
    CDrone& drone = SpawnDrone(Vec3(200, 40, 200));
    ASSERT_NE(drone.targetingSound, nullptr);
    EXPECT_FALSE(drone.targetingSound->bOneShot) << "the targeting sound loops";
    EXPECT_TRUE(drone.alertSound->bOneShot);
    EXPECT_EQ(drone.targetingSound->pEntity, &drone);
    EXPECT_EQ(drone.targetingSound->iVolume, 192);
    EXPECT_EQ(drone.alertSound->iVolume, 192);

    drone.StartLaser();
    EXPECT_TRUE(drone.laserOn);
    const SLaserBeam* beam = DroneBeam(drone.weapon);
    ASSERT_NE(beam, nullptr);
    EXPECT_TRUE(SamePoint(BeamStart(*beam, *drone.weapon), drone.position));
    EXPECT_EQ(beam->length, 30.0f);
    EXPECT_TRUE(drone.targetingSound->bRegistered);
    EXPECT_TRUE(IsListed(drone.targetingSound));
    drone.StartLaser();
    EXPECT_EQ(std::count(GetAudioSystem()->GetLoopingSounds().begin(), GetAudioSystem()->GetLoopingSounds().end(),
                         drone.targetingSound),
              1)
        << "a sound already heard is not listed twice";

    drone.StopLaser();
    EXPECT_FALSE(drone.laserOn);
    // Null means that no beam names this weapon as its shooter; the renderer may still hold the
    // fading one.
    EXPECT_EQ(DroneBeam(drone.weapon), nullptr) << "the beam lost its owner and fades";
    EXPECT_FALSE(drone.targetingSound->bRegistered);
    EXPECT_FALSE(IsListed(drone.targetingSound));

    // StopLaser unregisters the sound but leaves the drone its instance, so the same pointer can
    // be listed again here.
    drone.StartLaser();
    EXPECT_NE(DroneBeam(drone.weapon), nullptr);
    EXPECT_TRUE(IsListed(drone.targetingSound)) << "on again";
    drone.StopLaser();
}

TEST_F(Drones, TheWeaponRenewsTheBeamAtTheDroneWhileTheLaserIsOn)
{
    CDrone& drone = SpawnDrone(Vec3(200, 40, 200));
    CWeapon& gun = *drone.weapon;
    Send(gun, kMsgWeaponUpdate, kDt);
    EXPECT_EQ(DroneBeam(&gun), nullptr) << "no beam while the laser is off";

    drone.StartLaser();
    // The position is written directly and only the weapon gets a message, so the update itself
    // has to bring the beam to the new place.
    drone.position = Vec3(210, 41, 200);
    Send(gun, kMsgWeaponUpdate, kDt);
    ASSERT_NE(DroneBeam(&gun), nullptr);
    EXPECT_TRUE(SamePoint(BeamStart(*DroneBeam(&gun), gun), drone.position));

    drone.StopLaser();
    Send(gun, kMsgWeaponUpdate, kDt);
    EXPECT_EQ(DroneBeam(&gun), nullptr) << "a laser switched off is not renewed";
}

TEST_F(Drones, ADestroyedDroneBlastsAndLosesItsSoundsForGood)
{
    const Vec3 centre(200, 0, 200);
    // Comes before the drone is spawned, because the drone takes its height from the first of the
    // settled cars.
    SettleProbes(centre, 5.0f);
    CDrone& drone = SpawnDrone(Vec3(centre.x, m_cars.front()->position.y, centre.z));
    drone.velocity = Vec3(0.0f, -1.0f, 0.0f);
    // The laser is on before the count, so the targeting sound is among the listed ones. The place
    // is copied now because the blast is compared with it after the destruction.
    drone.StartLaser();
    const Vec3 place = drone.position;
    const std::size_t listed = GetAudioSystem()->GetLoopingSounds().size();
    Destroy(drone);

    ASSERT_EQ(test::CEffectProbe::Count(), 1u);
    EXPECT_EQ(test::CEffectProbe::Newest().GetKey(), "Effect_particle_expdrone");
    EXPECT_TRUE(SamePoint(test::CEffectProbe::Newest().GetPosition(), place));
    EXPECT_TRUE(SamePoint(test::CEffectProbe::Velocity(), Vec3(0.0f, -1.0f, 0.0f)));
    ExpectProbesPushedBy(place, 5.0f, 4000.0f);
    EXPECT_FALSE(drone.inPlay);
    EXPECT_EQ(drone.targetingSound, nullptr);
    EXPECT_EQ(drone.alertSound, nullptr);
    // With 4 sounds listed before, 3 remain: two of the drone's go, and the probe's effect brings
    // one that loops.
    EXPECT_EQ(GetAudioSystem()->GetLoopingSounds().size(), listed - 2 + 1)
        << "the engine and the targeting sound go; the blast's own looping sound is heard";
    EXPECT_EQ(drone.vehicleType, kDroneClass) << "a drone keeps its class";

    // The same object is spawned again after its sound pointers became null, so starting, updating
    // and stopping the laser must all cope with that.
    drone.Spawn(-1, centre, ox::Quaternion{0.0f, 0.00001f, 0.0f, 1.0f});
    ASSERT_TRUE(drone.inPlay);
    drone.StartLaser();
    drone.UpdateLaserSound();
    EXPECT_NE(DroneBeam(drone.weapon), nullptr) << "the laser works without its sound";
    drone.StopLaser();
}

}  // namespace
}  // namespace gd
