/*
 * Draws the engine logo as a textured, alpha-blended quad over the camera's frame buffer. It first
 * checks that the logo, the frame buffer and the driver functions exist and that the logo fits;
 * otherwise it returns without touching any state. It then saves the render states it is about to
 * disturb, sets its own, draws one triangle fan and puts the saved values back, so that the
 * caller's rendering state survives.
 */
#include <cstdint>

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/raster.h"
#include "engine/core/texture_logo.h"

namespace ox {

namespace {

// Engine render-state codes and values of the device record's set and get functions.
enum LogoRenderState : std::int32_t {
    kStateTextureRaster = 1,
    kStateTextureAddress = 2,
    kStateTextureAddressU = 3,
    kStateTextureAddressV = 4,
    kStateDepthTest = 6,
    kStateDepthWrite = 8,
    kStateTextureFilter = 9,
    kStateSourceBlend = 10,
    kStateDestinationBlend = 11,
    kStateVertexAlpha = 12,
    kStateCullMode = 20,
};
constexpr std::intptr_t kFilterLinear = 2;
constexpr std::intptr_t kCullNone = 1;
constexpr std::intptr_t kAddressWrap = 1;

// Saved, and restored, in this order.
constexpr std::int32_t kSavedStates[] = {
    kStateDepthTest,     kStateDepthWrite,    kStateVertexAlpha, kStateSourceBlend,     kStateDestinationBlend,
    kStateTextureRaster, kStateTextureFilter, kStateCullMode,    kStateTextureAddressU, kStateTextureAddressV};
constexpr int kSavedStateCount = sizeof kSavedStates / sizeof kSavedStates[0];

// The logo keeps 16 pixels from the left edge, 24 from the bottom and 48 in all from the top.
constexpr std::int32_t kLogoLeftMargin = 16;
constexpr std::int32_t kLogoBottomMargin = 24;
constexpr std::int32_t kLogoVerticalMargins = 48;
constexpr double kLogoWidthShare = 0.1;
// The logo picture is twice as wide as it is high.
constexpr double kLogoAspect = 2.0;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

struct LogoRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t width;
    std::int32_t height;
};

// Truncates towards zero; a value with no 32-bit integer (a zero-sized view window gives one)
// becomes 0, which draws nothing.
std::int32_t Truncate(double value)
{
    // A NaN fails both comparisons and becomes 0 as well. The test comes before the cast because
    // converting an out-of-range double to an integer is undefined.
    return value > -2147483648.0 && value < 2147483648.0 ? static_cast<std::int32_t>(value) : 0;
}

// False when there is no room for the logo.
bool PlaceLogo(const Camera* camera, LogoRect* rect)
{
    const std::int32_t width = camera->frameBuffer->width;
    const std::int32_t height = camera->frameBuffer->height;
    std::int16_t x0 = 0;
    std::int16_t y0 = 0;
    RasterGetOffset(camera->frameBuffer, &x0, &y0);
    // Logo height per unit of width in pixels, corrected for pixels that are not square. A 640x480
    // buffer with view window (1, 0.75) gives 480 / (640 · 0.75 · 2) = 0.5, hence a logo of 64x32
    // pixels at left 16, top 424 when the offset is zero.
    const double aspect = (static_cast<double>(height) * camera->viewWindow.x) /
                          (static_cast<double>(width) * camera->viewWindow.y * kLogoAspect);
    rect->width = Truncate(width * kLogoWidthShare);
    rect->height = Truncate(rect->width * aspect);
    // On a low buffer the height decides and the width follows from it. At 1600x100 with view
    // window (1, 0.0625) the first size is 160x80; only 52 rows are free, so it becomes 104x52. A
    // buffer of 48 rows or fewer ends with a height of zero or less, which the final test rejects.
    if (rect->height > height - kLogoVerticalMargins) {
        rect->height = height - kLogoVerticalMargins;
        rect->width = Truncate(rect->height / aspect);
    }
    rect->left = x0 + kLogoLeftMargin;
    rect->top = y0 + height - kLogoBottomMargin - rect->height;
    return rect->left > 0 && rect->top > 0 && rect->width > 0 && rect->height > 0;
}

// The logo exists while the texture module is open.
bool CanDraw(const Raster* logo, const Camera* camera, const DeviceRecord& device)
{
    return logo && camera->frameBuffer && device.setRenderState && device.getRenderState &&
           device.immediate2DRenderPrimitive;
}

void SetState(const DeviceRecord& device, std::int32_t state, std::intptr_t value)
{
    // The driver takes every state value as a pointer, so plain integers are carried in the
    // pointer's bits.
    device.setRenderState(state, reinterpret_cast<void*>(value));
}

void DrawQuad(const DeviceRecord& device, const LogoRect& rect, float reciprocalW)
{
    const float left = static_cast<float>(rect.left);
    const float top = static_cast<float>(rect.top);
    const float right = static_cast<float>(rect.left + rect.width);
    const float bottom = static_cast<float>(rect.top + rect.height);
    const float z = device.zBufferNear;
    // Corners run top left, bottom left, bottom right, top right, so the fan's two triangles share
    // the diagonal from the first corner. The texture's v coordinate grows downwards, like the
    // screen rows.
    Immediate2DVertex fan[4] = {
        {left, top, z, reciprocalW, kOpaqueWhite, 0.0f, 0.0f},
        {left, bottom, z, reciprocalW, kOpaqueWhite, 0.0f, 1.0f},
        {right, bottom, z, reciprocalW, kOpaqueWhite, 1.0f, 1.0f},
        {right, top, z, reciprocalW, kOpaqueWhite, 1.0f, 0.0f},
    };
    device.immediate2DRenderPrimitive(kPrimitiveTriangleFan, fan, 4);
}

}  // namespace

Camera* CameraDrawLogo(Camera* camera)
{
    Raster* logo = LogoRasterGet();
    const DeviceRecord& device = engineInstance->deviceRecord;
    LogoRect rect;
    // The order matters: PlaceLogo reads the frame buffer, which CanDraw has just found to be
    // non-null.
    if (!CanDraw(logo, camera, device) || !PlaceLogo(camera, &rect)) {
        return camera;
    }
    void* saved[kSavedStateCount] = {};
    for (int i = 0; i < kSavedStateCount; ++i) {
        device.getRenderState(kSavedStates[i], &saved[i]);
    }
    // With depth testing and writing off, the scene's depths cannot hide the logo and the logo
    // leaves no depths behind.
    SetState(device, kStateDepthTest, 0);
    SetState(device, kStateDepthWrite, 0);
    SetState(device, kStateVertexAlpha, 0);
    SetState(device, kStateSourceBlend, kBlendSourceAlpha);
    SetState(device, kStateDestinationBlend, kBlendInverseSourceAlpha);
    device.setRenderState(kStateTextureRaster, logo);
    SetState(device, kStateTextureFilter, kFilterLinear);
    SetState(device, kStateCullMode, kCullNone);
    // This one state stands for both directions, whereas U and V are saved separately, so a
    // caller's differing modes are each put back.
    SetState(device, kStateTextureAddress, kAddressWrap);
    DrawQuad(device, rect, 1.0f / camera->nearPlane);
    for (int i = 0; i < kSavedStateCount; ++i) {
        device.setRenderState(kSavedStates[i], saved[i]);
    }
    return camera;
}

}  // namespace ox
