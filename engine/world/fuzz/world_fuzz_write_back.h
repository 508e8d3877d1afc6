#pragma once
// How the world fuzz targets write back whatever they read: into a growing memory stream that is
// freed again, and, where the writer was measured first, with the written length held to the measure.

#include <cstdint>
#include <cstdlib>

#include "engine/core/memory.h"
#include "engine/core/stream.h"

namespace fuzz {

template <typename Writer> void WriteBack(Writer writer)
{
    ox::StreamMemory memory{nullptr, 0};
    if (ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, &memory)) {
        writer(stream);
        ox::StreamClose(stream, &memory);
        ox::MemoryFree(memory.buffer);
    }
}

// The writer answers whether it wrote; a write that did not give as many bytes as the measure said
// is a fault the fuzzer must see.
template <typename Writer> void WriteBackMeasured(std::int32_t size, Writer writer)
{
    ox::StreamMemory memory{nullptr, 0};
    ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, &memory);
    if (!stream) {
        return;
    }
    const bool written = writer(stream);
    ox::StreamClose(stream, &memory);
    if (written && memory.length != static_cast<std::uint32_t>(size)) {
        std::abort();
    }
    ox::MemoryFree(memory.buffer);
}

}  // namespace fuzz
