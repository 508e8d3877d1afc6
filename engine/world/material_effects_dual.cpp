// The dual-texture draw: a second texture blended over the first by a source and destination blend,
// in one pass with the texture stages where the device and the blend pair allow, else in two passes
// with frame-buffer blending.
#include "engine/core/engine_render_state.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_raster_image.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_texture_binding.h"
#include "engine/world/all_in_one.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/material_effects_render_state.h"

namespace ox {

namespace {

// Engine blend codes.
constexpr DWORD kWhite = 0xFFFFFFFFu;
// Product, DoubledProduct and ModulateByAlpha use three stages only when the count is exactly
// this, and otherwise build on stage 0 as EffectsDrawDual left it. BlendByAlpha also accepts a
// higher count.
constexpr DWORD kExactStages = 3;

// Passes the base on without the vertex colour, which DiffuseLast then multiplies in on a later
// stage. The two belong together: without the second the mesh would lose its lighting.
void SelectBaseOnStageZero()
{
    AllInOneStageOps(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
}

void DiffuseLast(DWORD stage)
{
    AllInOneStageOps(stage, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT);
}

void KeepAlpha(DWORD stage)
{
    // The second texture's alpha does not reach the result, so the alpha of the base stage goes on
    // unchanged.
    AllInOneAlphaOp(stage, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_DIFFUSE);
}

bool Product(bool base, bool threeStages)
{
    // Without a base the second texture sits on stage 0 and the vertex colour takes the base's
    // place.
    if (!base) {
        AllInOneStageOps(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        return true;
    }
    if (threeStages) {
        SelectBaseOnStageZero();
        DiffuseLast(2);
    }
    AllInOneColourOp(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    KeepAlpha(1);
    return true;
}

bool BlendByAlpha(bool base, bool threeStages)
{
    // A white texture factor stands in for the missing base. A texel of 0.4 with alpha 0.25 gives
    // 0.4 * 0.25 + 1 * 0.75 = 0.85, which stage 1 multiplies by the vertex colour.
    if (!base) {
        D3D9SetRenderState(D3DRS_TEXTUREFACTOR, kWhite);
        AllInOneColourOp(0, D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR);
        AllInOneAlphaOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR);
        DiffuseLast(1);
        return true;
    }
    // The vertex colour has to multiply the finished mix of both textures, which takes a third
    // stage. Returning before any stage is changed leaves the pair to the two passes.
    if (!threeStages) {
        return false;
    }
    SelectBaseOnStageZero();
    AllInOneStageOps(1, D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_CURRENT);
    DiffuseLast(2);
    return true;
}

void ResetStages(const EffectsDraw& draw)
{
    // Puts the stages back after a one-pass draw or a failed attempt: stage 0 plain, stages 1 and
    // 2 off, and stage 1 reading coordinate set 1 again, which EffectsDrawDual may have pointed at
    // set 0.
    EffectsStageZeroPlain(draw);
    for (DWORD stage = 1; stage < 3; ++stage) {
        D3D9SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        D3D9SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    D3D9SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
}

bool DoubledProduct(const EffectsDraw& draw, bool base, bool threeStages)
{
    MaterialEffectsRenderState& state = materialEffectsRender;
    // Cleared below once the device has refused the operation; the pair then goes to two passes
    // without another attempt.
    if (!state.modulate2x) {
        return false;
    }
    if (!base) {
        AllInOneColourOp(0, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        AllInOneAlphaOp(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    } else {
        AllInOneColourOp(1, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_CURRENT);
        KeepAlpha(1);
        if (threeStages) {
            SelectBaseOnStageZero();
            DiffuseLast(2);
        }
    }
    // The device is asked once, on the first use. The stages have to be set before that, because
    // the check judges the current set-up.
    if (state.modulate2xPending) {
        state.modulate2xPending = false;
        if (!EffectsValidateOnePass()) {
            state.modulate2x = false;
            // The refused stages are taken down, so that the two-pass draw does not inherit them.
            ResetStages(draw);
            return false;
        }
    }
    return true;
}

bool Sum(bool base)
{
    // The texture is added to the vertex colour: 0.5 over a vertex colour of 0.3 gives 0.8.
    if (!base) {
        AllInOneColourOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        AllInOneAlphaOp(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        AllInOneColourOp(1, D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_CURRENT);
        KeepAlpha(1);
        return true;
    }
    if (!materialEffectsRender.multiplyAdd) {
        return false;
    }
    // MULTIPLYADD computes argument 0 plus argument 1 times argument 2, so the second texture is
    // lit by the vertex colour before it is added: 0.3 + 0.5 * 0.8 = 0.7.
    D3D9SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
    D3D9SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_CURRENT);
    D3D9SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    D3D9SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    KeepAlpha(1);
    return true;
}

bool ModulateByAlpha(bool base, bool threeStages)
{
    if (!base) {
        // D3DTA_ALPHAREPLICATE copies the texture's alpha into all three colour channels, so the
        // colour is scaled by that alpha and the texture's own colour goes unused.
        AllInOneColourOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE);
        AllInOneAlphaOp(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        return true;
    }
    if (threeStages) {
        SelectBaseOnStageZero();
        DiffuseLast(2);
    }
    AllInOneColourOp(1, D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_CURRENT);
    KeepAlpha(1);
    return true;
}

// The stages for the pair; false when it draws in two passes.
bool SetUpOnePass(const EffectsDraw& draw, std::uint32_t source, std::uint32_t destination, bool base)
{
    const bool threeStages = materialEffectsRender.stageCount == kExactStages;
    // Both pairs come to the same product: source times destination plus nothing, or nothing plus
    // destination times source.
    if ((source == kBlendDestinationColour && destination == kBlendZero) ||
        (source == kBlendZero && destination == kBlendSourceColour)) {
        return Product(base, threeStages);
    }
    if (source == kBlendSourceAlpha && destination == kBlendInverseSourceAlpha) {
        return BlendByAlpha(base, materialEffectsRender.stageCount >= kExactStages);
    }
    // Source times destination is added twice here, so a second texture of 0.5 leaves the base
    // unchanged and a brighter one lightens it.
    if (source == kBlendDestinationColour && destination == kBlendSourceColour) {
        return DoubledProduct(draw, base, threeStages);
    }
    if (source == kBlendOne && destination == kBlendOne) {
        return Sum(base);
    }
    if (source == kBlendZero && destination == kBlendSourceAlpha) {
        return ModulateByAlpha(base, threeStages);
    }
    // A pair without a stage equivalent is left to frame-buffer blending.
    return false;
}

bool Palettised(const Texture* texture)
{
    return texture->raster && (texture->raster->format & (kRasterFormatPalette8 | kRasterFormatPalette4)) != 0;
}

bool IsProduct(std::uint32_t source, std::uint32_t destination)
{
    return (source == kBlendDestinationColour && (destination == kBlendZero || destination == kBlendSourceColour)) ||
           (source == kBlendZero && destination == kBlendSourceColour);
}

void TwoPasses(const EffectsDraw& draw, const DualSlot& dual, const Matrix* first, const Matrix* second)
{
    // The first pass writes the colour and depth that the second one blends with.
    EffectsDrawPlain(draw, first);
    D3D9SetTexture(dual.texture, 0);
    AllInOneStageOps(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    EffectsSetTextureTransform(0, second);
    D3D9SetVertexAlpha(true);
    DWORD alphaTest = 0;
    D3D9GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
    const EffectsBlendPassStates saved = EffectsSaveBlendPassStates();
    // A product has to touch each pixel of the base; one cut out by the alpha test would keep its
    // full, unmultiplied colour.
    if (IsProduct(dual.sourceBlend, dual.destinationBlend)) {
        D3D9SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    }
    D3D9SetSourceBlend(dual.sourceBlend);
    D3D9SetDestinationBlend(dual.destinationBlend);
    D3D9SetRenderState(D3DRS_ZWRITEENABLE, 0);
    // Fog is applied to the source colour before blending, and the first pass is already fogged.
    // Black fog adds nothing in an additive pass, and white fog is a factor of 1 in a plain
    // product, so distant pixels keep the first pass's fog.
    if (saved.fog != 0 && dual.destinationBlend == kBlendOne) {
        D3D9SetRenderState(D3DRS_FOGCOLOR, 0);
    } else if (saved.fog != 0 &&
               (dual.sourceBlend == kBlendDestinationColour || dual.destinationBlend == kBlendSourceColour)) {
        D3D9SetRenderState(D3DRS_FOGCOLOR, kWhite);
    }
    const bool twoSets = (draw.flags & kGeometryTextured2) != 0;
    // With two coordinate sets the second texture reads its own, though it is drawn from stage 0;
    // with one set it shares the first.
    if (twoSets) {
        D3D9SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
    }
    EffectsDrawMesh(draw);
    D3D9SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
    if (twoSets) {
        D3D9SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    }
    EffectsRestoreBlendPassStates(saved);
    D3D9SetVertexAlpha(false);
}

}  // namespace

void EffectsDrawDual(const EffectsDraw& draw, const DualSlot& dual, const Matrix* first, const Matrix* second)
{
    if (!dual.texture) {
        EffectsDrawPlain(draw, first);
        return;
    }
    const bool base = draw.textured;
    // Two stages read through one palette: the second texture leaves its own.
    if (base && Palettised(draw.material->texture) && Palettised(dual.texture) &&
        draw.material->texture->raster != dual.texture->raster) {
        D3D9RasterConvertToTrueColour(dual.texture->raster);
    }
    // Comes before SetUpOnePass, because with a base the two-stage layouts set only stage 1 and
    // rely on stage 0 being set up here.
    EffectsStageZeroPlain(draw);
    EffectsSetTextureTransform(0, first);
    const DWORD stage = base ? 1 : 0;
    bool onePass = false;
    if (materialEffectsRender.multiTexture) {
        D3D9SetTexture(dual.texture, stage);
        // Stage 1 reads set 1 unless told otherwise, which a mesh with a single set does not have.
        if (stage == 1 && (draw.flags & kGeometryTextured2) == 0) {
            D3D9SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
        }
        onePass = SetUpOnePass(draw, dual.sourceBlend, dual.destinationBlend, base);
    }
    if (onePass) {
        if (stage == 1) {
            EffectsSetTextureTransform(1, second);
        }
        EffectsDrawMesh(draw);
        ResetStages(draw);
        D3D9SetRaster(nullptr, 1);
    } else {
        // An attempt that returned false has still bound the second texture and may have moved the
        // coordinate index, so both are undone before the passes start.
        if (materialEffectsRender.multiTexture) {
            ResetStages(draw);
            D3D9SetRaster(nullptr, 1);
        }
        TwoPasses(draw, dual, first, second);
    }
    // Cleared on both paths, so that neither transform reaches the next mesh.
    EffectsClearTextureTransform(0);
    EffectsClearTextureTransform(1);
}

}  // namespace ox
