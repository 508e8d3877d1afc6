/*
 * Drives the game's menus with messages and animation labels, as a running game would, and checks
 * their state, the keyframe on show and the calls that reach the fake world, input and
 * multiplayer. The fixture opens a window and the bench, and each test then calls Start. Label
 * hands the menus a label as if the animation had reached it, and Settle runs one update, after
 * which a requested frame change shows in CurrentFrame. The fakes note calls in g_calls.
 * SMenuOptions is static, so a test that depends on an option writes it before Start.
 */
#include "base/message.h"
#include "engine/anim2d/animation2d.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "platform/win32/tests/cursor_display_count.h"
#include "presentation/hud/hud_screen_size.h"
#include "presentation/tests/camera_test_fixture.h"
#include "presentation/tests/menu_test_bench.h"
#include "presentation/ui/ui_entity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gd::testing {

namespace {

// The menus on the null device in a test bench of their own.
class Menus : public CameraTest {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a bench that
    // did not open.
    void SetUp() override
    {
        CameraTest::SetUp();
        ASSERT_TRUE(m_bench.Open(1024, 768));
    }

    // Undoes the set-up in reverse: the menus go first, while the bench and the engine they were
    // started on still stand. Tests that release the menus themselves reach this Release a second
    // time, so it has to bear a repeat.
    void TearDown() override
    {
        m_menus.Release();
        m_bench.Close();
        CameraTest::TearDown();
    }

    // A window that holds both screens the tests use.
    void* OpenWindow() override
    {
        // The result of the registration is not checked: if the class is still registered from an
        // earlier test, the call fails and the window is made from the existing class.
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);
        // 1280 is the width of the 1280 x 720 screen and 768 the height of the 1024 x 768 one.
        // Without WS_VISIBLE the window stays hidden.
        m_window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 1280, 768, nullptr, nullptr, nullptr, nullptr);
        return m_window;
    }

    // ASSERT_TRUE returns from the function it stands in, so a failed Init is recorded but the
    // calling test goes on after Start.
    void Start() { ASSERT_TRUE(m_menus.Init()); }

    // A frame of the animation: the lists of the frames it reached posted and every message handled.
    void Settle() { m_menus.UpdateMenu(1.0f / 60.0f); }

    // The test menu's frame k is the scene's keyframe 2k.
    std::int32_t CurrentFrame() const { return m_menus.GetAnimation()->subs[0].track.current / 2; }

    // Skips playing the button's run: the label number goes straight to the handler. State such as
    // iMenuState may change at once, while the keyframe needs a Settle afterwards.
    void Label(EMenuLabel label) { m_menus.OnMenuLabel(m_menus.MessageLabel(label)); }

    // The message points at this function's own copy of the argument, so the pointer holds only
    // during HandleMessage. The result tells whether the menus took the message.
    bool Send(std::int32_t id, SMessageArg argument)
    {
        SMessage message;
        message.iId = id;
        message.pArg1 = &argument;
        return m_menus.HandleMessage(message);
    }

    // Sends a key release, the message on which the menus act for Escape and for typing. The code
    // goes through a member because InitInt is given an address, not a value.
    bool Key(std::int32_t scanCode)
    {
        m_iKey = scanCode;
        return Send(kMsgKeyReleased, SMessageArg::InitInt(&m_iKey));
    }

    // Moves by a distance relative to the cursor's present place, not to a position; the pair
    // lives on the stack until Send returns.
    bool Move(float dx, float dy)
    {
        float pair[2] = {dx, dy};
        return Send(kMsgMouseMoved, SMessageArg::InitPair(pair));
    }

    // Storage behind the pointer that Key sends; overwritten by each key.
    std::int32_t m_iKey = 0;
    // Constructed with the fixture but not started until Start. It is declared before the bench
    // and so destroyed after it, which is why TearDown releases it explicitly.
    CUIEntity m_menus;
    CMenuTestBench m_bench;
    // Short names for the bench's fakes. They bind to its members, so m_bench has to be declared
    // above them.
    CFakeWorld& m_world = m_bench.world;
    CFakeInput& m_input = m_bench.input;
    CFakeMultiplayer& m_multiplayer = m_bench.multiplayer;
};

