// The normal-map plug-in's registrations, material and world extensions, its module (pipelines and
// pixel shaders, made at the first open) and the ways objects come to use its pipelines.
#include "engine/core/engine.h"
#include "engine/core/pipeline.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_device_services.h"
#include "engine/world/all_in_one.h"
#include "engine/world/atomic.h"
#include "engine/world/dynamic_geometry.h"
#include "engine/world/material.h"
#include "engine/world/normal_map.h"
#include "engine/world/pixel_shader_text.h"
#include "engine/world/world.h"
#include "engine/world/world_registries.h"

namespace ox {

namespace {

// Direct3D packs a shader version as major in the second byte and minor in the lowest, so 0x104 is
// 1.4 and masked versions compare as plain integers.
constexpr DWORD kShaderVersion11 = 0x101;
constexpr DWORD kShaderVersion14 = 0x104;
constexpr std::uint32_t kOwnerSector = 0;
constexpr std::uint32_t kOwnerAtomic = 1;

// One instance serves the whole module. The pipelines and shaders live from the first open to the
// last close, and shadersUsable must be settled before the pipelines are built, because
// BuildPipeline reads it.
struct NormalMapModuleState {
    std::int32_t openCount;
    bool shadersUsable;
    Pipeline* atomicPipeline;
    Pipeline* sectorPipeline;
    IDirect3DPixelShader9* pixelShaders[kNormalMapShaderCount];
};

NormalMapModuleState module{};
// Both offsets stay -1 until NormalMapPluginAttach has registered the extensions. The accessors
// add them to the object pointer unchecked, so nothing may touch the extension data before then.
std::int32_t materialOffset = -1;
std::int32_t worldOffset = -1;

std::uint32_t* WorldEnabledWord(World* world)
{
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(world) + worldOffset);
}

void* ConstructMaterial(void* object, std::int32_t, std::int32_t)
{
    *NormalMapMaterialData(static_cast<Material*>(object)) = NormalMapMaterial{nullptr, nullptr, 1.0f, nullptr, 0};
    return object;
}

// Gives back the two texture holds taken by CopyMaterial and the setters. The frame was stored as
// a bare pointer, so clearing it is enough.
void* DestructMaterial(void* object, std::int32_t, std::int32_t)
{
    NormalMapMaterial* data = NormalMapMaterialData(static_cast<Material*>(object));
    TextureSlotRelease(&data->normalMap);
    TextureSlotRelease(&data->environmentMap);
    data->environmentFrame = nullptr;
    data->environmentTimesBase = 0;
    return object;
}

// The coefficient stays the destination's.
void* CopyMaterial(void* destination, const void* source, std::int32_t, std::int32_t)
{
    NormalMapMaterial* to = NormalMapMaterialData(static_cast<Material*>(destination));
    const NormalMapMaterial* from = NormalMapMaterialData(static_cast<const Material*>(source));
    TextureSlotHold(&to->normalMap, from->normalMap);
    TextureSlotHold(&to->environmentMap, from->environmentMap);
    to->environmentFrame = from->environmentFrame;
    to->environmentTimesBase = from->environmentTimesBase;
    return destination;
}

void* ConstructWorld(void* object, std::int32_t, std::int32_t)
{
    *WorldEnabledWord(static_cast<World*>(object)) = 0;
    return object;
}

// Copying can switch the destination on but never off. It goes through NormalMapWorldEnable rather
// than copying the word, so that the destination's own sectors also get their request for
// tangents.
void* CopyWorld(void* destination, const void* source, std::int32_t, std::int32_t)
{
    auto* world = static_cast<World*>(destination);
    if (*WorldEnabledWord(const_cast<World*>(static_cast<const World*>(source))) != 0 &&
        !NormalMapWorldIsEnabled(world)) {
        NormalMapWorldEnable(world);
    }
    return destination;
}

int AtomicRights(void* object, std::int32_t, std::int32_t, std::uint32_t)
{
    auto* atomic = static_cast<Atomic*>(object);
    // Tangents are added to the parts already marked dynamic, so existing requests survive. They
    // are asked for only when the shaders can run; the pipeline below is assigned either way.
    if (module.shadersUsable && atomic->geometry) {
        GeometrySetDynamicParts(atomic->geometry, GeometryGetDynamicParts(atomic->geometry) | kPartTangents);
    }
    atomic->pipeline = module.atomicPipeline;
    return 1;
}

// Only the pipeline is set here. Tangents for sectors are requested by NormalMapWorldEnable, which
// walks all of a world's sectors at once.
int SectorRights(void* object, std::int32_t, std::int32_t, std::uint32_t)
{
    static_cast<WorldSector*>(object)->pipeline = module.sectorPipeline;
    return 1;
}

WorldSector* RequestTangents(WorldSector* sector, void*)
{
    WorldSectorSetDynamicParts(sector, WorldSectorGetDynamicParts(sector) | kPartTangents);
    return sector;
}

// Without usable shaders the all-in-one node keeps the callbacks it was built with, so the
// pipeline still exists but never enters NormalMapRender. The node is looked up by its
// definition's name because the build returns only the pipeline.
Pipeline* BuildPipeline(PipelineNodeDefinition* definition, std::uint32_t owner, LightingCallback lighting)
{
    Pipeline* pipeline = AllInOnePipelineBuild(definition, static_cast<std::int32_t>(kPluginIdNormalMap), owner);
    if (pipeline && module.shadersUsable) {
        PipelineNode* node = PipelineFindNodeByName(pipeline, definition->name, nullptr, nullptr);
        AllInOneNodeSetRenderCallback(node, &NormalMapRender);
        AllInOneNodeSetLightingCallback(node, lighting);
    }
    return pipeline;
}

void DestroyPipelines()
{
    AllInOnePipelineDiscard(module.atomicPipeline);
    AllInOnePipelineDiscard(module.sectorPipeline);
}

bool CreatePixelShaders()
{
    // The mask drops the marker in the high word: 0xFFFF0104 becomes 0x104, which selects the 1.4
    // text for every shader in the set.
    const bool version14 = (D3D9GetCaps()->PixelShaderVersion & 0xFFFF) >= kShaderVersion14;
    for (int i = 0; i < kNormalMapShaderCount; ++i) {
        module.pixelShaders[i] =
            PixelShaderFromText(NormalMapPixelShaderText(static_cast<NormalMapPixelShader>(i), version14).c_str());
        if (!module.pixelShaders[i]) {
            // The set is all or nothing: one failure releases the whole array, so the module never
            // opens with some shaders missing.
            PixelShadersRelease(module.pixelShaders, kNormalMapShaderCount);
            return false;
        }
    }
    return true;
}

// All three conditions must hold: hardware transform and lighting, and at least version 1.1 of
// both shader kinds. The result decides the callbacks, the tangent requests and whether pixel
// shaders are made.
bool DeviceHasShaders()
{
    const D3DCAPS9* caps = D3D9GetCaps();
    return (caps->DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0 &&
           (caps->VertexShaderVersion & 0xFFFF) >= kShaderVersion11 &&
           (caps->PixelShaderVersion & 0xFFFF) >= kShaderVersion11;
}

}  // namespace

// Call this before any material or world that needs the extension is created, since it fixes the
// offsets. Each registration reports failure as a negative number, and the first one ends the
// attach with false.
bool NormalMapPluginAttach()
{
    if (EngineRegisterPlugin(0, kPluginIdNormalMap, &NormalMapModuleOpen, &NormalMapModuleClose) < 0) {
        return false;
    }
    materialOffset = MaterialRegisterPlugin(sizeof(NormalMapMaterial), kPluginIdNormalMap, &ConstructMaterial,
                                            &DestructMaterial, &CopyMaterial);
    if (materialOffset < 0 ||
        MaterialRegisterPluginStream(kPluginIdNormalMap, &NormalMapMaterialStreamRead, &NormalMapMaterialStreamWrite,
                                     &NormalMapMaterialStreamGetSize) < 0 ||
        AtomicRegisterPlugin(0, kPluginIdNormalMap, nullptr, nullptr, nullptr) < 0 ||
        AtomicSetStreamRightsCallback(kPluginIdNormalMap, &AtomicRights) < 0) {
        return false;
    }
    // The world extension is a single word, the enabled flag. Sectors and atomics register zero
    // bytes, as they carry no data and only need the id for their rights callbacks.
    worldOffset = WorldRegisterPlugin(sizeof(std::uint32_t), kPluginIdNormalMap, &ConstructWorld, nullptr, &CopyWorld);
    return worldOffset >= 0 &&
           WorldRegisterPluginStream(kPluginIdNormalMap, &NormalMapWorldStreamRead, &NormalMapWorldStreamWrite,
                                     &NormalMapWorldStreamGetSize) >= 0 &&
           WorldSectorRegisterPlugin(0, kPluginIdNormalMap, nullptr, nullptr, nullptr) >= 0 &&
           WorldSectorSetStreamRightsCallback(kPluginIdNormalMap, &SectorRights) >= 0;
}

void* NormalMapModuleOpen(void* instance, std::int32_t, std::int32_t)
{
    // Only the first open builds anything; later ones just raise the count. On failure the count
    // stays at zero, so the next open tries the whole build again.
    if (module.openCount == 0) {
        module.shadersUsable = DeviceHasShaders();
        module.atomicPipeline = BuildPipeline(D3D9GetAtomicAllInOneNode(), kOwnerAtomic, &NormalMapAtomicLighting);
        module.sectorPipeline = BuildPipeline(D3D9GetWorldSectorAllInOneNode(), kOwnerSector, &NormalMapSectorLighting);
        if (!module.atomicPipeline || !module.sectorPipeline || (module.shadersUsable && !CreatePixelShaders())) {
            DestroyPipelines();
            return nullptr;
        }
    }
    ++module.openCount;
    return instance;
}

void* NormalMapModuleClose(void* instance, std::int32_t, std::int32_t)
{
    // The check for a positive count comes first, so a surplus close cannot drive it below zero.
    // Only the close that brings it from 1 to 0 releases the shaders and pipelines and clears the
    // lights.
    if (module.openCount > 0 && --module.openCount == 0) {
        PixelShadersRelease(module.pixelShaders, kNormalMapShaderCount);
        DestroyPipelines();
        NormalMapSetLights(nullptr, nullptr);
    }
    return instance;
}

bool NormalMapShadersUsable()
{
    return module.shadersUsable;
}

Pipeline* NormalMapGetAtomicPipeline()
{
    return module.atomicPipeline;
}

Pipeline* NormalMapGetSectorPipeline()
{
    return module.sectorPipeline;
}

// The index is not checked and must be below kNormalMapShaderCount. The entries are filled only
// when shadersUsable is true.
IDirect3DPixelShader9* NormalMapGetPixelShader(NormalMapPixelShader shader)
{
    return module.pixelShaders[shader];
}

World* NormalMapWorldEnable(World* world)
{
    std::uint32_t* enabled = WorldEnabledWord(world);
    // The sector walk runs only when the word goes from 0 to 1, so repeated calls are cheap.
    // Without shaders the walk is skipped, yet the word is still set and sectors can still be
    // given the pipeline.
    if (*enabled == 0 && module.shadersUsable) {
        WorldForAllSectors(world, &RequestTangents, nullptr);
    }
    *enabled = 1;
    return world;
}

bool NormalMapWorldIsEnabled(const World* world)
{
    return *WorldEnabledWord(const_cast<World*>(world)) != 0;
}

WorldSector* NormalMapWorldSectorSetup(WorldSector* sector)
{
    const World* world = WorldSectorGetWorld(sector);
    // A sector with no world, or in a world that is not enabled, keeps the pipeline it has.
    if (world && NormalMapWorldIsEnabled(world)) {
        sector->pipeline = module.sectorPipeline;
    }
    return sector;
}

NormalMapMaterial* NormalMapMaterialData(Material* material)
{
    return reinterpret_cast<NormalMapMaterial*>(reinterpret_cast<char*>(material) + materialOffset);
}

const NormalMapMaterial* NormalMapMaterialData(const Material* material)
{
    return reinterpret_cast<const NormalMapMaterial*>(reinterpret_cast<const char*>(material) + materialOffset);
}

Material* NormalMapMaterialSetNormalMap(Material* material, Texture* texture)
{
    // The slot holds the texture for the material until DestructMaterial releases it.
    TextureSlotHold(&NormalMapMaterialData(material)->normalMap, texture);
    return material;
}

Material* NormalMapMaterialSetEnvironmentMap(Material* material, Texture* texture)
{
    TextureSlotHold(&NormalMapMaterialData(material)->environmentMap, texture);
    return material;
}

Material* NormalMapMaterialSetEnvironmentCoefficient(Material* material, float coefficient)
{
    // Stored without clamping. UploadPixelColours passes it on as the fourth component of pixel
    // constant c1.
    NormalMapMaterialData(material)->environmentCoefficient = coefficient;
    return material;
}

Material* NormalMapMaterialSetEnvironmentFrame(Material* material, Frame* frame)
{
    // No hold is taken, so the frame must outlive its use by the material. Null is a valid choice
    // and makes UploadEnvironmentRows work from the view instead.
    NormalMapMaterialData(material)->environmentFrame = frame;
    return material;
}

Material* NormalMapMaterialSetEnvironmentTimesBase(Material* material, bool on)
{
    NormalMapMaterialData(material)->environmentTimesBase = on ? 1 : 0;
    return material;
}

}  // namespace ox
