// The generated scripts, tables and sounds read as their readers read them: the map script and the
// waypoint scripts in bare Lua with recording fakes, the tables against Wayforge's own reading of the
// scripts, the sounds through the sound layer's decoder; and a second generation gives the same bytes
// as contentgen's.

#include "content/builder/fuzz_seeds.h"
#include "content/builder/map_script.h"
#include "content/builder/sound_catalogue.h"
#include "content/builder/tests/bare_lua.h"
#include "content/builder/tests/generated_content.h"
#include "platform/fsound/sound_decoder.h"
#include "waypoint_tables/waypoint_table_builder.h"
#include "world/level_archive_entry.h"
#include "world/level_definition.h"
#include "world/surface_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace content::testing {

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so no byte is translated on the way. A file that cannot be
// opened gives an empty vector rather than an error, which is why the callers check sizes or
// compare against a file known to exist.
std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The file's samples as the game decodes them; empty when it cannot.
std::vector<short> DecodedSamples(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = FileBytes(path);
    fsound::DecodedSound sound;
    std::string error;
    const bool decoded =
        fsound::DecodeSound(std::vector<unsigned char>(bytes.begin(), bytes.end()), bytes.size() * 64, &sound, &error);
    return decoded ? sound.values : std::vector<short>{};
}

// Goes through GeneratedFolder, so the first call makes this program's copy of the content. The
// path ends in a slash and file names are appended to it directly.
std::string LevelScripts()
{
    return GeneratedFolder() + "data/levels/level_01/scripts/";
}

// Compares in two passes: the first walks the shared folder and holds each file against its twin
// in the new run, the second walks the new run for files the shared folder lacks.
TEST(GeneratedContent, ASecondGenerationWritesTheSameFilesByteForByte)
{
    // The shared folder is contentgen's run, which no test changes; the second run is this process's.
    const std::string& first = SharedFolder();
    const std::string second = GenerateAgain();
    // GenerateAgain has already reported the reason when it gives an empty path; stopping here
    // keeps the comparison from running against paths that have no root.
    ASSERT_FALSE(second.empty());
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(first)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        // The path below the root is what the two runs have in common: scripts/Skarnholm.lua under
        // the first root is looked for as scripts/Skarnholm.lua under the second.
        const fs::path relative = fs::relative(entry.path(), first);
        ++files;
        const std::string again = (fs::path(second) / relative).string();
        // An Ogg stream carries a serial number the encoder draws anew each time: the sound must match.
        if (entry.path().extension() == ".ogg") {
            EXPECT_EQ(DecodedSamples(entry.path().string()), DecodedSamples(again)) << relative;
            continue;
        }
        EXPECT_EQ(FileBytes(entry.path().string()), FileBytes(again)) << relative;
    }
    // The pass above cannot see a file that exists in the second run alone, so this one looks for
    // the reverse case.
    for (const auto& entry : fs::recursive_directory_iterator(second)) {
        EXPECT_TRUE(fs::exists(fs::path(first) / fs::relative(entry.path(), second))) << entry.path();
    }
    // Both loops would pass over two empty folders without a complaint; the count makes sure there
    // was something to compare.
    EXPECT_GT(files, 200u);
}

