/*
 * Checks D3DXAssembleShader from both sides: texts that must become an exact token stream, and
 * texts that must fail without a shader and with a message naming the line and the reason. A
 * helper makes the call, copies the returned buffers into plain values and releases them, so the
 * table-driven tests compare vectors and strings only. The remaining tests cover a missing error
 * buffer, the text length and the arguments that are refused, the last of these calling the
 * function directly.
 */
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/null/ref_counted.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace d3d9 {
namespace {

// The two flags record whether the call handed out a buffer at all, which an empty vector or
// string could not show.
struct Assembled {
    HRESULT result = E_FAIL;
    std::vector<DWORD> tokens;
    bool shaderBuffer = false;
    std::string errors;
    bool errorBuffer = false;
};

// Copies both buffers and releases them before returning, so the caller owns no COM objects. With
// askErrors false the function gets a null pointer in place of the error buffer's address.
Assembled Assemble(const std::string& text, DWORD flags = D3DXSHADER_SKIPOPTIMIZATION, bool askErrors = true)
{
    Assembled out;
    LPD3DXBUFFER shader = nullptr;
    LPD3DXBUFFER errors = nullptr;
    // The length is passed explicitly and leaves out the string's terminator, so a zero byte
    // inside the text reaches the assembler as an ordinary character.
    out.result = D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, flags, &shader,
                                    askErrors ? &errors : nullptr);
    if (shader) {
        out.shaderBuffer = true;
        const auto* first = static_cast<const DWORD*>(shader->GetBufferPointer());
        // GetBufferSize counts bytes, so it is divided down to tokens: a buffer of 20 bytes yields
        // 5 DWORDs.
        out.tokens.assign(first, first + shader->GetBufferSize() / sizeof(DWORD));
        shader->Release();
    }
    if (errors) {
        out.errorBuffer = true;
        const auto* text = static_cast<const char*>(errors->GetBufferPointer());
        // The size of the error buffer includes the terminator. This is checked before the text is
        // read as a C string on the next line.
        EXPECT_EQ(text[errors->GetBufferSize() - 1], '\0');
        out.errors = text;
        errors->Release();
    }
    return out;
}

struct TokenCase {
    const char* name;
    std::string text;
    std::vector<DWORD> tokens;
};

// The platform's encodings, worked out by hand from the token format.
const TokenCase kTokenCases[] = {
    {"vertex 1.1 without lengths", "vs_1_1\nmov oPos, v0\n", {0xFFFE0101, 0x00000001, 0xC00F0000, 0x90E40000, 0xFFFF}},
    {"vertex 2.0 with lengths and a declaration",
     "vs_2_0\ndcl_position0 v0\nmov oPos, v0",
     {0xFFFE0200, 0x0200001F, 0x80000000, 0x900F0000, 0x02000001, 0xC00F0000, 0x90E40000, 0xFFFF}},
    {"vertex 2.x with a summed constant number, masks and negation",
     "vs_2_x\ndcl_texcoord3 v8.xy\nadd r7.xyz, c[1 + 5].xyz, -r3.xyz\n",
     {0xFFFE0201, 0x0200001F, 0x80030005, 0x90030008, 0x03000002, 0x80070007, 0xA0A40006, 0x81A40003, 0xFFFF}},
    {"vertex outputs and scalar swizzles",
     "vs_1_1\nrcp oFog, r0.w\nmul oD1.xyz, r1, c[12].zxyw\nmov oT7.xy, v5",
     {0xFFFE0101, 0x00000006, 0xC00F0001, 0x80FF0000, 0x00000005, 0xD0070001, 0x80E40001, 0xA0D2000C, 0x00000001,
      0xE0030007, 0x90E40005, 0xFFFF}},
    {"pixel 1.1 texture instructions, saturation, co-issue and complement",
     "ps_1_1\ntex t0\ntexm3x2pad t1, t0_bx2\ntexm3x2tex t2, t0_bx2\nmad_sat r0.rgb, t2, c0, v0\n"
     "+mul r0.a, 1-t0.a, c1.a\n",
     {0xFFFF0101, 0x00000042, 0xB00F0000, 0x00000047, 0xB00F0001, 0xB4E40000, 0x00000048, 0xB00F0002, 0xB4E40000,
      0x00000004, 0x80170000, 0xB0E40002, 0xA0E40000, 0x90E40000, 0x40000005, 0x80080000, 0xB6FF0000, 0xA0FF0001,
      0xFFFF}},
    {"pixel 1.4 definition, texld, texcrd with divide, shifts and phase",
     "ps_1_4\ndef c2, 0.5, 0.5, 0, 1\ntexld r0, t0\ntexcrd r2.rgb, t2_dz\ndp3_x2 r4.r, r0_bx2, r2\nphase\n"
     "texld r3, r4\nmul_d2 r0, r3, v0\n",
     {0xFFFF0104, 0x00000051, 0xA00F0002, 0x3F000000, 0x3F000000, 0x00000000, 0x3F800000, 0x00000042, 0x800F0000,
      0xB0E40000, 0x00000040, 0x80070002, 0xB9E40002, 0x00000008, 0x81010004, 0x84E40000, 0x80E40002, 0x0000FFFD,
      0x00000042, 0x800F0003, 0x80E40004, 0x00000005, 0x8F0F0000, 0x80E40003, 0x90E40000, 0xFFFF}},
    {"comments, blank lines, case and a modifier after the swizzle",
     "// generated\n\n  PS_1_3 ; version\n/* a\nblock */ MUL r0, T0.A_BX2, -C1_BIAS // end\n",
     {0xFFFF0103, 0x00000005, 0x800F0000, 0xB4FF0000, 0xA3E40001, 0xFFFF}},
};

// The first row shows the layout: the version token, opcode 1 for mov, a destination with write
// mask F, a source with swizzle E4 (xyzw in order) and the end token 0xFFFF. From 2.0 on the
// opcode token also carries the number of operand tokens in its upper byte, so mov becomes
// 0x02000001 and add, with three operands, 0x03000002. A short swizzle repeats its last letter:
// .xyz is encoded as A4, which is xyzz.
class AssemblerTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(AssemblerTokens, AssemblesIntoThePlatformsTokens)
{
    const Assembled out = Assemble(GetParam().text);
    // The assembler's own message is printed on failure, and the fatal check avoids a second,
    // useless report about empty tokens.
    ASSERT_EQ(out.result, D3D_OK) << out.errors;
    EXPECT_FALSE(out.errorBuffer);
    EXPECT_EQ(out.tokens, GetParam().tokens);
}

// Test names may hold only letters, digits and underscores, so other characters are replaced:
// "vertex 1.1 without lengths" becomes vertex_1_1_without_lengths. Row names must still differ
// after this.
INSTANTIATE_TEST_SUITE_P(Versions, AssemblerTokens, ::testing::ValuesIn(kTokenCases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) {
        // The cast is needed because std::isalnum is undefined for negative values other than EOF,
        // and char may be signed.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
});

// The text is a std::string and not a C string because one row holds a zero byte; that row gives
// its length of 18 explicitly, or the text would end at the zero.
struct BrokenCase {
    std::string text;
    const char* where;   // the line reported
    const char* reason;  // a part of the reason
};

const BrokenCase kBrokenCases[] = {
    {"vs_3_0\nmov oPos, v0", "line 1:", "version"},
    {"ps_2_0\nmov r0, v0", "line 1:", "version"},
    {"mov oPos, v0", "line 1:", "version"},
    {"", "line 1:", "no shader version"},
    {"vs_1_1\nmov oPos, v0\nfoo r0, r1", "line 3:", "no such instruction"},
    {"vs_1_1\ntex t0", "line 2:", "no such instruction"},
    {"ps_1_1\ntexld r0, t0", "line 2:", "no such instruction"},
    {"ps_1_4\ntex t0", "line 2:", "no such instruction"},
    {"ps_1_1\nphase", "line 2:", "no such instruction"},
    {"ps_1_1\ncmp r0, r0, r1, v0", "line 2:", "no such instruction"},
    {"vs_1_1\nmov r12, v0", "line 2:", "destination register"},
    {"vs_2_x\nmov r32, v0", "line 2:", "destination register"},
    {"vs_1_1\nmov oT8, v0", "line 2:", "destination register"},
    {"vs_1_1\nmov r0, v16", "line 2:", "source register"},
    {"vs_1_1\nmov r0, c256", "line 2:", "source register"},
    {"vs_1_1\nm4x4 r0, v0, c[253]", "line 2:", "source register"},
    {"ps_1_1\nmov r2, v0", "line 2:", "destination register"},
    {"ps_1_1\ntex t4", "line 2:", "destination register"},
    {"ps_1_1\nmov r0, c8", "line 2:", "source register"},
    {"vs_1_1\nmov v0, r0", "line 2:", "cannot be written"},
    {"vs_1_1\nmov r0, oPos", "line 2:", "source register"},
    {"vs_1_1\nmov r0, t0", "line 2:", "unknown register"},
    {"ps_1_1\nmov oD0, v0", "line 2:", "unknown register"},
    {"vs_1_1\nmov r0, x0", "line 2:", "unknown register"},
    {"vs_1_1\nmov r0", "line 2:", "comma"},
    {"vs_1_1\nmov r0, v0, v1", "line 2:", "unexpected text"},
    {"vs_1_1\nmov r0.yx, v0", "line 2:", "write mask"},
    {"vs_1_1\nmov r0, v0.xyzwx", "line 2:", "swizzle"},
    {"vs_1_1\nmov r0, v0.q", "line 2:", "swizzle"},
    {"vs_1_1\nmov_sat r0, v0", "line 2:", "result modifiers"},
    {"vs_1_1\nmov r0, v0_bx2", "line 2:", "modifier"},
    {"vs_1_1\nmov r0, c[1 + ]", "line 2:", "number"},
    {"vs_1_1\nmov r0, c[2 - 5]", "line 2:", "register index"},
    {"vs_1_1\nmov r0, c[1", "line 2:", "]"},
    {"vs_1_1\n+mov r0, v0", "line 2:", "co-issue"},
    {"ps_1_1\n+mov r0, v0", "line 2:", "co-issue"},
    {"ps_1_1\ntex t0\n+mov r0, v0", "line 3:", "co-issue"},
    {"ps_1_4\nphase\nphase", "line 3:", "second phase"},
    {"ps_1_1\ndef c0, 1, 2, 3", "line 2:", "comma"},
    {"ps_1_1\ndef c0, 1, 2, 3, x", "line 2:", "number"},
    {"vs_1_1\ndcl_position0 v0\ndcl_position0 v1", "line 3:", "usage declared twice"},
    {"vs_1_1\ndcl_colour v4", "line 2:", "usage"},
    {"vs_1_1\ndcl_texcoord16 v4", "line 2:", "usage"},
    {"ps_1_4\nmov r0, t0", "line 2:", "texld and texcrd"},
    {"ps_1_1\ntexm3x2pad t1, t2", "line 2:", "earlier texture register"},
    {"ps_1_1\nmul_x8 r0, v0, v1", "line 2:", "shift"},
    {"ps_1_1\nmul r0, 1-v0_bx2, v1", "line 2:", "1-"},
    {"ps_1_1\nmul r0, v0_bx2_bias, v1", "line 2:", "more than one"},
    {"ps_1_1\nmul r0, v0_dz, v1", "line 2:", "not allowed"},
    {"vs_1_1\nmov r0, v0 /* open", "line 2:", "open comment"},
    {"vs_1_1\nmov r0, v0 $", "line 2:", "unexpected character"},
    {std::string("vs_1_1\nmov r0,\0 v0", 18), "line 2:", "unexpected character"},
};

class AssemblerRefusal : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(AssemblerRefusal, FailsWithNoShaderAndTheLineAndReasonInTheErrorBuffer)
{
    const Assembled out = Assemble(GetParam().text);
    EXPECT_EQ(out.result, D3DXERR_INVALIDDATA);
    EXPECT_FALSE(out.shaderBuffer);
    ASSERT_TRUE(out.errorBuffer);
    // Searching backwards from position 0 can match only at the very start, so the message has to
    // begin with the line number and not just contain it.
    EXPECT_EQ(out.errors.rfind(GetParam().where, 0), 0u) << out.errors;
    // Only a fragment is compared, which leaves the rest of the message free to change.
    EXPECT_NE(out.errors.find(GetParam().reason), std::string::npos) << out.errors;
}

// There is no name generator here, so gtest numbers the cases and a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Texts, AssemblerRefusal, ::testing::ValuesIn(kBrokenCases));

TEST(AssembleShaderTest, FailureWithoutAnErrorBufferStillLeavesNoShader)
{
    // r99 is far beyond the registers of vs_1_1, so the assembler has an error to report but
    // nowhere to put it. The result code must then carry the failure alone.
    const Assembled out = Assemble("vs_1_1\nmov r99, v0", D3DXSHADER_SKIPOPTIMIZATION, false);
    EXPECT_EQ(out.result, D3DXERR_INVALIDDATA);
    EXPECT_FALSE(out.shaderBuffer);
}

TEST(AssembleShaderTest, OnlyTheLengthGivenIsRead)
{
    const std::string text = "vs_1_1\nmov oPos, v0\ngarbage";
    const Assembled out = Assemble(text.substr(0, text.size() - 7));
    EXPECT_EQ(out.result, D3D_OK) << out.errors;
}

TEST(AssembleShaderTest, RefusesDefinesIncludeHandlersAndUnknownFlags)
{
    const char text[] = "vs_1_1\nmov oPos, v0";
    LPD3DXBUFFER shader = nullptr;
    // A define list ends with an entry of null pointers. Passing defines + 1 below therefore gives
    // a list that is present but empty.
    const D3DXMACRO defines[] = {{"FOG", "1"}, {nullptr, nullptr}};
    EXPECT_EQ(D3DXAssembleShader(text, sizeof text - 1, defines, nullptr, 0, &shader, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(shader, nullptr);
    // This is not a real include handler, only a pointer that is not null. The call has to refuse
    // it from the pointer alone, since calling through it would be undefined.
    auto* include = reinterpret_cast<LPD3DXINCLUDE>(&shader);
    EXPECT_EQ(D3DXAssembleShader(text, sizeof text - 1, nullptr, include, 0, &shader, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXAssembleShader(text, sizeof text - 1, nullptr, nullptr, 0x1, &shader, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXAssembleShader(text, sizeof text - 1, nullptr, nullptr, 0, nullptr, nullptr), D3DERR_INVALIDCALL);
    // An empty define list and no flags are accepted.
    ASSERT_EQ(D3DXAssembleShader(text, sizeof text - 1, defines + 1, nullptr, 0, &shader, nullptr), D3D_OK);
    // The five tokens are the version, the mov opcode, its destination, its source and the end
    // token. Adopt takes over the reference from the call, so the buffer is released when the
    // statement ends.
    EXPECT_EQ(Ref<ID3DXBuffer>::Adopt(shader)->GetBufferSize(), 5 * sizeof(DWORD));
}

}  // namespace
}  // namespace d3d9
