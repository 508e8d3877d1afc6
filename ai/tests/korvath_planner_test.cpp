/*
 * Checks how the planner shares the Korvath units among groups, one for each building reported and
 * a home group for the rest. A typical test adjusts the resource sheet, makes entities in the
 * world, adds them to the planner, reports a building and then re-plans or lets time run. Units
 * move between groups while their threat charges are counted on the resources, so the tests
 * compare both sides: the group's composition against each unit's group, and the charges against
 * the weapons still engaged.
 */
#include "ai/korvath/ai_mid_drone_entity.h"
#include "ai/korvath/ai_mid_kor_entity.h"
#include "ai/korvath/ai_mid_weapon_entity.h"
#include "ai/tests/korvath_team_fixture.h"
#include "ai/tests/line_recorder.h"

#include <algorithm>

namespace gd {
namespace {

using KorvathPlanner = KorvathTeam;

// Finds the group by the address of the building, skipping groups without a resource. It returns
// the first match in the planner's order, or null, which is how a test sees that a building's
// group is gone.
SKorGroup* GroupOf(const CAIHighKorEntity& planner, const CStaticEntity& building)
{
    for (SKorGroup* group : planner.GetGroups()) {
        if (group->m_pResource && group->m_pResource->m_pEntity == &building) {
            return group;
        }
    }
    return nullptr;
}

// A new group starts at the priority from the data, active or not; the re-plan then lowers an
// inactive building's to 0.5.
TEST_F(KorvathPlanner, WithoutUnitsEveryStepRePlansAndAnInactiveBuildingFallsToHalf)
{
    const CSpawnPoint& idle = MakeBuilding(kSpawnMediumVehicles, "idle", Vec3(100, 0, 100), false);
    Planner().OnSpawnPointFound(idle);
    EXPECT_EQ(GroupOf(Planner(), idle)->m_fPriority, Data().m_fObjPriorityTargetedBuilding);
    EXPECT_TRUE(GroupOf(Planner(), idle)->m_Composition.m_bActive);
    // No time has to pass: without units the planner re-plans on every update, even one of zero
    // length.
    Planner().Update(0.0f);
    EXPECT_EQ(GroupOf(Planner(), idle)->m_fPriority, 0.5f);
    EXPECT_EQ(Planner().GetGroups().front(), GroupOf(Planner(), idle)) << "ordered at creation only";
    Planner().OnSpawnPointFound(idle);
    // The two groups for the same building and the home group make three.
    EXPECT_EQ(Planner().GetGroups().size(), 3u) << "found twice, two groups";
}

// The sheet asks for the tank and two drones, but one re-plan moves only one drone, so the group
// needs two re-plans to fill up.
TEST_F(KorvathPlanner, GroupsRecruitOneDroneAndTheTankPerRePlanAndWeaponsStayHome)
{
    Planner().InitializeDefaultResourceSheet(kSheetObjectiveBuilding, true, false, 2, 0);
    CKorvathTank& tank = MakeTank(Vec3(0, 0, 0));
    AddTankWeapon(tank, 4, 1, 200);
    AddTankWeapon(tank, 5, 2, 200);
    MakeDrone(Vec3(0, 0, 30));
    MakeDrone(Vec3(30, 0, 30));
    Planner().AddTank(&tank);
    Planner().AddWeapons(tank.weapons);
    Planner().AddDrones(GetWorld()->drones);
    const SKorGroup& home = *Planner().GetHomeGroup();
    EXPECT_TRUE(home.m_Composition.m_bTank);
    EXPECT_EQ(home.m_Composition.m_iDrones, 2);
    // The sum of the weapons' threats, 1 + 2, not the number of weapons.
    EXPECT_EQ(home.m_Composition.m_iWeaponThreat, 3);

    const CSpawnPoint& depot = MakeBuilding(kSpawnFuelDepot, "spawnpoint_objective1", Vec3(300, 0, 40));
    Planner().OnObjectiveBuildingFound(depot);
    // Both groups are held by reference across the re-plans, so the checks below follow the same
    // two objects as units move from one to the other.
    const SKorGroup& group = *GroupOf(Planner(), depot);
    RefreshAll();
    EXPECT_EQ(group.m_Composition.m_iDrones, 1);
    EXPECT_TRUE(group.m_Composition.m_bTank);
    EXPECT_FALSE(home.m_Composition.m_bTank);
    EXPECT_EQ(Planner().GetTankMid()->GetGoal(), kTankTarget);
    RefreshAll();
    EXPECT_EQ(group.m_Composition.m_iDrones, 2);
    EXPECT_EQ(home.m_Composition.m_iDrones, 0);
    EXPECT_EQ(home.m_Composition.m_iWeaponThreat, 3) << "weapons are never recruited";
    // The counts above and the units' own group pointers are two records of the same thing and
    // must agree: the weapons at home, the tank and both drones with the depot.
    for (const SKorUnit* unit : Planner().GetUnits()) {
        EXPECT_EQ(unit->m_pGroup, unit->m_eKind == kUnitWeapon ? &home : &group);
    }
}

// The leader gets 0.5 on top of the base priority and moves to the front. At equal distance the
// depot found later takes the lead. Without a tank there is no distance to compare, so the
// priorities stay equal and the first one found stays in front.
TEST_F(KorvathPlanner, TheDepotNearestTheTankLeadsWhicheverOrderTheyAreFoundIn)
{
    const CSpawnPoint& near = MakeBuilding(kSpawnFuelDepot, "spawnpoint_objective0", Vec3(100, 0, 0));
    const CSpawnPoint& far = MakeBuilding(kSpawnFuelDepot, "spawnpoint_objective1", Vec3(400, 0, 0));
    const CSpawnPoint& tie = MakeBuilding(kSpawnFuelDepot, "spawnpoint_objective2", Vec3(100, 0, 0));
    const float base = Data().m_fObjPriorityObjectiveBuilding;
    struct Case {
        bool tank;
        std::vector<const CSpawnPoint*> found;
        const CSpawnPoint* leader;  // null: all at the base priority
        int graph;
    };
    // The graph follows from which depots were found, not from their order or the tank: objectives
    // 0 and 1 give the AB graph, 0 and 2 the A graph.
    const Case cases[] = {
        {true, {&near, &far}, &near, kGraphKorvathAB},
        {true, {&far, &near}, &near, kGraphKorvathAB},
        {true, {&near, &tie}, &tie, kGraphKorvathA},
        {false, {&near, &far}, nullptr, kGraphKorvathAB},
    };
    for (const Case& c : cases) {
        // Each case needs a planner without the groups of the case before, since the front and
        // back of the list are checked.
        m_manager.InitLevelAI();
        if (c.tank) {
            MakeTank(Vec3(0, 0, 0));
        } else {
            // The tank of the earlier cases is still in the world and has to be taken out. AddTank
            // is not called in this test, so the world's tank is what sets the lead.
            GetWorld()->korvathTank = nullptr;
        }
        for (const CSpawnPoint* depot : c.found) {
            Planner().OnObjectiveBuildingFound(*depot);
        }
        EXPECT_EQ(m_manager.GetKorvathGraph(), m_manager.GetGraph(c.graph));
        const std::vector<SKorGroup*>& groups = Planner().GetGroups();
        for (const CSpawnPoint* depot : c.found) {
            EXPECT_EQ(GroupOf(Planner(), *depot)->m_fPriority, depot == c.leader ? base + 0.5f : base)
                << depot->GetName();
        }
        // With no leader the priorities are equal and the order of discovery decides; the home
        // group comes last either way.
        EXPECT_EQ(groups.front()->m_pResource->m_pEntity, c.leader ? c.leader : c.found.front());
        EXPECT_EQ(groups.back(), Planner().GetHomeGroup());
    }
}

// Charges must come back by every route: a target destroyed, a target killed and the death of a
// unit that may hold a charge itself.
TEST_F(KorvathPlanner, ADestroyedDepotSendsItsUnitsHomeAndEveryThreatReturnsToZero)
{
    Planner().InitializeDefaultResourceSheet(kSheetObjectiveBuilding, true, false, 1, 0);
    CKorvathTank& tank = MakeTank(Vec3(0, 0, 0));
    AddTankWeapon(tank, 4, 1, 500);
    AddTankWeapon(tank, 6, 2, 500);
    MakeDrone(Vec3(0, 0, 30));
    MakeCar(Vec3(50, 0, 50));
    Planner().AddTank(&tank);
    Planner().AddWeapons(tank.weapons);
    Planner().AddDrones(GetWorld()->drones);
    Planner().AddEnemyVehicles(GetWorld()->roadWarriors);
    Planner().GetDroneMids().front()->SetState(kDronePatrol, nullptr);
    Planner().AddKorvathPathLocation(0, Vec3(500, 0, 0));
    CSpawnPoint& depot = MakeBuilding(kSpawnFuelDepot, "spawnpoint_objective1", Vec3(200, 0, 40));
    Planner().OnObjectiveBuildingFound(depot);
    RefreshAll();
    Plan(2.0f);
    // Taken while the group exists, because GroupOf finds nothing once the depot is destroyed,
    // whereas the resource lives on and passes to the home group.
    SKorResource* depotResource = GroupOf(Planner(), depot)->m_pResource;
    ASSERT_EQ(Planner().GetTankMid()->GetGoal(), kTankTarget);
    // Adds up the threat on all resources, so a charge left on a target that nobody engages any
    // more keeps the sum above zero.
    const auto total = [this] {
        int sum = 0;
        for (const SKorResource* resource : Planner().GetResources()) {
            sum += resource->m_iThreat;
        }
        return sum;
    };
    EXPECT_GT(total(), 0) << "the weapons engage";

    depot.alive = false;
    // No update runs before the checks that follow: this call itself removes the group, sends the
    // resource and the units home and returns the tank to roaming and the drone to patrol.
    Planner().OnBuildingDestroyed(depot);
    EXPECT_EQ(GroupOf(Planner(), depot), nullptr);
    EXPECT_EQ(depotResource->m_pGroup, Planner().GetHomeGroup());
    for (const SKorUnit* unit : Planner().GetUnits()) {
        EXPECT_EQ(unit->m_pGroup, Planner().GetHomeGroup());
    }
    EXPECT_EQ(Planner().GetTankMid()->GetGoal(), kTankRoam);
    EXPECT_EQ(Planner().GetDroneMids().front()->GetState(), kDronePatrol);
    Plan(2.0f);

    // With the depot already gone, the car's death leaves the weapons nothing to engage, so the
    // charges must all be returned within the time planned below.
    GetWorld()->roadWarriors.front()->alive = false;
    GetWorld()->drones.front()->alive = false;
    Plan(3.0f);
    EXPECT_EQ(total(), 0);
    for (CAIMidWeaponEntity* weapon : Planner().GetWeaponMids()) {
        EXPECT_FALSE(weapon->IsEngaged());
    }
}

// An answer of true needs the first entity to be one of the planner's units, a clear line, a
// distance within the range asked and a distance within sight. Each refusal below breaks one of
// these.
TEST_F(KorvathPlanner, VisibilityAnswersOnlyForKnownUnitsWithinRange)
{
    CKorvathTank& tank = MakeTank(Vec3(0, 0, 0));
    CRoadWarrior& near = MakeCar(Vec3(0, 0, 100));
    CRoadWarrior& hidden = MakeCar(Vec3(0, 0, 200));
    CRoadWarrior& far = MakeCar(Vec3(0, 0, 450));
    Hidden().push_back(hidden.position);
    Planner().AddTank(&tank);
    Planner().AddEnemyVehicles(GetWorld()->roadWarriors);
    RefreshAll();
    EXPECT_TRUE(Planner().IsTargetVisible(&tank, &near, 150.0f));
    EXPECT_FALSE(Planner().IsTargetVisible(&tank, &near, 99.0f)) << "beyond the range asked";
    EXPECT_FALSE(Planner().IsTargetVisible(&tank, &hidden, 500.0f));
    EXPECT_FALSE(Planner().IsTargetVisible(&tank, &far, 500.0f)) << "beyond the tank's sight";
    EXPECT_FALSE(Planner().IsTargetVisible(&near, &tank, 500.0f)) << "not a unit";
    far.definition = nullptr;
    // At 450 the car lies outside the tank's sight but inside its own new radius of 500, so the
    // longer of the two sights decides.
    m_carDef.fSightRadius = 500.0f;
    far.definition = &m_carDef;
    RefreshAll();
    EXPECT_TRUE(Planner().IsTargetVisible(&tank, &far, 500.0f)) << "a road warrior that sees further is seen further";
    // The launch side alternates with each call: 1 on the first call here, then 0.
    EXPECT_EQ(Planner().NextDroneLaunchSide(), 1);
    EXPECT_EQ(Planner().NextDroneLaunchSide(), 0);
}

// One request serves both drones, but each respawn waits out the full spawn time. Both are dead
// from the start, and still the second launches only after another wait.
TEST_F(KorvathPlanner, DeadDronesRespawnOnePerSpawnTimeWhileRequested)
{
    Data().m_fDroneSpawnTime = 1.0f;
    MakeTank(Vec3(500, 0, 500));
    CDrone& first = MakeDrone(Vec3(0, 0, 0));
    CDrone& second = MakeDrone(Vec3(0, 0, 0));
    first.alive = false;
    second.alive = false;
    Planner().AddDrones(GetWorld()->drones);
    m_manager.TriggerSpawn();
    Plan(1.0f);
    EXPECT_NE(Planner().GetDroneMids()[0]->GetState(), kDroneLaunch) << "not before the spawn time";
    // The time must exceed the spawn time: exactly 1.0 is not enough, and one more step is.
    Plan(kStep);
    EXPECT_EQ(Planner().GetDroneMids()[0]->GetState(), kDroneLaunch);
    first.alive = true;  // the model-less drone cannot enter play by itself
    Plan(1.0f);
    EXPECT_NE(Planner().GetDroneMids()[1]->GetState(), kDroneLaunch);
    Plan(kStep);
    EXPECT_EQ(Planner().GetDroneMids()[1]->GetState(), kDroneLaunch);
    second.alive = true;
    // With both drones alive the planner finds nobody to launch and drops the request by itself.
    Plan(2.0f);
    EXPECT_FALSE(Planner().IsDroneSpawnRequested()) << "no dead drone: the request lapses";
}

TEST_F(KorvathPlanner, RouteCrossesDrawOnlyWhileTheKorvathDebugSwitchIsOn)
{
    CKorvathTank& tank = MakeTank(Vec3(0, 0, 0));
    Planner().AddTank(&tank);
    Planner().AddKorvathPathLocation(0, Vec3(500, 0, 0));
    CLineRecorder lines;
    m_manager.DrawDebug();
    m_manager.ToggleShowRWLines();
    m_manager.DrawDebug();
    m_manager.SendSimpleMessage(kMsgDebugStatus);
    // Drawing with the switches untouched, drawing with only the road warrior switch on and
    // sending the status message must all leave the recorder empty, so the lines found at the end
    // can only come from the Korvath switch.
    EXPECT_TRUE(CLineRecorder::Lines().empty());
    m_manager.ToggleShowKorvathLines();
    m_manager.DrawDebug();
    EXPECT_FALSE(CLineRecorder::Lines().empty());
}

}  // namespace
}  // namespace gd
