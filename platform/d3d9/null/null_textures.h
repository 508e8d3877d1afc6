#pragma once

#include "platform/d3d9/null/null_surface.h"
#include "platform/d3d9/null/ref_counted.h"

namespace d3d9 {

// Levels from the given size down to 1 x 1.
UINT FullChainLength(UINT width, UINT height);

// The level surfaces of a texture (one face) or a cube texture (six faces), level 0 the largest.
class MipChain {
public:
    MipChain(const SurfaceShape& top, const FormatLayout& layout, UINT levels, UINT faces,
             const std::shared_ptr<DeviceLedger>& ledger, IUnknown* owner);

    UINT Levels() const { return m_levels; }
    // Null when the face or level is outside the chain.
    NullSurface* Find(UINT face, UINT level) const;

private:
    UINT m_levels;
    UINT m_faces;
    std::vector<std::unique_ptr<NullSurface>> m_surfaces;
};

class NullTexture final : public RefCounted<IDirect3DTexture9> {
public:
    // levels is the final count (automatic mip generation exposes only level 0).
    NullTexture(const SurfaceShape& top, const FormatLayout& layout, UINT levels, std::shared_ptr<DeviceLedger> ledger);

    static NullTexture* From(IDirect3DBaseTexture9* texture);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return m_chain.Levels(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    NullSurface* Level(UINT level) const { return m_chain.Find(0, level); }

private:
    DefaultPoolEntry m_entry;
    MipChain m_chain;
};

class NullCubeTexture final : public RefCounted<IDirect3DCubeTexture9> {
public:
    NullCubeTexture(const SurfaceShape& top, const FormatLayout& layout, UINT levels,
                    std::shared_ptr<DeviceLedger> ledger);

    static NullCubeTexture* From(IDirect3DBaseTexture9* texture);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return m_chain.Levels(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;

    NullSurface* Face(D3DCUBEMAP_FACES face, UINT level) const { return m_chain.Find(face, level); }

private:
    DefaultPoolEntry m_entry;
    MipChain m_chain;
};

}  // namespace d3d9
