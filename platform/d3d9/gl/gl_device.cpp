#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_state_mapping.h"

#include <SDL.h>

#include <algorithm>

namespace d3d9 {

namespace {

HRESULT HandOut(IDirect3DSurface9* surface, IDirect3DSurface9** out)
{
    surface->AddRef();
    *out = surface;
    return D3D_OK;
}

// Replaces a surface the null device handed out by its gl surface, when there is one.
HRESULT SwapForGl(HRESULT result, GlSurface* gl, IDirect3DSurface9** out)
{
    if (FAILED(result) || !gl)
        return result;
    (*out)->Release();
    return HandOut(gl, out);
}

RECT WholeRect(IDirect3DSurface9* surface)
{
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    return RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
}

void ChangeDisplayMode(SDL_Window* window, const D3DPRESENT_PARAMETERS& parameters)
{
    if (parameters.Windowed) {
        SDL_SetWindowFullscreen(window, 0);
        return;
    }
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_DisplayMode wanted{};
    SDL_GetWindowDisplayMode(window, &wanted);
    wanted.w = static_cast<int>(parameters.BackBufferWidth);
    wanted.h = static_cast<int>(parameters.BackBufferHeight);
    wanted.refresh_rate = static_cast<int>(parameters.FullScreen_RefreshRateInHz);
    SDL_DisplayMode mode = wanted;
    if (!SDL_GetClosestDisplayMode(display, &wanted, &mode))
        mode = wanted;
    // Where no window manager answers the full-screen request, the window itself must cover the
    // screen, or the picture is cut to the window's old size; so it leaves full screen, takes the
    // mode's size at the screen's corner, then goes full screen in that mode.
    SDL_Rect screen{};
    SDL_GetDisplayBounds(display, &screen);
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowPosition(window, screen.x, screen.y);
    SDL_SetWindowSize(window, mode.w, mode.h);
    SDL_SetWindowDisplayMode(window, &mode);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
}

}  // namespace

GlDevice::GlDevice(NullDevice* inner, SDL_Window* window, void* context)
    : inner_(inner), window_(window), context_(context), shared_(std::make_shared<GlShared>())
{
    glGenFramebuffers(1, &drawFramebuffer_);
    glGenFramebuffers(1, &shared_->transferFramebuffer);
    glGenSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    const GLubyte white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // Flat shading takes the first vertex's colour, as on the platform.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    glHint(GL_FOG_HINT, GL_NICEST);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    SDL_GL_SetSwapInterval(inner_->PresentParameters().PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    BuildBackBuffer();
    ChangeDisplayMode(window_, inner_->PresentParameters());
    ApplyAllStates();
}

GlDevice::~GlDevice()
{
    ReleaseBindings();
    if (autoDepthStencil_) {
        const GLuint renderbuffer = autoDepthStencil_->Image().renderbuffer;
        glDeleteRenderbuffers(1, &renderbuffer);
    }
    autoDepthStencil_.reset();
    backBuffer_.reset();
    glDeleteTextures(1, &whiteTexture_);
    glDeleteSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    glDeleteFramebuffers(1, &shared_->transferFramebuffer);
    glDeleteFramebuffers(1, &drawFramebuffer_);
    shared_->contextAlive = false;
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    inner_->Release();
}

void GlDevice::BuildBackBuffer()
{
    if (autoDepthStencil_) {
        const GLuint renderbuffer = autoDepthStencil_->Image().renderbuffer;
        glDeleteRenderbuffers(1, &renderbuffer);
    }
    autoDepthStencil_.reset();
    backBuffer_.reset();
    NullSurface* back = inner_->BackBuffer();
    backBuffer_ = std::make_unique<GlTextureStore>(std::vector<NullSurface*>{back}, 1, back, shared_);
    if (NullSurface* depth = inner_->AutoDepthStencil()) {
        GLuint renderbuffer = 0;
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(depth->Shape().width),
                              static_cast<GLsizei>(depth->Shape().height));
        autoDepthStencil_ =
            std::make_unique<GlSurface>(depth, GlImage{0, 0, 0, renderbuffer}, nullptr, 0, 0, depth, shared_);
    }
    renderTargets_[0] = Ref<GlSurface>(backBuffer_->Surface(0, 0));
    depthStencil_ = Ref<GlSurface>(autoDepthStencil_.get());
}

void GlDevice::ReleaseBindings()
{
    for (Ref<GlSurface>& target : renderTargets_)
        target = Ref<GlSurface>();
    depthStencil_ = Ref<GlSurface>();
    for (Ref<IDirect3DBaseTexture9>& texture : textures_)
        texture = Ref<IDirect3DBaseTexture9>();
}

