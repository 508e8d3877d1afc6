// The environment draw: a cube map by camera-space reflection vectors or a sphere map by camera-space
// normals, added over the base scaled by the coefficient: with a pixel shader when the frame-buffer
// alpha carries it, in one pass with the texture stages where the device allows, else in a second
// pass blended onto the first.
#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_shaders.h"
#include "engine/d3d9/d3d9_texture_binding.h"
#include "engine/d3d9/d3d9_transforms.h"
#include "engine/world/all_in_one.h"
#include "engine/world/material.h"
#include "engine/world/material_effects_render_state.h"
#include "engine/world/matrix4.h"

namespace ox {

namespace {

// The coefficient as a byte, with 255 standing for 1.0.
constexpr float kFullFactor = 255.0f;

Matrix CameraWorld()
{
    const Camera* camera = engineInstance->currentCamera;
    Frame* frame = camera ? CameraGetFrame(camera) : nullptr;
    // Starts at zero; without a camera or a frame, setting the three diagonal elements makes it
    // the identity.
    Matrix world{};
    if (frame) {
        world = *FrameGetWorldMatrix(frame);
    } else {
        world.right.x = world.up.y = world.at.z = 1.0f;
    }
    return world;
}

D3DMATRIX RotationOnly(Matrix matrix)
{
    // The matrix is a copy, so the caller's position stays. Reflection vectors and normals are
    // directions, which a translation would distort.
    matrix.pos = Vector3{0.0f, 0.0f, 0.0f};
    return Matrix4FromMatrix(matrix);
}

void NegateRight(D3DMATRIX* matrix)
{
    // The elements m[0][0], m[1][0] and m[2][0] produce the x of a transformed row vector, so (x,
    // y, z) comes out as (-x, y, z). The translation row is left out, as RotationOnly has made it
    // zero.
    for (int column = 0; column < 3; ++column) {
        matrix->m[column][0] = -matrix->m[column][0];
    }
}

}  // namespace

DWORD EffectsEnvironmentFactor(float coefficient)
{
    // Rounds to the nearest step: 1.0 gives 255, 0.5 gives 128 and 0.001 gives 0, which draws no
    // environment. The callers repeat the value in four bytes by multiplying, which works for
    // coefficients from 0 to 1.
    return static_cast<DWORD>(std::lrint(coefficient * kFullFactor));
}

// Sets up generated coordinates and their matrix on one stage. The texture and its raster have to
// exist, and EffectsRestoreCoordinates has to follow the draw, or the stage goes on ignoring the
// mesh's own coordinates.
void EffectsEnvironmentCoordinates(const EnvironmentSlot& environment, DWORD stage)
{
    const Matrix camera = CameraWorld();
    D3DMATRIX matrix;
    if (D3D9RasterIsCubeMap(environment.texture->raster)) {
        // The device generates the vector in camera space; the camera's rotation turns it into
        // world space, in which the cube map is looked up.
        matrix = RotationOnly(camera);
        NegateRight(&matrix);
        D3D9SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | stage);
        // A cube map is addressed by a direction of three components, a sphere map by two
        // coordinates.
        D3D9SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    } else {
        D3DMATRIX scaleBias = Matrix4Identity();
        // Maps a normal's range of -1 to 1 onto the texture's 0 to 1, with v running downwards: x
        // = 1 gives u = 0.5 + 0.5 = 1, and y = 1 gives v = -0.5 + 0.5 = 0, the top edge.
        scaleBias.m[0][0] = 0.5f;
        scaleBias.m[1][1] = -0.5f;
        scaleBias.m[3][0] = 0.5f;
        scaleBias.m[3][1] = 0.5f;
        if (environment.frame) {
            Matrix inverse;
            MatrixInvert(&inverse, FrameGetWorldMatrix(environment.frame));
            D3DMATRIX toEnvironment = RotationOnly(inverse);
            NegateRight(&toEnvironment);
            // Applied from left to right: camera space to world space, then into the environment
            // frame's space, then onto the texture. The scale and bias have to come last, since
            // they expect a unit normal.
            matrix = Matrix4Multiply(Matrix4Multiply(RotationOnly(camera), toEnvironment), scaleBias);
        } else {
            // Without a frame the normal stays in camera space, so the map follows the view.
            matrix = scaleBias;
        }
        D3D9SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL | stage);
        D3D9SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    }
    D3D9SetTransform(D3DTS_TEXTURE0 + stage, &matrix);
}

