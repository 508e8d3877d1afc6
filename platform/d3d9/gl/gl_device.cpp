/*
 * Runs a Direct3D 9 device on OpenGL by wrapping a null device. Calls go to the null device first,
 * which answers for the arguments and keeps states and memory copies; the GL work follows only
 * when it succeeds. Textures and buffers it creates are wrapped in gl objects, and surfaces passed
 * in are unwrapped with GlSurface::Inner before it gets them. GL state that has fallen out of step
 * is marked by dirty flags and set later, as BindDrawTarget does for the framebuffer. Resources
 * share the GlShared record, whose contextAlive tells survivors that the context is gone.
 */
#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_state_mapping.h"

#include <SDL.h>

#include <algorithm>

namespace d3d9 {

namespace {

// A getter gives its caller a reference of its own, hence the AddRef.
HRESULT HandOut(IDirect3DSurface9* surface, IDirect3DSurface9** out)
{
    surface->AddRef();
    *out = surface;
    return D3D_OK;
}

// Replaces a surface the null device handed out by its gl surface, when there is one.
HRESULT SwapForGl(HRESULT result, GlSurface* gl, IDirect3DSurface9** out)
{
    // Without a gl surface the null device's answer stands. Otherwise the reference it took for
    // the caller is released before the gl surface gets one, so both counts stay balanced.
    if (FAILED(result) || !gl) {
        return result;
    }
    (*out)->Release();
    return HandOut(gl, out);
}

// Right and bottom are exclusive: a 640 by 480 surface gives {0, 0, 640, 480}.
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
    // SDL answers a negative index on failure; the first display is used then.
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_DisplayMode wanted{};
    // Fills in the fields that are not overwritten below, such as the pixel format. A refresh rate
    // of 0 leaves the choice of rate to SDL.
    SDL_GetWindowDisplayMode(window, &wanted);
    wanted.w = static_cast<int>(parameters.BackBufferWidth);
    wanted.h = static_cast<int>(parameters.BackBufferHeight);
    wanted.refresh_rate = static_cast<int>(parameters.FullScreen_RefreshRateInHz);
    SDL_DisplayMode mode = wanted;
    // SDL may pick a mode larger than the wanted one, which is why the window takes its size from
    // mode. When no mode is large enough, the wanted one is tried as it stands.
    if (!SDL_GetClosestDisplayMode(display, &wanted, &mode)) {
        mode = wanted;
    }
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

// Takes over a reference to inner and the context; the destructor lets go of both. The context
// must already be current, because GL objects are made from the first statement on.
GlDevice::GlDevice(NullDevice* inner, SDL_Window* window, void* context)
    : m_inner(inner), m_window(window), m_context(context), m_shared(std::make_shared<GlShared>())
{
    glGenFramebuffers(1, &m_drawFramebuffer);
    glGenFramebuffers(1, &m_shared->transferFramebuffer);
    glGenSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
    glGenTextures(1, &m_whiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
    const GLubyte white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // What a shader samples from a stage without a texture.
    glGenTextures(1, &m_blackTexture);
    glBindTexture(GL_TEXTURE_2D, m_blackTexture);
    // Colour samples as 0 but alpha as 1, so the missing texture counts as opaque.
    const GLubyte black[4] = {0, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
    // The program cache gets the same pixel shader range limit that the null device reports in its
    // caps, so the two cannot disagree.
    D3DCAPS9 caps{};
    m_inner->GetDeviceCaps(&caps);
    m_programs = std::make_unique<GlProgramCache>(caps.PixelShader1xMaxValue);
    // Flat shading takes the first vertex's colour, as on the platform.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    glHint(GL_FOG_HINT, GL_NICEST);
    // Immediate presentation turns the wait for the vertical blank off; each other interval asks
    // for a swap interval of 1.
    SDL_GL_SetSwapInterval(m_inner->PresentParameters().PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    BuildBackBuffer();
    ChangeDisplayMode(m_window, m_inner->PresentParameters());
    ApplyAllStates();
}

// The order matters. Bindings go first, then GL names are deleted while the context still exists,
// and contextAlive turns false just before the context is deleted, so a buffer the caller still
// holds makes no GL call when it is destroyed later. The null device is released last, after the
// gl surfaces that wrap its own.
GlDevice::~GlDevice()
{
    ReleaseBindings();
    if (m_autoDepthStencil) {
        const GLuint renderbuffer = m_autoDepthStencil->Image().renderbuffer;
        glDeleteRenderbuffers(1, &renderbuffer);
    }
    m_autoDepthStencil.reset();
    m_backBuffer.reset();
    m_programs.reset();
    glDeleteTextures(1, &m_blackTexture);
    glDeleteTextures(1, &m_whiteTexture);
    glDeleteSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
    glDeleteFramebuffers(1, &m_shared->transferFramebuffer);
    glDeleteFramebuffers(1, &m_drawFramebuffer);
    m_shared->contextAlive = false;
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    m_inner->Release();
}

// Runs at creation and after a successful Reset, when the null device has the back buffer and
// depth surface to be wrapped. The old wrappers are dropped first, and the new ones become render
// target 0 and the current depth surface.
void GlDevice::BuildBackBuffer()
{
    if (m_autoDepthStencil) {
        // The renderbuffer's name is carried by the surface, so it is fetched and deleted before
        // reset() destroys that object.
        const GLuint renderbuffer = m_autoDepthStencil->Image().renderbuffer;
        glDeleteRenderbuffers(1, &renderbuffer);
    }
    m_autoDepthStencil.reset();
    m_backBuffer.reset();
    NullSurface* back = m_inner->BackBuffer();
    // The store holds a single surface, which is why Surface(0, 0) stands for the back buffer
    // elsewhere.
    m_backBuffer = std::make_unique<GlTextureStore>(std::vector<NullSurface*>{back}, 1, back, m_shared);
    if (NullSurface* depth = m_inner->AutoDepthStencil()) {
        GLuint renderbuffer = 0;
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        // The storage has 24 depth and 8 stencil bits whatever depth format was asked for, which
        // suits the combined attachment point that BindDrawTarget uses.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(depth->Shape().width),
                              static_cast<GLsizei>(depth->Shape().height));
        m_autoDepthStencil =
            std::make_unique<GlSurface>(depth, GlImage{0, 0, 0, renderbuffer}, nullptr, 0, 0, depth, m_shared);
    }
    m_renderTargets[0] = Ref<GlSurface>(m_backBuffer->Surface(0, 0));
    // Without an automatic depth surface get() is null, and no depth surface is bound.
    m_depthStencil = Ref<GlSurface>(m_autoDepthStencil.get());
}

// Assigning an empty Ref gives up the reference held before. The null device's own bindings are
// not touched here.
void GlDevice::ReleaseBindings()
{
    for (Ref<GlSurface>& target : m_renderTargets) {
        target = Ref<GlSurface>();
    }
    m_depthStencil = Ref<GlSurface>();
    for (Ref<IDirect3DBaseTexture9>& texture : m_textures) {
        texture = Ref<IDirect3DBaseTexture9>();
    }
    for (Ref<GlVertexBuffer>& stream : m_streams) {
        stream = Ref<GlVertexBuffer>();
    }
    m_indices = Ref<GlIndexBuffer>();
}

// Sends nothing to OpenGL; it only marks the groups of state that have to be set again before they
// are next relied on.
void GlDevice::ApplyAllStates()
{
    m_framebufferDirty = m_renderStatesDirty = m_stagesDirty = m_samplersDirty = true;
    m_clipPlanesDirty = m_fixedValuesDirty = true;
}

HRESULT GlDevice::TestCooperativeLevel()
{
    // Device loss does not happen with OpenGL; the null device's answer is kept for its records.
    return m_inner->TestCooperativeLevel();
}

HRESULT GlDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** swapChain)
{
    return m_inner->CreateAdditionalSwapChain(parameters, swapChain);
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    // The device's own references must not keep default-pool resources alive through the reset.
    ReleaseBindings();
    // The null device frees and rebuilds its surfaces in this call, so the wrappers are rebuilt
    // only after it has succeeded.
    const HRESULT result = m_inner->Reset(parameters);
    if (FAILED(result)) {
        return result;
    }
    BuildBackBuffer();
    ChangeDisplayMode(m_window, m_inner->PresentParameters());
    ApplyAllStates();
    return result;
}

HRESULT GlDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const RGNDATA* dirtyRegion)
{
    const HRESULT result = m_inner->Present(sourceRect, destRect, destWindow, dirtyRegion);
    if (FAILED(result)) {
        return result;
    }
    const D3DPRESENT_PARAMETERS& parameters = m_inner->PresentParameters();
    const auto width = static_cast<GLint>(parameters.BackBufferWidth);
    const auto height = static_cast<GLint>(parameters.BackBufferHeight);
    // The drawable can differ in size from the back buffer, for instance on a high-density
    // display, so its size in pixels is asked for and the picture is scaled to it.
    int windowWidth = width, windowHeight = height;
    SDL_GL_GetDrawableSize(m_window, &windowWidth, &windowHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_shared->transferFramebuffer);
    AttachImage(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_backBuffer->Surface(0, 0)->Image());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Blits obey the scissor test, and a rectangle left from drawing would cut the picture.
    glDisable(GL_SCISSOR_TEST);
    // Equal sizes copy pixel for pixel, others are filtered. The destination's y runs from
    // windowHeight down to 0: in a window 600 pixels high, row 0 lands at y = 600, the top edge in
    // OpenGL.
    const bool sameSize = windowWidth == width && windowHeight == height;
    // Row 0 of the back buffer is the top of the picture.
    glBlitFramebuffer(0, 0, width, height, 0, windowHeight, windowWidth, 0, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    // An empty image detaches the back buffer, so the shared transfer framebuffer does not keep it
    // attached between uses.
    AttachImage(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GlImage{});
    SDL_GL_SwapWindow(m_window);
    m_framebufferDirty = true;
    return result;
}

HRESULT GlDevice::GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface)
{
    return SwapForGl(m_inner->GetBackBuffer(swapChain, backBuffer, type, surface), m_backBuffer->Surface(0, 0),
                     surface);
}

HRESULT GlDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture9** texture, HANDLE* sharedHandle)
{
    // The out pointer first receives the null device's object and is then overwritten by the
    // wrapper. No Release comes between, because the creating reference passes to the wrapper; the
    // caller holds the gl object only.
    const HRESULT result = m_inner->CreateTexture(width, height, levels, usage, format, pool, texture, sharedHandle);
    if (FAILED(result)) {
        return result;
    }
    *texture = new GlTexture(NullTexture::From(*texture), m_shared);
    return result;
}

HRESULT GlDevice::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DCubeTexture9** texture, HANDLE* sharedHandle)
{
    const HRESULT result = m_inner->CreateCubeTexture(edgeLength, levels, usage, format, pool, texture, sharedHandle);
    if (FAILED(result)) {
        return result;
    }
    *texture = new GlCubeTexture(NullCubeTexture::From(*texture), m_shared);
    return result;
}

HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                     HANDLE* sharedHandle)
{
    // The usage reaches OpenGL through the inner buffer's description, where D3DUSAGE_DYNAMIC
    // selects stream storage instead of static.
    const HRESULT result = m_inner->CreateVertexBuffer(length, usage, fvf, pool, buffer, sharedHandle);
    if (FAILED(result)) {
        return result;
    }
    *buffer = new GlVertexBuffer(NullVertexBuffer::From(*buffer), m_shared);
    return result;
}

HRESULT GlDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle)
{
    const HRESULT result = m_inner->CreateIndexBuffer(length, usage, format, pool, buffer, sharedHandle);
    if (FAILED(result)) {
        return result;
    }
    *buffer = new GlIndexBuffer(NullIndexBuffer::From(*buffer), m_shared);
    return result;
}

HRESULT GlDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                            DWORD multiSampleQuality, BOOL discard, IDirect3DSurface9** surface,
                                            HANDLE* sharedHandle)
{
    const HRESULT result = m_inner->CreateDepthStencilSurface(width, height, format, multiSample, multiSampleQuality,
                                                              discard, surface, sharedHandle);
    if (FAILED(result)) {
        return result;
    }
    // Made only once the null device has accepted the call, so a refused one leaves no
    // renderbuffer behind. As with the automatic depth surface, the format does not change the
    // storage.
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    *surface =
        new GlSurface(NullSurface::From(*surface), GlImage{0, 0, 0, renderbuffer}, nullptr, 0, 0, nullptr, m_shared);
    return result;
}

