// Drives the terrain clutter over fixture sets with a terrain, ground types and a camera path taken
// from the bytes: sets left out, the box's high x, the surface types of a coarse grid and the camera's
// places, with a reset and a picture on the way, then the clutter's release.
//
// Input: two bytes whose bits leave out clutter files (bit n of the 16 sets in load order), a
// little-endian float for the box's high x, 16 surface-type bytes (a 4 x 4 grid over the terrain),
// then camera places of two little-endian floats (x, z) each, as many as there are.

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "engine/world/material_effects.h"
#include "engine/world/user_data.h"
#include "engine/world/world_plugin.h"
#include "presentation/cameras/camera_neighbours.h"
#include "presentation/effects/terrain_clutter.h"
#include "presentation/tests/model_test_files.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int kSetCount = gd::CTerrainClutter::kTerrainSetCount + gd::CTerrainClutter::kRandomSetCount;
constexpr int kGridSide = 4;
constexpr std::size_t kHeaderSize = 2 + 4 + kGridSide * kGridSide;
// Enough places to cross many cells; more would only repeat the same paths more slowly.
constexpr std::size_t kMostPlaces = 64;

void RegisterPlugins()
{
    ox::WorldPluginAttach();
    ox::UserDataPluginAttach();
    ox::MaterialEffectsPluginAttach();
}

std::string SetPath(int set)
{
    return set < gd::CTerrainClutter::kTerrainSetCount
               ? "data/models/clutter/clutter_terrain" + std::to_string(set) + ".oxs"
               : "data/models/clutter/clutter_terrainrandom" +
                     std::to_string(set - gd::CTerrainClutter::kTerrainSetCount) + ".oxs";
}

// The served folder, which is the current folder while an input runs: libFuzzer names its corpus and
// seed folders relative to the folder it was started in, so each input goes back there when it ends.
ox::testing::ServedTempFolder& Folder()
{
    static ox::testing::ServedTempFolder folder;
    return folder;
}

class CInServedFolder {
public:
    CInServedFolder() : m_home(std::filesystem::current_path()) { std::filesystem::current_path(Folder().Path()); }
    ~CInServedFolder() { std::filesystem::current_path(m_home); }
    CInServedFolder(const CInServedFolder&) = delete;
    CInServedFolder& operator=(const CInServedFolder&) = delete;

private:
    std::filesystem::path m_home;
};

// The sixteen clutter files in a folder of their own, served as the current folder.
bool ServeFixtureSets()
{
    if (!Folder().Open("terrain_clutter_fuzz", "terrain_clutter_fuzz", 8)) {
        return false;
    }
    const CInServedFolder inFolder;
    std::filesystem::create_directories("data/models/clutter");
    for (int set = 0; set < kSetCount; ++set) {
        if (!gd::test_models::WriteModelFile("fixture" + std::to_string(set) + ".oxs",
                                             {gd::test_models::SPart(gd::kNoComponentId, gd::Vec3(), 1.0f, 0.5f)})) {
            return false;
        }
    }
    return true;
}

// Puts the fixture file of each set in place, or takes it away when its bit is set.
void ChooseSets(std::uint32_t leftOut)
{
    for (int set = 0; set < kSetCount; ++set) {
        std::filesystem::remove(SetPath(set));
        if (!(leftOut >> set & 1u)) {
            std::filesystem::copy_file("fixture" + std::to_string(set) + ".oxs", SetPath(set));
        }
    }
}

float ReadFloat(const std::uint8_t* data)
{
    float value = 0.0f;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

// The ground of the input: flat, its types on a coarse grid over the terrain.
class CFuzzGround : public gd::CCameraWorld {
public:
    bool GetGroundHeight(const gd::Vec3& /*position*/, float* height) const override
    {
        *height = 0.0f;
        return true;
    }
    bool GetSurfaceType(const gd::Vec3& position, std::int32_t* type) const override
    {
        const float cell = fSize > 0.0f ? fSize / kGridSide : 1.0f;
        const auto index = [cell](float coordinate) {
            const float at = coordinate / cell;
            return at >= 0.0f && at < kGridSide ? static_cast<int>(at) : 0;
        };
        *type = types[index(position.z) * kGridSide + index(position.x)];
        return true;
    }

    float fSize = 0.0f;
    std::uint8_t types[kGridSide * kGridSide] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::StartEngine(RegisterPlugins) && ServeFixtureSets();
    if (!started || size < kHeaderSize) {
        return 0;
    }
    const CInServedFolder inFolder;
    static CFuzzGround ground;
    gd::SetCameraWorld(&ground);
    ChooseSets(data[0] | static_cast<std::uint32_t>(data[1]) << 8);
    const float highX = ReadFloat(data + 2);
    ground.fSize = highX;
    std::memcpy(ground.types, data + 6, sizeof(ground.types));

    ox::Camera* camera = ox::CameraCreate();
    ox::Frame* frame = ox::FrameCreate();
    ox::FramedObjectSetFrame(&camera->object, frame);
    gd::CTerrainClutter clutter(gd::Vec3(highX, 0.0f, highX));
    clutter.LoadAtomicGroups();
    std::size_t places = 0;
    for (std::size_t at = kHeaderSize; at + 8 <= size && places < kMostPlaces; at += 8, ++places) {
        const ox::Vector3 place{ReadFloat(data + at), 0.0f, ReadFloat(data + at + 4)};
        ox::FrameTranslate(frame, &place, ox::kCombineReplace);
        clutter.Update(camera);
        if (places == kMostPlaces / 2) {
            clutter.ResetAt(clutter.GetCurrentCell());
        }
    }
    clutter.Render();
    clutter.Release();
    ox::CameraDestroy(camera);
    ox::FrameDestroy(frame);
    gd::SetCameraWorld(nullptr);
    return 0;
}