// Two halves: a normal start at the bench's 1024 x 768, then a start without the scene file, which
// has to fail cleanly with a null animation instead of leaving half a menu.
TEST_F(Menus, StartOnTheSplashAndAMissingMenuFileFailsTheStartWithItsReport)
{
    Start();
    Settle();
    EXPECT_TRUE(m_menus.bMenusOpen);
    EXPECT_EQ(m_menus.iMenuState, kMenuSplash);
    EXPECT_EQ(CurrentFrame(), kFrameSplash);
    EXPECT_EQ(m_menus.GetScreenWidth(), 1024);
    m_menus.Release();

    std::filesystem::remove(CUIEntity::kMenuFile);
    // A second entity, so that nothing left from the first start can stand in for the missing
    // file.
    CUIEntity menus;
    ::testing::internal::CaptureStderr();
    // The report goes to stderr during Init, so the capture has to begin before this call;
    // GetCapturedStderr ends it.
    EXPECT_FALSE(menus.Init());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Failed to load object"), std::string::npos);
    EXPECT_EQ(menus.GetAnimation(), nullptr);
}

// Released while open (the game stopped in the menus), the menus give back the cursor they showed, and a
// start in the same process opens them afresh on the splash, showing it again.
TEST_F(Menus, ReleasedWhileOpenTheyGiveBackTheCursorAndTheNextStartShowsItOnTheSplash)
{
    // Windows keeps a display count for the cursor, not an on-off flag, so the test compares with
    // the count found before Start: one more while the menus are open, the same again after
    // Release.
    const int before = win32::testing::CursorDisplayCount();
    Start();
    ASSERT_TRUE(m_menus.bMenusOpen);
    ASSERT_EQ(win32::testing::CursorDisplayCount(), before + 1);
    m_menus.Release();
    EXPECT_FALSE(m_menus.bMenusOpen);
    EXPECT_EQ(win32::testing::CursorDisplayCount(), before);

    Start();
    EXPECT_TRUE(m_menus.bMenusOpen);
    EXPECT_EQ(m_menus.iMenuState, kMenuSplash);
    EXPECT_EQ(win32::testing::CursorDisplayCount(), before + 1);
}

// Sends the same kinds of message to closed menus, where each has to be refused so that the game
// gets it, and then one key press to open menus, where it has to be taken.
TEST_F(Menus, ClosedMenusTakeNoInputAndAKeyPressIsSwallowedOnlyWhileOpen)
{
    Start();
    m_menus.CloseMenu();
    const float cursor = m_menus.fCursor[0];
    // The pair and the step are passed by address, so they have to outlive the table below.
    float pair[2] = {5.0f, 5.0f};
    float step = 0.1f;
    const std::pair<std::int32_t, SMessageArg> closed[] = {
        {kMsgDraw, SMessageArg::InitFloat(&step)},
        {kMsgUpdate, SMessageArg::InitFloat(&step)},
        {kMsgMouseButtonPressed, SMessageArg::InitIntInPlace(0)},
        {kMsgMouseButtonDoubleClick, SMessageArg::InitIntInPlace(0)},
        {kMsgMouseButtonReleased, SMessageArg::InitIntInPlace(0)},
        {kMsgMouseMoved, SMessageArg::InitPair(pair)},
        {kMsgKeyPressed, SMessageArg::InitIntInPlace(30)},
    };
    for (const auto& [id, argument] : closed) {
        EXPECT_FALSE(Send(id, argument)) << "message " << id;
    }
    EXPECT_EQ(m_menus.fCursor[0], cursor) << "the closed menus' cursor stays";
    // Opens the menus again, which is all that changes between the refused key press and the taken
    // one.
    m_menus.ReturnToMainMenu();
    EXPECT_TRUE(Send(kMsgKeyPressed, SMessageArg::InitIntInPlace(30)));
}

// The launch label sets hasSeenIntro itself, so the menus have to go by the value from before it.
// With false at the start, the flag is true when Escape comes, yet Escape is refused and the
// splash stays; with true, Escape leads to the main menu.
TEST_F(Menus, EscapeSkipsTheIntroOnlyWhenItWasSeenBeforeThisStart)
{
    for (const bool seen : {false, true}) {
        // Replaces the whole map, so no flag from the previous round or another test remains.
        SMenuOptions::flags = {{"hasSeenIntro", seen}};
        Start();
        Label(kLabelLaunchButton);
        EXPECT_TRUE(SMenuOptions::flags["hasSeenIntro"]) << "seen from the next start on";
        EXPECT_EQ(Key(1), seen);
        EXPECT_EQ(m_menus.iMenuState, seen ? kMenuMain : kMenuSplash) << "seen before: " << seen;
        m_menus.Release();
    }
}

