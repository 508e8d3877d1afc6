/*
 * Exercises the planner that hands projects and spawns to the computer's road warriors, by placing
 * cars, buildings and projects in a small level and letting time run in steps. Tuning comes from
 * script functions, so a test that changes it redefines the function first and then calls Restart.
 * Time passes through Run or a direct planner Update, after which the tests read back which
 * projects are active, which bots staff them, and the log of outcomes, where "+name;" is a success
 * and "-name;" a failure. The world, the planner and the scripts are shared state that a test may
 * alter in mid-run.
 */
#include "ai/roadwarrior/ai_low_rw_shoot.h"
#include "ai/tests/road_warrior_bots_fixture.h"
#include "script/script_call.h"
#include "world/projectile.h"

#include <limits>

namespace gd {
namespace {

// Projects are tried every 5 s from the first cycle on; the game scripts' other tuning holds.
class RoadWarriorPlanner : public RoadWarriorBots {
protected:
    // The base set-up has to come first, because the script function redefined here and the
    // planner restarted after it belong to the level it builds. Restart comes last so that the
    // planner begins its cycles under the new value.
    void SetUp() override
    {
        RoadWarriorBots::SetUp();
        RunLua("function GetRWSpawnProjectsIdle() return 0 end");
        Restart();
    }
};

TEST_F(RoadWarriorPlanner, IdleCyclesSkipTheFirstStartCycles)
{
    // With two idle cycles the tries at 5 s and 10 s are passed over. The run therefore stops just
    // short at 14.5 s, and the last half second brings the third cycle at 15 s.
    RunLua("function GetRWSpawnProjectsIdle() return 2 end");
    Restart();
    Bot(At(0));
    Project("Hold", 50, kProjectHold, {GoTo(kActionTargetIdentityBot)});
    Run(14.5f);
    EXPECT_FALSE(Find("Hold").active);
    Run(0.5f);
    EXPECT_TRUE(Find("Hold").active) << "the third cycle, at 15 s";
}

// Equal priorities are settled by order of creation, so the project made earlier wins the only
// bot. Priority 0 is no low rank but a bar to starting.
TEST_F(RoadWarriorPlanner, TheFirstOfEqualPrioritiesStartsAndPriorityZeroNever)
{
    Bot(At(0));
    Project("Never", 0, kProjectHold, {GoTo(kActionTargetIdentityBot)});
    Project("First", 50, kProjectHold, {GoTo(kActionTargetIdentityBot)});
    Project("Second", 50, kProjectHold, {GoTo(kActionTargetIdentityBot)});
    Run(5.0f);
    EXPECT_TRUE(Find("First").active);
    EXPECT_FALSE(Find("Second").active);
    // 50 - 100 is held at 0, and reaching 0 while active makes the project fail, which logs
    // "-First;" and frees the bot.
    Planner().ModifyProjectPriority("First", -100);
    EXPECT_EQ(Completed(), "-First;");
    // Second drops to 0 as well, so for the next 60 s, twelve cycles, the bot is free and only
    // projects of priority 0 remain to tempt the planner.
    Planner().ModifyProjectPriority("Second", -100);
    Run(60.0f);
    EXPECT_FALSE(Find("Never").active) << "even with nothing else to start";
}

TEST_F(RoadWarriorPlanner, PrioritiesStayWithinNoneToAHundredAndOnlyAnActiveProjectFails)
{
    Bot(At(0));
    Project("Active", 100, kProjectHold, {GoTo(kActionTargetIdentityBot)});
    Project("Idle", 40, kProjectHold, {GoTo(kActionTargetIdentityBot)});
    Run(5.0f);
    ASSERT_TRUE(Find("Active").active);
    // 100 plus the largest int does not fit an int. A sum that wrapped would turn negative, be
    // held at 0 and fail the project, so the addition must be done in a wider type before it is
    // limited to 100.
    Planner().ModifyProjectPriority("Active", std::numeric_limits<int>::max());
    EXPECT_EQ(Find("Active").priority, 100) << "computed wide: no wrap below 0";
    EXPECT_TRUE(Find("Active").active);
    // 40 - 200 gives -160, held at 0. The project was not active, so no completion is logged for
    // it.
    Planner().ModifyProjectPriority("Idle", -200);
    EXPECT_EQ(Find("Idle").priority, 0);
    EXPECT_EQ(Completed(), "");
    // The same change to an active project also ends it: the outcome is logged and its bot loses
    // the project.
    Planner().ModifyProjectPriority("Active", -200);
    EXPECT_EQ(Find("Active").priority, 0);
    EXPECT_FALSE(Find("Active").active);
    EXPECT_EQ(Completed(), "-Active;");
    EXPECT_EQ(Planner().GetBots().front()->GetProject(), nullptr) << "the bot is free again";
}

TEST_F(RoadWarriorPlanner, AHoldProjectCompletesTheWaitTimeAfterItsFirstBotArrived)
{
    RunLua("function GetRWProjectWaitTime() return 10 end function GetRWSpawnProjectsIdle() return 0 end");
    Restart();
    // The bot already stands at the building the project sends it to, so it arrives in the very
    // cycle that starts the project and the wait begins at about 5 s.
    CAIMidRWEntity& bot = Bot(At(3));
    Building(kSpawnMediumVehicles, "spawnpoint_medium0", At(3));
    Project("Factory", 50, kProjectHold, {GoTo(kActionTargetMedium0)});
    Run(5.0f);
    ASSERT_TRUE(Find("Factory").active);
    EXPECT_EQ(bot.GetState(), CAIMidRWEntity::kStateHold);
    EXPECT_GT(Find("Factory").elapsed, 0.0f);
    // This reaches 14 s, about 9 s into the wait of 10 s, so nothing is logged yet. The next 1.5 s
    // pass the end of the wait with some margin.
    Run(9.0f);
    EXPECT_EQ(Completed(), "");
    Run(1.5f);
    EXPECT_EQ(Completed(), "+Factory;");
    EXPECT_EQ(bot.GetState(), CAIMidRWEntity::kStatePatrol);
}

// Three places without a class of their own are offered to two ordinary bots and a heavy one.
// Staffing is all or nothing: over four cycles the project never starts, and the two bots that
// would fit must not be left tied to it.
TEST_F(RoadWarriorPlanner, AProjectThatCannotBeStaffedLeavesItsBotsFree)
{
    Bot(At(0));
    Bot(At(1));
    Bot(At(2), kVehicleClassHeavy);
    Project("Three", 50, kProjectReach,
            {GoTo(kActionTargetIdentityBot), GoTo(kActionTargetIdentityBot), GoTo(kActionTargetIdentityBot)});
    Run(20.0f);
    EXPECT_FALSE(Find("Three").active);
    for (const CAIMidRWEntity* bot : Planner().GetBots()) {
        EXPECT_EQ(bot->GetProject(), nullptr);
    }
}

// Target 7 + n stands for the bot of identity n. Identity 0 may follow the tank but not a bot, and
// a later identity may follow only a bot chosen before it. A number beyond the project's
// identities falls back to identity 0, so 7 + 5 acts like 7 here.
TEST_F(RoadWarriorPlanner, FollowTargetsNameTheTankOrTheBotOfAnEarlierIdentity)
{
    struct Case {
        const char* name;
        bool tank;
        EActionTarget first;
        EActionTarget second;
        bool starts;
    };
    const Case cases[] = {
        {"beyond the identities: identity 0's bot", false, kActionTargetTank, EActionTarget(7 + 5), true},
        {"identity 0's bot", false, kActionTargetTank, EActionTarget(7), true},
        {"no tank", false, kActionTargetTank, EActionTarget(7), false},
        {"its own bot", true, kActionTargetTank, EActionTarget(7 + 1), false},
        {"a later identity's bot", true, kActionTargetTank, EActionTarget(7 + 2), false},
        {"identity 0 follows a bot", true, EActionTarget(7), EActionTarget(7), false},
    };
    for (const Case& c : cases) {
        Restart();
        // The world keeps its tank pointer across Restart, so it is cleared for each case.
        // Otherwise the "no tank" case would find the tank of the case before.
        GetWorld()->korvathTank = nullptr;
        if (c.starts || c.tank) {
            MakeTank(At(9));
        }
        Bot(At(0));
        Bot(At(1));
        Bot(At(2));
        // Identities 1 and 2 share the second target. With 7 + 1, identity 2 would follow an
        // earlier bot and be fine, but identity 1 would follow itself, and that one bad target
        // stops the whole project.
        Project(c.name, 50, kProjectReach, {Follow(c.first), Follow(c.second), Follow(c.second)});
        testing::internal::CaptureStderr();
        Run(5.0f);
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Find(c.name).active, c.starts) << c.name;
        const std::vector<CAIMidRWEntity*>& staff = Find(c.name).bots;
        if (c.starts) {
            // The size is asserted because the lines below index the list.
            ASSERT_EQ(staff.size(), 3u) << c.name;
            EXPECT_EQ(staff[0]->GetFollowed(), GetWorld()->korvathTank) << c.name;
            EXPECT_EQ(staff[2]->GetFollowed(), staff[0]->GetVehicle()) << c.name;
        } else {
            // A refused start must leave a warning and no trace: no staff on the project, and no
            // bot that still believes it has one.
            EXPECT_NE(warnings.find("does not start"), std::string::npos) << c.name << warnings;
            EXPECT_TRUE(staff.empty()) << c.name;
            for (const CAIMidRWEntity* bot : Planner().GetBots()) {
                EXPECT_EQ(bot->GetProject(), nullptr) << c.name;
            }
        }
    }
}

// In Lua 0/0 is NaN, and comparisons of distances with NaN are false, so no waypoint could win as
// the nearest. The planner warns and takes waypoint 0, and the project still starts.
TEST_F(RoadWarriorPlanner, APointOfInterestGivesItsNearestWaypointAndOneNotFiniteWaypointZero)
{
    struct Case {
        const char* point;
        int destination;
        bool warned;
    };
    const Case cases[] = {{"Vec3(710, 0, 30)", 7, false}, {"Vec3(0/0, 0, 0)", 0, true}};
    for (const Case& c : cases) {
        RunLua(std::string("function GetPointOfInterest2() return ") + c.point + " end");
        Restart();
        CAIMidRWEntity& bot = Bot(At(5));
        Project(c.point, 50, kProjectPatrol, {GoTo(kActionTargetFirstPointOfInterest)});
        testing::internal::CaptureStderr();
        Run(5.0f);
        const std::string warnings = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(Find(c.point).active) << c.point;
        EXPECT_EQ(bot.GetDestination(), c.destination) << c.point;
        // Finding the text or not is turned into a bool, so the finite point is also checked for
        // giving no such warning.
        EXPECT_EQ(warnings.find("not finite") != std::string::npos, c.warned) << c.point << warnings;
    }
}

TEST_F(RoadWarriorPlanner, BotsAreNamedFromThePoolWithoutRepeatsThenNoNameAI)
{
    Planner().AddName("Rust");
    Planner().AddName("Cinder");
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        const CRoadWarrior& car = *Bot(At(i)).GetVehicle();
        // The name is the one of the car's next life: its respawn takes it as the player name.
        names.push_back(car.screenName);
    }
    // The pool may hand out its two names in either order, so only those two are sorted. The last
    // entry stays in place, which proves that the fallback name comes only after the pool is
    // empty.
    std::sort(names.begin(), names.end() - 1);
    EXPECT_EQ(names, (std::vector<std::string>{"Cinder", "Rust", "NoNameAI"}));
    CRoadWarrior& car = *Planner().GetBots().front()->GetVehicle();
    // Adding the same car twice must not give it a second bot.
    Planner().AddBot(&car);
    CRoadWarrior& local = Car(At(5));
    GetWorld()->localVehicle = &local;
    Planner().AddBot(&local);
    GetWorld()->localVehicle = nullptr;
    EXPECT_EQ(Planner().GetBots().size(), 3u) << "a car with a bot, and the local car, get none";

