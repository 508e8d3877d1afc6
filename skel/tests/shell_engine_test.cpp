/*
 * Tests the order in which the shell opens and closes the engine, using a recording table in place
 * of a real one. A successful opening gives the full list of calls and events; then each step in
 * turn is refused to check that exactly the steps already done are undone, last one first. The
 * final test looks at the root given to the "unc" file system, using a real and very deep working
 * directory. Expected logs are compared as whole lists, so an added, missing or moved call fails a
 * test.
 */
#include "skel/shell_engine.h"
#include "skel/tests/shell_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using shell_testing::Game;
using Strings = std::vector<std::string>;

class ShellEngine : public shell_testing::ShellTest {};

// The last stage of a successful opening. The refusal table below writes these calls out itself,
// as it needs the stage cut short at different points.
const Strings kFileSystems{"fileSystemManagerOpen(-1)", "fileSystemCreate(20,unc)", "fileSystemRegister(unc)",
                           "fileSystemSetDefault(unc)"};

Strings Concat(std::initializer_list<Strings> parts)
{
    Strings all;
    for (const Strings& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST_F(ShellEngine, OpensInOrderRaisingItsEvents)
{
    EXPECT_EQ(ShellOpenEngine(nullptr), 1);
    // The subsystem and video mode calls between engineOpen and engineStart come from the default
    // for kEventSelectDevice.
    EXPECT_EQ(m_engine.Take(), Concat({{"fillPlatformMemoryFunctions", "engineInit", "engineOpen", "getNumSubSystems",
                                        "getSubSystemInfo", "getCurrentSubSystem", "setSubSystem", "getNumVideoModes",
                                        "setVideoMode(0)", "engineStart", "registerImageReaders", "charsetBufferOpen"},
                                       kFileSystems}));
    EXPECT_EQ(shell_testing::EventIds(),
              (std::vector<EShellEvent>{kEventMemoryFunctions, kEventEngineInitialised, kEventAttachPlugins,
                                        kEventPluginsAttached, kEventSelectDevice, kEventRegisterImageReaders}));
    EXPECT_EQ(GetShellState().engineOpen, 1);
}

TEST_F(ShellEngine, EachRefusalUndoesWhatWasDone)
{
    // The game answers device selection itself, so the selection's own calls stay out of the log.
    const Strings init{"fillPlatformMemoryFunctions", "engineInit"};
    const Strings untilOpen = Concat({init, {"engineOpen"}});
    const Strings untilCharset = Concat({untilOpen, {"engineStart", "registerImageReaders", "charsetBufferOpen"}});
    // Each row is the way up to the refusal followed by the way back. The refused call is logged
    // but gets no matching undo: when engineStart is refused, engineClose and engineTerm follow
    // without engineStop. Refusing event 30 leaves nothing to undo, as the engine has not been
    // initialised.
    const struct {
        std::string refused;  // an engine call, or "event N" for the game refusing event N
        Strings calls;
    } cases[] = {
        {"event 30", {"fillPlatformMemoryFunctions"}},
        {"engineInit", init},
        {"event 9", Concat({init, {"engineTerm"}})},
        {"event 4", Concat({init, {"engineTerm"}})},
        {"engineOpen", Concat({untilOpen, {"engineTerm"}})},
        {"event 15", Concat({untilOpen, {"engineClose", "engineTerm"}})},
        {"engineStart", Concat({untilOpen, {"engineStart", "engineClose", "engineTerm"}})},
        {"charsetBufferOpen", Concat({untilCharset, {"engineStop", "engineClose", "engineTerm"}})},
        {"fileSystemManagerOpen(-1)",
         Concat({untilCharset,
                 {"fileSystemManagerOpen(-1)", "charsetBufferClose", "engineStop", "engineClose", "engineTerm"}})},
        {"fileSystemCreate(20,unc)",
         Concat({untilCharset,
                 {"fileSystemManagerOpen(-1)", "fileSystemCreate(20,unc)", "fileSystemManagerClose",
                  "charsetBufferClose", "engineStop", "engineClose", "engineTerm"}})},
        {"fileSystemRegister(unc)",
         Concat({untilCharset,
                 {"fileSystemManagerOpen(-1)", "fileSystemCreate(20,unc)", "fileSystemRegister(unc)",
                  "fileSystemManagerClose", "charsetBufferClose", "engineStop", "engineClose", "engineTerm"}})},
    };
    for (const auto& c : cases) {
        // For the "event N" rows this matches no engine call, so one field can serve both kinds of
        // refusal.
        m_engine.refuse = {c.refused};
        Game().answer = [&c](EShellEvent event, void*) {
            if (c.refused == "event " + std::to_string(event)) {
                return kShellFailed;
            }
            return event == kEventSelectDevice ? kShellHandled : kShellNotHandled;
        };
        GetShellState().engineOpen = 0;
        EXPECT_EQ(ShellOpenEngine(nullptr), 0) << c.refused;
        EXPECT_EQ(m_engine.Take(), c.calls) << c.refused;
        EXPECT_EQ(GetShellState().engineOpen, 0) << c.refused;
    }
}

TEST_F(ShellEngine, ResultsOfEnginesInitialisedAndImageReadersDoNotMatter)
{
    // Unlike the refusals in the table above, a failure from either of these two events does not
    // stop the opening.
    Game().answer = [](EShellEvent event, void*) {
        return event == kEventEngineInitialised || event == kEventRegisterImageReaders ? kShellFailed
                                                                                       : kShellNotHandled;
    };
    EXPECT_EQ(ShellOpenEngine(nullptr), 1);
}

TEST_F(ShellEngine, ClosesInOrder)
{
    // Set by hand so that closing is tested without an opening in front, whose calls would be in
    // the log as well.
    GetShellState().engineOpen = 1;
    ShellCloseEngine();
    EXPECT_EQ(m_engine.Take(), (Strings{"charsetBufferClose", "destroyAllTextureDictionaries", "fileSystemManagerClose",
                                        "engineStop", "engineClose", "engineTerm"}));
    EXPECT_EQ(GetShellState().engineOpen, 0);
}

// Restores the working directory when the test ends.
class WorkingDirectory {
public:
    // Given a null buffer, getcwd allocates one large enough for the path, however long it is; the
    // destructor frees it.
    WorkingDirectory() : m_saved(getcwd(nullptr, 0)) {}
    ~WorkingDirectory()
    {
        EXPECT_EQ(chdir(m_saved), 0);
        free(m_saved);
    }

private:
    char* m_saved;
};

TEST_F(ShellEngine, UncFileSystemServesTheCurrentDirectoryHoweverLong)
{
    // Declared before the first ASSERT, so the directory is restored even when the test returns
    // early.
    WorkingDirectory restore;
    char base[] = "/tmp/shell_engine_XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    std::string deep = base;
    // The base has 24 characters and each level adds 41, so 15 levels give 639. That is far beyond
    // the 260 of MAX_PATH, and a fixed buffer of that size would cut the path short.
    while (deep.size() < 600) {
        deep += "/a_rather_long_folder_name_of_forty_chars";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    ASSERT_EQ(chdir(deep.c_str()), 0);

    EXPECT_EQ(ShellOpenEngine(nullptr), 1);
    // The root must end in a slash, so that file names can be appended to it directly.
    EXPECT_EQ(m_engine.uncRoot, deep + "/");
    EXPECT_EQ(m_engine.defaultFileSystem, ShellEngineCalls().fileSystemFind("unc"));

    // Step out of the tree before removing it.
    ASSERT_EQ(chdir("/"), 0);
    std::string remove = deep;
    // Works from the deepest folder upwards because rmdir takes only empty ones. After the base
    // itself is removed the path is "/tmp", shorter than the base, and the loop ends.
    while (remove.size() >= std::string(base).size()) {
        rmdir(remove.c_str());
        remove.erase(remove.rfind('/'));
    }
}

}  // namespace
