/*
 * Forwards state changes to the null device, which keeps the values, and later translates those
 * values into OpenGL calls. The setters call the null device first and, if it accepts the change,
 * mark the matching part stale with a flag or raise a stamp. The Apply methods run at draw time
 * and read the values back from the null device; those with a flag skip work while it is clear.
 * Fog, the matrices, the viewport and the clip plane enables are set on each call instead.
 * ApplyTransforms must come after anything else that writes the modelview matrix.
 */
#include "platform/d3d9/d3dx9_matrix.h"
#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_state_mapping.h"
#include "platform/d3d9/gl/gl_texture_stages.h"

#include <algorithm>
#include <cmath>

namespace d3d9 {

namespace {

constexpr UINT kFixedFunctionStages = 8;
// OpenGL guarantees at least six user clip planes. ApplyClipPlanes passes over planes stored under
// a higher index.
constexpr UINT kClipPlanes = 6;
// Depth bias is in units of the depth range; OpenGL counts steps of a 24-bit buffer.
constexpr float kDepthSteps = 16777215.0f;

// A DWORD converts to true for any nonzero value, so callers can pass a state or a masked bit as
// it is.
void Toggle(GLenum capability, bool on)
{
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void ApplyBlending(const std::array<DWORD, D3DRS_LAST + 1>& rs)
{
    Toggle(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE]);
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
        glBlendFuncSeparate(GlBlendFactor(rs[D3DRS_SRCBLEND]), GlBlendFactor(rs[D3DRS_DESTBLEND]),
                            GlBlendFactor(rs[D3DRS_SRCBLENDALPHA]), GlBlendFactor(rs[D3DRS_DESTBLENDALPHA]));
    } else {
        glBlendFunc(GlBlendFactor(rs[D3DRS_SRCBLEND]), GlBlendFactor(rs[D3DRS_DESTBLEND]));
    }
    glBlendEquation(GL_FUNC_ADD);
    Toggle(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE]);
    // Only the low byte of the reference counts: 0x80 becomes 128 / 255, about 0.502, on OpenGL's
    // 0 to 1 scale.
    glAlphaFunc(GlCompare(rs[D3DRS_ALPHAFUNC]), static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
}

void ApplyDepthAndStencil(const std::array<DWORD, D3DRS_LAST + 1>& rs)
{
    // Comparing with D3DZB_FALSE turns the test on for D3DZB_USEW as well as D3DZB_TRUE.
    Toggle(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    glDepthFunc(GlCompare(rs[D3DRS_ZFUNC]));
    Toggle(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE]);
    glStencilFunc(GlCompare(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
                  rs[D3DRS_STENCILMASK]);
    glStencilOp(GlStencilOperation(rs[D3DRS_STENCILFAIL]), GlStencilOperation(rs[D3DRS_STENCILZFAIL]),
                GlStencilOperation(rs[D3DRS_STENCILPASS]));
    // glClear obeys this mask too, as it does the depth and colour masks, so what is set here also
    // limits a later clear.
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    // The platform passes float states as the bits of a DWORD, so they are read through StateFloat
    // and not by a numeric cast.
    const float slope = StateFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    const float bias = StateFloat(rs[D3DRS_DEPTHBIAS]);
    Toggle(GL_POLYGON_OFFSET_FILL, slope != 0.0f || bias != 0.0f);
    // A bias of 0.0001 of the depth range becomes about 1678 steps. The slope factor means the
    // same on both sides and needs no scaling.
    glPolygonOffset(slope, bias * kDepthSteps);
}

void ApplyRasterisation(const std::array<DWORD, D3DRS_LAST + 1>& rs)
{
    const DWORD cull = rs[D3DRS_CULLMODE];
    // With D3DCULL_NONE culling is off, and the face chosen below has no effect.
    Toggle(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
    // Drawing upside down turns the platform's clockwise into OpenGL's counter-clockwise.
    glCullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
    const DWORD fill = rs[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    Toggle(GL_DITHER, rs[D3DRS_DITHERENABLE]);
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: a mask of 7 writes the colour and
    // leaves the stored alpha alone.
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                mask & 8 ? GL_TRUE : GL_FALSE);
    // The size of points drawn through a vertex shader; the fixed-function vertex program gives its own.
    glPointSize(std::max(1.0f, StateFloat(rs[D3DRS_POINTSIZE])));
    glPointParameterf(GL_POINT_SIZE_MIN, StateFloat(rs[D3DRS_POINTSIZE_MIN]));
    glPointParameterf(GL_POINT_SIZE_MAX, StateFloat(rs[D3DRS_POINTSIZE_MAX]));
    Toggle(GL_POINT_SPRITE, rs[D3DRS_POINTSPRITEENABLE]);
    // Row 0 of an image is OpenGL's row 0 and the picture is drawn upside down (gl_device.h), so the
    // sprite's first texture row, which the platform puts at the top of the point, is at its lower
    // window edge.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    // Coordinate replacement is set per texture unit, so each one is visited. This leaves the last
    // unit active, and later code has to select its own.
    for (UINT unit = 0; unit < kFixedFunctionStages; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, rs[D3DRS_POINTSPRITEENABLE] ? GL_TRUE : GL_FALSE);
    }
}

// What the null device answered; a change it accepted leaves OpenGL's copy of the state stale.
HRESULT MarkStale(HRESULT result, bool* stale)
{
    // The flag is only ever set here, so a refused change cannot clear a mark left by an earlier
    // one. The Apply methods and UploadUniforms do the clearing.
    if (SUCCEEDED(result)) {
        *stale = true;
    }
    return result;
}

}  // namespace

// World and projection changes set no flag, because ApplyTransforms reads both matrices again on
// each call.
HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    const HRESULT result = m_inner->SetTransform(state, matrix);
    if (SUCCEEDED(result)) {
        // Lights and clip planes are given in world space and used in camera space.
        if (state == D3DTS_VIEW) {
            m_clipPlanesDirty = m_fixedValuesDirty = true;
        }
        // Only the eight texture matrices, D3DTS_TEXTURE0 to D3DTS_TEXTURE7, feed the stages.
        if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + kFixedFunctionStages) {
            m_stagesDirty = true;
        }
    }
    return result;
}

