// The material-effects extension chunk: the effect type, then per slot its kind and the slot's
// values, textures as texture chunks behind a has-texture flag.
#include "engine/core/error.h"
#include "engine/core/stream_typed.h"
#include "engine/core/texture.h"
#include "engine/core/texture_stream.h"
#include "engine/world/material.h"
#include "engine/world/material_effects.h"
#include "engine/world/texture_chunk.h"

namespace ox {

namespace {

constexpr std::uint32_t kWordSize = 4;

// The flag word is counted even without a texture, so an absent one still takes 4 bytes.
std::uint32_t OptionalTextureSize(const Texture* texture)
{
    return kWordSize + (texture ? TextureChunkSizeWithHeader(texture) : 0);
}

// Counts the values after the slot's kind word, which the caller adds. Has to match WriteSlot
// field for field. A bump slot without textures takes 12 bytes: the coefficient and two flags.
std::uint32_t SlotSize(const MaterialEffectSlot& slot)
{
    switch (slot.kind) {
    case kEffectSlotBump:
        return kWordSize + OptionalTextureSize(slot.bump.bumpedTexture) + OptionalTextureSize(slot.bump.heightTexture);
    case kEffectSlotEnvironment:
        return 2 * kWordSize + OptionalTextureSize(slot.environment.texture);
    case kEffectSlotDual:
        return 2 * kWordSize + OptionalTextureSize(slot.dual.texture);
    default:
        return 0;
    }
}

bool WriteWord(Stream* stream, std::uint32_t word)
{
    return StreamWriteInt32(stream, &word, sizeof word) != nullptr;
}

bool WriteReal(Stream* stream, float value)
{
    return StreamWriteReal(stream, &value, sizeof value) != nullptr;
}

bool WriteOptionalTexture(Stream* stream, const Texture* texture)
{
    return WriteWord(stream, texture ? 1 : 0) && (!texture || TextureStreamWrite(texture, stream));
}

// Writes the kind and then its values in the order ReadSlot expects. A transform slot is written
// as its kind alone: its matrices are not saved.
bool WriteSlot(Stream* stream, const MaterialEffectSlot& slot)
{
    if (!WriteWord(stream, slot.kind)) {
        return false;
    }
    switch (slot.kind) {
    case kEffectSlotBump:
        // The stored coefficient is negative for a positive setting, so it is negated to save the
        // value the caller gave.
        return WriteReal(stream, -slot.bump.coefficient) && WriteOptionalTexture(stream, slot.bump.bumpedTexture) &&
               WriteOptionalTexture(stream, slot.bump.heightTexture);
    case kEffectSlotEnvironment:
        return WriteReal(stream, slot.environment.coefficient) &&
               WriteWord(stream, slot.environment.useFrameBufferAlpha) &&
               WriteOptionalTexture(stream, slot.environment.texture);
    case kEffectSlotDual:
        return WriteWord(stream, slot.dual.sourceBlend) && WriteWord(stream, slot.dual.destinationBlend) &&
               WriteOptionalTexture(stream, slot.dual.texture);
    default:
        return true;
    }
}

bool ReadWord(Stream* stream, std::uint32_t* word)
{
    return StreamReadInt32(stream, word, sizeof *word) != nullptr;
}

bool ReadReal(Stream* stream, float* value)
{
    return StreamReadReal(stream, value, sizeof *value) != nullptr;
}

// The flag and, when set, the texture; a texture whose image is missing reads as none.
bool ReadOptionalTexture(Stream* stream, Texture** texture)
{
    *texture = nullptr;
    std::uint32_t present = 0;
    return ReadWord(stream, &present) && (present == 0 || TextureChunkReadTolerant(stream, texture));
}

// The read textures are handed over with their read references.
bool ReadBump(Stream* stream, const Material* material, BumpSlot* bump)
{
    float coefficient = 0.0f;
    Texture* bumped = nullptr;
    Texture* height = nullptr;
    if (!ReadReal(stream, &coefficient) || !ReadOptionalTexture(stream, &bumped)) {
        return false;
    }
    // Flips the sign back to the stored form, as MaterialEffectsSetBumpCoefficient does.
    bump->coefficient = -coefficient;
    if (!ReadOptionalTexture(stream, &height)) {
        // The slot does not own the first texture yet, so it must be released here or its
        // reference would leak.
        if (bumped) {
            TextureDestroy(bumped);
        }
        return false;
    }
    // A saved combined texture is used as it is, and both read references move into the slot, so
    // neither is released here.
    if (bumped) {
        bump->bumpedTexture = bumped;
        bump->heightTexture = height;
        bump->reciprocalWidth = MaterialEffectsReciprocalWidth(bumped);
    } else if (height) {
        // With just a height texture the combined one is made again from the material's texture,
        // which must therefore have been read earlier. The slot takes its own reference to the
        // height texture, so the one from the read is dropped.
        MaterialEffectsMakeBumpedTexture(material, bump, height);
        TextureDestroy(height);
    }
    return true;
}

// Reads one slot into a record whose type is already set.
bool ReadSlot(Stream* stream, const Material* material, std::uint32_t kind, MaterialEffectSlot* slot)
{
    std::uint32_t read = 0;
    if (!ReadWord(stream, &read)) {
        return false;
    }
    // The effect type fixes the kind of each slot, so a different stored kind means the values
    // that follow cannot be read as this slot's.
    if (read != kind) {
        ErrorReport(kPluginIdCore, kErrorInvalidValue);
        return false;
    }
    switch (kind) {
    case kEffectSlotBump:
        return ReadBump(stream, material, &slot->bump);
    case kEffectSlotEnvironment:
        return ReadReal(stream, &slot->environment.coefficient) &&
               ReadWord(stream, &slot->environment.useFrameBufferAlpha) &&
               ReadOptionalTexture(stream, &slot->environment.texture);
    case kEffectSlotDual:
        return ReadWord(stream, &slot->dual.sourceBlend) && ReadWord(stream, &slot->dual.destinationBlend) &&
               ReadOptionalTexture(stream, &slot->dual.texture);
    default:
        return true;
    }
}

}  // namespace

// Returns 0 for a material without an effect. Otherwise it counts the type word, then a kind word
// and values per slot: a bump effect without textures takes 4 + 4 + 12 + 4 + 0 = 24 bytes.
std::int32_t MaterialEffectsStreamGetSize(const void* material, std::int32_t, std::int32_t)
{
    const MaterialEffects* record = MaterialEffectsOf(static_cast<const Material*>(material));
    if (!record || record->type == kMaterialEffectNone) {
        return 0;
    }
    return static_cast<std::int32_t>(kWordSize + kWordSize + SlotSize(record->slots[0]) + kWordSize +
                                     SlotSize(record->slots[1]));
}

// The material must have an effects record, since it is used without a test;
// MaterialEffectsStreamGetSize gives 0 for a material without one.
Stream* MaterialEffectsStreamWrite(Stream* stream, std::int32_t, const void* material, std::int32_t, std::int32_t)
{
    const MaterialEffects* record = MaterialEffectsOf(static_cast<const Material*>(material));
    const bool written =
        WriteWord(stream, record->type) && WriteSlot(stream, record->slots[0]) && WriteSlot(stream, record->slots[1]);
    return written ? stream : nullptr;
}

// Checks the type before touching the material, sets it to prepare the slots, then fills them in
// order. If a slot fails, what was read so far stays in the material's record, to go when the
// record is cleared.
Stream* MaterialEffectsStreamRead(Stream* stream, std::int32_t, void* object, std::int32_t, std::int32_t)
{
    auto* material = static_cast<Material*>(object);
    std::uint32_t type = 0;
    std::uint32_t kinds[2];
    if (!ReadWord(stream, &type)) {
        return nullptr;
    }
    if (!MaterialEffectsSlotKinds(type, kinds)) {
        ErrorReport(kPluginIdCore, kErrorInvalidValue);
        return nullptr;
    }
    // A second chunk for the same material starts from an empty record.
    if (!MaterialEffectsSetType(material, kMaterialEffectNone) || !MaterialEffectsSetType(material, type)) {
        return nullptr;
    }
    MaterialEffects* record = MaterialEffectsOf(material);
    for (int i = 0; i < 2; ++i) {
        if (!ReadSlot(stream, material, kinds[i], &record->slots[i])) {
            return nullptr;
        }
    }
    return stream;
}

}  // namespace ox
