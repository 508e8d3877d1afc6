#pragma once
// The import file, little-endian and without a header: the triangle count T and the vertex count V
// (int32 each), T triangles of 5 words (material index, three vertex indices, user data), V
// vertices of 27 words (position, normal, colour, eight texture-coordinate sets, two working
// words, material index, user data), then the material list as an engine chunk. User-data words
// are pointer-sized in memory and 32 bits in the file: written as their low word, cleared on
// reading. The reader trusts no count: records are read in blocks and the arrays grow only by
// what has been read, so a lying count ends in a short read, never in a large allocation.

#include "engine/core/stream.h"
#include "engine/worldbuilder/world_import.h"

namespace ox {

constexpr std::uint32_t kImportTriangleFileSize = 20;
constexpr std::uint32_t kImportVertexFileSize = 108;

// The import, or null when the file cannot be opened or written.
WorldImport* WorldImportWrite(WorldImport* import, const char* path);
WorldImport* WorldImportStreamWrite(WorldImport* import, Stream* stream);
// A new import, or null with the error recorded: the file cannot be opened, a count is negative,
// the data ends early or memory runs out.
WorldImport* WorldImportRead(const char* path);
WorldImport* WorldImportStreamRead(Stream* stream);

}  // namespace ox
