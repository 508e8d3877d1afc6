/*
 * Writes materials, geometries, bin meshes, lights, atomics and atomic groups to a byte buffer,
 * then reads them back and compares them with the originals. The usual path is to build an object,
 * write it, check the byte count against the matching size function, find the chunk again and hand
 * the stream to its reader. Some tests also inspect or patch single words, at offsets counted from
 * a chunk's 12-byte header. Ownership runs through all of it: the helpers drop their own
 * references once an owner holds the object, and reference counts are checked after reading.
 */
#include <cstring>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/camera_stream.h"
#include "engine/core/chunk.h"
#include "engine/core/texture.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/bin_mesh.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/mesh.h"
#include "engine/world/world_ids.h"
#include "world_fixture.h"

namespace ox::test {

namespace {

// The search moves the stream to the chunk before the reader is called. A missing chunk and a
// failed read both come back as null, so callers have one result to check.
template <typename T> T* ReadChunk(const Bytes& bytes, std::uint32_t type, T* (*reader)(Stream*))
{
    return ReadBytes(bytes, [&](Stream* stream) -> T* {
        return StreamFindChunk(stream, type, nullptr, nullptr) ? reader(stream) : nullptr;
    });
}

// An ASSERT that fails here returns from this helper alone; the calling test records the failure
// and carries on. Textures are compared by name, so the two materials need not share one texture
// object.
void ExpectSameMaterial(const Material* a, const Material* b)
{
    EXPECT_EQ(std::memcmp(&a->color, &b->color, sizeof a->color), 0);
    EXPECT_EQ(a->surfaceProperties.ambient, b->surfaceProperties.ambient);
    EXPECT_EQ(a->surfaceProperties.specular, b->surfaceProperties.specular);
    EXPECT_EQ(a->surfaceProperties.diffuse, b->surfaceProperties.diffuse);
    // Both or neither must have a texture, or the name comparison below would follow a null
    // pointer.
    ASSERT_EQ(a->texture == nullptr, b->texture == nullptr);
    if (a->texture) {
        EXPECT_STREQ(a->texture->name, b->texture->name);
    }
}

bool SameVectors(const Vector3* a, const Vector3* b, std::int32_t count)
{
    return (a == nullptr) == (b == nullptr) && (!a || std::memcmp(a, b, sizeof(Vector3) * count) == 0);
}

// The first argument is the geometry that was written, the second the one read back. Counts are
// asserted before any array is touched, because the counts of the first set the length of every
// comparison on both.
void ExpectSameGeometry(const Geometry* a, const Geometry* b)
{
    EXPECT_EQ(a->format, b->format);
    EXPECT_EQ(a->triangleCount, b->triangleCount);
    ASSERT_EQ(a->vertexCount, b->vertexCount);
    ASSERT_EQ(a->morphTargetCount, b->morphTargetCount);
    ASSERT_EQ(a->texCoordSetCount, b->texCoordSetCount);
    const std::size_t vertices = static_cast<std::size_t>(a->vertexCount);
    ASSERT_EQ(a->prelitColors == nullptr, b->prelitColors == nullptr);
    if (a->prelitColors) {
        EXPECT_EQ(std::memcmp(a->prelitColors, b->prelitColors, 4 * vertices), 0);
    }
    for (std::int32_t set = 0; set < a->texCoordSetCount; ++set) {
        EXPECT_EQ(std::memcmp(a->texCoords[set], b->texCoords[set], sizeof(TexCoords) * vertices), 0) << set;
    }
    ASSERT_EQ(a->triangles == nullptr, b->triangles == nullptr);
    if (a->triangles) {
        EXPECT_EQ(std::memcmp(a->triangles, b->triangles, sizeof(GeometryTriangle) * a->triangleCount), 0);
    }
    for (std::int32_t t = 0; t < a->morphTargetCount; ++t) {
        const MorphTarget& x = a->morphTargets[t];
        const MorphTarget& y = b->morphTargets[t];
        EXPECT_EQ(std::memcmp(&x.boundingSphere, &y.boundingSphere, sizeof x.boundingSphere), 0) << t;
        EXPECT_TRUE(SameVectors(x.positions, y.positions, a->vertexCount)) << t;
        EXPECT_TRUE(SameVectors(x.normals, y.normals, a->vertexCount)) << t;
    }
    ASSERT_EQ(a->materials.count, b->materials.count);
    for (std::int32_t i = 0; i < a->materials.count; ++i) {
        ExpectSameMaterial(a->materials.materials[i], b->materials.materials[i]);
    }
    // Only the read geometry is checked for null; the original has to be unlocked before it gets
    // here, so that its meshes exist.
    ASSERT_NE(b->meshes, nullptr);
    EXPECT_EQ(a->meshes->flags, b->meshes->flags);
    ASSERT_EQ(a->meshes->meshCount, b->meshes->meshCount);
    EXPECT_EQ(a->meshes->totalIndexCount, b->meshes->totalIndexCount);
    for (std::uint16_t m = 0; m < a->meshes->meshCount; ++m) {
        const Mesh& x = MeshHeaderMeshes(a->meshes)[m];
        const Mesh& y = MeshHeaderMeshes(b->meshes)[m];
        ASSERT_EQ(x.indexCount, y.indexCount);
        // Reading creates new material objects, so pointers cannot match. What must match is the
        // position of each mesh's material in its own geometry's list.
        EXPECT_EQ(MaterialListFindMaterial(&a->materials, x.material),
                  MaterialListFindMaterial(&b->materials, y.material));
        // Indices have 16 bits, hence two bytes each. For native geometry only the index counts
        // are compared.
        if ((a->format & kGeometryNative) == 0) {
            EXPECT_EQ(std::memcmp(x.indices, y.indices, 2 * x.indexCount), 0);
        }
    }
}

// The morphTargets number is the total wanted, including the one a geometry starts with; the
// native case does not use it.
struct GeometryCase {
    const char* name;
    std::uint32_t flags;
    std::int32_t morphTargets;
};

const GeometryCase kGeometryCases[] = {
    {"plain", kGeometryPositions, 1},
    {"prelit", kGeometryPositions | kGeometryPrelit, 1},
    {"normals", kGeometryNormals | kGeometryLight, 1},
    {"one set", kGeometryTextured, 1},
    {"two sets", kGeometryTextured2 | kGeometryModulateMaterialColor, 1},
    {"three sets", 0x30000 | kGeometryPrelit, 1},
    {"two morph targets with normals", kGeometryNormals | kGeometryTextured, 2},
    {"strips", kGeometryStrips | kGeometryTextured, 1},
    {"native", kGeometryNative | kGeometryStrips, 1},
};

class ModelRoundTripTest : public WorldTest {
protected:
    // A 3 × 2 grid with two materials (the second textured), every array filled.
    Geometry* MakeFilledGeometry(std::uint32_t flags, std::int32_t morphTargets)
    {
        // Both materials start with a reference held by this function, which is given up at the
        // end.
        Material* plain = MaterialCreate();
        Material* textured = MaterialCreate();
        textured->color = ColorRGBA{10, 20, 30, 255};
        textured->surfaceProperties = SurfaceProperties{0.25f, 0.5f, 0.75f};
        // The material keeps its own reference to the texture, so the one that came with creating
        // it is dropped at once.
        MaterialSetTexture(textured, MakeNamedTexture("bricks"));
        TextureDestroy(textured->texture);
        Geometry* geometry = nullptr;
        // Native geometry is created and unlocked without filling arrays. Its counts match the
        // grid's: 3 by 2 quads have 4 * 3 = 12 vertices and 3 * 2 * 2 = 12 triangles.
        if ((flags & kGeometryNative) != 0) {
            geometry = GeometryCreate(12, 12, flags);
            GeometryUnlock(geometry);
        } else {
            geometry = MakeGrid(3, 2, flags, plain);
            // Changing a triangle's material makes the meshes out of date, so the triangles are
            // locked first and the unlock below rebuilds the meshes. Every second triangle is
            // changed, which leaves six for each material.
            GeometryLock(geometry, kGeometryLockTriangles);
            for (std::int32_t t = 0; t < geometry->triangleCount; t += 2) {
                GeometryTriangleSetMaterial(geometry, &geometry->triangles[t], textured);
            }
            GeometryAddMorphTargets(geometry, morphTargets - 1);
            for (std::int32_t v = 0; v < geometry->vertexCount; ++v) {
                for (std::int32_t t = 0; t < geometry->morphTargetCount; ++t) {
                    MorphTarget& target = geometry->morphTargets[t];
                    // Values depend on the vertex and the target, so a shifted or swapped array
                    // cannot compare equal by accident: vertex 3 of target 1 lies at 3, 1, 1.5.
                    target.positions[v] = Vector3{float(v), float(t), 0.5f * float(v)};
                    if (target.normals) {
                        target.normals[v] = Vector3{0.0f, 1.0f, float(t)};
                    }
                    // Recomputed at each vertex; the sphere that stays is the one from the last
                    // vertex, when all positions of the target are in place.
                    MorphTargetCalcBoundingSphere(&target, &target.boundingSphere);
                }
                if (geometry->prelitColors) {
                    // Each byte grows on its own without carrying into the next, so every vertex
                    // and every channel differs: vertex 2 gets 0x0306090C and vertex 11, the last,
                    // 0x0C182430.
                    geometry->prelitColors[v] = 0x01020304u * static_cast<std::uint32_t>(v + 1);
                }
                for (std::int32_t set = 0; set < geometry->texCoordSetCount; ++set) {
                    geometry->texCoords[set][v] = TexCoords{0.5f * float(v), float(set)};
                }
            }
            GeometryUnlock(geometry);
        }
        // The geometry's own references keep the materials alive from here on. In the native
        // branch nothing took them, so this is their end.
        MaterialDestroy(plain);
        MaterialDestroy(textured);
        return geometry;
    }
};

TEST_F(ModelRoundTripTest, GeometryOfEveryFlagCombinationReadsBackEqual)
{
    for (const GeometryCase& c : kGeometryCases) {
        SCOPED_TRACE(c.name);
        Geometry* geometry = MakeFilledGeometry(c.flags, c.morphTargets);
        ASSERT_NE(geometry, nullptr);
        const Bytes bytes = WriteBytes([&](Stream* s) { return GeometryStreamWrite(geometry, s) != nullptr; });
        // The size functions count what follows the chunk header, so the 12 bytes of the header
        // come on top.
        ASSERT_EQ(bytes.size(), 12 + GeometryStreamGetSize(geometry));
        Geometry* read = ReadChunk(bytes, kChunkGeometry, &GeometryStreamRead);
        // The message is evaluated only when the assertion fails, so the error is not taken on a
        // good read.
        ASSERT_NE(read, nullptr) << std::hex << TakeError().code;
        ExpectSameGeometry(geometry, read);
        GeometryDestroy(read);
        GeometryDestroy(geometry);
    }
}

TEST_F(ModelRoundTripTest, GeometryWithoutVerticesWritesHeaderAndOneEmptyTarget)
{
    Geometry* geometry = GeometryCreate(0, 0, kGeometryTextured);
    GeometryUnlock(geometry);
    const Bytes bytes = WriteBytes([&](Stream* s) { return GeometryStreamWrite(geometry, s) != nullptr; });
    const std::int64_t structChunk = FindChunk(bytes, kChunkStruct);
    // The length word sits 4 bytes into the chunk header. The struct holds 16 bytes of header and
    // 24 for a single morph target, 40 in all; the two words checked next, at 44 and 48 from the
    // chunk's start, are the last of the target and must be 0.
    EXPECT_EQ(WordAt(bytes, structChunk + 4), 16u + 24u);
    EXPECT_EQ(WordAt(bytes, structChunk + 12 + 16 + 16), 0u);
    EXPECT_EQ(WordAt(bytes, structChunk + 12 + 16 + 20), 0u);
    Geometry* read = ReadChunk(bytes, kChunkGeometry, &GeometryStreamRead);
    ASSERT_NE(read, nullptr);
    ExpectSameGeometry(geometry, read);
    GeometryDestroy(read);
    GeometryDestroy(geometry);
}

TEST_F(ModelRoundTripTest, MaterialListOfRepeatedEntriesWritesBackReferences)
{
    Material* a = MaterialCreate();
    Material* b = MaterialCreate();
    b->color.red = 7;
    MaterialList list;
    MaterialListInitialize(&list);
    // An entry seen for the first time is written as -1 with a material chunk of its own; a repeat
    // is written as the index of the nearest earlier entry with the same material. So a, b, a, a
    // becomes -1, -1, 0, 2, where the last entry leads to 2 and not to 0.
    for (Material* entry : {a, b, a, a}) {
        MaterialListAppendMaterial(&list, entry);
    }
    const Bytes bytes = WriteBytes([&](Stream* s) { return MaterialListStreamWrite(&list, s) != nullptr; });
    ASSERT_EQ(bytes.size(), 12 + MaterialListStreamGetSize(&list));
    // Skips the struct's 12-byte chunk header and the one word in front of the indexes.
    const std::int64_t indexes = FindChunk(bytes, kChunkStruct) + 12 + 4;
    EXPECT_EQ(static_cast<std::int32_t>(WordAt(bytes, indexes)), -1);
    EXPECT_EQ(static_cast<std::int32_t>(WordAt(bytes, indexes + 4)), -1);
    EXPECT_EQ(WordAt(bytes, indexes + 8), 0u);
    EXPECT_EQ(WordAt(bytes, indexes + 12), 2u);
    // The last argument counts matches from zero, so these two lines say that there are exactly
    // two material chunks for the four entries.
    EXPECT_GE(FindChunk(bytes, kChunkMaterial, 1), 0);
    EXPECT_EQ(FindChunk(bytes, kChunkMaterial, 2), -1);

    MaterialList read;
    MaterialListInitialize(&read);
    ASSERT_NE(ReadBytes(bytes,
                        [&](Stream* s) {
                            return StreamFindChunk(s, kChunkMaterialList, nullptr, nullptr)
                                       ? MaterialListStreamRead(s, &read)
                                       : nullptr;
                        }),
              nullptr);
    ASSERT_EQ(read.count, 4);
    EXPECT_EQ(read.materials[0], read.materials[2]);
    EXPECT_EQ(read.materials[0], read.materials[3]);
    EXPECT_NE(read.materials[0], read.materials[1]);
    // One reference for each of the three entries that share it; the reader must not keep one of
    // its own.
    EXPECT_EQ(read.materials[0]->refCount, 3);
    ExpectSameMaterial(b, read.materials[1]);
    MaterialListDeinitialize(&read);
    MaterialListDeinitialize(&list);
    MaterialDestroy(a);
    MaterialDestroy(b);
}

TEST_F(ModelRoundTripTest, TexturedMaterialWhoseImageIsMissingReadsUntextured)
{
    Material* material = MaterialCreate();
    Texture* texture = MakeNamedTexture("vanished");
    MaterialSetTexture(material, texture);
    const Bytes bytes = WriteBytes([&](Stream* s) { return MaterialStreamWrite(material, s) != nullptr; });
    // Clearing the texture drops the material's reference and also makes the original untextured,
    // which is what the read one is compared with below. The texture then has to leave the
    // dictionary before it is destroyed, or the read could find it by name.
    MaterialSetTexture(material, nullptr);
    TextureDictionaryRemoveTexture(texture);
    TextureDestroy(texture);

    Material* read = ReadChunk(bytes, kChunkMaterial, &MaterialStreamRead);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->texture, nullptr);
    ExpectSameMaterial(material, read);
    MaterialDestroy(read);
    MaterialDestroy(material);
}

// A struct of the older 16 bytes has no surface properties: a material reads them as 0.0, while the
// struct reader for tools gives 1.0.
TEST_F(ModelRoundTripTest, MaterialStructWithoutSurfacePropertiesReadsThemAsZero)
{
    Material* material = MaterialCreate();
    Bytes bytes = WriteBytes([&](Stream* s) { return MaterialStreamWrite(material, s) != nullptr; });
    const std::int64_t structHeader = FindChunk(bytes, kChunkStruct);
    // Turns the 28-byte struct into the older form: the length word becomes 16 and bytes 16 to 27
    // of the body, three floats, are cut out.
    SetWord(bytes, structHeader + 4, 16);
    bytes.erase(bytes.begin() + structHeader + 12 + 16, bytes.begin() + structHeader + 12 + 28);
    Material* read = ReadChunk(bytes, kChunkMaterial, &MaterialStreamRead);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->surfaceProperties.ambient, 0.0f);
    EXPECT_EQ(read->surfaceProperties.diffuse, 0.0f);
    MaterialDestroy(read);

