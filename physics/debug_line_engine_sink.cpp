// Stand-in until the engine's immediate-mode 3-D lines land; replaced by drawing through them.
#include "physics/debug_line_engine_sink.h"

namespace gd {

void DrawDebugLineThroughEngine(const Vec3& /*from*/, const Vec3& /*to*/, std::uint32_t /*argb*/) {}

}  // namespace gd
