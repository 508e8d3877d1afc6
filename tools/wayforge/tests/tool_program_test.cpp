// Runs the wayforge program on scripts in temporary folders and checks the table files it writes.

#include "tools/wayforge/tests/tool_run.h"
#include "waypoint_tables/tests/waypoint_grid_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wayforge::testing {
namespace {

using waypoint_tables::testing::MakeGridScript;

// Compared for equality as the whole standard output of a successful run, so even one extra line
// printed fails the tests.
const char* const kDone = "Building LUT from input.lua...\nDone.\n";

// One script and all it must produce. The hops are row-major, count * count of them, with the
// empty comments marking where a row ends. The warnings are the whole of standard error, so an
// empty string demands silence.
struct SSampleCase {
    const char* sample;
    int32_t count;
    std::vector<int32_t> hops;
    std::string warnings;
};

// The hop from i to j stands at i * count + j. In the first case, 0 to 3 is element 0 * 5 + 3 = 3,
// which holds 4, and 1 to 4 is element 1 * 5 + 4 = 9, which holds 3.
TEST(WayforgeProgram, WritesTheNextHopTableOfEachSample)
{
    // A -1 can stand in one direction only: in one_way.lua 0 reaches 1, but row 1 has -1 for 0.
    // Longer routes show only their first step: there 3 reaches 1 through 2, so row 3 holds 2 and
    // row 2 holds 1.
    const std::vector<SSampleCase> cases = {
        // Ties go to the route through the node listed first, not the lowest index: 0 to 3 runs
        // through 4 (listed before 1), 1 to 4 through 3 (listed before 0).
        {"square_ties.lua",
         5,
         {0,      2, 2, 4, 4, /**/ 2, 1, 2, 3, 3, /**/ 0, 1, 2, 1, 0, /**/ 4, 1, 1, 3, 4,
          /**/ 0, 3, 0, 3, 4},
         ""},
        // 3 is listed from 1 before 4 is, then reached sooner through 2: tied with 4, it is still
        // taken first, so 0 reaches 5 through 2. From 5, 1 and 2 tie the same way.
        {"relisted_tie.lua",
         6,
         {0,      1, 2, 2, 1, 2, /**/ 0, 1, 0, 3, 4, 4, /**/ 0, 0, 2, 3, 0, 3, /**/ 2, 1, 2, 3, 5, 5,
          /**/ 1, 1, 1, 5, 4, 5, /**/ 4, 4, 3, 3, 4, 5},
         ""},
        {"one_way.lua", 4, {0, 1, -1, -1, /**/ -1, 1, -1, -1, /**/ -1, 1, 2, 3, /**/ -1, 2, 2, 3}, ""},
        {"isolated.lua", 4, {0, -1, 2, 3, /**/ -1, 1, -1, -1, /**/ 0, -1, 2, 3, /**/ 0, -1, 2, 3}, ""},
        {"duplicate_edge.lua", 4, {0, 1, 1, -1, /**/ 0, 1, 2, -1, /**/ 0, 1, 2, -1, /**/ -1, -1, -1, 3}, ""},
        {"unknown_waypoint.lua",
         3,
         {0, 1, -1, /**/ 0, 1, -1, /**/ 0, 0, 2},
         "wayforge: input.lua line 5: edge 1 names waypoint 3, which is not declared before it; it leads to "
         "waypoint 0 instead\n"
         "wayforge: input.lua line 7: edge 2 names waypoint 99, which is not declared before it; it leads to "
         "waypoint 0 instead\n"},
        {"no_end_line.lua", 3, {0, 1, 1, /**/ 0, 1, 2, /**/ 1, 1, 2}, ""},
        // Indented declarations count, comments and other statements do not, and nothing after
        // the "end" line is read.
        {"script_layout.lua", 3, {0, 1, 1, /**/ 0, 1, 2, /**/ 1, 1, 2}, ""},
    };
    for (const SSampleCase& sample : cases) {
        SCOPED_TRACE(sample.sample);
        CTempFolder folder;
        // The sample is stored under the one name the tool reads, whatever its own name, which is
        // why the expected warnings say input.lua.
        folder.Write("input.lua", ReadSample(sample.sample));
        const SToolRun run = RunWayforge(folder);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, kDone);
        EXPECT_EQ(run.err, sample.warnings);
        const STable table = ParseTable(ReadFile(folder.Path("output.lut")));
        EXPECT_EQ(table.count, sample.count);
        EXPECT_EQ(table.hops, sample.hops);
    }
}

