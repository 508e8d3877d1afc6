// A large chunked file read chunk by chunk through a named-file Stream (the file-system manager's
// file functions underneath), against plain fread of the same bytes in the same pieces.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/chunk.h"
#include "engine/core/stream.h"
#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_file_system.h"

namespace {

// Writes one file of equal chunks to a temp folder, then times reading it through the engine's
// stream and through the C library. File makes the folder, the file and the default file system on
// first use, and both benchmarks share them. Each pass opens, reads to the end and closes the
// file, so opening and closing are timed too.
constexpr std::uint32_t kChunkBody = 4096;
constexpr std::uint32_t kChunkCount = 4096;  // 16 MB of bodies

// The temp folder, the chunked file in it and a file system serving it, made once.
struct ChunkedFile {
    std::string folder;
    std::string path;

    ChunkedFile()
    {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "stream_bench_XXXXXX").string();
        folder = ::mkdtemp(pattern.data()) ? pattern + "/" : std::string();
        path = folder + "chunks.bin";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const std::vector<std::uint8_t> body(kChunkBody, 0x5A);
        for (std::uint32_t i = 0; i < kChunkCount; ++i) {
            // Three 32-bit words, 12 bytes, precede each body. The second is the body's size,
            // which both readers use as the length of their next read.
            const std::uint32_t header[3] = {1, kChunkBody, 0x1C02002D};
            std::fwrite(header, sizeof header, 1, file);
            std::fwrite(body.data(), body.size(), 1, file);
        }
        std::fclose(file);
        ox::FileSystemManagerOpen(-1);
        ox::FileSystem* fileSystem = ox::PosixFileSystemCreate(4, folder.c_str(), "bench");
        ox::FileSystemManagerRegister(fileSystem);
        ox::FileSystemManagerSetDefault(fileSystem);
    }

    ~ChunkedFile()
    {
        // The manager is closed before the folder it serves files from is deleted.
        ox::FileSystemManagerClose();
        std::filesystem::remove_all(folder);
    }
};

const ChunkedFile& File()
{
    static const ChunkedFile file;
    return file;
}

void ReadThroughStream(benchmark::State& state)
{
    // Called for its effect alone: the bare file name below resolves only once the default file
    // system is registered.
    File();
    std::vector<std::uint8_t> body(kChunkBody);
    for (auto _ : state) {
        ox::Stream stream;
        ox::StreamInitialize(&stream, 0, ox::kStreamTypeFileName, ox::kStreamAccessRead, "chunks.bin");
        std::uint32_t size = 0;
        // The loop ends when no further header can be read. Every size written equals kChunkBody,
        // so a body always fits the buffer.
        while (ox::StreamReadChunkHeaderInfo(&stream, nullptr, &size, nullptr, nullptr)) {
            ox::StreamRead(&stream, body.data(), size);
        }
        ox::StreamClose(&stream, nullptr);
        benchmark::DoNotOptimize(body.data());
    }
    // Headers count as well: 4096 chunks of 4108 bytes make 16,826,368 bytes a pass.
    state.SetBytesProcessed(state.iterations() * kChunkCount * (kChunkBody + 12));
}

void ReadThroughFread(benchmark::State& state)
{
    const std::string& path = File().path;
    std::vector<std::uint8_t> body(kChunkBody);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::uint32_t header[3];
        while (std::fread(header, sizeof header, 1, file) == 1) {
            std::fread(body.data(), 1, header[1], file);
        }
        std::fclose(file);
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(state.iterations() * kChunkCount * (kChunkBody + 12));
}

BENCHMARK(ReadThroughStream)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadThroughFread)->Unit(benchmark::kMillisecond);

}  // namespace
