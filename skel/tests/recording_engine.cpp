/*
 * Stands in for the engine with a table of captureless lambdas, which reach the current
 * RecordingEngine through g_engine. Most entries write their name to its log and answer from its
 * refuse set; the two that report the current mode and a mode's details answer without logging.
 * The constructor installs the table and the destructor puts the default one back. As there is a
 * single g_engine, two recorders must not be alive at once.
 */
#include "skel/tests/recording_engine.h"

namespace shell_testing {
namespace {

RecordingEngine* g_engine = nullptr;

// The name is logged before the refusal is looked up, so a refused call still shows in the log.
// The whole text must match: refusing "setVideoMode(0)" leaves "setVideoMode(1)" working.
int Log(const std::string& name)
{
    g_engine->log.push_back(name);
    return g_engine->refuse.count(name) ? 0 : 1;
}

// Just the addresses matter: they are two distinct handles that can be compared and named, with
// nothing behind them.
char g_unc, g_uncd;

ShellFileSystem HandleNamed(const std::string& name)
{
    if (name == "unc") {
        return &g_unc;
    }
    if (name == "uncd") {
        return &g_uncd;
    }
    return nullptr;
}

// The reverse of HandleNamed. A null handle gives "none" and a foreign one "?", so a wrong handle
// shows up in the log text.
std::string NameOf(ShellFileSystem fileSystem)
{
    if (fileSystem == &g_unc) {
        return "unc";
    }
    if (fileSystem == &g_uncd) {
        return "uncd";
    }
    return fileSystem ? "?" : "none";
}

const SShellEngineCalls kRecordingCalls{
    &g_unc,  // any record will do: the test checks what is done with it
    [](void* record) { Log(record == &g_unc ? "fillPlatformMemoryFunctions" : "fillPlatformMemoryFunctions(?)"); },
    [](void* record, std::uint32_t flags, std::size_t arena) {
        // Other arguments are logged as "engineInit(?)", which breaks the comparison with an
        // expected log.
        return Log(record == &g_unc && flags == 0 && arena == 0x400000 ? "engineInit" : "engineInit(?)");
    },
    [](HWND) { return Log("engineOpen"); },
    [] { return Log("engineStart"); },
    [] { return Log("engineStop"); },
    [] { return Log("engineClose"); },
    [] { return Log("engineTerm"); },
    [] { return Log("getNumSubSystems") ? 1 : 0; },
    [](int) { return Log("getSubSystemInfo"); },
    [] {
        Log("getCurrentSubSystem");
        return 0;
    },
    [](int) { return Log("setSubSystem"); },
    [] {
        Log("getNumVideoModes");
        return static_cast<int>(g_engine->modes.size());
    },
    [](int index, SShellVideoMode* mode) {
        if (index < 0 || index >= static_cast<int>(g_engine->modes.size())) {
            return 0;
        }
        *mode = g_engine->modes[static_cast<std::size_t>(index)];
        return 1;
    },
    [] { return g_engine->currentMode; },
    [](int index) {
        g_engine->currentMode = index;
        return Log("setVideoMode(" + std::to_string(index) + ")");
    },
    [] { return Log("registerImageReaders"); },
    [] { return Log("charsetBufferOpen"); },
    [] { Log("charsetBufferClose"); },
    [] { Log("destroyAllTextureDictionaries"); },
    [](int maximum) { return Log("fileSystemManagerOpen(" + std::to_string(maximum) + ")"); },
    [] { Log("fileSystemManagerClose"); },
    [](int openFiles, const char* root, const char* name) -> ShellFileSystem {
        if (std::string(name) == "unc") {
            // Kept apart from the log because the root depends on the current directory, which
            // would make the expected calls differ between machines.
            g_engine->uncRoot = root;
        }
        const bool ok = Log("fileSystemCreate(" + std::to_string(openFiles) + "," + name + ")");
        return ok ? HandleNamed(name) : nullptr;
    },
    [](ShellFileSystem fileSystem) { return Log("fileSystemRegister(" + NameOf(fileSystem) + ")"); },
    [](const char* name) -> ShellFileSystem {
        Log(std::string("fileSystemFind(") + name + ")");
        return HandleNamed(name);
    },
    [] {
        Log("fileSystemGetDefault");
        return g_engine->defaultFileSystem;
    },
    [](ShellFileSystem fileSystem) {
        Log("fileSystemSetDefault(" + NameOf(fileSystem) + ")");
        g_engine->defaultFileSystem = fileSystem;
    },
};

}  // namespace

RecordingEngine::RecordingEngine()
{
    g_engine = this;
    ShellSetEngineCalls(&kRecordingCalls);
}

RecordingEngine::~RecordingEngine()
{
    // The table goes first, since its entries dereference g_engine.
    ShellSetEngineCalls(nullptr);
    g_engine = nullptr;
}

std::vector<std::string> RecordingEngine::Take()
{
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
}

}  // namespace shell_testing
