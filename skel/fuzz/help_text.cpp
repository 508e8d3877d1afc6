#include "engine/core/engine.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "skel/shell_help_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// Loads any bytes as the help file. The lines, joined, must be the file with "\r\n" read as "\n" and
// every byte outside 32 to 127 as a space, cut after 1500 lines, each of 1 to 77 characters.
namespace {

ox::testing::ServedTempFolder& Folder()
{
    static ox::testing::ServedTempFolder folder;
    if (folder.Path().empty() && (ox::EngineInit(nullptr, 0, 0x400000) != 1 || !folder.Open("help_text", "unc", 4))) {
        std::abort();
    }
    return folder;
}

std::string AsShown(const std::uint8_t* data, std::size_t size)
{
    std::string shown;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') {
            continue;
        }
        shown += data[i] < 32 || data[i] > 127 ? ' ' : static_cast<char>(data[i]);
    }
    return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Folder().Write("readme.txt", data, size);
    const int loaded = ShellLoadHelpText();
    const std::int32_t count = ShellHelpLineCount();
    if (loaded != (count > 0 ? 1 : 0) || count > 1500 || (size > 0 && count == 0)) {
        std::abort();
    }
    std::string joined;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::size_t length = std::strlen(ShellHelpLine(i));
        if (length == 0 || length > 77) {
            std::abort();
        }
        joined += ShellHelpLine(i);
    }
    const std::string shown = AsShown(data, size);
    if (shown.compare(0, joined.size(), joined) != 0 || (count < 1500 && joined.size() != shown.size())) {
        std::abort();
    }
    ShellFreeHelpText();
    return 0;
}
