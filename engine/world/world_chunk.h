#pragma once
// The records of the world chunk (type 0xb) and its sector chunks, as the reader and the writer
// share them. Every field is a 32-bit word in the file.

#include <cstdint>

#include "engine/core/bounding_box.h"
#include "engine/world/world.h"

namespace ox {

constexpr std::uint32_t kWorldStructSize = 64;
constexpr std::uint32_t kWorldSectorStructSize = 44;
constexpr std::uint32_t kPlaneSectorStructSize = 24;
// Format bit of a stream: plane sectors carry left and right values.
constexpr std::uint32_t kWorldPlaneValues = 0x40000000;
// Chunks older than this store a triangle's material index first.
constexpr std::uint32_t kWorldTrianglesReorderedVersion = 0x36002;
constexpr std::uint32_t kWorldTriangleSize = 8;

struct WorldStruct {
    std::int32_t rootIsWorldSector;
    Vector3 negatedOrigin;
    std::int32_t triangleCount;
    std::int32_t vertexCount;
    std::int32_t planeSectorCount;
    std::int32_t worldSectorCount;
    std::int32_t reserved;  // written 0; a positive value is refused
    std::uint32_t format;   // the world's flags, the set count in bits 16-23, kWorldPlaneValues
    BoundingBox box;
};

struct WorldSectorStruct {
    std::int32_t materialBase;
    std::int32_t triangleCount;
    std::int32_t vertexCount;
    Vector3 inf;
    Vector3 sup;
    std::uint32_t reserved[2];
};

struct PlaneSectorStruct {
    std::int32_t type;
    float value;
    std::int32_t leftIsWorldSector;
    std::int32_t rightIsWorldSector;
    float leftValue;
    float rightValue;
};

static_assert(sizeof(WorldStruct) == kWorldStructSize, "the world struct is 16 words");
static_assert(sizeof(WorldSectorStruct) == kWorldSectorStructSize, "the sector struct is 11 words");
static_assert(sizeof(PlaneSectorStruct) == kPlaneSectorStructSize, "the plane struct is 6 words");

// Bytes of one vertex's arrays in a sector chunk: position, packed normal, prelit colour and the
// texture sets.
std::uint32_t WorldVertexSize(std::uint32_t format, std::int32_t texCoordSetCount);
// The texture-set count a format word gives: bits 16-23, else 2 with the second-set flag, else 1
// with the textured flag.
std::int32_t WorldTexCoordSetCount(std::uint32_t format);

}  // namespace ox
