// The program's menus on the staged content, in process, on the gl back end with the null sound, every
// frame 1/60 s, driven by a scripted mouse and keyboard through the input as a player drives them: the
// splash, Launch, the intro into the main menu with its music, the buttons' hover and click sounds, a new
// single-player game through the spawn screen into the level, the in-game menu's Resume and End Game,
// with the pictures of the main menu and the spawn screen; and on a later start the options pages (a
// typed name, the volume bar, a captured key) and Exit.

#include "base/config_system.h"
#include "base/key_action.h"
#include "content/builder/layout_map.h"
#include "content/builder/menu_layout.h"
#include "engine/anim2d/animation2d.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "game/tests/display/played_level_fixture.h"
#include "platform/d3d9/tests/display/surface_pixels.h"
#include "platform/dinput/dinput.h"
#include "platform/fsound/call_log.h"
#include "presentation/audio/audio_system.h"
#include "presentation/audio/sound_instance.h"
#include "presentation/ui/menu_neighbours.h"
#include "presentation/ui/ui_entity.h"
#include "skel/shell_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace gd {
namespace {

using namespace test;
using d3d9::testing::ColourChannel;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kLeftButton = 0;

class MenuRun : public PlayedLevel {
protected:
    // The menu's design screen is the window's: its pixels are the window's.
    MenuRun()
    {
        std::ofstream("scripts/UserConfig.lua")
            << "dofile(\"./scripts/DefaultConfig.lua\")\nSetElement(\"fullScreen\", false)\n"
               "SetElement(\"screenWidth\", "
            << kScreenWidth << ")\nSetElement(\"screenHeight\", " << kScreenHeight << ")\n";
    }

    CUIEntity& Menus() { return GetUIEntity(); }

    // Whether the menu's screens hold at the frame's entry.
    bool Shows(EMenuFrame frame)
    {
        ox::Animation2D* menu = Menus().GetAnimation();
        const ox::Animation2DLabel* label = ox::Animation2DLabelGet(menu, Menus().FrameLabel(frame));
        return label && menu->subs[0].track.current == label->data;
    }

    // Waits at most the frames for the screen to show.
    bool Reaches(EMenuFrame frame, int most)
    {
        for (int i = 0; i < most && !Shows(frame); ++i) {
            Frames(1);
        }
        return Shows(frame);
    }

    // Waits at most the frames for the menus to close.
    bool Closes(int most)
    {
        for (int i = 0; i < most && Menus().bMenusOpen; ++i) {
            Frames(1);
        }
        return !Menus().bMenusOpen;
    }

    // The mouse moves by whole pixels until the menus' cursor is on the point.
    void MoveMouseTo(float x, float y)
    {
        for (int i = 0; i < 8; ++i) {
            const auto dx = static_cast<LONG>(std::lround(x - Menus().fCursor[0]));
            const auto dy = static_cast<LONG>(std::lround(y - Menus().fCursor[1]));
            if (dx == 0 && dy == 0) {
                return;
            }
            m_keys.Move(dx, dy);
            Frames(4);
        }
    }

    // The mouse brought onto the point and pressed in one read, as a player flicks it onto a button and
    // clicks at once, and let go by the next read.
    void FlickClickAt(float x, float y)
    {
        m_keys.Move(static_cast<LONG>(std::lround(x - Menus().fCursor[0])),
                    static_cast<LONG>(std::lround(y - Menus().fCursor[1])));
        m_keys.SetButton(kLeftButton, true);
        const int reads = m_keys.mouseReads;
        for (int i = 0; i < 4 && m_keys.mouseReads == reads; ++i) {
            Frames(1);
        }
        m_keys.SetButton(kLeftButton, false);
        Frames(4);
    }

    void Click()
    {
        m_keys.SetButton(kLeftButton, true);
        Frames(4);
        m_keys.SetButton(kLeftButton, false);
        Frames(4);
    }

public:
    // The button of the screen with the caption, in design pixels.
    static content::SMenuRect ButtonRect(const std::string& frame, const std::string& caption)
    {
        for (const content::SMenuScreen& screen : content::MenuScreens()) {
            for (const content::SMenuButton& button : screen.buttons) {
                if (screen.frame == frame && button.caption == caption) {
                    return button.rect;
                }
            }
        }
        ADD_FAILURE() << "no button " << caption << " on " << frame;
        return {};
    }

protected:
    void MoveMouseOnto(const content::SMenuRect& rect) { MoveMouseTo(rect.x + rect.w / 2.0f, rect.y + rect.h / 2.0f); }

    // How often the sample of the name was started among the recorded calls.
    static int TimesPlayed(const std::string& name)
    {
        SSoundInstance sound;
        GetAudioSystem()->AttachSample(name, &sound);
        int times = 0;
        for (const fsound::RecordedCall& call : fsound::RecordedCalls()) {
            times += call.function == "FSOUND_PlaySound" && sound.pSample && call.handle == sound.pSample ? 1 : 0;
        }
        return times;
    }

