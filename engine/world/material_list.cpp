/*
 * Keeps a growable array of materials in which every entry below the count owns one reference,
 * taken on append or copy and dropped when the list is deinitialized. Room between count and
 * capacity is spare. A list must be initialized before its first append, because growing
 * reallocates the pointer it holds. Materials can also be turned into indexes for storage and
 * back, with a special index for no material.
 */
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/world/material.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintMaterialArray = 0x30000 | kPluginIdMaterials;
constexpr std::int32_t kGrowth = 20;

}  // namespace

MaterialList* MaterialListInitialize(MaterialList* list)
{
    *list = MaterialList{nullptr, 0, 0};
    return list;
}

MaterialList* MaterialListDeinitialize(MaterialList* list)
{
    for (std::int32_t i = 0; i < list->count; ++i) {
        MaterialDestroy(list->materials[i]);
    }
    MemoryFree(list->materials);
    return MaterialListInitialize(list);
}

// Overwrites the destination without releasing what it held, so it should be empty. If memory runs
// out the destination is unchanged.
MaterialList* MaterialListCopy(MaterialList* destination, const MaterialList* source)
{
    Material** materials = nullptr;
    if (source->materials) {
        materials = static_cast<Material**>(
            MemoryAlloc(sizeof(Material*) * static_cast<std::size_t>(source->capacity), kHintMaterialArray));
        if (!materials) {
            ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
            return nullptr;
        }
        for (std::int32_t i = 0; i < source->capacity; ++i) {
            materials[i] = i < source->count ? MaterialAddRef(source->materials[i]) : nullptr;
        }
    }
    *destination = MaterialList{materials, source->count, source->capacity};
    return destination;
}

Material* MaterialListGetMaterial(const MaterialList* list, std::int32_t index)
{
    return list->materials[index];
}

// Searches from the end, so a material listed twice gives its highest index.
std::int32_t MaterialListFindMaterial(const MaterialList* list, const Material* material)
{
    for (std::int32_t i = list->count - 1; i >= 0; --i) {
        if (list->materials[i] == material) {
            return i;
        }
    }
    return -1;
}

// A material that is not in the list gives 0, the same as the first entry.
std::int32_t MaterialListStoredIndex(const MaterialList* list, const Material* material)
{
    if (!material) {
        return kNoMaterialIndex;
    }
    const std::int32_t found = MaterialListFindMaterial(list, material);
    return found < 0 ? 0 : found;
}

bool MaterialListResolveStoredIndex(const MaterialList* list, std::int32_t index, Material** material)
{
    if (index == kNoMaterialIndex) {
        *material = nullptr;
        return true;
    }
    if (index < 0 || index >= list->count) {
        return false;
    }
    *material = list->materials[index];
    return true;
}

// Returns the new entry's index, or -1 with the list unchanged. From empty, the capacity goes 0,
// 20, 40.
std::int32_t MaterialListAppendMaterial(MaterialList* list, Material* material)
{
    if (list->count == list->capacity && !MaterialListSetCapacity(list, list->capacity + kGrowth)) {
        return -1;
    }
    list->materials[list->count] = MaterialAddRef(material);
    return list->count++;
}

MaterialList* MaterialListSetCapacity(MaterialList* list, std::int32_t capacity)
{
    if (capacity <= list->capacity) {
        return list;
    }
    auto* grown = static_cast<Material**>(
        MemoryRealloc(list->materials, sizeof(Material*) * static_cast<std::size_t>(capacity), kHintMaterialArray));
    // The list still holds its old array and capacity here, so it stays usable after a failure.
    if (!grown) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return nullptr;
    }
    list->materials = grown;
    list->capacity = capacity;
    return list;
}

}  // namespace ox