// The map script run with a plain table as the level definition.
class MapScript : public ::testing::Test {
protected:
    // The order matters: the script needs gLevelDef and Vec3 in place when it runs,
    // SetLevelProperties then fills the table, and the values can be read from it after that. The
    // working folder changes last, because the paths the script names are relative to the
    // generated folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_lua.Run("gLevelDef = {} function Vec3(x, y, z) return { x = x, y = y, z = z } end"));
        ASSERT_TRUE(m_lua.RunFile(GeneratedFolder() + "scripts/Skarnholm.lua")) << m_lua.Error();
        ASSERT_TRUE(m_lua.Run("SetLevelProperties()")) << m_lua.Error();
        // These few values are carried over from Lua so that a CSurfaceGrid can be built from the
        // script's own figures, not from constants repeated in the test.
        m_levelDef.iNumTerrainCells = static_cast<std::int32_t>(Number("gLevelDef.iNumTerrainCells"));
        m_levelDef.fCellSize = Number("gLevelDef.fCellSize");
        m_levelDef.vHighWorldBBox = gd::Vec3(Number("gLevelDef.vHighWorldBBox.x"), Number("gLevelDef.vHighWorldBBox.y"),
                                             Number("gLevelDef.vHighWorldBBox.z"));
        m_levelDef.vLowWorldBBox = gd::Vec3(Number("gLevelDef.vLowWorldBBox.x"), Number("gLevelDef.vLowWorldBBox.y"),
                                            Number("gLevelDef.vLowWorldBBox.z"));
        // The working folder belongs to the whole process, so the old one is kept for TearDown to
        // put back before another test runs.
        m_previousFolder = fs::current_path();
        fs::current_path(GeneratedFolder());
    }

    void TearDown() override { fs::current_path(m_previousFolder); }

    // Takes any Lua expression, not just a field name, and narrows the result to the float the
    // level definition holds.
    float Number(const std::string& expression) { return static_cast<float>(m_lua.Number(expression)); }

    CBareLua m_lua;
    gd::SLevelDefinition m_levelDef;
    fs::path m_previousFolder;
};

TEST_F(MapScript, NamesTheLevelArchiveAndPlayerLimitTheGameExpects)
{
    const std::string terrain = m_lua.Text("gLevelDef.strTerrainMapPath");
    EXPECT_EQ(terrain, "data/levels/level_01/skarnholm_valley_01");
    EXPECT_EQ(terrain.size(), 21u + 19u) << "a 21-character folder and a 19-character base name";
    EXPECT_TRUE(fs::exists(terrain + ".zip"));
    // The map path brings its own slashes at both ends, so joining gives
    // data/levels/level_01/scripts.
    EXPECT_EQ(m_lua.Text("gLevelDef.strMapPath"), "/level_01/");
    EXPECT_TRUE(fs::is_directory("data/levels" + m_lua.Text("gLevelDef.strMapPath") + "scripts"));
    EXPECT_EQ(m_lua.Number("GetAllowedPlayers()"), 16.0);
    const std::string sky = m_lua.Text("gLevelDef.strSkyBoxPath");
    EXPECT_EQ(sky, "data/models/skybox/sky.oxs");
    EXPECT_TRUE(fs::exists(sky));
    for (const char* field : {"fGravity", "fFriction", "fBounciness", "fInvisibleWallSize", "vFogColour.x"}) {
        // Lua's type() gives a string for a missing field too, so one check serves for numbers and
        // for a vector's component alike.
        EXPECT_NE(m_lua.Text(std::string("type(gLevelDef.") + field + ")"), "nil") << field;
    }
}

TEST_F(MapScript, ABuildingIsCapturedAfterAFewSecondsOfHoldingTheEquipment)
{
    // The capture progress grows by the repair rate each second and completes past 100.
    const float seconds = 100.0f / Number("gLevelDef.fRepairRate");
    // The two bounds hold the repair rate between about 6.7 and 50 a second; a rate of 10, for
    // example, takes 10 seconds. A rate of zero gives infinity and fails the upper bound.
    EXPECT_GT(seconds, 2.0f);
    EXPECT_LT(seconds, 15.0f);
}

