/*
 * Saves a material as a chunk with a fixed struct, a texture chunk if it has a texture, and the
 * plug-in data, and reads the parts back in that order. The texture must come before the plug-in
 * data, because a bump effect may be rebuilt from it while its data is read. The size function has
 * to count exactly what the writer emits, as its result goes into the chunk header. The reader
 * expects that header to have been consumed already.
 */
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/core/stream_typed.h"
#include "engine/core/texture.h"
#include "engine/core/texture_stream.h"
#include "engine/world/material.h"
#include "engine/world/render_plugin_tag.h"
#include "engine/world/texture_chunk.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

// Flags, colour bytes, a reserved word, the textured word, then ambient, specular and diffuse.
struct MaterialStruct {
    // Written as 0 and not used by MaterialStreamRead, like the reserved word.
    std::uint32_t flags;
    ColorRGBA color;
    std::uint32_t reserved;
    std::int32_t textured;
    SurfaceProperties surfaceProperties;
};

constexpr std::uint32_t kStructSize = 28;
static_assert(sizeof(MaterialStruct) == kStructSize, "the material struct is seven words");
// A struct this short predates the surface properties.
constexpr std::uint32_t kStructWithoutSurface = 16;
// The first four words go through the integer writer and the three surface values through the real
// writer: 16 + 12 = 28 bytes.
constexpr std::uint32_t kIntegerPartSize = 16;
// The struct chunk and the extension chunk's header.
constexpr std::uint32_t kFixedBodySize = kChunkHeaderSize + kStructSize + kChunkHeaderSize;

// The texture chunk of a textured material: a chunk that is missing or of a bad version fails the
// read; a texture that cannot be loaded leaves the material untextured.
bool ReadTexture(Stream* stream, Material* material)
{
    if (!StreamFindChunk(stream, kChunkTexture, nullptr, nullptr)) {
        return false;
    }
    if (Texture* texture = TextureStreamRead(stream)) {
        // The material takes over the reference from the read.
        material->texture = texture;
    }
    return true;
}

}  // namespace

// Leaves out the material's own chunk header, which callers add when they count the whole chunk.
std::uint32_t MaterialStreamGetSize(const Material* material)
{
    const std::uint32_t texture = material->texture ? TextureChunkSizeWithHeader(material->texture) : 0;
    return kFixedBodySize + texture +
           static_cast<std::uint32_t>(PluginRegistryGetDataChunksSize(MaterialGetPluginRegistry(), material));
}

const Material* MaterialStreamWrite(const Material* material, Stream* stream)
{
    const MaterialStruct record{0, material->color, 0, material->texture ? 1 : 0, material->surfaceProperties};
    if (!StreamWriteChunkHeader(stream, kChunkMaterial, MaterialStreamGetSize(material), kChunkWriteVersion,
                                kChunkWriteBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, kStructSize, kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWriteInt32(stream, &record, kIntegerPartSize) ||
        !StreamWriteReal(stream, &record.surfaceProperties, sizeof record.surfaceProperties)) {
        return nullptr;
    }
    if (material->texture && !TextureStreamWrite(material->texture, stream)) {
        return nullptr;
    }
    return PluginRegistryWriteDataChunks(MaterialGetPluginRegistry(), stream, material) ? material : nullptr;
}

Material* MaterialStreamRead(Stream* stream)
{
    MaterialStruct record;
    if (!WorldReadStructUpTo(stream, &record, kStructSize, nullptr)) {
        return nullptr;
    }
    Material* material = MaterialCreate();
    if (!material) {
        return nullptr;
    }
    material->color = record.color;
    material->surfaceProperties = record.surfaceProperties;
    // A material that fails part-way is destroyed, so the caller gets a complete one or null.
    if ((record.textured && !ReadTexture(stream, material)) ||
        !RenderTagReadExtension(kRenderTagMaterial, MaterialGetPluginRegistry(), stream, material)) {
        MaterialDestroy(material);
        return nullptr;
    }
    return material;
}

// Reads the struct alone, without making a material. The buffer must have room for 28 bytes, and
// the length returned is the stored body size plus its chunk header.
void* MaterialStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length)
{
    std::uint32_t bodySize;
    MaterialStruct record;
    if (!WorldReadStructUpTo(stream, &record, kStructSize, &bodySize)) {
        return nullptr;
    }
    // A body of 16 bytes or less has no surface values, so all three are set to 1.
    if (bodySize <= kStructWithoutSurface) {
        record.surfaceProperties = SurfaceProperties{1.0f, 1.0f, 1.0f};
    }
    std::memcpy(buffer, &record, kStructSize);
    *length = bodySize + kChunkHeaderSize;
    return buffer;
}

}  // namespace ox
