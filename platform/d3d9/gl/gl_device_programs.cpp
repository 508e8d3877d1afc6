/*
 * Readies OpenGL for a draw from the state the null device has recorded. UseProgram works out the
 * fog kind and the cube map stages, looks up the program that fits them, then applies render
 * states, textures, matrices, fog and uniforms in that order. With a pixel shader bound,
 * ApplyShaderStages takes the place of ApplyStages. UploadUniforms must follow glUseProgram and
 * compares stamps kept in the program with the device's, so unchanged constants are not sent
 * again.
 */
#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_state_mapping.h"
#include "platform/d3d9/gl/gl_texture_stages.h"
#include "platform/d3d9/null/null_shaders.h"

#include <algorithm>

namespace d3d9 {

namespace {

constexpr UINT kStages = 8;

// Fog as the platform applies it: a table mode works on the eye depth whatever draws the vertices;
// without one, a vertex shader's oFog is the fog factor, and fixed-function vertices take the vertex
// mode. Pre-transformed vertices would take it from their specular alpha, which the back end does not read.
GlFogKind FogKind(const std::array<DWORD, D3DRS_LAST + 1>& rs, bool shaderVertices, bool pretransformed)
{
    if (!rs[D3DRS_FOGENABLE] || pretransformed) {
        return GlFogKind::None;
    }
    DWORD mode = rs[D3DRS_FOGTABLEMODE];
    if (mode == D3DFOG_NONE) {
        if (shaderVertices) {
            return GlFogKind::Factor;
        }
        mode = rs[D3DRS_FOGVERTEXMODE];
    }
    switch (mode) {
    case D3DFOG_EXP:
        return GlFogKind::Exp;
    case D3DFOG_EXP2:
        return GlFogKind::Exp2;
    case D3DFOG_LINEAR:
        return GlFogKind::Linear;
    // Fog that is enabled with both modes at D3DFOG_NONE ends here for fixed-function vertices, so
    // they draw without fog.
    default:
        return GlFogKind::None;
    }
}

// An empty stage counts as not cube, because the null check comes before the store is read.
bool IsCube(IDirect3DBaseTexture9* texture)
{
    GlBaseTexture* gl = GlTextureFrom(texture);
    return gl && gl->Store().BindTarget() == GL_TEXTURE_CUBE_MAP;
}

}  // namespace

GlProgram* GlDevice::UseProgram(IDirect3DVertexShader9* vertexShader, const GlFixedVertexKey& fixed,
                                bool pretransformed)
{
    const NullDeviceState& state = m_inner->State();
    const GlFogKind fog = FogKind(state.renderStates, vertexShader != nullptr, pretransformed);
    const NullPixelShader* pixel = NullPixelShader::From(state.pixelShader.Get());
    DWORD sampled = 0;
    DWORD cubeStages = 0;
    if (pixel) {
        sampled = SampledStages(pixel->Program());
        const DWORD following = StagesFollowingTheirTexture(pixel->Program());
        for (UINT stage = 0; stage < kStages; ++stage) {
            // The shift binds tighter than the mask: with following = 5, stages 0 and 2 pass. If
            // only stage 2 then holds a cube map, cubeStages becomes 4.
            if ((following >> stage & 1) && IsCube(m_textures[stage].Get())) {
                cubeStages |= 1u << stage;
            }
        }
    }
    // The cube stages are part of the lookup because a GLSL sampler's type is fixed at compile
    // time, so one program cannot serve both a 2D and a cube texture on the same stage.
    GlProgram& program = m_programs->Find(vertexShader, fixed, state.pixelShader.Get(), cubeStages, fog);
    // Leaving here keeps the state calls below from running, so the caller must check for null
    // before it draws.
    if (program.name == 0) {
        return nullptr;
    }
    ApplyRenderStates();
    if (pixel) {
        ApplyShaderStages(sampled, cubeStages, !vertexShader);
        // The stages are bound for the shader; the next fixed-function draw sets them up again.
        m_stagesDirty = true;
    } else {
        ApplyStages();
    }
    ApplyTransforms(pretransformed);
    ApplyFog(fog, pixel != nullptr);
    // The fixed-function vertex program gives the point size; a vertex shader's draws take the state's.
    if (vertexShader) {
        glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
    } else {
        glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    }
    // glUniform calls write to the program in use, so this has to come before the upload.
    glUseProgram(program.name);
    UploadUniforms(&program);
    return &program;
}

void GlDevice::ApplyShaderStages(DWORD sampledStages, DWORD cubeStages, bool fixedVertices)
{
    const NullDeviceState& state = m_inner->State();
    ApplySamplers();
    for (UINT stage = 0; stage < kStages; ++stage) {
        glActiveTexture(GL_TEXTURE0 + stage);
        if (sampledStages >> stage & 1) {
            const GLenum target = cubeStages >> stage & 1 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
            GlBaseTexture* texture = GlTextureFrom(m_textures[stage].Get());
            // An empty stage, or a cube map where the program expects a 2D texture, samples the
            // black texture instead.
            if (texture && texture->Store().BindTarget() == target) {
                texture->Store().PrepareForSampling();
                glBindTexture(target, texture->Store().Name());
            } else {
                glBindTexture(GL_TEXTURE_2D, m_blackTexture);
            }
            glBindSampler(stage, m_samplers[stage]);
        }
        // This runs for unsampled stages too, so the unit is selected above whether or not the
        // stage is sampled.
        if (fixedVertices) {
            const auto found = state.transforms.find(D3DTS_TEXTURE0 + stage);
            ApplyTextureMatrix(state.stageStates[stage],
                               found == state.transforms.end() ? IdentityMatrix() : found->second);
        }
    }
}

void GlDevice::UploadUniforms(GlProgram* program)
{
    const NullDeviceState& state = m_inner->State();
    // OpenGL keeps uniform values per program, hence a stamp in each. With the device at stamp 5,
    // a program last filled at 5 skips the upload and one filled at 3 takes it. A negative
    // location means the program has no such uniform.
    if (program->vertexConstants >= 0 && program->vertexStamp != m_vertexConstantStamp) {
        glUniform4fv(program->vertexConstants, static_cast<GLsizei>(program->vertexConstantCount),
                     state.vertexShaderConstants.front().data());
        program->vertexStamp = m_vertexConstantStamp;
    }
    if (program->pixelConstants >= 0 && program->pixelStamp != m_pixelConstantStamp) {
        glUniform4fv(program->pixelConstants, static_cast<GLsizei>(program->pixelConstantCount),
                     state.pixelShaderConstants.front().data());
        program->pixelStamp = m_pixelConstantStamp;
    }
    if (program->clipConversion >= 0) {
        const D3DVIEWPORT9& view = state.viewport;
        // The lower bound of 1 keeps an empty viewport from handing the conversion a zero size.
        const D3DMATRIX conversion =
            ClipConversion(static_cast<float>(std::max(1u, view.Width)), static_cast<float>(std::max(1u, view.Height)));
        glUniformMatrix4fv(program->clipConversion, 1, GL_FALSE, &conversion.m[0][0]);
    }
    // Returning before the dirty check leaves the flag set, so the next program that does have
    // fixed values rebuilds them.
    if (program->fixedValues < 0) {
        return;
    }
    // The table is shared by the programs, so it is rebuilt once per change; the raised stamp then
    // makes each program upload it on its next use.
    if (m_fixedValuesDirty) {
        FixedVertexValues(state, m_inner->Transform(D3DTS_VIEW), &m_fixedValues);
        ++m_fixedValuesStamp;
        m_fixedValuesDirty = false;
    }
    if (program->fixedStamp != m_fixedValuesStamp) {
        glUniform4fv(program->fixedValues, static_cast<GLsizei>(program->fixedRowCount), m_fixedValues.front().data());
        program->fixedStamp = m_fixedValuesStamp;
    }
}

}  // namespace d3d9