TEST_F(MapScript, ValuesMatchTheSurfaceGridAndPlacementsStandOnTheGroundInTheBox)
{
    EXPECT_EQ(m_levelDef.iNumTerrainCells, 257);
    EXPECT_EQ(m_levelDef.fCellSize, 12.0f);
    EXPECT_EQ(m_levelDef.vLowWorldBBox.x, 0.0f);
    // The cell count is the number of grid points along a side, so there is one step fewer than
    // points: 256 steps of 12 units make a box 3072 units wide.
    EXPECT_EQ(m_levelDef.vHighWorldBBox.x, (m_levelDef.iNumTerrainCells - 1) * m_levelDef.fCellSize);
    EXPECT_EQ(m_levelDef.vHighWorldBBox.z, m_levelDef.vHighWorldBBox.x);
    gd::CSurfaceGrid grid(m_levelDef);
    ASSERT_TRUE(grid.Load(m_lua.Text("gLevelDef.strTerrainMapPath") + ".zip"));
    // The box is closed below and open above: a height may equal the low corner's y but must stay
    // under the high corner's.
    for (const float height : grid.heights) {
        ASSERT_GE(height, m_levelDef.vLowWorldBBox.y);
        ASSERT_LT(height, m_levelDef.vHighWorldBBox.y);
    }

    // Checks one placement and hands back its position, so the building loop can go on to probe
    // the ground around it. A placement on the edge of the box counts as outside, and its height
    // may differ from the grid's by 0.05 at most.
    const auto expectOnGround = [&](const std::string& entry) {
        const gd::Vec3 at(Number(entry + ".x"), Number(entry + ".y"), Number(entry + ".z"));
        EXPECT_GT(at.x, 0.0f) << entry;
        EXPECT_GT(at.z, 0.0f) << entry;
        EXPECT_LT(at.x, m_levelDef.vHighWorldBBox.x) << entry;
        EXPECT_LT(at.z, m_levelDef.vHighWorldBBox.z) << entry;
        EXPECT_NEAR(at.y, grid.GetHeight(at), 0.05f) << entry;
        return at;
    };
    expectOnGround("LevelPlacements.korvath");
    const int obstacles = static_cast<int>(m_lua.Number("#LevelPlacements.obstacles"));
    EXPECT_GT(obstacles, 0);
    // Lua lists count from 1, so the index runs up to and including the length.
    for (int i = 1; i <= obstacles; ++i) {
        expectOnGround("LevelPlacements.obstacles[" + std::to_string(i) + "]");
    }
    const int buildings = static_cast<int>(m_lua.Number("#LevelPlacements.buildings"));
    bool activatedLightSpawn = false;
    std::vector<std::string> names;
    for (int i = 1; i <= buildings; ++i) {
        const std::string entry = "LevelPlacements.buildings[" + std::to_string(i) + "]";
        const gd::Vec3 at = expectOnGround(entry);
        names.push_back(m_lua.Text(entry + ".name"));
        // One building of type 0 that starts activated is enough; the flag gathers over the loop
        // and is checked after it.
        activatedLightSpawn |= m_lua.Number(entry + ".type") == 0.0 && m_lua.Boolean(entry + ".activated");
        // Off the roads: no road point under the building or the ground around it.
        constexpr float kClear = 14.0f;
        // Probes a square of 15 by 15 points, from -14 to 14 in steps of 2 on both axes. The steps
        // are whole numbers and exact in float, so the far edge is probed as well.
        for (float dx = -kClear; dx <= kClear; dx += 2.0f) {
            for (float dz = -kClear; dz <= kClear; dz += 2.0f) {
                EXPECT_NE(grid.GetSurfaceType(at + gd::Vec3(dx, 0.0f, dz)), 1) << entry << " is on a road";
            }
        }
    }
    EXPECT_TRUE(activatedLightSpawn) << "the player has a spawn point to start from";
    EXPECT_NE(std::find(names.begin(), names.end(), "spawnpoint_objective0"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "spawnpoint_objective1"), names.end());
    EXPECT_GT(m_lua.Number("LevelPlacements.vehicles.roadWarriors"), 0.0);
}

// Ties a graph's script to its next-hop table. The kind must be the exact suffix of the script's
// AddWaypoint and AddEdge calls, since the recording world files the calls under that suffix.
struct SGraphFiles {
    const char* kind;
    const char* script;
    const char* table;
};

// The recording world takes the whole rest of the call's name as the kind, so AddWaypointKorvathAB
// is recorded under KorvathAB and not under Korvath. The file names spell the depots differently
// from the kinds, so they are listed and not derived.
const SGraphFiles kGraphs[] = {
    {"RoadWarrior", "LoadWaypointsRoadWarrior.lua", "RoadWarriorWaypoints.lut"},
    {"Korvath", "LoadWaypointsKorvath.lua", "KorvathWaypoints.lut"},
    {"KorvathA", "LoadWaypointsKorvath_DepotA.lua", "KorvathWaypoints_DepotA.lut"},
    {"KorvathB", "LoadWaypointsKorvath_DepotB.lua", "KorvathWaypoints_DepotB.lut"},
    {"KorvathAB", "LoadWaypointsKorvath_DepotAB.lua", "KorvathWaypoints_DepotAB.lut"},
    {"Drone", "LoadWaypointsDrone.lua", "DroneWaypoints.lut"},
    {"FuelTruck", "LoadWaypointsFuelTruck.lua", "FuelTruckWaypoints.lut"},
};

