#pragma once
// Materials (engine plug-in 0x501): texture, colour, surface properties and an optional pipeline
// of triangles, reference counted and shared by material lists, and their chunks: the material
// (type 7) and the material list (type 8).

#include <cstdint>

#include "engine/core/image.h"
#include "engine/core/plugin_registry.h"
#include "engine/core/stream.h"

namespace ox {

struct FreeList;
struct Pipeline;
struct Texture;

struct SurfaceProperties {
    float ambient;
    float specular;
    float diffuse;
};

struct Material {
    Texture* texture;  // null: untextured
    ColorRGBA color;
    Pipeline* pipeline;  // null: the default material pipeline
    SurfaceProperties surfaceProperties;
    std::int16_t refCount;
};

// Each entry holds a reference of its own; one material may stand in several entries.
struct MaterialList {
    Material** materials;
    std::int32_t count;
    std::int32_t capacity;
};

// The module's area in the engine instance.
struct MaterialModule {
    FreeList* materials;
};

void* MaterialModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* MaterialModuleClose(void* instance, std::int32_t offset, std::int32_t size);
int MaterialSetFreeListSize(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

// For materials created afterwards; null restores 1.0, 1.0, 1.0.
int MaterialSetDefaultSurfaceProperties(const SurfaceProperties* properties);

Material* MaterialCreate();
// Releases one reference; the last frees the material and releases its texture.
int MaterialDestroy(Material* material);
Material* MaterialAddRef(Material* material);
Material* MaterialClone(const Material* material);
// The new texture is referenced before the old one is released.
Material* MaterialSetTexture(Material* material, Texture* texture);

MaterialList* MaterialListInitialize(MaterialList* list);
MaterialList* MaterialListDeinitialize(MaterialList* list);
MaterialList* MaterialListCopy(MaterialList* destination, const MaterialList* source);
Material* MaterialListGetMaterial(const MaterialList* list, std::int32_t index);
// The highest index holding the material, or -1.
std::int32_t MaterialListFindMaterial(const MaterialList* list, const Material* material);
// How stored meshes name their material: its index in the owner's list, kNoMaterialIndex for a
// mesh without one (a material missing from the list is stored as index 0).
constexpr std::int32_t kNoMaterialIndex = -1;
std::int32_t MaterialListStoredIndex(const MaterialList* list, const Material* material);
// The material a stored index names; false when the index is neither in the list nor
// kNoMaterialIndex.
bool MaterialListResolveStoredIndex(const MaterialList* list, std::int32_t index, Material** material);
// The new index, or -1 when the array cannot grow (by 20 entries).
std::int32_t MaterialListAppendMaterial(MaterialList* list, Material* material);
MaterialList* MaterialListSetCapacity(MaterialList* list, std::int32_t capacity);

// The material chunk.
std::uint32_t MaterialStreamGetSize(const Material* material);
const Material* MaterialStreamWrite(const Material* material, Stream* stream);
// A struct longer than 28 bytes is malformed; a texture that cannot be read leaves the material
// untextured.
Material* MaterialStreamRead(Stream* stream);
// For tools: the struct into a zeroed 28-byte buffer (the surface properties 1.0 when the struct is
// 16 bytes or shorter); the out count is the struct chunk with its header.
void* MaterialStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length);

// The material-list chunk. An entry names -1 (a material chunk follows) or an earlier entry.
std::uint32_t MaterialListStreamGetSize(const MaterialList* list);
const MaterialList* MaterialListStreamWrite(const MaterialList* list, Stream* stream);
// Reads into an empty list; on failure the list is left empty.
MaterialList* MaterialListStreamRead(Stream* stream, MaterialList* list);

std::int32_t MaterialRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                    PluginObjectDestructor destructor, PluginObjectCopy copy);
std::int32_t MaterialRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                          PluginDataChunkGetSize getSize);
std::int32_t MaterialSetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always);
std::int32_t MaterialSetStreamRightsCallback(std::uint32_t pluginId, PluginDataChunkRights rights);
std::int32_t MaterialGetPluginOffset(std::uint32_t pluginId);
PluginRegistry* MaterialGetPluginRegistry();

}  // namespace ox
