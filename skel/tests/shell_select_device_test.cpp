/*
 * Checks how the shell picks a video mode and fits its window to it. The first part feeds mode
 * lists to ShellChooseVideoMode, which needs neither engine nor window. The second part runs
 * ShellSelectDevice on a real window handle with a recording engine, where the test sets the modes
 * on offer and names the calls to refuse. The wanted size and the full-screen request come from
 * the shared shell state, which also receives the size that was chosen.
 */
#include "skel/shell_select_device.h"
#include "skel/tests/shell_fixture.h"

#include "skel/shell_main.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;
constexpr std::uint32_t kFull = kShellVideoModeFullScreen;

TEST(ShellChooseVideoMode, PicksTheBestFittingMode)
{
    // The modes without the full-screen flag stand for windowed operation; the desktop comes first
    // in the lists, so index 0 is also the fallback.
    const SShellVideoMode desktop{1920, 1080, 32, 0};
    const SShellVideoMode small16{640, 480, 16, kFull};
    const SShellVideoMode mid32{800, 600, 32, kFull};
    const SShellVideoMode exact32{1024, 768, 32, kFull};
    const SShellVideoMode big32{1280, 1024, 32, kFull};
    const SShellVideoMode exact16{1024, 768, 16, kFull};
    const SShellVideoMode smallWindowed{640, 480, 32, 0};
    // In the third case 800 x 600 fits into 1024 x 768, but the exact mode at index 3 is a larger
    // fit, and 1280 x 1024 is too large. In the last case the first mode has no size, so the next
    // windowed mode is chosen.
    const struct {
        std::vector<SShellVideoMode> modes;
        int width, height;
        bool fullScreen;
        int chosen;
    } cases[] = {
        {{}, 1024, 768, true, 0},
        {{desktop}, 1024, 768, true, 0},
        {{desktop, small16, mid32, exact32, big32}, 1024, 768, true, 3},
        {{desktop, small16, mid32, exact32, big32}, 1024, 768, false, 0},  // desktop is larger than asked
        {{desktop, exact32, exact16}, 1024, 768, true, 1},                 // a smaller depth never wins
        {{desktop, big32}, 1024, 768, true, 1},          // the only full-screen mode, though larger than asked
        {{desktop, smallWindowed}, 1024, 768, true, 0},  // no full-screen mode: desktop stays
        {{SShellVideoMode{0, 0, 32, 0}, smallWindowed}, 1024, 768, false, 1},
    };
    // An empty list has to give 0 as well, so the result alone does not prove that a mode exists.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(
            ShellChooseVideoMode(c.modes.data(), static_cast<int>(c.modes.size()), c.width, c.height, c.fullScreen),
            c.chosen)
            << "case " << i;
    }
}

class ShellSelectDeviceTest : public shell_testing::ShellTest {
protected:
    // The client size must be set before the window is created, since it is also the size the mode
    // is chosen for.
    HWND MakeShellWindow()
    {
        SShellState& shell = GetShellState();
        shell.clientWidth = 1024;
        shell.clientHeight = 768;
        EXPECT_TRUE(ShellRegisterWindowClass(nullptr));
        return ShellCreateWindow(nullptr);
    }
};

TEST_F(ShellSelectDeviceTest, FullScreenModeMakesAFramelessWindowOfItsSize)
{
    const HWND window = MakeShellWindow();
    GetShellState().window->fullScreen = 1;
    // 800 x 600 is the only full-screen mode and fits into the wanted 1024 x 768, so index 1 is
    // set and the client size shrinks to it.
    m_engine.modes = {SShellVideoMode{1920, 1080, 32, 0}, SShellVideoMode{800, 600, 32, kFull}};
    EXPECT_EQ(ShellSelectDevice(window), 1);
    // The list also fixes the order: the subsystem is set before the modes are counted, and the
    // mode is set last.
    EXPECT_EQ(m_engine.Take(), (Strings{"getNumSubSystems", "getSubSystemInfo", "getCurrentSubSystem", "setSubSystem",
                                        "getNumVideoModes", "setVideoMode(1)"}));
    EXPECT_EQ(GetShellState().clientWidth, 800);
    EXPECT_EQ(GetShellState().clientHeight, 600);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_POPUP);
}

TEST_F(ShellSelectDeviceTest, FullScreenRequestWithoutFullScreenModesKeepsTheCaptionedWindow)
{
    const HWND window = MakeShellWindow();
    GetShellState().window->fullScreen = 1;
    // Only a windowed mode is on offer, so the full-screen request cannot be met, yet the
    // selection still succeeds.
    m_engine.modes = {SShellVideoMode{1920, 1080, 32, 0}};
    EXPECT_EQ(ShellSelectDevice(window), 1);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(GetShellState().window->fullScreen, 1);  // the request stays as the configuration gave it
    EXPECT_EQ(GetShellState().clientWidth, 1024);      // from the window's client rectangle
    EXPECT_EQ(GetShellState().clientHeight, 768);
}

TEST_F(ShellSelectDeviceTest, EngineRefusalsFail)
{
    const HWND window = MakeShellWindow();
    // Each step is refused by itself, and each refusal has to make the whole selection return 0.
    for (const char* refused : {"getNumSubSystems", "setSubSystem", "setVideoMode(0)"}) {
        m_engine.refuse = {refused};
        EXPECT_EQ(ShellSelectDevice(window), 0) << refused;
    }
}

}  // namespace