    // A player's car handed back keeps the name of its last life as the player name until it respawns,
    // so that its next placement carries the computer's name to every machine.
    CRoadWarrior& handedBack = Car(At(6));
    // Both names start out equal so that the checks can tell them apart afterwards: the screen
    // name is replaced at once, the player name is left alone.
    handedBack.screenName = handedBack.playerName = "LEAVER";
    Planner().AddBot(&handedBack);
    EXPECT_EQ(handedBack.screenName, "NoNameAI");
    EXPECT_EQ(handedBack.playerName, "LEAVER");
}

TEST_F(RoadWarriorPlanner, AReleasedBotsNameGoesBackToThePoolForTheCarHandedBack)
{
    // A player joins and takes a bot's car, then leaves and hands it back: with a name for every bot,
    // the car handed back is named again.
    Planner().AddName("Rust");
    Planner().AddName("Cinder");
    // Two bots use up both names. The pool is empty until the release returns one, so the car
    // handed back can only get that same name, and a name not returned would show up as
    // "NoNameAI".
    Bot(At(0));
    Bot(At(1));
    const int index = Planner().ReleaseBot();
    ASSERT_GE(index, 0);
    CRoadWarrior& car = *GetWorld()->roadWarriors[static_cast<std::size_t>(index)];
    const std::string released = car.screenName;
    // The joining player's name overwrites the bot's on the car, so the pool cannot get the name
    // back from the car later; it has to be returned at the release.
    car.screenName = car.playerName = "A PLAYER";
    Planner().AddBot(&car);
    EXPECT_EQ(car.screenName, released);
}

