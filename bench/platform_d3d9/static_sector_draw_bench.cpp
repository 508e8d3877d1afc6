// A frame of 256 lit "sectors", each an indexed triangle list of its own, drawn on the gl back end
// from static vertex and index buffers (OpenGL buffer objects) and, for comparison, from the same
// bytes in user memory (client arrays OpenGL reads at every draw). Each frame ends with a read-back,
// so the time includes OpenGL's work. Runs under a display (xvfb-run -a).
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/null/ref_counted.h"
#include "platform/win32/window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace d3d9;

constexpr UINT kSide = 128;
constexpr UINT kSectorsAcross = 16;
constexpr UINT kSectors = kSectorsAcross * kSectorsAcross;
constexpr UINT kCells = 12;  // per sector side: 169 vertices, 288 triangles
constexpr UINT kVertices = (kCells + 1) * (kCells + 1);
constexpr UINT kTriangles = kCells * kCells * 2;

// The fields must keep the order the FVF code below implies: position, normal, diffuse colour, one
// texture pair. They take 36 bytes without gaps, and sizeof(SectorVertex) is the stride of both
// draw paths.
struct SectorVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kSectorFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The arrays stay after the buffers are filled, because the client-array benchmark draws from them
// directly.
struct Sector {
    std::vector<SectorVertex> vertices;
    std::vector<WORD> indices;
    Ref<IDirect3DVertexBuffer9> vertexBuffer;
    Ref<IDirect3DIndexBuffer9> indexBuffer;
};

LRESULT QuietProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// A sector: a gently bumped grid of one square world unit per cell, placed in the 16 x 16 layout.
Sector MakeSector(UINT column, UINT row)
{
    Sector sector;
    // Sectors lie edge to edge: column 15 starts at 180 and ends at 192.
    const float originX = static_cast<float>(column * kCells);
    const float originY = static_cast<float>(row * kCells);
    for (UINT y = 0; y <= kCells; ++y) {
        for (UINT x = 0; x <= kCells; ++x) {
            // Cycles through 0, 0.1 and 0.2 along x and y; the same value shifts the depth and
            // leans the normal.
            const float tilt = static_cast<float>((x + y) % 3) * 0.1f;
            // The mask keeps the added blue at 112 or less, so 0x80 + 0x70 = 0xF0 never carries
            // into green. At x = 8 the shade starts again from 0x80.
            sector.vertices.push_back(SectorVertex{originX + x, originY + y, 10.0f + tilt, tilt, 0.0f, -1.0f,
                                                   0xFF808080u + ((x * 16) & 0x7F), x / 12.0f, y / 12.0f});
        }
    }
    for (UINT y = 0; y < kCells; ++y) {
        for (UINT x = 0; x < kCells; ++x) {
            const auto corner = static_cast<WORD>(y * (kCells + 1) + x);
            const auto below = static_cast<WORD>(corner + kCells + 1);
            // Two triangles that share the edge from corner + 1 to below. For corner 0 the indices
            // are 0, 1, 13 and 1, 14, 13.
            sector.indices.insert(sector.indices.end(),
                                  {corner, static_cast<WORD>(corner + 1), below, static_cast<WORD>(corner + 1),
                                   static_cast<WORD>(below + 1), below});
        }
    }
    return sector;
}