HRESULT GlDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE* sharedHandle)
{
    // The wrapper below gets an empty GlImage: no texture or renderbuffer stands behind the
    // surface, and its pixels live in the memory copy.
    const HRESULT result = m_inner->CreateOffscreenPlainSurface(width, height, format, pool, surface, sharedHandle);
    if (FAILED(result)) {
        return result;
    }
    *surface = new GlSurface(NullSurface::From(*surface), GlImage{}, nullptr, 0, 0, nullptr, m_shared);
    return result;
}

// OpenGL draws into render targets, so theirs are the memory copies that can fall behind. Other
// surfaces are left as they are.
void GlDevice::ReadBackIfDrawn(IDirect3DSurface9* surface)
{
    GlSurface* gl = GlSurface::From(surface);
    if (gl && gl->IsRenderTarget()) {
        gl->ReadBack();
    }
}

HRESULT GlDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                const POINT* destPoint)
{
    // The copy runs between the two memory copies; afterwards only the area it changed goes up to
    // OpenGL.
    const HRESULT result =
        m_inner->UpdateSurface(GlSurface::Inner(source), sourceRect, GlSurface::Inner(dest), destPoint);
    GlSurface* to = GlSurface::From(dest);
    if (FAILED(result) || !to) {
        return result;
    }
    const RECT area = sourceRect ? *sourceRect : WholeRect(source);
    const POINT at = destPoint ? *destPoint : POINT{area.left, area.top};
    // The target keeps the size of the source area and moves to the point: {8, 8, 24, 16} placed
    // at (32, 0) gives {32, 0, 48, 8}.
    const RECT target{at.x, at.y, at.x + area.right - area.left, at.y + area.bottom - area.top};
    to->Upload(&target);
    return result;
}