// Point scaling follows the viewport height.
HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    return MarkStale(m_inner->SetViewport(viewport), &m_fixedValuesDirty);
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL9* material)
{
    return MarkStale(m_inner->SetMaterial(material), &m_fixedValuesDirty);
}

HRESULT GlDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    return MarkStale(m_inner->SetLight(index, light), &m_fixedValuesDirty);
}

HRESULT GlDevice::LightEnable(DWORD index, BOOL enable)
{
    return MarkStale(m_inner->LightEnable(index, enable), &m_fixedValuesDirty);
}

HRESULT GlDevice::SetClipPlane(DWORD index, const float* plane)
{
    // Only the equations go stale here. The enable bits are a render state, which ApplyClipPlanes
    // reads on each call.
    return MarkStale(m_inner->SetClipPlane(index, plane), &m_clipPlanesDirty);
}

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    const HRESULT result = m_inner->SetRenderState(state, value);
    if (SUCCEEDED(result)) {
        m_renderStatesDirty = true;
        // The old flag is kept in the expression so that a state the fixed values do not read
        // cannot cancel a pending rebuild.
        m_fixedValuesDirty = m_fixedValuesDirty || FixedVertexValuesRead(state);
        // ApplyStages hands the texture factor to each active stage's combine setup, so a new
        // factor means doing the stages again.
        if (state == D3DRS_TEXTUREFACTOR) {
            m_stagesDirty = true;
        }
    }
    return result;
}

HRESULT GlDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    // The null device gets the inner texture, while m_textures keeps the outer one, from which the
    // stages are bound.
    const HRESULT result = m_inner->SetTexture(stage, InnerTexture(texture));
    if (SUCCEEDED(result)) {
        m_textures[stage] = Ref<IDirect3DBaseTexture9>(texture);
        m_stagesDirty = true;
    }
    return result;
}

HRESULT GlDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return MarkStale(m_inner->SetTextureStageState(stage, type, value), &m_stagesDirty);
}

HRESULT GlDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    // Sampler changes have a flag of their own, so a new filter or address mode does not force the
    // stages to be set up again.
    return MarkStale(m_inner->SetSamplerState(sampler, type, value), &m_samplersDirty);
}

// A counter is used where other state has a flag: each program holds its own copy of the
// constants, and a flag cleared by the first program to upload would leave the others with old
// values.
HRESULT GlDevice::SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount)
{
    const HRESULT result = m_inner->SetVertexShaderConstantF(startRegister, data, vector4fCount);
    if (SUCCEEDED(result)) {
        ++m_vertexConstantStamp;
    }
    return result;
}

// Counted apart from the vertex constants, so changing one set does not send the other again.
HRESULT GlDevice::SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount)
{
    const HRESULT result = m_inner->SetPixelShaderConstantF(startRegister, data, vector4fCount);
    if (SUCCEEDED(result)) {
        ++m_pixelConstantStamp;
    }
    return result;
}