// Gives each benchmark run a window, a device and 256 filled sectors of its own. The library calls
// TearDown even after SetUp reported an error, so TearDown has to cope with a half-built fixture;
// the benchmark loop itself then runs no passes.
class SectorScene : public benchmark::Fixture {
public:
    void SetUp(benchmark::State& state) override
    {
        ::setenv("SKARNHOLM_VIDEO", "gl", 1);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &QuietProcedure;
        windowClass.lpszClassName = "SectorScene";
        RegisterClassA(&windowClass);
        m_window =
            CreateWindowExA(0, "SectorScene", "", WS_POPUP, 0, 0, kSide, kSide, nullptr, nullptr, nullptr, nullptr);
        m_direct3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
        D3DADAPTER_IDENTIFIER9 identifier{};
        // The order matters: CreateDevice comes last and runs only with a window, an interface and
        // an adapter whose description starts with "OpenGL". That check keeps figures of another
        // back end from passing as these.
        if (!m_window || !m_direct3d || FAILED(m_direct3d->GetAdapterIdentifier(0, 0, &identifier)) ||
            std::strncmp(identifier.Description, "OpenGL", 6) != 0 || !CreateDevice()) {
            state.SkipWithError("the gl back end did not start (run under xvfb-run -a)");
            return;
        }
        for (UINT row = 0; row < kSectorsAcross; ++row) {
            for (UINT column = 0; column < kSectorsAcross; ++column) {
                m_sectors.push_back(MakeSector(column, row));
                // The pointer is used only during the call, as the next push_back may move the
                // sectors.
                FillBuffers(&m_sectors.back());
            }
        }
        SetUpView();
        // One scene stays open across all frames of the run; TearDown ends it.
        m_device->BeginScene();
    }

    void TearDown(benchmark::State&) override
    {
        // The device is null when SetUp stopped before or in CreateDevice.
        if (m_device) {
            m_device->EndScene();
        }
        // Released from the inside out: the sectors' buffers and the surfaces before their device,
        // the device before the interface that made it, and the window last.
        m_sectors.clear();
        m_readBack = Ref<IDirect3DSurface9>();
        m_backBuffer = Ref<IDirect3DSurface9>();
        m_device = Ref<IDirect3DDevice9>();
        m_direct3d = Ref<IDirect3D9>();
        if (m_window) {
            DestroyWindow(m_window);
        }
        // A class can be unregistered only once its windows are gone, and the next SetUp registers
        // the same name again.
        UnregisterClassA("SectorScene", GetModuleHandleA(nullptr));
    }

protected:
    // Draws every sector, then waits for the picture by reading it back.
    template <class DrawSector> void Frame(DrawSector drawSector)
    {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        for (const Sector& sector : m_sectors) {
            drawSector(sector);
        }
        // The copy needs the finished picture, so the frame's time covers the drawing and not just
        // the queuing of calls.
        m_device->GetRenderTargetData(m_backBuffer.Get(), m_readBack.Get());
    }

    // kIsRate divides by the elapsed time, giving sectors and triangles per second. One frame
    // counts 256 sectors and 256 * 288 = 73,728 triangles.
    void Count(benchmark::State& state) const
    {
        state.counters["sectors"] =
            benchmark::Counter(static_cast<double>(state.iterations() * kSectors), benchmark::Counter::kIsRate);
        state.counters["triangles"] = benchmark::Counter(
            static_cast<double>(state.iterations() * kSectors * kTriangles), benchmark::Counter::kIsRate);
    }

    Ref<IDirect3DDevice9> m_device;
    std::vector<Sector> m_sectors;

private:
    bool CreateDevice()
    {
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = kSide;
        parameters.BackBufferHeight = kSide;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = m_window;
        parameters.Windowed = TRUE;
        // Supplies the depth buffer that Frame clears along with the colour.
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        IDirect3DDevice9* device = nullptr;
        if (FAILED(m_direct3d->CreateDevice(0, D3DDEVTYPE_HAL, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                            &parameters, &device))) {
            return false;
        }
        m_device = Ref<IDirect3DDevice9>::Adopt(device);
        IDirect3DSurface9* surface = nullptr;
        m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
        m_backBuffer = Ref<IDirect3DSurface9>::Adopt(surface);
        // GetRenderTargetData requires a system-memory target of the same size and format as its
        // source, so this has to follow any change to the back buffer. The variable can be used
        // again because the first surface is already held by m_backBuffer.
        m_device->CreateOffscreenPlainSurface(kSide, kSide, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr);
        m_readBack = Ref<IDirect3DSurface9>::Adopt(surface);
        return true;
    }