// A player who leaves hands its car back: one out of play is spawned at once, at the least used
// building as the spawn cycle would spawn it, ahead of the dead bots before it; one in play is driven
// on from where it stands. (The cars here have no model to come into play with: the played level
// shows the car in play, HostedSampleLevel.)
TEST_F(RoadWarriorPlanner, ACarAPlayerLeavesIsSpawnedAtOnce)
{
    const CSpawnPoint& building = Building(kSpawnPlain, "spawnpoint_light0", At(3));
    CRoadWarrior& waiting = Car(At(0));
    waiting.alive = false;
    // AddBot only enrols a dead car, whose spawned class stays -1 until a spawn cycle picks it.
    // ReturnBot enrols the car too but spawns it straight away if it is out of play.
    Planner().AddBot(&waiting);
    CRoadWarrior& leftOutOfPlay = Car(At(1));
    leftOutOfPlay.alive = false;
    Planner().ReturnBot(&leftOutOfPlay);
    EXPECT_EQ(Planner().GetSpawnedClass(&leftOutOfPlay), kVehicleClassLight) << "spawned at once";
    EXPECT_EQ(Planner().GetSpawnUseCount(&building), 1);
    EXPECT_EQ(Planner().GetSpawnedClass(&waiting), -1) << "a dead bot waits for the spawn cycle";
    EXPECT_EQ(Planner().GetBots().size(), 2u);

    CRoadWarrior& leftInPlay = Car(At(2));
    Planner().ReturnBot(&leftInPlay);
    EXPECT_EQ(Planner().GetSpawnUseCount(&building), 1) << "not spawned again";
    EXPECT_EQ(Planner().GetBots().size(), 3u);
}

