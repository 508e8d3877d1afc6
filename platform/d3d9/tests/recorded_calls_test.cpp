/*
 * Drives the null device through the ordinary Direct3D interfaces and checks, through its
 * inspection side, what it accepted, refused and remembered. DrawTest prepares a buffer whose
 * colours number its vertices, so a recorded draw reveals which vertices it captured. The other
 * tests open a plain device and cover scenes, states, the call log, reference counts,
 * capabilities, injected failures and copied shader data.
 */
#include "platform/d3d9/null/null_shaders.h"
#include "platform/d3d9/tests/null_device_fixture.h"

#include <cstring>

namespace d3d9::testing {
namespace {

// Its layout must match the declaration built in DrawTest::SetUp: three floats fill bytes 0 to 11,
// the colour sits at offset 12, and the stride is 16.
struct Vertex {
    float x, y, z;
    DWORD colour;
};

// Opens a device with eight vertices bound to stream 0 and their declaration set, so a test needs
// only a scene before it can draw.
class DrawTest : public NullDeviceTest {
protected:
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        Open();
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                              {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                              D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        m_declaration = Ref<IDirect3DVertexDeclaration9>::Adopt(declaration);
        m_buffer = MakeVertexBuffer(sizeof(Vertex) * 8, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
        WriteVertices(0);
        ASSERT_EQ(m_device->SetVertexDeclaration(declaration), D3D_OK);
        ASSERT_EQ(m_device->SetStreamSource(0, m_buffer.Get(), 0, sizeof(Vertex)), D3D_OK);
    }

    // Gives vertex i the colour colourBase + i. A second call with another base overwrites the
    // whole buffer, which lets a test tell old contents from new.
    void WriteVertices(DWORD colourBase)
    {
        void* data = nullptr;
        ASSERT_EQ(m_buffer->Lock(0, 0, &data, 0), D3D_OK);
        auto* vertices = static_cast<Vertex*>(data);
        for (DWORD i = 0; i < 8; ++i) {
            vertices[i] = Vertex{float(i), 0.0f, 0.0f, colourBase + i};
        }
        m_buffer->Unlock();
    }

    // The vertex number counts from the start of the record, not of the source buffer. Copying the
    // bytes out avoids assuming that the record is aligned for a Vertex.
    static DWORD ColourOf(const DrawRecord& draw, UINT vertex)
    {
        Vertex v{};
        std::memcpy(&v, draw.vertices.data() + vertex * sizeof(Vertex), sizeof v);
        return v.colour;
    }

    Ref<IDirect3DVertexDeclaration9> m_declaration;
    Ref<IDirect3DVertexBuffer9> m_buffer;
};

TEST_F(DrawTest, DrawsKeepTheVerticesAsTheyWereAtTheDraw)
{
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2), D3DERR_INVALIDCALL);  // outside a scene
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // A strip of two triangles uses 2 + 2 = 4 vertices, here 2 to 5.
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2), D3D_OK);
    // The recorded draw must keep colours 2 and 5; a record that merely referred to the buffer
    // would now show 102 and 105.
    WriteVertices(100);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 1), D3DERR_INVALIDCALL);  // past the buffer's end
    ASSERT_EQ(m_device->EndScene(), D3D_OK);

    // The two refused draws leave no record.
    ASSERT_EQ(m_null->Draws().size(), 1u);
    const DrawRecord& draw = m_null->Draws()[0];
    EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draw.vertexCount, 4u);
    EXPECT_EQ(ColourOf(draw, 0), 2u);
    EXPECT_EQ(ColourOf(draw, 3), 5u);
}

