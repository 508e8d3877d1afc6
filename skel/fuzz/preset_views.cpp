/*
 * A libFuzzer entry point that writes each input to a file in one served folder, loads it, checks
 * the list and frees it, aborting at the first broken rule.
 */
#include "engine/core/engine.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "skel/shell_preset_views.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Loads any bytes as the preset-views file. There are no more views than lines, and every name is 1 to
// 63 printable characters without a blank.
namespace {

ox::testing::ServedTempFolder& Folder()
{
    // Static, so the engine starts and the folder opens on the first input only; later inputs find
    // the path set.
    static ox::testing::ServedTempFolder folder;
    if (folder.Path().empty() &&
        (ox::EngineInit(nullptr, 0, 0x400000) != 1 || !folder.Open("preset_views", "unc", 4))) {
        std::abort();
    }
    return folder;
}

bool IsName(const char* name)
{
    const std::size_t length = std::strlen(name);
    // Where char is signed, bytes above 127 are negative and fail the first comparison.
    return length >= 1 && length <= kShellPresetViewNameLength &&
           std::all_of(name, name + length, [](char c) { return c > ' ' && c < 127; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Folder().Write("views.txt", data, size);
    if (ShellLoadPresetViews() != 1) {
        std::abort();
    }
    // The last line may lack a newline: "a\nb" has one newline but two lines.
    const auto lines = static_cast<std::int32_t>(std::count(data, data + size, '\n')) + 1;
    if (ShellPresetViewCount() > lines) {
        std::abort();
    }
    for (std::int32_t i = 0; i < ShellPresetViewCount(); ++i) {
        if (!IsName(ShellPresetView(i)->name)) {
            std::abort();
        }
    }
    ShellFreePresetViews();
    return 0;
}