    // The back buffer of the next frame, which stays as it was presented.
    d3d9::testing::SurfacePixels NextPicture()
    {
        Frames(1);
        return d3d9::testing::ReadBackBufferPixels(ox::d3d9Device.device);
    }

public:
    static D3DCOLOR Pixel(const d3d9::testing::SurfacePixels& picture, int x, int y)
    {
        return picture.pixels[static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)] & 0xFFFFFF;
    }
};

// Loose on purpose: each caption is drawn inside its button and nothing beside them, the hovered button
// has its own look.
void ExpectMainMenuButtons(const d3d9::testing::SurfacePixels& picture, const std::string& hovered)
{
    const auto bright = [&](int left, int top, int right, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const D3DCOLOR c = MenuRun::Pixel(picture, x, y);
                count += ColourChannel(c, 16) > 180 && ColourChannel(c, 8) > 180 && ColourChannel(c, 0) > 180 ? 1 : 0;
            }
        }
        return count;
    };
    for (const char* caption : {"Single Player", "Multiplayer", "Options", "Credits", "Exit"}) {
        SCOPED_TRACE(caption);
        const content::SMenuRect r = MenuRun::ButtonRect("frMain", caption);
        const auto left = static_cast<int>(r.x);
        const auto top = static_cast<int>(r.y);
        EXPECT_GT(bright(left + 4, top + 4, left + static_cast<int>(r.w) - 4, top + static_cast<int>(r.h) - 4), 20);
        const D3DCOLOR edge = MenuRun::Pixel(picture, left + 1, top + static_cast<int>(r.h / 2.0f));
        const bool yellow =
            ColourChannel(edge, 16) > 150 && ColourChannel(edge, 8) > 150 && ColourChannel(edge, 0) < 100;
        EXPECT_EQ(yellow, caption == hovered) << std::hex << edge;
    }
    EXPECT_EQ(bright(700, 240, 1000, 540), 0) << "nothing beside the buttons";
}

bool NearColour(D3DCOLOR pixel, const std::uint8_t* rgba, int tolerance)
{
    return d3d9::testing::ColourNear(pixel, static_cast<D3DCOLOR>(rgba[0] << 16 | rgba[1] << 8 | rgba[2]), tolerance);
}

// The level's selection map fills the map's rectangle and each spawn point's icon covers the map where
// world x grows leftwards and z upwards from the rectangle's lower right corner.
void ExpectSpawnMap(const d3d9::testing::SurfacePixels& picture)
{
    constexpr int kLeft = 734;
    constexpr int kTop = 238;
    constexpr int kRight = 968;
    constexpr int kBottom = 471;
    int ground = 0;
    for (int y = kTop; y < kBottom; ++y) {
        for (int x = kLeft; x < kRight; ++x) {
            ground += NearColour(MenuRun::Pixel(picture, x, y), content::kMapGround, 8) ? 1 : 0;
        }
    }
    EXPECT_GT(ground, (kRight - kLeft) * (kBottom - kTop) / 4) << "the map's ground shows";
    const std::vector<SMenuSpawnPoint> points = GetMenuNeighbours().pWorld->GetSpawnPoints();
    ASSERT_FALSE(points.empty());
    const float scale = static_cast<float>(kRight - kLeft) / 3072.0f;
    for (const SMenuSpawnPoint& point : points) {
        const int x = static_cast<int>(std::lround(kRight - point.vPosition.x * scale));
        const int y = static_cast<int>(std::lround(kBottom - point.vPosition.z * scale));
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        const D3DCOLOR centre = MenuRun::Pixel(picture, x, y);
        for (const auto& colour :
             {content::kMapGround, content::kMapRoad, content::kMapBuilding, content::kMapOutside}) {
            EXPECT_FALSE(NearColour(centre, colour, 20)) << "an icon covers the map: " << std::hex << centre;
        }
    }
}

