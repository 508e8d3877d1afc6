/*
 * Turns requests for debug lines into calls of one shared sink, packing colours on the way. The
 * sink starts as the engine's drawing and is never null, so the drawing functions call it
 * unchecked.
 */
#include "physics/debug_lines.h"

#include "physics/debug_line_engine_sink.h"
#include "platform/crt/random.h"

namespace gd {

namespace {

DebugLineSink g_sink = &DrawDebugLineThroughEngine;
constexpr float kTracerLength = 6.0f;
const SgdRGBA kTracerColour(255, 255, 255, 192);

}  // namespace

DebugLineSink SetDebugLineSink(DebugLineSink sink)
{
    const DebugLineSink previous = g_sink;
    g_sink = sink ? sink : &DrawDebugLineThroughEngine;
    return previous;
}

std::uint32_t PackLineColour(const SgdRGBA& colour)
{
    // Each channel is widened before its shift, keeping a high alpha out of the sign bit; the
    // tracer colour packs to 0xC0FFFFFF.
    return std::uint32_t(colour.a) << 24 | std::uint32_t(colour.r) << 16 | std::uint32_t(colour.g) << 8 |
           std::uint32_t(colour.b);
}

void DrawLine3D(const Vec3& from, const Vec3& to)
{
    g_sink(from, to, kDebugLineWhite);
}

void DrawColouredLine3D(const Vec3& from, const Vec3& to, const SgdRGBA& colour)
{
    g_sink(from, to, PackLineColour(colour));
}

void DrawTracerSegment(const Vec3& origin, const Vec3& target)
{
    const Vec3 line = target - origin;
    if (line.IsZero()) {
        return;
    }
    float length = line.Length();
    const Vec3 direction = line.Normalised();
    if (length < kTracerLength) {
        length = kTracerLength;
    }
    // rand() never exceeds 32767, so every longer line draws as one of 32768 pieces as well.
    const int wholeLength = length < float(crt::kRandMax) ? static_cast<int>(length) : crt::kRandMax;
    // The piece may run past the target: a line of 100 can start at 100 and end at 106, and one of
    // 2 counts as 6.
    const int start = crt::Random() % (wholeLength + 1);
    DrawColouredLine3D(origin + direction * static_cast<float>(start),
                       origin + direction * (static_cast<float>(start) + kTracerLength), kTracerColour);
}

}  // namespace gd