// With three heavy cars counted, the choice is made in two draws. A first draw of 2 to 9 out of
// ten gives a light car. Only 0 or 1 lets the second draw decide, where 2 out of three gives a
// heavy one, so about one seed in fifteen expects a heavy car.
TEST_F(RoadWarriorPlanner, TheSpawnClassFollowsTheAllowedClassesAndTheHeavyLimit)
{
    GetWorld()->SetAvailableVehicles(kVehicleClassHeavy, true);
    for (int i = 0; i < 3; ++i) {
        Car(At(i), kVehicleClassHeavy);
        Planner().AddBot(GetWorld()->roadWarriors.back());
    }
    ASSERT_EQ(Planner().GetBotCount(kVehicleClassHeavy), 3);
    CRoadWarrior& dead = Car(At(4));
    dead.alive = false;
    Planner().AddBot(&dead);
    for (unsigned int seed = 1; seed <= 40; ++seed) {
        // The choice is the first draw of the step: replayed from the same seed.
        crt::SeedRandom(seed);
        const int limited = crt::Random() % 10;
        const int unlimited = crt::Random() % 3;
        const std::int32_t expected = limited > 1      ? kVehicleClassLight
                                      : unlimited == 2 ? kVehicleClassHeavy
                                                       : kVehicleClassLight;
        crt::SeedRandom(seed);
        // Three seconds make one spawn cycle. The cars have no model to come into play with, so
        // the same dead car is due again for the next seed.
        Planner().Update(3.0f);
        EXPECT_EQ(Planner().GetSpawnedClass(&dead), expected) << seed;
        // The count moves between 3 and 4 as the choice changes. Were the earlier choice not taken
        // back, it would climb with each heavy draw.
        EXPECT_EQ(Planner().GetBotCount(kVehicleClassHeavy), expected == kVehicleClassHeavy ? 4 : 3)
            << "a car that did not come into play is counted once";
    }
}

