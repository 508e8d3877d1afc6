#include "skel/shell_command_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// Splits any text as a command line; every argument must lie inside the block and be no longer than
// the text it came from.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int count = 0;
    char** arguments = ShellParseCommandLine(text.c_str(), &count);
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) {
        total += std::strlen(arguments[i]);
    }
    if (arguments[count] != nullptr || total > std::strlen(text.c_str())) {
        std::abort();
    }
    ShellFreeCommandLine(arguments);
    return 0;
}
