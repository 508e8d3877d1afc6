#pragma once
// What the presentation's benchmarks run on, made once for the program: the driver over the null back
// end with native textures, the world and user-data plug-ins that model files need, the particle
// plug-ins that the effects need, and one run folder
// served as the game's current folder and made the working folder.

#include <filesystem>

#include "engine/d3d9/fuzz/texture_fuzz_engine.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "engine/world/particle.h"
#include "engine/world/particle_batch.h"
#include "engine/world/user_data.h"
#include "engine/world/world_plugin.h"

namespace bench {

struct SPresentationRun {
    bool ready = false;
    ox::testing::ServedTempFolder folder;

    SPresentationRun()
    {
        if (!fuzz::StartTextureEngine(&RegisterPlugins) || !folder.Open("presentation_bench", "bench", 8)) {
            return;
        }
        std::filesystem::current_path(folder.Path());
        ready = true;
    }

    static void RegisterPlugins()
    {
        ox::WorldPluginAttach();
        ox::UserDataPluginAttach();
        ox::ParticleBatchPluginAttach();
        ox::ParticlePluginAttach();
    }
};

inline SPresentationRun& PresentationRun()
{
    static SPresentationRun run;
    return run;
}

}  // namespace bench
