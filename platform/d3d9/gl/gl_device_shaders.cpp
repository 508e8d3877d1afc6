/*
 * Carries out a whole draw in which a vertex shader, a pixel shader or both may be bound.
 * DrawWithShaders finds the program, sets up the vertex inputs, applies states, textures, matrices
 * and fog, uploads constants and issues the draw. The program comes first because the shader
 * inputs are set up against it, and the matrices come after the stages because ApplyShaderStages
 * overwrites the modelview matrix. Dirty flags and constant stamps held by the device decide what
 * is sent again.
 */
#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_state_mapping.h"
#include "platform/d3d9/gl/gl_texture_stages.h"
#include "platform/d3d9/null/null_shaders.h"

#include <algorithm>

namespace d3d9 {

namespace {

constexpr UINT kStages = 8;

// Fog with shaders, as the platform applies it: a table mode works on the eye depth whatever
// draws the vertices; without one, a vertex shader's oFog is the fog factor, and fixed-function
// vertices take the vertex mode.
GlFogKind FogKind(const std::array<DWORD, D3DRS_LAST + 1>& rs, bool shaderVertices)
{
    if (!rs[D3DRS_FOGENABLE]) {
        return GlFogKind::None;
    }
    DWORD mode = rs[D3DRS_FOGTABLEMODE];
    // With the table mode at D3DFOG_NONE and the vertex mode at D3DFOG_EXP2, a vertex shader still
    // gives Factor, while fixed-function vertices give Exp2.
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
    default:
        return GlFogKind::None;
    }
}

bool IsCube(IDirect3DBaseTexture9* texture)
{
    // Both an empty stage and a 2D texture give false, which leaves the stage's bit in cubeStages
    // clear.
    GlBaseTexture* gl = GlTextureFrom(texture);
    return gl && gl->Store().BindTarget() == GL_TEXTURE_CUBE_MAP;
}

}  // namespace

HRESULT GlDevice::DrawWithShaders(D3DPRIMITIVETYPE type, UINT primitiveCount, const VertexSource& source,
                                  const void* indices, D3DFORMAT indexFormat, INT baseVertex,
                                  IDirect3DVertexShader9* vertexShader, IDirect3DPixelShader9* pixelShader,
                                  bool pretransformed)
{
    const auto& rs = m_inner->State().renderStates;
    // Pre-transformed vertices draw without fog whatever the fog states say.
    const GlFogKind fog = pretransformed ? GlFogKind::None : FogKind(rs, vertexShader != nullptr);
    const NullPixelShader* pixel = NullPixelShader::From(pixelShader);
    DWORD sampled = 0;
    DWORD cubeStages = 0;
    if (pixel) {
        sampled = SampledStages(pixel->Program());
        const DWORD following = StagesFollowingTheirTexture(pixel->Program());
        for (UINT stage = 0; stage < kStages; ++stage) {
            // Only stages whose sampler kind is taken from the bound texture are tested. With cube
            // maps on stages 0 and 3 and following = 8, cubeStages is 8.
            if ((following >> stage & 1) && IsCube(m_textures[stage].Get())) {
                cubeStages |= 1u << stage;
            }
        }
    }
    GlProgram& program = m_programs->Find(vertexShader, pixelShader, cubeStages, fog);
    // Without a usable program the draw is skipped, yet the caller still gets D3D_OK.
    if (program.name == 0) {
        return D3D_OK;
    }
    if (vertexShader) {
        // Bad vertex input is refused here, before render states, textures and matrices are
        // touched.
        if (!SetUpShaderInputs(source, program)) {
            return D3DERR_INVALIDCALL;
        }
    } else {
        bool fixedPretransformed = false;
        if (!SetUpArrays(source, &fixedPretransformed)) {
            return D3DERR_INVALIDCALL;
        }
    }
    ApplyRenderStates();
    if (pixel) {
        // The last argument is true when the fixed-function pipeline makes the vertices, which
        // then need their texture coordinates set up per stage.
        ApplyShaderStages(sampled, cubeStages, !vertexShader);
    } else {
        ApplyStages();
    }
    ApplyTransforms(pretransformed);
    // Lighting belongs to fixed-function vertices that still have to be transformed; a vertex
    // shader or pre-transformed vertices bring finished colours.
    if (!vertexShader && !pretransformed && rs[D3DRS_LIGHTING]) {
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHTING);
    }
    // A pixel shader blends its own fog; fixed-function fragments take OpenGL's, which reads the
    // coordinate the vertex shader wrote. A fog factor passes through a line from 1 down to 0.
    if (!pixel && fog != GlFogKind::None) {
        glEnable(GL_FOG);
        if (fog == GlFogKind::Factor) {
            // OpenGL's linear fog is (end - c) / (end - start). With start 1 and end 0 a
            // coordinate of 0.25 gives (0 - 0.25) / (0 - 1) = 0.25, so the shader's factor comes
            // out unchanged.
            glFogi(GL_FOG_MODE, GL_LINEAR);
            glFogf(GL_FOG_START, 1.0f);
            glFogf(GL_FOG_END, 0.0f);
            m_renderStatesDirty = true;
        }
    } else {
        glDisable(GL_FOG);
    }
    // The constants and the clip conversion below are written to the program in use, so it is made
    // current first.
    glUseProgram(program.name);
    UploadConstants(&program);
    if (program.clipConversion >= 0) {
        const D3DVIEWPORT9& view = m_inner->State().viewport;
        const D3DMATRIX conversion =
            ClipConversion(static_cast<float>(std::max(1u, view.Width)), static_cast<float>(std::max(1u, view.Height)));
        // No transpose is needed: a row-vector matrix stored by rows has the same memory layout as
        // OpenGL's column-vector matrix stored by columns.
        glUniformMatrix4fv(program.clipConversion, 1, GL_FALSE, &conversion.m[0][0]);
    }
    IssueDraw(type, primitiveCount, indices, indexFormat, baseVertex);
    if (pixel) {
        // The stages were bound for the shader; the next fixed-function draw sets them up again.
        m_stagesDirty = true;
    }
    return D3D_OK;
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
            // The target must match as well as the texture exist, since a sampler reads only the
            // target of its own type. Otherwise the stage reads the black texture.
            if (texture && texture->Store().BindTarget() == target) {
                texture->Store().PrepareForSampling();
                glBindTexture(target, texture->Store().Name());
            } else {
                glBindTexture(GL_TEXTURE_2D, m_blackTexture);
            }
            glBindSampler(stage, m_samplers[stage]);
        }
        if (fixedVertices) {
            // This discards the modelview matrix on the way; ApplyTransforms loads the draw's own
            // one afterwards.
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            const auto found = state.transforms.find(D3DTS_TEXTURE0 + stage);
            ApplyStageCoordinates(state.stageStates[stage],
                                  found == state.transforms.end() ? IdentityMatrix() : found->second);
        }
    }
}

void GlDevice::UploadConstants(GlProgram* program)
{
    const NullDeviceState& state = m_inner->State();
    // The stamp lives in the program because its uniforms keep their values while other programs
    // are in use. Switching back to a program whose stamp still matches costs no upload.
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
}

}  // namespace d3d9
