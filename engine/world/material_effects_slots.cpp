// Effect types, their slots and the slot accessors; the bumped texture (colour with the height in
// alpha) is shared by name from the current dictionary or built from the material texture and the
// height texture.
#include <cstring>

#include "engine/core/texture.h"
#include "engine/core/texture_combine.h"
#include "engine/d3d9/d3d9_dds_reader.h"
#include "engine/world/material.h"
#include "engine/world/material_effects.h"

namespace ox {

namespace {

// Indexed by effect type, so the rows must stay in the order of the type values. The two columns
// give the kinds of slot 0 and slot 1; a type with a single effect leaves slot 1 at none.
// MaterialEffectsSetType stamps these kinds into the record and the stream reader checks the
// stored kinds against them.
constexpr std::uint32_t kKinds[kMaterialEffectTypeCount][2] = {
    {kEffectSlotNone, kEffectSlotNone},        {kEffectSlotBump, kEffectSlotNone},
    {kEffectSlotEnvironment, kEffectSlotNone}, {kEffectSlotBump, kEffectSlotEnvironment},
    {kEffectSlotDual, kEffectSlotNone},        {kEffectSlotTransform, kEffectSlotNone},
    {kEffectSlotTransform, kEffectSlotDual},
};

// Empties a slot according to its current kind, so it has to run before the kind is changed: the
// kind alone tells which textures the slot owns.
void ClearSlot(MaterialEffectSlot* slot)
{
    switch (slot->kind) {
    case kEffectSlotBump:
        TextureSlotRelease(&slot->bump.bumpedTexture);
        TextureSlotRelease(&slot->bump.heightTexture);
        break;
    case kEffectSlotEnvironment:
        TextureSlotRelease(&slot->environment.texture);
        break;
    case kEffectSlotDual:
        TextureSlotRelease(&slot->dual.texture);
        break;
    default:
        break;
    }
    // Frames and matrices are plain pointers without a reference, so zeroing them is enough. The
    // textures must be released first, as their pointers are lost here.
    std::memset(static_cast<void*>(slot), 0, sizeof *slot);
}

// Null when the current effect type has no bump slot. The bump setters then do nothing and the
// getters return null or 0; the three lookups below serve their own setters and getters in the
// same way.
BumpSlot* Bump(const Material* material)
{
    MaterialEffectSlot* slot = MaterialEffectsSlotOfKind(material, kEffectSlotBump);
    return slot ? &slot->bump : nullptr;
}

EnvironmentSlot* Environment(const Material* material)
{
    MaterialEffectSlot* slot = MaterialEffectsSlotOfKind(material, kEffectSlotEnvironment);
    return slot ? &slot->environment : nullptr;
}

DualSlot* Dual(const Material* material)
{
    MaterialEffectSlot* slot = MaterialEffectsSlotOfKind(material, kEffectSlotDual);
    return slot ? &slot->dual : nullptr;
}

TransformSlot* Transform(const Material* material)
{
    MaterialEffectSlot* slot = MaterialEffectsSlotOfKind(material, kEffectSlotTransform);
    return slot ? &slot->transform : nullptr;
}

bool Compressed(const Texture* texture)
{
    return texture && texture->raster && D3D9RasterIsCompressed(texture->raster);
}

// Gives back a texture with a reference for the caller to keep, or null when none can be had. A
// texture found by name is shared; otherwise a new one is combined from the two images.
Texture* FindOrBuildBumped(Texture* base, Texture* height)
{
    char name[kCombinedNameLength + 1];
    // Without a base texture the height texture's name stands in for both halves of the combined
    // name.
    TextureInterleaveNames(base ? base->name : height->name, height->name, name);
    TextureDictionary* dictionary = TextureDictionaryGetCurrent();
    if (dictionary) {
        // The lookup comes before the compression test, so a ready-made texture in the dictionary
        // serves even when its sources are compressed.
        if (Texture* found = TextureDictionaryFindNamedTexture(dictionary, name)) {
            // The caller's slot will release this texture later, so a shared one needs a reference
            // of its own.
            ++found->refCount;
            return found;
        }
    }
    // Compressed images are not combined. The caller's slot then has a height texture but no
    // bumped one.
    if (Compressed(base) || Compressed(height)) {
        return nullptr;
    }
    Texture* built = TextureCombineWithMask(base, height);
    // Adding the result lets the next material with the same pair of names find it. With no
    // current dictionary, each call builds its own texture.
    if (built && dictionary) {
        TextureDictionaryAddTexture(dictionary, built);
    }
    return built;
}

}  // namespace

// Leaves kinds untouched when the type is out of range, so the result must be tested before they
// are used.
bool MaterialEffectsSlotKinds(std::uint32_t type, std::uint32_t kinds[2])
{
    if (type >= kMaterialEffectTypeCount) {
        return false;
    }
    kinds[0] = kKinds[type][0];
    kinds[1] = kKinds[type][1];
    return true;
}

MaterialEffectSlot* MaterialEffectsSlotOfKind(const Material* material, std::uint32_t kind)
{
    MaterialEffects* record = MaterialEffectsOf(material);
    if (!record) {
        return nullptr;
    }
    for (MaterialEffectSlot& slot : record->slots) {
        if (slot.kind == kind) {
            return &slot;
        }
    }
    return nullptr;
}

// Gives 0 when there is no texture, no raster or no width, which also avoids a division by zero. A
// raster 256 wide gives 0.00390625.
float MaterialEffectsReciprocalWidth(const Texture* texture)
{
    return texture && texture->raster && texture->raster->width > 0 ? 1.0f / static_cast<float>(texture->raster->width)
                                                                    : 0.0f;
}

// Must be called before the slot setters, which need a slot of the right kind. Returns null, with
// the record unchanged, for a type out of range, and null when the material gets no record.
Material* MaterialEffectsSetType(Material* material, std::uint32_t type)
{
    if (type >= kMaterialEffectTypeCount) {
        return nullptr;
    }
    MaterialEffects* record = MaterialEffectsRecord(material);
    if (!record) {
        return nullptr;
    }
    // Changing from one effect to another, or to none, drops all slot contents. Setting the
    // current type again skips this, so its textures and values survive.
    if (type == kMaterialEffectNone || (record->type != kMaterialEffectNone && record->type != type)) {
        ClearSlot(&record->slots[0]);
        ClearSlot(&record->slots[1]);
    }
    record->type = type;
    for (int i = 0; i < 2; ++i) {
        MaterialEffectSlot& slot = record->slots[i];
        // Tests the old kind, so it must run before the kind is overwritten below. A slot that
        // newly becomes dual starts with ordinary alpha blending; an existing dual slot keeps the
        // blend it was given.
        if (slot.kind == kEffectSlotNone && kKinds[type][i] == kEffectSlotDual) {
            slot.dual.sourceBlend = kBlendSourceAlpha;
            slot.dual.destinationBlend = kBlendInverseSourceAlpha;
        }
        slot.kind = kKinds[type][i];
    }
    return material;
}

std::uint32_t MaterialEffectsGetType(const Material* material)
{
    const MaterialEffects* record = MaterialEffectsOf(material);
    return record ? record->type : kMaterialEffectNone;
}

bool MaterialEffectsHasBump(const Material* material)
{
    const std::uint32_t type = MaterialEffectsGetType(material);
    return type == kMaterialEffectBump || type == kMaterialEffectBumpEnvironment;
}

// Combines with the texture the material has at the time of the call. Changing the material's
// texture afterwards does not rebuild the result, so the height texture has to be set again. A
// null height texture leaves no combined texture.
void MaterialEffectsMakeBumpedTexture(const Material* material, BumpSlot* bump, Texture* heightTexture)
{
    TextureSlotRelease(&bump->bumpedTexture);
    TextureSlotHold(&bump->heightTexture, heightTexture);
    Texture* base = material->texture;
    // The height texture must have an image with some width. The base may be absent, but if it is
    // there it must have one too.
    if (heightTexture && heightTexture->raster && heightTexture->raster->width > 0 &&
        (!base || (base->raster && base->raster->width > 0))) {
        bump->bumpedTexture = FindOrBuildBumped(base, heightTexture);
    }
    // With a height texture the width comes from the combined texture, so a failed combine gives
    // 0. Without one it comes from the material's own texture.
    bump->reciprocalWidth = MaterialEffectsReciprocalWidth(heightTexture ? bump->bumpedTexture : base);
}

// The type must already include bump; otherwise all three calls do nothing and the material is
// still returned.
Material* MaterialEffectsSetBump(Material* material, Texture* heightTexture, Frame* lightFrame, float coefficient)
{
    MaterialEffectsSetBumpHeightTexture(material, heightTexture);
    MaterialEffectsSetBumpLightFrame(material, lightFrame);
    return MaterialEffectsSetBumpCoefficient(material, coefficient);
}

Material* MaterialEffectsSetBumpHeightTexture(Material* material, Texture* heightTexture)
{
    if (BumpSlot* bump = Bump(material)) {
        MaterialEffectsMakeBumpedTexture(material, bump, heightTexture);
    }
    return material;
}

// No reference is taken, so the frame must stay alive while the slot points to it.
Material* MaterialEffectsSetBumpLightFrame(Material* material, Frame* frame)
{
    if (BumpSlot* bump = Bump(material)) {
        bump->lightFrame = frame;
    }
    return material;
}

Material* MaterialEffectsSetBumpCoefficient(Material* material, float coefficient)
{
    if (BumpSlot* bump = Bump(material)) {
        // Stored with its sign flipped; the getter and the stream writer flip it back. A
        // coefficient of 0.5 is kept as -0.5 and is returned and written as 0.5.
        bump->coefficient = -coefficient;
    }
    return material;
}

// The pointer is lent: no reference is added, and changing the height texture or the effect type
// may release it.
Texture* MaterialEffectsGetBumpTexture(const Material* material)
{
    const BumpSlot* bump = Bump(material);
    return bump ? bump->bumpedTexture : nullptr;
}

Texture* MaterialEffectsGetBumpHeightTexture(const Material* material)
{
    const BumpSlot* bump = Bump(material);
    return bump ? bump->heightTexture : nullptr;
}

Frame* MaterialEffectsGetBumpLightFrame(const Material* material)
{
    const BumpSlot* bump = Bump(material);
    return bump ? bump->lightFrame : nullptr;
}

float MaterialEffectsGetBumpCoefficient(const Material* material)
{
    const BumpSlot* bump = Bump(material);
    return bump ? -bump->coefficient : 0.0f;
}

Material* MaterialEffectsSetEnvironment(Material* material, Texture* texture, Frame* frame, bool useFrameBufferAlpha,
                                        float coefficient)
{
    MaterialEffectsSetEnvironmentTexture(material, texture);
    MaterialEffectsSetEnvironmentFrame(material, frame);
    MaterialEffectsSetEnvironmentFrameBufferAlpha(material, useFrameBufferAlpha);
    return MaterialEffectsSetEnvironmentCoefficient(material, coefficient);
}

Material* MaterialEffectsSetEnvironmentTexture(Material* material, Texture* texture)
{
    if (EnvironmentSlot* environment = Environment(material)) {
        // The slot takes a reference of its own, released by ClearSlot; the caller keeps the one
        // it had.
        TextureSlotHold(&environment->texture, texture);
    }
    return material;
}

Material* MaterialEffectsSetEnvironmentFrame(Material* material, Frame* frame)
{
    if (EnvironmentSlot* environment = Environment(material)) {
        environment->frame = frame;
    }
    return material;
}

Material* MaterialEffectsSetEnvironmentFrameBufferAlpha(Material* material, bool on)
{
    if (EnvironmentSlot* environment = Environment(material)) {
        // Kept as a whole word because the stream writes it as one. The getter takes any nonzero
        // value as on.
        environment->useFrameBufferAlpha = on ? 1 : 0;
    }
    return material;
}

Material* MaterialEffectsSetEnvironmentCoefficient(Material* material, float coefficient)
{
    if (EnvironmentSlot* environment = Environment(material)) {
        // Kept with the sign it was given, unlike the bump coefficient.
        environment->coefficient = coefficient;
    }
    return material;
}

Texture* MaterialEffectsGetEnvironmentTexture(const Material* material)
{
    const EnvironmentSlot* environment = Environment(material);
    return environment ? environment->texture : nullptr;
}

Frame* MaterialEffectsGetEnvironmentFrame(const Material* material)
{
    const EnvironmentSlot* environment = Environment(material);
    return environment ? environment->frame : nullptr;
}

bool MaterialEffectsGetEnvironmentFrameBufferAlpha(const Material* material)
{
    const EnvironmentSlot* environment = Environment(material);
    return environment && environment->useFrameBufferAlpha != 0;
}

float MaterialEffectsGetEnvironmentCoefficient(const Material* material)
{
    const EnvironmentSlot* environment = Environment(material);
    return environment ? environment->coefficient : 0.0f;
}

Material* MaterialEffectsSetDual(Material* material, Texture* texture, std::uint32_t sourceBlend,
                                 std::uint32_t destinationBlend)
{
    MaterialEffectsSetDualTexture(material, texture);
    return MaterialEffectsSetDualBlend(material, sourceBlend, destinationBlend);
}

Material* MaterialEffectsSetDualTexture(Material* material, Texture* texture)
{
    if (DualSlot* dual = Dual(material)) {
        TextureSlotHold(&dual->texture, texture);
    }
    return material;
}

// Replaces the alpha blending that MaterialEffectsSetType put in a new dual slot. The values are
// stored unchecked.
Material* MaterialEffectsSetDualBlend(Material* material, std::uint32_t sourceBlend, std::uint32_t destinationBlend)
{
    if (DualSlot* dual = Dual(material)) {
        dual->sourceBlend = sourceBlend;
        dual->destinationBlend = destinationBlend;
    }
    return material;
}

Texture* MaterialEffectsGetDualTexture(const Material* material)
{
    const DualSlot* dual = Dual(material);
    return dual ? dual->texture : nullptr;
}

// Both outputs must be valid pointers; they receive 0 when the material has no dual slot.
const Material* MaterialEffectsGetDualBlend(const Material* material, std::uint32_t* sourceBlend,
                                            std::uint32_t* destinationBlend)
{
    const DualSlot* dual = Dual(material);
    *sourceBlend = dual ? dual->sourceBlend : 0;
    *destinationBlend = dual ? dual->destinationBlend : 0;
    return material;
}

// Only the pointers are kept, so both matrices must outlive their use by the slot. Changes to a
// matrix are seen without another call.
Material* MaterialEffectsSetUVTransformMatrices(Material* material, const Matrix* first, const Matrix* second)
{
    if (TransformSlot* transform = Transform(material)) {
        transform->first = first;
        transform->second = second;
    }
    return material;
}

// Either output may be null when the caller wants just one matrix.
const Material* MaterialEffectsGetUVTransformMatrices(const Material* material, const Matrix** first,
                                                      const Matrix** second)
{
    const TransformSlot* transform = Transform(material);
    if (first) {
        *first = transform ? transform->first : nullptr;
    }
    if (second) {
        *second = transform ? transform->second : nullptr;
    }
    return material;
}

}  // namespace ox
