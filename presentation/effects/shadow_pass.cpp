/*
 * Sets up the render states that count shadow volumes into the stencil buffer, then darkens the
 * counted pixels with one blended quad. The volumes have to be drawn twice, once after
 * ShadowBeginStencilPass and once after ShadowSecondStencilPass, before ShadowDrawScreenQuad ends
 * the sequence. The quad's colour is written only by ShadowInitScreenQuad, so that has to run once
 * beforehand. The light is merely stored here for the silhouette builder to fetch.
 */
#include "presentation/effects/shadow_pass.h"

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/raster.h"

#include <cstdint>

namespace gd {

namespace {

// Values the device takes for the pass's states.
enum : std::uintptr_t {
    kCullClockwise = 2,
    kCullCounterClockwise = 3,
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSourceAlpha = 5,
    kBlendInverseSourceAlpha = 6,
    kStencilKeep = 1,
    kStencilIncrementWrapping = 7,
    kStencilDecrementWrapping = 8,
    kStencilLess = 2,
    kStencilAlways = 8,
};

// Without a raster the screen is taken at the game's default size.
constexpr float kDefaultScreenWidth = 1024.0f;
constexpr float kDefaultScreenHeight = 768.0f;

ox::Light* g_pLight = nullptr;
ox::Immediate2DVertex g_quad[4];

// The value travels in the pointer argument itself, not as an address. Without a device function
// the call does nothing.
void SetState(ox::EngineRenderState state, std::uintptr_t value)
{
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    if (device.setRenderState) {
        device.setRenderState(state, reinterpret_cast<void*>(value));
    }
}

}  // namespace

void ShadowInitScreenQuad()
{
    for (ox::Immediate2DVertex& vertex : g_quad) {
        vertex = ox::Immediate2DVertex{};
        vertex.colour = kShadowQuadColour;
    }
}

void ShadowSetLight(ox::Light* light)
{
    g_pLight = light;
}

ox::Light* ShadowGetLight()
{
    return g_pLight;
}

void ShadowBeginStencilPass()
{
    SetState(ox::kEngineStateCullMode, kCullCounterClockwise);
    // The volumes must not write depth, or the second pass would be tested against the first
    // pass's faces instead of the scene.
    SetState(ox::kEngineStateZWriteEnable, 0);
    SetState(ox::kEngineStateVertexAlphaEnable, 1);
    // Zero times the volume plus one times the scene: the colour stays as it is.
    SetState(ox::kEngineStateSourceBlend, kBlendZero);
    SetState(ox::kEngineStateDestinationBlend, kBlendOne);
    SetState(ox::kEngineStateStencilEnable, 1);
    SetState(ox::kEngineStateStencilPass, kStencilKeep);
    // Wrapping lets the two passes cancel in either order: in eight bits 0 counted down is 255 and
    // one count up returns it to 0, where a clamped count would end at 1.
    SetState(ox::kEngineStateStencilZFail, kStencilIncrementWrapping);
    SetState(ox::kEngineStateStencilFunction, kStencilAlways);
}

void ShadowSecondStencilPass()
{
    SetState(ox::kEngineStateCullMode, kCullClockwise);
    SetState(ox::kEngineStateStencilZFail, kStencilDecrementWrapping);
}

void ShadowDrawScreenQuad(ox::Camera* camera)
{
    // With the device's reference 0 this passes wherever the count is not zero.
    SetState(ox::kEngineStateStencilFunction, kStencilLess);
    SetState(ox::kEngineStateSourceBlend, kBlendSourceAlpha);
    SetState(ox::kEngineStateDestinationBlend, kBlendInverseSourceAlpha);
    SetState(ox::kEngineStateZTestEnable, 0);
    SetState(ox::kEngineStateFogEnable, 0);
    SetState(ox::kEngineStateStencilZFail, kStencilKeep);
    // The quad covers the camera's whole raster, whatever size the screen was set to.
    const ox::Raster* screen = camera ? camera->frameBuffer : nullptr;
    const float width = screen ? static_cast<float>(screen->width) : kDefaultScreenWidth;
    const float height = screen ? static_cast<float>(screen->height) : kDefaultScreenHeight;
    // Keeps the division below away from zero: no camera or a near plane of 0 gives 1, while 0.5
    // gives a reciprocal w of 2.
    const float nearClip = camera && camera->nearPlane > 0.0f ? camera->nearPlane : 1.0f;
    // The strip starts top left, bottom left, top right, which is counter-clockwise on the screen,
    // the winding that the cull mode of the second pass lets through.
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, height}, {width, 0.0f}, {width, height}};
    for (int i = 0; i < 4; ++i) {
        g_quad[i].x = corners[i][0];
        g_quad[i].y = corners[i][1];
        g_quad[i].z = nearClip;
        g_quad[i].reciprocalW = 1.0f / nearClip;
    }
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    if (device.immediate2DRenderPrimitive) {
        device.immediate2DRenderPrimitive(ox::kPrimitiveTriangleStrip, g_quad, 4);
    }
    SetState(ox::kEngineStateZWriteEnable, 1);
    SetState(ox::kEngineStateStencilEnable, 0);
    SetState(ox::kEngineStateZTestEnable, 1);
    SetState(ox::kEngineStateFogEnable, 1);
}

}  // namespace gd