    std::uint32_t words[7];
    std::uint32_t length = 0;
    ASSERT_NE(ReadBytes(bytes,
                        [&](Stream* s) {
                            return StreamFindChunk(s, kChunkMaterial, nullptr, nullptr)
                                       ? MaterialStreamReadStruct(s, words, &length)
                                       : nullptr;
                        }),
              nullptr);
    // The reported length is the full 28 although the stream holds 16, because the missing words
    // are filled in. Word 4, at byte 16, is the first of them.
    EXPECT_EQ(length, 28u);
    float ambient;
    // Copied rather than read through a float pointer, which the aliasing rules do not allow for
    // an array of integers.
    std::memcpy(&ambient, &words[4], sizeof ambient);
    EXPECT_EQ(ambient, 1.0f);
    MaterialDestroy(material);
}

struct BinMeshMaterialCase {
    const char* name;
    bool listed;         // the owner's list holds one material
    bool stray;          // the mesh's material is one the list lacks, else none
    std::int32_t index;  // as written
    bool readsListed;    // read back as the listed material, else as none
};

// A mesh whose material the list lacks is written as index 0 and binds the list's first material;
// a mesh without a material round-trips as none, whether the list is empty or not.
TEST_F(ModelRoundTripTest, BinMeshMaterialsAreWrittenAsTheirIndexInTheOwnersList)
{
    const BinMeshMaterialCase cases[] = {
        {"a material not in the list", true, true, 0, true},
        {"no material, an empty list", false, false, kNoMaterialIndex, false},
        {"no material, a list of one", true, false, kNoMaterialIndex, false},
    };
    Material* listed = MaterialCreate();
    Material* stray = MaterialCreate();
    for (const BinMeshMaterialCase& c : cases) {
        MaterialList list;
        MaterialListInitialize(&list);
        if (c.listed) {
            MaterialListAppendMaterial(&list, listed);
        }
        MeshHeader* header = MeshHeaderCreate(kMeshHeaderStrips, 1, 3);
        Mesh& mesh = MeshHeaderMeshes(header)[0];
        mesh.indexCount = 3;
        mesh.material = c.stray ? stray : nullptr;
        for (std::uint16_t i = 0; i < 3; ++i) {
            mesh.indices[i] = i;
        }
        // The same owner goes to the write, the size and the read, which have to agree on the
        // layout.
        const BinMeshOwner owner{false, 3};
        const Bytes bytes =
            WriteBytes([&](Stream* s) { return BinMeshStreamWrite(header, owner, s, &list) != nullptr; });
        // These bytes carry no chunk header, so nothing is added to the size and the reader is
        // called directly with the length. The first mesh's material index is then at byte 16.
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(BinMeshStreamGetSize(header, owner))) << c.name;
        EXPECT_EQ(static_cast<std::int32_t>(WordAt(bytes, 16)), c.index) << c.name;
        MeshHeader* read = ReadBytes(bytes, [&](Stream* s) {
            return BinMeshStreamRead(s, static_cast<std::int32_t>(bytes.size()), owner, &list);
        });
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_EQ(read->flags, kMeshHeaderStrips) << c.name;
        // The expected pointer is the listed material itself: the reader binds meshes to entries
        // of the list it is given and creates no materials.
        EXPECT_EQ(MeshHeaderMeshes(read)[0].material, c.readsListed ? listed : nullptr) << c.name;
        EXPECT_EQ(std::memcmp(MeshHeaderMeshes(read)[0].indices, mesh.indices, 6), 0) << c.name;
        MeshHeaderDestroy(read);
        MeshHeaderDestroy(header);
        MaterialListDeinitialize(&list);
    }
    MaterialDestroy(listed);
    MaterialDestroy(stray);
}

