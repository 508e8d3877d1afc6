/*
 * Keeps a list of camera views read from a text file, and applies them to a camera. Loading parses
 * the file line by line and puts each view at the head of a list held in g_views. Saving does not
 * touch the list directly: it appends a line to the file, reloads everything and applies the last
 * view. Indices follow the order of the file, the reverse of the list. Every load frees the old
 * list, so a view pointer obtained earlier must not be used after a load or a save.
 */
#include "skel/shell_preset_views.h"

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/core/memory.h"
#include "engine/toolkits/file_functions.h"
#include "skel/shell_report.h"
#include "skel/shell_services.h"
#include "skel/shell_text_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr const char* kViewsPath = "./views.txt";
constexpr int kNumbersOfAView = 7;
constexpr float kDegreesPerRadian = 57.295776f;

// The count equals the length of the list, and index lookups rely on that. The current index goes
// back to -1 with every load.
struct SPresetViews {
    SShellPresetView* newest = nullptr;
    std::int32_t count = 0;
    std::int32_t current = -1;
};

SPresetViews g_views;

// Tabs and line ends are dropped, not turned into spaces, so numbers must be set apart by spaces:
// 1, a tab and 2 would read as 12.
bool IsPrintable(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 32 && byte < 127;
}

// Rounding can leave a component of a unit vector slightly beyond 1, where acos would give NaN.
float Clamped(float cosine)
{
    return std::clamp(cosine, -1.0f, 1.0f);
}

float Degrees(float radians)
{
    return radians * kDegreesPerRadian;
}

// Tilt above the horizon and turn from the z axis towards the x axis of a view along the at vector.
void TiltAndTurn(const ox::Vector3& at, float* tilt, float* turn)
{
    *tilt = 90.0f - Degrees(std::acos(Clamped(at.y)));
    ox::Vector3 level{at.x, 0.0f, at.z};
    const float length = std::sqrt(level.x * level.x + level.z * level.z);
    // A view straight up or down has no level part. The vector then stays zero, which avoids a
    // division by zero and gives a turn of 90 degrees.
    if (length > 0.0f) {
        level.x /= length;
        level.z /= length;
    }
    *turn = Degrees(std::acos(Clamped(level.z)));
    // acos covers only 0 to 180 degrees, so the sign of x picks the side: an at vector of (-1, 0,
    // 0) gives a turn of -90.
    if (level.x < 0.0f) {
        *turn = -*turn;
    }
}

bool AppendView(const ox::Camera* camera)
{
    ox::Frame* frame = ox::CameraGetFrame(camera);
    if (!frame) {
        return false;
    }
    const ox::Matrix* world = ox::FrameGetWorldMatrix(frame);
    float tilt = 0.0f;
    float turn = 0.0f;
    TiltAndTurn(world->at, &tilt, &turn);
    char line[512];
    std::snprintf(line, sizeof line, "%0.6f %0.6f %0.6f  %0.6f %0.6f  %0.6f %0.6f %s%d\n", world->pos.x, world->pos.y,
                  world->pos.z, tilt, turn, camera->nearPlane, camera->farPlane, "View", g_views.count);
    SShellTextFile file{};
    if (!ShellTextFileOpen(&file, kViewsPath, "a")) {
        return false;
    }
    // The line counts as written only when the reported number of characters is its full length.
    const bool written = ox::FileSystemFPuts(line, file.file) == static_cast<int>(std::strlen(line));
    ShellTextFileClose(&file);
    return written;
}

}  // namespace

bool ShellParsePresetView(const char* line, std::size_t length, std::int32_t count, SShellPresetView* view)
{
    std::string text;
    // The copy also provides the terminating zero that strtof needs and that the raw bytes need
    // not have.
    std::copy_if(line, line + std::min(length, kShellPresetViewLineLength), std::back_inserter(text), &IsPrintable);
    float numbers[kNumbersOfAView];
    const char* at = text.c_str();
    for (float& number : numbers) {
        char* end = nullptr;
        number = std::strtof(at, &end);
        // strtof leaves end at its start when it finds no number, which is how a short line is
        // noticed.
        if (end == at) {
            return false;
        }
        at = end;
    }
    *view = SShellPresetView{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4],
                             numbers[5], numbers[6], {},         nullptr};
    while (*at == ' ') {
        ++at;
    }
    std::size_t nameLength = 0;
    // The name ends at the first space, so "Front door" is kept as "Front".
    while (at[nameLength] && at[nameLength] != ' ' && nameLength < kShellPresetViewNameLength) {
        ++nameLength;
    }
    if (nameLength == 0) {
        std::snprintf(view->name, sizeof view->name, "%s%d", "View", count);
    } else {
        std::memcpy(view->name, at, nameLength);
        view->name[nameLength] = '\0';
    }
    return true;
}