// A recording world: every waypoint and edge call of every kind lands in a list of that kind.
constexpr const char* kRecordingWorld = R"(
calls = { waypoints = {}, edges = {} }
gWorld = setmetatable({}, { __index = function(_, name)
    local kind = name:match("^AddWaypoint(.+)$")
    if kind then
        return function(_, id, x, y, z, w)
            calls.waypoints[kind] = calls.waypoints[kind] or {}
            table.insert(calls.waypoints[kind], { id = id, x = x, y = y, z = z, w = w })
        end
    end
    kind = name:match("^AddEdge(.+)$")
    if kind then
        return function(_, id, type, from, to)
            calls.edges[kind] = calls.edges[kind] or {}
            table.insert(calls.edges[kind], { id = id, type = type, from = from, to = to })
        end
    end
end })
)";

// A table is plain text: the waypoint count N, then N rows of N next hops. Reading stops at the
// end or at the first thing that is not a number, and a missing file gives an empty list, so
// callers check the length before they index.
std::vector<long> ReadTable(const std::string& path)
{
    std::ifstream file(path);
    std::vector<long> values;
    long value = 0;
    while (file >> value) {
        values.push_back(value);
    }
    return values;
}

// Holds three views of each graph against one another: the calls Lua makes when it runs the
// script, the table on disk, and what Wayforge's builder makes of the script's text.
TEST(WaypointFiles, EachTableIsWayforgesTableOfTheGraphLuaSees)
{
    for (const SGraphFiles& graph : kGraphs) {
        SCOPED_TRACE(graph.kind);
        const std::string script = LevelScripts() + graph.script;
        CBareLua lua;
        ASSERT_TRUE(lua.Run(kRecordingWorld));
        ASSERT_TRUE(lua.RunFile(script)) << lua.Error();
        const std::string waypoints = std::string("calls.waypoints.") + graph.kind;
        const std::string edges = std::string("calls.edges.") + graph.kind;
        const auto n = static_cast<std::int32_t>(lua.Number("#" + waypoints));
        const auto edgeCount = static_cast<std::int32_t>(lua.Number("#" + edges));
        ASSERT_GT(n, 1);
        ASSERT_GT(edgeCount, 0);
        // The kinds are string keys, which Lua's length operator does not count, so the expression
        // walks the table with pairs. A call under another kind's name would raise the count to 2.
        EXPECT_EQ(
            lua.Number("(function() local k = 0 for _ in pairs(calls.waypoints) do k = k + 1 end return k end)()"), 1.0)
            << "one kind per file";

        const std::vector<long> table = ReadTable(LevelScripts() + graph.table);
        ASSERT_FALSE(table.empty());
        ASSERT_EQ(table[0], n) << "the table's N is the script's waypoint count";
        // The leading N adds one to the N times N hops: 58 waypoints need 1 + 3364 = 3365 values.
        ASSERT_EQ(table.size(), 1u + static_cast<std::size_t>(n) * n);
        // A hop is a waypoint index counted from 0, or -1 where there is no way on. The loop
        // starts at 1 to pass over N itself.
        for (std::size_t i = 1; i < table.size(); ++i) {
            ASSERT_TRUE(table[i] >= -1 && table[i] < n) << i;
        }
        // Following the hops from any waypoint reaches every other within N steps.
        for (std::int32_t from = 0; from < n; ++from) {
            for (std::int32_t to = 0; to < n; ++to) {
                std::int32_t at = from;
                // A route without repeats takes at most N - 1 hops, so the limit of N ends a walk
                // that goes in circles, and a hop of -1 ends it at once. Either way the walk stops
                // short of its goal and the check below fails.
                for (std::int32_t hops = 0; at != to && at >= 0 && hops < n; ++hops) {
                    // The row is where the walk stands and the column is the goal, after the
                    // leading N. With 3 waypoints, the hop from 2 towards 1 is value 1 + 2 * 3 + 1
                    // = 8.
                    at = static_cast<std::int32_t>(table[1 + static_cast<std::size_t>(at) * n + to]);
                }
                ASSERT_EQ(at, to) << from << " to " << to;
            }
        }

        // Wayforge, reading the same script line by line, sees the same waypoints and edges.
        waypoint_tables::CWaypointTableBuilder builder;
        std::FILE* file = std::fopen(script.c_str(), "r");
        ASSERT_NE(file, nullptr);
        std::ostringstream diagnostics;
        const bool parsed = builder.ParseInput(file, graph.script, diagnostics);
        // Closed before the result is checked, because a failed ASSERT returns from the test at
        // once and would leave the file open.
        std::fclose(file);
        ASSERT_TRUE(parsed) << diagnostics.str();
        builder.BuildTables();
        ASSERT_EQ(builder.WaypointCount(), n);
        EXPECT_EQ(std::vector<long>(builder.NextHops().begin(), builder.NextHops().end()),
                  std::vector<long>(table.begin() + 1, table.end()));
        for (std::int32_t e = 1; e <= edgeCount; ++e) {
            const std::string edge = edges + "[" + std::to_string(e) + "]";
            // The script numbers waypoints from 1 and the builder's matrices from 0. The point
            // lambda adds the 1 back when it looks into Lua's lists.
            const auto from = static_cast<std::int32_t>(lua.Number(edge + ".from")) - 1;
            const auto to = static_cast<std::int32_t>(lua.Number(edge + ".to")) - 1;
            const auto point = [&](std::int32_t index, const char* axis) {
                return lua.Number(waypoints + "[" + std::to_string(index + 1) + "]." + axis);
            };
            // The lookups use a waypoint's place in the list as if it were its id, which holds
            // only while the script declares the ids in order from 1.
            ASSERT_EQ(lua.Number(waypoints + "[" + std::to_string(from + 1) + "].id"), from + 1.0);
            const double length = std::sqrt(std::pow(point(from, "x") - point(to, "x"), 2) +
                                            std::pow(point(from, "y") - point(to, "y"), 2) +
                                            std::pow(point(from, "z") - point(to, "z"), 2));
            // The tolerance is one hundredth of the length, so an edge of 200 units may be off by
            // 2. The length is taken in three dimensions, height included.
            EXPECT_NEAR(builder.EdgeLengths()[static_cast<std::size_t>(from) * n + to], length, 1e-2 * length) << edge;
        }
    }
}

