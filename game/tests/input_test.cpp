/*
 * Drives CInput with a scripted keyboard and mouse and a fake clock, and checks what it passes on
 * to the rest of the game. A test sets the device state, Poll sends one update message, and the
 * recording neighbours write the calls they receive into one shared log. Because the log is
 * shared, a comparison also checks the order of calls between different neighbours, such as the
 * menus being asked before the vehicle acts. TakeLog empties the log, so an expectation covers
 * just what happened since the last take. The neighbours are reached through global pointers,
 * which the fixture sets and clears again.
 */
#include "game/input.h"

#include "base/input_neighbours.h"
#include "base/profiler.h"
#include "game/game_wiring.h"
#include "platform/dinput/tests/scripted_device_source.h"
#include "platform/win32/scan_codes.h"
#include "platform/win32/tests/fake_counter_clock.h"
#include "script/script_call.h"
#include "script/scripting.h"
#include "script/tests/script_test_folder.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gd {

namespace {

// Scan codes of the default bindings and of keys the tests press.
constexpr int kEsc = 1;
constexpr int kTab = 15;
constexpr int kW = 17;
constexpr int kA = 30;
constexpr int kS = 31;
constexpr int kD = 32;
constexpr int kG = 34;
constexpr int kK = 37;
constexpr int kSpace = 57;
constexpr int kF1 = 59;
constexpr int kF9 = 67;
constexpr int kUnbound = 45;  // X

// Every neighbour writes what it was asked into one log, in order; mouse motion, sent on every
// poll, is kept apart.
struct SLog {
    std::vector<std::string> entries;
    void Add(const std::string& entry) { entries.push_back(entry); }
};

// Stands in for the menus, which get each message before the game does. The test chooses through
// consume whether they keep it, and separately through open whether they count as open, because
// the input asks for both.
class CRecordingMenus : public CInputMenus {
public:
    explicit CRecordingMenus(SLog& log) : m_log(log) {}
    bool HandleInputMessage(const SMessage& message) override
    {
        if (message.iId == kMsgMouseMoved) {
            float x = 0.0f;
            float y = 0.0f;
            message.pArg1->GetPair(&x, &y);
            moves.push_back({x, y});
            cursor.first += x;
            cursor.second += y;
        } else {
            m_log.Add("menu " + std::to_string(message.iId) + " " + std::to_string(message.pArg1->GetInt()));
            // Keeping the cursor position with the message shows whether motion from the same read
            // had already arrived when the button was reported.
            buttonsAt.push_back({message.iId, cursor});
        }
        // True tells the input that the menus took the message, so neither the bound action nor a
        // developer key may follow from it.
        return consume;
    }
    bool AreOpen() const override { return open; }
    void OpenSpawnMenu() override { m_log.Add("spawn menu"); }

    bool consume = false;
    bool open = false;
    std::vector<std::pair<float, float>> moves;
    // The sum of the moves, as the menus' cursor follows them, and where it stood at each other message.
    std::pair<float, float> cursor{0.0f, 0.0f};
    std::vector<std::pair<std::int32_t, std::pair<float, float>>> buttonsAt;

private:
    SLog& m_log;
};

// Logs each control as its name and then 1 for pressed or 0 for released. Steering puts the amount
// in between: "steer- 1 0" is an amount of 1, released.
class CRecordingVehicle : public CInputVehicle {
public:
    explicit CRecordingVehicle(SLog& log) : m_log(log) {}
    void SetForward(bool pressed) override { Add("forward", pressed); }
    void SetStop(bool pressed) override { Add("stop", pressed); }
    void SetSteerNegative(bool pressed, float amount) override { Add("steer- " + Amount(amount), pressed); }
    void SetSteerPositive(bool pressed, float amount) override { Add("steer+ " + Amount(amount), pressed); }
    void SetFireButton(bool pressed) override { Add("fire", pressed); }
    void SetEquipment(bool pressed) override { Add("equipment", pressed); }
    void SetTurbo(bool pressed) override { Add("turbo", pressed); }
    void Suicide() override { m_log.Add("suicide"); }
    // Overwrites the last value instead of adding to it, so a test sees exactly what the latest
    // call passed. An unchanged value can therefore also mean that no call came.
    void SetAimMovement(float x, float y) override { aim = {x, y}; }

