#include "platform/d3d9/gl/gl_surface.h"

#include "platform/d3d9/gl/gl_formats.h"
#include "platform/d3d9/gl/gl_textures.h"

namespace d3d9 {

GlSurface::GlSurface(NullSurface* inner, const GlImage& image, GlTextureStore* store, UINT face, UINT level,
                     IUnknown* owner, std::shared_ptr<GlShared> shared)
    : inner_(inner), image_(image), store_(store), face_(face), level_(level), owner_(owner), shared_(std::move(shared))
{
}

GlSurface::~GlSurface()
{
    if (owner_)
        return;
    if (image_.renderbuffer != 0 && shared_->contextAlive)
        glDeleteRenderbuffers(1, &image_.renderbuffer);
    inner_->Release();
}

GlSurface* GlSurface::From(IDirect3DSurface9* surface)
{
    return dynamic_cast<GlSurface*>(surface);
}

IDirect3DSurface9* GlSurface::Inner(IDirect3DSurface9* surface)
{
    GlSurface* gl = From(surface);
    return gl ? gl->inner_ : surface;
}

ULONG GlSurface::AddRef()
{
    return owner_ ? owner_->AddRef() : ++references_;
}

ULONG GlSurface::Release()
{
    if (owner_)
        return owner_->Release();
    const ULONG left = --references_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT GlSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    return inner_->GetDesc(desc);
}

HRESULT GlSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (IsRenderTarget() && inner_->Shape().lockable && !inner_->Locked())
        ReadBack();
    const HRESULT result = inner_->LockRect(locked, rect, flags);
    if (SUCCEEDED(result))
        NoteLock(flags);
    return result;
}

HRESULT GlSurface::UnlockRect()
{
    const HRESULT result = inner_->UnlockRect();
    if (SUCCEEDED(result))
        AfterUnlock();
    return result;
}

void GlSurface::MarkDrawn()
{
    if (store_)
        store_->MarkDrawn();
}

void GlSurface::AfterUnlock()
{
    if (!(lockFlags_ & D3DLOCK_READONLY))
        Upload(nullptr);
}

void GlSurface::ReadBack()
{
    GlPixelFormat pixel;
    if (!shared_->contextAlive || !image_.Held() || !GetGlPixelFormat(inner_->Shape().format, &pixel) ||
        pixel.compressed || pixel.paletted) {
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shared_->transferFramebuffer);
    AttachImage(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, image_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(inner_->Shape().width), static_cast<GLsizei>(inner_->Shape().height),
                 pixel.format, pixel.type, inner_->Bits());
    AttachImage(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GlImage{});
}

void GlSurface::Upload(const RECT* area)
{
    if (store_ && shared_->contextAlive)
        store_->UploadLevel(face_, level_, area);
}

}  // namespace d3d9