TEST_F(ModelRoundTripTest, LightKeepsItsSettingsAndReadsAlphaOne)
{
    Light* light = LightCreate(kLightFirstLocal + 1);
    LightSetRadius(light, 12.5f);
    // The alpha of 0.3 is there to be lost: the light read back must have 1.0 whatever was set.
    const LightColor color{0.25f, 0.5f, 0.75f, 0.3f};
    LightSetColor(light, &color);
    LightSetConeAngle(light, 0.5f);
    light->object.header.flags = kLightLightsWorld;
    const Bytes bytes = WriteBytes([&](Stream* s) { return LightStreamWrite(light, s) != nullptr; });
    ASSERT_EQ(bytes.size(), 12 + LightStreamGetSize(light));
    Light* read = ReadChunk(bytes, kChunkLight, &LightStreamRead);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->radius, 12.5f);
    EXPECT_EQ(read->color.red, 0.25f);
    EXPECT_EQ(read->color.green, 0.5f);
    EXPECT_EQ(read->color.blue, 0.75f);
    EXPECT_EQ(read->color.alpha, 1.0f);
    // Compared with the value the light stores, not with the angle passed to the setter.
    EXPECT_EQ(read->cone, light->cone);
    EXPECT_EQ(LightGetType(read), kLightFirstLocal + 1);
    EXPECT_EQ(read->object.header.flags, kLightLightsWorld);
    EXPECT_EQ(read->object.header.privateFlags, 0);
    LightDestroy(read);
    LightDestroy(light);
}

