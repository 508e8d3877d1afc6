/*
 * Hands a line to the engine as two world-space vertices: it checks that the engine has started,
 * unbinds the texture, transforms the ends and renders them as one line list.
 */
#include "physics/debug_line_engine_sink.h"

#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/immediate_3d.h"

namespace gd {

namespace {

constexpr std::int32_t kPrimitiveLineList = 1;

ox::Immediate3DVertex LineEnd(const Vec3& point, std::uint32_t argb)
{
    // Only the point and colour vary; the other five fields stay zero.
    return ox::Immediate3DVertex{point.x, point.y, point.z, 0.0f, 0.0f, 0.0f, argb, 0.0f, 0.0f};
}

}  // namespace

void DrawDebugLineThroughEngine(const Vec3& from, const Vec3& to, std::uint32_t argb)
{
    if (ox::engineInstance == nullptr || ox::engineInstance->state != ox::kEngineStateStarted) {
        return;
    }
    // A texture left bound by earlier drawing would tint the line.
    ox::engineInstance->deviceRecord.setRenderState(ox::kEngineStateTextureRaster, nullptr);
    ox::Immediate3DVertex ends[2] = {LineEnd(from, argb), LineEnd(to, argb)};
    // Rendering and the closing call follow only a transform that answered non-null.
    if (ox::Immediate3DTransform(ends, 2, nullptr, 0) != nullptr) {
        ox::Immediate3DRenderPrimitive(kPrimitiveLineList);
        ox::Immediate3DEnd();
    }
}

}  // namespace gd
