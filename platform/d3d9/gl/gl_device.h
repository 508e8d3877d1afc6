#pragma once

#include "platform/d3d9/gl/gl_buffers.h"
#include "platform/d3d9/gl/gl_fixed_vertex_state.h"
#include "platform/d3d9/gl/gl_shader_programs.h"
#include "platform/d3d9/gl/gl_textures.h"
#include "platform/d3d9/null/null_device.h"

#include <memory>

struct SDL_Window;

namespace d3d9 {

// The device of the gl back end. Every call goes first to a null device, which checks it as the
// platform does and keeps every resource's memory copy, state and binding; what it accepts is
// then done in OpenGL.
//
// Orientation, decided once: every framebuffer (the back buffer, render-target textures) holds row 0
// of the platform's image in OpenGL's row 0. Drawing negates y after projection (and swaps the
// culled winding), so textures drawn into are sampled the right way up and the rows of a surface's
// memory copy are the rows OpenGL reads; the back buffer is an off-screen image (colour, and its
// own 24-bit depth with 8-bit stencil) that Present copies to the window upside down before the
// buffer swap.
//
// Programs: every draw runs one OpenGL program (gl_shader_programs.h). Its vertex half is the vertex
// shader, or without one the fixed-function vertex program (gl_fixed_vertex_program.h), which also
// takes pre-transformed vertices, as they bypass a vertex shader. Its fragment half is the pixel
// shader, or without one OpenGL's fixed-function texture stages and fog, set up from the device's
// stage states.
//
// Buffers: vertex and index buffers are OpenGL buffer objects (gl_buffers.h) that draws read; draws
// from user memory read it where it lies.
class GlDevice final : public RefCounted<IDirect3DDevice9> {
public:
    // Takes over the creating reference of the inner device and the context, which is current.
    GlDevice(NullDevice* inner, SDL_Window* window, void* context);
    ~GlDevice() override;

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override { return m_inner->GetAvailableTextureMem(); }
    HRESULT EvictManagedResources() override { return m_inner->EvictManagedResources(); }
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override { return m_inner->GetDeviceCaps(caps); }
    HRESULT SetDialogBoxMode(BOOL enable) override { return m_inner->SetDialogBoxMode(enable); }
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** swapChain) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const RGNDATA* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                              HANDLE* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD multiSampleQuality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* sharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override;

    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                          const POINT* destPoint) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;

    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;

    HRESULT BeginScene() override { return m_inner->BeginScene(); }
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT ValidateDevice(DWORD* passes) override { return m_inner->ValidateDevice(passes); }
    HRESULT SetPaletteEntries(UINT paletteNumber, const PALETTEENTRY* entries) override;
    HRESULT SetCurrentTexturePalette(UINT paletteNumber) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices, UINT primitiveCount,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                   UINT stride) override;

    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override
    {
        return m_inner->CreateVertexDeclaration(elements, declaration);
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override
    {
        return m_inner->SetVertexDeclaration(declaration);
    }
    HRESULT SetFVF(DWORD fvf) override { return m_inner->SetFVF(fvf); }
    // The null device reads the tokens and keeps the program, which draws translate.
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override
    {
        return m_inner->CreateVertexShader(function, shader);
    }
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override { return m_inner->SetVertexShader(shader); }
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override
    {
        return m_inner->CreatePixelShader(function, shader);
    }
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override { return m_inner->SetPixelShader(shader); }
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) override;

    // Programs linked so far, for tests of the program cache.
    unsigned ProgramsLinked() const { return m_programs->LinkCount(); }

