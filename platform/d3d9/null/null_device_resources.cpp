/*
 * Creates the null device's textures, buffers, surfaces, vertex declarations and shaders. Each
 * creation passes through Enter, then its own checks on the request, and only then builds the
 * object inside Allocate, which turns a failed allocation into a result code. Both texture kinds
 * share CheckTextureRequest, which judges the request and also fills in the shape, layout and
 * level count the object is built from. Textures, buffers and surfaces are handed the device's
 * ledger; declarations and shaders are not.
 */
#include "platform/d3d9/null/format_support.h"
#include "platform/d3d9/null/null_buffers.h"
#include "platform/d3d9/null/null_device.h"
#include "platform/d3d9/null/null_shaders.h"
#include "platform/d3d9/null/null_textures.h"

#include <new>

namespace d3d9 {

namespace {

// Subtracting 1 flips the lowest set bit and those below it, so the AND is 0 only when there was a
// single bit: 64 & 63 is 0, but 96 & 95 is 64. Zero would pass that test and is excluded first.
bool IsPowerOfTwo(UINT value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// Runs a creation; an allocation the machine cannot give answers as the platform does.
template <class Make> HRESULT Allocate(D3DPOOL pool, Make make)
{
    // The makers assign the caller's pointer after the object is built, so an allocation that
    // throws leaves the pointer as it was. Exceptions other than bad_alloc go through to the
    // caller.
    try {
        make();
        return D3D_OK;
    } catch (const std::bad_alloc&) {
        return pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY;
    }
}

// Render targets and depth-stencil resources live only in the default pool; dynamic ones never in
// the managed pool.
bool PoolFitsUsage(D3DPOOL pool, DWORD usage)
{
    // D3DPOOL_SCRATCH is the highest pool value, so anything above it is not a pool.
    if (pool > D3DPOOL_SCRATCH) {
        return false;
    }
    if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT) {
        return false;
    }
    return !((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED);
}

// Copies the tokens into a new shader; refused for another kind of shader, tokens the layer cannot
// read or run, or a version (major and minor in the low half) above the device's.
template <class Shader, class Interface>
HRESULT MakeShader(const DWORD* function, DWORD kind, DWORD capsVersion, Interface** shader)
{
    std::vector<DWORD> tokens;
    ShaderProgram program;
    // ReadShaderTokens has to succeed before tokens.front() is read. The mask drops the upper
    // half, which holds the shader kind: a 3.0 shader compares as 0x0300 and is refused by a
    // device whose version masks to 0x0200.
    if (!shader || !ReadShaderTokens(function, kind, &tokens, &program) ||
        (tokens.front() & 0xFFFF) > (capsVersion & 0xFFFF)) {
        return D3DERR_INVALIDCALL;
    }
    // Shaders have no pool of their own; naming system memory makes a failed allocation answer
    // E_OUTOFMEMORY.
    return Allocate(D3DPOOL_SYSTEMMEM, [&] { *shader = new Shader(std::move(tokens), std::move(program)); });
}

}  // namespace

// levels is read and written: it comes in as the request and goes out as the count to build. It
// may already have changed when a later test refuses, whereas shape is written only once every
// test has passed.
HRESULT NullDevice::CheckTextureRequest(D3DRESOURCETYPE type, UINT width, UINT height, UINT* levels, DWORD usage,
                                        D3DFORMAT format, D3DPOOL pool, SurfaceShape* shape, FormatLayout* layout) const
{
    const NullAdapter* adapter = FindAdapter();
    if (!adapter || width == 0 || height == 0 || !GetFormatLayout(format, layout)) {
        return D3DERR_INVALIDCALL;
    }
    if (!PoolFitsUsage(pool, usage) || pool == D3DPOOL_SCRATCH) {
        return D3DERR_INVALIDCALL;
    }
    // Only these flags are put to the format check. Others, such as D3DUSAGE_DYNAMIC, play no part
    // in it; that one is held against the pool above.
    const DWORD checkedUsage = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_AUTOGENMIPMAP);
    if (FAILED(CheckFormatSupport(*adapter, adapter->desktopMode.Format, checkedUsage, type, format))) {
        return D3DERR_INVALIDCALL;
    }
    const D3DCAPS9& caps = adapter->caps;
    if (width > caps.MaxTextureWidth || height > caps.MaxTextureHeight) {
        return D3DERR_INVALIDCALL;
    }
    // A request of 0 levels means the full chain. If the full chain is 9 levels, 0 becomes 9, 4
    // stays 4 and 10 is refused.
    const UINT fullChain = FullChainLength(width, height);
    if (*levels > fullChain) {
        return D3DERR_INVALIDCALL;
    }
    if (*levels == 0) {
        *levels = fullChain;
    }
    // A texture that generates its own mipmaps shows the application a single level, whatever was
    // asked for. This has to come before the size test below, which looks at the final level
    // count.
    if (usage & D3DUSAGE_AUTOGENMIPMAP) {
        *levels = 1;
    }
    const bool powersOfTwo = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) && !powersOfTwo) {
        // On a device with both capability bits, a 100 by 60 texture is accepted with one level
        // and refused with two. Cube textures get no such exception, and without the POW2 bit this
        // test lets any size through.
        const bool conditional = (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && *levels == 1;
        if (!conditional || type == D3DRTYPE_CUBETEXTURE) {
            return D3DERR_INVALIDCALL;
        }
    }
    if ((caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && width != height) {
        return D3DERR_INVALIDCALL;
    }
    shape->width = width;
    shape->height = height;
    shape->format = format;
    shape->usage = usage;
    shape->pool = pool;
    // Render targets and depth-stencil textures are not lockable. Of the rest, a default-pool
    // texture is lockable only when dynamic, while one in the managed or system pool is lockable
    // either way.
    shape->lockable = !(usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) &&
                      (pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC));
    return D3D_OK;
}

