// Writing the world chunk: the struct with the tree's totals, the material list, the tree depth
// first (each plane sector's chunk holding its children's), and the world's extension.
#include "engine/core/chunk.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/core/stream_typed.h"
#include "engine/world/world_chunk.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_registries.h"

namespace ox {

namespace {

bool Native(const World* world)
{
    return (world->format & kGeometryNative) != 0;
}

// Bytes that WriteSectorArrays will put out. The two must agree, since the enclosing chunk headers
// are written first and carry this figure. Sectors of a native world write no arrays, hence 0.
std::uint32_t SectorArraysSize(const World* world, const WorldSector* sector)
{
    if (Native(world)) {
        return 0;
    }
    return WorldVertexSize(world->format, world->texCoordSetCount) * sector->vertexCount +
           kWorldTriangleSize * sector->triangleCount;
}

// A sector chunk's body size.
std::uint32_t NodeSize(const World* world, const SectorNode* node)
{
    if (node->type == kSectorTypeWorldSector) {
        const auto* sector = static_cast<const WorldSector*>(node);
        // The two headers are those of the struct and of the extension. The sector chunk's own
        // header is left out here and counted by whoever holds the node.
        return 2 * kChunkHeaderSize + kWorldSectorStructSize + SectorArraysSize(world, sector) +
               static_cast<std::uint32_t>(PluginRegistryGetDataChunksSize(WorldSectorRegistry(), sector));
    }
    const auto* plane = static_cast<const PlaneSector*>(node);
    // The first header is the plane struct's; the other two are the children's, which their own
    // NodeSize leaves out. With child bodies of 500 and 300 bytes the result is three headers, the
    // plane struct and 800. Both children must be present.
    return kChunkHeaderSize + kPlaneSectorStructSize + 2 * kChunkHeaderSize + NodeSize(world, plane->left) +
           NodeSize(world, plane->right);
}

bool WriteHeader(Stream* stream, std::uint32_t type, std::uint32_t size)
{
    return StreamWriteChunkHeader(stream, type, size, kChunkWriteVersion, kChunkWriteBuild) != nullptr;
}

// Normals and colours are written when their pointers are set, whereas SectorArraysSize goes by
// the world's format, so a sector's arrays must match that format or the chunk sizes will be
// wrong.
bool WriteSectorArrays(const World* world, const WorldSector* sector, Stream* stream)
{
    const std::uint32_t vertices = sector->vertexCount;
    if (vertices > 0) {
        // The factors are bytes per vertex: 12 for three floats, 4 for a packed normal or a
        // colour, 8 for a pair of texture coordinates. Ten vertices take 120, 40 and 40 bytes,
        // then 80 for each set.
        if (!StreamWriteReal(stream, sector->positions, 12 * vertices) ||
            (sector->normals && !StreamWrite(stream, sector->normals, 4 * vertices)) ||
            (sector->prelitColors && !StreamWrite(stream, sector->prelitColors, 4 * vertices))) {
            return false;
        }
        for (std::int32_t set = 0; set < world->texCoordSetCount; ++set) {
            if (!StreamWriteReal(stream, sector->texCoords[set], 8 * vertices)) {
                return false;
            }
        }
    }
    // A sector without triangles succeeds without a write.
    return sector->triangleCount == 0 ||
           StreamWriteInt16(stream, sector->triangles, kWorldTriangleSize * sector->triangleCount) != nullptr;
}

bool WriteWorldSector(const World* world, const WorldSector* sector, Stream* stream)
{
    const WorldSectorStruct record{sector->materialBase, sector->triangleCount, sector->vertexCount,
                                   sector->box.inf,      sector->box.sup,       {0, 0}};
    return WriteHeader(stream, kChunkAtomicSector, NodeSize(world, sector)) &&
           WriteHeader(stream, kChunkStruct, kWorldSectorStructSize) &&
           StreamWriteInt32(stream, &record, kWorldSectorStructSize) &&
           (Native(world) || WriteSectorArrays(world, sector, stream)) &&
           PluginRegistryWriteDataChunks(WorldSectorRegistry(), stream, sector);
}

// Writes a plane's header and struct, then the whole left subtree, then the right one, so the
// chunks nest as the tree does. The root is at depth 1 and each plane adds one.
bool WriteNode(const World* world, const SectorNode* node, std::int32_t depth, Stream* stream)
{
    if (node->type == kSectorTypeWorldSector) {
        return WriteWorldSector(world, static_cast<const WorldSector*>(node), stream);
    }
    const auto* plane = static_cast<const PlaneSector*>(node);
    const PlaneSectorStruct record{plane->type,
                                   plane->value,
                                   plane->left->type == kSectorTypeWorldSector ? 1 : 0,
                                   plane->right->type == kSectorTypeWorldSector ? 1 : 0,
                                   plane->leftValue,
                                   plane->rightValue};
    // The limit is tested before the plane's header goes out, but whatever was written for the
    // nodes above stays in the stream. World sectors returned earlier, so one hanging below the
    // deepest allowed plane is still written.
    return depth <= kWorldMostDepth && WriteHeader(stream, kChunkPlaneSector, NodeSize(world, plane)) &&
           WriteHeader(stream, kChunkStruct, kPlaneSectorStructSize) &&
           StreamWriteInt32(stream, &record, kPlaneSectorStructSize) &&
           WriteNode(world, plane->left, depth + 1, stream) && WriteNode(world, plane->right, depth + 1, stream);
}

struct TreeTotals {
    std::int32_t planes;
    std::int32_t sectors;
    std::int32_t vertices;
    std::int32_t triangles;
};

// Adds to the totals it is given, so they must be zeroed before the call on the root.
void CountTree(const SectorNode* node, TreeTotals* totals)
{
    if (node->type == kSectorTypeWorldSector) {
        const auto* sector = static_cast<const WorldSector*>(node);
        ++totals->sectors;
        totals->vertices += sector->vertexCount;
        totals->triangles += sector->triangleCount;
        return;
    }
    ++totals->planes;
    CountTree(static_cast<const PlaneSector*>(node)->left, totals);
    CountTree(static_cast<const PlaneSector*>(node)->right, totals);
}

}  // namespace

std::uint32_t WorldStreamGetSize(const World* world)
{
    // The four headers belong to the struct, the material list, the root node and the extension.
    // The world chunk's own header is not part of the result.
    return 4 * kChunkHeaderSize + kWorldStructSize + MaterialListStreamGetSize(&world->materials) +
           NodeSize(world, world->root) +
           static_cast<std::uint32_t>(PluginRegistryGetDataChunksSize(WorldRegistry(), world));
}

const World* WorldStreamWrite(const World* world, Stream* stream)
{
    TreeTotals totals{0, 0, 0, 0};
    // The totals go in the struct, ahead of the tree, so the whole tree is counted before anything
    // is written.
    CountTree(world->root, &totals);
    // The set count is cleared and put in again from texCoordSetCount, so old bits in the stored
    // format do not reach the stream. kWorldPlaneValues is set whatever the world held, as
    // WriteNode puts leftValue and rightValue in each plane struct.
    const std::uint32_t format = (world->format & ~(kGeometrySetCountMask | kWorldPlaneValues)) |
                                 (static_cast<std::uint32_t>(world->texCoordSetCount) << kGeometrySetCountShift) |
                                 kWorldPlaneValues;
    // The origin is stored negated: (1, 2, 3) goes out as (-1, -2, -3).
    const WorldStruct record{world->root->type == kSectorTypeWorldSector ? 1 : 0,
                             Vector3{-world->origin.x, -world->origin.y, -world->origin.z},
                             totals.triangles,
                             totals.vertices,
                             totals.planes,
                             totals.sectors,
                             0,
                             format,
                             world->box};
    // The first failed step ends the chain and the answer is null; the bytes already written are
    // not taken back.
    const bool written =
        WriteHeader(stream, kChunkWorld, WorldStreamGetSize(world)) &&
        WriteHeader(stream, kChunkStruct, kWorldStructSize) && StreamWriteInt32(stream, &record, kWorldStructSize) &&
        MaterialListStreamWrite(&world->materials, stream) && WriteNode(world, world->root, 1, stream) &&
        PluginRegistryWriteDataChunks(WorldRegistry(), stream, world);
    return written ? world : nullptr;
}

}  // namespace ox
