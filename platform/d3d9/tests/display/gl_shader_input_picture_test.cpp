/*
 * Checks which vertex element feeds which shader input, by turning the input into a colour and
 * reading it back. One vertex layout and its declaration serve all the table rows; for each row a
 * small vertex shader is built from text that copies the chosen input, scaled, to the diffuse
 * output. A last test draws without a shader and checks that elements with further usage indices
 * are ignored. The declarations take their offsets from the vertex structs, so a changed field
 * needs its element changed too.
 */
#include "platform/d3d9/tests/display/gl_shader_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>

namespace d3d9 {
namespace {

// A vertex with an element of every usage a shader may declare.
struct RichVertex {
    float position[3];
    float position1[3];
    float normal[3];
    float normal1[3];
    float tangent[3];
    float binormal[3];
    float weights[4];
    // Declared as UBYTE4, which reaches the shader as whole numbers from 0 to 255, not as
    // fractions.
    BYTE indices[4];
    float size;
    // Declared with usage index 1. No element has index 5, which is what the texcoord5 row relies
    // on.
    float texcoord[2];
    D3DCOLOR colour;
    D3DCOLOR specular;
};

// Describes an element of stream 0 with the default method. The offset is narrowed to the WORD
// that the declaration holds.
D3DVERTEXELEMENT9 Element(std::size_t offset, BYTE type, BYTE usage, BYTE usageIndex = 0)
{
    return D3DVERTEXELEMENT9{0, static_cast<WORD>(offset), type, D3DDECLMETHOD_DEFAULT, usage, usageIndex};
}

// D3DDECL_END must stay last, since the device finds the length of the list by it.
const D3DVERTEXELEMENT9 kRichElements[] = {
    Element(offsetof(RichVertex, position), D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    Element(offsetof(RichVertex, position1), D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 1),
    Element(offsetof(RichVertex, normal), D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
    Element(offsetof(RichVertex, normal1), D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 1),
    Element(offsetof(RichVertex, tangent), D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT),
    Element(offsetof(RichVertex, binormal), D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL),
    Element(offsetof(RichVertex, weights), D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDWEIGHT),
    Element(offsetof(RichVertex, indices), D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES),
    Element(offsetof(RichVertex, size), D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE),
    Element(offsetof(RichVertex, texcoord), D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1),
    Element(offsetof(RichVertex, colour), D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
    Element(offsetof(RichVertex, specular), D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1),
    D3DDECL_END(),
};

// Only x and y vary, so each input is constant over the quad and any covered pixel shows it. Every
// attribute has values of its own, so reading the wrong element gives another colour.
RichVertex Rich(float x, float y)
{
    return RichVertex{{x, y, 0.5f},
                      {0.1f, 0.2f, 0.3f},
                      {0.3f, 0.4f, 0.5f},
                      {0.6f, 0.5f, 0.4f},
                      {0.7f, 0.2f, 0.1f},
                      {0.2f, 0.7f, 0.9f},
                      {0.25f, 0.5f, 0.75f, 1.0f},
                      {10, 100, 200, 255},
                      0.8f,
                      {0.9f, 0.1f},
                      0xFF336699,
                      0xFF996633};
}

// One input to declare and the colour it should give. The register must not be 3, which the
// position already takes.
struct InputRow {
    const char* usage;  // as dcl names it
    UINT reg;
    // For the indices, 100 * (1 / 255) gives about 0.39 of green; the other inputs pass unchanged.
    float scale;  // applied in the shader: bytes arrive as 0 to 255
    D3DCOLOR expected;
};

void PrintTo(const InputRow& row, std::ostream* out)
{
    *out << row.usage << " in v" << row.reg;
}

// The position is declared in v3, so that another input takes v0.
const InputRow kInputRows[] = {
    {"position1", 14, 1.0f, Rgb(0.1f, 0.2f, 0.3f)},
    {"normal1", 15, 1.0f, Rgb(0.6f, 0.5f, 0.4f)},
    {"normal", 0, 1.0f, Rgb(0.3f, 0.4f, 0.5f)},
    {"tangent", 13, 1.0f, Rgb(0.7f, 0.2f, 0.1f)},
    {"binormal", 1, 1.0f, Rgb(0.2f, 0.7f, 0.9f)},
    {"blendweight", 2, 1.0f, Rgb(0.25f, 0.5f, 0.75f)},
    {"blendindices", 4, 1.0f / 255.0f, Rgb(10 / 255.0f, 100 / 255.0f, 200 / 255.0f)},
    {"psize", 5, 1.0f, Rgb(0.8f, 0.0f, 0.0f)},
    {"texcoord1", 6, 1.0f, Rgb(0.9f, 0.1f, 0.0f)},
    {"color0", 7, 1.0f, 0x336699},
    {"color1", 8, 1.0f, 0x996633},
    {"texcoord5", 9, 1.0f, 0x000000},
};

class ShaderInput : public GlShaderPictureTest, public ::testing::WithParamInterface<InputRow> {
protected:
    // Puts the four corners, in strip order, into a vertex buffer and hands the creation reference
    // to the caller's Ref.
    Ref<IDirect3DVertexBuffer9> RichQuad()
    {
        const RichVertex quad[] = {Rich(-1.0f, 1.0f), Rich(1.0f, 1.0f), Rich(-1.0f, -1.0f), Rich(1.0f, -1.0f)};
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(m_device->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr),
                  D3D_OK);
        void* data = nullptr;
        // An offset and size of zero lock the whole buffer.
        EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, quad, sizeof quad);
        buffer->Unlock();
        return Ref<IDirect3DVertexBuffer9>::Adopt(buffer);
    }
};

// Each declared input reaches its register from the element of its usage and index, whatever
// register it is declared in; an input with no element reads (0, 0, 0, 1).
TEST_P(ShaderInput, ReachesTheShaderFromItsElement)
{
    const InputRow& row = GetParam();
    const std::string reg = "v" + std::to_string(row.reg);
    // For the normal row this declares position in v3 and normal in v0, then writes v0 * c0 to
    // oD0.
    const Ref<IDirect3DVertexShader9> shader = VertexShader("vs_1_1\ndcl_position0 v3\ndcl_" + std::string(row.usage) +
                                                            " " + reg + "\nmov oPos, v3\nmul oD0, " + reg + ", c0\n");
    // Stops here on failure, because binding a null vertex shader would draw with fixed function
    // instead.
    ASSERT_TRUE(shader);
    VertexConstants(0, {{row.scale, row.scale, row.scale, row.scale}});
    IDirect3DVertexDeclaration9* made = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(kRichElements, &made), D3D_OK);
    const Ref<IDirect3DVertexDeclaration9> declaration = Ref<IDirect3DVertexDeclaration9>::Adopt(made);
    const Ref<IDirect3DVertexBuffer9> buffer = RichQuad();
    UseDiffuseOnly();
    // Cleared to white, which no row expects, so a quad that was never drawn cannot pass for the
    // black of texcoord5.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
    m_device->SetVertexDeclaration(declaration.Get());
    // The stride must be the size of the struct that the element offsets were taken from.
    m_device->SetStreamSource(0, buffer.Get(), 0, sizeof(RichVertex));
    m_device->SetVertexShader(shader.Get());
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // The quad fills the view, so the middle pixel is covered. A one-float input such as psize is
    // filled up with zeros, hence red alone.
    EXPECT_TRUE(ColourNear(Pixel(ReadBackBuffer(), 32, 32), row.expected));
}

// The usage strings serve directly as test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Usages, ShaderInput, ::testing::ValuesIn(kInputRows),
                         [](const auto& info) { return std::string(info.param.usage); });

// Fixed-function draws read index 0 of a usage, and the colours 0 and 1 only, wherever further
// indices stand in the declaration.
TEST_F(GlShaderPictureTest, FixedFunctionReadsIndexZeroWhenFurtherIndicesFollow)
{
    // Each further-index element directly follows the ones it could be mistaken for.
    struct Vertex {
        float position[3];
        float position1[3];
        float normal[3];
        float normal1[3];
        D3DCOLOR colour, specular, colour2;
    };
    const D3DVERTEXELEMENT9 elements[] = {
        Element(offsetof(Vertex, position), D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
        Element(offsetof(Vertex, position1), D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 1),
        Element(offsetof(Vertex, normal), D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
        Element(offsetof(Vertex, normal1), D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 1),
        Element(offsetof(Vertex, colour), D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
        Element(offsetof(Vertex, specular), D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1),
        Element(offsetof(Vertex, colour2), D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 2),
        D3DDECL_END(),
    };
    // Index 0 draws the left half in grey; index 1 would draw the right half, and colour 2 would add red.
    const auto corner = [](float x, float y) {
        // position1 lies one unit to the right, so it would cover x from 0 to 1 where position
        // covers -1 to 0. The second normal points the opposite way.
        return Vertex{{x, y, 0.5f}, {x + 1.0f, y, 0.5f}, {0, 0, -1}, {0, 0, 1}, 0xFF808080, 0xFF000000, 0xFFFF0000};
    };
    const Vertex quad[] = {corner(-1.0f, 1.0f), corner(0.0f, 1.0f), corner(-1.0f, -1.0f), corner(0.0f, -1.0f)};
    IDirect3DVertexDeclaration9* made = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &made), D3D_OK);
    const Ref<IDirect3DVertexDeclaration9> declaration = Ref<IDirect3DVertexDeclaration9>::Adopt(made);
    UseDiffuseOnly();
    // With specular added, taking colour 2 for the specular colour would show: 0x808080 plus full
    // red saturates to 0xFF8080, while the black specular adds nothing.
    m_device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetVertexDeclaration(declaration.Get());
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    // Pixel 16 is in the middle of the left half and pixel 48 in the middle of the right, which
    // must keep the black of the clear.
    EXPECT_TRUE(ColourNear(Pixel(frame, 16, 32), 0x808080));
    EXPECT_TRUE(ColourNear(Pixel(frame, 48, 32), 0x000000));
}

}  // namespace
}  // namespace d3d9
