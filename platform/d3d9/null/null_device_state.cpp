/*
 * Produces the state a null device begins with, following the platform's documented defaults.
 * SetDefaultStates first replaces the whole NullDeviceState with a fresh one, then fills the
 * render states, and last the texture stage and sampler states. Each table is zeroed before its
 * exceptions are written, so only defaults other than zero need a line, though some zero values
 * are spelled out too.
 */
#include "platform/d3d9/null/null_device_state.h"

#include <cstring>

namespace d3d9 {

namespace {

DWORD FloatState(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void SetDefaultRenderStates(std::array<DWORD, D3DRS_LAST + 1>* states, bool autoDepthStencil, float maxPointSize)
{
    std::array<DWORD, D3DRS_LAST + 1>& rs = *states;
    // States not named below stay 0, which for switches such as D3DRS_ALPHABLENDENABLE means off.
    // The array has D3DRS_LAST + 1 entries so that a state's own value serves as its index.
    rs.fill(0);
    // Depth testing starts on only when the device made its own depth-stencil surface.
    rs[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = FloatState(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatState(1.0f);
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = FloatState(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = FloatState(1.0f);
    rs[D3DRS_POINTSCALE_A] = FloatState(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_POINTSIZE_MAX] = FloatState(maxPointSize);
    // One bit per channel: red 1, green 2, blue 4 and alpha 8 add up to 0xF, so all four are
    // written.
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
}

void SetDefaultStageStates(NullDeviceState* state)
{
    for (UINT stage = 0; stage < kNullStages; ++stage) {
        auto& ts = state->stageStates[stage];
        ts.fill(0);
        // Only stage 0 starts active, multiplying texture and current colour; the disabled stage 1
        // ends the chain.
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the coordinate set of its own number, so stage 2 reads set 2.
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    for (auto& ss : state->samplerStates) {
        ss.fill(0);
        ss[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
    }
}

}  // namespace

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX identity{};
    for (int i = 0; i < 4; ++i) {
        identity.m[i][i] = 1.0f;
    }
    return identity;
}

// The assignment must come first, as it would wipe any defaults written before it. It also drops
// the buffers and declaration the old state was holding.
void SetDefaultStates(NullDeviceState* state, bool autoDepthStencil, float maxPointSize)
{
    *state = NullDeviceState{};
    SetDefaultRenderStates(&state->renderStates, autoDepthStencil, maxPointSize);
    SetDefaultStageStates(state);
}

}  // namespace d3d9