TEST(WaypointFiles, ScriptsDeclareWaypointsBeforeEdgesAndNoLineEndsWayforgesReadingEarly)
{
    for (const SGraphFiles& graph : kGraphs) {
        SCOPED_TRACE(graph.script);
        std::ifstream file(LevelScripts() + graph.script);
        std::string line;
        bool edgesStarted = false;
        while (std::getline(file, line)) {
            const std::size_t start = line.find_first_not_of(" \t");
            // Leading blanks are skipped first, so an indented line counts too; a closing end on a
            // line of its own would fail here.
            ASSERT_TRUE(start == std::string::npos || line[start] != 'e') << line;
            // rfind from position 0 can match at the start of the line alone, which makes it a
            // prefix test.
            const bool waypoint = line.rfind("world:AddWaypoint", 0) == 0;
            edgesStarted |= line.rfind("world:AddEdge", 0) == 0;
            EXPECT_FALSE(waypoint && edgesStarted) << line;
        }
    }
    CBareLua lua;
    ASSERT_TRUE(lua.Run(kRecordingWorld));
    ASSERT_TRUE(lua.RunFile(LevelScripts() + "LoadWaypoints.lua")) << lua.Error();
    // LoadWaypoints.lua must run without adding a waypoint or an edge itself. The and/or at the
    // end turns Lua's boolean into a number that Number can read.
    EXPECT_EQ(lua.Number("next(calls.waypoints) == nil and next(calls.edges) == nil and 1 or 0"), 1.0);
}