HRESULT NullDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, HANDLE*)
{
    const HRESULT failure = Enter("CreateTexture", {width, height, levels, usage, format, pool});
    if (FAILED(failure)) {
        return failure;
    }
    // The output pointer is cleared before the request is checked, so a refused creation leaves
    // the caller with null and not a stale pointer.
    if (!texture) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    SurfaceShape shape;
    FormatLayout layout{};
    // levels is passed by address, so the texture below is built with the resolved count and not
    // with a requested 0.
    const HRESULT checked =
        CheckTextureRequest(D3DRTYPE_TEXTURE, width, height, &levels, usage, format, pool, &shape, &layout);
    if (FAILED(checked)) {
        return checked;
    }
    return Allocate(pool, [&] { *texture = new NullTexture(shape, layout, levels, m_ledger); });
}

HRESULT NullDevice::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** texture, HANDLE*)
{
    const HRESULT failure = Enter("CreateCubeTexture", {edgeLength, levels, usage, format, pool});
    if (FAILED(failure)) {
        return failure;
    }
    if (!texture) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    SurfaceShape shape;
    FormatLayout layout{};
    // The edge serves as both width and height, so the square-only rule is met by construction and
    // both size limits apply to the one edge.
    const HRESULT checked = CheckTextureRequest(D3DRTYPE_CUBETEXTURE, edgeLength, edgeLength, &levels, usage, format,
                                                pool, &shape, &layout);
    if (FAILED(checked)) {
        return checked;
    }
    return Allocate(pool, [&] { *texture = new NullCubeTexture(shape, layout, levels, m_ledger); });
}

HRESULT NullDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE*)
{
    const HRESULT failure = Enter("CreateVertexBuffer", {length, usage, fvf, pool});
    if (FAILED(failure)) {
        return failure;
    }
    if (!buffer) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    // PoolFitsUsage would let the render-target and depth-stencil flags through in the default
    // pool; they mean nothing for a buffer, so they are refused separately.
    if (length == 0 || !PoolFitsUsage(pool, usage) || (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))) {
        return D3DERR_INVALIDCALL;
    }
    return Allocate(pool, [&] { *buffer = new NullVertexBuffer(length, usage, fvf, pool, m_ledger); });
}

HRESULT NullDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, HANDLE*)
{
    const HRESULT failure = Enter("CreateIndexBuffer", {length, usage, format, pool});
    if (FAILED(failure)) {
        return failure;
    }
    if (!buffer) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    // Admitting only these two formats is what lets DrawIndexedPrimitive count on 2 or 4 bytes per
    // index.
    if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) || !PoolFitsUsage(pool, usage) ||
        (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))) {
        return D3DERR_INVALIDCALL;
    }
    return Allocate(pool, [&] { *buffer = new NullIndexBuffer(length, usage, format, pool, m_ledger); });
}

