/*
 * Tests how cars come into play and leave it: the blast and the clean-up of a destroyed car, who
 * is charged for the loss, what follows for a player and for a bot, and when a damaged vehicle
 * calls for help. Units are spawned through the fixture, then destroyed, reset or hit, and the
 * outcome is read from their fields and from the recorded events, messages and AI calls. Those
 * records add up, so the tests clear them after spawning where a spawn could leave entries, and
 * the authority flag is set before the unit is spawned.
 */
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "world/road_warrior.h"
#include "world/tests/effect_probe.h"
#include "world/tests/unit_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace gd {
namespace {

using Calls = std::vector<std::string>;

TEST_F(UnitTest, ADestroyedCarBlastsByItsClassAndLeavesPlayWithoutAClass)
{
    struct Case {
        int vehicleClass;
        const char* effect;  // null: no effect and no blast
        float radius;
        float strength;
        const char* event;
    };
    // The tanker has no effect and a strength of 0, but keeps a radius, so that probes are set out
    // round it and can be seen not to move.
    const Case cases[] = {
        {kLight, "Effect_particle_explight", 5.0f, 2500.0f, "destroyed 3"},
        {kMedium, "Effect_particle_expmedium", 10.0f, 4000.0f, "destroyed 5"},
        {kHeavy, "Effect_particle_expheavy", 20.0f, 6000.0f, "destroyed 8"},
        {kTanker, nullptr, 20.0f, 0.0f, "destroyed 3"},
    };
    float x = 100.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicleClass);
        const Vec3 centre(x, 0.0f, 320.0f);
        // Each case gets its own ground 100 units further on, well beyond the largest blast radius
        // of 20.
        x += 100.0f;
        SettleProbes(centre, c.radius);
        CRoadWarrior& car = SpawnUnit<CRoadWarrior>(c.vehicleClass, centre);
        ASSERT_TRUE(car.inPlay);
        ASSERT_NE(car.weapon, nullptr);
        // A velocity other than zero, so that the effect can be seen to take over the car's
        // motion.
        car.velocity = Vec3(1.0f, 0.0f, 2.0f);
        // Copied before the destruction, which takes the car out of play; the effect and the blast
        // are compared with this place.
        const Vec3 place = car.position;
        const test::CEffectProbe effects{"Effect_particle_explight", "Effect_particle_expmedium",
                                         "Effect_particle_expheavy"};
        ClearEvents();
        // Switched on here so that finding it off afterwards is the destruction's doing.
        car.engineSound.bEnabled = true;
        Destroy(car);

        if (c.effect) {
            ASSERT_EQ(test::CEffectProbe::Count(), 1u);
            EXPECT_EQ(test::CEffectProbe::Newest().GetKey(), c.effect);
            EXPECT_TRUE(SamePoint(test::CEffectProbe::Newest().GetPosition(), place));
            EXPECT_TRUE(SamePoint(test::CEffectProbe::Velocity(), Vec3(1.0f, 0.0f, 2.0f)));
        } else {
            EXPECT_EQ(test::CEffectProbe::Count(), 0u);
        }
        ExpectProbesPushedBy(place, c.radius, c.strength);
        EXPECT_EQ(Events(), c.event);
        EXPECT_FALSE(car.inPlay);
        EXPECT_TRUE(car.awaitingSpawn);
        EXPECT_FALSE(car.engineSound.bEnabled);
        EXPECT_EQ(car.age, 0.0f);
        // Leaving play strips the class and what came with it: definition, model, weapon and
        // wheels. Code that holds on to a car must expect these to be null or empty until the next
        // spawn.
        EXPECT_EQ(car.vehicleType, -1);
        EXPECT_EQ(car.definition, nullptr);
        EXPECT_EQ(car.model, nullptr);
        EXPECT_EQ(car.weapon, nullptr);
        EXPECT_TRUE(car.wheels.empty());

        // The events were not cleared, so a second charge would show up as an added entry.
        car.OnDestroyed();
        EXPECT_EQ(Events(), c.event) << "a second destruction does nothing";
    }
}