HRESULT GlDevice::SetPaletteEntries(UINT paletteNumber, const PALETTEENTRY* entries)
{
    const HRESULT result = m_inner->SetPaletteEntries(paletteNumber, entries);
    // A change to a palette that is not current is only stored; SetCurrentTexturePalette copies it
    // when it is selected.
    if (SUCCEEDED(result) && paletteNumber == m_inner->State().currentPalette) {
        std::copy(entries, entries + 256, m_shared->palette.begin());
        ++m_shared->paletteStamp;
        m_stagesDirty = true;
    }
    return result;
}

HRESULT GlDevice::SetCurrentTexturePalette(UINT paletteNumber)
{
    const HRESULT result = m_inner->SetCurrentTexturePalette(paletteNumber);
    if (SUCCEEDED(result)) {
        m_shared->palette = m_inner->State().palettes.at(paletteNumber);
        ++m_shared->paletteStamp;
        // Marking the stages makes ApplyStages call PrepareForSampling again, with the new palette
        // and stamp in place.
        m_stagesDirty = true;
    }
    return result;
}

// One changed state sends the whole group again. Code that alters any of this OpenGL state
// elsewhere has to set m_renderStatesDirty, or the early return keeps the altered values.
void GlDevice::ApplyRenderStates()
{
    if (!m_renderStatesDirty) {
        return;
    }
    const NullDeviceState& state = m_inner->State();
    const auto& rs = state.renderStates;
    ApplyBlending(rs);
    ApplyDepthAndStencil(rs);
    ApplyRasterisation(rs);
    // Without the specular state the platform adds no specular colour.
    Toggle(GL_COLOR_SUM, rs[D3DRS_SPECULARENABLE]);
    m_renderStatesDirty = false;
}

// The settings live in sampler objects, so they belong to the stage and not to the texture bound
// there. Both the fixed-function and the shader path come through here.
void GlDevice::ApplySamplers()
{
    if (!m_samplersDirty) {
        return;
    }
    const NullDeviceState& state = m_inner->State();
    for (UINT stage = 0; stage < kFixedFunctionStages; ++stage) {
        ApplySampler(m_samplers[stage], state.samplerStates[stage]);
    }
    m_samplersDirty = false;
}

void GlDevice::ApplyStages()
{
    const NullDeviceState& state = m_inner->State();
    // This stands before the early return because a sampler change leaves m_stagesDirty alone. The
    // sampler objects already bound pick up new settings without being bound again.
    ApplySamplers();
    if (!m_stagesDirty) {
        return;
    }
    const D3DCOLOR factor = state.renderStates[D3DRS_TEXTUREFACTOR];
    bool active = true;
    for (UINT stage = 0; stage < kFixedFunctionStages; ++stage) {
        const StageStates& ts = state.stageStates[stage];
        // The first disabled stage ends the chain: with stage 1 at D3DTOP_DISABLE, stage 2 stays
        // off whatever its own operation is. The loop still runs on, to switch off units left
        // enabled by an earlier setup.
        active = active && ts[D3DTSS_COLOROP] != D3DTOP_DISABLE;
        GlBaseTexture* texture = GlTextureFrom(m_textures[stage].Get());
        if (active && texture) {
            texture->Store().PrepareForSampling();
        }
        glActiveTexture(GL_TEXTURE0 + stage);
        // Both targets are cleared first because OpenGL prefers an enabled cube map to a 2D
        // texture on the same unit, so a leftover cube map would hide the new texture.
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP);
        if (!active) {
            continue;
        }
        // A stage without a texture samples white, so its texture argument leaves the others unchanged.
        const GLenum target = texture ? texture->Store().BindTarget() : GL_TEXTURE_2D;
        glBindTexture(target, texture ? texture->Store().Name() : m_whiteTexture);
        glEnable(target);
        glBindSampler(stage, m_samplers[stage]);
        ApplyStageCombine(ts, factor);
        const auto found = state.transforms.find(D3DTS_TEXTURE0 + stage);
        // A texture matrix that was never set counts as the identity.
        ApplyTextureMatrix(ts, found == state.transforms.end() ? IdentityMatrix() : found->second);
    }
    m_stagesDirty = false;
}

