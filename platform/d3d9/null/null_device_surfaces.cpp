/*
 * Copies, stretches, fills and clears the pixels of null surfaces, and keeps the render target,
 * depth-stencil and viewport bindings. The device methods pass through Enter, turn interface
 * pointers into NullSurface objects, check them, and leave the pixel work to CopyRect,
 * StretchPixels and FillPixels. Render target 0 and the viewport are linked: binding the target
 * resets the viewport, SetViewport is checked against that target, and Clear is limited to the
 * result. A custom viewport therefore has to be set after the target.
 */
#include "platform/d3d9/null/null_device.h"
#include "platform/d3d9/null/surface_copy.h"

#include <algorithm>

namespace d3d9 {

namespace {

// Right and bottom are exclusive, as in the other rectangles here: a 64 by 32 surface gives {0, 0,
// 64, 32}. The casts are needed because RECT holds signed values.
RECT WholeRect(const NullSurface& surface)
{
    return RECT{0, 0, static_cast<LONG>(surface.Shape().width), static_cast<LONG>(surface.Shape().height)};
}

// The given rectangle, or the whole surface for null; false when it does not fit.
bool ResolveRect(const NullSurface& surface, const RECT* rect, RECT* resolved)
{
    *resolved = rect ? *rect : WholeRect(surface);
    return RectFits(*resolved, surface.Shape().width, surface.Shape().height, surface.Layout());
}

bool IsRenderTarget(const NullSurface& surface)
{
    return (surface.Shape().usage & D3DUSAGE_RENDERTARGET) != 0;
}

// A default-pool surface that is neither a render target nor a depth-stencil; StretchRect accepts
// such a destination only when the source is one too.
bool IsPlainDefaultSurface(const NullSurface& surface)
{
    return surface.Shape().pool == D3DPOOL_DEFAULT &&
           !(surface.Shape().usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL));
}

// The caller receives its own reference and must release it. An empty binding gives
// D3DERR_NOTFOUND and leaves the output as the caller of this helper set it, which is null.
HRESULT HandOut(IDirect3DSurface9* surface, IDirect3DSurface9** out)
{
    if (!surface) {
        return D3DERR_NOTFOUND;
    }
    surface->AddRef();
    *out = surface;
    return D3D_OK;
}

}  // namespace

HRESULT NullDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                  const POINT* destPoint)
{
    const HRESULT failure = Enter("UpdateSurface", {CallArgument(source), CallArgument(dest)});
    if (FAILED(failure)) {
        return failure;
    }
    NullSurface* from = NullSurface::From(source);
    NullSurface* to = NullSurface::From(dest);
    RECT area{};
    // Uploads go from system memory to the default pool, with equal formats because no conversion
    // takes place. The null tests must stay first, since the later terms dereference both
    // surfaces.
    if (!from || !to || from->Shape().pool != D3DPOOL_SYSTEMMEM || to->Shape().pool != D3DPOOL_DEFAULT ||
        from->Shape().format != to->Shape().format || from->Locked() || to->Locked() ||
        !ResolveRect(*from, sourceRect, &area)) {
        return D3DERR_INVALIDCALL;
    }
    // Without a destination point the area keeps its source position: a source rectangle starting
    // at (16, 8) is written at (16, 8).
    const POINT at = destPoint ? *destPoint : POINT{area.left, area.top};
    const UINT width = to->Shape().width, height = to->Shape().height;
    // Checking the corner before the target rectangle is built keeps it within the surface, so the
    // sums below start from small, non-negative values.
    if (at.x < 0 || at.y < 0 || static_cast<UINT>(at.x) >= width || static_cast<UINT>(at.y) >= height) {
        return D3DERR_INVALIDCALL;
    }
    // The target has the size of the source area: {16, 0, 48, 32} placed at (32, 32) becomes {32,
    // 32, 64, 64}.
    const RECT target{at.x, at.y, at.x + area.right - area.left, at.y + area.bottom - area.top};
    if (!RectFits(target, width, height, to->Layout())) {
        return D3DERR_INVALIDCALL;
    }
    CopyRect(*from, area, to, at);
    return D3D_OK;
}

HRESULT NullDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest)
{
    const HRESULT failure = Enter("GetRenderTargetData", {CallArgument(renderTarget), CallArgument(dest)});
    if (FAILED(failure)) {
        return failure;
    }
    NullSurface* from = NullSurface::From(renderTarget);
    NullSurface* to = NullSurface::From(dest);
    // The whole surface is read back without scaling or conversion, so size and format must match
    // and the destination must lie in system memory.
    if (!from || !to || !IsRenderTarget(*from) || to->Shape().pool != D3DPOOL_SYSTEMMEM ||
        from->Shape().format != to->Shape().format || from->Shape().width != to->Shape().width ||
        from->Shape().height != to->Shape().height || to->Locked()) {
        return D3DERR_INVALIDCALL;
    }
    CopyRect(*from, WholeRect(*from), to, POINT{0, 0});
    return D3D_OK;
}