// Escape is the one key closed menus take. From the spawn screen the state changes at once, but
// the keyframe is read only after Settle.
TEST_F(Menus, EscapeOpensTheInGameMenuFromTheGameAndFromTheSpawnScreen)
{
    Start();
    m_menus.CloseMenu();
    EXPECT_FALSE(Key(30)) << "other keys are the game's";
    EXPECT_TRUE(Key(1));
    EXPECT_EQ(m_menus.iMenuState, kMenuInGame);
    m_menus.OpenSpawnMenu();
    EXPECT_TRUE(Key(1));
    Settle();
    EXPECT_EQ(m_menus.iMenuState, kMenuInGame);
    EXPECT_EQ(CurrentFrame(), kFrameMainInGame);
}

// The moves add up, each starting where the last one ended. The third row shows that the clamped
// place is what is stored: from (1024, 768) a move of (-24, -8) gives (1000, 760), whereas a kept
// overshoot would still lie beyond the edge.
TEST_F(Menus, TheCursorMayRiseTwentyPixelsAboveTheWindowButLeavesNoOtherEdge)
{
    Start();
    const struct {
        float dx, dy, x, y;
    } moves[] = {
        {-5000.0f, -5000.0f, 0.0f, -20.0f},
        {5000.0f, 5000.0f, 1024.0f, 768.0f},
        {-24.0f, -8.0f, 1000.0f, 760.0f},
    };
    for (const auto& move : moves) {
        EXPECT_TRUE(Move(move.dx, move.dy));
        EXPECT_EQ(m_menus.fCursor[0], move.x);
        EXPECT_EQ(m_menus.fCursor[1], move.y);
    }
}

// The same two notices arrive in different states: in the main menu neither does anything, while
// joining the failure shows its reason, and from the running game the disconnect opens the menus.
TEST_F(Menus, AConnectionFailureActsOnlyWhileJoiningAndADisconnectNotInTheMainMenu)
{
    Start();
    m_menus.ReturnToMainMenu();
    Settle();
    m_menus.OnConnectionFailed("The server is full.");
    m_menus.OnServerDisconnected("");
    Settle();
    EXPECT_EQ(CurrentFrame(), kFrameMain) << "the main menu's frame stays";
    EXPECT_EQ(m_menus.strEndText, "");

    // Puts the menus in the joining state, the only difference from the failure ignored above.
    m_menus.ShowJoining();
    m_menus.OnConnectionFailed("The server is full.");
    Settle();
    EXPECT_EQ(m_menus.iMenuState, kMenuMain);
    EXPECT_EQ(CurrentFrame(), kFrameConnectionFailed);
    EXPECT_EQ(m_menus.strEndText, "The server is full.") << "the frame says why";

    // Closed menus stand for a game in progress, so the disconnect has to open them by itself.
    m_menus.CloseMenu();
    m_menus.OnServerDisconnected("");
    Settle();
    EXPECT_TRUE(m_menus.bMenusOpen);
    EXPECT_EQ(CurrentFrame(), kFrameServerDisconnected);
}

// The scene is laid out for 1024 x 768 and takes the smaller of the two scales that fit it. On
// 1280 x 720 a pixel is 1/720 unit: the height gives 1/768, the width 1280 / 720 / 1024 = 1/576,
// so 1/768 wins. The scene is then 1.333 units wide in a view of 1.778, which leaves 0.222 on
// either side.
TEST_F(Menus, TheMenuSceneFitsTheScreenUniformlyCentredAcrossAndHungFromTheTop)
{
    const struct {
        int width, height;
        float expectedScale;  // in 2D units, where the shorter side of the view is 1
    } screens[] = {{1024, 768, 1.0f / 768.0f}, {1280, 720, 1.0f / 768.0f}};
    for (const auto& screen : screens) {
        // Written ahead of Start so that Init finds this round's screen; the Release at the end of
        // the round lets the next one start afresh.
        SMenuOptions::integers = {{"screenWidth", screen.width}, {"screenHeight", screen.height}};
        Start();
        ox::Vector2 px{};
        ox::Vector2 py{};
        ox::Toolkit2DGetPixelStep(&px, &py, nullptr);
        const float scale = std::min(py.y * screen.height / 768.0f, px.x * screen.width / 1024.0f);
        const ox::Matrix* matrix = ox::Object2DGetLocalMatrix(ox::Animation2DGetScene(m_menus.GetAnimation()));
        EXPECT_FLOAT_EQ(matrix->right.x, scale) << screen.width;
        EXPECT_FLOAT_EQ(matrix->up.y, scale) << screen.width;
        EXPECT_NEAR(matrix->pos.x, (screen.width * px.x - 1024.0f * scale) / 2.0f, 1e-4f) << "centred across";
        EXPECT_NEAR(matrix->pos.y, screen.height * py.y, 1e-4f) << "hung from the top";
        m_menus.Release();
    }
}

