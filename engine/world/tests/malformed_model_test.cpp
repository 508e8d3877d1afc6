/*
 * Checks that a damaged model stream is refused with the expected error code and leaves no objects
 * behind. A small model is built and written to bytes, its chunks are located, and each fixture
 * damages a fresh copy in one place before it is read back. The offsets hold for that model's
 * layout alone, so the builder, the two count constants and the offset arithmetic have to change
 * together. Other tests read the sound model, a lengthened group struct and a file that claims
 * more than it holds.
 */
#include <functional>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/chunk.h"
#include "engine/core/frame.h"
#include "engine/core/tests/temp_folder_files.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/world_ids.h"
#include "world_fixture.h"

namespace ox::test {

namespace {

// The model every fixture breaks: a root frame with two children, one atomic on each sharing a
// 3 × 2 grid of one texture-coordinate set and two materials, a light and a camera.
constexpr std::int32_t kVertices = 12;
// 3 × 2 cells have 4 × 3 = 12 corners and two triangles each, so the two counts are equal by
// coincidence.
constexpr std::int32_t kTriangles = 12;
constexpr std::int64_t kFrameRecordSize = 56;

// Positions of chunk headers in the written bytes. A header takes 12 bytes, with the data size at
// +4 and the version at +8, so chunk + 24 is the first data byte of a chunk that opens with a
// struct chunk.
struct Offsets {
    std::int64_t group;
    std::int64_t frameList;
    std::int64_t geometryList;
    std::int64_t geometry;
    std::int64_t materialList;
    std::int64_t binMesh;
    std::int64_t atomic;
    std::int64_t light;
    std::int64_t camera;

