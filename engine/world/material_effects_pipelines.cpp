// The material-effects render set-up: two one-node pipelines from the all-in-one nodes whose
// instance callbacks ask for tangents when a mesh is bump mapped, the device choices made from the
// capabilities, and the six pixel shaders.
#include "engine/core/pipeline.h"
#include "engine/d3d9/d3d9_device_services.h"
#include "engine/world/all_in_one.h"
#include "engine/world/atomic.h"
#include "engine/world/dynamic_geometry.h"
#include "engine/world/geometry.h"
#include "engine/world/material_effects.h"
#include "engine/world/material_effects_render_state.h"
#include "engine/world/mesh.h"
#include "engine/world/pixel_shader_text.h"
#include "engine/world/world.h"

namespace ox {

// Sets up what the effect draws read from one shared state object: two pipelines, the instance
// callbacks they displaced, capability switches and shaders. When a pipeline instances an object,
// a wrapper here first marks its geometry or sector as needing tangents if that is useful, then
// hands over to the saved callback. Opening is all or nothing, so a failure at any step discards
// what was built before it. The accessors read the shared state directly and depend on a
// successful open.
MaterialEffectsRenderState materialEffectsRender{};

namespace {

// Major version in the high byte and minor in the low byte, so this is 1.1, the version the shader
// texts are written for.
constexpr DWORD kPixelShaderVersion11 = 0x101;
constexpr std::uint32_t kOwnerSector = 0;
constexpr std::uint32_t kOwnerAtomic = 1;

// One bumped material is enough, because the dynamic parts are set for the geometry as a whole and
// not mesh by mesh.
bool AnyBumpInGeometry(const Geometry* geometry)
{
    for (std::int32_t i = 0; i < geometry->materials.count; ++i) {
        if (MaterialEffectsHasBump(geometry->materials.materials[i])) {
            return true;
        }
    }
    return false;
}

// The flag is set and never cleared here, so the caller must start it at false; a later mesh
// without bump cannot undo an earlier find.
Mesh* NoteBump(Mesh* mesh, MeshHeader*, void* data)
{
    if (MaterialEffectsHasBump(mesh->material)) {
        *static_cast<bool*>(data) = true;
    }
    return mesh;
}

// The parts must be marked before the saved callback runs, as that callback does the instancing. A
// null first shader means the device has no usable pixel shaders, and the scan for bump is then
// skipped. The tangent bit is added to the parts already set, which stay as they were.
int AtomicInstance(void* object, InstancedGeometry* record, int reinstance)
{
    Geometry* geometry = static_cast<Atomic*>(object)->geometry;
    if (materialEffectsRender.shaders[0] && AnyBumpInGeometry(geometry)) {
        GeometrySetDynamicParts(geometry, GeometryGetDynamicParts(geometry) | kPartTangents);
    }
    return materialEffectsRender.atomicInstance(object, record, reinstance);
}

int SectorInstance(void* object, InstancedGeometry* record, int reinstance)
{
    auto* sector = static_cast<WorldSector*>(object);
    bool bump = false;
    WorldSectorForAllMeshes(sector, &NoteBump, &bump);
    if (materialEffectsRender.shaders[0] && bump) {
        WorldSectorSetDynamicParts(sector, WorldSectorGetDynamicParts(sector) | kPartTangents);
    }
    return materialEffectsRender.sectorInstance(object, record, reinstance);
}

// Returns null without touching the saved callback when the build fails. The node is looked up in
// the built pipeline by its definition's name, and its own instance callback is read before being
// replaced; in the other order the wrapper would save itself and call itself without end.
Pipeline* BuildPipeline(PipelineNodeDefinition* definition, std::uint32_t owner, InstanceCallback instance,
                        InstanceCallback* saved)
{
    Pipeline* pipeline = AllInOnePipelineBuild(definition, static_cast<std::int32_t>(kPluginIdMaterialEffects), owner);
    if (!pipeline) {
        return nullptr;
    }
    PipelineNode* node = PipelineFindNodeByName(pipeline, definition->name, nullptr, nullptr);
    *saved = AllInOneNodeGetInstanceCallback(node);
    AllInOneNodeSetInstanceCallback(node, instance);
    AllInOneNodeSetRenderCallback(node, &MaterialEffectsRender);
    return pipeline;
}

// With fewer than two blend stages every two-stage path is switched off, and nothing is left
// pending for validation. Otherwise both the stage count and the simultaneous texture limit
// matter: 8 stages with 1 simultaneous texture still leaves multiTexture false.
void ChooseDevicePaths()
{
    const D3DCAPS9* caps = D3D9GetCaps();
    MaterialEffectsRenderState& state = materialEffectsRender;
    state.stageCount = caps->MaxTextureBlendStages;
    if (state.stageCount < 2) {
        state.multiTexture = false;
        state.multiplyAdd = false;
        state.modulate2x = false;
        state.modulate2xPending = false;
        state.environmentAddPending = false;
        return;
    }
    state.multiTexture = caps->MaxSimultaneousTextures > 1;
    state.multiplyAdd = (caps->TextureOpCaps & D3DTEXOPCAPS_MULTIPLYADD) != 0;
    state.modulate2x = (caps->TextureOpCaps & D3DTEXOPCAPS_MODULATE2X) != 0;
    state.modulate2xPending = true;
    state.environmentAddPending = true;
}

void DestroyPipelines()
{
    AllInOnePipelineDiscard(materialEffectsRender.atomicPipeline);
    AllInOnePipelineDiscard(materialEffectsRender.sectorPipeline);
}

}  // namespace

bool MaterialEffectsRenderOpen()
{
    MaterialEffectsRenderState& state = materialEffectsRender;
    state.atomicPipeline =
        BuildPipeline(D3D9GetAtomicAllInOneNode(), kOwnerAtomic, &AtomicInstance, &state.atomicInstance);
    state.sectorPipeline =
        BuildPipeline(D3D9GetWorldSectorAllInOneNode(), kOwnerSector, &SectorInstance, &state.sectorInstance);
    if (!state.atomicPipeline || !state.sectorPipeline) {
        DestroyPipelines();
        return false;
    }
    ChooseDevicePaths();
    // The mask drops the high word that marks a pixel shader version: 0xFFFF0200 becomes 0x0200,
    // which passes. A device reporting 0 skips the loop and the open still succeeds, with the
    // draws left to work without shaders.
    if ((D3D9GetCaps()->PixelShaderVersion & 0xFFFF) >= kPixelShaderVersion11) {
        for (int i = 0; i < kEffectsShaderCount; ++i) {
            state.shaders[i] =
                PixelShaderFromText(MaterialEffectsPixelShaderText(static_cast<MaterialEffectsPixelShader>(i)));
            if (!state.shaders[i]) {
                PixelShadersRelease(materialEffectsRender.shaders, kEffectsShaderCount);
                DestroyPipelines();
                return false;
            }
        }
    }
    return true;
}

void MaterialEffectsRenderClose()
{
    PixelShadersRelease(materialEffectsRender.shaders, kEffectsShaderCount);
    DestroyPipelines();
}

Pipeline* MaterialEffectsAtomicPipeline()
{
    return materialEffectsRender.atomicPipeline;
}

Pipeline* MaterialEffectsSectorPipeline()
{
    return materialEffectsRender.sectorPipeline;
}

IDirect3DPixelShader9* MaterialEffectsGetPixelShader(MaterialEffectsPixelShader shader)
{
    return materialEffectsRender.shaders[shader];
}

}  // namespace ox
