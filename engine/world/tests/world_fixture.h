#pragma once
// The engine on the driver's null video back end with the scene-object modules attached before it
// opens, memory that counts its live blocks and can be told to fail, and the byte-level tools the
// model-file tests use: writing into memory, reading back, and finding and breaking chunks.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/stream.h"
#include "engine/core/tests/memory_stream_bytes.h"

namespace d3d9 {
class NullDevice;
}  // namespace d3d9

namespace ox {
struct Geometry;
struct Material;
struct Texture;
}  // namespace ox

namespace ox::test {

struct WorldMemory {
    std::int64_t live = 0;
    std::int64_t failAfter = -1;  // allocations still granted; -1 never fails
    std::size_t largest = 0;      // the largest block asked for
};

WorldMemory& Memory();

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Registrations of the test's own plug-ins, made after the scene-object attach.
    virtual void RegisterPlugins() {}
    // The window the engine opens on; tests that draw through a camera need one.
    virtual void* OpenWindow() { return nullptr; }

    static EngineError TakeError();
};

// Entries in use in the scene-object free lists, and live blocks of engine memory: what a refused
// read must leave as it found.
struct LiveObjects {
    std::int32_t atomics;
    std::int32_t groups;
    std::int32_t lights;
    std::int32_t materials;
    std::int32_t frames;
    std::int32_t cameras;
    std::int64_t blocks;
    bool operator==(const LiveObjects& other) const;
};
LiveObjects CountLiveObjects();
::std::ostream& operator<<(::std::ostream& out, const LiveObjects& live);

// A material's bytes, and a material read back from them (null when the read fails).
Bytes WriteMaterial(const Material* material);
Material* ReadMaterial(const Bytes& bytes);

// The null device the engine opened, whose calls and draws the tests read.
d3d9::NullDevice& Null();

// The offset of the header of the nth chunk of the type written by this engine, or -1.
std::int64_t FindChunk(const Bytes& bytes, std::uint32_t type, int nth = 0);
std::uint32_t WordAt(const Bytes& bytes, std::int64_t offset);
void SetWord(Bytes& bytes, std::int64_t offset, std::uint32_t value);
// Makes the struct that opens the nth chunk of the type one word longer.
void LengthenStruct(Bytes& bytes, std::uint32_t type, int nth = 0);

// A geometry of a flat grid of columns × rows quads, two triangles each, positions in the x-z plane,
// every triangle with the given material (or none); unlocked, so its meshes are built.
Geometry* MakeGrid(std::int32_t columns, std::int32_t rows, std::uint32_t flags, Material* material);
// A texture of the current dictionary (made current when there is none) with a 4 × 4 raster.
Texture* MakeNamedTexture(const char* name);

}  // namespace ox::test
