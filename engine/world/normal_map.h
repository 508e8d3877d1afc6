#pragma once
// The normal-map plug-in (0x133): materials may carry a normal map and an environment map, and
// atomics and world sectors that ask for it are drawn by two copies of the all-in-one pipelines
// that light per pixel: a generated vertex shader brings one light into tangent space and one of
// ten pixel shaders combines normal map, base texture, environment map and prelit colour. Without
// hardware shader support the pipelines draw as the all-in-one ones.

#include <cstdint>
#include <string>

#include "engine/core/stream.h"
#include "engine/core/vector_types.h"
#include "engine/world/instanced_geometry.h"
#include "platform/d3d9/d3d9.h"

namespace ox {

struct Atomic;
struct Frame;
struct Light;
struct Material;
struct Pipeline;
struct Texture;
struct World;
struct WorldSector;

constexpr std::uint32_t kPluginIdNormalMap = 0x133;

// The material extension.
struct NormalMapMaterial {
    Texture* normalMap;
    Texture* environmentMap;
    float environmentCoefficient;  // 1.0 at creation; not copied with the material
    Frame* environmentFrame;
    std::uint32_t environmentTimesBase;  // 1: the reflection is multiplied by the base texture
};

// Chunk flags of the material extension.
constexpr std::uint32_t kNormalMapChunkNormalMap = 0x01;
constexpr std::uint32_t kNormalMapChunkEnvironmentMap = 0x10;
constexpr std::uint32_t kNormalMapChunkEnvironmentTimesBase = 0x20;

// The pixel shaders, by environment map, base texture, environment times base and prelit colour.
enum NormalMapPixelShader : std::int32_t {
    kNormalMapShaderA,
    kNormalMapShaderB,
    kNormalMapShaderC,
    kNormalMapShaderD,
    kNormalMapShaderE,
    kNormalMapShaderF,
    kNormalMapShaderG,
    kNormalMapShaderH,
    kNormalMapShaderI,
    kNormalMapShaderJ,
    kNormalMapShaderCount,
};

// Registers the engine plug-in, the material, atomic, world and world-sector extensions; false when
// any registration was refused.
bool NormalMapPluginAttach();

void* NormalMapModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* NormalMapModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Hardware transform and lighting with vertex and pixel shaders of at least 1.1; valid while open.
bool NormalMapShadersUsable();
Pipeline* NormalMapGetAtomicPipeline();
Pipeline* NormalMapGetSectorPipeline();
// Null while shaders are not usable.
IDirect3DPixelShader9* NormalMapGetPixelShader(NormalMapPixelShader shader);

// Asks for tangents on every sector (when shaders are usable) the first time; sets the flag.
World* NormalMapWorldEnable(World* world);
bool NormalMapWorldIsEnabled(const World* world);
// The sector of an enabled world gets the normal-map sector pipeline.
WorldSector* NormalMapWorldSectorSetup(WorldSector* sector);
// Overrides used instead of searching the world; either may be null.
void NormalMapSetLights(Light* light, Light* ambient);

NormalMapMaterial* NormalMapMaterialData(Material* material);
const NormalMapMaterial* NormalMapMaterialData(const Material* material);
// The texture setters release the old texture and take a reference to the new one.
Material* NormalMapMaterialSetNormalMap(Material* material, Texture* texture);
Material* NormalMapMaterialSetEnvironmentMap(Material* material, Texture* texture);
Material* NormalMapMaterialSetEnvironmentCoefficient(Material* material, float coefficient);
Material* NormalMapMaterialSetEnvironmentFrame(Material* material, Frame* frame);
Material* NormalMapMaterialSetEnvironmentTimesBase(Material* material, bool on);

// The material extension chunk; an environment map without a normal map is not written.
std::int32_t NormalMapMaterialStreamGetSize(const void* material, std::int32_t offset, std::int32_t size);
Stream* NormalMapMaterialStreamWrite(Stream* stream, std::int32_t length, const void* material, std::int32_t offset,
                                     std::int32_t size);
Stream* NormalMapMaterialStreamRead(Stream* stream, std::int32_t length, void* material, std::int32_t offset,
                                    std::int32_t size);
// The world extension chunk: the enabled flag, written only when set.
std::int32_t NormalMapWorldStreamGetSize(const void* world, std::int32_t offset, std::int32_t size);
Stream* NormalMapWorldStreamWrite(Stream* stream, std::int32_t length, const void* world, std::int32_t offset,
                                  std::int32_t size);
Stream* NormalMapWorldStreamRead(Stream* stream, std::int32_t length, void* world, std::int32_t offset,
                                 std::int32_t size);

// The pixel shader of a mesh, and whether it reads the vertex's second colour (specular enable).
NormalMapPixelShader NormalMapChoosePixelShader(bool environmentMap, bool baseTexture, bool environmentTimesBase,
                                                bool prelit);
bool NormalMapShaderReadsSpecular(NormalMapPixelShader shader);
// The text of a shader for the device's pixel-shader version: the environment-map shaders have a
// 1.1 form (texm3x2) and a 1.4 form (two phases).
std::string NormalMapPixelShaderText(NormalMapPixelShader shader, bool version14);

// The light chosen for the current object and its ambient colour (alpha 0).
Light* NormalMapCurrentLight();
D3DCOLORVALUE NormalMapCurrentAmbient();
void NormalMapAtomicLighting(void* object);
void NormalMapSectorLighting(void* object);

// The render callback of both pipelines.
void NormalMapRender(InstancedGeometry* record, void* object, std::int32_t objectType, std::uint32_t flags);

}  // namespace ox
