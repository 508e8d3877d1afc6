#pragma once

#include "platform/d3d9/gl/gl_shared.h"
#include "platform/d3d9/null/null_surface.h"

#include <memory>

namespace d3d9 {

class GlTextureStore;

// A surface of the gl back end: the null back end's surface keeps the system-memory copy and
// answers every check; OpenGL holds the image that is drawn with. Locked pixels go to OpenGL on
// unlock; render-target pixels come back from OpenGL before they are locked or copied. Rows are
// in the same order in memory and in OpenGL (the back end draws upside down, see gl_device.h).
class GlSurface final : public IDirect3DSurface9 {
public:
    // owner: the object whose reference count the surface shares (its texture, or the inner surface
    // for the device's own back buffer and depth surface); null gives the surface a count of its own
    // and makes it hold the inner surface and delete its renderbuffer.
    GlSurface(NullSurface* inner, const GlImage& image, GlTextureStore* store, UINT face, UINT level, IUnknown* owner,
              std::shared_ptr<GlShared> shared);
    ~GlSurface();
    GlSurface(const GlSurface&) = delete;
    GlSurface& operator=(const GlSurface&) = delete;

    // The gl surface behind an interface, or null.
    static GlSurface* From(IDirect3DSurface9* surface);
    // The surface to hand the null device: the inner surface of a gl surface, else the surface itself.
    static IDirect3DSurface9* Inner(IDirect3DSurface9* surface);

    ULONG AddRef() override;
    ULONG Release() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    NullSurface* InnerSurface() const { return m_inner; }
    const GlImage& Image() const { return m_image; }
    bool IsRenderTarget() const { return (m_inner->Shape().usage & D3DUSAGE_RENDERTARGET) != 0; }
    // Drawing changed the OpenGL image (mip levels of a texture that generates them go stale).
    void MarkDrawn();

    // After a lock through the surface or its texture: what the unlock must do.
    void NoteLock(DWORD flags) { m_lockFlags = flags; }
    void AfterUnlock();
    // Copies the OpenGL image of a render target into the memory copy.
    void ReadBack();
    // Sends the memory copy (or the rectangle of it) to OpenGL.
    void Upload(const RECT* area);

private:
    NullSurface* m_inner;
    GlImage m_image;
    GlTextureStore* m_store;
    UINT m_face;
    UINT m_level;
    IUnknown* m_owner;
    std::shared_ptr<GlShared> m_shared;
    ULONG m_references = 1;
    DWORD m_lockFlags = 0;
};

}  // namespace d3d9
