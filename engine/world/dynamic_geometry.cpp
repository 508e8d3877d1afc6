/*
 * Keeps one 32-bit word inside each geometry and each world sector, and a separate linked list of
 * geometries. DynamicPartsAttach obtains the byte offsets of the two words, and the set and get
 * functions add them to the object's address, so it must succeed before they are used. List nodes
 * come from a free list made on the first add; they point at geometries without owning them.
 */
#include "engine/world/dynamic_geometry.h"

#include "engine/core/free_list.h"
#include "engine/world/geometry.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_registries.h"

namespace ox {

namespace {

constexpr MemoryHint kHintDynamicNodes = kMemoryHintObject | 0x50D;
constexpr std::uint32_t kNodesPerBlock = 128;

struct DynamicGeometryNode {
    Geometry* geometry;
    DynamicGeometryNode* next;
};

std::int32_t geometryOffset = -1;
std::int32_t sectorOffset = -1;
FreeList* nodes = nullptr;
DynamicGeometryNode* head = nullptr;

std::uint32_t* WordOf(const void* object, std::int32_t offset)
{
    return reinterpret_cast<std::uint32_t*>(const_cast<char*>(static_cast<const char*>(object)) + offset);
}

// Serves as both constructor and destructor of the word, so a new object starts with it at zero.
void* ClearWord(void* object, std::int32_t offset, std::int32_t)
{
    *WordOf(object, offset) = 0;
    return object;
}

void* CopyWord(void* destination, const void* source, std::int32_t offset, std::int32_t)
{
    *WordOf(destination, offset) = *WordOf(source, offset);
    return destination;
}

}  // namespace

bool DynamicPartsAttach()
{
    // A refused registration (after the engine opened) leaves the words where they are.
    const std::int32_t geometry =
        GeometryRegisterPlugin(sizeof(std::uint32_t), kPluginIdWorldPipelines, &ClearWord, &ClearWord, &CopyWord);
    // Tried even when the geometry registration failed, so one owner can have its word while the
    // result is false.
    const std::int32_t sector =
        WorldSectorRegisterPlugin(sizeof(std::uint32_t), kPluginIdWorldPipelines, &ClearWord, &ClearWord, &CopyWord);
    geometryOffset = geometry >= 0 ? geometry : geometryOffset;
    sectorOffset = sector >= 0 ? sector : sectorOffset;
    return geometry >= 0 && sector >= 0;
}

Geometry* GeometrySetDynamicParts(Geometry* geometry, std::uint32_t word)
{
    *WordOf(geometry, geometryOffset) = word;
    return geometry;
}

std::uint32_t GeometryGetDynamicParts(const Geometry* geometry)
{
    return *WordOf(geometry, geometryOffset);
}

WorldSector* WorldSectorSetDynamicParts(WorldSector* sector, std::uint32_t word)
{
    *WordOf(sector, sectorOffset) = word;
    return sector;
}

std::uint32_t WorldSectorGetDynamicParts(const WorldSector* sector)
{
    return *WordOf(sector, sectorOffset);
}

bool DynamicGeometryListAdd(Geometry* geometry)
{
    // Keeps at most one node per geometry, so DynamicGeometryListRemove can stop at its first
    // match.
    if (DynamicGeometryListContains(geometry)) {
        return true;
    }
    if (!nodes) {
        nodes = FreeListCreate(sizeof(DynamicGeometryNode), kNodesPerBlock, alignof(DynamicGeometryNode),
                               kHintDynamicNodes);
    }
    auto* node = nodes ? static_cast<DynamicGeometryNode*>(FreeListAlloc(nodes, kHintDynamicNodes)) : nullptr;
    if (!node) {
        return false;
    }
    *node = DynamicGeometryNode{geometry, head};
    head = node;
    return true;
}

void DynamicGeometryListRemove(Geometry* geometry)
{
    // Walks the links rather than the nodes, so unlinking the head needs no case of its own.
    for (DynamicGeometryNode** at = &head; *at; at = &(*at)->next) {
        if ((*at)->geometry == geometry) {
            DynamicGeometryNode* node = *at;
            *at = node->next;
            FreeListFree(nodes, node);
            return;
        }
    }
}

bool DynamicGeometryListContains(const Geometry* geometry)
{
    for (const DynamicGeometryNode* node = head; node; node = node->next) {
        if (node->geometry == geometry) {
            return true;
        }
    }
    return false;
}

void DynamicGeometryListForAll(void (*callback)(Geometry* geometry))
{
    // The next link is read after the callback returns, so the callback must not remove the
    // geometry it is given: that would free the node being read. A geometry it adds goes in at the
    // head and is not visited in this pass.
    for (DynamicGeometryNode* node = head; node; node = node->next) {
        callback(node->geometry);
    }
}

void DynamicGeometryListDestroy()
{
    head = nullptr;
    // The nodes go with their free list; the geometries are left alone.
    if (nodes) {
        FreeListDestroy(nodes);
        nodes = nullptr;
    }
}

}  // namespace ox