// Null rectangles stand for the whole surface, and the two areas may differ in size. The filter is
// only checked for range, at most linear, and has no influence on the pixels written.
HRESULT NullDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    const HRESULT failure = Enter("StretchRect", {CallArgument(source), CallArgument(dest), filter});
    if (FAILED(failure)) {
        return failure;
    }
    NullSurface* from = NullSurface::From(source);
    NullSurface* to = NullSurface::From(dest);
    RECT fromArea{}, toArea{};
    // Both in the default pool, into a render target (or plain to plain), colour formats of one pixel
    // size: the null device copies bytes and converts nothing.
    if (!from || !to || from == to || filter > D3DTEXF_LINEAR || from->Shape().pool != D3DPOOL_DEFAULT ||
        !(IsRenderTarget(*to) || (IsPlainDefaultSurface(*to) && IsPlainDefaultSurface(*from))) ||
        IsDepthFormat(from->Shape().format) || from->Layout().blockSide != 1 || to->Layout().blockSide != 1 ||
        from->Layout().blockBytes != to->Layout().blockBytes || !ResolveRect(*from, sourceRect, &fromArea) ||
        !ResolveRect(*to, destRect, &toArea)) {
        return D3DERR_INVALIDCALL;
    }
    StretchPixels(*from, fromArea, to, toArea);
    return D3D_OK;
}

HRESULT NullDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    const HRESULT failure = Enter("ColorFill", {CallArgument(surface), color});
    if (FAILED(failure)) {
        return failure;
    }
    NullSurface* target = NullSurface::From(surface);
    RECT area{};
    if (!target || target->Shape().pool != D3DPOOL_DEFAULT || (target->Shape().usage & D3DUSAGE_DEPTHSTENCIL) ||
        !ResolveRect(*target, rect, &area)) {
        return D3DERR_INVALIDCALL;
    }
    BYTE pixel[4];
    // EncodeColour writes the colour in the surface's own format and returns its size in bytes,
    // which must not exceed the four in the buffer. Size 0 means there is nothing to write, and
    // the call still succeeds.
    const std::size_t size = EncodeColour(target->Shape().format, color, pixel);
    if (size > 0) {
        FillPixels(target, area, pixel, size);
    }
    return D3D_OK;
}

HRESULT NullDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    const HRESULT failure = Enter("SetRenderTarget", {index, CallArgument(surface)});
    if (FAILED(failure)) {
        return failure;
    }
    const NullAdapter* adapter = FindAdapter();
    // Without an adapter one target is assumed. Otherwise the adapter's count is capped at the
    // array size, so the index below stays within bounds.
    const DWORD targets = adapter ? std::min<DWORD>(adapter->caps.NumSimultaneousRTs, kNullRenderTargets) : 1;
    NullSurface* target = NullSurface::From(surface);
    // The lower limit of 1 keeps slot 0 usable even when the adapter reports no targets. Slot 0
    // may not be emptied, while a null surface clears any other slot.
    if (index >= std::max<DWORD>(targets, 1) || (index == 0 && !surface) ||
        (surface && (!target || !IsRenderTarget(*target)))) {
        return D3DERR_INVALIDCALL;
    }
    m_state.renderTargets[index] = Ref<IDirect3DSurface9>(surface);
    // Slot 0 was refused without a valid surface above, so target is not null here. The viewport
    // returns to the full surface with depth range 0 to 1, replacing any earlier SetViewport.
    if (index == 0) {
        m_state.viewport = D3DVIEWPORT9{0, 0, target->Shape().width, target->Shape().height, 0.0f, 1.0f};
    }
    return D3D_OK;
}

HRESULT NullDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    const HRESULT failure = Enter("GetRenderTarget", {index});
    if (FAILED(failure)) {
        return failure;
    }
    // The limit is the array size rather than the adapter's target count, so a slot the adapter
    // does not offer reads as empty and gives D3DERR_NOTFOUND.
    if (!surface || index >= kNullRenderTargets) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    return HandOut(m_state.renderTargets[index].Get(), surface);
}

HRESULT NullDevice::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    const HRESULT failure = Enter("SetDepthStencilSurface", {CallArgument(surface)});
    if (FAILED(failure)) {
        return failure;
    }
    NullSurface* target = NullSurface::From(surface);
    // Null is allowed and detaches the surface, after which Clear refuses depth and stencil flags.
    if (surface && (!target || !(target->Shape().usage & D3DUSAGE_DEPTHSTENCIL))) {
        return D3DERR_INVALIDCALL;
    }
    m_state.depthStencil = Ref<IDirect3DSurface9>(surface);
    return D3D_OK;
}