TEST_F(RoadWarriorPlanner, BotsSpawnAtTheLeastUsedBuildingCountedFromNone)
{
    const CSpawnPoint& west = Building(kSpawnMediumVehicles, "spawnpoint_medium0", At(1));
    const CSpawnPoint& east = Building(kSpawnPlain, "spawnpoint_light0", At(8));
    const CSpawnPoint& depot = Building(kSpawnFuelDepot, "spawnpoint_objective0", At(4));
    const CSpawnPoint& closed = Building(kSpawnHeavyVehicles, "spawnpoint_heavy0", At(5), false);
    CRoadWarrior& dead = Car(At(0));
    dead.alive = false;
    Planner().AddBot(&dead);
    EXPECT_EQ(Planner().GetSpawnUseCount(&west), 0);
    // Steps of 3 s over 12 s give four spawns of the same dead car. The least used building is
    // taken each time, so west and east end at two each, while the fuel depot and the closed
    // building are passed over.
    Run(12.0f, 3.0f);
    EXPECT_EQ(Planner().GetSpawnUseCount(&west), 2);
    EXPECT_EQ(Planner().GetSpawnUseCount(&east), 2);
    EXPECT_EQ(Planner().GetSpawnUseCount(&depot), 0);
    EXPECT_EQ(Planner().GetSpawnUseCount(&closed), 0);
}