TEST_F(DrawTest, IndexedDrawsCheckTheirIndicesAgainstTheDeclaredVertices)
{
    IDirect3DIndexBuffer9* raw = nullptr;
    ASSERT_EQ(m_device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &raw, nullptr),
              D3D_OK);
    const Ref<IDirect3DIndexBuffer9> indices = Ref<IDirect3DIndexBuffer9>::Adopt(raw);
    void* data = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
    // The highest index is 3, which decides the outcome of the three draws below.
    const WORD values[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(data, values, sizeof values);
    indices->Unlock();
    ASSERT_EQ(m_device->SetIndices(indices.Get()), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);

    // Base vertex 4 turns indices 0 to 3 into vertices 4 to 7, the last four in the buffer.
    ASSERT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
    // Declaring three vertices from 0 allows indices 0 to 2, so index 3 is out of range.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 3, 0, 2), D3DERR_INVALIDCALL);
    // With base 6, index 3 would reach vertex 9, but the buffer ends at 7.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 6, 0, 4, 0, 2), D3DERR_INVALIDCALL);

    ASSERT_EQ(m_null->Draws().size(), 1u);
    const DrawRecord& draw = m_null->Draws()[0];
    EXPECT_EQ(ColourOf(draw, 0), 4u);  // base vertex 4
    // Indices are recorded as bytes: six 16-bit values make 12, and byte 10 is the low byte of the
    // last one, 3.
    ASSERT_EQ(draw.indices.size(), 12u);
    EXPECT_EQ(draw.indices[10], 3);
}

TEST_F(DrawTest, DrawingFromUserMemoryUnbindsStreamZeroAndTheIndices)
{
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    const Vertex vertices[3] = {{0, 0, 0, 7}, {1, 0, 0, 8}, {0, 1, 0, 9}};
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, sizeof(Vertex)), D3D_OK);
    EXPECT_FALSE(m_null->State().streams[0].buffer);
    EXPECT_EQ(ColourOf(m_null->Draws().back(), 2), 9u);
    // The declaration is still set, but with stream 0 unbound there are no vertices to read.
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);

    const WORD indices[3] = {2, 1, 0};
    ASSERT_EQ(m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, vertices,
                                               sizeof(Vertex)),
              D3D_OK);
    EXPECT_FALSE(m_null->State().indices);
}

// Walks through the scene states in order: an end without a begin, a nested begin and a present
// inside the scene are all refused, and only the final present is counted.
TEST_F(NullDeviceTest, ScenesDoNotNestAndPresentWaitsForTheSceneToEnd)
{
    Open();
    EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(m_null->PresentCount(), 1u);
}

