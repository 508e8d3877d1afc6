#include "platform/d3d9/null/null_surface.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

namespace {

// Discarded contents are undefined on the platform; a visible pattern makes code that relies on them
// fail in tests.
constexpr BYTE kDiscardedByte = 0xCD;

}  // namespace

SurfaceShape DepthStencilShape(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD multiSampleQuality)
{
    SurfaceShape shape;
    shape.width = width;
    shape.height = height;
    shape.format = format;
    shape.usage = D3DUSAGE_DEPTHSTENCIL;
    shape.multiSample = multiSample;
    shape.multiSampleQuality = multiSampleQuality;
    shape.lockable = IsLockableDepthFormat(format);
    return shape;
}

bool RectFits(const RECT& rect, UINT width, UINT height, const FormatLayout& layout)
{
    if (rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom)
        return false;
    if (static_cast<UINT>(rect.right) > width || static_cast<UINT>(rect.bottom) > height)
        return false;
    const LONG side = static_cast<LONG>(layout.blockSide);
    return rect.left % side == 0 && rect.top % side == 0;
}

NullSurface* NullSurface::MakeStandalone(const SurfaceShape& shape, const FormatLayout& layout,
                                         std::shared_ptr<DeviceLedger> ledger, bool counted)
{
    return new NullSurface(shape, layout, std::move(ledger), nullptr, counted);
}

NullSurface::NullSurface(const SurfaceShape& shape, const FormatLayout& layout, std::shared_ptr<DeviceLedger> ledger,
                         IUnknown* owner)
    : NullSurface(shape, layout, std::move(ledger), owner, false)
{
}

NullSurface::NullSurface(const SurfaceShape& shape, const FormatLayout& layout, std::shared_ptr<DeviceLedger> ledger,
                         IUnknown* owner, bool counted)
    : shape_(shape),
      layout_(layout),
      pitch_(LayoutPitch(layout, shape.width)),
      rows_(LayoutRows(layout, shape.height)),
      bytes_(static_cast<std::size_t>(pitch_) * rows_),
      entry_(std::move(ledger), counted),
      owner_(owner)
{
}

NullSurface* NullSurface::From(IDirect3DSurface9* surface)
{
    return dynamic_cast<NullSurface*>(surface);
}

ULONG NullSurface::AddRef()
{
    return owner_ ? owner_->AddRef() : ++references_;
}

ULONG NullSurface::Release()
{
    if (owner_)
        return owner_->Release();
    const ULONG left = --references_;
    if (left == 0)
        delete this;
    return left;
}

void NullSurface::Describe(D3DSURFACE_DESC* desc, D3DRESOURCETYPE type) const
{
    *desc = D3DSURFACE_DESC{
        shape_.format, type,         shape_.usage, shape_.pool, shape_.multiSample, shape_.multiSampleQuality,
        shape_.width,  shape_.height};
}

HRESULT NullSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    Describe(desc, D3DRTYPE_SURFACE);
    return D3D_OK;
}

HRESULT NullSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    const RECT shown = rect ? *rect : RECT{0, 0, 0, 0};
    const HRESULT failure =
        entry_.Ledger().Enter("IDirect3DSurface9::LockRect",
                              {CallArgument(this), flags, rect != nullptr, static_cast<std::uint64_t>(shown.left),
                               static_cast<std::uint64_t>(shown.top), static_cast<std::uint64_t>(shown.right),
                               static_cast<std::uint64_t>(shown.bottom)});
    if (FAILED(failure))
        return failure;
    return Lock(locked, rect, flags);
}

HRESULT NullSurface::UnlockRect()
{
    const HRESULT failure = entry_.Ledger().Enter("IDirect3DSurface9::UnlockRect", {CallArgument(this)});
    if (FAILED(failure))
        return failure;
    return Unlock();
}

HRESULT NullSurface::Lock(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked || locked_ || !shape_.lockable)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DLOCK_DISCARD) && !(shape_.usage & D3DUSAGE_DYNAMIC))
        return D3DERR_INVALIDCALL;
    const RECT whole{0, 0, static_cast<LONG>(shape_.width), static_cast<LONG>(shape_.height)};
    const RECT area = rect ? *rect : whole;
    if (!RectFits(area, shape_.width, shape_.height, layout_))
        return D3DERR_INVALIDCALL;
    if (flags & D3DLOCK_DISCARD)
        std::fill(bytes_.begin(), bytes_.end(), kDiscardedByte);
    const std::size_t offset = static_cast<std::size_t>(area.top / layout_.blockSide) * pitch_ +
                               static_cast<std::size_t>(area.left / layout_.blockSide) * layout_.blockBytes;
    locked->Pitch = static_cast<INT>(pitch_);
    locked->pBits = bytes_.data() + offset;
    locked_ = true;
    return D3D_OK;
}

HRESULT NullSurface::Unlock()
{
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
}

}  // namespace d3d9
