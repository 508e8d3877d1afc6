#pragma once
// The per-particle vertex writers of the Direct3D 9 particle batches: one specialised writer for each
// layout, chosen once when the batch is made, so that the loops over particles test no flags.
//
// Vertices hold, in order: position, normal (with normals), point size (point sprites with a size per
// particle), diffuse colour (prelit), one texture-coordinate pair (textured). Quad corners go
// p - sR - sU, p + sR - sU, p + sR + sU, p - sR + sU with texture coordinates (u0, v1), (u1, v1),
// (u1, v0), (u0, v0), so that a texture stands upright when R points right and U up on screen.

#include <cstdint>

#include "engine/core/vector_types.h"
#include "engine/world/particle_batch.h"

namespace ox {

// The two axes of every quad: the camera's right and up (or the constant matrix's), turned by the
// constant rotation.
struct ParticleQuadAxes {
    Vector3 right;
    Vector3 up;
};

struct ParticleVertexTarget {
    std::uint8_t* vertices;
    std::uint32_t stride;
    std::uint32_t normalOffset;
    std::uint32_t pointSizeOffset;
    std::uint32_t colourOffset;
    std::uint32_t texCoordOffset;
    ParticleQuadAxes axes;
};

// The writers for the normalised flags: four vertices a particle for quads, one for point sprites
// (per-particle size only where the device takes a size per vertex).
ParticleInstancers ParticleChooseQuadInstancers(std::uint32_t flags);
ParticleInstancers ParticleChoosePointInstancers(std::uint32_t flags);

}  // namespace ox