    std::int64_t GeometryHeader() const { return geometry + 24; }
    // Two chunk headers and four header words make 40 bytes, then comes one pair of floats per
    // vertex: 40 + 8 × 12 = 136. Vertex colours in the model would push the triangles further
    // back.
    std::int64_t FirstTriangle() const { return geometry + 40 + 8 * kVertices; }
    std::int64_t TargetRecord() const { return FirstTriangle() + 8 * kTriangles; }
    // Two headers and the frame count make 28 bytes, and the parent index lies 48 bytes into a
    // record. For frame 2 that is frameList + 28 + 112 + 48 = frameList + 188.
    std::int64_t FrameParent(int frame) const { return frameList + 28 + kFrameRecordSize * frame + 48; }
};

// The initialisers match the members of Offsets by position, so both lists must keep the same
// order.
Offsets Locate(const Bytes& bytes)
{
    return Offsets{
        FindChunk(bytes, kChunkAtomicGroup), FindChunk(bytes, kChunkFrameList),    FindChunk(bytes, kChunkGeometryList),
        FindChunk(bytes, kChunkGeometry),    FindChunk(bytes, kChunkMaterialList), FindChunk(bytes, kPluginIdBinMesh),
        FindChunk(bytes, kChunkAtomic),      FindChunk(bytes, kChunkLight),        FindChunk(bytes, kChunkCamera)};
}

using Break = std::function<void(Bytes&, const Offsets&)>;

struct BrokenFixture {
    std::string name;
    Break apply;
    std::uint32_t code;
};

void SetSigned(Bytes& bytes, std::int64_t offset, std::int32_t value)
{
    SetWord(bytes, offset, static_cast<std::uint32_t>(value));
}

// Several entries use the first value out of range: vertex 12 of 0 to 11, material 2 of 0 to 1,
// atomic frame 3 of 0 to 2, and geometry 1 where both atomics share geometry 0. Huge counts such
// as 1 << 26 are instead caught against the bytes that are there.
std::vector<BrokenFixture> BrokenFixtures()
{
    const std::uint32_t read = kErrorRead;
    // A struct's size word is at chunk + 16 and its version at chunk + 20. The frame index of a
    // light or camera is the last word before its chunk, hence the - 4. In the bin-mesh, +16 holds
    // the mesh count, +20 the index total, +28 the first mesh's material and +32 its first index.
    // The last entry ends the bytes exactly where the light's header would start.
    return {
        {"atomic struct longer than its record", [](Bytes& b, const Offsets&) { LengthenStruct(b, kChunkAtomic); },
         read},
        {"material struct longer than its record", [](Bytes& b, const Offsets&) { LengthenStruct(b, kChunkMaterial); },
         read},
        {"light struct longer than its record", [](Bytes& b, const Offsets&) { LengthenStruct(b, kChunkLight); }, read},
        {"atomic struct of an old version", [](Bytes& b, const Offsets& o) { SetWord(b, o.atomic + 12 + 8, 0x340); },
         kErrorBadChunkVersion},
        {"group struct too short", [](Bytes& b, const Offsets& o) { SetWord(b, o.group + 16, 8); }, read},
        {"negative atomic count", [](Bytes& b, const Offsets& o) { SetSigned(b, o.group + 24, -1); }, read},
        {"negative light count", [](Bytes& b, const Offsets& o) { SetSigned(b, o.group + 28, -2); }, read},
        {"negative camera count", [](Bytes& b, const Offsets& o) { SetSigned(b, o.group + 32, -1); }, read},
        {"second root frame", [](Bytes& b, const Offsets& o) { SetSigned(b, o.FrameParent(2), -1); }, read},
        {"negative geometry count", [](Bytes& b, const Offsets& o) { SetSigned(b, o.geometryList + 24, -1); }, read},
        {"more geometries than their chunk holds",
         [](Bytes& b, const Offsets& o) { SetSigned(b, o.geometryList + 24, 1 << 20); }, read},
        {"negative triangle count", [](Bytes& b, const Offsets& o) { SetSigned(b, o.GeometryHeader() + 4, -3); }, read},
        {"more triangles than the struct holds",
         [](Bytes& b, const Offsets& o) { SetSigned(b, o.GeometryHeader() + 4, 1 << 26); }, read},
        {"more vertices than a geometry may have",
         [](Bytes& b, const Offsets& o) { SetSigned(b, o.GeometryHeader() + 8, 0x10000); }, kErrorWorldTooManyVertices},
        {"no morph target", [](Bytes& b, const Offsets& o) { SetSigned(b, o.GeometryHeader() + 12, 0); }, read},
        {"more morph targets than the struct holds",
         [](Bytes& b, const Offsets& o) { SetSigned(b, o.GeometryHeader() + 12, 1 << 24); }, read},
        {"triangle vertex past the vertices",
         [](Bytes& b, const Offsets& o) { SetWord(b, o.FirstTriangle(), (kVertices << 16) | 1); }, read},
        {"triangle material past the list",
         [](Bytes& b, const Offsets& o) { SetWord(b, o.FirstTriangle() + 4, (2u << 16) | 2); }, read},
        {"normals in a geometry without normals",
         [](Bytes& b, const Offsets& o) { SetWord(b, o.TargetRecord() + 20, 1); }, read},
        {"negative material count", [](Bytes& b, const Offsets& o) { SetSigned(b, o.materialList + 24, -1); }, read},
        {"more materials than the list struct holds",
         [](Bytes& b, const Offsets& o) { SetSigned(b, o.materialList + 24, 1 << 28); }, read},
        {"material entry naming itself", [](Bytes& b, const Offsets& o) { SetSigned(b, o.materialList + 28, 0); },
         read},
        {"material entry naming a later entry",
         [](Bytes& b, const Offsets& o) { SetSigned(b, o.materialList + 28, 1); }, read},
        {"bin-mesh counts short of the total",
         [](Bytes& b, const Offsets& o) { SetWord(b, o.binMesh + 20, WordAt(b, o.binMesh + 20) + 1); }, read},
        {"bin-mesh index past the vertices", [](Bytes& b, const Offsets& o) { SetWord(b, o.binMesh + 32, kVertices); },
         read},
        {"bin-mesh material outside the list", [](Bytes& b, const Offsets& o) { SetSigned(b, o.binMesh + 28, 2); },
         read},
        {"bin-mesh of more meshes than it holds",
         [](Bytes& b, const Offsets& o) { SetWord(b, o.binMesh + 16, 0xFFFF); }, read},
        {"atomic frame index past the frames", [](Bytes& b, const Offsets& o) { SetSigned(b, o.atomic + 24, 3); },
         read},
        {"negative atomic frame index", [](Bytes& b, const Offsets& o) { SetSigned(b, o.atomic + 24, -1); }, read},
        {"atomic geometry index past the geometries",
         [](Bytes& b, const Offsets& o) { SetSigned(b, o.atomic + 28, 1); }, read},
        {"light frame index past the frames", [](Bytes& b, const Offsets& o) { SetSigned(b, o.light - 4, 7); }, read},
        {"camera frame index past the frames", [](Bytes& b, const Offsets& o) { SetSigned(b, o.camera - 4, -5); },
         read},
        {"file cut short", [](Bytes& b, const Offsets& o) { b.resize(static_cast<std::size_t>(o.light)); },
         kErrorEndOfStream},
    };
}

class MalformedModelTest : public WorldTest {
protected:
    Bytes WriteModel()
    {
        Material* plain = MaterialCreate();
        Material* tinted = MaterialCreate();
        tinted->color = ColorRGBA{200, 100, 50, 255};
        // No normals and no vertex colours: the offset arithmetic relies on that, and so does the
        // fixture that switches normals on.
        Geometry* grid = MakeGrid(3, 2, kGeometryTextured, plain);
        GeometryLock(grid, kGeometryLockTriangles);
        GeometryTriangleSetMaterial(grid, &grid->triangles[1], tinted);
        GeometryUnlock(grid);
        AtomicGroup* group = AtomicGroupCreate();
        Frame* root = FrameCreate();
        AtomicGroupSetFrame(group, root);
        Frame* children[2] = {FrameCreate(), FrameCreate()};
        for (Frame* child : children) {
            FrameAddChild(root, child);
            Atomic* atomic = AtomicCreate();
            AtomicSetGeometry(atomic, grid, 0);
            AtomicSetFrame(atomic, child);
            AtomicGroupAddAtomic(group, atomic);
        }
        Light* light = LightCreate(kLightAmbient);
        LightSetFrame(light, children[0]);
        AtomicGroupAddLight(group, light);
        Camera* camera = CameraCreate();
        FramedObjectSetFrame(&camera->object, children[1]);
        AtomicGroupAddCamera(group, camera);
        const Bytes bytes = WriteBytes([&](Stream* s) { return AtomicGroupStreamWrite(group, s) != nullptr; });
        // The geometry and materials still carry the references they were created with, so they
        // are dropped separately after the group.
        AtomicGroupDestroy(group);
        GeometryDestroy(grid);
        MaterialDestroy(plain);
        MaterialDestroy(tinted);
        return bytes;
    }