TEST_F(UnitTest, OnlyTheAuthorityChargesForACarLeavingPlayBelowHalfItsHealth)
{
    struct Case {
        const char* name;
        bool authority;
        float health;
        bool destroyed;  // else reset by its player
        const char* event;
    };
    // Half is 50 and is not charged, 49 is. A reset below half costs a medium car the same 5 as
    // its destruction, so resetting does not get round the charge.
    const Case cases[] = {
        {"a voluntary reset above half", true, 60.0f, false, ""},
        {"a voluntary reset at half", true, 50.0f, false, ""},
        {"a voluntary reset below half", true, 49.0f, false, "destroyed 5"},
        {"destroyed", true, 0.0f, true, "destroyed 5"},
        {"a client's reset below half", false, 10.0f, false, ""},
        {"destroyed on a client", false, 0.0f, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_network.authority = c.authority;
        CRoadWarrior& car = SpawnUnit<CRoadWarrior>(kMedium, Vec3(320, 0, 320));
        ClearEvents();
        if (c.destroyed) {
            Destroy(car);
        } else {
            car.health = c.health;
            car.Reset();
        }
        EXPECT_EQ(Events(), c.event);
        EXPECT_EQ(car.vehicleType, -1) << "every reset strips the class";
    }
}

TEST_F(UnitTest, ThePlayersDestroyedCarAsksForAKeyWhileABotIsHandedBackToTheAI)
{
    CRoadWarrior& player = SpawnUnit<CRoadWarrior>(kLight, Vec3(200, 0, 200));
    player.isLocalPlayer = true;
    CRoadWarrior& bot = SpawnUnit<CRoadWarrior>(kLight, Vec3(300, 0, 300));
    // Set to something other than 0, so that the player's restart of the count can be seen and the
    // bot's lack of one too.
    m_world->spawnTime = 12.0f;

    Destroy(player);
    EXPECT_EQ(m_world->hud.GetMessages(), Calls{"Press any key to enter the spawn menu"});
    EXPECT_EQ(m_game.waits, 1);
    EXPECT_EQ(m_world->spawnTime, 0.0f);
    EXPECT_TRUE(m_ai.calls.empty());

    m_world->hud.ClearMessages();
    m_world->spawnTime = 12.0f;
    Destroy(bot);
    EXPECT_TRUE(m_world->hud.GetMessages().empty());
    // The count of waits is not cleared between the two, so 1 means that the bot added none.
    EXPECT_EQ(m_game.waits, 1);
    EXPECT_EQ(m_world->spawnTime, 12.0f);
    EXPECT_EQ(m_ai.calls, Calls{"dead:" + std::to_string(bot.slot)});
}

TEST_F(UnitTest, ASpawnedCarIsInPlayDamageableUnderItsNameAndAViewFollowingItTurnsBehindIt)
{
    // Class -1 gives a car that exists but is not in play, so that a view can be put on it before
    // its real spawn.
    CRoadWarrior& followed = SpawnUnit<CRoadWarrior>(-1, Vec3(200, 0, 200));
    ASSERT_FALSE(followed.inPlay) << "no class yet";
    followed.screenName = "Rust";
    CCameraManager& cameras = *GetCameraManager();
    cameras.AddVehicleView(&followed);
    CCameraEntity& view = *cameras.GetCurrentView();
    ASSERT_EQ(view.pTarget, &followed);
    // In radians atan2 stays within plus and minus pi, so no alignment can produce 5 and an
    // untouched pitch is certain to be noticed.
    constexpr float kUnaligned = 5.0f;
    view.fPitch = kUnaligned;
    followed.Spawn(kHeavy, Vec3(200, 0, 200), ox::Quaternion{0.0f, 0.00001f, 0.0f, 1.0f});
    ASSERT_TRUE(followed.inPlay);
    EXPECT_FALSE(followed.awaitingSpawn);
    EXPECT_TRUE(followed.damageable);
    EXPECT_EQ(followed.playerName, "Rust");
    // Read after the spawn, as a car without a class has no definition.
    const Vec3 follow = followed.definition->vCameraFollow;
    EXPECT_EQ(view.fPitch, std::atan2(follow.y, follow.x)) << "turned behind the car";

    view.fPitch = kUnaligned;
    SpawnUnit<CRoadWarrior>(kHeavy, Vec3(300, 0, 300));
    EXPECT_EQ(view.fPitch, kUnaligned) << "no view follows the other car";
}

TEST_F(UnitTest, HelpIsAskedForDamagedHeavyCarsAndTankersOnly)
{
    struct Case {
        const char* name;
        int vehicleClass;
        bool authority;
        bool asks;
    };
    const Case cases[] = {
        {"light", kLight, true, false},
        {"medium", kMedium, true, false},
        {"heavy", kHeavy, true, true},
        {"tanker", kTanker, true, true},
        {"tanker on a client", kTanker, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_network.authority = c.authority;
        // The two branches have different types; casting one to the shared base lets the other
        // convert to it, and the reference binds to the unit itself without a copy.
        CWheeledVehicle& vehicle =
            c.vehicleClass == kTanker
                ? static_cast<CWheeledVehicle&>(SpawnUnit<CObjectiveVehicle>(kTanker, Vec3(320, 0, 320)))
                : SpawnUnit<CRoadWarrior>(c.vehicleClass, Vec3(320, 0, 320));
        // Drops whatever the spawn told the AI, so that the list holds the hit's calls alone.
        m_ai.calls.clear();
        vehicle.TakeHit(vehicle.position, 1, nullptr, Vec3(0.0f, 1.0f, 0.0f));
        // Compares the whole list, so asking twice for one hit would fail as well.
        EXPECT_EQ(m_ai.calls, c.asks ? Calls{"help:" + std::to_string(vehicle.slot)} : Calls{});
    }
}

}  // namespace
}  // namespace gd
