/*
 * Builds an engine model in memory from a list of parts and returns its stream bytes. ModelBytes
 * drives the work: MakeGroup hangs one atomic per part under a root frame, and MakeGeometry fills
 * each geometry from an SSolid, the plain vertices and triangles of the part's shape. Solids are
 * worked out around the origin, so normals and texture coordinates do not depend on where the part
 * stands. One part that fails drops the whole model, and the result is then empty.
 */
#include "content/builder/model_geometry.h"

#include "content/builder/builder_engine.h"
#include "content/builder/named_texture.h"
#include "engine/core/frame.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/user_data.h"

#include <array>
#include <cmath>
#include <utility>

namespace content {

namespace {

// The game looks the component id up under this name, so a change here has to be made there too.
constexpr const char* kComponentArray = "KorvathData.Component";
constexpr std::int32_t kWheelSides = 8;
constexpr float kSphereFactor = 1.0f / 0.9f;
// An inside box's rows keep this far from the texture's edges: a texel of the 32-row textures.
constexpr float kInsideRowMargin = 1.0f / 32.0f;
constexpr std::uint32_t kPrelitWhite = 0xFFFFFFFFu;

struct SSolid {
    std::vector<ox::Vector3> positions;
    std::vector<std::array<std::uint16_t, 3>> triangles;  // wound outwards
};

// Corner numbers are sign bits: corner 5 = 1 + 4 lies at (+hx, -hy, +hz). The faces share these
// eight vertices, so a vertex can hold only one normal and one texture coordinate for the three
// faces that meet there.
SSolid Box(const SModelPart& part)
{
    SSolid solid;
    for (std::int32_t i = 0; i < 8; ++i) {
        solid.positions.push_back(
            ox::Vector3{(i & 1) ? part.hx : -part.hx, (i & 2) ? part.hy : -part.hy, (i & 4) ? part.hz : -part.hz});
    }
    // Two triangles per face, corners by bit x = 1, y = 2, z = 4.
    solid.triangles = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                       {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    return solid;
}

SSolid InsideBox(const SModelPart& part)
{
    SSolid solid = Box(part);
    // Swapping two corners turns a triangle round: {0, 2, 1} faces -z, out of the box, and {0, 1,
    // 2} faces +z, into it.
    for (auto& corners : solid.triangles) {
        std::swap(corners[1], corners[2]);
    }
    return solid;
}

// Vertices 0 to 7 are the rim at -hx, 8 to 15 the rim at +hx, 16 and 17 the two hub centres. Each
// side adds two tread triangles and one on each cap, so a wheel has 18 vertices and 32 triangles.
SSolid Wheel(const SModelPart& part)
{
    SSolid solid;
    for (const float x : {-part.hx, part.hx}) {
        for (std::int32_t i = 0; i < kWheelSides; ++i) {
            const float angle = 6.2831853f * static_cast<float>(i) / kWheelSides;
            solid.positions.push_back(ox::Vector3{x, part.hy * std::cos(angle), part.hy * std::sin(angle)});
        }
    }
    const std::uint16_t left = 2 * kWheelSides;
    const std::uint16_t right = left + 1;
    solid.positions.push_back(ox::Vector3{-part.hx, 0.0f, 0.0f});
    solid.positions.push_back(ox::Vector3{part.hx, 0.0f, 0.0f});
    for (std::uint16_t i = 0; i < kWheelSides; ++i) {
        // After side 7 comes side 0, which closes the ring.
        const std::uint16_t next = (i + 1) % kWheelSides;
        const std::uint16_t a = i, b = next, c = i + kWheelSides, d = next + kWheelSides;
        solid.triangles.push_back({a, b, c});
        solid.triangles.push_back({b, d, c});
        solid.triangles.push_back({left, b, a});
        solid.triangles.push_back({right, c, d});
    }
    return solid;
}

SSolid Solid(const SModelPart& part)
{
    switch (part.shape) {
    case EShape::kWheel:
        return Wheel(part);
    case EShape::kInsideBox:
        return InsideBox(part);
    case EShape::kBox:
        break;
    }
    return Box(part);
}

// Returns a geometry the caller must destroy, or null when it could not be created or unlocked.
ox::Geometry* MakeGeometry(const SModelPart& part)
{
    const SSolid solid = Solid(part);
    const bool inside = part.shape == EShape::kInsideBox;
    const float rowMargin = inside ? kInsideRowMargin : 0.0f;
    const auto vertexCount = static_cast<std::int32_t>(solid.positions.size());
    const auto triangleCount = static_cast<std::int32_t>(solid.triangles.size());
    // The sky shows its own colours: lit by the sun from outside, its inner faces would take only the
    // ambient light and draw a dull grey.
    const std::uint32_t lighting = inside ? ox::kGeometryPrelit : ox::kGeometryNormals | ox::kGeometryLight;
    ox::Geometry* geometry =
        ox::GeometryCreate(vertexCount, triangleCount, ox::kGeometryPositions | ox::kGeometryTextured | lighting);
    if (!geometry) {
        return nullptr;
    }
    ox::MorphTarget& target = geometry->morphTargets[0];
    // A wheel is as deep as it is high, and its hz plays no part in its shape.
    const float depth = part.shape == EShape::kWheel ? part.hy : part.hz;
    const ox::Vector3 shift = part.inModelSpace ? ox::Vector3{part.x, part.y, part.z} : ox::Vector3{};
    for (std::int32_t i = 0; i < vertexCount; ++i) {
        const ox::Vector3& p = solid.positions[i];
        target.positions[i] = ox::Vector3{p.x + shift.x, p.y + shift.y, p.z + shift.z};
        if (inside) {
            geometry->prelitColors[i] = kPrelitWhite;
        } else {
            // Normals run from the solid's centre through the vertex, taken from p before the
            // shift: corner (1, 1, 1) gets about 0.577 on each axis.
            const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            target.normals[i] =
                length > 0.0f ? ox::Vector3{p.x / length, p.y / length, p.z / length} : ox::Vector3{1.0f, 0.0f, 0.0f};
        }
        // The top (y = hy) gives row 0 and the bottom row 1; an inside box squeezes this to 1/32
        // and 31/32. Along z the other coordinate runs from 0 to uRepeats, so 4 repeats give 0 at
        // -depth and 4 at +depth.
        const float row = 0.5f - 0.5f * p.y / part.hy;
        geometry->texCoords[0][i] =
            ox::TexCoords{part.uRepeats * (0.5f + 0.5f * p.z / depth), rowMargin + row * (1.0f - 2.0f * rowMargin)};
    }
    ox::Material* material = TexturedMaterial(part.texture);
    for (std::int32_t t = 0; t < triangleCount; ++t) {
        const auto& corners = solid.triangles[t];
        ox::GeometryTriangleSetVertexIndices(geometry, &geometry->triangles[t], corners[0], corners[1], corners[2]);
        ox::GeometryTriangleSetMaterial(geometry, &geometry->triangles[t], material);
    }
    // Gives up only the local hold; the triangles go on using the material.
    ox::MaterialDestroy(material);
    ox::MorphTargetCalcBoundingSphere(&target, &target.boundingSphere);
    // Compared with -1 because 0 is a real component id.
    if (part.componentId != kNoComponent) {
        const std::int32_t index = ox::GeometryAddUserDataArray(geometry, kComponentArray, ox::kUserDataInt, 1);
        ox::UserDataArraySetInt(ox::GeometryGetUserDataArray(geometry, index), 0, part.componentId);
    }
    if (!ox::GeometryUnlock(geometry)) {
        ox::GeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

ox::AtomicGroup* MakeGroup(const std::vector<SModelPart>& parts)
{
    ox::AtomicGroup* group = ox::AtomicGroupCreate();
    ox::Frame* root = ox::FrameCreate();
    ox::AtomicGroupSetFrame(group, root);
    for (const SModelPart& part : parts) {
        // Made before the part's frame and atomic, so that on failure the group is all there is to
        // destroy.
        ox::Geometry* geometry = MakeGeometry(part);
        if (!geometry) {
            ox::AtomicGroupDestroy(group);
            return nullptr;
        }
        ox::Frame* frame = ox::FrameCreate();
        // The offset goes into the vertices or the frame, never both. A part at x = 2 with hx = 1
        // has vertices at 1 and 3 under a frame at 0, or at -1 and 1 under a frame at 2.
        const ox::Vector3 position = part.inModelSpace ? ox::Vector3{} : ox::Vector3{part.x, part.y, part.z};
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

}  // namespace

float WheelHalfWidth(float radius)
{
    // The sphere (with the engine's small margin) reaches sqrt(r^2 + w^2); 0.9 of it is r.
    const float reach = radius * kSphereFactor / 1.001f;
    // For radius 1 the reach is about 1.110 and the half width 0.482; the sphere, margin included,
    // is then 1.111, and 0.9 of that is 1 again. The width grows in proportion to the radius.
    return std::sqrt(reach * reach - radius * radius);
}

std::vector<std::uint8_t> ModelBytes(const std::vector<SModelPart>& parts)
{
    ox::AtomicGroup* group = MakeGroup(parts);
    if (!group) {
        return {};
    }
    std::vector<std::uint8_t> bytes =
        StreamBytes([group](ox::Stream* stream) { return ox::AtomicGroupStreamWrite(group, stream) != nullptr; });
    ox::AtomicGroupDestroy(group);
    return bytes;
}

}  // namespace content