    std::pair<float, float> aim{0.0f, 0.0f};

private:
    // The cast drops the fraction, so an amount of 0.5 would be logged as 0.
    static std::string Amount(float amount) { return std::to_string(static_cast<int>(amount)); }
    void Add(const std::string& what, bool pressed) { m_log.Add(what + (pressed ? " 1" : " 0")); }
    SLog& m_log;
};

// Answers the input's questions from public fields, so a test can take away the vehicle or the
// level, or choose the time since death, between two polls.
class CRecordingWorld : public CInputWorld {
public:
    CRecordingWorld(SLog& log, CInputVehicle* vehicle) : vehicle(vehicle), m_log(log) {}
    bool HasLevel() const override { return hasLevel; }
    CInputVehicle* GetLocalVehicle() override { return vehicle; }
    float GetTimeSinceDeath() const override { return timeSinceDeath; }
    void ClearHudMessage() override { m_log.Add("hud clear"); }
    void SetShowMap(bool show) override { m_log.Add(show ? "map 1" : "map 0"); }
    void ToggleDebugDisplay() override { m_log.Add("world debug"); }

    CInputVehicle* vehicle;
    bool hasLevel = false;
    float timeSinceDeath = 0.0f;

private:
    SLog& m_log;
};

class CRecordingCameras : public CInputCameras {
public:
    explicit CRecordingCameras(SLog& log) : m_log(log) {}
    void SelectPreviousView() override { m_log.Add("camera previous"); }
    void SelectNextView() override { m_log.Add("camera next"); }
    // Only the call is logged, not which vehicle it was given.
    void SelectViewOfVehicle(CInputVehicle* /*vehicle*/) override { m_log.Add("camera vehicle"); }

private:
    SLog& m_log;
};

class CRecordingAIDebug : public CInputAIDebug {
public:
    explicit CRecordingAIDebug(SLog& log) : m_log(log) {}
    void ToggleRoadWarriorLines() override { m_log.Add("ai road warrior lines"); }
    void ToggleKorvathLines() override { m_log.Add("ai korvath lines"); }

private:
    SLog& m_log;
};

class CRecordingMultiplayer : public CInputMultiplayer {
public:
    explicit CRecordingMultiplayer(SLog& log) : m_log(log) {}
    void CycleStatisticsMode() override { m_log.Add("statistics mode"); }
    void SelectNextPeer() override { m_log.Add("next peer"); }

private:
    SLog& m_log;
};

// A run folder with the game's scripts and options, the default bindings, a clock ~194 days after
// boot (where a float of the absolute time is a second off), a scripted keyboard and mouse, and
// recording neighbours with a local vehicle. The input is initialised and has polled once.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.CopyGameScripts();
        m_folder.Write("scripts/Objectives.lua",
                       "shownObjectives = 0\n"
                       "function ShowCurrentObjectives() shownObjectives = shownObjectives + 1 end\n");
        // The wiring fills in the real neighbours, so it has to come before the recording ones are
        // assigned below, or it would replace them.
        InstallGameWiring();
        ASSERT_TRUE(GetScripting().Init());
        ASSERT_TRUE(GetScripting().LoadScript("./scripts/Objectives.lua"));
        ASSERT_TRUE(m_config.LoadConfig());
        m_config.SetDefaultBindings();
        // Advance takes a difference, so subtracting Now gives the same reading wherever the clock
        // started. The reading is 16777216.9 seconds, just above 2^24, where neighbouring floats
        // lie 2 seconds apart.
        m_clock.Advance(16777216900LL - m_clock.Now());
        GetInputNeighbours() = {&m_menus, &m_world, &m_cameras, &m_aiDebug, &m_multiplayer};
        StartInput();
    }
    // The global pointers lead to members of this fixture. They are cleared while those members
    // still exist, so that nothing outside the fixture is left holding pointers to destroyed
    // objects.
    void TearDown() override { GetInputNeighbours() = {}; }

    // Tests call this again after changing an option, so that a new input is initialised with it.
    // The new input is built before the assignment destroys the old one. A failed ASSERT here
    // leaves only this function, not the calling test.
    void StartInput()
    {
        m_input = std::make_unique<CInput>(m_timer);
        ASSERT_TRUE(m_input->Init(&m_config));
        // Uses up the first poll, which comes at once whatever the frame time, so that later polls
        // follow the normal pacing.
        Poll();
    }

    // One update message of the frame time; 1/30 s always polls.
    void Poll(float dt = 1.0f / 30.0f)
    {
        SMessageArg argument = SMessageArg::InitFloat(&dt);
        SMessage message;
        message.iId = kMsgUpdate;
        message.pArg1 = &argument;
        // An update counts as handled even when too little time has built up to read the devices:
        // the updates of 1/240 s pass this check as well.
        EXPECT_TRUE(m_input->HandleMessage(message));
    }

    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> entries;
        entries.swap(m_log.entries);
        return entries;
    }

    // Polls once for each change, so that press and release are reported in separate polls.
    void Tap(int key)
    {
        m_devices.SetKey(key, true);
        Poll();
        m_devices.SetKey(key, false);
        Poll();
    }

    ScriptTestFolder m_folder;
    win32::testing::FakeCounterClock m_clock;
    CTimer m_timer;
    dinput::testing::ScriptedDeviceSource m_devices;
    CConfigSystem m_config;
    // Declared before the recorders, which keep a reference to it: members are constructed in this
    // order and destroyed in reverse.
    SLog m_log;
    CRecordingVehicle m_vehicle{m_log};
    CRecordingMenus m_menus{m_log};
    CRecordingWorld m_world{m_log, &m_vehicle};
    CRecordingCameras m_cameras{m_log};
    CRecordingAIDebug m_aiDebug{m_log};
    CRecordingMultiplayer m_multiplayer{m_log};
    // Declared last and so destroyed first. Its destructor saves the key bindings and still needs
    // the configuration above.
    std::unique_ptr<CInput> m_input;
};

