/*
 * Checks the shader token encoder and decoder against each other and against hand-written faulty
 * streams, then the null device's shader creation on top of them. Good programs come from
 * assembling the text table; they are encoded, decoded and compared both as programs and as
 * tokens. The table of broken streams is used twice: once on the decoder, which is told the
 * length, and once through the device, whose creation calls take only a pointer. The device tests
 * must call Open before they create a shader.
 */
#include "platform/d3d9/null/null_shaders.h"
#include "platform/d3d9/shader_assembler.h"
#include "platform/d3d9/shader_tokens.h"
#include "platform/d3d9/tests/null_device_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace d3d9 {
namespace {

constexpr DWORD kEnd = D3DSIO_END;

// Texts using every instruction and modifier of each version.
const char* const kTexts[] = {
    "vs_1_1\n"
    "dcl_position0 v0\ndcl_normal0 v3\ndcl_color0 v4\ndcl_tangent0 v13\ndcl_texcoord0 v5\ndcl_position1 v14\n"
    "def c90, 1, 0.5, -2, 0\n"
    "mul r3, v0, c[8].x\nmad r3, v14, c[8].y, r3\nm4x4 oPos.xyzw, r3, c[0]\ndp4 r0.w, r3, c[3]\n"
    "mad oFog, r0.w, c[9].x, c[9].y\nexpp r0.w, r0.w\nlogp r1, r0.w\nexp r1.x, r0.x\nlog r1.y, r0.y\n"
    "rcp r7.w, r7.w\nrsq r5.w, r5.w\nadd r7.xyz, c[1 + 5].xyz, -r3.xyz\nsub r2, r1, r0\nmin r2, r2, c4\n"
    "max r2, r2, c5\nslt r6, r2, c6\nsge r6, r2, c7\nlit r6, r2\ndst r6, r2, r1\nfrc r6.xy, r2\n"
    "m4x3 r6.xyz, r2, c10\nm3x4 r6, r2, c10\nm3x3 r6.xyz, r2, c10\nm3x2 r6.xy, r2, c10\n"
    "dp3 oT2.x, c[12], r4\nmov oD0, v4\nmad oD1.xyz, r1, c[5].w, c[5].w\nmov oT0.xy, v5\nnop\n",
    "vs_2_0\ndcl_position v0\ndcl_blendweight v1\ndcl_blendindices v2\ndcl_psize v6\n"
    "m4x4 oPos, v0, c0\nlrp r0, v1, c4, c5\npow r1, r0.x, c6.y\ncrs r2.xyz, r0, r1\nabs r3, -r2\nnrm r4, r3\n"
    "expp r5, r4.w\nlogp r5, r4.z\nmov oD0, r5\n",
    "vs_2_x\ndcl_position0 v0\nmov r31, v0\nm4x4 oPos, r31, c[252]\n",
    "ps_1_1\ndef c7, 0.5, 0.5, 0.5, 1\ntex t0\ntex t1\ntexcoord t2\ntexm3x2pad t2, t0_bx2\ntexm3x2tex t3, t0_bx2\n"
    "texkill t0\ndp3_sat r0, t0_bx2, v0_bx2\nmad_sat r0.rgb, r0, c0, c1\n+mul r0.a, c0, t1\nmul_x2 r1, t1, 1-t1.a\n"
    "mad_x4 r1, -t1_bias, r0_bx2, -c2_bx2\nlrp_d2 r0, t1.a, r0, r1\ncnd r0, r0.a, r1, -r0\nadd r0, r0, t3\nsub r0, r0, "
    "c3\n"
    "mov r0, r0\nnop\n",
    "ps_1_2\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\ndp4 r0, t3, c0\ncmp r0, r0, t3, c1\n",
    "ps_1_3\ntex t0\nmul r0, t0, v1\n",
    "ps_1_4\ndef c2, 0.5, 0.5, 0, 1\ntexld r0, t0\ntexcrd r2.rgb, t2\ntexcrd r3.rgb, t3_dw.xyw\n"
    "dp3 r4.r, r0_bx2, r2\ndp3 r4.g, r0_bx2, r3\nmad r4.rg, r4, c2, c2\ntexkill r4\nphase\ntexld r1, t1_dz\n"
    "texld r3, r4\nmul_x8 r5, r1_x2, -r3_x2\nmad_d8 r0.rgb, r5, c0, v0\n+mov_sat r0.a, c0\ncmp r0, r0, r1, r3\n",
};

// Calls AssembleShaderText directly to get the parsed program instead of tokens. A failure is
// reported with the assembler's message but does not stop the calling test, which goes on with
// whatever the program then holds.
ShaderProgram Assembled(const char* text)
{
    ShaderProgram program;
    std::string error;
    EXPECT_TRUE(AssembleShaderText(text, std::strlen(text), &program, &error)) << error;
    return program;
}

TEST(ShaderTokensTest, EncodingAndDecodingGiveBackTheSameProgramAndTokens)
{
    for (const char* text : kTexts) {
        // Names the text in any failure inside the loop, since all versions share one test.
        SCOPED_TRACE(text);
        const ShaderProgram program = Assembled(text);
        const std::vector<DWORD> tokens = EncodeShaderTokens(program);
        ShaderProgram decoded;
        std::size_t used = 0;
        std::string reason;
        ASSERT_TRUE(DecodeShaderTokens(tokens.data(), tokens.size(), &decoded, &used, &reason)) << reason;
        // The count of tokens read includes the version and the end token, so a complete stream is
        // used up exactly.
        EXPECT_EQ(used, tokens.size());
        EXPECT_EQ(decoded, program);
        // Encoding once more closes the circle: a detail lost in decoding shows up here if it
        // alters the stream, even if the comparison of programs did not notice it.
        EXPECT_EQ(EncodeShaderTokens(decoded), tokens);
    }
}

TEST(ShaderTokensTest, CommentsAreSkippedAndCountedAsRead)
{
    const ShaderProgram program = Assembled("vs_2_0\ndcl_position0 v0\nmov oPos, v0\n");
    std::vector<DWORD> tokens = EncodeShaderTokens(program);
    // A two-token comment after the version and an empty one before the end.
    tokens.insert(tokens.begin() + 1, {0x0002FFFE, 0x42415443, 0xFFFFFFFF});
    // The upper half of a comment token holds the number of data tokens after it: 2 in 0x0002FFFE,
    // none in 0x0000FFFE. The data must be skipped by that count and not looked at, since
    // 0xFFFFFFFF is no instruction.
    tokens.insert(tokens.end() - 1, 0x0000FFFE);
    ShaderProgram decoded;
    std::size_t used = 0;
    ASSERT_TRUE(DecodeShaderTokens(tokens.data(), tokens.size(), &decoded, &used));
    // The program alone takes 8 tokens: the version, 3 for dcl, 3 for mov and the end. With 3
    // tokens for the first comment and 1 for the second, 12 must be reported as read.
    EXPECT_EQ(used, tokens.size());
    EXPECT_EQ(decoded, program);
}

// A stream with one fault and a fragment of the message expected for it. The name labels the
// failure trace and, with its punctuation replaced, the test.
struct BrokenTokens {
    const char* name;
    std::vector<DWORD> tokens;  // ends with the end token; the decoder must stop before it
    const char* reason;
};

const DWORD kVs11 = D3DVS_VERSION(1, 1);
const DWORD kVs20 = D3DVS_VERSION(2, 0);
const DWORD kPs11 = D3DPS_VERSION(1, 1);

// The operand count sits in the opcode token's upper byte. 0x03000001 announces three operands for
// mov, which has two; 0x02000001 has the right number but is refused in a 1.1 shader, where the
// field must stay zero. The register number is in the low bits of a parameter: 0x800F000C is r12,
// one past the last temporary of vs_1_1, and 0xB00F0004 is t4, one past the last texture register
// of ps_1_1.
const BrokenTokens kBroken[] = {
    {"vertex shader 3.0", {D3DVS_VERSION(3, 0), kEnd}, "version"},
    {"pixel shader 2.0", {D3DPS_VERSION(2, 0), kEnd}, "version"},
    {"flow control", {kVs20, 0x0100001B, 0xF0E40800, kEnd}, "no such instruction"},
    {"a texture instruction in a vertex shader", {kVs11, 0x00000042, 0xB00F0000, kEnd}, "no such instruction"},
    {"a parameter where an instruction belongs", {kVs11, 0x800F0000, kEnd}, "not an instruction"},
    {"an instruction where a parameter belongs", {kVs11, 0x00000001, 0x00000002, 0x90E40000, kEnd}, "destination"},
    {"the end where a parameter belongs", {kVs11, 0x00000001, 0xC00F0000, kEnd}, "source"},
    {"a length that disagrees", {kVs20, 0x03000001, 0xC00F0000, 0x90E40000, kEnd}, "length"},
    {"a length in a 1.1 shader", {kVs11, 0x02000001, 0xC00F0000, 0x90E40000, kEnd}, "length"},
    {"a predicated instruction", {kVs11, 0x10000001, 0xC00F0000, 0x90E40000, kEnd}, "not an instruction"},
    {"a temporary register beyond the version's", {kVs11, 0x00000001, 0x800F000C, 0x90E40000, kEnd}, "register"},
    {"relative addressing", {kVs11, 0x00000001, 0xC00F0000, 0xA0E42000, kEnd}, "source"},
    {"an unknown source modifier", {kVs11, 0x00000001, 0xC00F0000, 0x9DE40000, kEnd}, "modifier"},
    {"an empty write mask", {kVs11, 0x00000001, 0x80000000, 0x90E40000, kEnd}, "write mask"},
    {"a bad declaration token", {kVs20, 0x0200001F, 0x00000000, 0x900F0000, kEnd}, "declaration"},
    {"co-issue in a vertex shader", {kVs11, 0x40000001, 0xC00F0000, 0x90E40000, kEnd}, "co-issue"},
    {"a pixel shader writing an input", {kPs11, 0x00000001, 0x900F0000, 0x90E40000, kEnd}, "written"},
    {"a texture register beyond 1.1's", {kPs11, 0x00000042, 0xB00F0004, kEnd}, "register"},
    {"an output register in a pixel shader", {kPs11, 0x00000001, 0xD00F0000, 0x90E40000, kEnd}, "register"},
};

class ShaderTokenRefusal : public ::testing::TestWithParam<BrokenTokens> {};

TEST_P(ShaderTokenRefusal, DecoderRefusesWithTheReason)
{
    const std::vector<DWORD>& tokens = GetParam().tokens;
    ShaderProgram program;
    std::size_t used = 0;
    std::string reason;
    EXPECT_FALSE(DecodeShaderTokens(tokens.data(), tokens.size(), &program, &used, &reason));
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
    // Strictly less, because the fault lies before the end token and the decoder must not have
    // consumed that token.
    EXPECT_LT(used, tokens.size());
}

// The same replacement of characters as for any gtest name: "a texture register beyond 1.1's"
// becomes a_texture_register_beyond_1_1_s.
INSTANTIATE_TEST_SUITE_P(Streams, ShaderTokenRefusal, ::testing::ValuesIn(kBroken), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
});

