/*
 * Builds a plain triangle list grouped by material, with the triangles of each group reordered so
 * that close ones don't share vertices. MeshBuildTriangleList sorts the list, creates a header of
 * the final size and lets Reorder write each group straight into the header's index area. The
 * waiting list and the vertex bits are shared by all groups, and the bits must be all clear
 * whenever a pass starts.
 */
#include "engine/core/error.h"
#include "engine/world/mesh.h"
#include "engine/world/mesh_parts.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintBuild = kMemoryHintTemporary | kPluginIdMeshes;
constexpr std::uint32_t kVertexBitWords = 65536 / 32;

// One bit for each possible 16-bit index, 8 KB in all. Vertex 37 is bit 5 of word 1.
struct VertexBits {
    std::uint32_t words[kVertexBitWords];
};

bool Marked(const VertexBits& bits, std::uint16_t vertex)
{
    return (bits.words[vertex / 32] & (1u << (vertex % 32))) != 0;
}

void Mark(VertexBits& bits, std::uint16_t vertex, bool on)
{
    if (on) {
        bits.words[vertex / 32] |= 1u << (vertex % 32);
    } else {
        bits.words[vertex / 32] &= ~(1u << (vertex % 32));
    }
}

// Passes over the triangles still waiting: each takes, in order, every triangle none of whose
// vertices an earlier triangle of the same pass used, so that neighbours spread across passes.
void Reorder(const MeshBuildTriangle* group, std::int32_t count, std::int32_t* waiting, VertexBits& bits,
             std::uint16_t* out)
{
    for (std::int32_t i = 0; i < count; ++i) {
        waiting[i] = i;
    }
    std::int32_t waitingCount = count;
    std::uint32_t written = 0;
    // The bits are clear when a pass starts, so its first triangle is always taken and the loop
    // ends. Triangles (0, 1, 2), (2, 1, 3), (4, 5, 6) come out as first, third, second.
    while (waitingCount > 0) {
        const std::uint32_t passStart = written;
        std::int32_t kept = 0;
        for (std::int32_t w = 0; w < waitingCount; ++w) {
            const std::uint16_t* v = group[waiting[w]].vertices;
            // All three corners are tested before one is marked, so a triangle that repeats its
            // own vertex isn't held back forever.
            if (Marked(bits, v[0]) || Marked(bits, v[1]) || Marked(bits, v[2])) {
                waiting[kept++] = waiting[w];
                continue;
            }
            for (int corner = 0; corner < 3; ++corner) {
                Mark(bits, v[corner], true);
                out[written++] = v[corner];
            }
        }
        // Unmarks just the vertices this pass wrote, which is cheaper than clearing all the words
        // and leaves them clear for the next group.
        for (std::uint32_t i = passStart; i < written; ++i) {
            Mark(bits, out[i], false);
        }
        waitingCount = kept;
    }
}

}  // namespace

MeshHeader* MeshBuildTriangleList(MeshBuildList* list, void*)
{
    MeshSortByMaterial(list);
    // Sized for the whole list, so it fits even a single group holding every triangle.
    auto* waiting = static_cast<std::int32_t*>(
        MemoryAlloc(sizeof(std::int32_t) * static_cast<std::size_t>(list->count), kHintBuild));
    auto* bits = static_cast<VertexBits*>(MemoryCalloc(1, sizeof(VertexBits), kHintBuild));
    MeshHeader* header = nullptr;
    if (!waiting || !bits) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
    } else {
        header = MeshHeaderCreate(0, MeshGroupCount(list), 3 * static_cast<std::uint32_t>(list->count));
    }
    if (header) {
        Mesh* mesh = MeshHeaderMeshes(header);
        std::uint16_t* next = MeshHeaderIndexArea(header);
        for (std::int32_t start = 0; start < list->count; ++mesh) {
            const std::int32_t end = MeshGroupEnd(list, start);
            *mesh = Mesh{next, 3 * static_cast<std::uint32_t>(end - start), list->triangles[start].material};
            Reorder(list->triangles + start, end - start, waiting, *bits, next);
            // Reorder writes each triangle of the group exactly once, so the next group starts
            // right after indexCount indices.
            next += mesh->indexCount;
            start = end;
        }
    }
    MemoryFree(waiting);
    MemoryFree(bits);
    return header;
}

}  // namespace ox