// An options button only notes the wanted screen, and changeFrame carries it out, so the old
// screen's closing run can play first. Joining is different: it jumps at once, but only with a
// selected server.
TEST_F(Menus, ScreenChangesWaitForChangeFrameAndJoiningNeedsASelectedServer)
{
    Start();
    m_menus.ReturnToMainMenu();
    Settle();
    Label(kLabelNextOptions);
    Settle();
    EXPECT_EQ(CurrentFrame(), kFrameMain) << "nothing changes before changeFrame";
    Label(kLabelChangeFrame);
    Settle();
    EXPECT_EQ(CurrentFrame(), kFrameOptions);

    Label(kLabelJoinGameButton);
    Settle();
    EXPECT_EQ(CurrentFrame(), kFrameOptions) << "no server selected: nothing";
    // The selection is matched with the first field of a server entry, so "b" picks the second
    // entry and its last field is what the join call gets.
    m_menus.strSelectedServer = "b";
    m_multiplayer.hasClient = true;
    m_multiplayer.servers = {{"a", "A", "", "", "10.0.0.1"}, {"b", "B", "", "", "10.0.0.2"}};
    Label(kLabelJoinGameButton);
    Settle();
    EXPECT_EQ(CurrentFrame(), kFrameLoading) << "a selection jumps to the loading frames at once";
    // The join itself happens at this label, after the loading frames, not on the button.
    Label(kLabelLastLoadingFrame);
    EXPECT_EQ(m_menus.iMenuState, kMenuJoining);
    EXPECT_EQ(g_calls.back(), "join 10.0.0.2");
}

// A ScrollLabel counts only after the matching ScrollOn label and uses that mode up. Position 10
// sets the sensitivity to 0.5; position 50 right after changes nothing.
TEST_F(Menus, ScrollBarsActOnlyInTheirModeOnceAndTheSensitivityShowsTwoPositionsOn)
{
    Start();
    m_menus.OnMenuLabel(m_menus.ScrollLabel(10));
    EXPECT_EQ(m_input.sensitivity, 1.0f) << "no scroll mode";
    Label(kLabelMouseSensScrollOn);
    m_menus.OnMenuLabel(m_menus.ScrollLabel(10));
    EXPECT_FLOAT_EQ(m_input.sensitivity, 0.5f);
    m_menus.OnMenuLabel(m_menus.ScrollLabel(50));
    EXPECT_FLOAT_EQ(m_input.sensitivity, 0.5f) << "the mode ended";
    Label(kLabelAudioVolScrollOn);
    m_menus.OnMenuLabel(m_menus.ScrollLabel(50));
    EXPECT_EQ(SMenuOptions::integers["audioVolume"], 127);

    Label(kLabelConfigOn);
    Settle();
    // Entry 0 of subs is the scene itself, so object i is found at i + 1.
    const std::int32_t bar = m_menus.GetAnimation()->subs[kObjectMouseSensScrollBar + 1].track.current;
    EXPECT_EQ(bar, 12) << "position 10 shows as 12";
}

// Closing a page commits its name box, and an empty box is replaced by a default name. The
// player's name goes on to the car as well.
TEST_F(Menus, EmptyNamesAreCommittedAsTheDefaultsAndTheCarTakesThePlayersName)
{
    Start();
    Label(kLabelPlayerSettingsPageOn);
    EXPECT_EQ(m_menus.strPlayerNameBox, "Rider");
    Label(kLabelPlayerNameButton);
    // "Rider" has five letters, so five presses empty the box; each is taken by the menus.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Key(14));
    }
    EXPECT_FALSE(Key(28) && m_multiplayer.playerName != "Rider") << "Enter on an empty box commits nothing";
    Label(kLabelPlayerSettingsPageOff);
    EXPECT_EQ(m_multiplayer.playerName, "UNNAMED PLAYER");
    EXPECT_EQ(g_calls.back(), "car name UNNAMED PLAYER");

    Label(kLabelMultiplayerCreatePageOn);
    Label(kLabelServerNameBoxButton);
    // Cleared directly, without key presses, since only the commit on closing the page matters
    // here.
    m_menus.strServerNameBox.clear();
    Label(kLabelMultiplayerCreatePageOff);
    EXPECT_EQ(m_multiplayer.serverName, "KORVATH SERVER");
}