// The first bot of a project carries it: when that bot dies the project fails, while the death of
// another one only shortens the list.
TEST_F(RoadWarriorPlanner, ADeadBotLeavesItsProjectAndTheKeptClassIsCountedDown)
{
    CAIMidRWEntity& leader = Bot(At(0), kVehicleClassHeavy);
    CAIMidRWEntity& escort = Bot(At(1));
    CRoadWarrior& heavy = *leader.GetVehicle();
    EXPECT_EQ(Planner().GetBotCount(kVehicleClassHeavy), 1);
    Project("Convoy", 60, kProjectPatrol,
            {GoTo(kActionTargetIdentityBot, kVehicleClassHeavy), GoTo(kActionTargetIdentityBot)});
    Project("Scout", 50, kProjectPatrol, {GoTo(kActionTargetIdentityBot)});
    Run(5.0f);
    ASSERT_TRUE(Find("Convoy").active);
    escort.GetVehicle()->alive = false;
    // The car is marked dead before the planner is told, the order that the rest of the test keeps
    // too.
    Planner().RemoveDeadVehicle(escort.GetVehicle());
    EXPECT_EQ(Find("Convoy").bots, std::vector<CAIMidRWEntity*>{&leader}) << "a dead bot leaves the list";
    EXPECT_TRUE(Find("Convoy").active);
    EXPECT_EQ(escort.GetVehicle()->GetName(), "DeadAI");
    // The escort comes back and joins the other project.
    escort.GetVehicle()->alive = true;
    // Convoy goes on with its leader alone, so the revived escort is free and the next cycle can
    // staff Scout with it.
    Run(5.0f);
    ASSERT_TRUE(Find("Scout").active);
    ASSERT_EQ(escort.GetProject(), &Find("Scout"));
    // The reset strips the class before the planner hears of the death.
    heavy.alive = false;
    // With the type already at -1 the planner cannot learn the class from the car. It has to count
    // down the class it noted earlier, or the heavy count would stay at 1 for good.
    heavy.vehicleType = -1;
    Planner().RemoveDeadVehicle(&heavy);
    EXPECT_EQ(Completed(), "-Convoy;");
    EXPECT_EQ(escort.GetProject(), &Find("Scout")) << "the failed project releases only its own bots";
    EXPECT_EQ(Planner().GetBotCount(kVehicleClassHeavy), 0);
    EXPECT_EQ(Planner().GetBotCount(kVehicleClassLight), 0) << "no class stripped by a reset counts as light";
}

// Release prefers a bot without a project, then the last of the list, and returns the index of the
// car, or -1 with no bots.
TEST_F(RoadWarriorPlanner, AReleasedBotLeavesItsProjectAndIsGone)
{
    EXPECT_EQ(Planner().ReleaseBot(), -1) << "no bots";
    CAIMidRWEntity& leader = Bot(At(0));
    Bot(At(1));
    Bot(At(2));
    Project("Pair", 50, kProjectPatrol, {GoTo(kActionTargetIdentityBot), GoTo(kActionTargetIdentityBot)});
    Run(5.0f);
    ASSERT_TRUE(Find("Pair").active);
    // This is a copy of the list, since the project's own list shrinks with the releases. The
    // pointers in it are good only until their bot is released.
    const std::vector<CAIMidRWEntity*> staff = Find("Pair").bots;
    EXPECT_EQ(Planner().ReleaseBot(), 2) << "the first bot without a project";
    const int escort = staff[1] == &leader ? 0 : staff[1]->GetVehicleIndex();
    const int last = Planner().GetBots().back()->GetVehicleIndex();
    EXPECT_EQ(Planner().ReleaseBot(), last) << "every bot busy: the last";
    EXPECT_EQ(Find("Pair").bots.size(), 1u) << "an escort leaves the list";
    EXPECT_TRUE(Find("Pair").active);
    EXPECT_GE(escort, 0);
    // Read before the release, which ends the bot.
    const int first = staff[0]->GetVehicleIndex();
    EXPECT_EQ(Planner().ReleaseBot(), first);
    EXPECT_EQ(Completed(), "-Pair;") << "the first bot's project fails";
    EXPECT_TRUE(Planner().GetBots().empty());
    EXPECT_EQ(GetWorld()->roadWarriors[2]->GetName(), "DeadAI");
}

