// The import file: what is written reads back the same, user data apart, and a broken file - a
// negative or lying count, data that ends early - is refused without a large allocation or a leak.

#include <cstring>
#include <vector>

#include "builder_fixture.h"
#include "engine/worldbuilder/world_import_file.h"

namespace ox::test {
namespace {

// Returns a copy of the bytes the writer produced, or an empty vector when the writer returned
// null.
std::vector<std::uint8_t> ImportBytes(WorldImport* import)
{
    StreamMemory block{nullptr, 0};
    Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessWrite, &block);
    const bool written = WorldImportStreamWrite(import, stream) != nullptr;
    // Closing hands the written buffer and its length to the block, so the copy below has to wait
    // for it.
    StreamClose(stream, &block);
    std::vector<std::uint8_t> bytes;
    if (written) {
        bytes.assign(block.buffer, block.buffer + block.length);
    }
    // The buffer outlives the stream and is freed here, after a failed write too.
    MemoryFree(block.buffer);
    return bytes;
}

WorldImport* ReadImport(const std::vector<std::uint8_t>& bytes)
{
    StreamMemory block{const_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())};
    Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessRead, &block);
    WorldImport* import = WorldImportStreamRead(stream);
    StreamClose(stream, nullptr);
    return import;
}

// Overwrites four bytes in the host's byte order without a bounds check, so at + 4 must not pass
// the end of the bytes.
void SetCount(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

TEST_F(BuilderTest, ImportFileReadsBackWhatWasWrittenWithUserDataCleared)
{
    WorldImport* import = MakeSoupImport(5, 11);
    int word = 0;
    import->vertices[2].userData = &word;
    import->triangles[1].userData = &word;
    import->vertices[3].materialIndex = 2;
    const std::vector<std::uint8_t> bytes = ImportBytes(import);
    ASSERT_EQ(bytes.size() % 4, 0u);
    // The 8 bytes are the triangle and vertex counts, four bytes each; the file has to be longer
    // than these and the records because the materials are stored too.
    EXPECT_GT(bytes.size(), 8u + 5 * kImportTriangleFileSize + 15 * kImportVertexFileSize);
    WorldImport* read = ReadImport(bytes);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->triangleCount, 5);
    ASSERT_EQ(read->vertexCount, 15);
    EXPECT_EQ(read->materials.count, 3);
    EXPECT_EQ(read->vertices[2].userData, nullptr);
    EXPECT_EQ(read->triangles[1].userData, nullptr);
    for (std::int32_t i = 0; i < 15; ++i) {
        // Compares the bytes in front of userData, since that pointer differs by design on vertex
        // 2.
        EXPECT_EQ(std::memcmp(&read->vertices[i], &import->vertices[i], offsetof(WorldImportVertex, userData)), 0);
    }
    for (std::int32_t t = 0; t < 5; ++t) {
        EXPECT_EQ(read->triangles[t].materialIndex, import->triangles[t].materialIndex);
        EXPECT_EQ(std::memcmp(read->triangles[t].vertexIndex, import->triangles[t].vertexIndex, 12), 0);
    }
    import->vertices[2].userData = nullptr;
    import->triangles[1].userData = nullptr;
    // With the source's pointers cleared again, both records must write the same bytes, which also
    // covers the materials.
    EXPECT_EQ(ImportBytes(read), ImportBytes(import));
    WorldImportDestroy(read);
    WorldImportDestroy(import);
}

TEST_F(BuilderTest, ImportFileWithABadCountOrCutShortIsRefused)
{
    WorldImport* import = MakeSoupImport(3, 5);
    const std::vector<std::uint8_t> bytes = ImportBytes(import);
    WorldImportDestroy(import);
    struct Case {
        const char* name;
        std::int32_t triangles;
        std::int32_t vertices;
        std::uint32_t error;
    };
    // The file holds 3 triangles and 9 vertices, so claiming 10 vertices makes the reader run out
    // of data, while a negative count is refused for its value.
    const Case cases[] = {{"negative triangles", -1, 9, kErrorInvalidValue},
                          {"negative vertices", 3, -9, kErrorInvalidValue},
                          {"most triangles", 0x7FFFFFFF, 9, kErrorEndOfStream},
                          {"most vertices", 3, 0x7FFFFFFF, kErrorEndOfStream},
                          {"one vertex too many", 3, 10, kErrorEndOfStream},
                          {"lowest count", INT32_MIN, INT32_MIN, kErrorInvalidValue}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> broken = bytes;
        SetCount(broken, 0, c.triangles);
        SetCount(broken, 4, c.vertices);
        // The high-water mark starts afresh for each case. Allocating for a count of 0x7FFFFFFF
        // would take about 2 GB or more, far over the 256 KB allowed below.
        Memory().largest = 0;
        const std::int64_t before = BuilderBlocks();
        EXPECT_EQ(ReadImport(broken), nullptr) << c.name;
        EXPECT_EQ(TakeError().code, c.error) << c.name;
        EXPECT_LT(Memory().largest, 256u * 1024u) << c.name;
        EXPECT_EQ(BuilderBlocks(), before) << c.name;
    }
    // Stops one short of the full size, as the whole file would read back. Which error is raised
    // is left open.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        const std::int64_t before = BuilderBlocks();
        EXPECT_EQ(ReadImport(cut), nullptr) << "cut at " << length;
        EXPECT_NE(TakeError().code, kErrorNone) << "cut at " << length;
        EXPECT_EQ(BuilderBlocks(), before) << "cut at " << length;
    }
}

}  // namespace
}  // namespace ox::test