// The menus translate scan codes through the input's key table and then filter by virtual key.
// Read as characters, 0x67 and 0x70 would be the letters g and p, so the filter must not let them
// through.
TEST_F(Menus, OnlySpaceDigitsAndCapitalLettersType)
{
    Start();
    Label(kLabelPlayerSettingsPageOn);
    Label(kLabelPlayerNameButton);
    m_menus.strPlayerNameBox.clear();
    // Scan codes to virtual keys: A, 1, space, keypad 7, F1, a comma key.
    m_input.keys = {{30, 0x41}, {2, 0x31}, {57, 0x20}, {71, 0x67}, {59, 0x70}, {51, 0xBC}};
    // All six keys are taken, including those that type nothing: a focused box keeps them from the
    // game.
    for (const int code : {30, 2, 57, 71, 59, 51}) {
        EXPECT_TRUE(Key(code));
    }
    // The trailing blank is the space key; the last three codes added nothing.
    EXPECT_EQ(m_menus.strPlayerNameBox, "A1 ");
}

// Ending and resuming both wait for changeFrame. What Resume does then depends on bGameBegun:
// false leads to the spawn screen, true closes the menus.
TEST_F(Menus, EndingTheGameStopsEverySoundAndResumeBeforeTheFirstSpawnOpensTheSpawnScreen)
{
    Start();
    m_menus.OpenInGameMenu();
    Label(kLabelYesEndCurrentGameButton);
    Label(kLabelChangeFrame);
    EXPECT_EQ(g_calls.back(), "end 0 0");
    EXPECT_EQ(m_menus.iMenuState, kMenuMain);
    bool stoppedAll = false;
    // Looks through the whole record, since the order among other sound calls does not matter. In
    // FMOD's FSOUND interface channel -3 means all channels, so one such call is enough.
    for (const fsound::RecordedCall& call : fsound::RecordedCalls()) {
        stoppedAll = stoppedAll || (call.function == "FSOUND_StopSound" && call.numbers == std::vector<double>{-3});
    }
    EXPECT_TRUE(stoppedAll);

    m_menus.OpenInGameMenu();
    Label(kLabelNextResumeGame);
    Label(kLabelChangeFrame);
    EXPECT_EQ(m_menus.iMenuState, kMenuSpawnSelection) << "the game has not begun";
    m_menus.bGameBegun = true;
    m_menus.OpenInGameMenu();
    Label(kLabelNextResumeGame);
    Label(kLabelChangeFrame);
    EXPECT_FALSE(m_menus.bMenusOpen);
    EXPECT_EQ(g_calls.back(), "wait spawn key 1") << "the dead car waits for a key";
}

// Covers the class choice by cost, then the preparation clock, on one spawn screen. The points are
// changed in the fake level between steps, and the arrows have to go by the value of the moment.
TEST_F(Menus, TheSpawnScreenChoosesAffordableClassesAndTimesThePreparation)
{
    Start();
    m_world.level.iReinforcePoints = 1;
    m_menus.iSelectedClass = 2;
    m_menus.OpenSpawnMenu();
    Label(kLabelVehicleSelectionPageOn);
    EXPECT_EQ(m_menus.iPage, kPageVehicleSelection);
    EXPECT_EQ(m_menus.iSelectedClass, 0) << "one point or less opens on the light class";
    m_world.level.iReinforcePoints = 0;
    m_menus.NextVehicleClass();
    EXPECT_EQ(m_menus.iSelectedClass, 0) << "below one point the right arrow does nothing";

    m_world.level.iReinforcePoints = 2;
    m_menus.NextVehicleClass();
    EXPECT_EQ(m_menus.iSelectedClass, 1);
    // With 2 points the step from medium (1) would reach heavy (2), which costs 3, so it goes on
    // round to light (0).
    m_menus.NextVehicleClass();
    EXPECT_EQ(m_menus.iSelectedClass, 0) << "heavy costs 3: skipped";
    m_menus.iSelectedClass = 2;
    m_menus.PreviousVehicleClass();
    EXPECT_EQ(m_menus.iSelectedClass, 1) << "left from heavy whatever the cost";

    // Set by hand, so the clock is tested apart from any class's own time. A step of 1 s is
    // dropped, one of 0.5 s counts, and 5 s elapsed of 5 s needed is ready even in a frame of no
    // length.
    m_menus.fElapsedPrepCap = 10.0f;
    m_menus.fElapsedPrepTime = 0.0f;
    m_menus.fPrepTime = 5.0f;
    m_menus.DrawSpawnSelection(1.0f);
    EXPECT_EQ(m_menus.fElapsedPrepTime, 0.0f) << "a stalled frame does not count";
    m_menus.DrawSpawnSelection(0.5f);
    EXPECT_EQ(m_menus.fElapsedPrepTime, 0.5f);
    m_menus.fElapsedPrepTime = 5.0f;
    m_menus.DrawSpawnSelection(0.0f);
    EXPECT_TRUE(m_menus.bPrepReady);
    m_menus.PreviousVehicleClass();
    EXPECT_FALSE(m_menus.bPrepReady) << "changing class after the bar filled takes the ready state away";
}

