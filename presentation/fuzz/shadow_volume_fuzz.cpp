// Feeds arbitrary bytes to the shadow volumes as a shadow model file: when the file reads, its first
// atomic's copy makes a volume on a frame of its own, which is built under lights from several sides,
// turned, updated from views near and far and drawn on the null back end.
//
// Input: the bytes of the model file.

#include "engine/core/frame.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/light.h"
#include "engine/world/material_effects.h"
#include "engine/world/user_data.h"
#include "engine/world/world_plugin.h"
#include "presentation/effects/shadow_pass.h"
#include "presentation/effects/shadow_volume.h"
#include "presentation/models/model_manager.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

void RegisterPlugins()
{
    ox::WorldPluginAttach();
    ox::UserDataPluginAttach();
    ox::MaterialEffectsPluginAttach();
}

// The folder is static, so one folder serves every input of the process. A null result means it
// did not open, and the entry point then makes no light and skips each input.
const std::string* ServeModelFolder()
{
    static ox::testing::ServedTempFolder folder;
    return folder.Open("shadow_volume_fuzz", "shadow_volume_fuzz", 8) ? &folder.Path() : nullptr;
}

// The light gets a frame of its own because Exercise aims it by rotating that frame.
ox::Light* MakeLight()
{
    ox::Light* light = ox::LightCreate(ox::kLightDirectional);
    if (light) {
        ox::LightSetFrame(light, ox::FrameCreate());
    }
    return light;
}

// Returning null ends the walk, so the pointer keeps the first atomic; a group without atomics
// leaves it null and nothing is cloned.
ox::Atomic* FirstAtomic(ox::Atomic* atomic, void* first)
{
    *static_cast<ox::Atomic**>(first) = atomic;
    return nullptr;
}

void Exercise(ox::Atomic* copy, ox::Light* light)
{
    ox::Frame* frame = ox::FrameCreate();
    ox::AtomicSetFrame(copy, frame);
    gd::CShadowVolume volume(copy);
    const ox::Vector3 axes[] = {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.3f, 0.2f, 0.9f}};
    const float degrees[] = {0.0f, 45.0f, 90.0f, 180.0f};
    for (const ox::Vector3& axis : axes) {
        // Replace sets the rotation outright, so the light's direction does not depend on earlier
        // axes or inputs.
        ox::FrameRotate(ox::LightGetFrame(light), &axis, 60.0f, ox::kCombineReplace);
        volume.SetStatic(false);
        for (const float turn : degrees) {
            ox::FrameRotate(frame, &axis, turn, ox::kCombineReplace);
            // Only the 180 degree turn passes 90 and switches this on; the next axis starts at 0
            // and switches it off again.
            volume.SetAlwaysRebuild(turn > 90.0f);
            // The view backs away as the model turns: z is 150, 285, 420 and 690.
            volume.Update(gd::Vec3(0.0f, 0.0f, 150.0f + 3.0f * turn), gd::Vec3(0.0f, 0.0f, -1.0f));
            volume.Render();
        }
    }
    // The volume lets go before the frame its atomic was put on is destroyed.
    volume.Release();
    ox::FrameDestroy(frame);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // These statics are set once, each needing the one before, so a failed start makes all later
    // inputs return at once.
    static const bool started = fuzz::StartEngine(RegisterPlugins);
    static const std::string* const folder = started ? ServeModelFolder() : nullptr;
    static ox::Light* const light = folder ? MakeLight() : nullptr;
    if (!light) {
        return 0;
    }
    gd::ShadowSetLight(light);
    const std::string name = "model_shad.dff";
    // The temporary stream truncates the previous input's file and closes at the end of the
    // statement, before the load reads it.
    std::ofstream(*folder + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ox::AtomicGroup* group = gd::CModelManager::LoadAtomicGroup(name);
    if (group) {
        ox::Atomic* first = nullptr;
        ox::AtomicGroupForAllAtomics(group, &FirstAtomic, &first);
        ox::Atomic* copy = first ? ox::AtomicClone(first) : nullptr;
        if (copy) {
            Exercise(copy, light);
        }
        ox::AtomicGroupDestroy(group);
    }
    ox::EngineError error;
    ox::ErrorGet(&error);
    return 0;
}