void EffectsRestoreCoordinates(DWORD stage)
{
    D3D9SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    D3D9SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

namespace {

bool Opaque(const EffectsDraw& draw)
{
    // A mesh without a material counts as opaque when its vertices do. The material is read in the
    // last test only for a textured draw.
    return draw.mesh->vertexAlpha == 0 && (!draw.material || draw.material->color.alpha == 255) &&
           !(draw.textured && AllInOneTextureHasAlpha(draw.material));
}

void DisableStage(DWORD stage)
{
    D3D9SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    D3D9SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    D3D9SetRaster(nullptr, stage);
}

void ShaderPass(const EffectsDraw& draw, const EnvironmentSlot& environment, DWORD stage)
{
    const float c0[4] = {environment.coefficient, environment.coefficient, environment.coefficient,
                         environment.coefficient};
    D3D9SetPixelShaderConstant(0, c0, 1);
    // The base keeps its stage and the environment goes on the next one. A textured draw at stage
    // 0 puts the environment on stage 1; an untextured one has no base texture and uses stage 0
    // itself.
    const DWORD onStage = draw.textured ? stage + 1 : stage;
    if (draw.textured && stage == 0) {
        EffectsStageZeroPlain(draw);
    }
    D3D9SetTexture(environment.texture, onStage);
    EffectsEnvironmentCoordinates(environment, onStage);
    D3D9SetVertexShader(draw.mesh->vertexShader);
    D3D9SetPixelShader(
        MaterialEffectsGetPixelShader(draw.textured ? kEffectsShaderEnvironmentOverBase : kEffectsShaderEnvironment));
    // This pass calls the draw directly, so the cached states have to be sent to the device here.
    D3D9FlushRenderStates();
    AllInOneDrawPrimitives(draw.record, *draw.mesh);
    D3D9SetPixelShader(nullptr);
    EffectsRestoreCoordinates(onStage);
    // A disabled stage ends the chain of stages after it, so stage 0 is left on and only a higher
    // one is switched off.
    if (onStage != 0) {
        DisableStage(onStage);
    }
}

// Stage 1 adds the environment (times the factor without a full coefficient) to the base.
void OnePass(const EffectsDraw& draw, const EnvironmentSlot& environment, DWORD stage, DWORD factor)
{
    // With a full coefficient and no base texture, one stage is enough: it adds the environment to
    // the vertex colour and keeps the vertex alpha.
    if (factor == 0xFF && !draw.textured && stage == 0) {
        D3D9SetTexture(environment.texture, 0);
        EffectsEnvironmentCoordinates(environment, 0);
        AllInOneColourOp(0, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        D3D9SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        D3D9SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        EffectsDrawMesh(draw);
        EffectsRestoreCoordinates(0);
        return;
    }
    const DWORD on = stage + 1;
    if (stage == 0) {
        EffectsStageZeroPlain(draw);
    }
    D3D9SetTexture(environment.texture, on);
    EffectsEnvironmentCoordinates(environment, on);
    if (factor == 0xFF) {
        AllInOneColourOp(on, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT);
    } else {
        // The factor is repeated in all four bytes: 128 gives 0x80808080. MULTIPLYADD then yields
        // the current colour plus the environment times that factor.
        D3D9SetRenderState(D3DRS_TEXTUREFACTOR, factor * 0x01010101u);
        D3D9SetTextureStageState(on, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
        D3D9SetTextureStageState(on, D3DTSS_COLORARG0, D3DTA_CURRENT);
        D3D9SetTextureStageState(on, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        D3D9SetTextureStageState(on, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    }
    // The environment changes only the colour; the alpha comes through from the base.
    D3D9SetTextureStageState(on, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    D3D9SetTextureStageState(on, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    EffectsDrawMesh(draw);
    EffectsRestoreCoordinates(on);
    DisableStage(on);
}

// The base plainly (unless a bump pass drew it), then the environment added through frame-buffer
// blending.
void TwoPasses(const EffectsDraw& draw, const EnvironmentSlot& environment, DWORD factor, bool drawBase)
{
    if (drawBase) {
        EffectsDrawPlain(draw, nullptr);
    }
    DWORD lighting = 0;
    D3D9GetRenderState(D3DRS_LIGHTING, &lighting);
    const EffectsBlendPassStates saved = EffectsSaveBlendPassStates();
    const bool vertexAlpha = D3D9GetVertexAlpha();
    D3D9SetVertexAlpha(true);
    D3D9SetSourceBlend(kBlendSourceAlpha);
    D3D9SetDestinationBlend(kBlendOne);
    // With lighting off the diffuse value is the vertex's own, so its alpha reaches the source
    // blend without the light calculation.
    D3D9SetRenderState(D3DRS_LIGHTING, 0);
    D3D9SetRenderState(D3DRS_ZWRITEENABLE, 0);
    // The base is already fogged. Black fog fades the added environment out with distance, where
    // the normal fog colour would be added a second time.
    if (saved.fog != 0) {
        D3D9SetRenderState(D3DRS_FOGCOLOR, 0);
    }
    D3D9SetTexture(environment.texture, 0);
    EffectsEnvironmentCoordinates(environment, 0);
    // The colour is the environment (times the factor); the alpha the source blend reads is the
    // vertex's.
    if (factor == 0xFF) {
        D3D9SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    } else {
        D3D9SetRenderState(D3DRS_TEXTUREFACTOR, factor * 0x01010101u);
        D3D9SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    }
    D3D9SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Read only by MODULATE; with a full factor SELECTARG1 ignores it.
    D3D9SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    D3D9SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    D3D9SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    EffectsDrawMesh(draw);
    EffectsRestoreCoordinates(0);
    D3D9SetRenderState(D3DRS_LIGHTING, lighting);
    EffectsRestoreBlendPassStates(saved);
    D3D9SetVertexAlpha(vertexAlpha);
}

bool AddValidated(const EffectsDraw& draw, const EnvironmentSlot& environment)
{
    MaterialEffectsRenderState& state = materialEffectsRender;
    // After the first call the answer is simply the shared flag.
    if (!state.environmentAddPending) {
        return state.multiTexture;
    }
    state.environmentAddPending = false;
    // Builds the two-stage addition only for the check, draws nothing with it and then takes stage
    // 1 down again.
    EffectsStageZeroPlain(draw);
    D3D9SetTexture(environment.texture, 1);
    AllInOneColourOp(1, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT);
    const bool onePass = EffectsValidateOnePass();
    DisableStage(1);
    // A refusal clears the flag that EffectsDrawDual reads too, so the dual draw then goes to two
    // passes as well.
    state.multiTexture = state.multiTexture && onePass;
    return state.multiTexture;
}

}  // namespace

void EffectsDrawEnvironment(const EffectsDraw& draw, const EnvironmentSlot& environment, DWORD stage)
{
    const DWORD factor = EffectsEnvironmentFactor(environment.coefficient);
    if (factor == 0 || !environment.texture || !environment.texture->raster) {
        // Stage 0 means the base has not been drawn yet, so it has to appear even without an
        // environment. A caller with another stage has drawn it already.
        if (stage == 0) {
            EffectsDrawPlain(draw, nullptr);
        }
        return;
    }
    const bool environmentAlpha = D3D9RasterHasAlpha(environment.texture->raster);
    // The shader is chosen only for a map with alpha, and then only when the slot asks for the
    // frame-buffer alpha or the mesh is opaque.
    if ((environment.useFrameBufferAlpha != 0 || Opaque(draw)) && environmentAlpha &&
        materialEffectsRender.shaders[0]) {
        ShaderPass(draw, environment, stage);
        return;
    }
    // The order of the tests keeps the device check to the one case that needs it: a full factor
    // on a textured mesh without MULTIPLYADD. A factor such as 128 without MULTIPLYADD goes
    // straight to two passes.
    const bool onePass =
        materialEffectsRender.multiTexture &&
        (materialEffectsRender.multiplyAdd || (factor == 0xFF && (!draw.textured || AddValidated(draw, environment))));
    if (onePass) {
        OnePass(draw, environment, stage, factor);
    } else {
        TwoPasses(draw, environment, factor, stage == 0);
    }
}

}  // namespace ox