// Runs every script three times, each in a fresh folder so that no table is left over from the run
// before. The file written with one thread is the reference for the default thread count and for
// three threads.
TEST(WayforgeProgram, WritesTheSameBytesOnOneThreadAsOnMany)
{
    std::vector<std::pair<std::string, std::string>> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(WAYFORGE_SAMPLES)) {
        if (entry.path().extension() == ".lua") {
            scripts.emplace_back(entry.path().filename().string(), ReadFile(entry.path().string()));
        }
    }
    // Large enough that the default spreads the searches over every core.
    scripts.emplace_back("grid", MakeGridScript(50, 40, 7));
    // Seven samples and the grid. Without this check, a sample folder that holds no scripts would
    // go unnoticed and only the grid would be compared.
    ASSERT_GE(scripts.size(), 8u);
    for (const auto& [name, script] : scripts) {
        SCOPED_TRACE(name);
        std::string oneThread;
        // The one-thread run has to stay first, since the first table read becomes the reference.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--threads", "1"}, std::vector<std::string>{}, {"--threads", "3"}}) {
            CTempFolder folder;
            folder.Write("input.lua", script);
            const SToolRun run = RunWayforge(folder, arguments);
            // A failed run ends the test here, because there is no complete table to compare.
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out, kDone);
            const std::string table = ReadFile(folder.Path("output.lut"));
            if (oneThread.empty()) {
                oneThread = table;
            } else {
                // The argument count tells the runs apart in a failure message: 0 is the default,
                // 2 is the run with three threads.
                EXPECT_EQ(table, oneThread) << arguments.size() << " arguments";
            }
        }
    }
}