using Log = std::vector<std::string>;

TEST_F(InputTest, PollsAtMostSixtyTimesASecond)
{
    const int before = m_devices.keyboardReads;
    for (int frame = 0; frame < 30; ++frame) {
        Poll(1.0f / 30.0f);
    }
    EXPECT_EQ(m_devices.keyboardReads - before, 30) << "at 30 frames a second every update polls";

    const int at240 = m_devices.keyboardReads;
    for (int frame = 0; frame < 240; ++frame) {
        Poll(1.0f / 240.0f);
    }
    // Four updates of 1/240 s make up one step of 1/60 s, so 240 updates give 60 polls. The
    // tolerance of one allows for time left over from before and for rounding.
    EXPECT_NEAR(m_devices.keyboardReads - at240, 60, 1) << "at 240 frames a second one update in four polls";
    EXPECT_EQ(m_devices.mouseReads, m_devices.keyboardReads);

    // A frame of days polls once and leaves at most one step: the next tiny frame may poll, no more.
    const int atLong = m_devices.keyboardReads;
    Poll(1.0e6f);
    EXPECT_EQ(m_devices.keyboardReads - atLong, 1);
    Poll(1.0f / 240.0f);
    Poll(1.0f / 240.0f);
    // If the million seconds were carried over as time still owed, both tiny frames would poll and
    // the count would be 3.
    EXPECT_LE(m_devices.keyboardReads - atLong, 2);
}

TEST_F(InputTest, TheFirstUpdatePollsAtOnceAndOtherMessagesAreTheEntitys)
{
    CInput fresh(m_timer);
    ASSERT_TRUE(fresh.Init(&m_config));
    const int before = m_devices.keyboardReads;
    // One millisecond is far below the step of 1/60 s, so a poll here can only come from the rule
    // for the first update.
    float dt = 0.001f;
    SMessageArg argument = SMessageArg::InitFloat(&dt);
    SMessage update;
    update.iId = kMsgUpdate;
    update.pArg1 = &argument;
    EXPECT_TRUE(fresh.HandleMessage(update));
    EXPECT_EQ(m_devices.keyboardReads - before, 1);
    // The assignment inside the call reuses the same argument object, now holding text, and passes
    // its address.
    EXPECT_TRUE(fresh.SendSimpleMessage(kMsgSetName, &(argument = SMessageArg::InitText("Input"))));
    EXPECT_EQ(fresh.GetName(), "Input");
    EXPECT_FALSE(fresh.SendSimpleMessage(kMsgDraw));
}

