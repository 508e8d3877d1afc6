// The normal-map extension chunks: a material's flags, normal map, environment coefficient and
// environment map; a world's enabled flag.
#include "engine/core/stream_typed.h"
#include "engine/core/texture.h"
#include "engine/core/texture_stream.h"
#include "engine/world/material.h"
#include "engine/world/normal_map.h"
#include "engine/world/texture_chunk.h"
#include "engine/world/world.h"

namespace ox {

namespace {

constexpr std::int32_t kWordSize = 4;

const NormalMapMaterial& DataOf(const void* material)
{
    return *NormalMapMaterialData(static_cast<const Material*>(material));
}

// Environment bits are reported only beside a normal map, matching the reader, which stops after
// the flag word when the normal map bit is clear.
std::uint32_t FlagsOf(const NormalMapMaterial& data)
{
    if (!data.normalMap) {
        return 0;
    }
    std::uint32_t flags = kNormalMapChunkNormalMap;
    if (data.environmentMap) {
        flags |= kNormalMapChunkEnvironmentMap;
        if (data.environmentTimesBase != 0) {
            flags |= kNormalMapChunkEnvironmentTimesBase;
        }
    }
    return flags;
}

}  // namespace

// Must add up to what NormalMapMaterialStreamWrite emits: a 4-byte flag word and the normal map
// chunk, then, with an environment map, a 4-byte coefficient and its chunk. Without a normal map
// the answer is 0, even if an environment map is set.
std::int32_t NormalMapMaterialStreamGetSize(const void* material, std::int32_t, std::int32_t)
{
    const NormalMapMaterial& data = DataOf(material);
    if (!data.normalMap) {
        return 0;
    }
    std::uint32_t size = kWordSize + TextureChunkSizeWithHeader(data.normalMap);
    if (data.environmentMap) {
        size += kWordSize + TextureChunkSizeWithHeader(data.environmentMap);
    }
    return static_cast<std::int32_t>(size);
}

Stream* NormalMapMaterialStreamWrite(Stream* stream, std::int32_t, const void* material, std::int32_t, std::int32_t)
{
    const NormalMapMaterial& data = DataOf(material);
    const std::uint32_t flags = FlagsOf(data);
    // The normal map is written without a null check, so this expects a material for which the
    // size callback answered more than 0.
    if (!StreamWriteInt32(stream, &flags, sizeof flags) || !TextureStreamWrite(data.normalMap, stream)) {
        return nullptr;
    }
    // Testing the flag rather than the pointer keeps the payload in step with the flag word
    // already written.
    if ((flags & kNormalMapChunkEnvironmentMap) != 0 &&
        (!StreamWriteReal(stream, &data.environmentCoefficient, sizeof(float)) ||
         !TextureStreamWrite(data.environmentMap, stream))) {
        return nullptr;
    }
    return stream;
}

// Textures that cannot be found stay null; without its normal map the environment part is skipped.
Stream* NormalMapMaterialStreamRead(Stream* stream, std::int32_t, void* material, std::int32_t, std::int32_t)
{
    NormalMapMaterial* data = NormalMapMaterialData(static_cast<Material*>(material));
    std::uint32_t flags = 0;
    if (!StreamReadInt32(stream, &flags, sizeof flags)) {
        return nullptr;
    }
    if ((flags & kNormalMapChunkNormalMap) == 0) {
        return stream;
    }
    Texture* normalMap = nullptr;
    if (!TextureChunkReadTolerant(stream, &normalMap)) {
        return nullptr;
    }
    // The material is given the texture before the reference from the read is released below; the
    // other order could hand it a texture already gone.
    NormalMapMaterialSetNormalMap(static_cast<Material*>(material), normalMap);
    if (normalMap) {
        TextureDestroy(normalMap);
    }
    // Returning here leaves any coefficient and environment texture unread in the stream, and this
    // function has not touched the environment fields.
    if (!normalMap || (flags & kNormalMapChunkEnvironmentMap) == 0) {
        return stream;
    }
    float coefficient = 0.0f;
    Texture* environmentMap = nullptr;
    // Both values are read into locals first, so a failed read stores no half of the environment
    // part. The normal map set above stays.
    if (!StreamReadReal(stream, &coefficient, sizeof coefficient) ||
        !TextureChunkReadTolerant(stream, &environmentMap)) {
        return nullptr;
    }
    data->environmentCoefficient = coefficient;
    data->environmentTimesBase = (flags & kNormalMapChunkEnvironmentTimesBase) != 0 ? 1 : 0;
    NormalMapMaterialSetEnvironmentMap(static_cast<Material*>(material), environmentMap);
    if (environmentMap) {
        TextureDestroy(environmentMap);
    }
    return stream;
}

std::int32_t NormalMapWorldStreamGetSize(const void* world, std::int32_t, std::int32_t)
{
    return NormalMapWorldIsEnabled(static_cast<const World*>(world)) ? kWordSize : 0;
}

// Writes 1 without looking at the world; a disabled world is expressed by the size callback
// answering 0.
Stream* NormalMapWorldStreamWrite(Stream* stream, std::int32_t, const void*, std::int32_t, std::int32_t)
{
    const std::uint32_t enabled = 1;
    return StreamWriteInt32(stream, &enabled, sizeof enabled);
}

Stream* NormalMapWorldStreamRead(Stream* stream, std::int32_t, void* world, std::int32_t, std::int32_t)
{
    std::uint32_t enabled = 0;
    if (!StreamReadInt32(stream, &enabled, sizeof enabled)) {
        return nullptr;
    }
    // A stored 0 leaves the world as it was; it does not switch an enabled world off.
    if (enabled != 0) {
        NormalMapWorldEnable(static_cast<World*>(world));
    }
    return stream;
}

}  // namespace ox