TEST_F(RoadWarriorPlanner, AForgottenMissileReachesTheShootersOfDeadBotsToo)
{
    CAIMidRWEntity& bot = Bot(At(0), kVehicleClassMedium);
    CRoadWarrior& car = *bot.GetVehicle();
    Arm(car, 100);
    // The world holds a bare pointer to this local object, so the projectiles are cleared before
    // the test returns.
    CProjectile missile;
    missile.effectIndex = CProjectile::kKorvathMissile;
    missile.alive = true;
    missile.position = At(0) + Vec3(0, 0, 40);
    GetWorld()->projectiles.push_back(&missile);
    bot.GetShoot()->Update(0.0f);
    ASSERT_EQ(bot.GetShoot()->GetTargetKind(), kIdentityTargetMissile);
    car.alive = false;
    // The car is out of play but its shooter still points at the missile. Skipping dead cars here
    // would leave that pointer behind once the missile is gone.
    Planner().ForgetTarget(&missile);
    EXPECT_FALSE(bot.GetShoot()->HasTarget());
    EXPECT_EQ(bot.GetLastDestroyedKind(), kIdentityTargetMissile);
    GetWorld()->projectiles.clear();
}

// The event runs while the planner is busy with its projects, and it adds 40 more and changes
// priorities, even that of the project just completed. The planner must not rely on references or
// positions in its list across the call.
TEST_F(RoadWarriorPlanner, ACompletionEventMayCreateAndReprioritiseProjects)
{
    CallScriptFunction("SetAI", &m_manager);
    RunLua("function OnRWCompleteProjectSuccess(name) "
           "  for i = 1, 40 do gAI:CreateRWProject(name .. i, 0, 2) end "
           "  gAI:ModifyRWProjectPriority('Second', 7) gAI:ModifyRWProjectPriority('First', -100) "
           "  completed = completed .. '+' .. name .. ';' end");
    RunLua("function GetRWProjectPatrolTime() return 2 end");
    Restart();
    Bot(At(0));
    Bot(At(0));
    Project("First", 60, kProjectPatrol, {GoTo(kActionTargetIdentityBot)});
    Project("Second", 50, kProjectPatrol, {GoTo(kActionTargetIdentityBot)});
    Run(20.0f);
    EXPECT_NE(Completed().find("+First;"), std::string::npos) << Completed();
    EXPECT_NE(Completed().find("+Second;"), std::string::npos) << Completed();
    // Two projects at the start and 40 from each of two successes make 82. The added ones have
    // priority 0, so they never compete for the bots.
    EXPECT_GE(Planner().GetProjects().size(), 82u);
}

// The medium bot stands nearest to the heavy car but is not eligible, so the light bot at 7 is
// chosen over the one at 0. The flag on the heavy car is what keeps a second request from sending
// a second helper.
TEST_F(RoadWarriorPlanner, HelpGoesToTheNearestFreeLightBotOnceUntilCleared)
{
    CRoadWarrior& heavy = Car(At(5), kVehicleClassHeavy);
    CAIMidRWEntity& far = Bot(At(0));
    CAIMidRWEntity& near = Bot(At(7));
    Bot(At(6), kVehicleClassMedium);
    Planner().SendHelpToVehicle(&heavy);
    EXPECT_TRUE(near.IsHelping());
    EXPECT_FALSE(far.IsHelping());
    EXPECT_TRUE(heavy.helpRequested);
    Planner().SendHelpToVehicle(&heavy);
    EXPECT_FALSE(far.IsHelping()) << "help is sent once";
    near.GetVehicle()->alive = false;
    Planner().RemoveDeadVehicle(near.GetVehicle());
    EXPECT_FALSE(heavy.helpRequested) << "the helper's death lets it ask again";
    // The other light bot is now dead and only the medium one is left, so the request finds nobody
    // and must not leave the flag set.
    far.GetVehicle()->alive = false;
    Planner().SendHelpToVehicle(&heavy);
    EXPECT_FALSE(heavy.helpRequested) << "no free light bot: it may ask again";
}

}  // namespace
}  // namespace gd
