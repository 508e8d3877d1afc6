/*
 * Registers the scene objects' engine modules, object extensions and render tags in one fixed
 * sequence. WorldPluginAttach joins four stages with &&, so a failed stage keeps the later ones
 * from running. Inside the first two stages each registration is attempted, its result is stored
 * in an array, and the array is tested afterwards. The small accessors at the top let the render
 * tags fetch a pipeline from an object they know only as an untyped pointer.
 */
#include "engine/world/world_plugin.h"

#include "engine/core/engine.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/bin_mesh.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/mesh.h"
#include "engine/world/native_data.h"
#include "engine/world/render_plugin_tag.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_membership.h"
#include "engine/world/world_module.h"
#include "engine/world/world_pipelines_module.h"
#include "engine/world/world_registries.h"

namespace ox {

namespace {

// The cast holds only while this accessor is registered together with the atomic registry, as
// WorldObjectsPluginAttach does; the three accessors below depend on their own registries in the
// same way.
const Pipeline* AtomicPipelineOf(const void* atomic)
{
    return static_cast<const Atomic*>(atomic)->pipeline;
}

const Pipeline* MaterialPipelineOf(const void* material)
{
    return static_cast<const Material*>(material)->pipeline;
}

const Pipeline* WorldPipelineOf(const void* world)
{
    return static_cast<const World*>(world)->pipeline;
}

const Pipeline* WorldSectorPipelineOf(const void* sector)
{
    return static_cast<const WorldSector*>(sector)->pipeline;
}

bool EngineModulesAttach()
{
    // Elements of a braced list are evaluated left to right, so the modules register in the order
    // written. A size of 0 asks for no area in the engine instance.
    const std::int32_t offsets[] = {
        EngineRegisterPlugin(sizeof(MaterialModule), kPluginIdMaterials, &MaterialModuleOpen, &MaterialModuleClose),
        EngineRegisterPlugin(sizeof(MeshModule), kPluginIdMeshes, &MeshModuleOpen, &MeshModuleClose),
        EngineRegisterPlugin(sizeof(GeometryModule), kPluginIdGeometry, &GeometryModuleOpen, &GeometryModuleClose),
        EngineRegisterPlugin(sizeof(AtomicModule), kPluginIdAtomics, &AtomicModuleOpen, &AtomicModuleClose),
        EngineRegisterPlugin(sizeof(LightModule), kPluginIdLights, &LightModuleOpen, &LightModuleClose),
        EngineRegisterPlugin(0, kPluginIdWorldSectors, &WorldSectorModuleOpen, &WorldSectorModuleClose),
        EngineRegisterPlugin(sizeof(WorldModule), kPluginIdWorlds, &WorldModuleOpen, &WorldModuleClose),
        EngineRegisterPlugin(0, kPluginIdBinWorld, &BinWorldModuleOpen, &BinWorldModuleClose),
    };
    bool attached = true;
    for (const std::int32_t offset : offsets) {
        // A negative offset marks a failure; offset 0 counts as success.
        attached = attached && offset >= 0;
    }
    return attached;
}

}  // namespace

bool WorldObjectsPluginAttach()
{
    // Also evaluated in written order. Registrations that yield a number are turned into a bool
    // with >= 0, since a plain conversion would take 0 for failure and -1 for success.
    const bool results[] = {
        WorldObjectExtensionsAttach(),
        BinMeshGeometryAttach() >= 0,
        WorldSectorBinMeshAttach(),
        NativeDataAttach(),
        RenderTagRegister(kRenderTagAtomic, AtomicRegistry(), &AtomicPipelineOf) >= 0,
        RenderTagRegister(kRenderTagWorld, WorldRegistry(), &WorldPipelineOf) >= 0,
        RenderTagRegister(kRenderTagWorldSector, WorldSectorRegistry(), &WorldSectorPipelineOf) >= 0,
        RenderTagRegister(kRenderTagMaterial, MaterialGetPluginRegistry(), &MaterialPipelineOf) >= 0,
    };
    bool attached = true;
    for (const bool result : results) {
        attached = attached && result;
    }
    return attached;
}

bool WorldPluginAttach()
{
    return EngineModulesAttach() && WorldObjectsPluginAttach() && AtomicGroupLinkAttach() &&
           WorldPipelinesModuleAttach();
}

}  // namespace ox