// Each case starts from the light class with its preparation complete and changes class by another
// control. The elapsed time carries over, but the ready state has to be judged anew against the
// new class's time.
TEST_F(Menus, AClassChangeByAnyControlWaitsForTheNewClasssPreparation)
{
    using Control = void (CUIEntity::*)();
    // From class 0 the right arrow goes to 1, the left arrow wraps round to 2, and Most Needed
    // takes the fake world's aiClass, 2.
    const struct {
        const char* name;
        Control control;
        std::int32_t expected;
    } cases[] = {
        {"right arrow", &CUIEntity::NextVehicleClass, 1},
        {"left arrow", &CUIEntity::PreviousVehicleClass, 2},
        {"Most Needed", &CUIEntity::MostNeededVehicleClass, 2},
    };
    Start();
    // Enough points for any class, so cost does not steer the arrows here.
    m_world.level.iReinforcePoints = 10;
    m_world.level.fPreptimeHV = 8.0f;
    m_world.aiClass = 2;
    // The spawn button's sub-animation: label 0 is the scene, label i + 1 object i.
    const auto spawnButtonLook = [this] { return m_menus.GetAnimation()->subs[kObjectSpawnButton + 1].track.current; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_menus.iSelectedClass = 0;
        m_menus.fElapsedPrepTime = 0.0f;
        m_menus.OpenSpawnMenu();
        Label(kLabelVehicleSelectionPageOn);
        // Four steps of 0.75 s make exactly 3 s. Each step stays under the 1 s that counts as a
        // stalled frame, and 0.75 has an exact float value, so the sums carry no rounding error.
        for (int frame = 0; frame < 4; ++frame) {
            m_menus.DrawSpawnSelection(0.75f);
        }
        ASSERT_TRUE(m_menus.bPrepReady) << "the light car's 3 s have passed";
        Settle();
        EXPECT_EQ(spawnButtonLook(), 1);
        (m_menus.*c.control)();
        Settle();
        EXPECT_EQ(m_menus.iSelectedClass, c.expected);
        EXPECT_FALSE(m_menus.bPrepReady);
        EXPECT_EQ(spawnButtonLook(), 0) << "the spawn button steps back";
        m_menus.DrawSpawnSelection(0.75f);
        EXPECT_FALSE(m_menus.bPrepReady) << "3.75 s of the medium car's 5 s, of the heavy car's 8 s";
        // 3.75 s and six more steps of 0.75 s make 8.25 s, past both the medium car's 5 s and the
        // heavy car's 8 s.
        for (int frame = 0; frame < 6; ++frame) {
            m_menus.DrawSpawnSelection(0.75f);
        }
        EXPECT_TRUE(m_menus.bPrepReady);
        m_menus.CloseMenu();
    }
}

// A single 16 ms frame is enough to be ready when the time needed is zero.
TEST_F(Menus, APreparationTimeOfZeroIsReadyAtOnce)
{
    Start();
    m_world.prepTimes[0] = 0.0f;
    m_world.level.fPreptimeHV = 0.0f;
    m_menus.OpenSpawnMenu();
    Label(kLabelVehicleSelectionPageOn);
    m_menus.DrawSpawnSelection(0.016f);
    EXPECT_TRUE(m_menus.bPrepReady);
}

