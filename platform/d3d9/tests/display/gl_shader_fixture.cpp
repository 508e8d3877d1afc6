/*
 * Turns shader text into device objects and draws flat quads for picture tests to read back. Text
 * goes through the assembler to a token list, then to the device, and a failure on the way is
 * recorded as a test failure, not thrown. The draw helpers set only the vertex format, so a test
 * must bind its shaders, constants and textures first.
 */
#include "platform/d3d9/tests/display/gl_shader_fixture.h"

#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/gl/gl_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3d9 {

// Returns an empty list when assembly fails. Any message from the assembler fails the test, even
// one that comes with a successful result.
std::vector<DWORD> GlShaderPictureTest::Tokens(const std::string& text)
{
    LPD3DXBUFFER shader = nullptr;
    LPD3DXBUFFER errors = nullptr;
    const HRESULT result = D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                              D3DXSHADER_SKIPOPTIMIZATION, &shader, &errors);
    if (errors) {
        ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer()) << "\n" << text;
        errors->Release();
    }
    if (FAILED(result)) {
        return {};
    }
    // The size is in bytes, so it is divided down to a token count. The tokens are copied out
    // before Release, since the buffer owns that memory.
    const auto* first = static_cast<const DWORD*>(shader->GetBufferPointer());
    std::vector<DWORD> tokens(first, first + shader->GetBufferSize() / sizeof(DWORD));
    shader->Release();
    return tokens;
}

Ref<IDirect3DVertexShader9> GlShaderPictureTest::VertexShader(const std::string& text)
{
    const std::vector<DWORD> tokens = Tokens(text);
    IDirect3DVertexShader9* shader = nullptr;
    // An empty list goes in as null. This is EXPECT and not ASSERT because gtest's fatal checks
    // can only return from void functions.
    EXPECT_EQ(m_device->CreateVertexShader(tokens.empty() ? nullptr : tokens.data(), &shader), D3D_OK) << text;
    return Ref<IDirect3DVertexShader9>::Adopt(shader);
}

Ref<IDirect3DPixelShader9> GlShaderPictureTest::PixelShader(const std::string& text)
{
    const std::vector<DWORD> tokens = Tokens(text);
    IDirect3DPixelShader9* shader = nullptr;
    EXPECT_EQ(m_device->CreatePixelShader(tokens.empty() ? nullptr : tokens.data(), &shader), D3D_OK) << text;
    return Ref<IDirect3DPixelShader9>::Adopt(shader);
}

void GlShaderPictureTest::VertexConstants(UINT start, const std::vector<Vector4>& values)
{
    // The list must not be empty, since front() is read. The count is in registers of four floats:
    // two values at start 4 fill c4 and c5.
    ASSERT_EQ(m_device->SetVertexShaderConstantF(start, values.front().data(), static_cast<UINT>(values.size())),
              D3D_OK);
}

void GlShaderPictureTest::PixelConstants(UINT start, const std::vector<Vector4>& values)
{
    ASSERT_EQ(m_device->SetPixelShaderConstantF(start, values.front().data(), static_cast<UINT>(values.size())),
              D3D_OK);
}

void GlShaderPictureTest::DrawClipQuad(float left, float top, float right, float bottom)
{
    const ClipVertex quad[] = {{left, top, 0.5f}, {right, top, 0.5f}, {left, bottom, 0.5f}, {right, bottom, 0.5f}};
    m_device->SetFVF(kClipFvf);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ClipVertex)), D3D_OK);
}

void GlShaderPictureTest::DrawShadedScreenQuad(float left, float top, float right, float bottom, D3DCOLOR diffuse,
                                               D3DCOLOR specular, const std::array<Vector4, 4>& sets)
{
    const auto corner = [&](float x, float y) {
        // Direct3D 9 puts pixel centres at whole coordinates, so the half pixel moves the edges
        // between pixels: 0 to 32 becomes -0.5 to 31.5 and covers pixels 0 to 31.
        return ShadedScreenVertex{
            x - 0.5f, y - 0.5f, 0.5f, 1.0f, diffuse, specular, {sets[0], sets[1], sets[2], sets[3]}};
    };
    const ShadedScreenVertex quad[] = {corner(left, top), corner(right, top), corner(left, bottom),
                                       corner(right, bottom)};
    m_device->SetFVF(kShadedScreenFvf);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ShadedScreenVertex)), D3D_OK);
}

Ref<IDirect3DTexture9> GlShaderPictureTest::SolidTexture(D3DCOLOR colour)
{
    std::vector<BYTE> texels;
    for (int i = 0; i < 16; ++i) {
        // A8R8G8B8 lies in memory as blue, green, red, alpha, so 0xFF00FF00 is stored as 00 FF 00
        // FF.
        texels.insert(texels.end(), {static_cast<BYTE>(colour), static_cast<BYTE>(colour >> 8),
                                     static_cast<BYTE>(colour >> 16), static_cast<BYTE>(colour >> 24)});
    }
    return MakeTexture(4, D3DFMT_A8R8G8B8, texels, 16);
}

Ref<IDirect3DCubeTexture9> GlShaderPictureTest::CubeTexture(const std::array<D3DCOLOR, 6>& faces)
{
    IDirect3DCubeTexture9* texture = nullptr;
    EXPECT_EQ(m_device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    for (D3DCUBEMAP_FACES face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(face, 0, &locked, nullptr, 0), D3D_OK);
        for (UINT row = 0; row < 4; ++row) {
            // Pitch counts bytes, so the row offset is added before the cast to DWORD.
            auto* texels = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch);
            std::fill(texels, texels + 4, faces[face]);
        }
        EXPECT_EQ(texture->UnlockRect(face, 0), D3D_OK);
    }
    return Ref<IDirect3DCubeTexture9>::Adopt(texture);
}

unsigned GlShaderPictureTest::ProgramsLinked()
{
    return dynamic_cast<GlDevice&>(*m_device.Get()).ProgramsLinked();
}

}  // namespace d3d9
