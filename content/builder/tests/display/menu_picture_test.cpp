// The generated menu animation drawn on the gl back end as the menus draw it, with the generated
// fonts, at 1024 x 768 and at 1280 x 720 (the menus keep their 4:3 view window, so the wide screen
// stretches it): the splash with its title and button, the main menu's five captions on their buttons,
// and a button's hover look under the pointer. The checks are loose: where light text and the
// buttons' colours must show.

#include "content/builder/font_catalogue.h"
#include "content/builder/menu_animation.h"
#include "content/builder/menu_layout.h"
#include "content/builder/tests/generated_content.h"
#include "content/builder/tests/generated_menu.h"
#include "engine/anim2d/animation2d.h"
#include "engine/core/image_gamma.h"
#include "engine/d3d9/tests/display/gl_camera_picture_fixture.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/toolkits/posix_file_system.h"
#include "engine/world/tests/display/gl_world_engine.h"
#include "presentation/textures/texture_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace content::testing {

namespace {

// Each test steps a menu animation read from the generated content to a labelled screen, draws one
// frame and checks colours at places given by the menu layout tables. The fixture opens the files,
// textures, 2D toolkit and animation in that order and closes them in reverse. Tests then call
// GoTo, optionally PointAt or Play, and Draw. Layout coordinates are design pixels, and m_map
// turns them into screen pixels, so the same checks serve each SScreenSize. The logo test differs:
// it draws no menu and compares the layout rectangles with the logo's pixels.
struct SScreenSize {
    int width;
    int height;
};

// The shift binds tighter than the mask, so 0xC2BA32 gives 0xC2, which is 194.
int Red(D3DCOLOR pixel)
{
    return static_cast<int>(pixel >> 16 & 0xFF);
}

int Green(D3DCOLOR pixel)
{
    return static_cast<int>(pixel >> 8 & 0xFF);
}

int Blue(D3DCOLOR pixel)
{
    return static_cast<int>(pixel & 0xFF);
}

// All three channels must pass 150, so a strong colour is not light: 0xC2BA32 has red 194 and
// green 186, but its blue of 50 rules it out.
bool IsLight(D3DCOLOR pixel)
{
    return Red(pixel) > 150 && Green(pixel) > 150 && Blue(pixel) > 150;
}

// An unknown name falls back to the first screen without failing, so a misspelt frame name would
// test the wrong buttons.
const SMenuScreen& Screen(const std::string& frame)
{
    for (const SMenuScreen& screen : MenuScreens()) {
        if (screen.frame == frame) {
            return screen;
        }
    }
    return MenuScreens().front();
}

class MenuPicture : public ox::testing::GlCameraPictureTest, public ::testing::WithParamInterface<SScreenSize> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can be used
    // here already.
    MenuPicture() : GlCameraPictureTest("MenuPicture", GetParam().width, GetParam().height) {}

    bool OpenEngine(HWND window) override { return ox::testing::OpenEngineWithWorldPlugin(window); }

    // A failed ASSERT leaves this method early, yet TearDown still runs. That is why what has been
    // opened is recorded as soon as it is open.
    void SetUp() override
    {
        const std::string folder = GeneratedFolder();
        ASSERT_FALSE(folder.empty());
        GlCameraPictureTest::SetUp();
        // Saved before the change below, since TearDown goes back to it; while it is empty, the
        // folder was never changed.
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        ox::FileSystemManagerOpen(-1);
        m_bFilesOpen = true;
        ox::FileSystem* served = ox::PosixFileSystemCreate(8, folder.c_str(), "menu_picture");
        ASSERT_EQ(ox::FileSystemManagerRegister(served), 1);
        ox::FileSystemManagerSetDefault(served);
        ASSERT_TRUE(ox::ImageRegisterFileReaders());
        // A gamma of 1 leaves image colours as they are stored, which the colour checks count on.
        ox::ImageSetGamma(1.0F);
        gd::GetTextureManager().Startup();
        gd::GetTextureManager().AddSearchPath(kFontFolder);
        // The menus' view window: half a unit across at an aspect of 4:3, whatever the screen.
        const ox::Vector2 window{0.5f, 0.375f};
        ox::CameraSetViewWindow(m_camera, &window);
        ASSERT_EQ(ox::Toolkit2DOpen(m_camera), 1);
        m_bToolkitOpen = true;
        ASSERT_EQ(ox::Font2DSetPath(kFontFolder), 1);
        ASSERT_EQ(ox::Animation2DOpen(), 1);
        m_menu = ReadGeneratedMenu();
        ASSERT_NE(m_menu, nullptr);
        PlaceLikeTheMenus(m_menu, GetParam().width, GetParam().height);
        // Made for the same size as the placing above; PointAt, At and LightPixels all convert
        // through it.
        m_map = MenuPixelMap(m_menu, GetParam().width, GetParam().height);
    }