void GlDevice::ApplyFog(GlFogKind fog, bool pixelShader)
{
    const auto& rs = m_inner->State().renderStates;
    const std::array<float, 4> colour = ColourFloats(rs[D3DRS_FOGCOLOR]);
    glFogfv(GL_FOG_COLOR, colour.data());
    glFogf(GL_FOG_DENSITY, StateFloat(rs[D3DRS_FOGDENSITY]));
    // A vertex shader's fog factor passes through a line from 1 down to 0.
    const bool factor = fog == GlFogKind::Factor;
    // Both ends are written on each call, so the line used for a shader's factor does not linger
    // into the next draw's distance fog.
    glFogf(GL_FOG_START, factor ? 1.0f : StateFloat(rs[D3DRS_FOGSTART]));
    glFogf(GL_FOG_END, factor ? 0.0f : StateFloat(rs[D3DRS_FOGEND]));
    glFogi(GL_FOG_MODE, fog == GlFogKind::Exp ? GL_EXP : fog == GlFogKind::Exp2 ? GL_EXP2 : GL_LINEAR);
    // The parameters above are loaded either way, but OpenGL's own fog stays off when a pixel
    // shader is bound.
    Toggle(GL_FOG, !pixelShader && fog != GlFogKind::None);
}

void GlDevice::ApplyClipPlanes(bool pretransformed)
{
    const NullDeviceState& state = m_inner->State();
    // Pre-transformed vertices are not clipped by user planes. Otherwise a state of 5 enables
    // planes 0 and 2.
    const DWORD enabled = pretransformed ? 0 : state.renderStates[D3DRS_CLIPPLANEENABLE];
    for (UINT plane = 0; plane < kClipPlanes; ++plane) {
        Toggle(GL_CLIP_PLANE0 + plane, enabled & (1u << plane));
    }
    if (!m_clipPlanesDirty) {
        return;
    }
    // Planes are given in world space: OpenGL takes them through the modelview matrix of the moment.
    glMatrixMode(GL_MODELVIEW);
    const D3DMATRIX view = m_inner->Transform(D3DTS_VIEW);
    // Only the view matrix is loaded, without the world matrix, because OpenGL fixes a plane in
    // eye space when glClipPlane is called. That is also why a new view matrix makes the planes
    // stale.
    glLoadMatrixf(&view.m[0][0]);
    for (const auto& [index, plane] : state.clipPlanes) {
        if (index >= kClipPlanes) {
            continue;
        }
        const GLdouble equation[4] = {plane[0], plane[1], plane[2], plane[3]};
        glClipPlane(GL_CLIP_PLANE0 + index, equation);
    }
    m_clipPlanesDirty = false;
}

void GlDevice::ApplyTransforms(bool pretransformed)
{
    // This may load the bare view matrix as modelview, so it has to run before the draw's own
    // matrices are loaded.
    ApplyClipPlanes(pretransformed);
    const NullDeviceState& state = m_inner->State();
    const D3DVIEWPORT9& view = state.viewport;
    GlSurface* target = m_renderTargets[0].Get();
    D3DSURFACE_DESC desc{};
    if (target) {
        target->GetDesc(&desc);
    }
    glMatrixMode(GL_PROJECTION);
    if (pretransformed) {
        // Without a render target the description stays zero, and the lower bound of 1 keeps the
        // projection's size from being zero.
        const D3DMATRIX projection = PixelProjection(static_cast<float>(std::max(1u, desc.Width)),
                                                     static_cast<float>(std::max(1u, desc.Height)));
        glLoadMatrixf(&projection.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Pre-transformed positions are already in pixels of the target, so the viewport covers
        // all of it: a vertex at x = 100 lands at 100 even if the viewport state starts at 50.
        // Depth is final too and gets the full range.
        glViewport(0, 0, static_cast<GLsizei>(desc.Width), static_cast<GLsizei>(desc.Height));
        glDepthRange(0.0, 1.0);
        return;
    }
    // Row-vector products, the platform's order: world x view, then projection x clip conversion.
    const D3DMATRIX clip =
        ClipConversion(static_cast<float>(std::max(1u, view.Width)), static_cast<float>(std::max(1u, view.Height)));
    D3DMATRIX projection = m_inner->Transform(D3DTS_PROJECTION);
    D3DXMatrixMultiply(&projection, &projection, &clip);
    glLoadMatrixf(&projection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    D3DMATRIX modelView = m_inner->Transform(D3DTS_WORLD);
    const D3DMATRIX viewMatrix = m_inner->Transform(D3DTS_VIEW);
    // World is the left factor, so a vertex goes through it first and through the view second;
    // swapping the two would move objects about the camera.
    D3DXMatrixMultiply(&modelView, &modelView, &viewMatrix);
    glLoadMatrixf(&modelView.m[0][0]);
    // Y is passed on without a flip, since the picture is drawn upside down and the platform's top
    // row is OpenGL's row 0.
    glViewport(static_cast<GLint>(view.X), static_cast<GLint>(view.Y), static_cast<GLsizei>(view.Width),
               static_cast<GLsizei>(view.Height));
    glDepthRange(view.MinZ, view.MaxZ);
}

}  // namespace d3d9