void GlDevice::ApplyAllStates()
{
    framebufferDirty_ = renderStatesDirty_ = stagesDirty_ = samplersDirty_ = lightsDirty_ = true;
}

HRESULT GlDevice::TestCooperativeLevel()
{
    // Device loss does not happen with OpenGL; the null device's answer is kept for its records.
    return inner_->TestCooperativeLevel();
}

HRESULT GlDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** swapChain)
{
    return inner_->CreateAdditionalSwapChain(parameters, swapChain);
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    // The device's own references must not keep default-pool resources alive through the reset.
    ReleaseBindings();
    const HRESULT result = inner_->Reset(parameters);
    if (FAILED(result))
        return result;
    BuildBackBuffer();
    ChangeDisplayMode(window_, inner_->PresentParameters());
    ApplyAllStates();
    return result;
}

HRESULT GlDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const RGNDATA* dirtyRegion)
{
    const HRESULT result = inner_->Present(sourceRect, destRect, destWindow, dirtyRegion);
    if (FAILED(result))
        return result;
    const D3DPRESENT_PARAMETERS& parameters = inner_->PresentParameters();
    const auto width = static_cast<GLint>(parameters.BackBufferWidth);
    const auto height = static_cast<GLint>(parameters.BackBufferHeight);
    int windowWidth = width, windowHeight = height;
    SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shared_->transferFramebuffer);
    AttachImage(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, backBuffer_->Surface(0, 0)->Image());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    const bool sameSize = windowWidth == width && windowHeight == height;
    // Row 0 of the back buffer is the top of the picture.
    glBlitFramebuffer(0, 0, width, height, 0, windowHeight, windowWidth, 0, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    AttachImage(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GlImage{});
    SDL_GL_SwapWindow(window_);
    framebufferDirty_ = true;
    return result;
}

HRESULT GlDevice::GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface)
{
    return SwapForGl(inner_->GetBackBuffer(swapChain, backBuffer, type, surface), backBuffer_->Surface(0, 0), surface);
}

HRESULT GlDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture9** texture, HANDLE* sharedHandle)
{
    const HRESULT result = inner_->CreateTexture(width, height, levels, usage, format, pool, texture, sharedHandle);
    if (FAILED(result))
        return result;
    *texture = new GlTexture(NullTexture::From(*texture), shared_);
    return result;
}

HRESULT GlDevice::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DCubeTexture9** texture, HANDLE* sharedHandle)
{
    const HRESULT result = inner_->CreateCubeTexture(edgeLength, levels, usage, format, pool, texture, sharedHandle);
    if (FAILED(result))
        return result;
    *texture = new GlCubeTexture(NullCubeTexture::From(*texture), shared_);
    return result;
}

// Buffers stay the null device's: draws read their memory copies directly.
HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                     HANDLE* sharedHandle)
{
    return inner_->CreateVertexBuffer(length, usage, fvf, pool, buffer, sharedHandle);
}

HRESULT GlDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle)
{
    return inner_->CreateIndexBuffer(length, usage, format, pool, buffer, sharedHandle);
}

HRESULT GlDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                            DWORD multiSampleQuality, BOOL discard, IDirect3DSurface9** surface,
                                            HANDLE* sharedHandle)
{
    const HRESULT result = inner_->CreateDepthStencilSurface(width, height, format, multiSample, multiSampleQuality,
                                                             discard, surface, sharedHandle);
    if (FAILED(result))
        return result;
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    *surface =
        new GlSurface(NullSurface::From(*surface), GlImage{0, 0, 0, renderbuffer}, nullptr, 0, 0, nullptr, shared_);
    return result;
}

HRESULT GlDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE* sharedHandle)
{
    const HRESULT result = inner_->CreateOffscreenPlainSurface(width, height, format, pool, surface, sharedHandle);
    if (FAILED(result))
        return result;
    *surface = new GlSurface(NullSurface::From(*surface), GlImage{}, nullptr, 0, 0, nullptr, shared_);
    return result;
}

void GlDevice::ReadBackIfDrawn(IDirect3DSurface9* surface)
{
    GlSurface* gl = GlSurface::From(surface);
    if (gl && gl->IsRenderTarget())
        gl->ReadBack();
}

HRESULT GlDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                const POINT* destPoint)
{
    const HRESULT result =
        inner_->UpdateSurface(GlSurface::Inner(source), sourceRect, GlSurface::Inner(dest), destPoint);
    GlSurface* to = GlSurface::From(dest);
    if (FAILED(result) || !to)
        return result;
    const RECT area = sourceRect ? *sourceRect : WholeRect(source);
    const POINT at = destPoint ? *destPoint : POINT{area.left, area.top};
    const RECT target{at.x, at.y, at.x + area.right - area.left, at.y + area.bottom - area.top};
    to->Upload(&target);
    return result;
}