    // Copies the sector's arrays into its two buffers: 169 * 36 = 6,084 bytes of vertices and 864
    // * 2 = 1,728 bytes of indices. The device must exist already.
    void FillBuffers(Sector* sector)
    {
        const auto vertexBytes = static_cast<UINT>(sector->vertices.size() * sizeof(SectorVertex));
        const auto indexBytes = static_cast<UINT>(sector->indices.size() * sizeof(WORD));
        IDirect3DVertexBuffer9* vertices = nullptr;
        IDirect3DIndexBuffer9* indices = nullptr;
        m_device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, kSectorFvf, D3DPOOL_MANAGED, &vertices, nullptr);
        m_device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr);
        sector->vertexBuffer = Ref<IDirect3DVertexBuffer9>::Adopt(vertices);
        sector->indexBuffer = Ref<IDirect3DIndexBuffer9>::Adopt(indices);
        void* data = nullptr;
        // An offset and size of 0 lock the whole buffer.
        vertices->Lock(0, 0, &data, 0);
        std::memcpy(data, sector->vertices.data(), vertexBytes);
        vertices->Unlock();
        indices->Lock(0, 0, &data, 0);
        std::memcpy(data, sector->indices.data(), indexBytes);
        indices->Unlock();
    }

    // The 192 x 192 units of the layout fill the view; one directional light, as the world is lit.
    void SetUpView()
    {
        const float extent = static_cast<float>(kSectorsAcross * kCells);
        D3DMATRIX projection{};
        // Direct3D multiplies row vectors, so the offsets stand in row 3. x = 0 maps to -1, 96 to
        // 0 and 192 to 1. Depths of 10 to 10.2 become 0.1 to 0.102, inside the 0 to 1 range that
        // is not clipped.
        projection.m[0][0] = 2.0f / extent;
        projection.m[1][1] = 2.0f / extent;
        projection.m[2][2] = 0.01f;
        projection.m[3][0] = -1.0f;
        projection.m[3][1] = -1.0f;
        projection.m[3][3] = 1.0f;
        m_device->SetTransform(D3DTS_PROJECTION, &projection);
        // With culling off, the winding of the triangles does not decide whether they are drawn.
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
        m_device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
        const D3DMATERIAL9 material{{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {}, {}, 0.0f};
        m_device->SetMaterial(&material);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
        // Points along positive z while the sectors' normals point along negative z, so the
        // surfaces face the light.
        light.Direction = D3DVECTOR{0.3f, 0.2f, 1.0f};
        m_device->SetLight(0, &light);
        m_device->LightEnable(0, TRUE);
        // Set once for the whole run: neither draw path sets the vertex format, so both depend on
        // this.
        m_device->SetFVF(kSectorFvf);
    }

    HWND m_window = nullptr;
    Ref<IDirect3D9> m_direct3d;
    Ref<IDirect3DSurface9> m_backBuffer;
    Ref<IDirect3DSurface9> m_readBack;
};

BENCHMARK_F(SectorScene, BM_StaticSectorsFromBufferObjects)(benchmark::State& state)
{
    for (auto _ : state) {
        Frame([&](const Sector& sector) {
            // Both bindings change with every sector, so their cost is part of each draw.
            m_device->SetStreamSource(0, sector.vertexBuffer.Get(), 0, sizeof(SectorVertex));
            m_device->SetIndices(sector.indexBuffer.Get());
            m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kVertices, 0, kTriangles);
        });
    }
    Count(state);
}

BENCHMARK_F(SectorScene, BM_StaticSectorsFromClientArrays)(benchmark::State& state)
{
    for (auto _ : state) {
        Frame([&](const Sector& sector) {
            // Passes the arrays with each call and uses no bound buffers. The vertex count,
            // triangle count and stride equal those of the buffer path, so the two differ only in
            // where the data lies.
            m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, kVertices, kTriangles, sector.indices.data(),
                                             D3DFMT_INDEX16, sector.vertices.data(), sizeof(SectorVertex));
        });
    }
    Count(state);
}

}  // namespace