TEST(ShaderTokensTest, StreamsCutShortAreRefusedWithoutReadingPastThem)
{
    // This stream has 11 tokens: the version, 6 for def with its four numbers, 3 for mov and the
    // end. The loop tries each length from 0 to 10, so it cuts inside both instructions and also
    // right before the end token. At size 0 data() may be null, and the decoder has to refuse
    // without reading it.
    const std::vector<DWORD> tokens = EncodeShaderTokens(Assembled("vs_1_1\ndef c0, 1, 2, 3, 4\nmov oPos, c0\n"));
    for (std::size_t size = 0; size < tokens.size(); ++size) {
        // A copy of exactly `size` tokens, so that the sanitizer sees any read past them.
        const std::vector<DWORD> cut(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(size));
        ShaderProgram program;
        std::size_t used = 0;
        EXPECT_FALSE(DecodeShaderTokens(cut.data(), cut.size(), &program, &used)) << size;
        EXPECT_LE(used, size);
    }
    // The comment claims four data tokens but only three are left in the vector, the end token
    // among them. The decoder must compare the count with what remains before skipping.
    const std::vector<DWORD> comment = {kVs11, 0x0004FFFE, 0, 0, kEnd};
    ShaderProgram program;
    std::size_t used = 0;
    std::string reason;
    EXPECT_FALSE(DecodeShaderTokens(comment.data(), comment.size(), &program, &used, &reason));
    EXPECT_NE(reason.find("comment"), std::string::npos) << reason;
}