HRESULT GlDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest)
{
    ReadBackIfDrawn(renderTarget);
    return inner_->GetRenderTargetData(GlSurface::Inner(renderTarget), GlSurface::Inner(dest));
}

HRESULT GlDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                              const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    // The copy runs on the memory copies, brought up to date first; the target goes back to OpenGL.
    ReadBackIfDrawn(source);
    ReadBackIfDrawn(dest);
    const HRESULT result =
        inner_->StretchRect(GlSurface::Inner(source), sourceRect, GlSurface::Inner(dest), destRect, filter);
    GlSurface* to = GlSurface::From(dest);
    if (SUCCEEDED(result) && to)
        to->Upload(nullptr);
    return result;
}

HRESULT GlDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    const HRESULT result = inner_->ColorFill(GlSurface::Inner(surface), rect, color);
    GlSurface* gl = GlSurface::From(surface);
    if (FAILED(result) || !gl || !gl->Image().Held())
        return result;
    if (!gl->IsRenderTarget()) {
        gl->Upload(rect);
        return result;
    }
    const RECT area = rect ? *rect : WholeRect(gl);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shared_->transferFramebuffer);
    AttachImage(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, gl->Image());
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const std::array<float, 4> colour = ColourFloats(color);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    AttachImage(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GlImage{});
    gl->MarkDrawn();
    framebufferDirty_ = renderStatesDirty_ = true;
    return result;
}

HRESULT GlDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    const HRESULT result = inner_->SetRenderTarget(index, GlSurface::Inner(surface));
    if (FAILED(result))
        return result;
    renderTargets_[index] = Ref<GlSurface>(GlSurface::From(surface));
    // The viewport follows a new target, and a texture drawn into may be sampled next.
    framebufferDirty_ = stagesDirty_ = renderStatesDirty_ = true;
    return result;
}

HRESULT GlDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    const HRESULT result = inner_->GetRenderTarget(index, surface);
    return SwapForGl(result, SUCCEEDED(result) ? renderTargets_[index].Get() : nullptr, surface);
}

HRESULT GlDevice::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    const HRESULT result = inner_->SetDepthStencilSurface(GlSurface::Inner(surface));
    if (FAILED(result))
        return result;
    depthStencil_ = Ref<GlSurface>(GlSurface::From(surface));
    framebufferDirty_ = true;
    return result;
}

HRESULT GlDevice::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    return SwapForGl(inner_->GetDepthStencilSurface(surface), depthStencil_.Get(), surface);
}

HRESULT GlDevice::EndScene()
{
    const HRESULT result = inner_->EndScene();
    if (SUCCEEDED(result))
        glFlush();
    return result;
}

void GlDevice::BindDrawTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    if (!framebufferDirty_)
        return;
    GlSurface* colour = renderTargets_[0].Get();
    AttachImage(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colour ? colour->Image() : GlImage{});
    AttachImage(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, depthStencil_ ? depthStencil_->Image() : GlImage{});
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    framebufferDirty_ = false;
}

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    const HRESULT result = inner_->Clear(count, rects, flags, color, z, stencil);
    if (FAILED(result))
        return result;
    const D3DVIEWPORT9& view = inner_->State().viewport;
    const RECT viewRect{static_cast<LONG>(view.X), static_cast<LONG>(view.Y), static_cast<LONG>(view.X + view.Width),
                        static_cast<LONG>(view.Y + view.Height)};
    std::vector<RECT> areas;
    if (count == 0)
        areas.push_back(viewRect);
    for (DWORD i = 0; i < count; ++i) {
        areas.push_back(RECT{std::max(rects[i].x1, viewRect.left), std::max(rects[i].y1, viewRect.top),
                             std::min(rects[i].x2, viewRect.right), std::min(rects[i].y2, viewRect.bottom)});
    }
    ClearImages(areas, flags, color, z, stencil);
    return result;
}

void GlDevice::ClearImages(const std::vector<RECT>& areas, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    BindDrawTarget();
    GLbitfield bits = 0;
    if ((flags & D3DCLEAR_TARGET) && renderTargets_[0])
        bits |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER)
        bits |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL)
        bits |= GL_STENCIL_BUFFER_BIT;
    // Clears write every channel and every stencil bit whatever the write masks say.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const std::array<float, 4> colour = ColourFloats(color);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glEnable(GL_SCISSOR_TEST);
    for (const RECT& area : areas) {
        if (area.left >= area.right || area.top >= area.bottom)
            continue;
        glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
        glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
    if (renderTargets_[0] && (bits & GL_COLOR_BUFFER_BIT))
        renderTargets_[0]->MarkDrawn();
    renderStatesDirty_ = true;
}

}  // namespace d3d9
