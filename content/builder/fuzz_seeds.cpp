/*
 * Makes a small level, a two-part model, four next-hop tables and a few menus, and writes them as
 * starting inputs for the fuzz targets. GenerateFuzzSeeds needs the engine and a scratch folder
 * first, then makes the world, the tables and the archive, and writes to the seeds folder only
 * once those are ready. The helpers assemble the model loader's combined input and the menu files.
 */
#include "content/builder/fuzz_seeds.h"

#include "content/builder/builder_engine.h"
#include "content/builder/level_archive.h"
#include "content/builder/level_layout.h"
#include "content/builder/little_endian_bytes.h"
#include "content/builder/map_script.h"
#include "content/builder/menu_animation.h"
#include "content/builder/model_catalogue.h"
#include "content/builder/output_files.h"
#include "content/builder/scratch_folder.h"
#include "content/builder/surface_grid_file.h"
#include "content/builder/terrain_world.h"
#include "content/builder/waypoint_scripts.h"
#include "content/builder/waypoint_tables.h"

#include <filesystem>

namespace content {

namespace {

constexpr std::int32_t kWorldPoints = 5;  // 4 x 4 cells, 2 x 2 sectors of 2 x 2 cells
// 48 units over 4 cells give cells of 12 units. The grid's 36 units over 3 cells give the same, as
// do the full level's 3072 over 256.
constexpr float kWorldExtent = 48.0f;
constexpr std::int32_t kGridPoints = 4;
constexpr float kGridExtent = 36.0f;

// The light car's body and first wheel.
std::vector<SModelPart> TwoAtomicModel()
{
    // Copied out of the catalogue, so the parts stay valid even if the call returns a temporary.
    // The first model must have at least two parts.
    const SModel car = ModelCatalogue().front();
    return {car.parts[0], car.parts[1]};
}

// The model loader's input: the sizes of "_col", "_lod1", "_lod2" and "_shad" (16 bits each), those
// files, then the model itself.
std::vector<std::uint8_t> ModelLoadInput(const std::vector<SModelPart>& parts)
{
    SModel model{"seed.oxs", parts};
    // The slots stand in the input's order: 0 "_col", 1 "_lod1", 2 "_lod2", 3 "_shad". Slots 1 and
    // 2 are never filled, so they show up as a size of zero and add no bytes. Filling by slot
    // makes the order of ModelVariants irrelevant.
    std::vector<std::vector<std::uint8_t>> files(4);
    std::vector<std::uint8_t> itself;
    for (const auto& [suffix, variant] : ModelVariants(model)) {
        const std::vector<std::uint8_t> bytes = ModelBytes(variant);
        if (suffix.empty()) {
            itself = bytes;
        } else if (suffix == "_col" || suffix == "_shad") {
            files[suffix == "_col" ? 0 : 3] = bytes;
        }
    }
    std::vector<std::uint8_t> input;
    for (const std::vector<std::uint8_t>& file : files) {
        // A file has to stay below 65536 bytes for its size to survive the cast. With 300 bytes of
        // "_col" and 120 of "_shad" the sizes are 300, 0, 0, 120; after these 8 bytes "_col"
        // starts at 8, "_shad" at 308 and the model at 428.
        AppendU16(input, static_cast<std::uint16_t>(file.size()));
    }
    for (const std::vector<std::uint8_t>& file : files) {
        input.insert(input.end(), file.begin(), file.end());
    }
    // The model comes last and has no size of its own: it is whatever follows the four files.
    input.insert(input.end(), itself.begin(), itself.end());
    return input;
}

// The menu, and menus of a few screens with the objects they animate.
bool WriteMenuSeeds(const std::string& folder)
{
    // Finds a screen by its exact frame name and returns a copy. A name that matches nothing gives
    // a default screen rather than an error, so the names below must follow MenuScreens.
    const auto screen = [](const std::string& frame) {
        for (const SMenuScreen& entry : MenuScreens()) {
            if (entry.frame == frame) {
                return entry;
            }
        }
        return SMenuScreen{};
    };
    const auto object = [](const std::string& path) {
        for (const SMenuObject& entry : MenuObjects()) {
            if (entry.path == path) {
                return entry;
            }
        }
        return SMenuObject{};
    };
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds = {
        {"content_menu", MenuAnimationBytes()},
        {"content_menu_main_loading", MenuAnimationBytes({screen("frMain"), screen("frLoading")}, {})},
        {"content_menu_player_settings",
         MenuAnimationBytes({screen("frPlayerSettings")}, {object("/CrossHair/"), object("/CrossHairInfo/")})},
        {"content_menu_selection", MenuAnimationBytes({screen("frSelection"), screen("frSelectionOff")},
                                                      {object("/SelectedVehicle/"), object("/SpawnButton/")})},
    };
    for (const auto& [name, bytes] : seeds) {
        // An empty result counts as a failure, so no empty seed is written. Files written before
        // the failure stay in the folder.
        if (bytes.empty() || !WriteBinaryFile(folder + name, bytes)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool GenerateFuzzSeeds(const std::string& seedsFolder, const std::string& wayforgePath, std::string& error)
{
    // Declared before the engine, so that the engine is destroyed first, while the scratch folder
    // object still exists.
    const CScratchFolder scratch;
    const CBuilderEngine engine;
    if (scratch.Path().empty() || !engine.IsRunning()) {
        error = "cannot start the engine in a scratch folder";
        return false;
    }
    const std::string root = seedsFolder + "/";
    const SLevelLayout worldLayout = MakeLevelLayout(kLevelSeed, kWorldPoints, kWorldExtent);
    const std::vector<std::uint8_t> world = TerrainWorldBytes(worldLayout, 2);
    const std::vector<SModelPart> model = TwoAtomicModel();
    // The tables are taken by position in the layout's graph list: 5 is Drone, 4 KorvathAB, 0
    // RoadWarrior and 6 FuelTruck. Reordering that list in BuildGraphs would put other graphs
    // under these file names.
    std::string table;
    std::string depotsTable;
    std::string roadWarriorTable;
    std::string fuelTruckTable;
    const std::string wayforge = std::filesystem::absolute(wayforgePath).string();
    // The drone loop with its spurs, the Korvath's graph of both depots, the road warriors' roads with
    // their spurs to the buildings and the tankers' roads to the crossing.
    if (world.empty() ||
        !RunWayforge(wayforge, scratch.Path(), WaypointScriptText(worldLayout.graphs[5]), table, error) ||
        !RunWayforge(wayforge, scratch.Path(), WaypointScriptText(worldLayout.graphs[4]), depotsTable, error) ||
        !RunWayforge(wayforge, scratch.Path(), WaypointScriptText(worldLayout.graphs[0]), roadWarriorTable, error) ||
        !RunWayforge(wayforge, scratch.Path(), WaypointScriptText(worldLayout.graphs[6]), fuelTruckTable, error)) {
        error = "cannot make the small world or table: " + error;
        return false;
    }
    // A second layout, because the grid seed is smaller than the world. MakeLevelLayout seeds the
    // generator anew, so this one does not depend on the call before it.
    const SLevelLayout gridLayout = MakeLevelLayout(kLevelSeed, kGridPoints, kGridExtent);
    const std::string archive = scratch.Path() + "/level.zip";
    const std::vector<SArchiveEntry> entries = {{".bsp", world}, {".bin", SurfaceGridBytes(gridLayout)}};
    std::vector<std::uint8_t> level;
    // The game's path serves only to name the entries; the zip itself goes to the scratch folder
    // and is read back, so that both archive targets get the same bytes.
    if (!WriteLevelArchive(std::string(kTerrainMapPath) + ".zip", archive, scratch.Path(), entries, error) ||
        !ReadBinaryFile(archive, level)) {
        return false;
    }
    // The chain stops at the first write that fails, leaving the earlier files in place.
    const bool written = WriteBinaryFile(root + "world_file_fuzz/content_world_2x2", world) &&
                         WriteBinaryFile(root + "model_file_fuzz/content_two_atomics", ModelBytes(model)) &&
                         WriteBinaryFile(root + "model_load_fuzz/content_two_atomics", ModelLoadInput(model)) &&
                         WriteTextFile(root + "next_hop_table_fuzz/content_drone_loop.lut", table) &&
                         WriteTextFile(root + "next_hop_table_fuzz/content_korvath_depots.lut", depotsTable) &&
                         WriteTextFile(root + "next_hop_table_fuzz/content_road_warrior_spurs.lut", roadWarriorTable) &&
                         WriteTextFile(root + "next_hop_table_fuzz/content_fuel_truck_roads.lut", fuelTruckTable) &&
                         WriteBinaryFile(root + "level_archive_entry_fuzz/content_level_4x4.zip", level) &&
                         WriteBinaryFile(root + "archive_reader_fuzz/content_level_4x4.zip", level) &&
                         WriteMenuSeeds(root + "animation2d_read_fuzz/");
    if (!written) {
        error = "cannot write the seeds in " + seedsFolder;
    }
    return written;
}

}  // namespace content
