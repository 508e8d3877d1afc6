// Reading the world chunk. A world file is outside data: the struct's totals bound every count
// before anything is allocated, each sector's counts and arrays are taken against those totals and
// against its own chunk, and a refusal leaves nothing behind.
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/resources.h"
#include "engine/core/stream_typed.h"
#include "engine/core/struct_chunk.h"
#include "engine/world/mesh.h"
#include "engine/world/render_plugin_tag.h"
#include "engine/world/world_chunk.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_registries.h"
#include "engine/world/world_stream.h"
#include "engine/world/world_tree.h"

namespace ox {

namespace {

constexpr MemoryHint kHintWorld = kMemoryHintObject | kChunkWorld;
// A chunk and its struct chunk: the least a sector of either kind takes in the stream.
constexpr std::uint64_t kLeastSectorBytes = 2 * kChunkHeaderSize;

// Rounds up to a multiple of 8, so that what follows in the shared allocation starts aligned: 61
// becomes 64, and 64 stays 64.
std::size_t AlignedSize(std::int32_t size)
{
    return (static_cast<std::size_t>(size) + 7) & ~std::size_t{7};
}

// The one allocation of a read world, and what of the struct's totals is still unclaimed.
struct WorldReadState {
    World* world;
    // The three cursors only move forward, each through its own part of the world's allocation:
    // world sectors, then plane sectors, then arrays.
    char* nextSector;
    char* nextPlane;
    char* nextArray;
    // The step of nextSector: the registry's total size, plug-in data included, rounded up by
    // AlignedSize.
    std::size_t sectorSize;
    // The four remainders start at the struct's totals and are lowered as sectors are read. They
    // keep the cursors inside their parts, and all must be zero at the end.
    std::int64_t sectorsLeft;
    std::int64_t planesLeft;
    std::int64_t verticesLeft;
    std::int64_t trianglesLeft;
    std::uint32_t vertexSize;  // 0 for a native world, whose sectors hold no arrays
};

// Cuts the next bytes off the array part. There is no bounds test here: SectorCountsFit has
// already held the sector's counts to the remainders of the totals from which that part was sized.
// An empty array is null and leaves the cursor where it is.
void* TakeArray(WorldReadState* state, std::size_t bytes)
{
    if (bytes == 0) {
        return nullptr;
    }
    void* array = state->nextArray;
    state->nextArray += bytes;
    return array;
}

// A short read is a failure; a zero length succeeds without touching the stream.
bool ReadBytes(Stream* stream, void* buffer, std::uint32_t length)
{
    return length == 0 || StreamRead(stream, buffer, length) == length;
}

// A triangle of an old chunk is {material, vertex 0, vertex 1, vertex 2}.
void ReorderOldTriangles(WorldTriangle* triangles, std::int32_t count)
{
    for (std::int32_t t = 0; t < count; ++t) {
        // The copy is needed because the triangle is rewritten in place. An old triangle {5, 0, 1,
        // 2} is loaded with material 5 in vertices[0] and vertex 2 in materialIndex; it becomes
        // vertices {0, 1, 2} with material 5.
        const WorldTriangle old = triangles[t];
        triangles[t] = WorldTriangle{{old.vertices[1], old.vertices[2], old.materialIndex}, old.vertices[0]};
    }
}

// Runs once the arrays are in their final order. Vertex indices count within the sector's own
// vertices, while a material index is relative to the sector's materialBase: base 4 and index 3
// name material 7, so the world's list must hold at least 8.
bool TrianglesValid(const WorldSector* sector, std::int32_t materialCount)
{
    for (std::int32_t t = 0; t < sector->triangleCount; ++t) {
        const WorldTriangle& triangle = sector->triangles[t];
        for (const std::uint16_t vertex : triangle.vertices) {
            if (vertex >= sector->vertexCount) {
                return false;
            }
        }
        if (sector->materialBase + triangle.materialIndex >= materialCount) {
            return false;
        }
    }
    return true;
}

// First claims the arrays, then fills them in the order the stream stores them: positions,
// normals, prelit colors, texture coordinate sets, triangles. An array whose format bit is clear
// is neither claimed nor read. On failure the arrays may be partly filled, but they lie in the
// world's allocation and need no release of their own.
bool ReadSectorArrays(Stream* stream, WorldReadState* state, WorldSector* sector, std::uint32_t version)
{
    const std::uint32_t vertices = sector->vertexCount;
    const World* world = state->world;
    sector->positions = static_cast<Vector3*>(TakeArray(state, std::size_t{12} * vertices));
    if ((world->format & kGeometryNormals) != 0) {
        sector->normals = static_cast<PackedNormal*>(TakeArray(state, std::size_t{4} * vertices));
    }
    if ((world->format & kGeometryPrelit) != 0) {
        sector->prelitColors = static_cast<std::uint32_t*>(TakeArray(state, std::size_t{4} * vertices));
    }
    for (std::int32_t set = 0; set < world->texCoordSetCount; ++set) {
        sector->texCoords[set] = static_cast<TexCoords*>(TakeArray(state, std::size_t{8} * vertices));
    }
    sector->triangles =
        static_cast<WorldTriangle*>(TakeArray(state, std::size_t{kWorldTriangleSize} * sector->triangleCount));
    // A sector without vertices got null arrays above, so nothing may be read into them.
    if (vertices > 0) {
        const bool arrays = StreamReadReal(stream, sector->positions, 12 * vertices) &&
                            (!sector->normals || ReadBytes(stream, sector->normals, 4 * vertices)) &&
                            (!sector->prelitColors || ReadBytes(stream, sector->prelitColors, 4 * vertices));
        if (!arrays) {
            return false;
        }
        for (std::int32_t set = 0; set < world->texCoordSetCount; ++set) {
            if (!StreamReadReal(stream, sector->texCoords[set], 8 * vertices)) {
                return false;
            }
        }
    }
    if (sector->triangleCount > 0 &&
        !StreamReadInt16(stream, sector->triangles, kWorldTriangleSize * sector->triangleCount)) {
        return false;
    }
    // Must come before TrianglesValid, which expects the vertices and the material in their new
    // places.
    if (version < kWorldTrianglesReorderedVersion) {
        ReorderOldTriangles(sector->triangles, sector->triangleCount);
    }
    return true;
}

// The sector's counts must fit their 16-bit fields, the struct's totals and the sector's chunk.
bool SectorCountsFit(const WorldSectorStruct& record, std::uint32_t structSize, std::uint32_t chunkSize,
                     const WorldReadState* state)
{
    // These ranges are tested before ReadWorldSector narrows the values to 16 bits, where a count
    // of 65536 would turn into 0. The remainders are tested too, because they are what keeps
    // TakeArray inside its part.
    if (record.materialBase < 0 || record.materialBase > UINT16_MAX || record.triangleCount < 0 ||
        record.triangleCount > UINT16_MAX || record.vertexCount < 0 || record.vertexCount > UINT16_MAX ||
        record.vertexCount > state->verticesLeft || record.triangleCount > state->trianglesLeft) {
        return false;
    }
    // A native sector reads no arrays, so there is nothing to measure against its chunk.
    if (state->vertexSize == 0) {
        return true;
    }
    const std::uint64_t arrays = std::uint64_t{state->vertexSize} * static_cast<std::uint64_t>(record.vertexCount) +
                                 std::uint64_t{kWorldTriangleSize} * static_cast<std::uint64_t>(record.triangleCount);
    // Triangles without vertices are refused, as none of their indices could be valid. The chunk
    // must hold the struct's header, its body and the arrays; more is accepted, since the
    // extension follows them.
    return (record.vertexCount > 0 || record.triangleCount == 0) &&
           std::uint64_t{kChunkHeaderSize} + structSize + arrays <= chunkSize;
}

// Releases what a read sector holds once its plug-in data exists.
void DiscardSector(WorldSector* sector)
{
    // The sector itself is not freed, because it lies inside the world's allocation. Its meshes
    // and resource entry are released while the plug-in data still exists.
    if (sector->meshes) {
        MeshHeaderDestroy(sector->meshes);
    }
    if (sector->resourceEntry) {
        ResourcesFreeEntry(sector->resourceEntry);
    }
    PluginRegistryDeInitObject(WorldSectorRegistry(), sector);
}

// Reads a leaf of the tree: the struct, the arrays, then the plug-in data and the extension. The
// slot is filled only after all of them succeed, so a failed leaf cannot be reached from the tree
// and must be released here. Before the plug-in data exists there is nothing to release beyond the
// world's own block; afterwards DiscardSector does it.
bool ReadWorldSector(Stream* stream, WorldReadState* state, std::uint32_t chunkSize, std::uint32_t version,
                     SectorNode** slot)
{
    WorldSectorStruct record;
    std::uint32_t structSize = 0;
    if (!WorldReadStructUpTo(stream, &record, kWorldSectorStructSize, &structSize)) {
        return false;
    }
    // The test of sectorsLeft keeps nextSector from running on into the plane sectors.
    if (state->sectorsLeft == 0 || !SectorCountsFit(record, structSize, chunkSize, state)) {
        WorldReportMalformed();
        return false;
    }
    // Claimed at once, so the next sector is measured against what is left: of 100 announced
    // vertices, a first sector with 60 leaves 40 for the others.
    --state->sectorsLeft;
    state->verticesLeft -= record.vertexCount;
    state->trianglesLeft -= record.triangleCount;
    auto* sector = reinterpret_cast<WorldSector*>(state->nextSector);
    state->nextSector += state->sectorSize;
    sector->type = kSectorTypeWorldSector;
    ListLinkInitHead(&sector->atomicTies);
    ListLinkInitHead(&sector->lightTies);
    sector->box = BoundingBox{record.sup, record.inf};
    sector->materialBase = static_cast<std::uint16_t>(record.materialBase);
    sector->vertexCount = static_cast<std::uint16_t>(record.vertexCount);
    sector->triangleCount = static_cast<std::uint16_t>(record.triangleCount);
    if (state->vertexSize != 0) {
        if (!ReadSectorArrays(stream, state, sector, version)) {
            return false;
        }
        // Needs the world's material list, which WorldStreamRead reads before the tree.
        if (!TrianglesValid(sector, state->world->materials.count)) {
            WorldReportMalformed();
            return false;
        }
    }
    // The plug-in data must exist before the extension is read, and its constructors run on a
    // sector whose box, counts and arrays are already set.
    if (!PluginRegistryInitObject(WorldSectorRegistry(), sector)) {
        return false;
    }
    if (!RenderTagReadExtension(kRenderTagWorldSector, WorldSectorRegistry(), stream, sector)) {
        DiscardSector(sector);
        return false;
    }
    *slot = sector;
    return true;
}

// Declared ahead because ReadPlaneSector and ReadChild call each other.
bool ReadChild(Stream* stream, WorldReadState* state, std::int32_t isWorldSector, std::int32_t depth,
               SectorNode** slot);

// Reads an inner node and then both of its subtrees, the left one first. The depth is that of this
// node, with the root at 1.
bool ReadPlaneSector(Stream* stream, WorldReadState* state, std::int32_t depth, SectorNode** slot)
{
    PlaneSectorStruct record;
    if (!WorldReadStructUpTo(stream, &record, kPlaneSectorStructSize, nullptr)) {
        return false;
    }
    const bool typeKnown =
        record.type == kSectorTypePlaneX || record.type == kSectorTypePlaneY || record.type == kSectorTypePlaneZ;
    // The depth limit bounds the recursion, which the file would otherwise control, and planesLeft
    // keeps nextPlane inside its part of the allocation. Both are tested before a plane is
    // claimed.
    if (!typeKnown || depth > kWorldMostDepth || state->planesLeft == 0) {
        WorldReportMalformed();
        return false;
    }
    --state->planesLeft;
    auto* plane = reinterpret_cast<PlaneSector*>(state->nextPlane);
    state->nextPlane += sizeof(PlaneSector);
    plane->type = record.type;
    plane->value = record.value;
    const bool values = (state->world->format & kWorldPlaneValues) != 0;
    // Without the format bit, the record's side values are ignored and both sides take the plane's
    // own value: a plane at 10 gets 10 on the left and on the right.
    plane->leftValue = values ? record.leftValue : record.value;
    plane->rightValue = values ? record.rightValue : record.value;
    // Linked before its children are read, so that a failure further down finds them to release.
    *slot = plane;
    // A failed left child stops the read, and the right child is then not touched. What was linked
    // so far stays reachable from the world's root for WorldDiscardUnfinished.
    return ReadChild(stream, state, record.leftIsWorldSector, depth + 1, &plane->left) &&
           ReadChild(stream, state, record.rightIsWorldSector, depth + 1, &plane->right);
}

// Finds the chunk that the parent's flag announces and passes it to the matching reader. Values
// other than 0 and 1 are refused, since the flag chooses both the chunk to look for and the
// reader. The chunk's size and version matter to leaves only.
bool ReadChild(Stream* stream, WorldReadState* state, std::int32_t isWorldSector, std::int32_t depth, SectorNode** slot)
{
    if (isWorldSector != 0 && isWorldSector != 1) {
        WorldReportMalformed();
        return false;
    }
    std::uint32_t size = 0;
    std::uint32_t version = 0;
    if (!StreamFindChunk(stream, isWorldSector ? kChunkAtomicSector : kChunkPlaneSector, &size, &version)) {
        return false;
    }
    return isWorldSector ? ReadWorldSector(stream, state, size, version, slot)
                         : ReadPlaneSector(stream, state, depth, slot);
}

// The bytes of the vertex and triangle arrays the struct's totals announce; a native world's sectors
// hold none, their geometry being in their native data.
std::uint64_t AnnouncedArrayBytes(const WorldStruct& record, std::uint32_t vertexSize)
{
    if (vertexSize == 0) {
        return 0;
    }
    // Widened before multiplying: 100 million vertices of 44 bytes make 4.4 billion, which does
    // not fit in 32 bits.
    return std::uint64_t{vertexSize} * static_cast<std::uint64_t>(record.vertexCount) +
           std::uint64_t{kWorldTriangleSize} * static_cast<std::uint64_t>(record.triangleCount);
}

// The size of a sector's vertex, or 0 for a native world.
std::uint32_t ReadVertexSize(const WorldStruct& record, std::int32_t sets)
{
    return (record.format & kGeometryNative) != 0 ? 0 : WorldVertexSize(record.format, sets);
}

// The struct's totals must be usable and what they announce must fit what the stream can hold.
bool TotalsUsable(const WorldStruct& record, std::int32_t sets, Stream* stream)
{
    // Each plane has two children, so a tree has one leaf more than it has planes: 3 planes need 4
    // world sectors. A world without planes must have a leaf as its root, and a world with planes
    // must not. A root flag other than 0 or 1 can pass here when there are planes, but ReadChild
    // refuses it.
    if (record.triangleCount < 0 || record.vertexCount < 0 || record.planeSectorCount < 0 ||
        record.worldSectorCount < 1 || sets > kGeometryMostSets ||
        std::int64_t{record.planeSectorCount} + 1 != record.worldSectorCount ||
        (record.rootIsWorldSector == 1) != (record.planeSectorCount == 0)) {
        return false;
    }
    const std::uint64_t arrays = AnnouncedArrayBytes(record, ReadVertexSize(record, sets));
    const std::uint64_t sectors =
        static_cast<std::uint64_t>(record.worldSectorCount) + static_cast<std::uint64_t>(record.planeSectorCount);
    // Counting the least size of each sector as well stops a short stream from announcing a huge
    // number of empty sectors and getting memory for them.
    return StreamMayHold(stream, arrays + kLeastSectorBytes * sectors);
}

// Lays out one block as the world, its world sectors, its plane sectors and the arrays, and sets
// the read state's cursors to the start of each part. With a world of 200 bytes and two sectors of
// 160, the sectors start at 200 and the planes at 520. Returns null, with the error reported and
// the block freed, when memory runs out.
World* AllocateWorld(const WorldStruct& record, std::int32_t sets, WorldReadState* state)
{
    const std::uint32_t vertexSize = ReadVertexSize(record, sets);
    const std::size_t worldSize = AlignedSize(WorldRegistry()->totalSize);
    const std::size_t sectorSize = AlignedSize(WorldSectorRegistry()->totalSize);
    const std::uint64_t arrays = AnnouncedArrayBytes(record, vertexSize);
    const std::uint64_t total = worldSize + sectorSize * static_cast<std::uint64_t>(record.worldSectorCount) +
                                sizeof(PlaneSector) * static_cast<std::uint64_t>(record.planeSectorCount) + arrays;
    // The limit keeps the 64-bit total from being cut when it is passed as a size_t; where that
    // has 32 bits, a total above 2147483647 is treated as out of memory.
    auto* base = total <= SIZE_MAX / 2 ? static_cast<char*>(MemoryCalloc(1, total, kHintWorld)) : nullptr;
    if (!base) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return nullptr;
    }
    auto* world = reinterpret_cast<World*>(base);
    // Listed together with the size of its block, which the matches of WorldListFind receive. When
    // the listing fails, the block is simply freed, as nothing else has been set up.
    if (!WorldListAdd(world, total)) {
        MemoryFree(base);
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return nullptr;
    }
    char* sectors = base + worldSize;
    char* planes = sectors + sectorSize * static_cast<std::size_t>(record.worldSectorCount);
    *state = WorldReadState{world,
                            sectors,
                            planes,
                            planes + sizeof(PlaneSector) * static_cast<std::size_t>(record.planeSectorCount),
                            sectorSize,
                            record.worldSectorCount,
                            record.planeSectorCount,
                            record.vertexCount,
                            record.triangleCount,
                            vertexSize};
    world->type = kObjectTypeWorld;
    // Records that the sectors, planes and arrays share the world's block.
    world->privateFlags = kWorldOneAllocation;
    world->format = record.format;
    world->renderOrder = kWorldRenderBackToFront;
    world->texCoordSetCount = sets;
    // The struct stores the origin negated: {1, -2, 3} in the record gives the origin {-1, 2, -3}.
    world->origin = Vector3{-record.negatedOrigin.x, -record.negatedOrigin.y, -record.negatedOrigin.z};
    world->box = record.box;
    ListLinkInitHead(&world->groups);
    ListLinkInitHead(&world->localLights);
    ListLinkInitHead(&world->globalLights);
    world->groupIterator = &world->groups;
    world->sectorRenderCallback = &WorldSectorRenderDefault;
    MaterialListInitialize(&world->materials);
    return world;
}

bool TotalsSpent(const WorldReadState& state)
{
    // The readers refuse to exceed the totals; this refuses a tree that falls short, such as one
    // announcing 100 vertices and delivering 90. It also covers native worlds, whose sectors still
    // state their counts.
    return state.sectorsLeft == 0 && state.planesLeft == 0 && state.verticesLeft == 0 && state.trianglesLeft == 0;
}

}  // namespace

