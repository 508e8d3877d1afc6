#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_state_mapping.h"
#include "platform/d3d9/gl/gl_texture_stages.h"

#include <algorithm>
#include <cmath>

namespace d3d9 {

namespace {

constexpr UINT kFixedFunctionStages = 8;
constexpr UINT kGlLights = 8;
constexpr UINT kClipPlanes = 6;
// Depth bias is in units of the depth range; OpenGL counts steps of a 24-bit buffer.
constexpr float kDepthSteps = 16777215.0f;
constexpr float kRadiansToHalfDegrees = 90.0f / 3.14159265f;

void Toggle(GLenum capability, bool on)
{
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void SetColour(GLenum light, GLenum name, const D3DCOLORVALUE& colour)
{
    const GLfloat values[4] = {colour.r, colour.g, colour.b, colour.a};
    glLightfv(light, name, values);
}

void ApplyLight(GLenum gl, const D3DLIGHT9& light)
{
    SetColour(gl, GL_DIFFUSE, light.Diffuse);
    SetColour(gl, GL_SPECULAR, light.Specular);
    SetColour(gl, GL_AMBIENT, light.Ambient);
    const bool directional = light.Type == D3DLIGHT_DIRECTIONAL;
    const GLfloat position[4] = {directional ? -light.Direction.x : light.Position.x,
                                 directional ? -light.Direction.y : light.Position.y,
                                 directional ? -light.Direction.z : light.Position.z, directional ? 0.0f : 1.0f};
    glLightfv(gl, GL_POSITION, position);
    const GLfloat direction[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
    glLightfv(gl, GL_SPOT_DIRECTION, direction);
    const bool spot = light.Type == D3DLIGHT_SPOT;
    glLightf(gl, GL_SPOT_CUTOFF, spot ? std::min(90.0f, light.Phi * kRadiansToHalfDegrees) : 180.0f);
    glLightf(gl, GL_SPOT_EXPONENT, spot ? std::clamp(light.Falloff, 0.0f, 128.0f) : 0.0f);
    const bool attenuated =
        !directional && (light.Attenuation0 != 0 || light.Attenuation1 != 0 || light.Attenuation2 != 0);
    glLightf(gl, GL_CONSTANT_ATTENUATION, attenuated ? light.Attenuation0 : 1.0f);
    glLightf(gl, GL_LINEAR_ATTENUATION, attenuated ? light.Attenuation1 : 0.0f);
    glLightf(gl, GL_QUADRATIC_ATTENUATION, attenuated ? light.Attenuation2 : 0.0f);
}

void SetMaterialColour(GLenum name, const D3DCOLORVALUE& colour)
{
    const GLfloat values[4] = {colour.r, colour.g, colour.b, colour.a};
    glMaterialfv(GL_FRONT_AND_BACK, name, values);
}

// Which material colour the vertex colour stands for; OpenGL follows one source only.
void ApplyColourMaterial(const std::array<DWORD, D3DRS_LAST + 1>& rs)
{
    const bool diffuse = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool ambient = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool emissive = rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool on = rs[D3DRS_COLORVERTEX] && (diffuse || ambient || emissive);
    Toggle(GL_COLOR_MATERIAL, on);
    if (!on) {
        return;
    }
    const GLenum mode = diffuse && ambient ? GL_AMBIENT_AND_DIFFUSE
                        : diffuse          ? GL_DIFFUSE
                        : ambient          ? GL_AMBIENT
                                           : GL_EMISSION;
    glColorMaterial(GL_FRONT_AND_BACK, mode);
}

void ApplyFog(const std::array<DWORD, D3DRS_LAST + 1>& rs)
{
    const DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    glFogi(GL_FOG_MODE, mode == D3DFOG_EXP ? GL_EXP : mode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
    glFogf(GL_FOG_START, StateFloat(rs[D3DRS_FOGSTART]));
    glFogf(GL_FOG_END, StateFloat(rs[D3DRS_FOGEND]));
    glFogf(GL_FOG_DENSITY, StateFloat(rs[D3DRS_FOGDENSITY]));
    const std::array<float, 4> colour = ColourFloats(rs[D3DRS_FOGCOLOR]);
    glFogfv(GL_FOG_COLOR, colour.data());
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
    glAlphaFunc(GlCompare(rs[D3DRS_ALPHAFUNC]), static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
}

void ApplyDepthAndStencil(const std::array<DWORD, D3DRS_LAST + 1>& rs)
{
    Toggle(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    glDepthFunc(GlCompare(rs[D3DRS_ZFUNC]));
    Toggle(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE]);
    glStencilFunc(GlCompare(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
                  rs[D3DRS_STENCILMASK]);
    glStencilOp(GlStencilOperation(rs[D3DRS_STENCILFAIL]), GlStencilOperation(rs[D3DRS_STENCILZFAIL]),
                GlStencilOperation(rs[D3DRS_STENCILPASS]));
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    const float slope = StateFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    const float bias = StateFloat(rs[D3DRS_DEPTHBIAS]);
    Toggle(GL_POLYGON_OFFSET_FILL, slope != 0.0f || bias != 0.0f);
    glPolygonOffset(slope, bias * kDepthSteps);
}

void ApplyRasterisation(const std::array<DWORD, D3DRS_LAST + 1>& rs, DWORD viewportHeight)
{
    const DWORD cull = rs[D3DRS_CULLMODE];
    Toggle(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
    // Drawing upside down turns the platform's clockwise into OpenGL's counter-clockwise.
    glCullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
    const DWORD fill = rs[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    Toggle(GL_DITHER, rs[D3DRS_DITHERENABLE]);
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                mask & 8 ? GL_TRUE : GL_FALSE);
    for (UINT plane = 0; plane < kClipPlanes; ++plane) {
        Toggle(GL_CLIP_PLANE0 + plane, rs[D3DRS_CLIPPLANEENABLE] & (1u << plane));
    }
    glPointSize(std::max(1.0f, StateFloat(rs[D3DRS_POINTSIZE])));
    // The platform scales point sizes by the viewport height; OpenGL's attenuation takes it inside.
    const float height = static_cast<float>(std::max<DWORD>(1, viewportHeight));
    const float heightSquared = height * height;
    const GLfloat attenuation[3] = {
        rs[D3DRS_POINTSCALEENABLE] ? StateFloat(rs[D3DRS_POINTSCALE_A]) / heightSquared : 1.0f,
        rs[D3DRS_POINTSCALEENABLE] ? StateFloat(rs[D3DRS_POINTSCALE_B]) / heightSquared : 0.0f,
        rs[D3DRS_POINTSCALEENABLE] ? StateFloat(rs[D3DRS_POINTSCALE_C]) / heightSquared : 0.0f};
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    glPointParameterf(GL_POINT_SIZE_MIN, StateFloat(rs[D3DRS_POINTSIZE_MIN]));
    glPointParameterf(GL_POINT_SIZE_MAX, StateFloat(rs[D3DRS_POINTSIZE_MAX]));
    Toggle(GL_POINT_SPRITE, rs[D3DRS_POINTSPRITEENABLE]);
    // Row 0 of an image is OpenGL's row 0 and the picture is drawn upside down (gl_device.h), so the
    // sprite's first texture row, which the platform puts at the top of the point, is at its lower
    // window edge.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    for (UINT unit = 0; unit < kFixedFunctionStages; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, rs[D3DRS_POINTSPRITEENABLE] ? GL_TRUE : GL_FALSE);
    }
}

// What the null device answered; a change it accepted leaves OpenGL's copy of the state stale.
HRESULT MarkStale(HRESULT result, bool* stale)
{
    if (SUCCEEDED(result)) {
        *stale = true;
    }
    return result;
}

}  // namespace

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    const HRESULT result = m_inner->SetTransform(state, matrix);
    if (SUCCEEDED(result)) {
        if (state == D3DTS_VIEW) {
            m_lightsDirty = true;
        }
        if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + kFixedFunctionStages) {
            m_stagesDirty = true;
        }
    }
    return result;
}

// Point scaling follows the viewport height.
HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    return MarkStale(m_inner->SetViewport(viewport), &m_renderStatesDirty);
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL9* material)
{
    return MarkStale(m_inner->SetMaterial(material), &m_renderStatesDirty);
}

HRESULT GlDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    return MarkStale(m_inner->SetLight(index, light), &m_lightsDirty);
}

HRESULT GlDevice::LightEnable(DWORD index, BOOL enable)
{
    return MarkStale(m_inner->LightEnable(index, enable), &m_lightsDirty);
}

HRESULT GlDevice::SetClipPlane(DWORD index, const float* plane)
{
    return MarkStale(m_inner->SetClipPlane(index, plane), &m_lightsDirty);
}

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    const HRESULT result = m_inner->SetRenderState(state, value);
    if (SUCCEEDED(result)) {
        m_renderStatesDirty = true;
        if (state == D3DRS_TEXTUREFACTOR) {
            m_stagesDirty = true;
        }
    }
    return result;
}

HRESULT GlDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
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
    return MarkStale(m_inner->SetSamplerState(sampler, type, value), &m_samplersDirty);
}

