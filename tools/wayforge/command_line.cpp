/*
 * Turns the argument list into settings, stopping at the first argument it cannot use.
 */
#include "tools/wayforge/command_line.h"

#include <charconv>
#include <cstring>

namespace wayforge {

const char* const kUsage =
    "Usage: wayforge [--threads N]\n"
    "Reads the waypoint script input.lua in the working folder and writes its next-hop table to\n"
    "output.lut there.\n"
    "  --threads N  search with N threads (default: one per core); the table is the same for every N,\n"
    "               and --threads 1 builds it on one thread, for comparison\n"
    "  --help       print this text\n";

namespace {

// Accepts the text only if the number uses all of it: "4x" stops at the x and fails, as do an
// empty text, a value too large for the type, and 0. A rejected 0 is still written to threads, so
// callers must not use the value after a failure.
bool ParseThreadCount(const char* text, int32_t& threads)
{
    const char* end = text + std::strlen(text);
    const std::from_chars_result parsed = std::from_chars(text, end, threads);
    return parsed.ec == std::errc() && parsed.ptr == end && threads >= 1;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, SCommandLine& line, std::string& error)
{
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--help") {
            // Parsing goes on after this, so a bad argument later still fails.
            line.help = true;
        } else if (argument == "--threads") {
            // The end check must come first, as it keeps the next argument from being read when
            // there is none.
            if (index + 1 == argc || !ParseThreadCount(argv[index + 1], line.searchThreads)) {
                error = "--threads takes a whole number of threads, 1 or more";
                return false;
            }
            ++index;
        } else {
            error = "unknown argument " + argument;
            return false;
        }
    }
    return true;
}

}  // namespace wayforge
