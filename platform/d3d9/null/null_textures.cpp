/*
 * Implements 2D and cube textures as a grid of surfaces, one for each face and level, held by a
 * MipChain. A texture method records its call in the device ledger, finds the surface and passes
 * it to a small helper; an index outside the chain arrives there as null and becomes
 * D3DERR_INVALIDCALL. The surfaces forward their references to the texture, so a level that has
 * been handed out keeps the whole texture alive. Level descriptions skip the ledger.
 */
#include "platform/d3d9/null/null_textures.h"

#include <algorithm>

namespace d3d9 {

namespace {

constexpr UINT kCubeFaces = 6;

// The added reference lands on the texture, and the caller must release it. On failure the output
// pointer is not written.
HRESULT HandOut(NullSurface* surface, IDirect3DSurface9** out)
{
    if (!surface || !out) {
        return D3DERR_INVALIDCALL;
    }
    surface->AddRef();
    *out = surface;
    return D3D_OK;
}

HRESULT DescribeLevel(NullSurface* surface, D3DSURFACE_DESC* desc)
{
    if (!surface || !desc) {
        return D3DERR_INVALIDCALL;
    }
    surface->Describe(desc, D3DRTYPE_SURFACE);
    return D3D_OK;
}

// Uses Lock, not LockRect, so a texture lock is recorded once, under the texture's own name.
HRESULT LockLevel(NullSurface* surface, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    return surface ? surface->Lock(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT UnlockLevel(NullSurface* surface)
{
    return surface ? surface->Unlock() : D3DERR_INVALIDCALL;
}

}  // namespace

// Halves the larger side until it reaches 1, so 256 x 64 gives 9 levels and 300 x 200 also gives
// 9. A size of zero still answers 1.
UINT FullChainLength(UINT width, UINT height)
{
    UINT levels = 1;
    for (UINT side = std::max(width, height); side > 1; side >>= 1) {
        ++levels;
    }
    return levels;
}

// Surfaces are stored face by face with all levels of a face together, the order Find relies on.
MipChain::MipChain(const SurfaceShape& top, const FormatLayout& layout, UINT levels, UINT faces,
                   const std::shared_ptr<DeviceLedger>& ledger, IUnknown* owner)
    : m_levels(levels), m_faces(faces)
{
    for (UINT face = 0; face < faces; ++face) {
        for (UINT level = 0; level < levels; ++level) {
            SurfaceShape shape = top;
            // The shorter side reaches zero first and is held at 1: level 7 of 256 x 64 is 2 x 1.
            shape.width = std::max(1u, top.width >> level);
            shape.height = std::max(1u, top.height >> level);
            m_surfaces.push_back(std::make_unique<NullSurface>(shape, layout, ledger, owner));
        }
    }
}

// Both indexes need their own check, since a level that is too large would otherwise land in the
// next face. With 9 levels, face 2 level 3 is entry 2 * 9 + 3 = 21.
NullSurface* MipChain::Find(UINT face, UINT level) const
{
    if (face >= m_faces || level >= m_levels) {
        return nullptr;
    }
    return m_surfaces[static_cast<std::size_t>(face) * m_levels + level].get();
}

// The texture counts as one live default-pool resource, and only in that pool; its levels are not
// counted separately. The chain receives this as the owner of its surfaces.
NullTexture::NullTexture(const SurfaceShape& top, const FormatLayout& layout, UINT levels,
                         std::shared_ptr<DeviceLedger> ledger)
    : m_entry(ledger, top.pool == D3DPOOL_DEFAULT), m_chain(top, layout, levels, 1, ledger, this)
{
}

// Null for a cube texture, which shares the base interface, so code that accepts either kind has
// to try both casts.
NullTexture* NullTexture::From(IDirect3DBaseTexture9* texture)
{
    return dynamic_cast<NullTexture*>(texture);
}

HRESULT NullTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    return DescribeLevel(Level(level), desc);
}

// The ledger comes before the index check, so a call with a bad level is still recorded.
HRESULT NullTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    const HRESULT failure = m_entry.Ledger().Enter("IDirect3DTexture9::GetSurfaceLevel", {CallArgument(this), level});
    if (FAILED(failure)) {
        return failure;
    }
    return HandOut(Level(level), surface);
}

// Each level has its own lock flag, so different levels may be locked at once and each needs its
// own UnlockRect. The ledger learns whether a rectangle was given but not its edges.
HRESULT NullTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    const HRESULT failure =
        m_entry.Ledger().Enter("IDirect3DTexture9::LockRect", {CallArgument(this), level, flags, rect != nullptr});
    if (FAILED(failure)) {
        return failure;
    }
    return LockLevel(Level(level), locked, rect, flags);
}

HRESULT NullTexture::UnlockRect(UINT level)
{
    const HRESULT failure = m_entry.Ledger().Enter("IDirect3DTexture9::UnlockRect", {CallArgument(this), level});
    if (FAILED(failure)) {
        return failure;
    }
    return UnlockLevel(Level(level));
}

// Width and height are used as given, so the caller must pass a square top level.
NullCubeTexture::NullCubeTexture(const SurfaceShape& top, const FormatLayout& layout, UINT levels,
                                 std::shared_ptr<DeviceLedger> ledger)
    : m_entry(ledger, top.pool == D3DPOOL_DEFAULT), m_chain(top, layout, levels, kCubeFaces, ledger, this)
{
}

NullCubeTexture* NullCubeTexture::From(IDirect3DBaseTexture9* texture)
{
    return dynamic_cast<NullCubeTexture*>(texture);
}

// All faces have the same sizes and format, so the positive X face answers for every one.
HRESULT NullCubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    return DescribeLevel(Face(D3DCUBEMAP_FACE_POSITIVE_X, level), desc);
}

HRESULT NullCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface)
{
    const HRESULT failure =
        m_entry.Ledger().Enter("IDirect3DCubeTexture9::GetCubeMapSurface", {CallArgument(this), face, level});
    if (FAILED(failure)) {
        return failure;
    }
    return HandOut(Face(face, level), surface);
}

// A face and level pair is locked independently of the others, and UnlockRect must name the same
// pair. A face value of 6 or more finds no surface and fails.
HRESULT NullCubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                  DWORD flags)
{
    const HRESULT failure = m_entry.Ledger().Enter("IDirect3DCubeTexture9::LockRect",
                                                   {CallArgument(this), face, level, flags, rect != nullptr});
    if (FAILED(failure)) {
        return failure;
    }
    return LockLevel(Face(face, level), locked, rect, flags);
}

HRESULT NullCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level)
{
    const HRESULT failure =
        m_entry.Ledger().Enter("IDirect3DCubeTexture9::UnlockRect", {CallArgument(this), face, level});
    if (FAILED(failure)) {
        return failure;
    }
    return UnlockLevel(Face(face, level));
}

}  // namespace d3d9
