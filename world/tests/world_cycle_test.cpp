/*
 * Steps a level frame by frame and checks what a frame sends, counts and draws. The first half
 * calls Update on a world whose groups hold small logging entities, so the order and content of
 * the messages become plain vectors to compare. The second half calls Render and reads the result
 * back from the engine's render states, the recorded debug lines and a recording HUD painter.
 * Networks, HUD worlds and gib managers are installed by pointer, so a test that installs a local
 * one takes it out again before it ends.
 */
#include "base/config_calls.h"
#include "base/profiler.h"
#include "engine/core/bounding_box.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/world/world.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/effects/effect_records.h"
#include "presentation/effects/lens_flare.h"
#include "presentation/effects/skybox.h"
#include "presentation/tests/hud_recorder.h"
#include "skel/shell_services.h"
#include "world/gib_manager.h"
#include "world/projectile.h"
#include "world/tests/level_world_fixture.h"
#include "world/tests/vehicle_test_fixture.h"
#include "world/world_ai.h"
#include "world/world_cameras.h"
#include "world/world_frame_rate.h"
#include "world/world_hud.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gd {

namespace {

// Logs the messages it is handed by id.
class CMessageLog : public CEntity {
public:
    CMessageLog(std::string tag, std::vector<std::string>* log) : m_tag(std::move(tag)), m_log(log) {}
    bool HandleMessage(const SMessage& message) override
    {
        // An entry is the tag followed by the id: message 9 arriving at the vehicle group's log is
        // written as "v9".
        m_log->push_back(m_tag + std::to_string(message.iId));
        return true;
    }

private:
    std::string m_tag;
    std::vector<std::string>* m_log;
};

// Keeps the point of view that the level-of-detail and shadow messages carry.
class CViewPointLog : public CEntity {
public:
    bool HandleMessage(const SMessage& message) override
    {
        // The view point is copied out, so the record does not depend on how long the sender keeps
        // it. A null argument is stored as an empty optional, which differs from having no entry
        // at all: that means the message never came.
        if (message.iId == kMsgLevelOfDetail || message.iId == kMsgShadows) {
            const auto* seen = static_cast<const SViewPoint*>(message.ObjectArgument());
            seenFrom[message.iId] = seen ? std::optional<SViewPoint>(*seen) : std::nullopt;
        }
        return true;
    }
    // Keyed by message id, so a size of 2 means that both messages have arrived at least once.
    std::map<int, std::optional<SViewPoint>> seenFrom;
};

// Counts the planning frames and the planning time handed over.
class CPlanningLog : public CWorldAI {
public:
    // Keeps the time handed over instead of planning, so the vector's size is the number of
    // planning frames.
    void RunPlanningFrame(float dt, bool, bool) override { plannedTimes.push_back(dt); }
    std::vector<float> plannedTimes;
};

// The vehicle fixture's level with a logging entity under the spawn-point, dynamic and vehicle groups.
class WorldCycle : public VehicleTest {
protected:
    // The base fixture goes first because it provides m_world. The logs join their groups last,
    // once the world hangs under m_game.
    void SetUp() override
    {
        VehicleTest::SetUp();
        SetWorldAI(&m_ai);
        // The game holds the world in its tree; messages to the world reach only an attached one.
        m_world->Attach(&m_game);
        m_world->AddToGroup(kGroupSpawnPoints, &m_spawnLog);
        m_world->AddToGroup(kGroupDynamic, &m_dynamicLog);
        m_world->AddToGroup(kGroupVehicles, &m_vehicleLog);
    }
    void TearDown() override
    {
        // Undone in the reverse direction: the logs leave the groups, then the world leaves
        // m_game, so no tree link to a member of this test object is left when it is destroyed.
        m_spawnLog.Detach();
        m_dynamicLog.Detach();
        m_vehicleLog.Detach();
        m_world->running = false;
        m_world->Detach();
        SetWorldAI(nullptr);
        VehicleTest::TearDown();
    }