    // Null means either that no group chunk was found or that its read failed; a group that comes
    // back is the caller's to destroy.
    static AtomicGroup* ReadModel(const Bytes& bytes)
    {
        return ReadBytes(bytes, [](Stream* stream) {
            return StreamFindChunk(stream, kChunkAtomicGroup, nullptr, nullptr) ? AtomicGroupStreamRead(stream)
                                                                                : nullptr;
        });
    }
};

// The other tests rest on this one: a chunk not found would give a negative offset and damage the
// wrong bytes, and if the sound model did not read, a refusal would prove nothing.
TEST_F(MalformedModelTest, TheUnbrokenModelReads)
{
    const Bytes bytes = WriteModel();
    const Offsets offsets = Locate(bytes);
    for (const std::int64_t offset :
         {offsets.group, offsets.frameList, offsets.geometryList, offsets.geometry, offsets.materialList,
          offsets.binMesh, offsets.atomic, offsets.light, offsets.camera}) {
        ASSERT_GE(offset, 0);
    }
    AtomicGroup* group = ReadModel(bytes);
    ASSERT_NE(group, nullptr);
    AtomicGroupDestroy(group);
}

TEST_F(MalformedModelTest, EachBrokenRuleIsRefusedAndLeavesNothingBehind)
{
    const Bytes model = WriteModel();
    const Offsets offsets = Locate(model);
    for (const BrokenFixture& fixture : BrokenFixtures()) {
        SCOPED_TRACE(fixture.name);
        // A fresh copy each round keeps one fixture's damage out of the next and the offsets
        // valid.
        Bytes broken = model;
        fixture.apply(broken, offsets);
        const LiveObjects before = CountLiveObjects();
        EXPECT_EQ(ReadModel(broken), nullptr);
        EXPECT_EQ(TakeError().code, fixture.code);
        EXPECT_EQ(CountLiveObjects(), before);
    }
}

// A file's end bounds what its chunks may claim as a memory stream's does: a geometry claiming a struct
// of 2 GB with 4 million morph targets is refused before its targets are allocated, and measuring the
// file leaves a sound model's read where it was.
TEST_F(MalformedModelTest, AModelFileClaimingMoreThanItHoldsIsRefusedBeforeAllocatingWhatItClaims)
{
    const Bytes sound = WriteModel();
    Bytes lying = sound;
    const Offsets offsets = Locate(lying);
    // This is the size word of the geometry's struct. 1 << 22 targets of at least 24 bytes come to
    // about 100 MB, which fits in the claimed 2 GB, so a check against the struct alone would pass
    // and the refusal has to come from the end of the file.
    SetWord(lying, offsets.geometry + 12 + 4, 0x7FFFFFF0u);
    SetSigned(lying, offsets.GeometryHeader() + 12, 1 << 22);
    TempFolderFiles folder;
    ASSERT_TRUE(folder.Open("malformed_model"));
    folder.Write("sound.dff", std::string(sound.begin(), sound.end()));
    folder.Write("lying.dff", std::string(lying.begin(), lying.end()));
    const auto readFile = [](const char* name) {
        Stream* stream = StreamOpen(kStreamTypeFileName, kStreamAccessRead, name);
        AtomicGroup* group = nullptr;
        if (stream && StreamFindChunk(stream, kChunkAtomicGroup, nullptr, nullptr)) {
            group = AtomicGroupStreamRead(stream);
        }
        if (stream) {
            StreamClose(stream, nullptr);
        }
        return group;
    };
    AtomicGroup* group = readFile("sound.dff");
    ASSERT_NE(group, nullptr);
    AtomicGroupDestroy(group);
    // Cleared after the sound read, so the figure checked below belongs to the lying file alone.
    Memory().largest = 0;
    EXPECT_EQ(readFile("lying.dff"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorRead);
    EXPECT_LT(Memory().largest, lying.size() * 16) << "a block of the claimed size was asked for";
}

// The atomic, material and light structs are refused when lengthened, but the group's may be
// longer than its known fields. Finding both atomics shows that reading resumed at the right
// chunk.
TEST_F(MalformedModelTest, ExtraBytesOfTheGroupStructAreSkipped)
{
    Bytes bytes = WriteModel();
    LengthenStruct(bytes, kChunkAtomicGroup);
    AtomicGroup* group = ReadModel(bytes);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(AtomicGroupGetAtomicCount(group), 2);
    AtomicGroupDestroy(group);
}

}  // namespace

}  // namespace ox::test
