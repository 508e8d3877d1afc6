#include "physics/debug_lines.h"

#include "physics/debug_line_engine_sink.h"

namespace gd {

namespace {

DebugLineSink g_sink = &DrawDebugLineThroughEngine;

}  // namespace

DebugLineSink SetDebugLineSink(DebugLineSink sink)
{
    const DebugLineSink previous = g_sink;
    g_sink = sink ? sink : &DrawDebugLineThroughEngine;
    return previous;
}

std::uint32_t PackLineColour(const SgdRGBA& colour)
{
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

}  // namespace gd