    // The animation goes first, while the toolkit, textures and files it was read with are still
    // open, and the base fixture goes last.
    void TearDown() override
    {
        ox::Animation2DDestroy(m_menu);
        ox::Animation2DClose();
        if (m_bToolkitOpen) {
            ox::Toolkit2DClose();
        }
        gd::GetTextureManager().Shutdown();
        if (m_bFilesOpen) {
            ox::FileSystemManagerClose();
        }
        if (!m_previousFolder.empty()) {
            std::filesystem::current_path(m_previousFolder);
        }
        GlCameraPictureTest::TearDown();
    }

    // The label's number is looked up by name and posted as a message, which takes effect only as
    // Play processes it. If the label is missing, the ASSERT returns from this method alone and
    // the calling test carries on.
    void GoTo(const std::string& frame)
    {
        std::int32_t label = -1;
        ASSERT_NE(ox::Animation2DLabelFind(m_menu, ox::kLabel2DFrame, frame.c_str(), &label), nullptr);
        const ox::Animation2DMessage message{ox::kMessage2DGoToLabel, 0, label, 0};
        ox::Animation2DPostMessages(m_menu, &message, 1);
        Play(0.5f);
    }

    // Runs in fixed steps of a sixtieth of a second, so results don't depend on the machine's
    // speed. Messages are processed last in a step, so one posted beforehand needs further steps
    // to show in full. Play(1.0f / 60.0f) makes exactly one step.
    void Play(float seconds)
    {
        for (float played = 0.0f; played < seconds; played += 1.0f / 60.0f) {
            ox::Animation2DAddTime(m_menu, 1.0f / 60.0f);
            ox::Animation2DUpdate(m_menu);
            ox::Animation2DProcessMessages(m_menu);
        }
    }

    // The pointer over a design pixel, as the menus post it in window pixels.
    void PointAt(float x, float y)
    {
        const ox::Animation2DMessage message{ox::kMessage2DPointerPosition, 0,
                                             static_cast<std::int32_t>(x * m_map.scaleX + m_map.shiftX),
                                             static_cast<std::int32_t>(y * m_map.scaleY)};
        ox::Animation2DPostMessages(m_menu, &message, 1);
        Play(0.1f);
    }

    // Depth testing and writing are off, so what is drawn later covers what came before, and
    // source alpha blends the edges of the text. The render check is an EXPECT so that EndFrame
    // still closes the frame when it fails.
    std::vector<D3DCOLOR> Draw()
    {
        BeginFrame();
        SetState(ox::kEngineStateZTestEnable, 0);
        SetState(ox::kEngineStateZWriteEnable, 0);
        SetState(ox::kEngineStateVertexAlphaEnable, 1);
        SetState(ox::kEngineStateSourceBlend, ox::kBlendSourceAlpha);
        SetState(ox::kEngineStateDestinationBlend, ox::kBlendInverseSourceAlpha);
        EXPECT_NE(ox::Animation2DRender(m_menu), nullptr);
        return EndFrame();
    }

    // Uses the same conversion as PointAt, so the pointer and the sampled pixel agree. With a
    // scaleX of 1.25 and a shiftX of 0, design x 512 would be column 640.
    D3DCOLOR At(const std::vector<D3DCOLOR>& frame, float x, float y) const
    {
        return Pixel(frame, static_cast<int>(x * m_map.scaleX + m_map.shiftX), static_cast<int>(y * m_map.scaleY));
    }

