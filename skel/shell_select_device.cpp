/*
 * Picks the engine's sub-system, then a video mode, and finally brings the shell state and the
 * window into line with the mode in force. The order matters: modes are listed only after the
 * sub-system has been set, and a refusal at either step leaves the window and the client size
 * untouched. The requested size is read from the shell state and later overwritten there with the
 * actual one.
 */
#include "skel/shell_select_device.h"

#include "platform/win32/window.h"
#include "skel/shell_state.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kMaxSubSystems = 16;

bool IsFullScreen(const SShellVideoMode& mode)
{
    return (mode.flags & kShellVideoModeFullScreen) != 0;
}

bool FitsBetter(const SShellVideoMode& mode, const SShellVideoMode& best, int width, int height, bool fullScreen)
{
    // Equal sizes and depths pass, so the last of several identical modes wins. For a request of
    // 800 x 600 with 640 x 480 as the best so far, 800 x 600 of the same depth passes and 1024 x
    // 768 fails.
    const bool largerWithinRequest = mode.depth >= best.depth && best.width <= mode.width && mode.width <= width &&
                                     best.height <= mode.height && mode.height <= height;
    // This test ignores size and depth, so even a small full-screen mode replaces a windowed best
    // when full screen is requested.
    const bool matchesScreenWhereBestDoesNot = IsFullScreen(mode) == fullScreen && IsFullScreen(best) != fullScreen;
    return largerWithinRequest || matchesScreenWhereBestDoesNot;
}

bool SelectSubSystem()
{
    const SShellEngineCalls& engine = ShellEngineCalls();
    const int count = engine.getNumSubSystems();
    if (count <= 0) {
        return false;
    }
    for (int i = 0; i < std::min(count, kMaxSubSystems); ++i) {
        engine.getSubSystemInfo(i);
    }
    return engine.setSubSystem(engine.getCurrentSubSystem()) != 0;
}

bool SelectVideoMode(const SShellState& shell)
{
    const SShellEngineCalls& engine = ShellEngineCalls();
    // A negative count is raised to 0, because as an unsigned size it would ask for a huge vector.
    std::vector<SShellVideoMode> modes(static_cast<std::size_t>(std::max(engine.getNumVideoModes(), 0)));
    for (std::size_t i = 0; i < modes.size(); ++i) {
        if (!engine.getVideoModeInfo(static_cast<int>(i), &modes[i])) {
            // A mode that cannot be read keeps its place as a zeroed entry, so that list positions
            // stay equal to the engine's mode numbers.
            modes[i] = SShellVideoMode{};
        }
    }
    const int chosen = ShellChooseVideoMode(modes.data(), static_cast<int>(modes.size()), shell.clientWidth,
                                            shell.clientHeight, shell.window->fullScreen != 0);
    return engine.setVideoMode(chosen) != 0;
}

void TakeSelectedMode(HWND window, SShellState& shell)
{
    const SShellEngineCalls& engine = ShellEngineCalls();
    SShellVideoMode mode{};
    // The mode is read back from the engine rather than passed on from the selection.
    if (engine.getVideoModeInfo(engine.getCurrentVideoMode(), &mode) && IsFullScreen(mode)) {
        shell.clientWidth = mode.width;
        shell.clientHeight = mode.height;
        shell.window->fullScreen = 1;
        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP));
        // SWP_FRAMECHANGED makes Windows apply the new style to the frame; the zero position and
        // size are ignored because of the other flags.
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
        return;
    }
    RECT client{};
    GetClientRect(window, &client);
    shell.clientWidth = client.right - client.left;
    shell.clientHeight = client.bottom - client.top;
}

}  // namespace

int ShellChooseVideoMode(const SShellVideoMode* modes, int count, int width, int height, bool fullScreen)
{
    int best = 0;
    // Mode 0 is the starting best, so an empty list also gives 0 and its entries are never read.
    for (int i = 1; i < count; ++i) {
        if (FitsBetter(modes[i], modes[best], width, height, fullScreen)) {
            best = i;
        }
    }
    return best;
}

int ShellSelectDevice(HWND window)
{
    SShellState& shell = GetShellState();
    if (!SelectSubSystem() || !SelectVideoMode(shell)) {
        return 0;
    }
    TakeSelectedMode(window, shell);
    return 1;
}
