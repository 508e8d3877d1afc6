// The game's answers to the shell's events 9 and 10: the engine plug-ins it attaches, in their order,
// and the image readers it registers.
#include "base/config_system.h"
#include "engine/world/material_effects.h"
#include "engine/world/normal_map.h"
#include "engine/world/particle.h"
#include "engine/world/particle_batch.h"
#include "engine/world/user_data.h"
#include "engine/world/world_plugin.h"
#include "game/game.h"
#include "skel/shell_engine_calls.h"
#include "world/world_entity.h"

namespace gd {

namespace {

// Normal maps are on unless the player's options turn them off.
bool NormalMappingWanted()
{
    bool wanted = true;
    if (CConfigSystem* config = GetConfigSystem()) {
        config->GetElementBool("normalMapping", &wanted);
    }
    return wanted;
}

}  // namespace

bool CGame::OnAttachPlugins()
{
    return ox::WorldPluginAttach() && CWorldEntity::RegisterPluginExtensions() &&
           (!NormalMappingWanted() || ox::NormalMapPluginAttach()) && ox::MaterialEffectsPluginAttach() &&
           ox::UserDataPluginAttach() != 0 && ox::ParticleBatchPluginAttach() != 0 && ox::ParticlePluginAttach() != 0;
}

bool CGame::OnRegisterImageLoaders()
{
    return ShellEngineCalls().registerImageReaders() != 0;
}

}  // namespace gd
