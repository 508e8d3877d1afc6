/*
 * Implements surfaces whose pixels live in a byte vector, and the rules for locking them. The
 * public LockRect and UnlockRect first pass the call to the device ledger, which can make it fail,
 * and then do the work in Lock and Unlock; textures call those two directly. A standalone surface
 * counts its references and deletes itself, while an owned one forwards them to its texture or
 * swap chain. One flag tracks the lock, so a surface has at most one lock at a time and each must
 * be undone before the next.
 */
#include "platform/d3d9/null/null_surface.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

namespace {

// Discarded contents are undefined on the platform; a visible pattern makes code that relies on them
// fail in tests.
constexpr BYTE kDiscardedByte = 0xCD;

}  // namespace

// The pool is not set because SurfaceShape already defaults to D3DPOOL_DEFAULT.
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

// Edges are exclusive at right and bottom, and an empty or inverted rectangle fails. Negative
// edges are refused first, so the casts to UINT below cannot turn them into large values.
bool RectFits(const RECT& rect, UINT width, UINT height, const FormatLayout& layout)
{
    if (rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom) {
        return false;
    }
    if (static_cast<UINT>(rect.right) > width || static_cast<UINT>(rect.bottom) > height) {
        return false;
    }
    // Only the top left corner must lie on a block edge. With 4 x 4 blocks, a 2 x 2 mip level can
    // therefore still be locked whole, while a rectangle starting at x = 2 fails.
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

// Members are initialized in the order the class declares them, so m_pitch and m_rows must stay
// declared before m_bytes, which is sized from them. The bytes start as zero.
NullSurface::NullSurface(const SurfaceShape& shape, const FormatLayout& layout, std::shared_ptr<DeviceLedger> ledger,
                         IUnknown* owner, bool counted)
    : m_shape(shape),
      m_layout(layout),
      m_pitch(LayoutPitch(layout, shape.width)),
      m_rows(LayoutRows(layout, shape.height)),
      m_bytes(static_cast<std::size_t>(m_pitch) * m_rows),
      m_entry(std::move(ledger), counted),
      m_owner(owner)
{
}

NullSurface* NullSurface::From(IDirect3DSurface9* surface)
{
    return dynamic_cast<NullSurface*>(surface);
}

// Holding an owned surface keeps its whole texture or swap chain alive, and the count returned is
// the owner's.
ULONG NullSurface::AddRef()
{
    return m_owner ? m_owner->AddRef() : ++m_references;
}

ULONG NullSurface::Release()
{
    // The owner's last release destroys this surface as well, so no member may be touched after
    // the call.
    if (m_owner) {
        return m_owner->Release();
    }
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

void NullSurface::Describe(D3DSURFACE_DESC* desc, D3DRESOURCETYPE type) const
{
    *desc = D3DSURFACE_DESC{
        m_shape.format, type,          m_shape.usage, m_shape.pool, m_shape.multiSample, m_shape.multiSampleQuality,
        m_shape.width,  m_shape.height};
}

HRESULT NullSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    Describe(desc, D3DRTYPE_SURFACE);
    return D3D_OK;
}

// The ledger gets the rectangle's presence as a separate value, since a null rectangle is recorded
// with the same four zeros as an empty one.
HRESULT NullSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    const RECT shown = rect ? *rect : RECT{0, 0, 0, 0};
    const HRESULT failure =
        m_entry.Ledger().Enter("IDirect3DSurface9::LockRect",
                               {CallArgument(this), flags, rect != nullptr, static_cast<std::uint64_t>(shown.left),
                                static_cast<std::uint64_t>(shown.top), static_cast<std::uint64_t>(shown.right),
                                static_cast<std::uint64_t>(shown.bottom)});
    if (FAILED(failure)) {
        return failure;
    }
    return Lock(locked, rect, flags);
}

HRESULT NullSurface::UnlockRect()
{
    const HRESULT failure = m_entry.Ledger().Enter("IDirect3DSurface9::UnlockRect", {CallArgument(this)});
    if (FAILED(failure)) {
        return failure;
    }
    return Unlock();
}

// Every check comes before the first change, so a refused lock leaves the pixels, the flag and the
// caller's structure alone. Discard is accepted only for dynamic surfaces.
HRESULT NullSurface::Lock(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked || m_locked || !m_shape.lockable) {
        return D3DERR_INVALIDCALL;
    }
    if ((flags & D3DLOCK_DISCARD) && !(m_shape.usage & D3DUSAGE_DYNAMIC)) {
        return D3DERR_INVALIDCALL;
    }
    const RECT whole{0, 0, static_cast<LONG>(m_shape.width), static_cast<LONG>(m_shape.height)};
    const RECT area = rect ? *rect : whole;
    if (!RectFits(area, m_shape.width, m_shape.height, m_layout)) {
        return D3DERR_INVALIDCALL;
    }
    // Discard overwrites the whole surface, even when only a rectangle of it is being locked.
    if (flags & D3DLOCK_DISCARD) {
        std::fill(m_bytes.begin(), m_bytes.end(), kDiscardedByte);
    }
    // Rows and columns are counted in blocks. With 4 x 4 blocks of 8 bytes and a pitch of 128, a
    // corner at x = 8, y = 4 lies at 1 * 128 + 2 * 8 = 144 bytes. The vector is never resized
    // after construction, so the pointer holds as long as the surface does.
    const std::size_t offset = static_cast<std::size_t>(area.top / m_layout.blockSide) * m_pitch +
                               static_cast<std::size_t>(area.left / m_layout.blockSide) * m_layout.blockBytes;
    locked->Pitch = static_cast<INT>(m_pitch);
    locked->pBits = m_bytes.data() + offset;
    m_locked = true;
    return D3D_OK;
}

HRESULT NullSurface::Unlock()
{
    if (!m_locked) {
        return D3DERR_INVALIDCALL;
    }
    m_locked = false;
    return D3D_OK;
}

}  // namespace d3d9
