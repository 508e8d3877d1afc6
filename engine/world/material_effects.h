#pragma once
// The material-effects plug-in (0x120): a material may carry one of six effects (bump map,
// environment map, both, a dual texture, a texture-coordinate transform, or the transform with a
// dual texture) in two slots; atomics and world sectors switched on draw through the plug-in's own
// copies of the all-in-one pipelines, which draw each mesh by its material's effect.

#include <cstdint>

#include "engine/core/engine_render_state.h"
#include "engine/core/stream.h"
#include "engine/world/instanced_geometry.h"
#include "platform/d3d9/d3d9.h"

namespace ox {

struct Atomic;
struct Frame;
struct Material;
struct Matrix;
struct Pipeline;
struct Texture;
struct WorldSector;

constexpr std::uint32_t kPluginIdMaterialEffects = 0x120;

enum MaterialEffectType : std::uint32_t {
    kMaterialEffectNone = 0,
    kMaterialEffectBump = 1,
    kMaterialEffectEnvironment = 2,
    kMaterialEffectBumpEnvironment = 3,
    kMaterialEffectDual = 4,
    kMaterialEffectTransform = 5,
    kMaterialEffectTransformDual = 6,
    kMaterialEffectTypeCount = 7,
};

enum MaterialEffectSlotKind : std::uint32_t {
    kEffectSlotNone = 0,
    kEffectSlotBump = 1,
    kEffectSlotEnvironment = 2,
    kEffectSlotDual = 4,
    kEffectSlotTransform = 5,
};

struct BumpSlot {
    Frame* lightFrame;       // null: the current camera's frame
    Texture* bumpedTexture;  // colour with the height in alpha
    Texture* heightTexture;
    float coefficient;      // stored negated
    float reciprocalWidth;  // of the bumped texture's raster; 0 without one
};

struct EnvironmentSlot {
    Frame* frame;  // null: none
    Texture* texture;
    float coefficient;  // 0 to 1
    std::uint32_t useFrameBufferAlpha;
};

struct DualSlot {
    Texture* texture;
    std::uint32_t sourceBlend;  // engine blend codes
    std::uint32_t destinationBlend;
};

struct TransformSlot {
    const Matrix* first;  // held, not owned
    const Matrix* second;
};

struct MaterialEffectSlot {
    union {
        BumpSlot bump;
        EnvironmentSlot environment;
        DualSlot dual;
        TransformSlot transform;
    };
    std::uint32_t kind;
};

struct MaterialEffects {
    MaterialEffectSlot slots[2];
    std::uint32_t type;
};

// The slot kinds of an effect type; false for a type outside 0 to 6.
bool MaterialEffectsSlotKinds(std::uint32_t type, std::uint32_t kinds[2]);

// Registers the engine plug-in and the material, atomic and world-sector extensions; false when any
// registration was refused.
bool MaterialEffectsPluginAttach();
void* MaterialEffectsModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* MaterialEffectsModuleClose(void* instance, std::int32_t offset, std::int32_t size);

// The record of a material, null before its first effect setting.
MaterialEffects* MaterialEffectsOf(const Material* material);
// The record, made zeroed when the material has none; null when none can be had.
MaterialEffects* MaterialEffectsRecord(Material* material);

Material* MaterialEffectsSetType(Material* material, std::uint32_t type);
std::uint32_t MaterialEffectsGetType(const Material* material);

Atomic* MaterialEffectsAtomicEnable(Atomic* atomic);
WorldSector* MaterialEffectsWorldSectorEnable(WorldSector* sector);
bool MaterialEffectsAtomicIsEnabled(const Atomic* atomic);
bool MaterialEffectsWorldSectorIsEnabled(const WorldSector* sector);
// 1 the atomic pipeline, 2 the sector pipeline, null otherwise.
Pipeline* MaterialEffectsGetPipeline(std::int32_t which);

// Slot accessors: a material whose type has no slot of the kind is left alone (set) or answers 0 (get).
bool MaterialEffectsHasBump(const Material* material);
Material* MaterialEffectsSetBump(Material* material, Texture* heightTexture, Frame* lightFrame, float coefficient);
// Releases the previous textures; with a height texture the bumped texture is shared from the
// current dictionary by its interleaved name or built from the material texture and the height.
Material* MaterialEffectsSetBumpHeightTexture(Material* material, Texture* heightTexture);
Material* MaterialEffectsSetBumpLightFrame(Material* material, Frame* frame);
Material* MaterialEffectsSetBumpCoefficient(Material* material, float coefficient);
Texture* MaterialEffectsGetBumpTexture(const Material* material);
Texture* MaterialEffectsGetBumpHeightTexture(const Material* material);
Frame* MaterialEffectsGetBumpLightFrame(const Material* material);
float MaterialEffectsGetBumpCoefficient(const Material* material);

Material* MaterialEffectsSetEnvironment(Material* material, Texture* texture, Frame* frame, bool useFrameBufferAlpha,
                                        float coefficient);
Material* MaterialEffectsSetEnvironmentTexture(Material* material, Texture* texture);
Material* MaterialEffectsSetEnvironmentFrame(Material* material, Frame* frame);
Material* MaterialEffectsSetEnvironmentFrameBufferAlpha(Material* material, bool on);
Material* MaterialEffectsSetEnvironmentCoefficient(Material* material, float coefficient);
Texture* MaterialEffectsGetEnvironmentTexture(const Material* material);
Frame* MaterialEffectsGetEnvironmentFrame(const Material* material);
bool MaterialEffectsGetEnvironmentFrameBufferAlpha(const Material* material);
float MaterialEffectsGetEnvironmentCoefficient(const Material* material);

Material* MaterialEffectsSetDual(Material* material, Texture* texture, std::uint32_t sourceBlend,
                                 std::uint32_t destinationBlend);
Material* MaterialEffectsSetDualTexture(Material* material, Texture* texture);
Material* MaterialEffectsSetDualBlend(Material* material, std::uint32_t sourceBlend, std::uint32_t destinationBlend);
Texture* MaterialEffectsGetDualTexture(const Material* material);
const Material* MaterialEffectsGetDualBlend(const Material* material, std::uint32_t* sourceBlend,
                                            std::uint32_t* destinationBlend);

Material* MaterialEffectsSetUVTransformMatrices(Material* material, const Matrix* first, const Matrix* second);
const Material* MaterialEffectsGetUVTransformMatrices(const Material* material, const Matrix** first,
                                                      const Matrix** second);

// Slot helpers the stream and the copy share.
MaterialEffectSlot* MaterialEffectsSlotOfKind(const Material* material, std::uint32_t kind);
// The bumped texture for the slot from the material texture and the height texture, with the
// reciprocal width; the slot's previous textures are released first.
void MaterialEffectsMakeBumpedTexture(const Material* material, BumpSlot* bump, Texture* heightTexture);
// 1 / the raster's width; 0 without a raster to measure, so that the bump offsets nothing.
float MaterialEffectsReciprocalWidth(const Texture* texture);

// The material extension chunk, written only for a record of a type other than 0.
std::int32_t MaterialEffectsStreamGetSize(const void* material, std::int32_t offset, std::int32_t size);
Stream* MaterialEffectsStreamWrite(Stream* stream, std::int32_t length, const void* material, std::int32_t offset,
                                   std::int32_t size);
// A type outside 0 to 6 or a slot kind other than its type's fails the read.
Stream* MaterialEffectsStreamRead(Stream* stream, std::int32_t length, void* material, std::int32_t offset,
                                  std::int32_t size);

// The render set-up of the module (pipelines, device choices, pixel shaders).
bool MaterialEffectsRenderOpen();
void MaterialEffectsRenderClose();
Pipeline* MaterialEffectsAtomicPipeline();
Pipeline* MaterialEffectsSectorPipeline();
// The text of a pixel shader for bump and environment drawing.
enum MaterialEffectsPixelShader : std::int32_t {
    kEffectsShaderBump,
    kEffectsShaderEnvironmentOverBase,
    kEffectsShaderEnvironment,
    kEffectsShaderBumpEnvironment,
    kEffectsShaderBumpEnvironmentCube,
    kEffectsShaderBumpEnvironmentSphere,
    kEffectsShaderCount,
};
const char* MaterialEffectsPixelShaderText(MaterialEffectsPixelShader shader);
IDirect3DPixelShader9* MaterialEffectsGetPixelShader(MaterialEffectsPixelShader shader);

// The render callback of both pipelines.
void MaterialEffectsRender(InstancedGeometry* record, void* object, std::int32_t objectType, std::uint32_t flags);

}  // namespace ox
