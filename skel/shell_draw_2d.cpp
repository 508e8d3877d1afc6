/*
 * Draws a textured quad through the engine's device record and rotates 2D vectors in place. The
 * two functions share no state; the quad needs a running engine instance, the rotation only its
 * arguments.
 */
#include "skel/shell_draw_2d.h"

#include "skel/shell_immediate_2d.h"

#include "engine/core/engine_instance.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/texture.h"
#include "engine/core/vector_types.h"
#include "engine/d3d9/d3d9_engine_render_states.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr std::uintptr_t kAddressClamp = 3;
constexpr std::uintptr_t kShadeGouraud = 2;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

constexpr float kQuarterTurn = 1.5707964f;
constexpr float kHalfTurn = 3.1415927f;
constexpr float kThreeQuarterTurns = 4.712389f;
constexpr float kWholeTurn = 6.2831855f;

}  // namespace

void DrawQuad2D(const ox::Vector2& p0, const ox::Vector2& p1, const ox::Vector2& p2, const ox::Vector2& p3,
                ox::Texture* texture, float reciprocalZ)
{
    if (!texture) {
        return;
    }
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    device.setRenderState(ox::kEngineStateTextureRaster, texture->raster);
    device.setRenderState(ox::kEngineStateTextureAddress, ShellRenderStateValue(kAddressClamp));
    device.setRenderState(ox::kEngineStateShadeMode, ShellRenderStateValue(kShadeGouraud));
    // All four corners lie at the device's near depth.
    const float z = device.zBufferNear;
    // Strip order, not around the outline: the triangles are p0 p1 p2 and p1 p2 p3, so p2 must lie
    // across from p0 and p3 across from p1.
    ox::Immediate2DVertex strip[] = {
        {p0.x, p0.y, z, reciprocalZ, kOpaqueWhite, 0.0f, 1.0f},
        {p1.x, p1.y, z, reciprocalZ, kOpaqueWhite, 1.0f, 1.0f},
        {p2.x, p2.y, z, reciprocalZ, kOpaqueWhite, 0.0f, 0.0f},
        {p3.x, p3.y, z, reciprocalZ, kOpaqueWhite, 1.0f, 0.0f},
    };
    device.immediate2DRenderPrimitive(ox::kPrimitiveTriangleStrip, strip, 4);
}

float RotateVector2D(float* x, float* y, float angle)
{
    // A float cannot hold these angles exactly, so cos would give a tiny value instead of 0. The
    // comparison is exact and catches only these constants: (1, 0) by a quarter turn gives exactly
    // (0, 1).
    const float c = angle == kQuarterTurn || angle == kThreeQuarterTurns ? 0.0f : std::cos(angle);
    const float s = angle == 0.0f || angle == kHalfTurn || angle == kWholeTurn ? 0.0f : std::sin(angle);
    // Both results are computed before either is stored, because each needs the old x and y.
    const float rotatedX = c * *x - s * *y;
    const float rotatedY = s * *x + c * *y;
    *x = rotatedX;
    *y = rotatedY;
    return rotatedY;
}
