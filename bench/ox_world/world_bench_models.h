#pragma once
// The engine on the null video back end with the scene-object, particle batch and particles modules
// attached, and the flat grid models the world benchmarks build and read.

#include <cstdint>

namespace ox {
struct Geometry;
}

namespace bench {

// Starts the engine at the first call; false when it did not start.
bool StartWorldEngine();

// A geometry of columns × rows quads in the x-z plane, two triangles each, with one material and
// the given format flags; its meshes are built by the unlock.
ox::Geometry* MakeGridGeometry(std::int32_t columns, std::int32_t rows, std::uint32_t flags);

}  // namespace bench