HRESULT GlDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest)
{
    // Drawn pixels are in OpenGL until they are read back, and the null device copies from memory,
    // so this has to come first.
    ReadBackIfDrawn(renderTarget);
    return m_inner->GetRenderTargetData(GlSurface::Inner(renderTarget), GlSurface::Inner(dest));
}

HRESULT GlDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                              const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    // The copy runs on the memory copies, brought up to date first; the target goes back to OpenGL.
    ReadBackIfDrawn(source);
    // The target is read back as well because the upload below sends the whole surface: after a
    // copy into part of it, stale memory would otherwise replace what was drawn outside destRect.
    ReadBackIfDrawn(dest);
    const HRESULT result =
        m_inner->StretchRect(GlSurface::Inner(source), sourceRect, GlSurface::Inner(dest), destRect, filter);
    GlSurface* to = GlSurface::From(dest);
    if (SUCCEEDED(result) && to) {
        to->Upload(nullptr);
    }
    return result;
}

HRESULT GlDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    const HRESULT result = m_inner->ColorFill(GlSurface::Inner(surface), rect, color);
    GlSurface* gl = GlSurface::From(surface);
    // A surface that holds no GL image is finished once its memory copy is filled.
    if (FAILED(result) || !gl || !gl->Image().Held()) {
        return result;
    }
    // An ordinary texture takes the filled area from memory. A render target is cleared in OpenGL
    // instead, because its memory copy may be older than what was drawn.
    if (!gl->IsRenderTarget()) {
        gl->Upload(rect);
        return result;
    }
    const RECT area = rect ? *rect : WholeRect(gl);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_shared->transferFramebuffer);
    AttachImage(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, gl->Image());
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // The scissor test confines glClear to the area. The y values need no flip, because row 0 of
    // the image is the top of the picture.
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
    // glClear obeys the colour mask, so a mask left by the render states has to be opened first.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const std::array<float, 4> colour = ColourFloats(color);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    AttachImage(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GlImage{});
    gl->MarkDrawn();
    // The framebuffer binding, the scissor test and the colour mask no longer match the recorded
    // states, so both groups must be set again before the next draw.
    m_framebufferDirty = m_renderStatesDirty = true;
    return result;
}