TEST_F(InputTest, BoundKeysAndButtonsApplyTheirActionsOnPressAndRelease)
{
    struct Case {
        int key;      // or -1 - mouse button
        Log pressed;  // after the menu message
        Log released;
    };
    // The expected entries leave out the menu message, which the loop puts in front: 34 for a key
    // press and 35 for a release, each with the scan code. Suicide and the objectives act on both,
    // while the other bound keys switch something on and off again.
    const Case cases[] = {
        {kW, {"forward 1"}, {"forward 0"}},
        {kS, {"stop 1"}, {"stop 0"}},
        {kA, {"steer- 1 1"}, {"steer- 1 0"}},
        {kD, {"steer+ 1 1"}, {"steer+ 1 0"}},
        {kSpace, {"turbo 1"}, {"turbo 0"}},
        {kG, {"map 1"}, {"map 0"}},
        {kK, {"suicide"}, {"suicide"}},
        {kTab, {"hud clear"}, {"hud clear"}},
        {kUnbound, {}, {}},
    };
    for (const Case& c : cases) {
        m_devices.SetKey(c.key, true);
        Poll();
        Poll();  // held: nothing more
        Log pressed = {"menu 34 " + std::to_string(c.key)};
        pressed.insert(pressed.end(), c.pressed.begin(), c.pressed.end());
        EXPECT_EQ(TakeLog(), pressed) << c.key;
        m_devices.SetKey(c.key, false);
        Poll();
        Log released = {"menu 35 " + std::to_string(c.key)};
        released.insert(released.end(), c.released.begin(), c.released.end());
        EXPECT_EQ(TakeLog(), released) << c.key;
    }
    int shown = 0;
    ASSERT_TRUE(ReadScriptGlobal("shownObjectives", shown));
    EXPECT_EQ(shown, 2) << "the objectives show on press and on release";

    m_devices.SetButton(0, true);
    m_devices.SetButton(1, true);
    Poll();
    // The clock stands still between polls, so the press of button 1 falls within a second of
    // button 0 and is announced as a double click, message 30, before its normal press, message
    // 29. The action is applied once, after message 29.
    EXPECT_EQ(TakeLog(), (Log{"menu 29 0", "fire 1", "menu 30 1", "menu 29 1", "equipment 1"}));
    m_devices.SetButton(0, false);
    m_devices.SetButton(1, false);
    Poll();
    EXPECT_EQ(TakeLog(), (Log{"menu 31 0", "fire 0", "menu 31 1", "equipment 0"}));
}

// The map and the objectives do not act on the vehicle, yet their keys also do nothing without
// one. The menus still get the messages.
TEST_F(InputTest, WithoutALocalVehicleNoActionApplies)
{
    m_world.vehicle = nullptr;
    Tap(kG);
    Tap(kTab);
    EXPECT_EQ(TakeLog(), (Log{"menu 34 34", "menu 35 34", "menu 34 15", "menu 35 15"}));
}

TEST_F(InputTest, ConsumedMessagesApplyNeitherTheActionNorTheDeveloperKey)
{
    m_config.SetElementBool("debugKeys", true);
    StartInput();
    // F9 now has both a bound action and a developer function, so one key shows that a consumed
    // message stops both.
    m_config.SetKey(kF9, kKeyActionTurbo);
    m_menus.consume = true;
    const bool showReport = GetProfiler().bShowReport;
    Tap(kF9);
    Tap(kW);
    m_devices.SetButton(0, true);
    Poll();
    m_devices.SetButton(0, false);
    Poll();
    EXPECT_EQ(TakeLog(), (Log{"menu 34 67", "menu 35 67", "menu 34 17", "menu 35 17", "menu 29 0", "menu 31 0"}));
    EXPECT_EQ(GetProfiler().bShowReport, showReport);
}

TEST_F(InputTest, HeldControlsTheMenusTookDriveTheVehicleWhenTheyClose)
{
    // W goes down while the closing menus still take every key; it stays down after they close.
    m_menus.open = true;
    m_menus.consume = true;
    m_devices.SetKey(kW, true);
    m_devices.SetKey(kA, true);
    m_devices.SetKey(kK, true);    // suicide: once per press, never replayed
    m_devices.SetKey(kTab, true);  // objectives: the same
    m_devices.SetKey(kS, true);
    Poll();
    m_devices.SetKey(kS, false);  // pressed and let go within the menus: nothing left to apply
    Poll();
    // Drops the messages the menus received while open, so the next check holds only what follows
    // their closing.
    TakeLog();
    m_menus.open = false;
    m_menus.consume = false;
    m_devices.SetKey(kD, true);  // goes down with the close: its own press applies it, once
    Poll();
    // The held controls are applied first, in order of scan code (W is 17, A is 30) and without a
    // new menu message, because the menus have already seen those presses. The new press of D then
    // takes the normal path.
    EXPECT_EQ(TakeLog(), (Log{"forward 1", "steer- 1 1", "menu 34 32", "steer+ 1 1"}));
    Poll();
    EXPECT_EQ(TakeLog(), Log{}) << "applied once, at the close";
    m_devices.SetKey(kW, false);
    Poll();
    // A control applied at the close is let go like any other, so the vehicle does not keep
    // driving.
    EXPECT_EQ(TakeLog(), (Log{"menu 35 17", "forward 0"}));
}

