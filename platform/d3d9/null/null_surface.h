#pragma once

#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3d9/null/device_ledger.h"
#include "platform/d3d9/null/format_layout.h"

#include <memory>
#include <vector>

namespace d3d9 {

// What a surface is: size, format, usage, pool, multisampling, and whether LockRect may reach it
// (render targets and most depth formats cannot be locked, as on the platform).
struct SurfaceShape {
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE;
    DWORD multiSampleQuality = 0;
    bool lockable = true;
};

// A depth-stencil surface in the default pool; lockable only in the lockable depth formats.
SurfaceShape DepthStencilShape(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD multiSampleQuality);

// A rectangle inside a surface of the layout; whole blocks for block-compressed formats.
bool RectFits(const RECT& rect, UINT width, UINT height, const FormatLayout& layout);

// A surface that holds its pixels in memory, laid out row by row with the layout's pitch.
class NullSurface final : public IDirect3DSurface9 {
public:
    // A surface of its own (depth-stencil and plain surfaces): it counts its references, starting at
    // one; counted, it is among the live default-pool resources (the automatic depth-stencil surface
    // is not).
    static NullSurface* MakeStandalone(const SurfaceShape& shape, const FormatLayout& layout,
                                       std::shared_ptr<DeviceLedger> ledger, bool counted);
    // A texture level or a swap chain's back buffer: its references are its owner's, which deletes it.
    NullSurface(const SurfaceShape& shape, const FormatLayout& layout, std::shared_ptr<DeviceLedger> ledger,
                IUnknown* owner);
    ~NullSurface() = default;

    // The null surface behind an interface, or null for an object of another kind.
    static NullSurface* From(IDirect3DSurface9* surface);

    ULONG AddRef() override;
    ULONG Release() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    // The lock itself, without recording a call: texture locks record their own.
    HRESULT Lock(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT Unlock();
    void Describe(D3DSURFACE_DESC* desc, D3DRESOURCETYPE type) const;

    const SurfaceShape& Shape() const { return m_shape; }
    const FormatLayout& Layout() const { return m_layout; }
    UINT Pitch() const { return m_pitch; }
    UINT Rows() const { return m_rows; }
    BYTE* Bits() { return m_bytes.data(); }
    const BYTE* Bits() const { return m_bytes.data(); }
    bool Locked() const { return m_locked; }
    // References of a surface of its own; an owned surface answers its owner's through AddRef.
    ULONG References() const { return m_references; }

private:
    NullSurface(const SurfaceShape& shape, const FormatLayout& layout, std::shared_ptr<DeviceLedger> ledger,
                IUnknown* owner, bool counted);

    SurfaceShape m_shape;
    FormatLayout m_layout;
    UINT m_pitch;
    UINT m_rows;
    std::vector<BYTE> m_bytes;
    DefaultPoolEntry m_entry;
    IUnknown* m_owner;
    ULONG m_references = 1;
    bool m_locked = false;
};

}  // namespace d3d9