// A group of three frames: two atomics share one geometry, a light and a camera sit on frames of
// their own.
class GroupRoundTripTest : public ModelRoundTripTest {
protected:
    // The caller destroys only the group, which takes the frames, atomics, light and camera with
    // it.
    AtomicGroup* MakeGroup(bool withLightAndCamera)
    {
        AtomicGroup* group = AtomicGroupCreate();
        Frame* root = FrameCreate();
        Frame* left = FrameCreate();
        Frame* right = FrameCreate();
        // Only the left frame is moved, so a world position is enough to tell it from the right
        // one.
        const Vector3 offset{2.0f, 0.0f, -1.0f};
        FrameTranslate(left, &offset, kCombineReplace);
        FrameAddChild(root, left);
        FrameAddChild(root, right);
        AtomicGroupSetFrame(group, root);
        Geometry* shared = MakeFilledGeometry(kGeometryNormals | kGeometryTextured, 1);
        for (Frame* frame : {left, right}) {
            Atomic* atomic = AtomicCreate();
            AtomicSetGeometry(atomic, shared, 0);
            AtomicSetFrame(atomic, frame);
            AtomicGroupAddAtomic(group, atomic);
        }
        // Each atomic holds its own reference, so the geometry lives on with two.
        GeometryDestroy(shared);
        if (withLightAndCamera) {
            Light* light = LightCreate(kLightDirectional);
            LightSetFrame(light, left);
            AtomicGroupAddLight(group, light);
            Camera* camera = CameraCreate();
            FramedObjectSetFrame(&camera->object, right);
            CameraSetFarClipPlane(camera, 250.0f);
            AtomicGroupAddCamera(group, camera);
        }
        return group;
    }
};

