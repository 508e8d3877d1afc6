/*
 * Keeps a surface's memory copy and its OpenGL image in step around locks. LockRect reads a render
 * target back before handing out memory, and UnlockRect uploads the copy through the texture store
 * unless the lock was read-only. NoteLock must record the flags before AfterUnlock reads them.
 */
#include "platform/d3d9/gl/gl_surface.h"

#include "platform/d3d9/gl/gl_formats.h"
#include "platform/d3d9/gl/gl_textures.h"

namespace d3d9 {

GlSurface::GlSurface(NullSurface* inner, const GlImage& image, GlTextureStore* store, UINT face, UINT level,
                     IUnknown* owner, std::shared_ptr<GlShared> shared)
    : m_inner(inner),
      m_image(image),
      m_store(store),
      m_face(face),
      m_level(level),
      m_owner(owner),
      m_shared(std::move(shared))
{
}

GlSurface::~GlSurface()
{
    // With an owner the inner surface and renderbuffer are not this object's to free.
    if (m_owner) {
        return;
    }
    if (m_image.renderbuffer != 0 && m_shared->contextAlive) {
        glDeleteRenderbuffers(1, &m_image.renderbuffer);
    }
    m_inner->Release();
}

GlSurface* GlSurface::From(IDirect3DSurface9* surface)
{
    return dynamic_cast<GlSurface*>(surface);
}

IDirect3DSurface9* GlSurface::Inner(IDirect3DSurface9* surface)
{
    GlSurface* gl = From(surface);
    return gl ? gl->m_inner : surface;
}

ULONG GlSurface::AddRef()
{
    return m_owner ? m_owner->AddRef() : ++m_references;
}

ULONG GlSurface::Release()
{
    if (m_owner) {
        return m_owner->Release();
    }
    // The count is kept in a local because members are gone after the delete.
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT GlSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    return m_inner->GetDesc(desc);
}

HRESULT GlSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // A surface already locked is not read back again, as that would overwrite pixels the holder
    // of the lock has written.
    if (IsRenderTarget() && m_inner->Shape().lockable && !m_inner->Locked()) {
        ReadBack();
    }
    const HRESULT result = m_inner->LockRect(locked, rect, flags);
    if (SUCCEEDED(result)) {
        NoteLock(flags);
    }
    return result;
}

HRESULT GlSurface::UnlockRect()
{
    const HRESULT result = m_inner->UnlockRect();
    if (SUCCEEDED(result)) {
        AfterUnlock();
    }
    return result;
}

void GlSurface::MarkDrawn()
{
    if (m_store) {
        m_store->MarkDrawn();
    }
}

void GlSurface::AfterUnlock()
{
    if (!(m_lockFlags & D3DLOCK_READONLY)) {
        Upload(nullptr);
    }
}

void GlSurface::ReadBack()
{
    GlPixelFormat pixel;
    // The order matters: pixel is filled in only once GetGlPixelFormat has succeeded.
    if (!m_shared->contextAlive || !m_image.Held() || !GetGlPixelFormat(m_inner->Shape().format, &pixel) ||
        pixel.compressed || pixel.paletted) {
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_shared->transferFramebuffer);
    AttachImage(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_image);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Alignment 1 and row length 0 make OpenGL write the rows without padding between them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(m_inner->Shape().width), static_cast<GLsizei>(m_inner->Shape().height),
                 pixel.format, pixel.type, m_inner->Bits());
    // Detaches the image so that the shared transfer framebuffer does not keep referring to it.
    AttachImage(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GlImage{});
}

void GlSurface::Upload(const RECT* area)
{
    if (m_store && m_shared->contextAlive) {
        m_store->UploadLevel(m_face, m_level, area);
    }
}

}  // namespace d3d9
