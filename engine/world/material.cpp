/*
 * Creates, shares, copies and frees materials, which live in a free list opened and closed with
 * the module. MaterialCreate hands out one reference, MaterialAddRef adds more, and each is given
 * back through MaterialDestroy, which frees the material only on the last. A material also holds a
 * reference on its texture, so textures are changed through MaterialSetTexture. Plug-in data is
 * built, copied and torn down by the registry, whose total size sets the list's entry size at
 * open.
 */
#include "engine/world/material.h"

#include "engine/core/engine_instance.h"
#include "engine/core/free_list.h"
#include "engine/core/texture.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintMaterialList = 0x40000 | kPluginIdMaterials;
constexpr MemoryHint kHintMaterial = 0x30000 | kPluginIdMaterials;
constexpr SurfaceProperties kBuiltInSurfaceProperties{1.0f, 1.0f, 1.0f};

// Negative until MaterialModuleOpen succeeds and again after the close; MaterialCreate returns
// null meanwhile.
std::int32_t moduleOffset = -1;
std::int32_t entriesPerBlock = 256;
std::int32_t blocksToReserve = 1;
FreeList materialListRecord;
SurfaceProperties defaultSurfaceProperties = kBuiltInSurfaceProperties;
PluginRegistry materialRegistry = PluginRegistryMake(sizeof(Material));

MaterialModule* ModuleData()
{
    return static_cast<MaterialModule*>(EnginePluginData(moduleOffset));
}

}  // namespace

void* MaterialModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    FreeList* materials = FreeListCreateFull(
        static_cast<std::uint32_t>(materialRegistry.totalSize), static_cast<std::uint32_t>(entriesPerBlock),
        alignof(Material), static_cast<std::uint32_t>(blocksToReserve), &materialListRecord, kHintMaterialList);
    if (!materials) {
        return nullptr;
    }
    // Has to come before ModuleData is called, since the area is found through this offset.
    moduleOffset = offset;
    ModuleData()->materials = materials;
    return instance;
}

// No material is visited here, so owners must release theirs before the close for textures and
// plug-in data to be let go.
void* MaterialModuleClose(void* instance, std::int32_t, std::int32_t)
{
    FreeListDestroy(ModuleData()->materials);
    ModuleData()->materials = nullptr;
    moduleOffset = -1;
    return instance;
}

int MaterialSetFreeListSize(std::int32_t entries, std::int32_t blocks)
{
    entriesPerBlock = entries;
    blocksToReserve = blocks;
    return 1;
}

int MaterialSetDefaultSurfaceProperties(const SurfaceProperties* properties)
{
    // The values are copied, so the caller's struct need not outlive the call.
    defaultSurfaceProperties = properties ? *properties : kBuiltInSurfaceProperties;
    return 1;
}

Material* MaterialCreate()
{
    if (moduleOffset < 0) {
        return nullptr;
    }
    auto* material = static_cast<Material*>(FreeListAlloc(ModuleData()->materials, kHintMaterial));
    if (!material) {
        return nullptr;
    }
    material->texture = nullptr;
    material->color = ColorRGBA{255, 255, 255, 255};
    material->pipeline = nullptr;
    material->surfaceProperties = defaultSurfaceProperties;
    // This first reference belongs to the caller.
    material->refCount = 1;
    // Plug-in constructors run on a material whose own fields are all set. If they fail, no
    // texture is held yet, so giving the entry back is enough.
    if (!PluginRegistryInitObject(&materialRegistry, material)) {
        FreeListFree(ModuleData()->materials, material);
        return nullptr;
    }
    return material;
}

int MaterialDestroy(Material* material)
{
    // With a count of 3 this leaves 2 and returns. A count of 1 falls through to the teardown and
    // is not itself lowered to 0.
    if (material->refCount > 1) {
        --material->refCount;
        return 1;
    }
    // Comes before the texture is released, so plug-in destructors still find the material whole.
    PluginRegistryDeInitObject(&materialRegistry, material);
    if (material->texture) {
        TextureDestroy(material->texture);
    }
    FreeListFree(ModuleData()->materials, material);
    return 1;
}

Material* MaterialAddRef(Material* material)
{
    // The count is a signed 16-bit field, which limits a material to 32767 references.
    ++material->refCount;
    return material;
}

// The clone shares the source's texture and pipeline but starts with a count of 1 of its own,
// whatever the source's count is.
Material* MaterialClone(const Material* material)
{
    Material* clone = MaterialCreate();
    if (!clone) {
        return nullptr;
    }
    // Goes through the setter so that the clone takes its own texture reference, which its
    // MaterialDestroy later releases. Copying the pointer alone would release one that was never
    // taken.
    MaterialSetTexture(clone, material->texture);
    clone->color = material->color;
    clone->pipeline = material->pipeline;
    clone->surfaceProperties = material->surfaceProperties;
    // The plug-in data already exists from MaterialCreate; the copy callbacks now carry the
    // source's data over.
    PluginRegistryCopyObject(&materialRegistry, clone, material);
    return clone;
}

Material* MaterialSetTexture(Material* material, Texture* texture)
{
    TextureSlotHold(&material->texture, texture);
    return material;
}

// Must happen before MaterialModuleOpen, because entries of the free list get their size there.
std::int32_t MaterialRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                    PluginObjectDestructor destructor, PluginObjectCopy copy)
{
    return PluginRegistryAddPlugin(&materialRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t MaterialRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                          PluginDataChunkGetSize getSize)
{
    return PluginRegistryAddPluginStream(&materialRegistry, pluginId, read, write, getSize);
}

std::int32_t MaterialSetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always)
{
    return PluginRegistryAddPluginStreamAlwaysCallback(&materialRegistry, pluginId, always);
}

std::int32_t MaterialSetStreamRightsCallback(std::uint32_t pluginId, PluginDataChunkRights rights)
{
    return PluginRegistryAddPluginRightsCallback(&materialRegistry, pluginId, rights);
}

std::int32_t MaterialGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&materialRegistry, pluginId);
}

// Gives out the live registry that MaterialCreate, MaterialClone and MaterialDestroy use, not a
// copy.
PluginRegistry* MaterialGetPluginRegistry()
{
    return &materialRegistry;
}

}  // namespace ox