HRESULT NullDevice::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    const HRESULT failure = Enter("GetDepthStencilSurface", {});
    if (FAILED(failure)) {
        return failure;
    }
    if (!surface) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    return HandOut(m_state.depthStencil.Get(), surface);
}

HRESULT NullDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    const HRESULT failure = Enter("SetViewport", {viewport ? viewport->X : 0u, viewport ? viewport->Y : 0u,
                                                  viewport ? viewport->Width : 0u, viewport ? viewport->Height : 0u});
    if (FAILED(failure)) {
        return failure;
    }
    NullSurface* target = NullSurface::From(m_state.renderTargets[0].Get());
    if (!viewport || !target) {
        return D3DERR_INVALIDCALL;
    }
    // The sums are made in 64 bits because 32 would wrap: X = 0xFFFFFFFF with Width = 2 would give
    // 1 and pass the check.
    const std::uint64_t right = std::uint64_t{viewport->X} + viewport->Width;
    const std::uint64_t bottom = std::uint64_t{viewport->Y} + viewport->Height;
    if (right > target->Shape().width || bottom > target->Shape().height || viewport->MinZ < 0.0f ||
        viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ) {
        return D3DERR_INVALIDCALL;
    }
    m_state.viewport = *viewport;
    return D3D_OK;
}

HRESULT NullDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    const HRESULT failure = Enter("Clear", {count, flags, color, CallArgument(z), stencil});
    if (FAILED(failure)) {
        return failure;
    }
    NullSurface* depth = NullSurface::From(m_state.depthStencil.Get());
    // The count and the pointer must agree: rectangles with count 0 are refused, as is a count
    // without rectangles. At least one of the three clear flags is required.
    if ((count > 0) != (rects != nullptr) || !(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) {
        return D3DERR_INVALIDCALL;
    }
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth) {
        return D3DERR_INVALIDCALL;
    }
    // The check above has already refused a missing depth surface for this flag, so depth can be
    // dereferenced.
    if ((flags & D3DCLEAR_STENCIL) && !DepthFormatHasStencil(depth->Shape().format)) {
        return D3DERR_INVALIDCALL;
    }
    const D3DVIEWPORT9& view = m_state.viewport;
    const RECT viewRect{static_cast<LONG>(view.X), static_cast<LONG>(view.Y), static_cast<LONG>(view.X + view.Width),
                        static_cast<LONG>(view.Y + view.Height)};
    std::vector<RECT> areas;
    if (count == 0) {
        areas.push_back(viewRect);
    }
    for (DWORD i = 0; i < count; ++i) {
        // Each rectangle is cut to the viewport. In a 640 by 480 viewport at the origin, {600,
        // 400, 700, 500} becomes {600, 400, 640, 480}, while one starting at x = 700 ends up with
        // left beyond right and is skipped in paint.
        areas.push_back(RECT{std::max(rects[i].x1, viewRect.left), std::max(rects[i].y1, viewRect.top),
                             std::min(rects[i].x2, viewRect.right), std::min(rects[i].y2, viewRect.bottom)});
    }
    // Surfaces may be smaller than render target 0, which bounded the viewport, so each area is
    // cut again to the surface being painted. Left and top need no second cut because the viewport
    // already keeps them at zero or more.
    auto paint = [&](NullSurface* surface, const BYTE* pixel, std::size_t size) {
        if (!surface || size == 0) {
            return;
        }
        const RECT whole = WholeRect(*surface);
        for (const RECT& area : areas) {
            const RECT clipped{area.left, area.top, std::min(area.right, whole.right),
                               std::min(area.bottom, whole.bottom)};
            if (clipped.left < clipped.right && clipped.top < clipped.bottom) {
                FillPixels(surface, clipped, pixel, size);
            }
        }
    };
    BYTE pixel[4];
    if (flags & D3DCLEAR_TARGET) {
        for (const Ref<IDirect3DSurface9>& target : m_state.renderTargets) {
            NullSurface* surface = NullSurface::From(target.Get());
            if (surface) {
                // The colour is encoded anew for each target since their formats may differ. The
                // encoder fills pixel while the arguments are evaluated, before paint starts
                // reading it.
                paint(surface, pixel, EncodeColour(surface->Shape().format, color, pixel));
            }
        }
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        const DWORD stencilValue = (flags & D3DCLEAR_STENCIL) ? stencil : 0;
        // The colour fills are finished by now, so the same buffer can be reused for the depth
        // value.
        paint(depth, pixel, EncodeDepthStencil(depth->Shape().format, z, stencilValue, pixel));
    }
    return D3D_OK;
}

}  // namespace d3d9
