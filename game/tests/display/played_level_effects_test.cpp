// The effects of the played single-player level on the staged sample content: the wheels raise dust
// while the car drives, the machine gun drops shell sparks and its hits spawn live effects, K blows
// the car up into a live explosion and debris that flies and is gone after its time, and the medium
// car's laser draws a beam that fades within a second of letting go of the trigger, and the heavy
// car's missile trails smoke and explodes where its flight ends; a destroyed Korvath part explodes.

#include "engine/world/particle_standard.h"
#include "game/tests/display/played_level_fixture.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/effects/laser_beam_renderer.h"
#include "presentation/effects/particle_emitter.h"
#include "world/gib_manager.h"
#include "world/korvath_part.h"
#include "world/korvath_tank.h"
#include "world/projectile.h"
#include "world/road_warrior.h"
#include "world/weapon.h"
#include "world/wheel.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <list>
#include <map>

namespace gd {
namespace {

using namespace test;

constexpr int kKeyK = 37;

// The particles an entity's own emitter has drawn in its last update; 0 without an emitter.
int DrawnParticles(const CParticleEmitter* emitter)
{
    return emitter ? emitter->GetBatchLink()->written : 0;
}

std::size_t LiveEffects()
{
    return GetEffectManager()->GetInstances().size();
}

class PlayedLevelEffects : public PlayedLevel {
protected:
    // The view lowered a little, so that shots meet the ground ahead.
    void LookDown()
    {
        for (int frame = 0; frame < 10; ++frame) {
            m_keys.Move(0, 4);
            Frames(1);
        }
        m_keys.Move(0, 0);
    }
};

TEST_F(PlayedLevelEffects, DrivingRaisesDustBehindTheRearWheels)
{
    CRoadWarrior* car = StartAndSpawn();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->wheels.size(), 4u);
    const CWheel* rear[] = {car->wheels[2], car->wheels[3]};
    for (const CWheel* wheel : rear) {
        ASSERT_NE(wheel->GetDustEmitter(), nullptr) << "each rear wheel raises dust";
    }
    m_keys.SetKey(kKeyW, true);
    int most = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        int drawn = 0;
        for (const CWheel* wheel : rear) {
            drawn += DrawnParticles(wheel->GetDustEmitter());
            EXPECT_LT(Distance(wheel->GetDustEmitter()->GetPosition(), wheel->position), 0.5f)
                << "the dust rises at its wheel";
        }
        most = std::max(most, drawn);
    }
    m_keys.SetKey(kKeyW, false);
    EXPECT_GT(most, 0) << "no dust while driving";
}

TEST_F(PlayedLevelEffects, TheMachineGunDropsShellSparksAndItsHitsSpawnLiveEffects)
{
    CRoadWarrior* car = StartAndSpawn();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->weapon, nullptr);
    ASSERT_NE(car->weapon->muzzleEmitter, nullptr) << "the light car's machine gun has its shell emitter";
    LookDown();
    const std::size_t before = LiveEffects();
    std::size_t most = before;
    int sparks = 0;
    m_keys.SetButton(kFireButton, true);
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        most = std::max(most, LiveEffects());
        sparks = std::max(sparks, DrawnParticles(car->weapon->muzzleEmitter));
    }
    m_keys.SetButton(kFireButton, false);
    EXPECT_GT(sparks, 0) << "no shell sparks while firing";
    EXPECT_GT(most, before) << "the shots spawn no effects";
}

TEST_F(PlayedLevelEffects, KBlowsTheCarUpIntoALiveExplosionAndDebrisThatFliesAndGoesAfterItsTime)
{
    CRoadWarrior* car = StartAndSpawn();
    ASSERT_NE(car, nullptr);
    Frames(30);
    CGibManager& gibs = *m_game.pWorld->gibs;
    ASSERT_TRUE(gibs.GetGibs().empty());
    const std::size_t before = LiveEffects();
    Hold(kKeyK, 2);
    for (int frame = 0; frame < 30 && car->alive; ++frame) {
        Frames(1);
    }
    ASSERT_FALSE(car->alive) << "K blows the car up";
    EXPECT_GT(LiveEffects(), before) << "the explosion lives";
    ASSERT_FALSE(gibs.GetGibs().empty()) << "debris is thrown";

    std::map<const CGibEntity*, Vec3> thrownFrom;
    for (const auto& gib : gibs.GetGibs()) {
        thrownFrom[gib.get()] = gib->position;
    }
    Frames(30);
    float furthest = 0.0f;
    for (const auto& gib : gibs.GetGibs()) {
        const auto start = thrownFrom.find(gib.get());
        if (start != thrownFrom.end()) {
            furthest = std::max(furthest, Distance(gib->position, start->second));
        }
    }
    EXPECT_GT(furthest, 0.5f) << "the debris flies";
    // The pieces live four seconds.
    for (int frame = 0; frame < 360 && !gibs.GetGibs().empty(); ++frame) {
        Frames(1);
    }
    EXPECT_TRUE(gibs.GetGibs().empty()) << "the debris is removed after its time";
}