TEST_F(GroupRoundTripTest, SharedGeometryLightAndCameraReadBackEqual)
{
    AtomicGroup* group = MakeGroup(true);
    const Bytes bytes = WriteBytes([&](Stream* s) { return AtomicGroupStreamWrite(group, s) != nullptr; });
    ASSERT_EQ(bytes.size(), 12 + AtomicGroupStreamGetSize(group));
    EXPECT_GE(FindChunk(bytes, kChunkGeometry, 0), 0);
    // The shared geometry is written once, and both atomics refer to it as number 0. That word is
    // 28 bytes into an atomic's chunk: 12 for its header, 12 for the struct's header and 4 for the
    // word before it.
    EXPECT_EQ(FindChunk(bytes, kChunkGeometry, 1), -1);
    const std::int64_t first = FindChunk(bytes, kChunkAtomic, 0);
    const std::int64_t second = FindChunk(bytes, kChunkAtomic, 1);
    EXPECT_EQ(WordAt(bytes, first + 28), 0u);
    EXPECT_EQ(WordAt(bytes, second + 28), 0u);

    AtomicGroup* read = ReadChunk(bytes, kChunkAtomicGroup, &AtomicGroupStreamRead);
    ASSERT_NE(read, nullptr) << std::hex << TakeError().code;
    ASSERT_EQ(AtomicGroupGetAtomicCount(read), 2);
    ASSERT_EQ(AtomicGroupGetLightCount(read), 1);
    ASSERT_EQ(AtomicGroupGetCameraCount(read), 1);
    EXPECT_EQ(FrameCount(AtomicGroupGetFrame(read)), 3);
    Atomic* a = AtomicOfGroupLink(read->atomics.next);
    Atomic* b = AtomicOfGroupLink(read->atomics.next->next);
    EXPECT_EQ(a->geometry, b->geometry);
    // Exactly the two atomics hold the geometry; a reference kept back by the reader would show
    // here as a third.
    EXPECT_EQ(a->geometry->refCount, 2);
    ExpectSameGeometry(AtomicOfGroupLink(group->atomics.next)->geometry, a->geometry);
    // Reading adds each atomic at the head, so the read list runs the other way.
    const Matrix* written = FrameGetWorldMatrix(AtomicGetFrame(AtomicOfGroupLink(group->atomics.next)));
    const Matrix* readBack = FrameGetWorldMatrix(AtomicGetFrame(b));
    EXPECT_EQ(std::memcmp(&written->pos, &readBack->pos, sizeof(Vector3)), 0);

    Light* light = nullptr;
    // A lambda without captures converts to a function pointer, so the result travels through the
    // data pointer. The assignment both stores the light and yields the value to return. With one
    // light in the group, the stored one is the light wanted.
    AtomicGroupForAllLights(
        read, [](Light* l, void* out) { return *static_cast<Light**>(out) = l; }, &light);
    EXPECT_EQ(LightGetType(light), kLightDirectional);
    EXPECT_EQ(LightGetAtomicGroup(light), read);
    const Vector3 leftOffset{2.0f, 0.0f, -1.0f};
    // The root was never moved, so the left frame's world position is just its own offset.
    EXPECT_EQ(std::memcmp(&FrameGetWorldMatrix(LightGetFrame(light))->pos, &leftOffset, sizeof(Vector3)), 0);
    Camera* camera = nullptr;
    AtomicGroupForAllCameras(
        read, [](Camera* c, void* out) { return *static_cast<Camera**>(out) = c; }, &camera);
    EXPECT_EQ(camera->farPlane, 250.0f);
    EXPECT_EQ(CameraGetAtomicGroup(camera), read);
    // The right frame carries the camera and the atomic added last. Adding at the head makes that
    // atomic first in the written list and therefore second in the read one, which is b.
    EXPECT_EQ(CameraGetFrame(camera), AtomicGetFrame(b));
    AtomicGroupDestroy(read);
    AtomicGroupDestroy(group);
}