private:
    // Where a draw's vertices come from: the bound streams, or one block of user memory.
    struct VertexSource {
        const BYTE* userVertices = nullptr;
        UINT userStride = 0;
        // The first vertex the arrays start at, counted from each stream's offset.
        UINT firstVertex = 0;
        UINT vertexCount = 0;
    };
    // Where a draw's indices come from: an offset into the bound index buffer, or user memory.
    struct IndexSource {
        bool indexed = false;
        GLuint buffer = 0;
        const void* address = nullptr;
        D3DFORMAT format = D3DFMT_UNKNOWN;
    };
    // Where an element's first value lies: an offset into a buffer object, or an address in user
    // memory (buffer 0); and the stride to the next vertex.
    struct ArrayPlace {
        GLuint buffer = 0;
        const BYTE* address = nullptr;
        UINT stride = 0;
    };
    enum class ElementPlace {
        Found,
        NotInSource,
        Invalid
    };

    // The back buffer and automatic depth-stencil surface of the current parameters.
    void BuildBackBuffer();
    void ReleaseBindings();
    // Puts OpenGL in the device's state after creation and Reset.
    void ApplyAllStates();
    void BindDrawTarget();
    void ApplyRenderStates();
    void ApplySamplers();
    void ApplyStages();
    void ApplyTransforms(bool pretransformed);
    // The planes in camera space, and which clip: none for pre-transformed vertices.
    void ApplyClipPlanes(bool pretransformed);
    // OpenGL's fog after fixed-function stages (a pixel shader blends its own from the same terms).
    void ApplyFog(GlFogKind fog, bool pixelShader);
    // The declaration's elements, or those of the vertex format.
    std::vector<D3DVERTEXELEMENT9> VertexElements() const;
    // NotInSource for a stream other than 0 of user memory, Invalid for values outside the bound buffer.
    ElementPlace LocateElement(const VertexSource& source, const D3DVERTEXELEMENT9& element, UINT bytes,
                               ArrayPlace* place) const;
    void DisableGenericArrays();
    // The fixed-function arrays: position, normal and colours of index 0 (colour 1 the specular),
    // and each stage's coordinate set; which colours the vertices carry.
    bool SetUpArrays(const VertexSource& source, const std::vector<D3DVERTEXELEMENT9>& elements,
                     GlVertexColours* colours);
    // A vertex shader's inputs, each from the element of its declared usage and index.
    bool SetUpShaderInputs(const VertexSource& source, const std::vector<D3DVERTEXELEMENT9>& elements,
                           const GlProgram& program);
    // Draws once the null device accepted the call; the arrays start at the source's first vertex.
    HRESULT DrawAccepted(D3DPRIMITIVETYPE type, UINT primitiveCount, const VertexSource& source,
                         const IndexSource& indices, INT baseVertex);
    // Indexed draws name vertices -baseVertex to -baseVertex + vertexCount - 1.
    void IssueDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, const IndexSource& indices, INT baseVertex,
                   UINT vertexCount);
    // Finds the draw's program, puts OpenGL in the states it draws with and makes it current; null
    // when the program did not link, and the draw draws nothing.
    GlProgram* UseProgram(IDirect3DVertexShader9* vertexShader, const GlFixedVertexKey& fixed, bool pretransformed);
    // The textures of the stages a pixel shader samples, and with fixed-function vertices the
    // texture matrix of every stage.
    void ApplyShaderStages(DWORD sampledStages, DWORD cubeStages, bool fixedVertices);
    // The shader constants, the clip conversion and the fixed-function values the program reads.
    void UploadUniforms(GlProgram* program);
    void ClearImages(const std::vector<RECT>& areas, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    void ReadBackIfDrawn(IDirect3DSurface9* surface);

    NullDevice* m_inner;
    SDL_Window* m_window;
    void* m_context;
    std::shared_ptr<GlShared> m_shared;
    GLuint m_drawFramebuffer = 0;
    GLuint m_whiteTexture = 0;
    GLuint m_blackTexture = 0;
    std::array<GLuint, 8> m_samplers{};
    std::unique_ptr<GlTextureStore> m_backBuffer;
    std::unique_ptr<GlSurface> m_autoDepthStencil;
    std::array<Ref<GlSurface>, kNullRenderTargets> m_renderTargets;
    Ref<GlSurface> m_depthStencil;
    std::array<Ref<IDirect3DBaseTexture9>, kNullSamplers> m_textures;
    std::array<Ref<GlVertexBuffer>, kNullStreams> m_streams;
    Ref<GlIndexBuffer> m_indices;
    std::unique_ptr<GlProgramCache> m_programs;
    // The rows of the fixed-function vertex program's "ff", made again when a state they follow changed.
    std::vector<Float4> m_fixedValues;
    // Changed with every accepted constant update and every new set of fixed-function values;
    // programs upload when theirs differs.
    unsigned m_vertexConstantStamp = 0;
    unsigned m_pixelConstantStamp = 0;
    unsigned m_fixedValuesStamp = 0;
    DWORD m_genericArrays = 0;  // generic attribute arrays enabled, one bit each
    bool m_framebufferDirty = true;
    bool m_renderStatesDirty = true;
    bool m_stagesDirty = true;
    bool m_samplersDirty = true;
    bool m_clipPlanesDirty = true;
    bool m_fixedValuesDirty = true;
};

}  // namespace d3d9
