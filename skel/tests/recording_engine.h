#pragma once

#include "skel/shell_engine_calls.h"

#include <set>
#include <string>
#include <vector>

// An engine table for tests: every call is logged by name (with its text argument where it has one),
// the calls named in `refuse` fail, and the video modes are the test's.
namespace shell_testing {

struct RecordingEngine {
    std::vector<std::string> log;
    std::set<std::string> refuse;
    std::vector<SShellVideoMode> modes{SShellVideoMode{0, 0, 32, 0}};
    int currentMode = 0;
    ShellFileSystem defaultFileSystem = nullptr;
    std::string uncRoot;

    // Installs the table; the destructor restores the default one.
    RecordingEngine();
    ~RecordingEngine();
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    // The calls logged since the last Take, cleared.
    std::vector<std::string> Take();
};

}  // namespace shell_testing
