#pragma once
// Writers and readers run against memory streams, for tests that check or break the bytes between.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/memory.h"
#include "engine/core/stream.h"

namespace ox::test {

using Bytes = std::vector<std::uint8_t>;

// Overwrites the little-endian word at a byte offset, to break a written chunk.
inline void Put(Bytes* bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(&(*bytes)[at], &value, 4);
}

// The bytes a writer puts into a memory stream; empty when it fails.
template <typename Writer> Bytes WriteBytes(Writer writer)
{
    StreamMemory memory{nullptr, 0};
    Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessWrite, &memory);
    const bool written = writer(stream);
    StreamClose(stream, &memory);
    Bytes bytes;
    if (written) {
        bytes.assign(memory.buffer, memory.buffer + memory.length);
    }
    MemoryFree(memory.buffer);
    return bytes;
}

// Runs the reader on the bytes as a memory stream.
template <typename Reader> auto ReadBytes(const Bytes& bytes, Reader reader)
{
    StreamMemory memory{const_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())};
    Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessRead, &memory);
    auto result = reader(stream);
    StreamClose(stream, nullptr);
    return result;
}

}  // namespace ox::test