HRESULT GlDevice::SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount)
{
    const HRESULT result = m_inner->SetVertexShaderConstantF(startRegister, data, vector4fCount);
    if (SUCCEEDED(result)) {
        ++m_vertexConstantStamp;
    }
    return result;
}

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
        m_stagesDirty = true;
    }
    return result;
}

void GlDevice::ApplyRenderStates()
{
    if (!m_renderStatesDirty) {
        return;
    }
    const NullDeviceState& state = m_inner->State();
    const auto& rs = state.renderStates;
    ApplyBlending(rs);
    ApplyDepthAndStencil(rs);
    ApplyRasterisation(rs, state.viewport.Height);
    ApplyFog(rs);
    ApplyColourMaterial(rs);
    Toggle(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS]);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
    const std::array<float, 4> ambient = ColourFloats(rs[D3DRS_AMBIENT]);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient.data());
    const D3DMATERIAL9& material = state.material;
    SetMaterialColour(GL_AMBIENT, material.Ambient);
    SetMaterialColour(GL_DIFFUSE, material.Diffuse);
    SetMaterialColour(GL_EMISSION, material.Emissive);
    // Without the specular state the platform adds no specular light.
    SetMaterialColour(GL_SPECULAR, rs[D3DRS_SPECULARENABLE] ? material.Specular : D3DCOLORVALUE{0, 0, 0, 0});
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material.Power, 0.0f, 128.0f));
    Toggle(GL_COLOR_SUM, rs[D3DRS_SPECULARENABLE]);
    m_renderStatesDirty = false;
}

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
    ApplySamplers();
    if (!m_stagesDirty) {
        return;
    }
    const D3DCOLOR factor = state.renderStates[D3DRS_TEXTUREFACTOR];
    bool active = true;
    for (UINT stage = 0; stage < kFixedFunctionStages; ++stage) {
        const StageStates& ts = state.stageStates[stage];
        active = active && ts[D3DTSS_COLOROP] != D3DTOP_DISABLE;
        GlBaseTexture* texture = GlTextureFrom(m_textures[stage].Get());
        if (active && texture) {
            texture->Store().PrepareForSampling();
        }
        glActiveTexture(GL_TEXTURE0 + stage);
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
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const auto found = state.transforms.find(D3DTS_TEXTURE0 + stage);
        ApplyStageCoordinates(ts, found == state.transforms.end() ? IdentityMatrix() : found->second);
    }
    m_stagesDirty = false;
}