// A refusal means exit code 2, a message and the usage on standard error, and no table. The input
// is a valid sample, so a missing output.lut can only come from the arguments.
TEST(WayforgeProgram, RefusesArgumentsItDoesNotKnowWithItsUsage)
{
    // In order: a stray word, a misspelt option, an option without its number, then numbers that
    // are zero, negative or followed by other characters.
    const std::vector<std::vector<std::string>> cases = {
        {"input.lua"}, {"--thread", "4"}, {"--threads"}, {"--threads", "0"}, {"--threads", "-2"}, {"--threads", "4x"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        CTempFolder folder;
        folder.Write("input.lua", ReadSample("square_ties.lua"));
        const SToolRun run = RunWayforge(folder, arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        // Searching backwards from position 0 can only match at the very start, so this checks a
        // prefix.
        EXPECT_EQ(run.err.rfind("wayforge: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("Usage: wayforge [--threads N]\n"), std::string::npos) << run.err;
        EXPECT_FALSE(folder.Exists("output.lut"));
    }

    // Help that was asked for is a success: the usage goes to standard output, the exit code is 0
    // and standard error stays empty. The tool still stops before building a table, although a
    // valid input is there.
    CTempFolder folder;
    folder.Write("input.lua", ReadSample("square_ties.lua"));
    const SToolRun run = RunWayforge(folder, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("Usage: wayforge [--threads N]\n", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(folder.Exists("output.lut"));
}

// No waypoints is a valid input, not an error: the table is the count 0 followed by 0 * 0 hops. An
// edge whose two ends are both unknown gives one warning for each end and still exits with 0.
TEST(WayforgeProgram, InputWithoutWaypointsWritesZero)
{
    // An edge before any waypoint, with none ever declared, has no waypoint 0 to lead to.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"-- nothing declared\nend\n", ""},
        {"world:AddEdgeRoadWarrior(1, 0, 1, 2)\n",
         "wayforge: input.lua line 1: edge 1 names waypoint 1, which is not declared before it; it leads to "
         "waypoint 0 instead\n"
         "wayforge: input.lua line 1: edge 1 names waypoint 2, which is not declared before it; it leads to "
         "waypoint 0 instead\n"},
    };
    for (const auto& [script, warnings] : cases) {
        SCOPED_TRACE(script);
        CTempFolder folder;
        folder.Write("input.lua", script);
        const SToolRun run = RunWayforge(folder);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, warnings);
        // The raw bytes are compared here, so the line ending and the absence of further lines are
        // checked too.
        EXPECT_EQ(ReadFile(folder.Path("output.lut")), "0\r\n");
    }
}

// Holds the tool to treating a line as one unit at any length used here: a declaration deep inside
// a comment must stay a comment, and an edge with a wide gap must keep its last number.
TEST(WayforgeProgram, ReadsLongLinesWhole)
{
    // The comment prefix is 3 characters and 251 dots, 254 in all. A reader that split the line
    // there would find the declaration at the start of the next piece and count a fourth waypoint.
    std::string comment = "-- ";
    comment.resize(254, '.');
    const std::string script = "world:AddWaypointRoadWarrior(1, 0.0, 0.0, 0.0, 5.0)\n"
                               "world:AddWaypointRoadWarrior(2, 10.0, 0.0, 0.0, 5.0)\n"
                               "world:AddWaypointRoadWarrior(3, 20.0, 0.0, 0.0, 5.0)\n" +
                               comment + "world:AddWaypointRoadWarrior(4, 30.0, 0.0, 0.0, 5.0)\n" +
                               "world:AddEdgeRoadWarrior(1, 0, 1," + std::string(300, ' ') + "2)\n";
    CTempFolder folder;
    folder.Write("input.lua", script);
    const SToolRun run = RunWayforge(folder);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const STable table = ParseTable(ReadFile(folder.Path("output.lut")));
    EXPECT_EQ(table.count, 3);
    // The edge links indexes 0 and 1 both ways, which shows that the 2 after the 300 spaces was
    // read. Index 2 has no edge and reaches only itself.
    EXPECT_EQ(table.hops, (std::vector<int32_t>{0, 1, -1, /**/ 0, 1, -1, /**/ -1, -1, 2}));
}

TEST(WayforgeProgram, SkipsDeclarationsThatLackADelimiterWithAWarning)
{
    // Each kind lacks its opening parenthesis, then a comma, then its closing parenthesis. The
    // second string is the word the warning uses for that kind.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"world:AddWaypointRoadWarrior 3, 20.0, 0.0, 0.0, 5.0", "waypoint"},
        {"world:AddWaypointRoadWarrior(3, 20.0, 0.0 0.0, 5.0)", "waypoint"},
        {"world:AddWaypointRoadWarrior(3, 20.0, 0.0, 0.0, 5.0", "waypoint"},
        {"world:AddEdgeRoadWarrior 7, 0, 1, 2)", "edge"},
        {"world:AddEdgeRoadWarrior(7, 0, 1)", "edge"},
        {"world:AddEdgeRoadWarrior(7, 0, 1, 2", "edge"},
    };
    for (const auto& [line, kind] : cases) {
        SCOPED_TRACE(line);
        CTempFolder folder;
        folder.Write("input.lua", "world:AddWaypointRoadWarrior(1, 0.0, 0.0, 0.0, 5.0)\n"
                                  "world:AddWaypointRoadWarrior(2, 10.0, 0.0, 0.0, 5.0)\n" +
                                      line +
                                      "\n"
                                      "world:AddEdgeRoadWarrior(2, 1, 2, 1)\n");
        const SToolRun run = RunWayforge(folder);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, kDone);
        EXPECT_EQ(run.err,
                  "wayforge: input.lua line 3: " + kind + " declaration lacks its '(' or a delimiter; line skipped\n");
        const STable table = ParseTable(ReadFile(folder.Path("output.lut")));
        EXPECT_EQ(table.count, 2);
        // The remaining edge leads only from index 1 to index 0. Had a faulty edge been taken as a
        // link from 1 to 2, the -1 would be a 1; a faulty waypoint would raise the count to 3.
        EXPECT_EQ(table.hops, (std::vector<int32_t>{0, -1, /**/ 0, 1}));
    }
}

// Covers two separate failures: a missing file fails on opening, while a directory of that name
// opens and fails only on reading, hence the different messages.
TEST(WayforgeProgram, FailsWhenTheInputCannotBeRead)
{
    CTempFolder missing;
    SToolRun run = RunWayforge(missing);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err, "wayforge: cannot open input.lua: No such file or directory\n");
    // Only the closing line is ruled out, since the tool may already have announced the build.
    EXPECT_EQ(run.out.find("Done."), std::string::npos);
    EXPECT_FALSE(missing.Exists("output.lut"));

    CTempFolder directory;
    std::filesystem::create_directory(directory.Path("input.lua"));
    run = RunWayforge(directory);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err, "wayforge: cannot read input.lua: Is a directory\n");
    EXPECT_FALSE(directory.Exists("output.lut"));
}

// A directory in the place of the table makes creating it fail. The full device lets the file open
// and then refuses the data, so the error shows only on writing.
TEST(WayforgeProgram, FailsWhenTheTableCannotBeWritten)
{
    const std::string script = ReadSample("square_ties.lua");

    CTempFolder directory;
    directory.Write("input.lua", script);
    std::filesystem::create_directory(directory.Path("output.lut"));
    SToolRun run = RunWayforge(directory);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err, "wayforge: cannot create output.lut: Is a directory\n");
    EXPECT_EQ(run.out.find("Done."), std::string::npos);

    // The device does not exist on every platform. The skip comes after the first half, whose
    // checks have run by then.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to fill";
    }
    CTempFolder full;
    full.Write("input.lua", script);
    // The tool opens its usual output name and the link leads its writes to the device.
    std::filesystem::create_symlink("/dev/full", full.Path("output.lut"));
    run = RunWayforge(full);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err, "wayforge: cannot write output.lut: No space left on device\n");
    EXPECT_EQ(run.out.find("Done."), std::string::npos);
    // Exists does not follow links, so this holds once the link itself has been removed, as a
    // partial table would be.
    EXPECT_FALSE(full.Exists("output.lut"));
}

}  // namespace
}  // namespace wayforge::testing