TEST_F(NullDeviceTest, RecordsCallsAndKeepsTheStatesItWasGiven)
{
    Open();
    // Drops what was recorded while opening, so that the log checked below starts with the first
    // SetRenderState.
    m_null->ClearRecords();
    EXPECT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), D3D_OK);
    EXPECT_EQ(m_device->SetRenderState(D3DRS_LAST + 1, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetTextureStageState(7, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    // Texture stages run from 0 to 7, so 8 is the first one refused.
    EXPECT_EQ(m_device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetSamplerState(3, D3DSAMP_MAXANISOTROPY, 4), D3D_OK);
    D3DMATRIX world = IdentityMatrix();
    world.m[3][0] = 5.0f;
    EXPECT_EQ(m_device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    // Light 2 was never set; enabling it creates a default directional light, which the check on
    // its type relies on.
    EXPECT_EQ(m_device->LightEnable(2, TRUE), D3D_OK);

    EXPECT_EQ(m_null->RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(m_null->State().stageStates[7][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(m_null->State().samplerStates[3][D3DSAMP_MAXANISOTROPY], 4u);
    EXPECT_EQ(m_null->Transform(D3DTS_WORLD).m[3][0], 5.0f);
    // The view matrix shows that setting the world transform touched no other slot.
    EXPECT_EQ(m_null->Transform(D3DTS_VIEW).m[3][0], 0.0f);
    EXPECT_EQ(m_null->State().lights.at(2).Type, static_cast<DWORD>(D3DLIGHT_DIRECTIONAL));

    const std::deque<RecordedCall>& calls = m_null->Calls().Calls();
    // Refused calls are logged too: two render states, two stage states, one sampler state, one
    // transform and one light make seven.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].method, "SetRenderState");
    EXPECT_EQ(calls[0].arguments, (std::vector<std::uint64_t>{D3DRS_CULLMODE, D3DCULL_CW}));
    EXPECT_EQ(m_null->Calls().Count("SetTextureStageState"), 2u);
}

TEST_F(NullDeviceTest, BindingsHoldAReferenceAsThePlatformDoes)
{
    Open();
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
    ASSERT_EQ(m_device->SetStreamSource(0, buffer, 0, 16), D3D_OK);
    // The test gives up its own reference, and the one left belongs to the stream binding. From
    // here the raw pointer stays valid only while the buffer is bound.
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_EQ(m_null->DefaultPoolResources(), 1u);
    // Unbinding releases the last reference, which destroys the buffer and brings the default-pool
    // count to zero.
    ASSERT_EQ(m_device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    EXPECT_EQ(m_null->DefaultPoolResources(), 0u);
}

TEST_F(NullDeviceTest, StreamOffsetsNeedTheCapability)
{
    // Has to happen before Open, so that the device is created on an adapter without the
    // stream-offset capability.
    MutableNullDisplay().adapters[0].caps.DevCaps2 = 0;
    Open();
    const Ref<IDirect3DVertexBuffer9> buffer = MakeVertexBuffer(64, 0, D3DPOOL_MANAGED);
    EXPECT_EQ(m_device->SetStreamSource(1, buffer.Get(), 16, 16), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetStreamSource(1, buffer.Get(), 0, 16), D3D_OK);
}

TEST_F(NullDeviceTest, InjectedFailuresAnswerTheNextCallsOfAMethod)
{
    Open();
    // The count of 2 makes exactly the next two creations fail; the third goes through.
    m_null->FailNextCalls("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY, 2);
    IDirect3DVertexBuffer9* buffer = nullptr;
    EXPECT_EQ(m_device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(m_device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(buffer, nullptr);
    ASSERT_EQ(m_device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);

    // Without a count, a single call fails. The interface name in front selects the buffer's
    // method rather than one of the device's.
    m_null->FailNextCalls("IDirect3DVertexBuffer9::Lock", D3DERR_INVALIDCALL);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    // Pairs with the one lock that succeeded; the refused lock needs no unlock.
    buffer->Unlock();
    buffer->Release();
}

TEST_F(NullDeviceTest, KeepsCopiesOfDeclarationsAndShaderTokens)
{
    Open();
    D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    // Changes the caller's array after creation. The declaration must still report offset 0, which
    // shows that it kept its own copy.
    elements[0].Offset = 99;
    UINT count = 0;
    D3DVERTEXELEMENT9 copy[2]{};
    ASSERT_EQ(declaration->GetDeclaration(copy, &count), D3D_OK);
    // The count includes the end marker, so one element gives 2.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(copy[0].Offset, 0);
    declaration->Release();

    // mov oPos, v0
    const DWORD vs11[] = {D3DVS_VERSION(1, 1), 0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF};
    const DWORD vs30[] = {D3DVS_VERSION(3, 0), 0x0000FFFF};
    const DWORD pixel[] = {D3DPS_VERSION(1, 4), 0x0000FFFF};
    IDirect3DVertexShader9* shader = nullptr;
    // A 3.0 vertex shader and a pixel shader's tokens are both refused; only the 1.1 vertex shader
    // is created.
    EXPECT_EQ(m_device->CreateVertexShader(vs30, &shader), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->CreateVertexShader(pixel, &shader), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->CreateVertexShader(vs11, &shader), D3D_OK);
    // The stored stream runs from the version token through the end token, five in all.
    EXPECT_EQ(NullVertexShader::From(shader)->Tokens(), std::vector<DWORD>(vs11, vs11 + 5));
    shader->Release();
}

}  // namespace
}  // namespace d3d9::testing