HRESULT GlDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    const HRESULT result = m_inner->SetRenderTarget(index, GlSurface::Inner(surface));
    if (FAILED(result)) {
        return result;
    }
    m_renderTargets[index] = Ref<GlSurface>(GlSurface::From(surface));
    // The viewport follows a new target, and a texture drawn into may be sampled next.
    m_framebufferDirty = m_stagesDirty = m_renderStatesDirty = true;
    return result;
}

HRESULT GlDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    const HRESULT result = m_inner->GetRenderTarget(index, surface);
    // The array is indexed only after success, since a refused index may lie outside it.
    return SwapForGl(result, SUCCEEDED(result) ? m_renderTargets[index].Get() : nullptr, surface);
}

HRESULT GlDevice::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    const HRESULT result = m_inner->SetDepthStencilSurface(GlSurface::Inner(surface));
    if (FAILED(result)) {
        return result;
    }
    m_depthStencil = Ref<GlSurface>(GlSurface::From(surface));
    m_framebufferDirty = true;
    return result;
}

HRESULT GlDevice::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    // With no gl depth surface bound, Get() is null and the null device's own result is returned
    // unchanged.
    return SwapForGl(m_inner->GetDepthStencilSurface(surface), m_depthStencil.Get(), surface);
}

HRESULT GlDevice::EndScene()
{
    const HRESULT result = m_inner->EndScene();
    if (SUCCEEDED(result)) {
        // Sends the queued commands on their way without waiting for them to finish.
        glFlush();
    }
    return result;
}

// Binds on each call, because presents and fills leave another framebuffer bound, but renews the
// attachments only when they have changed.
void GlDevice::BindDrawTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer);
    if (!m_framebufferDirty) {
        return;
    }
    // With no colour target, the empty image detaches whatever was attached before.
    GlSurface* colour = m_renderTargets[0].Get();
    AttachImage(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colour ? colour->Image() : GlImage{});
    AttachImage(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, m_depthStencil ? m_depthStencil->Image() : GlImage{});
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    m_framebufferDirty = false;
}

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    const HRESULT result = m_inner->Clear(count, rects, flags, color, z, stencil);
    if (FAILED(result)) {
        return result;
    }
    const D3DVIEWPORT9& view = m_inner->State().viewport;
    const RECT viewRect{static_cast<LONG>(view.X), static_cast<LONG>(view.Y), static_cast<LONG>(view.X + view.Width),
                        static_cast<LONG>(view.Y + view.Height)};
    std::vector<RECT> areas;
    // A count of zero clears the whole viewport.
    if (count == 0) {
        areas.push_back(viewRect);
    }
    for (DWORD i = 0; i < count; ++i) {
        // Each rectangle is clipped to the viewport: with a 640 by 480 view at the origin, {600,
        // 400, 700, 500} becomes {600, 400, 640, 480}. One lying wholly outside comes out empty or
        // inverted and is skipped by ClearImages.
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
    if ((flags & D3DCLEAR_TARGET) && m_renderTargets[0]) {
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // Clears write every channel and every stencil bit whatever the write masks say.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const std::array<float, 4> colour = ColourFloats(color);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    // The buffer has eight stencil bits, so 0x1FF clears to 0xFF.
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glEnable(GL_SCISSOR_TEST);
    for (const RECT& area : areas) {
        // glScissor refuses a negative width or height and keeps the previous rectangle, so
        // without this test the clear would hit the wrong area.
        if (area.left >= area.right || area.top >= area.bottom) {
            continue;
        }
        glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
        glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
    if (m_renderTargets[0] && (bits & GL_COLOR_BUFFER_BIT)) {
        m_renderTargets[0]->MarkDrawn();
    }
    // The write masks and the scissor test were overwritten above, so the recorded render states
    // have to be sent again before drawing.
    m_renderStatesDirty = true;
}

}  // namespace d3d9