TEST_F(InputTest, DeveloperKeysOnlyWithTheOption)
{
    for (int key = kF1; key <= kF9; ++key) {
        Tap(key);
    }
    for (const std::string& entry : TakeLog()) {
        // A search from position 0 that returns 0 means the entry starts with "menu ", so no key
        // had any other effect.
        EXPECT_EQ(entry.rfind("menu ", 0), 0u) << entry;
    }

    m_config.SetElementBool("debugKeys", true);
    StartInput();
    ASSERT_TRUE(m_input->GetDebugKeys());
    // Gives F2 an action as well as its developer function. With the option on both happen, the
    // bound action first.
    m_config.SetKey(kF1 + 1, kKeyActionForward);
    const bool showReport = GetProfiler().bShowReport;
    for (int key = kF1; key <= kF9; ++key) {
        m_devices.SetKey(key, true);
        Poll();
        // There is no poll after the release, so the next turn reads it together with the next
        // key's press. That is why "forward 0" from F2 comes after "camera next" and before
        // "camera vehicle" from F3.
        m_devices.SetKey(key, false);
    }
    Poll();
    Log effects;
    for (const std::string& entry : TakeLog()) {
        if (entry.rfind("menu ", 0) != 0) {
            effects.push_back(entry);
        }
    }
    EXPECT_EQ(effects,
              (Log{"camera previous", "forward 1", "camera next", "forward 0", "camera vehicle",
                   "ai road warrior lines", "statistics mode", "next peer", "world debug", "ai korvath lines"}));
    EXPECT_NE(GetProfiler().bShowReport, showReport) << "F9 switches the profiler report";
    // The profiler is shared by the whole program, so the switch is put back for the tests that
    // follow.
    GetProfiler().bShowReport = showReport;

    m_world.vehicle = nullptr;
    Tap(kF1 + 2);
    EXPECT_EQ(TakeLog(), (Log{"menu 34 61", "menu 35 61"})) << "F3 without a vehicle has no view to select";
}

TEST_F(InputTest, ASecondPressWithinASecondIsADoubleClickEvenAfterMonthsOfUptime)
{
    m_devices.SetButton(0, true);
    Poll();
    m_devices.SetButton(0, false);
    Poll();
    TakeLog();
    // Rounded to float seconds, the presses at 16777216.9 and 16777217.4 would become 16777216 and
    // 16777218, two seconds apart, and the double click would be lost. The second press uses
    // another button, which makes no difference.
    m_clock.Advance(500);
    m_devices.SetButton(2, true);
    Poll();
    EXPECT_EQ(TakeLog(), (Log{"menu 30 2", "menu 29 2"}));
    m_devices.SetButton(2, false);
    Poll();
    m_clock.Advance(1500);
    m_devices.SetButton(2, true);
    Poll();
    // The presses are now more than a second apart, so message 30 is missing. The leading message
    // 31 is the earlier release, still in the log.
    EXPECT_EQ(TakeLog(), (Log{"menu 31 2", "menu 29 2"}));
}

TEST_F(InputTest, MouseMotionIsTheMeanOfTwoReadsScaledIntoTheAim)
{
    m_input->SetMouseSensitivity(0.5f);
    m_devices.Move(8, 4);
    Poll();
    // The mean of the reads (0, 0) and (8, 4) is (4, 2), and a sensitivity of 0.5 makes it (2, 1).
    EXPECT_EQ(m_vehicle.aim, std::make_pair(2.0f, 1.0f));
    Poll();
    EXPECT_EQ(m_vehicle.aim, std::make_pair(2.0f, 1.0f)) << "the previous read still counts";
    Poll();
    EXPECT_EQ(m_vehicle.aim, std::make_pair(0.0f, 0.0f));
    ASSERT_GE(m_menus.moves.size(), 3u);
    // Three polls have followed the movement, each sending a move even when the mouse stood still,
    // so the read of (8, 4) is third from the end.
    EXPECT_EQ(m_menus.moves[m_menus.moves.size() - 3], std::make_pair(8.0f, 4.0f))
        << "the menus' cursor takes each read whole and unscaled";

    m_input->SetInvertMouse(true);
    m_devices.Move(-2, 6);
    Poll();
    // The mean of (0, 0) and (-2, 6) is (-1, 3), scaled to (-0.5, 1.5). Inverting changes the sign
    // of y only.
    EXPECT_EQ(m_vehicle.aim, std::make_pair(-0.5f, -1.5f));

    m_menus.consume = true;
    m_devices.Move(100, 100);
    Poll();
    EXPECT_EQ(m_vehicle.aim, std::make_pair(-0.5f, -1.5f)) << "consumed by the menus";
}

