// Feeds arbitrary bytes through the model manager's whole load path: the input is a model file and
// its variants, written as files beside each other; every model kind loads it (parts by component id,
// lower levels hung on the level-0 parts, the collision mesh, the shadow copy), joins an engine world,
// runs through its levels of detail and its animation, carries a child, and is destroyed again with
// the manager's sets.
//
// Input: four little-endian 16-bit sizes (the "_col", "_lod1", "_lod2" and "_shad" files, none when
// 0), those files' bytes in that order, then the model file itself; sizes past the input are cut.

#include "engine/core/bounding_box.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "engine/world/atomic_group.h"
#include "engine/world/material_effects.h"
#include "engine/world/user_data.h"
#include "engine/world/world.h"
#include "engine/world/world_plugin.h"
#include "presentation/models/model_manager.h"
#include "presentation/models/tracked_model.h"
#include "presentation/models/weapon_model.h"
#include "presentation/models/wheeled_model.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr const char* kVariants[] = {"_col", "_lod1", "_lod2", "_shad"};
constexpr std::size_t kHeaderSize = 8;
constexpr float kFarAway = 1.0e8f;

void RegisterPlugins()
{
    ox::WorldPluginAttach();
    ox::UserDataPluginAttach();
    ox::MaterialEffectsPluginAttach();
}

ox::World* StartWorld()
{
    const ox::BoundingBox box{{1000.0f, 1000.0f, 1000.0f}, {-1000.0f, -1000.0f, -1000.0f}};
    return ox::WorldCreate(&box);
}

// The files live in a folder of their own, served as the game's current folder is: names are read
// from its root.
const std::string* ServeModelFolder()
{
    static ox::testing::ServedTempFolder folder;
    return folder.Open("model_load_fuzz", "model_load_fuzz", 8) ? &folder.Path() : nullptr;
}

// Writes the bytes, or removes the file for none, so that no file of an earlier input is read.
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        std::filesystem::remove(path);
        return;
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Exercise(gd::CModel& model)
{
    if (!model.AddToWorld()) {
        return;
    }
    for (float distance : {0.0f, model.GetFirstLodDistanceSquared(), model.GetSecondLodDistanceSquared(), kFarAway}) {
        model.UpdateLod(distance);
    }
    model.UpdateShadow(gd::Vec3(), gd::Vec3(0.0f, 0.0f, 1.0f));
    model.SetPositionAndRotation(gd::Vec3(1.0f, 2.0f, 3.0f), ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    model.GetRotation();
    model.GetBoxExtents();
    model.RemoveFromWorld();
}

void LoadEveryKind(const std::string& name)
{
    gd::CModel plain;
    if (plain.Load(name)) {
        gd::CModel child;
        if (child.Load(name)) {
            plain.AttachChildToFrame(&child, 0, gd::Vec3(), gd::Vec3(0.0f, 45.0f, 0.0f), true);
        }
        Exercise(plain);
        plain.AddToWorld();
    }
    gd::CWheeledModel wheeled;
    if (wheeled.InitFromDefinition(name, 4, 0.5f)) {
        Exercise(wheeled);
        for (std::int32_t wheel = -1; wheel <= gd::CWheeledModel::kMostWheels; ++wheel) {
            wheeled.UpdateWheel(wheel, gd::Vec3(0.0f, -1.0f, 0.0f), 0.1f, 30.0f);
            wheeled.GetWheelPosition(wheel);
            wheeled.GetWheelRadius(wheel);
        }
        wheeled.SpinAllWheels(10.0f);
    }
    gd::CTrackedModel tracked({0.0f, 0.1f, 0.2f, 0.3f});
    if (tracked.Load(name)) {
        Exercise(tracked);
        tracked.Update(0.1f, 1.0f, 5.0f);
        for (std::int32_t pod = 0; pod < gd::CTrackedModel::kPodCount; ++pod) {
            tracked.GetTrackUnitPosition(pod);
        }
        tracked.GetSpinningPartPosition();
    }
    gd::CWeaponModel weapon;
    if (weapon.Load(name)) {
        Exercise(weapon);
        weapon.GetBarrelRotation();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::StartEngine(RegisterPlugins);
    static ox::World* const world = started ? StartWorld() : nullptr;
    static const std::string* const folder = world ? ServeModelFolder() : nullptr;
    if (!folder) {
        return 0;
    }
    gd::CModelManager& manager = gd::GetModelManager();
    manager.SetEngineWorld(world);

    const std::string name = "model.dff";
    std::size_t at = kHeaderSize < size ? kHeaderSize : size;
    for (std::size_t variant = 0; variant < 4; ++variant) {
        std::size_t length = 0;
        if (2 * variant + 1 < size) {
            length = data[2 * variant] | static_cast<std::size_t>(data[2 * variant + 1]) << 8;
        }
        length = length < size - at ? length : size - at;
        WriteFile(*folder + gd::InsertNameSuffix(name, kVariants[variant]), data + at, length);
        at += length;
    }
    WriteFile(*folder + name, data + at, size - at);

    // A model file that cannot be read ends the program: only readable ones go on to the manager.
    ox::AtomicGroup* probe = gd::CModelManager::LoadAtomicGroup(name);
    if (probe) {
        ox::AtomicGroupDestroy(probe);
        LoadEveryKind(name);
        manager.ReleaseAll();
    }
    ox::EngineError error;
    ox::ErrorGet(&error);
    return 0;
}
