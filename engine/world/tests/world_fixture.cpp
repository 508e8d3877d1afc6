/*
 * Brings an engine up on the null video back end for each test and takes it down again, and
 * supplies the helpers that count live objects, edit chunk bytes and build small geometries and
 * textures. The engine gets its memory through kCountedFunctions, which keep one static record:
 * SetUp resets it, a test can make it refuse requests through Memory(), and TearDown lifts the
 * refusal before shutting down.
 */
#include "world_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/camera.h"
#include "engine/core/chunk.h"
#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/frame.h"
#include "engine/core/free_list.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_plugin.h"
#include "platform/d3d9/null/null_device.h"

namespace ox::test {

namespace {

WorldMemory memory;

// Decides whether one request is granted. With failAfter at 2, two requests pass and bring it to
// 0, where it stays, so all later ones fail until it is set again. A negative value passes both
// tests and is never counted down.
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

// The largest size is noted before the grant, so a refused request counts as well. A size of 0
// asks malloc for 1 byte, because malloc(0) may return null and would look like a failure.
void* CountedAlloc(std::size_t size, MemoryHint)
{
    memory.largest = std::max(memory.largest, size);
    void* block = Grant() ? std::malloc(size ? size : 1) : nullptr;
    memory.live += block ? 1 : 0;
    return block;
}

void CountedFree(void* block)
{
    memory.live -= block ? 1 : 0;
    std::free(block);
}

// A refusal leaves the old block valid and still counted, as realloc itself does. The live count
// rises only when there was no block before; growing one replaces it.
void* CountedRealloc(void* block, std::size_t size, MemoryHint)
{
    memory.largest = std::max(memory.largest, size);
    if (!Grant()) {
        return nullptr;
    }
    void* grown = std::realloc(block, size ? size : 1);
    memory.live += grown && !block ? 1 : 0;
    return grown;
}

// Goes through CountedAlloc, so the request is granted and counted exactly once.
void* CountedCalloc(std::size_t count, std::size_t size, MemoryHint hint)
{
    void* block = CountedAlloc(count * size, hint);
    if (block) {
        std::memset(block, 0, count * size);
    }
    return block;
}

constexpr MemoryFunctions kCountedFunctions{&CountedAlloc, &CountedFree, &CountedRealloc, &CountedCalloc};

void CountEntry(void*, void* data)
{
    ++*static_cast<std::int32_t*>(data);
}

// A null list counts as empty.
std::int32_t UsedEntries(FreeList* list)
{
    std::int32_t count = 0;
    if (list) {
        FreeListForAllUsed(list, &CountEntry, &count);
    }
    return count;
}

// The cast is not checked: Module has to be the type registered under the id, and the plug-in has
// to be attached.
template <typename Module> Module* ModuleOf(std::uint32_t pluginId)
{
    return static_cast<Module*>(EnginePluginData(EngineGetPluginOffset(pluginId)));
}

}  // namespace

bool LiveObjects::operator==(const LiveObjects& other) const
{
    return atomics == other.atomics && groups == other.groups && lights == other.lights &&
           materials == other.materials && frames == other.frames && cameras == other.cameras && blocks == other.blocks;
}

// Six counts come from walking the free lists of the modules and the last from the allocator. Take
// one before and one after an operation and compare them.
LiveObjects CountLiveObjects()
{
    const AtomicModule* atomics = ModuleOf<AtomicModule>(kPluginIdAtomics);
    return LiveObjects{UsedEntries(atomics->atomics),
                       UsedEntries(atomics->groups),
                       UsedEntries(ModuleOf<LightModule>(kPluginIdLights)->lights),
                       UsedEntries(ModuleOf<MaterialModule>(kPluginIdMaterials)->materials),
                       UsedEntries(FrameModuleData()->frames),
                       UsedEntries(CameraModuleData()->cameras),
                       memory.live};
}

::std::ostream& operator<<(::std::ostream& out, const LiveObjects& live)
{
    return out << "atomics " << live.atomics << ", groups " << live.groups << ", lights " << live.lights
               << ", materials " << live.materials << ", frames " << live.frames << ", cameras " << live.cameras
               << ", blocks " << live.blocks;
}

WorldMemory& Memory()
{
    return memory;
}

void WorldTest::SetUp()
{
    // Has to come before EngineInit, whose own blocks would otherwise be wiped from the count and
    // drive it below 0 when they are freed.
    memory = WorldMemory{};
    ::setenv("SKARNHOLM_VIDEO", "null", 1);
    EngineSetDriver(D3D9GetEngineDriver());
    ASSERT_EQ(EngineInit(&kCountedFunctions, 0, 0x400000), 1);
    // Attaching is refused once the engine is open, so this and RegisterPlugins stand between init
    // and open.
    ASSERT_TRUE(WorldPluginAttach());
    RegisterPlugins();
    EngineOpenParams params{OpenWindow()};
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    // Clears what start-up may have left, so that a test's first TakeError reports its own error.
    TakeError();
}

void WorldTest::TearDown()
{
    // A test may end while its memory is still refusing; shutdown must not run into that.
    memory.failAfter = -1;
    // Each step looks at the state afresh: a started engine passes through all three, and one that
    // the test has already stopped or closed joins further down.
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

EngineError WorldTest::TakeError()
{
    EngineError error{0, 0};
    ErrorGet(&error);
    return error;
}

Bytes WriteMaterial(const Material* material)
{
    return WriteBytes([material](Stream* stream) { return MaterialStreamWrite(material, stream) != nullptr; });
}

Material* ReadMaterial(const Bytes& bytes)
{
    return ReadBytes(bytes, [](Stream* stream) {
        return StreamFindChunk(stream, kChunkMaterial, nullptr, nullptr) ? MaterialStreamRead(stream) : nullptr;
    });
}

d3d9::NullDevice& Null()
{
    // Taken from the device state on each call, so it needs an engine that is open.
    return *d3d9::NullDevice::From(d3d9Device.device);
}

std::uint32_t WordAt(const Bytes& bytes, std::int64_t offset)
{
    // Copied rather than cast, because the offset need not be aligned: FindChunk tries every byte.
    // The caller makes sure that four bytes are there.
    std::uint32_t word;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

void SetWord(Bytes& bytes, std::int64_t offset, std::uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// Tries each byte offset instead of walking from chunk to chunk, so nested chunks are found too.
// The stamp at offset 8 must match as well as the type, or a stray data word could pass for a
// header. Only full matches lower nth: with nth 1 the first match brings it to 0 and the second is
// returned.
std::int64_t FindChunk(const Bytes& bytes, std::uint32_t type, int nth)
{
    const std::uint32_t stamp = ChunkLibraryStamp(kChunkWriteVersion, kChunkWriteBuild);
    for (std::size_t at = 0; at + 12 <= bytes.size(); ++at) {
        if (WordAt(bytes, at) == type && WordAt(bytes, at + 8) == stamp && nth-- == 0) {
            return static_cast<std::int64_t>(at);
        }
    }
    return -1;
}

void LengthenStruct(Bytes& bytes, std::uint32_t type, int nth)
{
    const std::int64_t chunk = FindChunk(bytes, type, nth);
    ASSERT_GE(chunk, 0);
    const std::int64_t structHeader = chunk + 12;
    ASSERT_EQ(WordAt(bytes, structHeader), kChunkStruct);
    const std::uint32_t size = WordAt(bytes, structHeader + 4);
    SetWord(bytes, structHeader + 4, size + 4);
    SetWord(bytes, chunk + 4, WordAt(bytes, chunk + 4) + 4);
    // Goes right behind the old payload. For a struct of 8 bytes that is chunk + 12 + 12 + 8 =
    // chunk + 32, and the struct and its chunk both grow by 4.
    bytes.insert(bytes.begin() + structHeader + 12 + size, 4, 0xAB);
}

Geometry* MakeGrid(std::int32_t columns, std::int32_t rows, std::uint32_t flags, Material* material)
{
    // A grid of 2 by 2 quads has 3 × 3 = 9 vertices and 8 triangles.
    const std::int32_t vertices = (columns + 1) * (rows + 1);
    Geometry* geometry = GeometryCreate(vertices, 2 * columns * rows, flags);
    if (!geometry) {
        return nullptr;
    }
    for (std::int32_t z = 0; z <= rows; ++z) {
        for (std::int32_t x = 0; x <= columns; ++x) {
            geometry->morphTargets[0].positions[z * (columns + 1) + x] =
                Vector3{static_cast<float>(x), 0.0f, static_cast<float>(z)};
        }
    }
    GeometryTriangle* triangle = geometry->triangles;
    for (std::int32_t z = 0; z < rows; ++z) {
        for (std::int32_t x = 0; x < columns; ++x) {
            // Index of a corner of this quad, row by row: with 2 columns, corner(0, 0) of the quad
            // at x 1, z 1 is 1 × 3 + 1 = 4. The result is 16 bits wide, which limits the size of a
            // grid.
            const auto corner = [&](std::int32_t dx, std::int32_t dz) {
                return static_cast<std::uint16_t>((z + dz) * (columns + 1) + x + dx);
            };
            // The two triangles share the diagonal between corner(1, 0) and corner(0, 1) and wind
            // the same way, so that both face +y.
            GeometryTriangleSetVertexIndices(geometry, triangle, corner(0, 0), corner(0, 1), corner(1, 0));
            GeometryTriangleSetMaterial(geometry, triangle++, material);
            GeometryTriangleSetVertexIndices(geometry, triangle, corner(1, 0), corner(0, 1), corner(1, 1));
            GeometryTriangleSetMaterial(geometry, triangle++, material);
        }
    }
    // Needs the final positions, so it follows the loops that fill them.
    MorphTargetCalcBoundingSphere(&geometry->morphTargets[0], &geometry->morphTargets[0].boundingSphere);
    if (!GeometryUnlock(geometry)) {
        GeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

Texture* MakeNamedTexture(const char* name)
{
    if (!TextureDictionaryGetCurrent()) {
        // The new dictionary stays current, so later textures join it.
        TextureDictionarySetCurrent(TextureDictionaryCreate());
    }
    Raster* raster = RasterCreate(4, 4, 32, kRasterTypeTexture | (0x05 << kRasterFormatShift));
    // A failed raster falls through to the null return below.
    Texture* texture = raster ? TextureCreate(raster) : nullptr;
    if (!texture) {
        return nullptr;
    }
    TextureSetName(texture, name);
    TextureDictionaryAddTexture(TextureDictionaryGetCurrent(), texture);
    return texture;
}

}  // namespace ox::test