TEST_F(PlayedLevelEffects, TheMediumCarsLaserDrawsABeamThatFadesWithinASecondOfRelease)
{
    CRoadWarrior* car = InClassAwayFromTheBuilding(kVehicleClassMedium);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->weapon, nullptr);
    const CLaserBeamRenderer* lasers = GetEffectManager()->GetLaserRenderer();
    ASSERT_NE(lasers, nullptr);
    m_keys.SetButton(kFireButton, true);
    for (int frame = 0; frame < 120 && lasers->GetBeams().empty(); ++frame) {
        Frames(1);
    }
    Frames(10);
    ASSERT_EQ(lasers->GetBeams().size(), 1u) << "the laser draws one beam";
    const SLaserBeam& beam = lasers->GetBeams().front();
    EXPECT_EQ(beam.shooter, car->weapon);
    EXPECT_GT(beam.length, 0.0f);
    EXPECT_GT(lasers->GetDrawnCount(), 0);
    const float scrolled = beam.u0;
    Frames(10);
    EXPECT_GT(lasers->GetBeams().front().u0, scrolled) << "the texture scrolls along the beam";

    m_keys.SetButton(kFireButton, false);
    int frames = 0;
    while (frames < 120 && !lasers->GetBeams().empty()) {
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(lasers->GetBeams().empty());
    EXPECT_LE(frames, 61) << "the beam outlives its second";
}

TEST_F(PlayedLevelEffects, TheHeavyCarsMissileTrailsSmokeAndExplodesWhereItsFlightEnds)
{
    CRoadWarrior* car = InClassAwayFromTheBuilding(kVehicleClassHeavy);
    ASSERT_NE(car, nullptr);
    const std::list<CProjectile*>& flying = m_game.pWorld->projectiles;
    const CProjectile* missile = RaiseTheViewAndLaunch();
    ASSERT_NE(missile, nullptr) << "the left button launches a missile";
    ASSERT_FALSE(missile->trailEffect.empty());
    int smoke = 0;
    // The missile looks ahead for the ground every tenth of a second and meets it where its track
    // crossed it, so the blast lies on the track of its last two looks, not at its very last place.
    constexpr std::size_t kTrackFrames = 13;
    std::deque<Vec3> track;
    for (int frame = 0; frame < 900 && std::find(flying.begin(), flying.end(), missile) != flying.end(); ++frame) {
        if (const CEffectInstance* trail = GetEffectManager()->FindInstance(missile, missile->trailEffect)) {
            for (const auto& emitter : trail->GetEmitters()) {
                smoke = std::max(smoke, DrawnParticles(emitter.get()));
            }
        }
        track.push_back(missile->position);
        if (track.size() > kTrackFrames) {
            track.pop_front();
        }
        Frames(1);
    }
    ASSERT_EQ(std::find(flying.begin(), flying.end(), missile), flying.end()) << "the missile explodes";
    EXPECT_GT(smoke, 0) << "the missile trails no smoke";
    // The track goes on by the step the missile took in the frame it met the ground, which the loop no
    // longer saw: on ground that rises to meet a missile flying low over it, the blast lies there.
    if (track.size() >= 2) {
        track.push_back(track.back() * 2.0f - track[track.size() - 2]);
    }
    // Aimed at the ground just beyond the launcher's shortest range, the missile meets it there: the
    // ground's blast, as the end of a free flight lies beyond the level's effect distance.
    const auto& live = GetEffectManager()->GetInstances();
    const bool exploded = std::any_of(live.begin(), live.end(), [&track](const auto& instance) {
        return instance->GetKey() == "Effect_particle_exp02" &&
               std::any_of(track.begin(), track.end(),
                           [&instance](const Vec3& place) { return Distance(instance->GetPosition(), place) < 3.0f; });
    });
    EXPECT_TRUE(exploded) << "no explosion where the flight ended";
}

TEST_F(PlayedLevelEffects, ADestroyedKorvathPartExplodesWhereItIs)
{
    // A map script without path locations: the tank stands where the level made it.
    std::ofstream("scripts/Skarnholm.lua", std::ios::app) << "\nKorvathPathLocations = nil\n";
    CRoadWarrior* car = StartAndSpawn();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(m_game.pWorld->korvathTank, nullptr);
    CKorvathPart* radar = m_game.pWorld->korvathTank->radar;
    ASSERT_NE(radar, nullptr);
    // Put down beside the tank, well within the level's effect distance.
    const ox::Quaternion facing = car->orientation;
    car->Reset();
    car->Spawn(kVehicleClassLight, m_game.pWorld->korvathTank->position + Vec3(40.0f, 0.0f, 0.0f), facing);
    Frames(60);
    ASSERT_TRUE(radar->alive);

    radar->health = 0.0f;
    Frames(2);
    EXPECT_FALSE(radar->alive) << "the part is destroyed";
    const auto& live = GetEffectManager()->GetInstances();
    const Vec3 where = radar->position;
    const bool exploded = std::any_of(live.begin(), live.end(), [&where](const auto& instance) {
        return instance->GetKey() == "Effect_particle_exp01" && Distance(instance->GetPosition(), where) < 5.0f;
    });
    EXPECT_TRUE(exploded) << "no explosion at the destroyed part";
}

}  // namespace
}  // namespace gd