// Reads the struct, the material list, the sector tree and the extension, in that order, and
// returns null on failure. How a failed world is released depends on how far it got:
// WorldDiscardUnfinished until its plug-in data exists, WorldDestroy afterwards.
World* WorldStreamRead(Stream* stream)
{
    WorldStruct record;
    if (!WorldReadStructUpTo(stream, &record, kWorldStructSize, nullptr)) {
        return nullptr;
    }
    if (record.reserved > 0) {
        ErrorReport(kPluginIdWorldErrors, kErrorBadChunkVersion);
        return nullptr;
    }
    const std::int32_t sets = WorldTexCoordSetCount(record.format);
    if (!TotalsUsable(record, sets, stream)) {
        WorldReportMalformed();
        return nullptr;
    }
    WorldReadState state;
    World* world = AllocateWorld(record, sets, &state);
    if (!world) {
        return nullptr;
    }
    // The material list must come first, because each sector's triangles are checked against its
    // count.
    const bool tree = StreamFindChunk(stream, kChunkMaterialList, nullptr, nullptr) &&
                      MaterialListStreamRead(stream, &world->materials) &&
                      ReadChild(stream, &state, record.rootIsWorldSector, 1, &world->root);
    if (!tree || !TotalsSpent(state)) {
        // A complete tree that does not use up the totals is reported here; when the tree itself
        // failed, no report is added.
        if (tree) {
            WorldReportMalformed();
        }
        WorldDiscardUnfinished(world);
        return nullptr;
    }
    // Needs the whole tree, so it waits until the totals have been checked.
    WorldSetupSectorBoundingBoxes(world);
    if (!PluginRegistryInitObject(WorldRegistry(), world)) {
        WorldDiscardUnfinished(world);
        return nullptr;
    }
    if (!RenderTagReadExtension(kRenderTagWorld, WorldRegistry(), stream, world) || !WorldBuildSectorMeshes(world)) {
        WorldDestroy(world);
        return nullptr;
    }
    return world;
}

// This and the two readers below return the caller's buffer as a sign of success and null on
// failure. They differ only in the struct size they pass on.
void* WorldStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length)
{
    return StreamReadStructChunk(stream, buffer, kWorldStructSize, length) ? buffer : nullptr;
}

void* WorldSectorStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length)
{
    return StreamReadStructChunk(stream, buffer, kWorldSectorStructSize, length) ? buffer : nullptr;
}

void* PlaneSectorStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length)
{
    return StreamReadStructChunk(stream, buffer, kPlaneSectorStructSize, length) ? buffer : nullptr;
}

}  // namespace ox