// Index 7 is first tried with no points, where nothing may be called, and then with two, where it
// falls back to the first, at x 100. On the second spawn the last call is the spawn itself, so no
// BeginGame followed it.
TEST_F(Menus, TheSpawnFallsBackToTheFirstPointOnlyWhenThereIsOneAndBeginsTheGameOnce)
{
    Start();
    m_menus.iSelectedSpawn = 7;
    m_menus.SpawnAtSelectedPoint();
    EXPECT_TRUE(g_calls.empty()) << "without a spawn point nothing spawns";

    m_world.points = {{Vec3(100.0f, 0.0f, 0.0f), 0, true, nullptr}, {Vec3(200.0f, 0.0f, 0.0f), 1, true, nullptr}};
    m_menus.SpawnAtSelectedPoint();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spawn 0 at 100", "BeginGame"}))
        << "an index left from a larger level";
    m_world.local = kLocalVehicleDead;
    m_menus.iSelectedSpawn = 1;
    m_menus.SpawnAtSelectedPoint();
    EXPECT_EQ(g_calls.back(), "spawn 0 at 200") << "the game begins once";
}

// At 1024 pixels the map runs from x 734 to 968, so its middle is 851. The second point is not
// activated: a click on it leaves selection 0, while the hover still widens its icon to 84 pixels.
TEST_F(Menus, AClickSelectsOnlyAnActivatedPointWhileHoverEnlargesAny)
{
    Start();
    m_world.points = {{Vec3(0.0f, 0.0f, 0.0f), 0, true, nullptr}, {Vec3(1536.0f, 0.0f, 1536.0f), 1, false, nullptr}};
    m_menus.OpenSpawnMenu();
    Label(kLabelVehicleSelectionPageOn);
    m_menus.DrawSpawnMap();
    ASSERT_EQ(m_menus.spawnRectangles.size(), 2u);
    // Copied, not referenced, because the next DrawSpawnMap rebuilds the rectangles.
    const SSpawnRectangle second = m_menus.spawnRectangles[1];
    // Point (1536, 1536) sits at the middle of the map, world x growing leftwards.
    EXPECT_NEAR((second.fLeft + second.fRight) / 2.0f, (0.716796875f + 0.9453125f) / 2.0f * 1024.0f, 0.5f);
    // The first draw supplied the rectangles; click and cursor are now put at the centre of one,
    // and the second draw tests them against it.
    m_menus.fClick[0] = m_menus.fCursor[0] = (second.fLeft + second.fRight) / 2.0f;
    m_menus.fClick[1] = m_menus.fCursor[1] = (second.fTop + second.fBottom) / 2.0f;
    m_menus.DrawSpawnMap();
    EXPECT_EQ(m_menus.iSelectedSpawn, 0);
    EXPECT_EQ(m_menus.iHoveredSpawn, 1);
    EXPECT_EQ(m_menus.spawnRectangles[1].fRight - m_menus.spawnRectangles[1].fLeft, 84.0f);
}

// The spawn map's icons keep their size against the map on any screen: two buildings a thousand units
// apart, as the sample level's nearest two are, show apart on an 800 x 600 screen as on a 1024 x 768 one.
TEST_F(Menus, TheSpawnMapsIconsKeepTheirSizeAgainstTheMapOnAnyScreen)
{
    // On 1024 the map is 234 pixels wide and an icon 64. On 800 the map is about 182.8 wide, so an
    // icon has to shrink to 50; left at 64 it would take 0.35 of the map instead of 0.27.
    for (const int width : {1024, 800}) {
        SCOPED_TRACE(width);
        SMenuOptions::integers = {{"screenWidth", width}, {"screenHeight", width * 3 / 4}};
        Start();
        m_world.points = {{Vec3(1000.0f, 0.0f, 500.0f), 0, true, nullptr},
                          {Vec3(1000.0f, 0.0f, 1500.0f), 0, true, nullptr}};
        m_menus.OpenSpawnMenu();
        Label(kLabelVehicleSelectionPageOn);
        m_menus.DrawSpawnMap();
        ASSERT_EQ(m_menus.spawnRectangles.size(), 2u);
        const SSpawnRectangle& south = m_menus.spawnRectangles[0];
        const SSpawnRectangle& north = m_menus.spawnRectangles[1];
        const float mapWidth = (0.9453125f - 0.716796875f) * static_cast<float>(width);
        EXPECT_NEAR((south.fRight - south.fLeft) / mapWidth, 64.0f / 234.0f, 1e-4f) << "as on a 1024-wide screen";
        // Screen y grows downwards, so a bottom edge smaller than the other's top edge means the
        // northern icon lies wholly above the southern one.
        EXPECT_LT(north.fBottom, south.fTop) << "the icons stand apart, world z upwards";
        m_menus.Release();
    }
}

