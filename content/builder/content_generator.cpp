/*
 * Fills the run folder by calling one writer per kind of content, one after another, and gives up
 * at the first that fails. GenerateContent sets up what they share: a scratch folder, a running
 * engine and one level layout, which goes to the writers of waypoints, level, HUD images, menu
 * content and map script so that their data agree. Nothing here removes files written before a
 * failure. Textures and sounds also share one random generator, which each of the two steps seeds
 * for itself.
 */
#include "content/builder/content_generator.h"

#include "content/builder/builder_engine.h"
#include "content/builder/font_catalogue.h"
#include "content/builder/hud_images.h"
#include "content/builder/level_archive.h"
#include "content/builder/level_layout.h"
#include "content/builder/map_script.h"
#include "content/builder/menu_animation.h"
#include "content/builder/menu_content.h"
#include "content/builder/model_catalogue.h"
#include "content/builder/output_files.h"
#include "content/builder/png_writer.h"
#include "content/builder/scratch_folder.h"
#include "content/builder/sound_catalogue.h"
#include "content/builder/surface_grid_file.h"
#include "content/builder/terrain_world.h"
#include "content/builder/texture_catalogue.h"
#include "content/builder/waypoint_scripts.h"
#include "content/builder/waypoint_tables.h"
#include "platform/crt/random.h"
#include "platform/fsound/sound_file_writer.h"

#include <filesystem>

