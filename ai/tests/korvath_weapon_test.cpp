/*
 * Checks when a weapon of the tank takes, keeps and drops a target, and when its trigger is held.
 * Taking a target charges it with the weapon's threat, and the tests expect that charge back at 0
 * once the weapon lets go. Visibility is brought up to date through the planner, then the weapon
 * layer is updated directly, so that time passes for the weapon alone.
 */
#include "ai/korvath/ai_low_kor_shoot.h"
#include "ai/korvath/ai_mid_weapon_entity.h"
#include "ai/tests/korvath_team_fixture.h"

namespace gd {
namespace {

// A tank at the origin with one weapon and a road warrior it can see 50 units ahead.
class KorvathWeapon : public KorvathTeam {
protected:
    void SetUp() override
    {
        // The base class makes the manager and planner that the lines below use.
        KorvathTeam::SetUp();
        m_tank = &MakeTank(Vec3(0, 0, 0));
        m_gun = &AddTankWeapon(*m_tank, 4, 2, 200, 10.0f);
        m_car = &MakeCar(Vec3(0, 0, 50));
        Planner().AddTank(m_tank);
        Planner().AddWeapons(m_tank->weapons);
        Planner().AddEnemyVehicles(GetWorld()->roadWarriors);
        // The car has to be seen before a test can expect it to be engaged.
        RefreshAll();
    }

    CAIMidWeaponEntity& Mid() { return *Planner().GetWeaponMids().front(); }
    SKorResource& CarResource() { return *Planner().GetResources().front(); }

    CKorvathTank* m_tank = nullptr;
    CWeapon* m_gun = nullptr;
    CRoadWarrior* m_car = nullptr;
};

TEST_F(KorvathWeapon, AWeaponChargesItsTargetAndKeepsItExactlyTheShootTime)
{
    Planner().Update(0.0f);
    ASSERT_TRUE(Mid().IsEngaged()) << "a visible road warrior is taken";
    EXPECT_EQ(Mid().GetTarget(), &CarResource());
    EXPECT_EQ(CarResource().m_iThreat, 2);
    EXPECT_TRUE(m_gun->engaged);
    EXPECT_EQ(Mid().GetShootTimeLimit(), 1.0f) << "no variation";
    // Five updates of 0.2 s reach the limit of 1 s and keep the target; the sixth, at 1.2 s, lets
    // it go.
    for (int update = 1; update <= 5; ++update) {
        Mid().Update(0.2f);
        EXPECT_TRUE(Mid().IsEngaged()) << update;
    }
    Mid().Update(0.2f);
    EXPECT_FALSE(Mid().IsEngaged()) << "past 1 s";
    EXPECT_EQ(CarResource().m_iThreat, 0);
    EXPECT_FALSE(m_gun->engaged);
}

TEST_F(KorvathWeapon, TheShootTimeVariesWithinTheVariationBelowTheShootTime)
{
    Data().m_fWeaponShootTime = 4.0f;
    Data().m_fWeaponShootVariation = 2.0f;
    // Both start beyond the opposite end of the range, so the first draw replaces them.
    float lowest = 10.0f;
    float highest = 0.0f;
    // Times lie between 4 - 2 = 2 s and 4 s. Fifty draws are enough to expect one in the lowest
    // quarter, below 2.5, and one in the highest, above 3.5.
    for (int i = 0; i < 50; ++i) {
        // If the old charge were not given back, the threat would end at 50 x 2 = 100 instead of
        // 2.
        Mid().SetTarget(&CarResource());
        lowest = std::min(lowest, Mid().GetShootTimeLimit());
        highest = std::max(highest, Mid().GetShootTimeLimit());
    }
    EXPECT_GE(lowest, 2.0f);
    EXPECT_LT(lowest, 2.5f);
    EXPECT_LE(highest, 4.0f);
    EXPECT_GT(highest, 3.5f);
    EXPECT_EQ(CarResource().m_iThreat, 2) << "each new target gave the last one's charge back";
}

TEST_F(KorvathWeapon, ATargetDroppedWhenInsideTheMinimumRangeOutOfSightOrWhenTheWeaponDies)
{
    struct Case {
        const char* what;
        Vec3 carAt;
        bool hidden;
        bool weaponAlive;
    };
    // The weapon reaches from 10 to 200: 9 is too near, and 250 is too far for it though within
    // the tank's sight of 400.
    const Case cases[] = {
        {"inside the minimum range", Vec3(0, 0, 9), false, true},
        {"out of sight", Vec3(0, 0, 50), true, true},
        {"beyond the weapon's range", Vec3(0, 0, 250), false, true},
        {"the weapon died", Vec3(0, 0, 50), false, false},
    };
    for (const Case& c : cases) {
        // Undoes what the case before left, so that the target is taken while it is visible and in
        // range.
        m_car->position = Vec3(0, 0, 50);
        Hidden().clear();
        m_gun->alive = true;
        RefreshAll();
        Mid().SetTarget(&CarResource());
        m_car->position = c.carAt;
        if (c.hidden) {
            Hidden().push_back(c.carAt);
        }
        m_gun->alive = c.weaponAlive;
        // Brings what the units see up to date before the weapon judges its target.
        RefreshAll();
        Mid().Update(0.2f);
        EXPECT_FALSE(Mid().IsEngaged()) << c.what;
        EXPECT_EQ(CarResource().m_iThreat, 0) << c.what;
    }
}

TEST_F(KorvathWeapon, APaintedTargetIsKeptUnseenUntilItsTimeRunsOut)
{
    Hidden().push_back(m_car->position);
    RefreshAll();
    Mid().SetPaintedTarget(&CarResource());
    Mid().Update(0.2f);
    EXPECT_TRUE(Mid().IsEngaged());
    EXPECT_TRUE(Mid().IsPainted());
    // Brings the time to 1 s; the next 0.2 s pass the limit.
    Mid().Update(0.8f);
    Mid().Update(0.2f);
    EXPECT_FALSE(Mid().IsEngaged());
    EXPECT_FALSE(Mid().IsPainted());
    EXPECT_EQ(CarResource().m_iThreat, 0);
}

TEST_F(KorvathWeapon, TheTriggerIsHeldOnlyWhileTheBarrelPointsWithinTheCone)
{
    CAILowKorShoot shoot;
    shoot.SetWeapon(m_gun);
    m_gun->SetFiring(true);
    struct Case {
        Vec3 barrel;
        bool held;
    };
    // The aim point is straight ahead, so the barrel is off by about 11 degrees at x = 0.19 and 12
    // at x = 0.21; the edge of the cone lies between.
    const Case cases[] = {{Vec3(0, 0, 1), true}, {Vec3(0.19f, 0, 0.98f), true}, {Vec3(0.21f, 0, 0.977f), false}};
    for (const Case& c : cases) {
        m_gun->at = c.barrel;
        shoot.SetAimPoint(0.0f, 0.0f, 100.0f);
        shoot.Update(0.2f);
        EXPECT_EQ(m_gun->triggerHeld, c.held) << c.barrel.x;
    }
    shoot.Stop();
    EXPECT_FALSE(m_gun->triggerHeld);
    EXPECT_FALSE(shoot.IsActive());
    SMessageArg name = SMessageArg::InitText("gun");
    EXPECT_TRUE(shoot.SendSimpleMessage(kMsgDebugStatus));
    EXPECT_TRUE(shoot.SendSimpleMessage(kMsgSetName, &name));
    EXPECT_EQ(shoot.GetName(), "gun");
    EXPECT_FALSE(shoot.SendSimpleMessage(kMsgUpdate));
}

}  // namespace
}  // namespace gd