    // Light pixels within a design rectangle.
    int LightPixels(const std::vector<D3DCOLOR>& frame, const SMenuRect& rect) const
    {
        int light = 0;
        // Each step is one screen pixel, so the count grows with the screen: a 400 by 64 rectangle
        // has about 25600 samples at scale 1 and 6400 at scale 0.5. Fixed thresholds are therefore
        // tightest on the smallest screen.
        for (float y = rect.y; y < rect.y + rect.h; y += 1.0f / m_map.scaleY) {
            for (float x = rect.x; x < rect.x + rect.w; x += 1.0f / m_map.scaleX) {
                light += IsLight(At(frame, x, y)) ? 1 : 0;
            }
        }
        return light;
    }

    ox::Animation2D* m_menu = nullptr;
    SMenuPixelMap m_map{};

private:
    std::filesystem::path m_previousFolder;
    bool m_bFilesOpen = false;
    bool m_bToolkitOpen = false;
};

TEST_P(MenuPicture, TheSplashShowsItsTitleOverTheBackdropAndItsButton)
{
    GoTo("frSplash");
    const std::vector<D3DCOLOR> frame = Draw();
    const SMenuRect title{312.0f, 240.0f, 400.0f, 64.0f};
    EXPECT_GT(LightPixels(frame, title), 200);
    // The backdrop: dark and bluish, nowhere the clear colour.
    const D3DCOLOR corner = At(frame, 20.0f, 700.0f);
    EXPECT_NE(corner, kClearPixel);
    EXPECT_LT(Red(corner), 40);
    EXPECT_GE(Blue(corner), Red(corner));
    const SMenuButton& launch = Screen("frSplash").buttons.front();
    EXPECT_GT(LightPixels(frame, launch.rect), 20) << "the caption";
    // The idle look's border is a lighter blue than the backdrop behind it.
    const D3DCOLOR border = At(frame, launch.rect.x + 1.0f, launch.rect.y + launch.rect.h / 2.0f);
    EXPECT_GT(Blue(border), 140) << std::hex << border;
}

TEST_P(MenuPicture, TheMainMenuShowsFiveCaptionsOnTheirButtons)
{
    GoTo("frMain");
    const std::vector<D3DCOLOR> frame = Draw();
    const std::vector<SMenuButton>& buttons = Screen("frMain").buttons;
    ASSERT_EQ(buttons.size(), 5u);
    for (const SMenuButton& button : buttons) {
        SCOPED_TRACE(button.caption);
        // Four design pixels are cut from each side so that the border can't count as caption.
        const SMenuRect middle{button.rect.x + 4.0f, button.rect.y + 4.0f, button.rect.w - 8.0f, button.rect.h - 8.0f};
        // The threshold follows the caption's length: eight characters need more than 80 light
        // pixels.
        EXPECT_GT(LightPixels(frame, middle), 10 * static_cast<int>(button.caption.size()));
        // Between the buttons only the backdrop shows.
        const SMenuRect gap{button.rect.x, button.rect.y + button.rect.h + 4.0f, button.rect.w, 10.0f};
        // The strip covers 4 to 14 design pixels below the button, so the layout must keep light
        // content out of that range, under the last button too.
        EXPECT_EQ(LightPixels(frame, gap), 0);
    }
}

TEST_P(MenuPicture, AHoveredButtonShowsItsHighlightedBorder)
{
    GoTo("frMain");
    const SMenuRect rect = Screen("frMain").buttons[1].rect;
    // Taken before the pointer moves, one design pixel inside the left edge and halfway down,
    // where the border is.
    const D3DCOLOR idle = At(Draw(), rect.x + 1.0f, rect.y + rect.h / 2.0f);
    PointAt(rect.x + rect.w / 2.0f, rect.y + rect.h / 2.0f);
    const std::vector<D3DCOLOR> hovered = Draw();
    const D3DCOLOR border = At(hovered, rect.x + 1.0f, rect.y + rect.h / 2.0f);
    EXPECT_TRUE(Near(border, 0xC2BA32, 24)) << std::hex << border << " idle " << idle;
    // Without this, a button that is always highlighted would pass the check above.
    EXPECT_FALSE(Near(idle, 0xC2BA32, 24)) << std::hex << idle;
    // The other buttons keep their idle look.
    const SMenuRect other = Screen("frMain").buttons[3].rect;
    // Button 3 is compared with button 1's idle colour, which relies on both sharing one idle
    // look.
    EXPECT_TRUE(Near(At(hovered, other.x + 1.0f, other.y + other.h / 2.0f), idle, 8));
}