TEST_F(InputTest, AClickInTheReadThatBringsThePointerIsJudgedWhereThePointerArrived)
{
    m_menus.open = true;
    m_menus.consume = true;
    // Worked out from the cursor's present position, so the test does not depend on where it
    // starts.
    const std::pair<float, float> arrived{m_menus.cursor.first + 300.0f, m_menus.cursor.second - 120.0f};
    m_devices.Move(300, -120);
    m_devices.SetButton(0, true);
    Poll();
    m_devices.SetButton(0, false);
    Poll();
    using At = std::pair<std::int32_t, std::pair<float, float>>;
    // If the button were reported before the motion, the press would be recorded at the old
    // position and the menus would judge the click there.
    EXPECT_EQ(m_menus.buttonsAt,
              (std::vector<At>{{kMsgMouseButtonPressed, arrived}, {kMsgMouseButtonReleased, arrived}}));
}

TEST_F(InputTest, WhileWaitingToSpawnAnyKeyButEscOpensTheSpawnMenu)
{
    m_world.hasLevel = true;
    m_world.timeSinceDeath = 2.0f;
    m_input->SetWaitSpawnKey(true);

    Tap(kEsc);
    EXPECT_EQ(TakeLog(), (Log{"menu 34 1", "menu 35 1"}));
    EXPECT_TRUE(m_input->GetWaitSpawnKey());

    // The press that opens the menu goes nowhere else, and the rest of that poll is dropped.
    m_devices.SetKey(kW, true);
    m_devices.SetKey(kA, true);
    Poll();
    // There is no menu message for W and no "forward 1": the press was used up by opening the
    // menu. A, pressed in the same poll, leaves no trace either.
    EXPECT_EQ(TakeLog(), (Log{"spawn menu", "hud clear"}));
    EXPECT_FALSE(m_input->GetWaitSpawnKey());

    m_input->SetWaitSpawnKey(true);
    m_devices.SetButton(1, true);
    Poll();
    // A mouse button opens the menu just as a key does, and here too neither its menu message nor
    // its action follows.
    EXPECT_EQ(TakeLog(), (Log{"spawn menu", "hud clear"}));
}

TEST_F(InputTest, SpawnMenuWaitsForTheLevelTheDelayAndClosedMenus)
{
    struct Case {
        bool hasLevel;
        float timeSinceDeath;
        bool menusOpen;
    };
    // Each case breaks one condition and meets the other two: no level, too soon after death,
    // menus already open. One second is too soon, while the two seconds of the test above are
    // enough.
    const Case cases[] = {{false, 2.0f, false}, {true, 1.0f, false}, {true, 2.0f, true}};
    for (const Case& c : cases) {
        m_world.hasLevel = c.hasLevel;
        m_world.timeSinceDeath = c.timeSinceDeath;
        m_menus.open = c.menusOpen;
        m_input->SetWaitSpawnKey(true);
        Tap(kW);
        EXPECT_EQ(TakeLog(), (Log{"menu 34 17", "forward 1", "menu 35 17", "forward 0"}));
        // The key did its normal work and the wait goes on, so a later press can still open the
        // spawn menu.
        EXPECT_TRUE(m_input->GetWaitSpawnKey());
    }
}

TEST_F(InputTest, LostInputReleasesHeldKeysAndTheDeviceIsAcquiredAgain)
{
    m_devices.SetKey(kW, true);
    Poll();
    m_devices.loseKeyboard = true;
    Poll();
    Poll();
    // W stays down in the script throughout. The loss is reported as a release, so the vehicle
    // does not drive on without input, and once the keyboard can be read again the key counts as a
    // new press.
    EXPECT_EQ(TakeLog(), (Log{"menu 34 17", "forward 1", "menu 35 17", "forward 0", "menu 34 17", "forward 1"}));
}