HRESULT NullDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, DWORD multiSampleQuality, BOOL discard,
                                              IDirect3DSurface9** surface, HANDLE*)
{
    const HRESULT failure = Enter("CreateDepthStencilSurface", {width, height, format, multiSample, multiSampleQuality,
                                                                static_cast<std::uint64_t>(discard)});
    if (FAILED(failure)) {
        return failure;
    }
    const NullAdapter* adapter = FindAdapter();
    if (!surface || !adapter) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    FormatLayout layout{};
    DWORD qualityLevels = 0;
    // The order matters: CheckMultiSample sets qualityLevels, which the last test reads. Valid
    // qualities run from 0 to one below that number, so with one level only quality 0 is accepted.
    if (width == 0 || height == 0 || !GetFormatLayout(format, &layout) ||
        FAILED(CheckFormatSupport(*adapter, adapter->desktopMode.Format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                  format)) ||
        FAILED(CheckMultiSample(*adapter, multiSample, &qualityLevels)) || multiSampleQuality >= qualityLevels) {
        return D3DERR_INVALIDCALL;
    }
    const SurfaceShape shape = DepthStencilShape(width, height, format, multiSample, multiSampleQuality);
    // This call has no pool parameter: the surface belongs to the default pool, which decides both
    // the out-of-memory answer and the final argument.
    return Allocate(D3DPOOL_DEFAULT, [&] { *surface = NullSurface::MakeStandalone(shape, layout, m_ledger, true); });
}

HRESULT NullDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, HANDLE*)
{
    const HRESULT failure = Enter("CreateOffscreenPlainSurface", {width, height, format, pool});
    if (FAILED(failure)) {
        return failure;
    }
    const NullAdapter* adapter = FindAdapter();
    if (!surface || !adapter) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    FormatLayout layout{};
    // Plain surfaces are not offered in the managed pool, and depth formats have to go through
    // CreateDepthStencilSurface.
    if (width == 0 || height == 0 || pool == D3DPOOL_MANAGED || pool > D3DPOOL_SCRATCH ||
        !GetFormatLayout(format, &layout) || IsDepthFormat(format)) {
        return D3DERR_INVALIDCALL;
    }
    // Scratch surfaces are not tied to what the device supports, so they need only a known layout.
    if (pool != D3DPOOL_SCRATCH &&
        FAILED(CheckFormatSupport(*adapter, adapter->desktopMode.Format, 0, D3DRTYPE_SURFACE, format))) {
        return D3DERR_INVALIDCALL;
    }
    // Only these four fields are set; the others keep the defaults of SurfaceShape.
    SurfaceShape shape;
    shape.width = width;
    shape.height = height;
    shape.format = format;
    shape.pool = pool;
    return Allocate(pool,
                    [&] { *surface = NullSurface::MakeStandalone(shape, layout, m_ledger, pool == D3DPOOL_DEFAULT); });
}

HRESULT NullDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration)
{
    const HRESULT failure = Enter("CreateVertexDeclaration", {CallArgument(elements)});
    if (FAILED(failure)) {
        return failure;
    }
    std::vector<D3DVERTEXELEMENT9> copy;
    if (!declaration || !CopyDeclaration(elements, &copy)) {
        return D3DERR_INVALIDCALL;
    }
    // The object owns the copied elements, so the caller's array need not outlive the call.
    return Allocate(D3DPOOL_SYSTEMMEM, [&] { *declaration = new NullVertexDeclaration(std::move(copy)); });
}

HRESULT NullDevice::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader)
{
    const HRESULT failure = Enter("CreateVertexShader", {CallArgument(function)});
    if (FAILED(failure)) {
        return failure;
    }
    // The highest accepted shader version comes from the adapter's capabilities, so without an
    // adapter there is nothing to compare with and the call is refused.
    const NullAdapter* adapter = FindAdapter();
    if (!adapter) {
        return D3DERR_INVALIDCALL;
    }
    return MakeShader<NullVertexShader>(function, kVertexShaderKind, adapter->caps.VertexShaderVersion, shader);
}

HRESULT NullDevice::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader)
{
    const HRESULT failure = Enter("CreatePixelShader", {CallArgument(function)});
    if (FAILED(failure)) {
        return failure;
    }
    const NullAdapter* adapter = FindAdapter();
    if (!adapter) {
        return D3DERR_INVALIDCALL;
    }
    // The kind passed here is what makes MakeShader turn down vertex shader tokens.
    return MakeShader<NullPixelShader>(function, kPixelShaderKind, adapter->caps.PixelShaderVersion, shader);
}

}  // namespace d3d9
