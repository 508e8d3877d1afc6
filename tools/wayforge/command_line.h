#pragma once

// The tool's command line. With no arguments it reads input.lua and writes output.lut in the working
// folder; its one option sets how many threads search, which changes the time taken, never the table.

#include <cstdint>
#include <string>

namespace wayforge {

extern const char* const kUsage;

// The tool reads and writes these in its working directory.
constexpr const char* kInputFileName = "input.lua";
constexpr const char* kOutputFileName = "output.lut";

struct SCommandLine {
    int32_t searchThreads = 0;  // 0: one per core
    bool help = false;
};

// False, with the reason in error, for an argument the tool does not know or a count it cannot use.
bool ParseCommandLine(int argc, const char* const* argv, SCommandLine& line, std::string& error);

}  // namespace wayforge