int ShellLoadPresetViews()
{
    // Done before the file is opened, so a failed open leaves an empty list, not the old views.
    ShellFreePresetViews();
    SShellTextFile file{};
    if (!ShellTextFileOpen(&file, kViewsPath, "r")) {
        ShellReportError("Cannot open preset view file");
        return 0;
    }
    char line[kShellPresetViewLineLength];
    int result = 1;
    for (std::size_t length; (length = ShellTextFileReadPiece(&file, line, sizeof line)) != 0;) {
        // The piece filled the buffer before the line ended, or the last line has no line end. The
        // rest is skipped, so that it is not read as a view of its own.
        if (line[length - 1] != '\n') {
            ShellTextFileSkipLine(&file);
        }
        // Parsed into a local first, so a rejected line needs no allocation and does not raise the
        // count.
        SShellPresetView view{};
        if (!ShellParsePresetView(line, length, g_views.count, &view)) {
            continue;
        }
        auto* kept = static_cast<SShellPresetView*>(ox::MemoryAlloc(sizeof(SShellPresetView), 0));
        if (!kept) {
            ShellReportError("Out of memory - not all preset views loaded");
            result = 0;
            break;
        }
        *kept = view;
        kept->next = g_views.newest;
        g_views.newest = kept;
        ++g_views.count;
    }
    ShellTextFileClose(&file);
    return result;
}

int ShellSavePresetViews(ox::Camera* camera)
{
    if (!camera || !AppendView(camera)) {
        ShellReportError("Cannot write to preset view file");
        return 0;
    }
    if (!ShellLoadPresetViews()) {
        return 0;
    }
    // The appended line is the last one read, so its view has the highest index.
    return ShellApplyPresetView(camera, g_views.count - 1);
}

int ShellApplyPresetView(ox::Camera* camera, std::int32_t index)
{
    const SShellPresetView* view = ShellPresetView(index);
    ox::Frame* frame = camera ? ox::CameraGetFrame(camera) : nullptr;
    if (!view || !frame) {
        return 0;
    }
    const ox::Vector3 xAxis{1.0f, 0.0f, 0.0f};
    const ox::Vector3 yAxis{0.0f, 1.0f, 0.0f};
    const ox::Vector3 position{view->x, view->y, view->z};
    // Starting from identity discards the camera's old place. The rotations come before the
    // translation, since afterwards they would swing the position around the origin as well.
    ox::FrameSetIdentity(frame);
    ox::FrameRotate(frame, &xAxis, -view->tilt, ox::kCombinePostConcat);
    ox::FrameRotate(frame, &yAxis, view->turn, ox::kCombinePostConcat);
    ox::FrameTranslate(frame, &position, ox::kCombinePostConcat);
    ox::CameraSetNearClipPlane(camera, view->nearClip);
    ox::CameraSetFarClipPlane(camera, view->farClip);
    g_views.current = index;
    return 1;
}

void ShellFreePresetViews()
{
    while (SShellPresetView* view = g_views.newest) {
        // The link is read before the view that holds it is freed.
        g_views.newest = view->next;
        ox::MemoryFree(view);
    }
    g_views = SPresetViews{};
}

std::int32_t ShellPresetViewCount()
{
    return g_views.count;
}

const SShellPresetView* ShellPresetView(std::int32_t index)
{
    if (index < 0 || index >= g_views.count) {
        return nullptr;
    }
    const SShellPresetView* view = g_views.newest;
    // The list starts at the highest index, so the walk goes back from there: with 3 views, index
    // 0 takes two steps and index 2 none.
    for (std::int32_t i = g_views.count - 1; i > index; --i) {
        view = view->next;
    }
    return view;
}

std::int32_t ShellCurrentPresetView()
{
    return g_views.current;
}
