#pragma once
// Small model files written with the engine's own writers, as the tools write them: one atomic group
// whose root frame carries a child frame per part, each part a square in the x-y plane seen from both
// sides, tagged with its component id through the user data the game reads. The engine must be open
// with the world and user-data plug-ins attached.

#include "base/vectors.h"
#include "engine/core/frame.h"
#include "engine/core/memory.h"
#include "engine/core/stream.h"
#include "engine/core/texture.h"
#include "engine/world/atomic_group.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/user_data.h"
#include "presentation/models/model_component.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace gd::test_models {

struct SPart {
    explicit SPart(std::int32_t id = kNoComponentId, const Vec3& at = Vec3(), float sphere = 1.0f, float half = 1.0f,
                   std::string textureName = std::string())
        : componentId(id), position(at), sphereRadius(sphere), halfSize(half), texture(std::move(textureName))
    {
    }

    std::int32_t componentId = kNoComponentId;  // no user data at all when none
    Vec3 position;                              // of the part's frame in the model
    float sphereRadius = 1.0f;                  // the bounding sphere, centred on the part
    float halfSize = 1.0f;                      // half the square's side
    std::string texture;                        // the material's texture name; no texture when empty
    Vec3 boxHalf;  // when not zero, the part is a closed box of these half sizes in place of the square
};

// A box part around its frame, as collision files carry them.
inline SPart BoxPart(const Vec3& half)
{
    SPart part;
    part.boxHalf = half;
    part.sphereRadius = std::sqrt(half.Dot(half));
    return part;
}

// The writer's own steps.
namespace detail {

inline constexpr const char* kComponentArray = "KorvathData.Component";
inline constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

inline ox::Material* MakeMaterial(const std::string& textureName)
{
    ox::Material* material = ox::MaterialCreate();
    if (material && !textureName.empty()) {
        // The writer keeps only the name: the texture needs no raster.
        ox::Texture* texture = ox::TextureCreate(nullptr);
        ox::TextureSetName(texture, textureName.c_str());
        ox::MaterialSetTexture(material, texture);
        ox::TextureDestroy(texture);
    }
    return material;
}

// A square of four corners and four triangles, both windings, so that no cull mode hides it; or a
// closed box of eight corners and twelve triangles.
inline ox::Geometry* MakeSquare(const SPart& part)
{
    const bool box = !part.boxHalf.IsZero();
    const int vertexCount = box ? 8 : 4;
    const int triangleCount = box ? 12 : 4;
    ox::Geometry* geometry = ox::GeometryCreate(vertexCount, triangleCount,
                                                ox::kGeometryPositions | ox::kGeometryTextured | ox::kGeometryPrelit);
    if (!geometry) {
        return nullptr;
    }
    const float h = part.halfSize;
    const Vec3& b = part.boxHalf;
    const ox::Vector3 squareCorners[] = {{-h, -h, 0.0f}, {h, -h, 0.0f}, {-h, h, 0.0f}, {h, h, 0.0f}};
    for (int i = 0; i < vertexCount; ++i) {
        geometry->morphTargets[0].positions[i] =
            box ? ox::Vector3{(i & 1) ? b.x : -b.x, (i & 2) ? b.y : -b.y, (i & 4) ? b.z : -b.z} : squareCorners[i];
        geometry->texCoords[0][i] = ox::TexCoords{(i & 1) ? 1.0f : 0.0f, (i & 2) ? 0.0f : 1.0f};
        geometry->prelitColors[i] = kWhite;
    }
    ox::Material* material = MakeMaterial(part.texture);
    const std::uint16_t squareTriangles[4][3] = {{0, 1, 2}, {2, 1, 3}, {0, 2, 1}, {2, 3, 1}};
    const std::uint16_t boxTriangles[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                               {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (int t = 0; t < triangleCount; ++t) {
        const std::uint16_t* corners = box ? boxTriangles[t] : squareTriangles[t];
        ox::GeometryTriangleSetVertexIndices(geometry, &geometry->triangles[t], corners[0], corners[1], corners[2]);
        ox::GeometryTriangleSetMaterial(geometry, &geometry->triangles[t], material);
    }
    ox::MaterialDestroy(material);
    geometry->morphTargets[0].boundingSphere = ox::Sphere{{0.0f, 0.0f, 0.0f}, part.sphereRadius};
    if (part.componentId != kNoComponentId) {
        const std::int32_t index = ox::GeometryAddUserDataArray(geometry, kComponentArray, ox::kUserDataInt, 1);
        ox::UserDataArraySetInt(ox::GeometryGetUserDataArray(geometry, index), 0, part.componentId);
    }
    if (!ox::GeometryUnlock(geometry)) {
        ox::GeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

inline ox::AtomicGroup* MakeGroup(const std::vector<SPart>& parts)
{
    ox::AtomicGroup* group = ox::AtomicGroupCreate();
    ox::Frame* root = ox::FrameCreate();
    ox::AtomicGroupSetFrame(group, root);
    for (const SPart& part : parts) {
        ox::Geometry* geometry = MakeSquare(part);
        if (!geometry) {
            ox::AtomicGroupDestroy(group);
            return nullptr;
        }
        ox::Frame* frame = ox::FrameCreate();
        const ox::Vector3 position{part.position.x, part.position.y, part.position.z};
        ox::FrameTranslate(frame, &position, ox::kCombineReplace);
        ox::FrameAddChild(root, frame);
        ox::Atomic* atomic = ox::AtomicCreate();
        ox::AtomicSetGeometry(atomic, geometry, 0);
        ox::GeometryDestroy(geometry);
        ox::AtomicSetFrame(atomic, frame);
        ox::AtomicGroupAddAtomic(group, atomic);
    }
    return group;
}

}  // namespace detail

// The model file of the parts; empty when the engine refused a step.
inline std::vector<std::uint8_t> ModelFileBytes(const std::vector<SPart>& parts)
{
    ox::AtomicGroup* group = detail::MakeGroup(parts);
    if (!group) {
        return {};
    }
    ox::StreamMemory memory{nullptr, 0};
    ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, &memory);
    const bool written = ox::AtomicGroupStreamWrite(group, stream) != nullptr;
    ox::StreamClose(stream, &memory);
    ox::AtomicGroupDestroy(group);
    std::vector<std::uint8_t> bytes;
    if (written) {
        bytes.assign(memory.buffer, memory.buffer + memory.length);
    }
    ox::MemoryFree(memory.buffer);
    return bytes;
}

// Writes the parts' model file; false when the engine refused a step.
inline bool WriteModelFile(const std::string& path, const std::vector<SPart>& parts)
{
    const std::vector<std::uint8_t> bytes = ModelFileBytes(parts);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && file.good();
}

}  // namespace gd::test_models