void GlDevice::ApplyLightsAndClipPlanes()
{
    const NullDeviceState& state = m_inner->State();
    glMatrixMode(GL_MODELVIEW);
    const D3DMATRIX view = m_inner->Transform(D3DTS_VIEW);
    // Lights and clip planes are given in world space: OpenGL takes them through the view matrix.
    glLoadMatrixf(&view.m[0][0]);
    UINT used = 0;
    for (const auto& [index, enabled] : state.lightEnabled) {
        const auto light = state.lights.find(index);
        if (!enabled || light == state.lights.end() || used == kGlLights) {
            continue;
        }
        ApplyLight(GL_LIGHT0 + used, light->second);
        glEnable(GL_LIGHT0 + used);
        ++used;
    }
    for (; used < kGlLights; ++used) {
        glDisable(GL_LIGHT0 + used);
    }
    for (const auto& [index, plane] : state.clipPlanes) {
        if (index >= kClipPlanes) {
            continue;
        }
        const GLdouble equation[4] = {plane[0], plane[1], plane[2], plane[3]};
        glClipPlane(GL_CLIP_PLANE0 + index, equation);
    }
    m_lightsDirty = false;
}

void GlDevice::ApplyTransforms(bool pretransformed)
{
    const NullDeviceState& state = m_inner->State();
    const D3DVIEWPORT9& view = state.viewport;
    GlSurface* target = m_renderTargets[0].Get();
    D3DSURFACE_DESC desc{};
    if (target) {
        target->GetDesc(&desc);
    }
    glMatrixMode(GL_PROJECTION);
    if (pretransformed) {
        const D3DMATRIX projection = PixelProjection(static_cast<float>(std::max(1u, desc.Width)),
                                                     static_cast<float>(std::max(1u, desc.Height)));
        glLoadMatrixf(&projection.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, static_cast<GLsizei>(desc.Width), static_cast<GLsizei>(desc.Height));
        glDepthRange(0.0, 1.0);
        return;
    }
    const D3DMATRIX projection =
        Multiply(m_inner->Transform(D3DTS_PROJECTION), ClipConversion(static_cast<float>(std::max(1u, view.Width)),
                                                                      static_cast<float>(std::max(1u, view.Height))));
    glLoadMatrixf(&projection.m[0][0]);
    if (m_lightsDirty) {
        ApplyLightsAndClipPlanes();
    }
    glMatrixMode(GL_MODELVIEW);
    const D3DMATRIX modelView = Multiply(m_inner->Transform(D3DTS_WORLD), m_inner->Transform(D3DTS_VIEW));
    glLoadMatrixf(&modelView.m[0][0]);
    glViewport(static_cast<GLint>(view.X), static_cast<GLint>(view.Y), static_cast<GLsizei>(view.Width),
               static_cast<GLsizei>(view.Height));
    glDepthRange(view.MinZ, view.MaxZ);
}

}  // namespace d3d9
