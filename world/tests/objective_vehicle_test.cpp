/*
 * Takes an objective vehicle out of play by destruction and by escape, on the authority and on a
 * client. The tests spawn it through the unit fixture, switch m_network.authority where a client
 * is meant, and compare the recorded script events, the calls to the AI and the current camera
 * view. A loss is reported on both sides, whereas an escape reports none and leaves a client's
 * vehicle in play until Reset.
 */
#include "presentation/cameras/camera_manager.h"
#include "world/objective_vehicle.h"
#include "world/tests/effect_probe.h"
#include "world/tests/unit_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gd {
namespace {

using Calls = std::vector<std::string>;

TEST_F(UnitTest, ADestroyedTankerIsLostRenamedBlastsAndIsHandedBackToTheAI)
{
    const Vec3 centre(320, 0, 320);
    SettleProbes(centre, 40.0f);
    CObjectiveVehicle& tanker = SpawnUnit<CObjectiveVehicle>(-1, centre);
    ASSERT_TRUE(tanker.inPlay);
    // A speed other than zero, so that the check of the effect's velocity can tell a passed-on
    // value from a default.
    tanker.velocity = Vec3(0.0f, 0.0f, 3.0f);
    CObjectiveVehicle& escort = SpawnUnit<CObjectiveVehicle>(-1, centre + Vec3(200.0f, 0.0f, 0.0f));
    CCameraManager& cameras = *GetCameraManager();
    cameras.AddVehicleView(&tanker);
    cameras.AddVehicleView(&escort);
    ASSERT_TRUE(cameras.CurrentViewFollows(&tanker));
    // Copied before the destruction, so that the effect and the blast are compared with where the
    // tanker stood then.
    const Vec3 place = tanker.position;
    const test::CEffectProbe effects{"Effect_particle_expfueltruck"};
    Destroy(tanker);

    EXPECT_EQ(Events(), "lost 0") << "called without arguments";
    EXPECT_TRUE(cameras.CurrentViewFollows(&escort)) << "the next view is chosen";
    EXPECT_EQ(tanker.GetName(), "DeadObjectiveVehicle");
    ASSERT_EQ(test::CEffectProbe::Count(), 1u);
    EXPECT_EQ(test::CEffectProbe::Newest().GetKey(), "Effect_particle_expfueltruck");
    EXPECT_TRUE(SamePoint(test::CEffectProbe::Newest().GetPosition(), place));
    EXPECT_TRUE(SamePoint(test::CEffectProbe::Velocity(), Vec3(0.0f, 0.0f, 3.0f)));
    ExpectProbesPushedBy(place, 40.0f, 10000.0f);
    EXPECT_FALSE(tanker.inPlay);
    EXPECT_EQ(m_ai.calls, Calls{"tanker gone:" + std::to_string(tanker.slot)});
    EXPECT_EQ(tanker.vehicleType, kTanker) << "a tanker keeps its class";

    // The tanker is already out of play here. Events still holds the first loss, so a second
    // report would show up as added text.
    tanker.OnDestroyed();
    EXPECT_EQ(Events(), "lost 0") << "a second destruction does nothing";
}

TEST_F(UnitTest, ATankerLostOnAClientIsLostThereTooWithoutAViewChangeForAnUnfollowedOne)
{
    m_network.authority = false;
    CObjectiveVehicle& tanker = SpawnUnit<CObjectiveVehicle>(-1, Vec3(320, 0, 320));
    CCameraManager& cameras = *GetCameraManager();
    cameras.AddView(Vec3());
    // The current view is a placed one that does not follow the tanker, so its loss must leave
    // this very pointer current.
    CCameraEntity* placed = cameras.GetCurrentView();
    Destroy(tanker);
    EXPECT_EQ(Events(), "lost 0");
    EXPECT_EQ(cameras.GetCurrentView(), placed) << "the view stays";
    EXPECT_FALSE(tanker.inPlay);
}

TEST_F(UnitTest, AnEscapedTankerLeavesPlayOnTheAuthorityAndWaitsForTheServerOnAClient)
{
    CObjectiveVehicle& tanker = SpawnUnit<CObjectiveVehicle>(-1, Vec3(320, 0, 320));
    tanker.OnEscape();
    EXPECT_TRUE(tanker.IsEscaped());
    EXPECT_FALSE(tanker.inPlay);
    EXPECT_EQ(Events(), "") << "an escape is no loss";

    tanker.Spawn(-1, Vec3(320, 0, 320), ox::Quaternion{0.0f, 0.00001f, 0.0f, 1.0f});
    ASSERT_TRUE(tanker.inPlay);
    EXPECT_FALSE(tanker.IsEscaped()) << "a respawn clears the escape";

    m_network.authority = false;
    tanker.OnEscape();
    EXPECT_TRUE(tanker.IsEscaped());
    EXPECT_TRUE(tanker.inPlay) << "a client leaves it in play";
    // Reset takes the vehicle out of play but keeps the escape flag; it was Spawn that cleared the
    // flag above.
    tanker.Reset();
    EXPECT_FALSE(tanker.inPlay) << "until the server's reset arrives";
    EXPECT_TRUE(tanker.IsEscaped());
}

}  // namespace
}  // namespace gd