using testing::NullDeviceTest;

TEST_F(NullDeviceTest, ShaderCreationRefusesTokensTheLayerCannotRead)
{
    Open();
    for (const BrokenTokens& broken : kBroken) {
        SCOPED_TRACE(broken.name);
        // Padding after the stream keeps a decoder that reads on within the array.
        std::vector<DWORD> tokens = broken.tokens;
        tokens.insert(tokens.end(), 8, kEnd);
        IDirect3DVertexShader9* vertex = nullptr;
        IDirect3DPixelShader9* pixel = nullptr;
        // The stream goes to the call that fits its version token. Sent to the other one it would
        // be refused for its kind, and the fault under test would go unnoticed.
        if (IsPixelShaderVersion(tokens[0])) {
            EXPECT_EQ(m_device->CreatePixelShader(tokens.data(), &pixel), D3DERR_INVALIDCALL);
        } else {
            EXPECT_EQ(m_device->CreateVertexShader(tokens.data(), &vertex), D3DERR_INVALIDCALL);
        }
        // A refused call must not hand out a shader along with its error code.
        EXPECT_EQ(vertex, nullptr);
        EXPECT_EQ(pixel, nullptr);
    }
}

TEST_F(NullDeviceTest, CreatedShadersKeepTheirTokensAndTheDecodedProgram)
{
    Open();
    // Index 6 is the ps_1_4 text, which has a definition, a phase and a co-issued instruction. The
    // index depends on the order of kTexts: if a vertex text moved into this place,
    // CreatePixelShader would refuse it.
    const ShaderProgram program = Assembled(kTexts[6]);
    std::vector<DWORD> tokens = EncodeShaderTokens(program);
    IDirect3DPixelShader9* shader = nullptr;
    ASSERT_EQ(m_device->CreatePixelShader(tokens.data(), &shader), D3D_OK);
    // Takes over the reference from the creation call, so the shader stays alive for the checks
    // below and is released at the end of the test.
    const Ref<IDirect3DPixelShader9> held = Ref<IDirect3DPixelShader9>::Adopt(shader);
    EXPECT_EQ(NullPixelShader::From(shader)->Tokens(), tokens);
    EXPECT_EQ(NullPixelShader::From(shader)->Program(), program);
    // The stream is valid and was just accepted as a pixel shader, so this refusal is about the
    // kind of shader alone.
    IDirect3DVertexShader9* wrongKind = nullptr;
    EXPECT_EQ(m_device->CreateVertexShader(tokens.data(), &wrongKind), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace d3d9