    // Shared by the three logs, so its order is the order of arrival across groups. It is declared
    // ahead of them and therefore outlives them.
    std::vector<std::string> m_log;
    CMessageLog m_spawnLog{"s", &m_log};
    CMessageLog m_dynamicLog{"d", &m_log};
    CMessageLog m_vehicleLog{"v", &m_log};
    CPlanningLog m_ai;
    CEntity m_game;
};

TEST_F(WorldCycle, AStoppedLevelOnlyCountsItsTimeAndNonPositiveFramesCountAsSixteenMilliseconds)
{
    m_world->running = false;
    // Counted from 0: the time an earlier level left behind would round the differences.
    m_world->spawnTime = 0.0f;
    // The three frames add 0.016, 0.016 and 0.5 seconds. The level is stopped, yet its time goes
    // on; only the messages and the planning are left out, as the two empty logs show.
    for (const float dt : {0.0f, -1.0f, 0.5f}) {
        const float before = m_world->spawnTime;
        m_world->Update(dt);
        EXPECT_FLOAT_EQ(m_world->spawnTime - before, dt > 0.0f ? dt : 0.016f) << dt;
    }
    EXPECT_TRUE(m_log.empty());
    EXPECT_TRUE(m_ai.plannedTimes.empty());
}

TEST_F(WorldCycle, LevelOfDetailAndShadowsLookFromTheCurrentViewsEye)
{
    CViewPointLog log;
    m_world->AddToGroup(kGroupVehicles, &log);
    m_world->running = true;
    GetCameraManager()->AddView(Vec3());
    CCameraEntity* view = GetCameraManager()->GetCurrentView();
    ASSERT_NE(view, nullptr);
    view->vPosition = Vec3(1.0f, 2.0f, 3.0f);
    view->vViewDirection = Vec3(0.0f, 0.0f, 1.0f);
    // The two messages need not come in the first frame, so frames of 0.2 s run until both are
    // recorded. The limit of 20 turns a message that never comes into a failed assertion instead
    // of an endless loop.
    for (int frame = 0; frame < 20 && log.seenFrom.size() < 2; ++frame) {
        m_world->Update(0.2f);
    }
    // Removed ahead of the assertions, so a failing one does not leave the view behind; the second
    // half also needs the manager to be without a view.
    GetCameraManager()->Clear();
    for (const int id : {kMsgLevelOfDetail, kMsgShadows}) {
        ASSERT_TRUE(log.seenFrom.count(id)) << id;
        ASSERT_TRUE(log.seenFrom[id].has_value()) << id;
        const SViewPoint& seen = *log.seenFrom[id];
        EXPECT_EQ(std::vector<float>({seen.position.x, seen.position.y, seen.position.z}),
                  std::vector<float>({1.0f, 2.0f, 3.0f}))
            << id;
        EXPECT_EQ(std::vector<float>({seen.direction.x, seen.direction.y, seen.direction.z}),
                  std::vector<float>({0.0f, 0.0f, 1.0f}))
            << id;
    }

    // Emptied so that the loop waits for two new messages and cannot pass on the view points of
    // the first half.
    log.seenFrom.clear();
    for (int frame = 0; frame < 20 && log.seenFrom.size() < 2; ++frame) {
        m_world->Update(0.2f);
    }
    // Has to hold before the look-up below: operator[] would insert an empty optional for a
    // missing id, and a message that never came would pass as one sent without an eye.
    ASSERT_EQ(log.seenFrom.size(), 2u);
    EXPECT_FALSE(log.seenFrom[kMsgLevelOfDetail].has_value()) << "no view, no eye";
    // The log is a local, so it must leave the vehicle group before it is destroyed.
    log.Detach();
}

TEST_F(WorldCycle, TheRadarFollowsTheLiveEntityOfTheCurrentView)
{
    CWorldHud hudWorld;
    SetHudWorld(&hudWorld);
    CRoadWarrior& car = SpawnCar(Vec3(320, 0, 480));
    m_world->running = true;
    CCameraManager& cameras = *GetCameraManager();
    cameras.AddVehicleView(&car);
    // Half a second of frames. The tolerance of 1 below leaves room for the car to shift slightly
    // while the world runs.
    for (int frame = 0; frame < 10; ++frame) {
        m_world->Update(0.05f);
    }
    EXPECT_NEAR(m_world->hud.GetViewerX(), 320.0f, 1.0f);
    EXPECT_NEAR(m_world->hud.GetViewerZ(), 480.0f, 1.0f);

    // The dead car is also moved far away. A radar that still followed it would read 900, so
    // staying near 320 shows that the last live position was kept.
    car.alive = false;
    car.position = Vec3(900, 0, 900);
    for (int frame = 0; frame < 10; ++frame) {
        m_world->Update(0.05f);
    }
    cameras.Clear();
    // hudWorld is a local, so the global pointer to it is cleared before the test returns.
    SetHudWorld(nullptr);
    EXPECT_NEAR(m_world->hud.GetViewerX(), 320.0f, 1.0f) << "no radar around a dead car";
}

TEST_F(WorldCycle, ARunningFrameSendsItsMessagesInOrder)
{
    m_world->running = true;
    m_world->Update(0.2f);
    // Group 4 is ahead of the dynamic group's own log in its children.
    const std::vector<std::string> drive{"v9", "d9", "v11", "d11"};
    // Stops the test when fewer than four messages came, since the iterators at begin() + 4 below
    // would then run past the end.
    ASSERT_GE(m_log.size(), drive.size());
    // Messages 9 and 11 go to the dynamic group's subtree alone, which is why the spawn-point log
    // has no entry among these four.
    EXPECT_EQ(std::vector<std::string>(m_log.begin(), m_log.begin() + 4), drive);
    std::vector<std::string> after(m_log.begin() + 4, m_log.end());
    // The rest depends on whether the physics stepped in this frame. Without a step, message 4
    // comes first and message 16 last, both to all three logs; with a step both are left out.
    // Message 12 reaches only the vehicles. Where all three logs are reached, "s" leads because
    // the static subtree is visited ahead of the dynamic one.
    const std::vector<std::string> expected =
        m_physics->SteppedThisFrame() ? std::vector<std::string>{"v12", "s13", "v13", "d13", "s14", "v14", "d14"}
                                      : std::vector<std::string>{"s4",  "v4",  "d4",  "v12", "s13", "v13", "d13",
                                                                 "s14", "v14", "d14", "s16", "v16", "d16"};
    EXPECT_EQ(after, expected);
}

TEST_F(WorldCycle, OnlyAnAuthorityPlansAndOnlyOnFramesWithoutAPhysicsStep)
{
    m_world->running = true;
    m_network.authority = false;
    // Six frames as a client leave no plan, but their time keeps adding up, which the last check
    // of this test relies on.
    for (int i = 0; i < 6; ++i) {
        m_world->Update(kDt);
    }
    EXPECT_TRUE(m_ai.plannedTimes.empty()) << "a client never plans";

    m_network.authority = true;
    // Counts the frames in which the physics did not step; each of them must have given exactly
    // one plan.
    int unstepped = 0;
    for (int i = 0; i < 6; ++i) {
        m_world->Update(kDt);
        unstepped += m_physics->SteppedThisFrame() ? 0 : 1;
    }
    EXPECT_EQ(static_cast<int>(m_ai.plannedTimes.size()), unstepped);
    // Guards front() and also rules out the hollow case where all six frames stepped and both
    // counts were 0.
    ASSERT_FALSE(m_ai.plannedTimes.empty());
    EXPECT_GT(m_ai.plannedTimes.front(), kDt) << "the client frames' time was kept for the first plan";
}

TEST_F(WorldCycle, AStalledFrameMovesACarsControlsOnlyForTheTimeThePhysicsPlays)
{
    // A 0.4 s frame is played as 0.1 s by the physics: the controls of a car that coasts or accelerates
    // must not run on for the rest, or a coasting car is thrown into reverse and a bot's throttle rule
    // overshoots on every long frame.
    m_world->running = true;
    CRoadWarrior& car = SpawnCar(Vec3(320.0f, kGround + 1.0f, 320.0f));
    // Puts the car in the dynamic subtree, so the frame's messages to that group reach it.
    m_world->AddToGroup(kGroupDynamic, &car);
    struct Case {
        bool forward;
        float throttle;
    };
    // Each case plays two frames from the same starting throttle, one of 0.1 s and one of 0.4 s.
    // Equal results mean that the longer frame moved the controls by no more than a tenth of a
    // second.
    for (const Case c : {Case{true, 0.3f}, Case{false, 0.5f}}) {
        car.forward = c.forward;
        car.throttle = c.throttle;
        m_world->Update(0.1f);
        const float afterTenth = car.throttle;
        // Without this, controls that never moved would satisfy the comparison below as well.
        ASSERT_NE(afterTenth, c.throttle) << "the controls moved";
        car.throttle = c.throttle;
        m_world->Update(0.4f);
        EXPECT_FLOAT_EQ(car.throttle, afterTenth) << (c.forward ? "accelerating" : "coasting");
    }
    car.Detach();
}

// Counts the counter broadcasts.
class CCounterNetwork : public CRecordingNetwork {
public:
    void SendMissionCounters() override { ++broadcasts; }
    void SendMissionCountersTo(const netlib::SPeerId& peer) override { joined.push_back(peer); }
    int broadcasts = 0;
    std::vector<netlib::SPeerId> joined;
};

TEST_F(WorldCycle, MissionCountersAreBroadcastFirstThenAtMostTenTimesASecondAndGoToAJoiningPeer)
{
    CCounterNetwork network;
    network.networked = true;
    // Takes the place of the fixture's m_network until the last line of the test, which puts that
    // back before this local is destroyed.
    SetWorldNetwork(&network);
    m_world->running = true;
    // The first running frame broadcasts at once, without waiting for a tenth of a second to pass.
    m_world->Update(0.01f);
    EXPECT_EQ(network.broadcasts, 1);
    // Ten frames of 0.01 s bring the time since that broadcast to about 0.1 s, which is not yet
    // enough. The eleventh makes it 0.11 s and sends the second one.
    for (int i = 0; i < 10; ++i) {
        m_world->Update(0.01f);
    }
    EXPECT_EQ(network.broadcasts, 1) << "a tenth of a second is not more than a tenth";
    m_world->Update(0.01f);
    EXPECT_EQ(network.broadcasts, 2);

    netlib::SPeerId peer{0x0100007f, 6005, 0};
    const SMessageArg peerArgument = SMessageArg::InitPeerId(&peer);
    // The message goes straight to the world, not through a frame, so the unchanged broadcast
    // count shows that the joining peer was served on its own.
    EXPECT_TRUE(m_world->HandleMessage(SMessage{kMsgFullStateToPeer, &peerArgument, nullptr}));
    ASSERT_EQ(network.joined.size(), 1u);
    EXPECT_TRUE(network.joined[0] == peer) << "a joining peer gets the counters of its own";
    EXPECT_EQ(network.broadcasts, 2);
    SetWorldNetwork(&m_network);
}

// On the sound message, late in the frame, notes how many projectiles the world still lists.
class CProjectileCount : public CEntity {
public:
    bool HandleMessage(const SMessage& message) override
    {
        if (message.iId == kMsgSoundPositions) {
            // Reads the list while the frame is still running, which a check after Update could
            // not do.
            listed.push_back(GetWorld()->projectiles.size());
        }
        return true;
    }
    std::vector<std::size_t> listed;
};

TEST_F(WorldCycle, AProjectileThatDiedStaysThroughTheFramesMessagesAndIsGoneBeforeTheNext)
{
    auto* live = new CProjectile();
    live->alive = true;
    // Left as constructed: a new projectile is not alive until it is told to be, so this one
    // counts as dead from the start.
    auto* dead = new CProjectile();
    auto* later = new CProjectile();
    later->alive = true;
    m_world->projectiles = {dead, live, later};
    CProjectileCount count;
    m_world->AddToGroup(kGroupSpawnPoints, &count);
    m_world->running = true;

    m_world->Update(kDt);
    // The single entry of 3 shows that the dead projectile was still listed when the sound message
    // went out. The list checked next has already lost it.
    EXPECT_EQ(count.listed, std::vector<std::size_t>{3});
    EXPECT_EQ(m_world->projectiles, (std::list<CProjectile*>{live, later})) << "the live ones keep their order";

    later->alive = false;
    m_world->Update(kDt);
    EXPECT_EQ(m_world->projectiles, std::list<CProjectile*>{live});
    count.Detach();
}

TEST_F(WorldCycle, AFrameMovesEffectsAndGibsInsideItsProfiledSections)
{
    CGibManager gibs;
    m_world->gibs = &gibs;
    SGibInfo piece;
    // Lasts one and a half frames: half a frame is left after the first Update, and the second
    // uses it up. Ageing in only one of the two frames would leave the piece in the list.
    piece.time = 1.5f * kDt;
    piece.mass = 1.0f;
    piece.radius = 0.5f;
    gibs.SpawnGib(piece, Vec3(0.0f, 50.0f, 0.0f), nullptr);
    ASSERT_EQ(gibs.GetGibs().size(), 1u);
    const std::int32_t effectFrame = GetEffectManager()->GetFrameCounter();
    const char* const sections[] = {"Update Effects", "Sound Position updates", "Update Shadows"};
    // The call counts run on from earlier frames, so they are noted here and only the growth by 2
    // is checked.
    std::vector<int> before;
    for (const char* section : sections) {
        before.push_back(GetProfiler().GetCallCount(section));
    }
    m_world->running = true;
    m_world->Update(kDt);
    m_world->Update(kDt);
    // The counter runs from 1 to kFrameCycle and then starts again at 1. From kFrameCycle - 1 two
    // steps lead over kFrameCycle to 1, and the formula gives kFrameCycle % kFrameCycle + 1 = 1.
    EXPECT_EQ(GetEffectManager()->GetFrameCounter(), (effectFrame + 1) % CEffectManager::kFrameCycle + 1)
        << "two effect frames";
    EXPECT_TRUE(gibs.GetGibs().empty()) << "aged by both frames";
    for (std::size_t i = 0; i < std::size(sections); ++i) {
        EXPECT_EQ(GetProfiler().GetCallCount(sections[i]), before[i] + 2) << sections[i];
    }
    // The manager is a local, so the world must not keep its address.
    m_world->gibs = nullptr;
}

struct SPrintedLine {
    std::string text;
    std::int32_t column, row, flags;
    bool operator==(const SPrintedLine& other) const
    {
        return text == other.text && column == other.column && row == other.row && flags == other.flags;
    }
};

// RecordLine is given no context argument, so it collects into this variable. It has to be cleared
// before each picture whose lines are compared.
std::vector<SPrintedLine> g_printed;

void RecordLine(const char* text, std::int32_t column, std::int32_t row, std::int32_t flags)
{
    g_printed.push_back({text, column, row, flags});
}

// A picture of the world through the view camera, with the level's scenery, a level fog colour and
// the debug lines recorded.
class WorldPicture : public test::LevelWorldTest {
protected:
    // The engine world, the camera world and the screen size are in place before the view is
    // added, and the printer and frame-rate hooks come last.
    void SetUp() override
    {
        test::LevelWorldTest::SetUp();
        m_world = GetWorld();
        // A placed view of an empty level world draws the pictures.
        const ox::BoundingBox box{{100.0f, 100.0f, 100.0f}, {-100.0f, -100.0f, -100.0f}};
        m_world->engineWorld = ox::WorldCreate(&box);
        ASSERT_NE(m_world->engineWorld, nullptr);
        SetCameraWorld(&m_cameraWorld);
        // A screen as small as the test's window.
        m_configCalls = DefaultConfigCalls();
        // For other names it returns false and leaves the output untouched.
        m_configCalls.getElementInt = [](const std::string& name, int& out) {
            const bool known = name == "screenWidth" || name == "screenHeight";
            if (known) {
                out = name == "screenWidth" ? 64 : 48;
            }
            return known;
        };
        SetConfigCalls(&m_configCalls);
        GetCameraManager()->AddView(Vec3());
        ASSERT_NE(GetCameraManager()->GetViewCamera(), nullptr);
        m_world->skybox = &m_sky;
        m_world->levelBounds.fogColour = 0x102030u;
        m_previousPrinter = SetProfilerLinePrinter(&RecordLine);
        SetFramesPerSecondCall([] { return s_framesPerSecond; });
        g_printed.clear();
    }
    // Runs even when an assertion in SetUp stopped it halfway, hence the test for an engine world.
    // The cameras are cleared and the camera world unset before that engine world is destroyed.
    void TearDown() override
    {
        SetFramesPerSecondCall(nullptr);
        SetProfilerLinePrinter(m_previousPrinter);
        m_world->skybox = nullptr;
        m_world->showFrameRate = false;
        m_world->hud.ClearMessages();
        GetCameraManager()->Clear();
        SetCameraWorld(nullptr);
        SetConfigCalls(nullptr);
        if (m_world->engineWorld) {
            ox::WorldDestroy(m_world->engineWorld);
            m_world->engineWorld = nullptr;
        }
        test::LevelWorldTest::TearDown();
    }