// A screen change already under way must not replace or close the end screen when the level ends
// in the middle of it. The labels of the run are sent one by one, with ShowEndScreen put in at
// each possible moment.
TEST_F(Menus, TheEndScreenStaysWhenTheLevelEndsAtAnyMomentOfAClosingRun)
{
    // The Spawn button's run posts "VehicleSelectionPageOff", then "changeFrame" (the spawn, whose first
    // one calls "BeginGame") and "nxfrDeactivate"; Resume Game's run posts "changeFrame" alone.
    enum EMoment {
        kOnTheClick,
        kWithTheFirstSpawn,
        kBeforeTheClose,
        kDuringResume
    };
    const struct {
        const char* name;
        EMoment moment;
    } cases[] = {
        {"on the Spawn button's click", kOnTheClick},
        {"with the first spawn", kWithTheFirstSpawn},
        {"between the spawn and the close", kBeforeTheClose},
        {"while Resume Game plays out", kDuringResume},
    };
    Start();
    m_world.points = {{Vec3(100.0f, 0.0f, 0.0f), 0, true, nullptr}};
    const auto endLevel = [this] { m_menus.ShowEndScreen(true, "The tankers made it through."); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_menus.ReturnToMainMenu();
        // The spawn cases need false, because only the first spawn calls BeginGame; the resume
        // case needs true, or Resume would open the spawn screen instead of closing the menus.
        m_menus.bGameBegun = c.moment == kDuringResume;
        m_world.local = kLocalVehicleDead;
        // Ends the level from inside the spawn call itself. The other cases clear the hook, so it
        // cannot fire a second time.
        m_world.onBeginGame = c.moment == kWithTheFirstSpawn ? std::function<void()>(endLevel) : nullptr;
        if (c.moment == kDuringResume) {
            m_menus.OpenInGameMenu();
            Label(kLabelNextResumeGame);
            // Falls between Resume's request and the changeFrame that would carry it out, so the
            // waiting request has to lapse.
            endLevel();
            Label(kLabelChangeFrame);
        } else {
            m_menus.OpenSpawnMenu();
            Settle();
            Label(kLabelSpawnButton);
            if (c.moment == kOnTheClick) {
                endLevel();
            }
            Label(kLabelVehicleSelectionPageOff);
            Label(kLabelChangeFrame);
            if (c.moment == kBeforeTheClose) {
                endLevel();
            }
            Label(kLabelNextDeactivate);
        }
        // Several updates, so that a late jump or a label still posted would show before the
        // checks.
        for (int frame = 0; frame < 4; ++frame) {
            Settle();
        }
        EXPECT_TRUE(m_menus.bMenusOpen);
        EXPECT_EQ(m_menus.iMenuState, kMenuEndScreen);
        EXPECT_EQ(CurrentFrame(), kFrameSuccessful);
        EXPECT_EQ(m_menus.strEndText, "The tankers made it through.");
    }
    // Its own button still leaves it.
    Label(kLabelNextMain);
    Label(kLabelChangeFrame);
    Settle();
    EXPECT_EQ(m_menus.iMenuState, kMenuMain);
    EXPECT_EQ(CurrentFrame(), kFrameMain);
}

// The percent sign has to come through as plain text. The text is centred: x is 512 on the
// 1024-wide window and 320 once the HUD reports a width of 640.
TEST_F(Menus, TheEndTextUsesTheWindowUntilTheHudHasASize)
{
    Start();
    m_menus.ShowEndScreen(true, "100% done");
    EXPECT_EQ(m_menus.strEndText, "100% done");
    float x = 0.0f;
    float y = 0.0f;
    m_menus.EndTextPosition(&x, &y);
    EXPECT_EQ(x, 512.0f);
    EXPECT_GT(y, 0.0f);
    EXPECT_LT(y, 768.0f);
    SetHudScreenSize({640.0f, 480.0f});
    m_menus.EndTextPosition(&x, &y);
    EXPECT_EQ(x, 320.0f) << "the HUD's own screen size";
    EXPECT_LT(y, 480.0f);
    // Nothing is compared here; the draw only has to get through with a percent sign in its text.
    m_menus.Draw(0.016f);
}

}  // namespace

}  // namespace gd::testing