TEST(GeneratedSounds, EachIsMonoSixteenBitAtTheGamesRateAndNotSilent)
{
    for (const SSound& sound : SoundCatalogue()) {
        SCOPED_TRACE(sound.path);
        const std::vector<std::uint8_t> bytes = FileBytes(GeneratedFolder() + sound.path);
        ASSERT_GT(bytes.size(), 44u);
        // In a plain WAV header the bits per sample are a little-endian pair at offset 34. The
        // shift binds before the or, so the bytes 16 and 0 give 16.
        EXPECT_EQ(bytes[34] | bytes[35] << 8, 16) << "bits per sample";
        fsound::SoundDecoder decoder;
        ASSERT_TRUE(decoder.Open(std::vector<unsigned char>(bytes.begin(), bytes.end()))) << decoder.Error();
        EXPECT_EQ(decoder.Channels(), 1);
        EXPECT_EQ(decoder.Rate(), 44100);
        std::vector<short> frames(static_cast<std::size_t>(decoder.Frames()));
        ASSERT_EQ(decoder.Read(frames.data(), static_cast<int>(frames.size())), static_cast<int>(frames.size()));
        short loudest = 0;
        for (const short frame : frames) {
            loudest = std::max<short>(loudest, static_cast<short>(std::abs(frame)));
        }
        // Full scale is 32767, so the peak must reach about an eighth of it; a file of silence or
        // faint noise fails.
        EXPECT_GT(loudest, 4000);
    }
}

TEST(FuzzSeeds, SmallVariantsGoToEachReadersSeedFolder)
{
    // Without the generated content the folder would be the run folder's parent, in the checkout.
    const std::string generated = GeneratedFolder();
    ASSERT_FALSE(generated.empty());
    // Resolves to a folder beside this program's copy, below the same temporary root, so it is
    // removed together with the copy at the end.
    const std::string folder = generated + "../fuzz_seeds";
    std::string error;
    ASSERT_TRUE(GenerateFuzzSeeds(folder, WAYFORGE_PROGRAM, error)) << error;
    for (const char* seed :
         {"world_file_fuzz/content_world_2x2", "model_file_fuzz/content_two_atomics",
          "model_load_fuzz/content_two_atomics", "archive_reader_fuzz/content_level_4x4.zip",
          "animation2d_read_fuzz/content_menu", "animation2d_read_fuzz/content_menu_main_loading",
          "animation2d_read_fuzz/content_menu_player_settings", "animation2d_read_fuzz/content_menu_selection"}) {
        EXPECT_GT(fs::file_size(folder + "/" + seed), 64u) << seed;
    }
    for (const char* seed :
         {"content_drone_loop.lut", "content_road_warrior_spurs.lut", "content_fuel_truck_roads.lut"}) {
        const std::vector<long> table = ReadTable(folder + "/next_hop_table_fuzz/" + seed);
        ASSERT_FALSE(table.empty()) << seed;
        // The seeds have the same layout as the game's tables, so a seed's own first value tells
        // how many values it must hold.
        EXPECT_EQ(table.size(), 1u + static_cast<std::size_t>(table[0]) * table[0]) << seed;
    }
    std::vector<std::uint8_t> grid;
    const fs::path level = fs::path(folder) / "level_archive_entry_fuzz";
    const fs::path previous = fs::current_path();
    fs::current_path(level);
    // The entry is named from the game's archive path; the seed is read under that name.
    fs::create_directories("data/levels/level_01");
    fs::copy_file("content_level_4x4.zip", std::string(kTerrainMapPath) + ".zip", fs::copy_options::overwrite_existing);
    // An EXPECT and not an ASSERT, so that a failed read still goes on to remove the copied
    // archive and restore the working folder.
    EXPECT_TRUE(gd::ReadLevelArchiveEntry(std::string(kTerrainMapPath) + ".zip", ".bin", 4 * 4 * 17, grid));
    // The path is relative, so this must come before the working folder is put back; afterwards it
    // would name a data folder somewhere else. Removing it leaves just the seeds in the folder.
    fs::remove_all("data");
    fs::current_path(previous);
}

}  // namespace

}  // namespace content::testing
