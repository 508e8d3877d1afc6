/*
 * Saves an import to a stream and restores it, converting records to and from fixed runs of 32-bit
 * words. Small functions convert one triangle or vertex, and two templates apply them to a whole
 * array, the writer record by record and the reader in blocks. Triangles, vertices and materials
 * follow each other in one chained condition, so the first failure stops the rest. The path
 * versions open a stream around the stream versions. Indices are stored as they are read;
 * WorldImportIndicesValid checks them when a build starts.
 */
#include "engine/worldbuilder/world_import_file.h"

#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/stream_typed.h"
#include "engine/world/world_ids.h"
#include "engine/worldbuilder/world_builder_ids.h"

namespace ox {

namespace {

constexpr std::int32_t kTriangleWords = 5;
// Position and normal take 3 words each, the colour 1, the eight texture sets 16, the working
// words 2, the material index and user data 1 each: 3 + 3 + 1 + 16 + 2 + 1 + 1 = 27.
constexpr std::int32_t kVertexWords = 27;
// Records read at a time: the arrays never grow past what the file has shown it holds.
constexpr std::int32_t kRecordsABlock = 256;

// Where pointers have 64 bits the upper half is lost, so the word cannot be turned back into a
// pointer. That is why both readers store null user data.
std::uint32_t WordOf(const void* pointer)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

void TriangleToWords(const WorldImportTriangle& triangle, std::uint32_t* words)
{
    std::memcpy(words, &triangle.materialIndex, 4);
    std::memcpy(words + 1, triangle.vertexIndex, 12);
    words[4] = WordOf(triangle.userData);
}

void WordsToTriangle(const std::uint32_t* words, WorldImportTriangle* triangle)
{
    std::memcpy(&triangle->materialIndex, words, 4);
    std::memcpy(triangle->vertexIndex, words + 1, 12);
    triangle->userData = nullptr;
}

// The first 26 words of a vertex lie in memory as in the file; the user data follows.
constexpr std::size_t kVertexPlainBytes = (kVertexWords - 1) * 4;
// Vertices are copied as one run of 26 * 4 = 104 bytes, the material index being bytes 100 to 103.
// Adding or moving a field ahead of it stops the compilation here instead of silently changing the
// file layout.
static_assert(offsetof(WorldImportVertex, userData) >= kVertexPlainBytes, "the plain words come first");
static_assert(offsetof(WorldImportVertex, materialIndex) == kVertexPlainBytes - 4, "the material word is word 25");

void VertexToWords(const WorldImportVertex& vertex, std::uint32_t* words)
{
    std::memcpy(words, &vertex, kVertexPlainBytes);
    words[kVertexWords - 1] = WordOf(vertex.userData);
}

void WordsToVertex(const std::uint32_t* words, WorldImportVertex* vertex)
{
    std::memcpy(static_cast<void*>(vertex), words, kVertexPlainBytes);
    vertex->userData = nullptr;
}

template <typename Record, typename Convert>
bool WriteRecords(Stream* stream, const Record* records, std::int32_t count, std::int32_t words, Convert convert)
{
    // Sized for the vertex, the wider record; a triangle fills 5 of the 27 words and only those
    // are written.
    std::uint32_t buffer[kVertexWords];
    for (std::int32_t i = 0; i < count; ++i) {
        convert(records[i], buffer);
        if (!StreamWriteInt32(stream, buffer, static_cast<std::uint32_t>(words) * 4)) {
            return false;
        }
    }
    return true;
}

// Reads count records a block at a time, growing the import's array by each block read.
template <typename Grow, typename Store>
bool ReadRecords(Stream* stream, std::int32_t count, std::int32_t words, Grow grow, Store store)
{
    // Room for a full block of the wider record, 256 * 27 * 4 = 27,648 bytes, on the stack.
    std::uint32_t buffer[kRecordsABlock * kVertexWords];
    for (std::int32_t done = 0; done < count;) {
        // A count of 600 is read as blocks of 256, 256 and 88.
        const std::int32_t block = count - done < kRecordsABlock ? count - done : kRecordsABlock;
        // The data is read before the array grows, so a short read adds no records for its block.
        // A block holds at most 256 * 27 = 6,912 words, which keeps the size product small
        // whatever the file claims.
        if (!StreamReadInt32(stream, buffer, static_cast<std::uint32_t>(block * words) * 4) || !grow(block)) {
            return false;
        }
        for (std::int32_t i = 0; i < block; ++i) {
            // The index counts from the start of the whole array. Growing may have moved that
            // array, so the store functions fetch its address from the import each time.
            store(done + i, buffer + i * words);
        }
        done += block;
    }
    return true;
}

}  // namespace

WorldImport* WorldImportStreamWrite(WorldImport* import, Stream* stream)
{
    if (!import || !stream) {
        ErrorReport(kPluginIdWorldBuilder, kErrorInvalidArgument);
        return nullptr;
    }
    // Triangles come first; the reader takes counts[0] and counts[1] in the same order.
    const std::int32_t counts[2] = {import->triangleCount, import->vertexCount};
    const bool written =
        StreamWriteInt32(stream, counts, sizeof(counts)) &&
        WriteRecords(stream, import->triangles, import->triangleCount, kTriangleWords, &TriangleToWords) &&
        WriteRecords(stream, import->vertices, import->vertexCount, kVertexWords, &VertexToWords) &&
        MaterialListStreamWrite(&import->materials, stream);
    return written ? import : nullptr;
}

WorldImport* WorldImportStreamRead(Stream* stream)
{
    std::int32_t counts[2] = {0, 0};
    if (!StreamReadInt32(stream, counts, sizeof(counts))) {
        return nullptr;
    }
    if (counts[0] < 0 || counts[1] < 0) {
        ErrorReport(kPluginIdWorldBuilder, kErrorInvalidValue);
        return nullptr;
    }
    WorldImport* import = WorldImportCreate();
    if (!import) {
        return nullptr;
    }
    const bool read =
        ReadRecords(
            stream, counts[0], kTriangleWords,
            [import](std::int32_t block) { return WorldImportAddTriangles(import, block) != nullptr; },
            [import](std::int32_t i, const std::uint32_t* words) { WordsToTriangle(words, &import->triangles[i]); }) &&
        ReadRecords(
            stream, counts[1], kVertexWords,
            [import](std::int32_t block) { return WorldImportAddVertices(import, block) != nullptr; },
            [import](std::int32_t i, const std::uint32_t* words) { WordsToVertex(words, &import->vertices[i]); }) &&
        StreamFindChunk(stream, kChunkMaterialList, nullptr, nullptr) &&
        MaterialListStreamRead(stream, &import->materials);
    if (!read) {
        // The import's counts cover only records really added, so it can be destroyed whole after
        // a failure at any step.
        WorldImportDestroy(import);
        return nullptr;
    }
    return import;
}

WorldImport* WorldImportWrite(WorldImport* import, const char* path)
{
    Stream* stream = StreamOpen(kStreamTypeFileName, kStreamAccessWrite, path);
    if (!stream) {
        return nullptr;
    }
    WorldImport* written = WorldImportStreamWrite(import, stream);
    // The stream is closed after a failed write too, with the answer kept aside until then.
    StreamClose(stream, nullptr);
    return written;
}

WorldImport* WorldImportRead(const char* path)
{
    Stream* stream = StreamOpen(kStreamTypeFileName, kStreamAccessRead, path);
    if (!stream) {
        return nullptr;
    }
    WorldImport* import = WorldImportStreamRead(stream);
    StreamClose(stream, nullptr);
    return import;
}

}  // namespace ox