TEST_F(InputTest, KeyAndActionNames)
{
    EXPECT_STREQ(CInput::GetKeyName(1), "ESC");
    EXPECT_STREQ(CInput::GetKeyName(43), "\\");
    EXPECT_STREQ(CInput::GetKeyName(156), "NUM ENTER");
    EXPECT_STREQ(CInput::GetKeyName(220), "R-WIN");
    EXPECT_STREQ(CInput::GetKeyName(86), "OEM 102");
    EXPECT_STREQ(CInput::GetKeyName(237), "MEDIA");
    EXPECT_STREQ(CInput::GetKeyName(84), "KEY 84") << "a code no keyboard reports, as a bindings file may name it";
    // Codes outside 0 to 255 give null, whereas an unnamed code inside the range gives its number
    // as text. Callers have to be ready for null.
    EXPECT_EQ(CInput::GetKeyName(256), nullptr);
    EXPECT_EQ(CInput::GetKeyName(-1), nullptr);
    EXPECT_STREQ(CInput::GetMouseButtonName(7), "MOUSE8");
    // Buttons are counted from 0 but named from 1, so 7 is MOUSE8 and 8 is past the end.
    EXPECT_EQ(CInput::GetMouseButtonName(8), nullptr);

    EXPECT_STREQ(m_input->GetActionKeyName(kKeyActionForward), "W");
    EXPECT_STREQ(m_input->GetActionKeyName(kKeyActionEquipment), "MOUSE2");
    m_config.SetKey(84, kKeyActionEquipment);
    EXPECT_STREQ(m_input->GetActionKeyName(kKeyActionEquipment), "KEY 84") << "bound, so never read as unbound";
    m_config.UnbindAction(kKeyActionFire);
    // An action without a key gives an empty string and not null, so the result can be shown as it
    // is.
    EXPECT_STREQ(m_input->GetActionKeyName(kKeyActionFire), "");
    EXPECT_STREQ(m_input->GetActionKeyName(kKeyActionNone), "");
}

TEST(InputKeyNames, EveryKeyTheKeyboardReportsHasANameOfItsOwn)
{
    std::map<std::string, int> named;
    for (int sdlScancode = 0; sdlScancode < SDL_NUM_SCANCODES; ++sdlScancode) {
        const int code = win32::KeyIndexFromSdlScancode(sdlScancode);
        // Zero means that the scancode has no key index here, so there is no name to check.
        if (code == 0) {
            continue;
        }
        const char* name = CInput::GetKeyName(code);
        ASSERT_NE(name, nullptr) << code;
        EXPECT_NE(std::string(name), "") << code;
        EXPECT_NE(std::string(name).rfind("KEY ", 0), 0u) << code << " goes by its number alone";
        const auto [other, fresh] = named.emplace(name, code);
        // emplace keeps the first code stored under a name. Several SDL scancodes may lead to the
        // same code, which is fine. One name for two different codes is not, as a player could not
        // tell the keys apart.
        EXPECT_TRUE(fresh || other->second == code) << name << " names both " << other->second << " and " << code;
    }
}

TEST(InputVirtualKeys, ScanCodesGiveTheVirtualKeysOfTheLayout)
{
    // Without a window the layout is the standard one.
    const std::pair<int, UINT> cases[] = {{1, 0x1B}, {16, 'Q'}, {39, 0xBA}, {42, 0x10}, {200, 0}, {256, 0}, {-1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CInput::ScanCodeToVirtualKey(c.first), c.second) << c.first;
    }
}

TEST_F(InputTest, DestroyingTheInputSavesTheKeyBindings)
{
    m_config.SetKey(200, kKeyActionTurbo);
    // Destroying the input is what writes the file, so it has to happen before the file is read.
    m_input.reset();
    EXPECT_EQ(m_folder.Read("scripts/UserKeyBindings.lua"), m_config.FormatKeyBindings());
    // The comparison above would also hold if both texts lacked the new binding, so this looks for
    // it directly. The action is written as its number, 8 for turbo.
    EXPECT_NE(m_config.FormatKeyBindings().find("config:SetKey(200, 8)"), std::string::npos);
}

}  // namespace

}  // namespace gd
