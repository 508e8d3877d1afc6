#pragma once

#include <cstddef>
#include <cstdint>

namespace ox {
struct Camera;
}

// Preset views: camera places kept in the text file "./views.txt", one a line: seven numbers x, y, z,
// tilt, turn, near clip, far clip, and a name. Bytes that are not printable are dropped from a line
// before it is read; a line of fewer than seven numbers is skipped, one without a name after them is
// named "View" and the number of views read before it. Only a line's first kShellPresetViewLineLength
// bytes count, and a name's first kShellPresetViewNameLength characters.

constexpr std::size_t kShellPresetViewLineLength = 255;
constexpr std::size_t kShellPresetViewNameLength = 63;

struct SShellPresetView {
    float x, y, z;
    float tilt, turn;  // degrees
    float nearClip, farClip;
    char name[kShellPresetViewNameLength + 1];
    SShellPresetView* next;  // the view of the line before
};

// The views of the file (the list of any earlier load is freed first), newest first, and the view last
// applied. 1 when the file was read. 0 after reporting "Cannot open preset view file", or "Out of
// memory - not all preset views loaded" (the views read so far are kept).
int ShellLoadPresetViews();

// Appends the camera's view to the file as "View" and the number of views, reloads the views and
// applies the new one. 0 after reporting "Cannot write to preset view file", or when the reload fails.
int ShellSavePresetViews(ox::Camera* camera);

// Puts the camera at view index (0 for the file's first line): its frame turned by minus the tilt about
// the x axis, then by the turn about the y axis, and moved to the view's position; its clip planes set.
// 0 for a missing view or a camera without a frame.
int ShellApplyPresetView(ox::Camera* camera, std::int32_t index);

void ShellFreePresetViews();

// The views in file order: the count, one of them (null past the end) and the one last applied (-1 for
// none).
std::int32_t ShellPresetViewCount();
const SShellPresetView* ShellPresetView(std::int32_t index);
std::int32_t ShellCurrentPresetView();

// Reads a view from a line of the file (length bytes, any bytes); false when it holds fewer than seven
// numbers. count is the number of views read before it, which names a view without a name.
bool ShellParsePresetView(const char* line, std::size_t length, std::int32_t count, SShellPresetView* view);