TEST_F(MenuRun, ThePlayerLaunchesHearsTheMenusAndPlaysANewGameFromTheSpawnScreenToItsEnd)
{
    ASSERT_TRUE(Menus().bMenusOpen);
    ASSERT_TRUE(Reaches(kFrameSplash, 60));

    fsound::StartRecordingCalls();
    MoveMouseOnto(ButtonRect("frSplash", "Launch"));
    Click();
    EXPECT_TRUE(Reaches(kFrameIntro, 60));
    ASSERT_TRUE(Reaches(kFrameMain, 60 * 10)) << "the intro plays into the main menu";
    const FSOUND_STREAM* music = GetAudioSystem()->GetStream("background.ogg");
    ASSERT_NE(music, nullptr);
    bool musicPlays = false;
    for (const fsound::RecordedCall& call : fsound::RecordedCalls()) {
        musicPlays = (musicPlays || (call.function == "FSOUND_Stream_Play" && call.handle == music)) &&
                     !(call.function == "FSOUND_Stream_Stop" && call.handle == music);
    }
    EXPECT_TRUE(musicPlays) << "the main menu plays its music";

    // From a spot beside the buttons.
    MoveMouseTo(900.0f, 700.0f);
    fsound::StartRecordingCalls();
    const content::SMenuRect single = ButtonRect("frMain", "Single Player");
    MoveMouseOnto(single);
    EXPECT_EQ(Menus().fCursor[0], single.x + single.w / 2.0f) << "the cursor follows the mouse without drift";
    EXPECT_EQ(Menus().fCursor[1], single.y + single.h / 2.0f);
    EXPECT_EQ(TimesPlayed("ui/menuhover.wav"), 1);
    EXPECT_EQ(TimesPlayed("ui/menuclick.wav"), 0);
    const d3d9::testing::SurfacePixels main = NextPicture();
    ASSERT_EQ(main.width, static_cast<UINT>(kScreenWidth));
    ExpectMainMenuButtons(main, "Single Player");
    Click();
    EXPECT_EQ(TimesPlayed("ui/menuclick.wav"), 1);
    ASSERT_TRUE(Reaches(kFrameSinglePlayer, 120));

    MoveMouseOnto(ButtonRect("frSinglePlayer", "New Game"));
    Click();
    ASSERT_TRUE(Reaches(kFrameSelection, 60 * 30)) << "the level loads into the spawn screen";
    EXPECT_EQ(Menus().iMenuState, kMenuSpawnSelection);
    ReleaseEveryBot(*m_game.pWorld);
    const d3d9::testing::SurfacePixels spawn = NextPicture();
    ASSERT_EQ(spawn.width, static_cast<UINT>(kScreenWidth));
    ExpectSpawnMap(spawn);

    // The light car's preparation takes 3 s.
    Frames(150);
    EXPECT_FALSE(Menus().bPrepReady);
    Frames(40);
    EXPECT_TRUE(Menus().bPrepReady);
    const d3d9::testing::SurfacePixels ready = NextPicture();
    const D3DCOLOR barEnd = Pixel(ready, 945, 621);
    EXPECT_TRUE(ColourChannel(barEnd, 16) > 150 && ColourChannel(barEnd, 8) > 150 && ColourChannel(barEnd, 0) < 100)
        << "the filled bar stays drawn once the class is ready: " << std::hex << barEnd;
    // From far enough that a cursor short of the pointer, halfway, say, would be off the button.
    MoveMouseTo(512.0f, 100.0f);
    const content::SMenuRect spawnButton = content::SpawnButton().rect;
    FlickClickAt(spawnButton.x + spawnButton.w / 2.0f, spawnButton.y + spawnButton.h / 2.0f);
    EXPECT_TRUE(Closes(60)) << "a click made as the pointer arrives on Spawn spawns";
    const CRoadWarrior* car = m_game.pWorld->GetLocalVehicle();
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->alive);
    EXPECT_TRUE(Menus().bGameBegun);

    Hold(DIK_ESCAPE, 2);
    ASSERT_TRUE(Reaches(kFrameMainInGame, 60));
    MoveMouseOnto(ButtonRect("frMainIG", "Resume Game"));
    Click();
    EXPECT_TRUE(Closes(60)) << "Resume closes the menus";

    Hold(DIK_ESCAPE, 2);
    ASSERT_TRUE(Reaches(kFrameMainInGame, 60));
    MoveMouseOnto(ButtonRect("frMainIG", "End Game"));
    Click();
    ASSERT_TRUE(Reaches(kFrameEndCurrentGame, 60));
    MoveMouseOnto(ButtonRect("frEndCurrentGame", "Yes"));
    Click();
    EXPECT_TRUE(Reaches(kFrameMain, 120)) << "ending the game returns to the main menu";
    EXPECT_EQ(Menus().iMenuState, kMenuMain);
}

// The options pages by mouse and keyboard, on a start after the intro was seen, which Escape then skips.
class MenuRunSecondStart : public MenuRun {
protected:
    MenuRunSecondStart()
    {
        std::ofstream("scripts/UserConfig.lua", std::ios::app) << "SetElement(\"hasSeenIntro\", true)\n";
    }

    // The key pressed and released as a player types it.
    void Type(int code)
    {
        m_keys.SetKey(code, true);
        Frames(1);
        m_keys.SetKey(code, false);
        Frames(1);
    }
};