    static std::uintptr_t RenderState(ox::EngineRenderState state)
    {
        // Starts at 0, so a state that the device does not write reads as 0.
        std::uintptr_t value = 0;
        ox::engineInstance->deviceRecord.getRenderState(state, &value);
        return value;
    }

    // Static because the frame-rate call is a lambda without captures and can reach nothing of the
    // test object.
    static inline int s_framesPerSecond = 0;
    CWorldEntity* m_world = nullptr;
    CWorldCameras m_cameraWorld;
    SConfigCalls m_configCalls;
    CSkybox m_sky;
    ProfilerLinePrinter m_previousPrinter = nullptr;
};

TEST_F(WorldPicture, ThePictureDrawsTheSceneryTheShadowPassAndTheEffectsUnderTheLevelsFog)
{
    // Only the shadow pass sets these: the last stencil function and cull mode it leaves.
    ox::engineInstance->deviceRecord.setRenderState(ox::kEngineStateStencilFunction, nullptr);
    ox::engineInstance->deviceRecord.setRenderState(ox::kEngineStateCullMode, nullptr);
    m_world->volumeShadows = true;
    // The stencil function and cull mode were set to 0, so the 2 read from both can only come from
    // this picture. Stencilling itself must be off again at the end, while the fog keeps the
    // level's colour.
    m_world->Render(1.0f);
    EXPECT_EQ(RenderState(ox::kEngineStateStencilFunction), 2u);
    EXPECT_EQ(RenderState(ox::kEngineStateCullMode), 2u);
    EXPECT_EQ(RenderState(ox::kEngineStateStencilEnable), 0u);
    EXPECT_EQ(RenderState(ox::kEngineStateFogEnable), 1u);
    EXPECT_EQ(RenderState(ox::kEngineStateFogColour), 0x102030u);
    EXPECT_EQ(RenderState(ox::kEngineStateTextureFilter), 6u);

    ox::engineInstance->deviceRecord.setRenderState(ox::kEngineStateStencilFunction, nullptr);
    m_world->volumeShadows = false;
    m_world->Render(1.0f);
    EXPECT_EQ(RenderState(ox::kEngineStateStencilFunction), 0u) << "no shadow pass without shadows";
}

TEST_F(WorldPicture, TheFrameRateLineShowsUpToSixtyAtTheTopLeft)
{
    const struct {
        bool shown;
        int framesPerSecond;
        const char* line;  // none when not shown
    } cases[] = {{true, 75, "FPS: 060"}, {true, 7, "FPS: 007"}, {false, 30, nullptr}};
    for (const auto& c : cases) {
        m_world->showFrameRate = c.shown;
        s_framesPerSecond = c.framesPerSecond;
        g_printed.clear();
        m_world->Render(1.0f);
        const std::vector<SPrintedLine> expected =
            c.line ? std::vector<SPrintedLine>{{c.line, 0, 0, kShellTextLeft | kShellTextTop}}
                   : std::vector<SPrintedLine>{};
        EXPECT_EQ(g_printed, expected) << c.framesPerSecond;
    }
}

TEST_F(WorldPicture, TheHudDrawsOnlyInAFollowingViewWithTheRoadWarriorItFollows)
{
    test::CHudRecorder recorder;
    m_world->hud.SetPainter(&recorder);
    CWorldHud hudWorld;
    SetHudWorld(&hudWorld);
    m_world->hud.LoadResources();
    m_world->hud.LoadTextures();
    // Gives the HUD an event text to draw, so its font shows below whether the HUD was drawn at
    // all.
    m_world->hud.AddMessage("Depot captured");
    m_world->CreateRoadWarriors(2);
    m_world->localVehicle = m_world->roadWarriors[0];
    CEntity tank;
    CCameraManager& cameras = *GetCameraManager();
    // Only the tank is given a view here; the two cars are expected to have theirs once
    // CreateRoadWarriors has run.
    cameras.AddKorvathView(&tank);
    ASSERT_FALSE(cameras.CurrentViewFollows(m_world->localVehicle)) << "the fixture's placed view is current";
    const struct {
        const char* name;
        CEntity* selected;  // the current view follows it; none keeps the placed view
        bool drawn;
        bool roadWarrior;  // the car's own panel: its ammunition count
        bool crosshair;
    } cases[] = {
        {"a placed view, though a local vehicle exists", nullptr, false, false, false},
        {"another road warrior's view", m_world->roadWarriors[1], true, true, false},
        {"the tank's view", &tank, true, false, false},
        {"the local vehicle's view", m_world->roadWarriors[0], true, true, true},
    };
    for (const auto& c : cases) {
        if (c.selected) {
            ASSERT_TRUE(cameras.SelectViewOfEntity(c.selected)) << c.name;
        }
        recorder.Clear();
        // The overlay count is reset by itself, so that each case counts just its own picture.
        recorder.overlays = 0;
        m_world->Render(1.0f);
        EXPECT_EQ(recorder.overlays, c.drawn ? 1 : 0) << c.name;
        EXPECT_EQ(recorder.TextsIn("gunship12").empty(), !c.drawn) << c.name << ": the event message";
        EXPECT_EQ(recorder.TextsIn("sypher").size(), c.roadWarrior ? 1u : 0u) << c.name;
        EXPECT_EQ(recorder.QuadsOf("crosshair.png").size(), c.crosshair ? 1u : 0u) << c.name;
    }
    m_world->hud.ReleaseResources();
    m_world->hud.SetPainter(nullptr);
    SetHudWorld(nullptr);
    // The views go first, so none follows a car that is deleted below or the local tank.
    cameras.Clear();
    for (CRoadWarrior* car : m_world->roadWarriors) {
        delete car;
    }
    m_world->roadWarriors.clear();
    // The cars were deleted through roadWarriors, so this list and localVehicle are only emptied
    // of their pointers and nothing is deleted twice.
    m_world->vehicles.clear();
    m_world->localVehicle = nullptr;
}

}  // namespace

}  // namespace gd
