/*
 * Draws one raster into the current raster context, either by a surface copy on the device or as a
 * textured quad. The three entry points differ only in whether they scale and whether they may
 * blend; each passes through Dispatch, which picks the way from a table of context and source
 * types. The context must have been set beforehand through the raster lock module. The quad path
 * borrows the device's render target and render states, and DrawQuad puts back the states it
 * saved.
 */
#include "engine/d3d9/d3d9_raster_render.h"

#include "engine/core/engine_render_state.h"
#include "engine/core/error.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/raster.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_device_reset.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_immediate_2d.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_raster_lock.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_texture_binding.h"

namespace ox {

namespace {

// Copy goes to CopySurface and Quad to RenderQuad; Nothing succeeds without drawing, and Refuse
// reports an error.
enum class Draw {
    Copy,
    Quad,
    Nothing,
    Refuse
};

// Rows: the context's type; columns: the source's type.
constexpr Draw kChoice[6][6] = {
    {Draw::Copy, Draw::Refuse, Draw::Copy, Draw::Nothing, Draw::Copy, Draw::Copy},
    {Draw::Refuse, Draw::Refuse, Draw::Refuse, Draw::Refuse, Draw::Refuse, Draw::Refuse},
    {Draw::Quad, Draw::Refuse, Draw::Copy, Draw::Nothing, Draw::Quad, Draw::Quad},
    {Draw::Refuse, Draw::Refuse, Draw::Refuse, Draw::Refuse, Draw::Refuse, Draw::Refuse},
    {Draw::Copy, Draw::Refuse, Draw::Copy, Draw::Nothing, Draw::Copy, Draw::Copy},
    {Draw::Quad, Draw::Refuse, Draw::Copy, Draw::Nothing, Draw::Quad, Draw::Quad},
};

// The engine blend codes for source alpha and its inverse.
constexpr std::uintptr_t kFilterNearest = 1;
constexpr std::uintptr_t kFilterLinear = 2;
constexpr std::uintptr_t kAddressClamp = 3;

int RefuseCombination()
{
    ErrorReport(kPluginIdCore, ErrorMakeCode(kErrorDriverMessage, "SRC, DST Raster render combination not supported"));
    return 0;
}

bool IsCameraType(std::uint8_t type)
{
    return type == kRasterTypeCamera || type == kRasterTypeCameraTexture;
}

// Position and size in pixels. CopySurface counts the position from the context's own corner and
// adds the context's offset.
struct Placement {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};

// The scaled flag alone decides how the untyped pointer is read, so it must match what the caller
// passed: a RasterRect when scaled, otherwise a RasterPoint, with the size taken from the source.
Placement PlaceOf(const Raster* raster, const void* where, bool scaled)
{
    if (scaled) {
        const auto* rect = static_cast<const RasterRect*>(where);
        return {rect->x, rect->y, rect->width, rect->height};
    }
    const auto* point = static_cast<const RasterPoint*>(where);
    return {point->x, point->y, raster->width, raster->height};
}

// Both the shrinking and the enlarging capability are required, because the caller does not say
// which way the stretch goes. A device that reports only one of them gets no filter.
D3DTEXTUREFILTERTYPE StretchFilter(bool scaled)
{
    const DWORD caps = d3d9Device.caps.StretchRectFilterCaps;
    if (scaled) {
        constexpr DWORD kLinear = D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR;
        return (caps & kLinear) == kLinear ? D3DTEXF_LINEAR : D3DTEXF_NONE;
    }
    constexpr DWORD kPoint = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT;
    return (caps & kPoint) == kPoint ? D3DTEXF_POINT : D3DTEXF_NONE;
}

bool CopySurface(Raster* source, Raster* context, const Placement& place, bool scaled)
{
    IDirect3DSurface9* from = D3D9RasterTargetSurface(D3D9TopRaster(source), 0);
    IDirect3DSurface9* to = D3D9RasterTargetSurface(D3D9TopRaster(context), 0);
    // Stands as the result when either surface is missing, so that case fails too, after releasing
    // the surface that was obtained.
    HRESULT result = D3DERR_INVALIDCALL;
    if (from != nullptr && to != nullptr) {
        const RECT sourceRect{source->offsetX, source->offsetY, source->offsetX + source->width,
                              source->offsetY + source->height};
        const LONG left = context->offsetX + place.x;
        const LONG top = context->offsetY + place.y;
        // With the context at 100,50 and a place of 10,20 sized 64x64, the destination runs from
        // 110,70 to 174,134.
        const RECT destRect{left, top, left + place.width, top + place.height};
        const POINT destPoint{left, top};
        const bool cameraSource = IsCameraType(source->type);
        if (IsCameraType(context->type)) {
            // The only copy here that can change size. UpdateSurface takes just a destination
            // point and copies at the source's size.
            result = cameraSource
                         ? d3d9Device.device->StretchRect(from, &sourceRect, to, &destRect, StretchFilter(scaled))
                         : d3d9Device.device->UpdateSurface(from, &sourceRect, to, &destPoint);
        } else {
            // GetRenderTargetData takes no rectangles: it copies the whole surface, so neither the
            // offsets nor the place matter for a camera source here.
            result = cameraSource ? d3d9Device.device->GetRenderTargetData(from, to)
                                  : d3d9Device.device->UpdateSurface(from, &sourceRect, to, &destPoint);
        }
    }
    if (from != nullptr) {
        from->Release();
    }
    if (to != nullptr) {
        to->Release();
    }
    return SUCCEEDED(result);
}

std::uintptr_t EngineState(std::int32_t state)
{
    std::uint32_t value = 0;
    D3D9GetEngineRenderState(state, &value);
    return value;
}

// The setter takes its value in a pointer argument; it is a plain number and not an address.
void SetEngineState(std::int32_t state, std::uintptr_t value)
{
    D3D9SetEngineRenderState(state, reinterpret_cast<void*>(value));
}

// The whole top texture gets bound, so a sub-raster is picked out by its texture coordinates. In a
// 256x128 top raster, a source at 64,32 sized 128x64 spans 0.25 to 0.75 both ways. The top
// raster's sizes are divisors and must not be zero.
void DrawQuad(Raster* source, const Placement& place, bool scaled, bool blend)
{
    Raster* top = D3D9TopRaster(source);
    const float topWidth = static_cast<float>(top->width);
    const float topHeight = static_cast<float>(top->height);
    const float u0 = static_cast<float>(source->offsetX) / topWidth;
    const float v0 = static_cast<float>(source->offsetY) / topHeight;
    const float u1 = static_cast<float>(source->offsetX + source->width) / topWidth;
    const float v1 = static_cast<float>(source->offsetY + source->height) / topHeight;
    const float left = static_cast<float>(place.x);
    const float upper = static_cast<float>(place.y);
    const float right = left + static_cast<float>(place.width);
    const float lower = upper + static_cast<float>(place.height);
    // Strip order: upper left, lower left, upper right, lower right, which makes two triangles
    // sharing a diagonal. Opaque white leaves the texture's colours unchanged when the two are
    // multiplied.
    Immediate2DVertex vertices[4] = {
        {left, upper, 0.0F, 1.0F, 0xFFFFFFFFu, u0, v0},
        {left, lower, 0.0F, 1.0F, 0xFFFFFFFFu, u0, v1},
        {right, upper, 0.0F, 1.0F, 0xFFFFFFFFu, u1, v0},
        {right, lower, 0.0F, 1.0F, 0xFFFFFFFFu, u1, v1},
    };
    // Everything changed below is read first, before the source is bound, so that the caller's
    // states can be put back after the draw.
    const std::uintptr_t sourceBlend = EngineState(kEngineStateSourceBlend);
    const std::uintptr_t destinationBlend = EngineState(kEngineStateDestinationBlend);
    const std::uintptr_t vertexAlpha = EngineState(kEngineStateVertexAlphaEnable);
    const std::uintptr_t fog = EngineState(kEngineStateFogEnable);
    const std::uintptr_t filter = EngineState(kEngineStateTextureFilter);
    const std::uintptr_t addressU = EngineState(kEngineStateTextureAddressU);
    const std::uintptr_t addressV = EngineState(kEngineStateTextureAddressV);
    Raster* boundRaster = D3D9GetRaster(0);
    DWORD depthTest = 0;
    DWORD cullMode = 0;
    D3D9GetRenderState(D3DRS_ZENABLE, &depthTest);
    D3D9GetRenderState(D3DRS_CULLMODE, &cullMode);

    D3D9SetRaster(top, 0);
    // Blending needs both the caller's wish and a texture with alpha. The flag is read from the
    // top raster, so a sub-raster follows its parent.
    const bool blended = blend && D3D9RasterData(top)->hasAlpha != 0;
    SetEngineState(kEngineStateVertexAlphaEnable, blended ? 1 : 0);
    if (blended) {
        SetEngineState(kEngineStateSourceBlend, kBlendSourceAlpha);
        SetEngineState(kEngineStateDestinationBlend, kBlendInverseSourceAlpha);
    }
    SetEngineState(kEngineStateFogEnable, 0);
    // An unscaled quad maps texels to pixels one to one and needs no smoothing; a scaled one is
    // interpolated.
    SetEngineState(kEngineStateTextureFilter, scaled ? kFilterLinear : kFilterNearest);
    // Clamping keeps filtering at the texture's border from picking up texels of the opposite
    // edge.
    SetEngineState(kEngineStateTextureAddressU, kAddressClamp);
    SetEngineState(kEngineStateTextureAddressV, kAddressClamp);
    // The quad must appear whatever the depth buffer holds and whichever way its triangles wind.
    D3D9SetRenderState(D3DRS_ZENABLE, FALSE);
    D3D9SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    D3D9Immediate2DRenderPrimitive(kPrimitiveTriangleStrip, vertices, 4);

    // A state saved above must also be restored here, or it leaks into the caller's next draw.
    D3D9SetRenderState(D3DRS_ZENABLE, depthTest);
    D3D9SetRenderState(D3DRS_CULLMODE, cullMode);
    SetEngineState(kEngineStateSourceBlend, sourceBlend);
    SetEngineState(kEngineStateDestinationBlend, destinationBlend);
    SetEngineState(kEngineStateVertexAlphaEnable, vertexAlpha);
    SetEngineState(kEngineStateFogEnable, fog);
    SetEngineState(kEngineStateTextureFilter, filter);
    D3D9SetRaster(boundRaster, 0);
    SetEngineState(kEngineStateTextureAddressU, addressU);
    SetEngineState(kEngineStateTextureAddressV, addressV);
}

// A camera texture is drawn into directly when it can be made the render target. Any other
// context, or a camera texture the device would not take, has the quad drawn into the back buffer.
void RenderQuad(Raster* source, Raster* context, const Placement& place, bool scaled, bool blend)
{
    const bool intoTexture = context->type == kRasterTypeCameraTexture;
    const bool targetSet = intoTexture && D3D9SetRenderTargetRaster(0, D3D9TopRaster(context)) != 0;
    if (!targetSet) {
        D3D9SetRenderTarget(0, d3d9Device.backBuffer);
    }
    // The quad uses no depth, and Direct3D 9 does not allow a depth surface smaller than the
    // colour target.
    D3D9SetDepthStencilSurface(nullptr);
    const D3DVIEWPORT9 viewport{static_cast<DWORD>(context->offsetX),
                                static_cast<DWORD>(context->offsetY),
                                static_cast<DWORD>(context->width),
                                static_cast<DWORD>(context->height),
                                0.0F,
                                1.0F};
    // Must follow the change of target, because Direct3D resets the viewport to the full size of a
    // new render target.
    d3d9Device.device->SetViewport(&viewport);
    // When the scene cannot be started the quad is skipped, but a borrowed target is still given
    // back below.
    if (D3D9RestoreDeviceAndBeginScene() != 0) {
        DrawQuad(source, place, scaled, blend);
    }
    if (targetSet) {
        D3D9SetRenderTarget(0, d3d9Device.backBuffer);
        D3D9SetDepthStencilSurface(d3d9Device.depthStencil);
    } else if (intoTexture) {
        // The quad went to the back buffer inside the context's rectangle: move it where the caller
        // expects it, into the context raster.
        IDirect3DSurface9* target = D3D9RasterTargetSurface(D3D9TopRaster(context), 0);
        if (target != nullptr) {
            const RECT rect{context->offsetX, context->offsetY, context->offsetX + context->width,
                            context->offsetY + context->height};
            // Both sides use the same rectangle, so the pixels move without any change of size.
            d3d9Device.device->StretchRect(d3d9Device.backBuffer, &rect, target, &rect, StretchFilter(scaled));
            target->Release();
        }
    }
}

// The first argument is the source raster and the second its point or rectangle. A null in either
// returns 0 without an error report, unlike an unsupported combination.
int Dispatch(void* first, void* second, bool scaled, bool blend)
{
    auto* source = static_cast<Raster*>(first);
    Raster* context = D3D9RasterContext();
    if (source == nullptr || second == nullptr) {
        return 0;
    }
    // The table has six rows and six columns, so both types are checked before they index it.
    if (context == nullptr || context->type > kRasterTypeCameraTexture || source->type > kRasterTypeCameraTexture) {
        return RefuseCombination();
    }
    const Placement place = PlaceOf(source, second, scaled);
    switch (kChoice[context->type][source->type]) {
    case Draw::Copy:
        // A copy the device rejects is reported with the same error as a pair the table refuses.
        return CopySurface(source, context, place, scaled) ? 1 : RefuseCombination();
    case Draw::Quad:
        RenderQuad(source, context, place, scaled, blend);
        return 1;
    case Draw::Nothing:
        return 1;
    default:
        return RefuseCombination();
    }
}

}  // namespace

// The out argument carries the source raster here and is not written as a result pointer; the in
// argument is a RasterPoint.
int D3D9NativeRasterRender(void* out, void* in, std::int32_t)
{
    return Dispatch(out, in, false, true);
}

// Here the in argument must be a RasterRect, whose size the source is stretched to on the paths
// that can scale.
int D3D9NativeRasterRenderScaled(void* out, void* in, std::int32_t)
{
    return Dispatch(out, in, true, true);
}

// Turns blending off even for a source with alpha. This matters only for the quad, since surface
// copies never blend.
int D3D9NativeRasterRenderFast(void* out, void* in, std::int32_t)
{
    return Dispatch(out, in, false, false);
}

}  // namespace ox
