/*
 * Supports the builder's tests with a counting allocator, engine start-up and shutdown, sample
 * imports, and measurements of what comes out. SetUp clears the counters and starts the engine on
 * the counted memory functions, so allocations made through them can be counted, traced by hint or
 * made to fail on demand. The import makers produce geometry from a single quad-faced box to
 * random triangles, and the area sums of an import and of a world are both keyed by material so
 * that they can be compared. TearDown clears the global hooks and takes the engine down from
 * whatever state it is in.
 */
#include "builder_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_map>

#include "engine/core/chunk.h"
#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/memory.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/world/material.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_plugin.h"
#include "engine/world/world_tree.h"
#include "engine/worldbuilder/conditioning_mesh.h"
#include "engine/worldbuilder/conditioning_parameters.h"
#include "engine/worldbuilder/partition.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/world_import_progress.h"
#include "engine/worldbuilder/world_import_user_data.h"

namespace ox::test {

namespace {

// Shared by the allocator functions and, through Memory(), by the tests, which set failAfter to
// make allocations fail.
BuilderMemory memory;
// The live blocks with their hints: a build's own records carry the builder's plug-in ids.
std::unordered_map<void*, MemoryHint> blocks;

void Track(void* block, MemoryHint hint)
{
    if (block) {
        blocks[block] = hint;
    }
}

// A negative failAfter grants without limit. Otherwise it is the number of requests still granted:
// with 2, two succeed and the third fails, as do the later ones, because the count stays at 0.
bool Grant()
{
    if (memory.failAfter == 0) {
        return false;
    }
    if (memory.failAfter > 0) {
        --memory.failAfter;
    }
    return true;
}

void* CountedAlloc(std::size_t size, MemoryHint hint)
{
    // Recorded before the grant, so that the size of a refused request shows up too.
    memory.largest = std::max(memory.largest, size);
    // A size of zero still asks for one byte, since malloc(0) may return null and would then look
    // like a failure.
    void* block = Grant() ? std::malloc(size ? size : 1) : nullptr;
    memory.live += block ? 1 : 0;
    Track(block, hint);
    return block;
}

void CountedFree(void* block)
{
    memory.live -= block ? 1 : 0;
    // Erasing null is harmless: Track never stores it, so nothing is found.
    blocks.erase(block);
    std::free(block);
}

void* CountedRealloc(void* block, std::size_t size, MemoryHint hint)
{
    memory.largest = std::max(memory.largest, size);
    // A refusal leaves the old block allocated and tracked, as a failing realloc does, so the
    // caller still has to free it.
    if (!Grant()) {
        return nullptr;
    }
    void* grown = std::realloc(block, size ? size : 1);
    // Only a call that starts from null creates a block; growing an existing one leaves the count
    // as it was.
    memory.live += grown && !block ? 1 : 0;
    if (grown) {
        // The block may have moved, so its record goes from the old address to the new one and
        // takes the new hint.
        blocks.erase(block);
        Track(grown, hint);
    }
    return grown;
}

void* CountedCalloc(std::size_t count, std::size_t size, MemoryHint hint)
{
    // Goes through CountedAlloc, so a zeroed allocation uses up one grant like the others. The
    // memory from malloc is not cleared, hence the memset.
    void* block = CountedAlloc(count * size, hint);
    if (block) {
        std::memset(block, 0, count * size);
    }
    return block;
}

constexpr MemoryFunctions kCountedFunctions{&CountedAlloc, &CountedFree, &CountedRealloc, &CountedCalloc};

// Half the length of the cross product of two edges: legs of 3 and 4 at a right angle give 0.5 *
// 12 = 6. The products are taken in double to keep rounding small when many areas are summed. A
// degenerate triangle adds 0.
double TriangleArea(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const double ux = b.x - a.x;
    const double uy = b.y - a.y;
    const double uz = b.z - a.z;
    const double vx = c.x - a.x;
    const double vy = c.y - a.y;
    const double vz = c.z - a.z;
    const double x = uy * vz - uz * vy;
    const double y = uz * vx - ux * vz;
    const double z = ux * vy - uy * vx;
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}

}  // namespace

BuilderMemory& Memory()
{
    return memory;
}

std::int64_t BuilderBlocks()
{
    std::int64_t count = 0;
    for (const auto& [block, hint] : blocks) {
        // Only the low 16 bits are compared with the plug-in ids; whatever the higher bits of a
        // hint hold does not affect the count.
        const std::uint32_t id = hint & 0xFFFF;
        count += id == kPluginIdWorldBuilder || id == kPluginIdConditioning || id == kPluginIdWingedEdge ? 1 : 0;
    }
    return count;
}

void BuilderTest::SetUp()
{
    // Reset before EngineInit receives the counted functions, so the counts of one test do not
    // include blocks of the one before.
    memory = BuilderMemory{};
    blocks.clear();
    ::setenv("SKARNHOLM_VIDEO", "null", 1);
    EngineSetDriver(D3D9GetEngineDriver());
    // Each assertion returns from SetUp when it fails, which can leave the engine partly started;
    // TearDown therefore goes by the engine's state.
    ASSERT_EQ(EngineInit(&kCountedFunctions, 0, 0x400000), 1);
    ASSERT_TRUE(WorldPluginAttach());
    ASSERT_TRUE(ConditioningMaterialPluginAttach());
    EngineOpenParams params{nullptr};
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    TakeError();
}

void BuilderTest::TearDown()
{
    // Lifted first, so that a test that made allocations fail does not also make the shutdown
    // fail.
    memory.failAfter = -1;
    // These settings are global and outlive the test. Left in place, they could point at a
    // finished test's local data when the next one builds a world.
    WorldImportSetPartitionCallbacks(nullptr, nullptr);
    WorldImportSetPartitionData(nullptr, nullptr);
    WorldImportSetPartitionTable(kPartitionAvoidBoxes, nullptr);
    WorldImportSetPartitionTable(kPartitionPreferredBoxes, nullptr);
    WorldImportSetProgressCallback(nullptr);
    WorldImportSetUserDataCallbacks(nullptr);
    ConditioningSetHook(nullptr);
    ConditioningSetParameters(nullptr);
    // The state is read again before each step, so a started engine is stopped, closed and
    // terminated in turn, while one that got only as far as opened skips the stop. Expectations
    // rather than assertions let the later steps run after a failure.
    if (engineInstance->state == kEngineStateStarted) {
        EXPECT_EQ(EngineStop(), 1);
    }
    if (engineInstance->state == kEngineStateOpened) {
        EXPECT_EQ(EngineClose(), 1);
    }
    if (engineInstance->state == kEngineStateInitialised) {
        EXPECT_EQ(EngineTerm(), 1);
    }
}

EngineError BuilderTest::TakeError()
{
    EngineError error{0, 0};
    ErrorGet(&error);
    return error;
}

WorldImport* MakeImport(std::int32_t materials)
{
    WorldImport* import = WorldImportCreate();
    for (std::int32_t i = 0; i < materials; ++i) {
        Material* material = MaterialCreate();
        WorldImportAddMaterial(import, material);
        // Gives up the reference that MaterialCreate returned; from here on the material lives
        // through the import.
        MaterialDestroy(material);
    }
    return import;
}

void SetVertex(WorldImportVertex* vertex, const Vector3& position)
{
    vertex->position = position;
    // Normal and colour are fixed and the texture coordinates come from x and z, so two vertices
    // set to the same position are identical in all that is set here.
    vertex->normal = Vector3{0.0f, 1.0f, 0.0f};
    vertex->prelitColor = ColorRGBA{200, 100, 50, 255};
    vertex->texCoords[0] = TexCoords{position.x, position.z};
}

std::int32_t AddVertex(WorldImport* import, const Vector3& position)
{
    WorldImportAddVertices(import, 1);
    // The vertex is reached through import->vertices after the call, because adding may have moved
    // the array; pointers taken before it must not be used.
    SetVertex(&import->vertices[import->vertexCount - 1], position);
    return import->vertexCount - 1;
}

void AddTriangle(WorldImport* import, std::int32_t material, std::int32_t a, std::int32_t b, std::int32_t c)
{
    WorldImportAddTriangles(import, 1);
    import->triangles[import->triangleCount - 1] = WorldImportTriangle{material, {a, b, c}, nullptr};
}

void AddLooseTriangle(WorldImport* import, std::int32_t material, const Vector3& a, const Vector3& b, const Vector3& c)
{
    // The triangle gets three corners of its own instead of sharing existing vertices. The
    // callback fills them in and returns the material; it can ignore its index because only one
    // triangle is asked for.
    AddLooseTriangles(import, 1, [&](std::int32_t, Vector3 corners[3]) {
        corners[0] = a;
        corners[1] = b;
        corners[2] = c;
        return material;
    });
}

WorldImport* MakeBoxImport(float size)
{
    WorldImport* import = MakeImport(2);
    for (std::int32_t corner = 0; corner < 8; ++corner) {
        // The bits of the corner number pick the coordinates: bit 0 is x, bit 1 is y and bit 2 is
        // z. Corner 5, binary 101, lies at (size, 0, size).
        AddVertex(import, Vector3{(corner & 1) ? size : 0.0f, (corner & 2) ? size : 0.0f, (corner & 4) ? size : 0.0f});
    }
    // Each face as two triangles, corners given counter-clockwise seen from outside.
    const std::int32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                      {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (std::int32_t f = 0; f < 6; ++f) {
        // Even faces lie at 0 and odd ones at size, so each material covers three faces: with a
        // size of 2 each has an area of 12. Both triangles share the diagonal from the first to
        // the third corner.
        AddTriangle(import, f % 2, faces[f][0], faces[f][1], faces[f][2]);
        AddTriangle(import, f % 2, faces[f][0], faces[f][2], faces[f][3]);
    }
    return import;
}

WorldImport* MakeTerrainImport(std::int32_t cells)
{
    WorldImport* import = MakeImport(3);
    // A row of cells needs one more vertex than it has cells, and neighbouring cells share their
    // vertices.
    const std::int32_t side = cells + 1;
    WorldImportAddVertices(import, side * side);
    for (std::int32_t z = 0; z < side; ++z) {
        for (std::int32_t x = 0; x < side; ++x) {
            WorldImportVertex& vertex = import->vertices[z * side + x];
            vertex.position =
                Vector3{static_cast<float>(x), 3.0f * std::sin(x * 0.1f) * std::cos(z * 0.13f), static_cast<float>(z)};
            vertex.normal = Vector3{0.0f, 1.0f, 0.0f};
            vertex.texCoords[0] = TexCoords{x * 0.25f, z * 0.25f};
        }
    }
    WorldImportAddTriangles(import, cells * cells * 2);
    std::int32_t t = 0;
    for (std::int32_t z = 0; z < cells; ++z) {
        for (std::int32_t x = 0; x < cells; ++x) {
            // Integer division splits the columns into three strips of nearly equal width: with 8
            // cells, columns 0 to 2 get material 0, 3 to 5 get 1, and 6 and 7 get 2. As x stays
            // below cells, the result never reaches 3.
            const std::int32_t material = x * 3 / cells;
            const std::int32_t a = z * side + x;
            // The corners run counter-clockwise seen from above, so the faces point up like the
            // vertex normals. With 2 cells a side is 3, and the cell at x 1, z 1 has the corners
            // 4, 7, 8 and 5.
            const std::int32_t quad[4] = {a, a + side, a + side + 1, a + 1};
            import->triangles[t++] = WorldImportTriangle{material, {quad[0], quad[1], quad[2]}, nullptr};
            import->triangles[t++] = WorldImportTriangle{material, {quad[0], quad[2], quad[3]}, nullptr};
        }
    }
    return import;
}

WorldImport* MakeSoupImport(std::int32_t triangles, std::uint32_t seed)
{
    WorldImport* import = MakeImport(3);
    // The generator is seeded by the caller, so the same seed and count give the same triangles
    // again on the same standard library.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(0.0f, 100.0f);
    std::uniform_real_distribution<float> reach(-8.0f, 8.0f);
    AddLooseTriangles(import, triangles, [&](std::int32_t, Vector3 corners[3]) {
        // Braced initialisation evaluates from left to right, so the draws go to x, y and z in a
        // fixed order; a plain function call would not promise that.
        corners[0] = Vector3{place(random), place(random), place(random)};
        for (std::int32_t c = 1; c < 3; ++c) {
            // The other corners lie within 8 of the first on each axis, which keeps the triangles
            // small but lets them reach past the 0 to 100 cube, from about -8 to 108.
            corners[c] =
                Vector3{corners[0].x + reach(random), corners[0].y + reach(random), corners[0].z + reach(random)};
        }
        return static_cast<std::int32_t>(random() % 3);
    });
    return import;
}

std::map<std::int32_t, double> ImportAreas(const WorldImport* import)
{
    std::map<std::int32_t, double> areas;
    for (std::int32_t t = 0; t < import->triangleCount; ++t) {
        const WorldImportTriangle& triangle = import->triangles[t];
        // A new key starts at zero, so a material without triangles has no entry at all instead of
        // an entry of 0.
        areas[triangle.materialIndex] += TriangleArea(import->vertices[triangle.vertexIndex[0]].position,
                                                      import->vertices[triangle.vertexIndex[1]].position,
                                                      import->vertices[triangle.vertexIndex[2]].position);
    }
    return areas;
}

std::map<std::int32_t, double> WorldAreas(World* world)
{
    std::map<std::int32_t, double> areas;
    WorldWalkSectors(world->root, [&](WorldSector* sector) {
        for (std::int32_t t = 0; t < sector->triangleCount; ++t) {
            const WorldTriangle& triangle = sector->triangles[t];
            // A sector's triangles number their materials from its materialBase, so the base is
            // added to get the world's index, the key that ImportAreas uses: base 2 and index 1
            // give 3.
            areas[sector->materialBase + triangle.materialIndex] +=
                TriangleArea(sector->positions[triangle.vertices[0]], sector->positions[triangle.vertices[1]],
                             sector->positions[triangle.vertices[2]]);
        }
        return true;
    });
    return areas;
}

std::int32_t CountSectors(World* world)
{
    std::int32_t count = 0;
    WorldWalkSectors(world->root, [&](WorldSector*) {
        ++count;
        return true;
    });
    return count;
}

std::vector<std::uint8_t> WorldBytes(const World* world)
{
    // Starts without a buffer; the stream allocates one while writing, and closing it hands the
    // buffer and its length back through block. The bytes are therefore copied only after the
    // close.
    StreamMemory block{nullptr, 0};
    Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessWrite, &block);
    const bool written = WorldStreamWrite(world, stream) != nullptr;
    StreamClose(stream, &block);
    std::vector<std::uint8_t> bytes;
    if (written) {
        bytes.assign(block.buffer, block.buffer + block.length);
    }
    // Freed with the engine's own function because the stream allocated it, and also after a
    // failed write, which returns an empty vector.
    MemoryFree(block.buffer);
    return bytes;
}

World* ReadWorld(const std::vector<std::uint8_t>& bytes)
{
    StreamMemory block{const_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())};
    Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessRead, &block);
    // The search has to come first, because it leaves the stream just inside the world chunk where
    // the read begins. Without such a chunk the result is null.
    World* world = StreamFindChunk(stream, kChunkWorld, nullptr, nullptr) ? WorldStreamRead(stream) : nullptr;
    // No block is passed here, since the memory belongs to the caller's vector and there is
    // nothing to take back.
    StreamClose(stream, nullptr);
    return world;
}

}  // namespace ox::test