TEST_F(GroupRoundTripTest, GroupWithoutLightsOrCamerasWritesZeroCounts)
{
    AtomicGroup* group = MakeGroup(false);
    const Bytes bytes = WriteBytes([&](Stream* s) { return AtomicGroupStreamWrite(group, s) != nullptr; });
    // Past the group's chunk header and the struct's, 12 bytes each, come the counts of atomics,
    // lights and cameras, one word apiece.
    const std::int64_t counts = FindChunk(bytes, kChunkAtomicGroup) + 24;
    EXPECT_EQ(WordAt(bytes, counts), 2u);
    EXPECT_EQ(WordAt(bytes, counts + 4), 0u);
    EXPECT_EQ(WordAt(bytes, counts + 8), 0u);
    AtomicGroup* read = ReadChunk(bytes, kChunkAtomicGroup, &AtomicGroupStreamRead);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(AtomicGroupGetAtomicCount(read), 2);
    EXPECT_EQ(AtomicGroupGetLightCount(read), 0);
    EXPECT_EQ(AtomicGroupGetCameraCount(read), 0);
    AtomicGroupDestroy(read);
    AtomicGroupDestroy(group);
}

TEST_F(ModelRoundTripTest, StandAloneAtomicReadsItsGeometryInlineWithOneReference)
{
    Atomic* atomic = AtomicCreate();
    Geometry* geometry = MakeFilledGeometry(kGeometryPrelit, 1);
    AtomicSetGeometry(atomic, geometry, 0);
    // Leaves the atomic as the geometry's only holder.
    GeometryDestroy(geometry);
    atomic->object.header.flags = kAtomicRender;
    const Bytes bytes = WriteBytes([&](Stream* s) { return AtomicStreamWrite(atomic, s) != nullptr; });
    ASSERT_EQ(bytes.size(), 12 + AtomicStreamGetSize(atomic));
    Atomic* read = ReadChunk(bytes, kChunkAtomic, &AtomicStreamRead);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->object.header.flags, kAtomicRender);
    ASSERT_NE(read->geometry, nullptr);
    // The atomic must end up as the sole owner of the geometry read along with it.
    EXPECT_EQ(read->geometry->refCount, 1);
    ExpectSameGeometry(atomic->geometry, read->geometry);
    // The sphere of an atomic that has just been read must equal that of its geometry's first
    // morph target.
    EXPECT_EQ(std::memcmp(&read->localSphere, &atomic->geometry->morphTargets[0].boundingSphere, sizeof(Sphere)), 0);
    AtomicDestroy(read);
    AtomicDestroy(atomic);
}

}  // namespace

}  // namespace ox::test
