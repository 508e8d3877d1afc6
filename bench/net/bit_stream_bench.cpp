// Bit-stream throughput for the most frequent game message: a time-stamped vehicle motion with
// velocities (header, vehicle index, two controls, position, orientation, flag, two velocities).
#include "net/bit_stream.h"

#include <benchmark/benchmark.h>

namespace {

// The field order and widths here are matched by hand in BM_ReadMotionMessage, so a change to one
// needs the same change in the other. The leading id, stamp and second id take 1 + 4 + 1 = 6
// bytes.
void WriteMotion(gd::CBitStream& stream, uint32_t stamp, float seed)
{
    stream.WriteUInt8(23);
    stream.WriteUInt32(stamp);
    stream.WriteUInt8(56);
    stream.WriteCompressedUInt8(7);
    for (int i = 0; i < 2 + 3 + 4; ++i) {
        stream.WriteFloat(seed + static_cast<float>(i));
    }
    stream.WriteBool(true);
    for (int i = 0; i < 6; ++i) {
        stream.WriteFloat(seed - static_cast<float>(i));
    }
}

void BM_WriteMotionMessage(benchmark::State& state)
{
    // The stamp grows with each message, so no two successive iterations write the same bytes; the
    // stream is built inside the loop, so its construction and destruction are timed too.
    uint32_t stamp = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        gd::CBitStream stream;
        WriteMotion(stream, ++stamp, 1.5f);
        benchmark::DoNotOptimize(stream.Data());
        bytes += stream.BytesUsed();
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteMotionMessage);

void BM_ReadMotionMessage(benchmark::State& state)
{
    gd::CBitStream source;
    WriteMotion(source, 1234, 1.5f);
    int64_t bytes = 0;
    for (auto _ : state) {
        auto stream = gd::CBitStream::CBitStreamFromData(source.Data(), source.BytesUsed(), false);
        // Jumps over the 6-byte header, 48 bits, to land on the compressed vehicle index.
        stream.SkipBits(6 * 8);
        uint8_t vehicle = 0;
        float value = 0;
        bool ok = stream.ReadCompressedUInt8(&vehicle);
        for (int i = 0; i < 9; ++i) {
            // The &= does not short-circuit, so a failed read never shortens the work of an
            // iteration.
            ok &= stream.ReadFloat(&value);
        }
        bool velocities = false;
        ok &= stream.ReadBool(&velocities);
        for (int i = 0; i < 6; ++i) {
            ok &= stream.ReadFloat(&value);
        }
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(value);
        bytes += source.BytesUsed();
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadMotionMessage);

}  // namespace