TEST_P(MenuPicture, TheBackdropsBandGlidesOnEveryFrame)
{
    GoTo("frSplash");
    // A row with nothing on it but the backdrop, whose colour only the band's light changes across it.
    const float row = 420.0f;
    // Averages the x of the samples whose blue is more than 2 above the row's darkest, a margin
    // that ignores tiny differences. A band lit from 220 to 380 gives about 300; a row with no
    // band gives -1.
    const auto bandCentre = [&](const std::vector<D3DCOLOR>& frame) {
        int darkest = 255;
        for (float x = 0.0f; x < kMenuWidth; x += 1.0f / m_map.scaleX) {
            darkest = std::min(darkest, Blue(At(frame, x, row)));
        }
        float sum = 0.0f;
        int lit = 0;
        for (float x = 0.0f; x < kMenuWidth; x += 1.0f / m_map.scaleX) {
            if (Blue(At(frame, x, row)) > darkest + 2) {
                sum += x;
                ++lit;
            }
        }
        return lit > 0 ? sum / static_cast<float>(lit) : -1.0f;
    };
    // The band crosses the 1024 design pixels and its own 160 in 4 s: 4.9 design pixels a frame.
    Play(1.0f);
    // The band should be clear of both edges here and for the ten frames that follow, about 49
    // design pixels, because the centre of a partly hidden band moves more slowly than the band.
    float previous = bandCentre(Draw());
    ASSERT_GT(previous, 0.0f) << "the band is on the screen";
    for (int frame = 1; frame <= 10; ++frame) {
        Play(1.0f / 60.0f);
        const float centre = bandCentre(Draw());
        // The limits of 2 and 8 leave room around 4.9 for rounding to whole pixels, while a band
        // that stalls or jumps back still fails.
        EXPECT_GT(centre - previous, 2.0f) << "frame " << frame;
        EXPECT_LT(centre - previous, 8.0f) << "frame " << frame;
        previous = centre;
    }
}

TEST_P(MenuPicture, NoButtonLiesUnderTheEngineLogo)
{
    // The logo alone: what the camera's end adds to a cleared frame.
    BeginFrame();
    ox::CameraEndUpdate(m_camera);
    // Read after the update has ended, since that is when the logo is added, and before the frame
    // is shown.
    const std::vector<D3DCOLOR> logo = ReadBackBuffer();
    ox::CameraShowRaster(m_camera, m_window, 0);
    const int width = GetParam().width;
    const int height = GetParam().height;
    int logoPixels = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            logoPixels += Pixel(logo, x, y) != kClearPixel ? 1 : 0;
        }
    }
    // With no logo on the screen, the checks below would all pass without testing anything.
    ASSERT_GT(logoPixels, 0) << "the logo shows";
    const auto underLogo = [&](const SMenuRect& rect) {
        int covered = 0;
        for (float y = rect.y; y < rect.y + rect.h; y += 1.0f / m_map.scaleY) {
            for (float x = rect.x; x < rect.x + rect.w; x += 1.0f / m_map.scaleX) {
                const int px = static_cast<int>(x * m_map.scaleX + m_map.shiftX);
                const int py = static_cast<int>(y * m_map.scaleY);
                // The range tests come first and short-circuit, so Pixel is never asked for a
                // place outside the screen when a rectangle reaches past its edge.
                covered += px >= 0 && px < width && py >= 0 && py < height && Pixel(logo, px, py) != kClearPixel;
            }
        }
        return covered;
    };
    for (const SMenuScreen& screen : MenuScreens()) {
        for (const SMenuButton& button : screen.buttons) {
            EXPECT_EQ(underLogo(button.rect), 0) << screen.frame << " " << button.caption;
        }
    }
    for (const SMenuObject& object : MenuObjects()) {
        EXPECT_EQ(underLogo(object.rect), 0) << object.path;
    }
}

// The first two sizes are 4:3 at different scales; 1280 by 720 is 16:9 and exercises the stretched
// mapping.
INSTANTIATE_TEST_SUITE_P(Screens, MenuPicture,
                         ::testing::Values(SScreenSize{1024, 768}, SScreenSize{800, 600}, SScreenSize{1280, 720}),
                         [](const ::testing::TestParamInfo<SScreenSize>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique, hence forms such as 1280x720.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace

}  // namespace content::testing