namespace content {

namespace {

constexpr std::int32_t kSectorsPerSide = 8;
constexpr std::int32_t kTextureSide = 32;
constexpr std::int32_t kGroundTextureSide = 64;
// Each seed is set just before its own catalogue is made, so the sounds do not change when the
// textures draw more or fewer random numbers.
constexpr unsigned int kTextureSeed = 17;
constexpr unsigned int kSoundSeed = 29;

const char* const kLevelFolder = "data/levels/level_01/";

// Puts each graph's script and next-hop table side by side. The chain of conditions stops at the
// first failure, so Wayforge runs only once the script is written, and a table file comes only
// from a run that succeeded.
bool WriteWaypoints(const SLevelLayout& layout, const std::string& runFolder, const std::string& wayforgePath,
                    const std::string& scratch, std::string& error)
{
    const std::string folder = runFolder + "/" + kLevelFolder + "scripts/";
    for (const SGraph& graph : layout.graphs) {
        // The same string goes to the file and to Wayforge, so the table belongs to exactly this
        // script.
        const std::string script = WaypointScriptText(graph);
        std::string table;
        if (!WriteTextFile(folder + graph.scriptName, script) ||
            !RunWayforge(wayforgePath, scratch, script, table, error) ||
            !WriteTextFile(folder + graph.tableName, table)) {
            // An empty error here means that the failing step gave no reason of its own. The test
            // counts on error being empty when the function is called.
            error = "waypoints of " + graph.kind + ": " + (error.empty() ? "cannot write them" : error);
            return false;
        }
    }
    return WriteTextFile(folder + kAllGraphsScriptName, AllGraphsScriptText());
}

bool WriteLevel(const SLevelLayout& layout, const std::string& runFolder, const std::string& scratch,
                std::string& error)
{
    // The world must stay first, because the check below looks at entries[0].
    std::vector<SArchiveEntry> entries = {{".bsp", TerrainWorldBytes(layout, kSectorsPerSide)},
                                          {".bin", SurfaceGridBytes(layout)}};
    // No bytes stands for a failed world; stopping here keeps an archive without one from being
    // written.
    if (entries[0].bytes.empty()) {
        error = "the engine could not build the level's world";
        return false;
    }
    const std::string gamePath = std::string(kTerrainMapPath) + ".zip";
    return WriteLevelArchive(gamePath, runFolder + "/" + gamePath, scratch, entries, error);
}

bool WriteModelFile(const std::string& runFolder, const std::string& path, const std::vector<SModelPart>& parts,
                    std::string& error)
{
    // Empty bytes count as a failure, so a model that could not be made leaves no empty file
    // behind.
    const std::vector<std::uint8_t> bytes = ModelBytes(parts);
    if (bytes.empty() || !WriteBinaryFile(runFolder + "/" + path, bytes)) {
        error = "cannot write the model " + path;
        return false;
    }
    return true;
}

bool WriteModels(const std::string& runFolder, std::string& error)
{
    for (const SModel& model : ModelCatalogue()) {
        for (const auto& [suffix, parts] : ModelVariants(model)) {
            // The last four characters are cut off unseen and the suffix goes in their place, so a
            // catalogue path has to end in a dot and three letters: "a/car.oxs" with the suffix
            // "_x" becomes "a/car_x.oxs".
            const std::string path = model.path.substr(0, model.path.size() - 4) + suffix + ".oxs";
            if (!WriteModelFile(runFolder, path, parts, error)) {
                return false;
            }
        }
    }
    for (const SModel& model : SceneryCatalogue()) {
        if (!WriteModelFile(runFolder, model.path, model.parts, error)) {
            return false;
        }
    }
    return true;
}

bool WriteTextures(const std::string& runFolder, std::string& error)
{
    // The generator runs on from one texture to the next, so a new or moved catalogue entry can
    // change the random numbers of those after it.
    crt::SeedRandom(kTextureSeed);
    for (const STexture& texture : TextureCatalogue()) {
        const std::string path = runFolder + "/" + TexturePath(texture);
        // Grained textures are 64 pixels a side, the others 32. Both are powers of two, as the DDS
        // writer's mip chain expects.
        const SRgbaImage image = TextureImage(texture, texture.grain ? kGroundTextureSide : kTextureSide);
        // Stays false for a file kind without a case below, so that such a texture is reported as
        // an error.
        bool written = false;
        switch (texture.file) {
        case ETextureFile::kPng:
            written = WritePng(image, path);
            break;
        case ETextureFile::kDdsA8R8G8B8:
            written = WriteBinaryFile(path, DdsBytes(image, EDdsFormat::kA8R8G8B8));
            break;
        case ETextureFile::kDdsDxt1:
            written = WriteBinaryFile(path, DdsBytes(image, EDdsFormat::kDxt1));
            break;
        }
        if (!written) {
            error = "cannot write the texture " + path;
            return false;
        }
    }
    return true;
}

bool WriteHudImages(const SLevelLayout& layout, const std::string& runFolder, std::string& error)
{
    for (const SHudImage& picture : HudImages(layout)) {
        const std::string path = runFolder + "/" + picture.path;
        if (!WritePng(picture.image, path)) {
            error = "cannot write the HUD image " + path;
            return false;
        }
    }
    return true;
}

bool WriteSounds(const std::string& runFolder, std::string& error)
{
    crt::SeedRandom(kSoundSeed);
    for (const SSound& sound : SoundCatalogue()) {
        const std::string path = runFolder + "/" + sound.path;
        MakeParentFolders(path);
        // Kept apart from error so that the message can name the file first and the writer's
        // reason after it.
        std::string reason;
        if (!fsound::WriteMonoWav16(path, SoundSamples(sound), kSoundRate, reason)) {
            error = "cannot write the sound " + path + ": " + reason;
            return false;
        }
    }
    return true;
}

}  // namespace

bool GenerateContent(const std::string& runFolder, const std::string& wayforgePath, std::string& error)
{
    // Locals are destroyed in reverse order, so this object outlives the engine and every writer
    // below.
    const CScratchFolder scratch;
    if (scratch.Path().empty()) {
        error = "cannot make a scratch folder";
        return false;
    }
    const CBuilderEngine engine;
    // A constructor returns no result, so a failed start-up step shows only in this flag.
    if (!engine.IsRunning()) {
        error = "the engine did not start";
        return false;
    }
    const SLevelLayout layout = MakeLevelLayout();
    // Wayforge runs in the scratch folder: a relative path would not find it there.
    const std::string wayforge = std::filesystem::absolute(wayforgePath).string();
    // The map script comes last: the build takes it as the sign that everything was written.
    if (!WriteWaypoints(layout, runFolder, wayforge, scratch.Path(), error) ||
        !WriteLevel(layout, runFolder, scratch.Path(), error) || !WriteModels(runFolder, error) ||
        !WriteTextures(runFolder, error) || !WriteHudImages(layout, runFolder, error) ||
        !WriteSounds(runFolder, error) || !WriteFonts(runFolder, error) || !WriteMenuAnimation(runFolder, error) ||
        !WriteMenuContent(layout, runFolder, error)) {
        return false;
    }
    // Reached only when every writer in the chain above returned true.
    if (!WriteTextFile(runFolder + "/scripts/Skarnholm.lua", MapScriptText(layout))) {
        error = "cannot write the map script";
        return false;
    }
    return true;
}

}  // namespace content