TEST_F(MenuRunSecondStart, TheOptionsStoreATypedNameTheVolumeAndACapturedKeyAndExitYesQuits)
{
    constexpr int kBackspace = 14;
    constexpr int kEnter = 28;
    constexpr int kKeyQ = 16;
    ASSERT_TRUE(Reaches(kFrameSplash, 60));
    MoveMouseOnto(ButtonRect("frSplash", "Launch"));
    Click();
    ASSERT_TRUE(Reaches(kFrameIntro, 60));
    Hold(DIK_ESCAPE, 2);
    ASSERT_TRUE(Reaches(kFrameMain, 60)) << "Escape skips an intro seen before";

    MoveMouseOnto(ButtonRect("frMain", "Options"));
    Click();
    ASSERT_TRUE(Reaches(kFrameOptions, 120));
    MoveMouseOnto(ButtonRect("frOptions", "Player Settings"));
    Click();
    ASSERT_TRUE(Reaches(kFramePlayerSettings, 120));
    const std::vector<content::SMenuButton>& settings = [] {
        for (const content::SMenuScreen& screen : content::MenuScreens()) {
            if (screen.frame == "frPlayerSettings") {
                return screen.buttons;
            }
        }
        return std::vector<content::SMenuButton>{};
    }();
    ASSERT_FALSE(settings.empty());
    MoveMouseOnto(settings.front().rect);
    Click();
    ASSERT_TRUE(Menus().bTextEditing) << "the name box takes the keys";
    for (int i = 0; i < 40 && !Menus().strPlayerNameBox.empty(); ++i) {
        Type(kBackspace);
    }
    // R, O, A, D, space, 9.
    for (const int code : {19, 24, 30, 32, 57, 10}) {
        Type(code);
    }
    Type(kEnter);
    EXPECT_EQ(GetMenuNeighbours().pMultiplayer->GetPlayerName(), "ROAD 9");
    MoveMouseOnto(ButtonRect("frPlayerSettings", "Back"));
    Click();
    ASSERT_TRUE(Reaches(kFrameOptions, 120));

    MoveMouseOnto(ButtonRect("frOptions", "Audio & Video"));
    Click();
    ASSERT_TRUE(Reaches(kFrameAudioVideo, 120));
    fsound::StartRecordingCalls();
    const content::SMenuObject& volume = content::MenuObjects()[kObjectAudioVolumeScrollBar];
    ASSERT_EQ(volume.path, "/AudioVolumeScrollBar/");
    // The bar's segment at a quarter of its length, position 25, pressed as the pointer arrives from below:
    // the press turns the bar's mode on only where the pointer has arrived.
    const float quarter = volume.rect.x + volume.rect.w * 0.2525f;
    MoveMouseTo(quarter, 500.0f);
    FlickClickAt(quarter, volume.rect.y + volume.rect.h / 2.0f);
    int masterVolume = -1;
    for (const fsound::RecordedCall& call : fsound::RecordedCalls()) {
        masterVolume = call.function == "FSOUND_SetSFXMasterVolume" ? static_cast<int>(call.numbers[0]) : masterVolume;
    }
    EXPECT_EQ(masterVolume, 25 * 255 / 100) << "the volume bar sets the master volume";
    MoveMouseOnto(ButtonRect("frAudioVideo", "Back"));
    Click();
    ASSERT_TRUE(Reaches(kFrameOptions, 120));

    MoveMouseOnto(ButtonRect("frOptions", "Controls"));
    Click();
    ASSERT_TRUE(Reaches(kFrameControls, 120));
    const content::SMenuScreen& controls = [] {
        for (const content::SMenuScreen& screen : content::MenuScreens()) {
            if (screen.frame == "frControls") {
                return screen;
            }
        }
        return content::SMenuScreen{};
    }();
    ASSERT_FALSE(controls.buttons.empty());
    MoveMouseOnto(controls.buttons.front().rect);
    Click();
    ASSERT_TRUE(Menus().bKeyCapture) << "the Forward box waits for a key";
    Type(kKeyQ);
    EXPECT_FALSE(Menus().bKeyCapture);
    EXPECT_EQ(GetConfigSystem()->GetKeyAction(kKeyQ), kKeyActionForward) << "the next key drives forward";
    MoveMouseOnto(ButtonRect("frControls", "Back"));
    Click();
    ASSERT_TRUE(Reaches(kFrameOptions, 120));
    MoveMouseOnto(ButtonRect("frOptions", "Back"));
    Click();
    ASSERT_TRUE(Reaches(kFrameMain, 120));

    MoveMouseOnto(ButtonRect("frMain", "Exit"));
    Click();
    ASSERT_TRUE(Reaches(kFrameExitToWindows, 120));
    MoveMouseOnto(ButtonRect("frExitToWindows", "Yes"));
    Click();
    for (int i = 0; i < 120 && !GetShellState().quit; ++i) {
        Frames(1);
    }
    EXPECT_TRUE(GetShellState().quit) << "Yes asks the program to quit";
    GetShellState().quit = 0;
}

}  // namespace
}  // namespace gd
