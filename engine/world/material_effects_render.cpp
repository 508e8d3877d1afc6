// The material-effects render callback: each mesh is drawn by its material's effect type, plainly
// (with the texture-coordinate transform for type 5) when it has none that needs more.
#include "engine/core/matrix.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_surface_properties.h"
#include "engine/d3d9/d3d9_texture_binding.h"
#include "engine/d3d9/d3d9_transforms.h"
#include "engine/world/all_in_one.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/material_effects_render_state.h"

namespace ox {

namespace {

// Draws an instanced record mesh by mesh, choosing for each one a fixed path from the effect type
// of its material. The render callback sets what the whole record shares, then bundles each mesh
// with its material and flags into an EffectsDraw that the drawing functions take. Those set up
// texture stages and end in one common draw step. The remaining helpers save, restore and validate
// device state for effects that blend a second pass or try a single-pass set-up. Stage and render
// states persist between meshes, so what a draw changes must be put back.
constexpr std::uint32_t kTexturedFlags = kGeometryTextured | kGeometryTextured2;
constexpr DWORD kOpaqueBlack = 0xFF000000u;

// Either source of transparency is enough: opaque vertices with a material alpha of 128 turn it
// on, while alpha 255, or no material, leaves it to the vertices. The state is set on a change and
// not for every mesh.
void SetVertexAlpha(const MeshDraw& mesh, const Material* material)
{
    const bool alpha = mesh.vertexAlpha != 0 || (material && material->color.alpha != 255);
    if (D3D9GetVertexAlpha() != alpha) {
        D3D9SetVertexAlpha(alpha);
    }
}

const Matrix* FirstMatrix(const MaterialEffects& effects)
{
    return effects.slots[0].kind == kEffectSlotTransform ? effects.slots[0].transform.first : nullptr;
}

void DrawByType(const EffectsDraw& draw)
{
    // A mesh without a material or a record counts as type none and falls to the plain draw, so
    // the cases that read the slots have a record to read.
    const MaterialEffects* effects = draw.material ? MaterialEffectsOf(draw.material) : nullptr;
    const std::uint32_t type = effects ? effects->type : kMaterialEffectNone;
    switch (type) {
    case kMaterialEffectBump:
        EffectsDrawBump(draw, effects->slots[0].bump, nullptr);
        break;
    case kMaterialEffectEnvironment:
        EffectsDrawEnvironment(draw, effects->slots[0].environment, 0);
        break;
    case kMaterialEffectBumpEnvironment:
        EffectsDrawBump(draw, effects->slots[0].bump, &effects->slots[1].environment);
        break;
    case kMaterialEffectDual:
        EffectsDrawDual(draw, effects->slots[0].dual, nullptr, nullptr);
        break;
    case kMaterialEffectTransformDual:
        // In this type slot 0 holds the matrices and slot 1 the second texture, whereas the dual
        // type alone keeps its texture in slot 0.
        EffectsDrawDual(draw, effects->slots[1].dual, effects->slots[0].transform.first,
                        effects->slots[0].transform.second);
        break;
    default:
        EffectsDrawPlain(draw, type == kMaterialEffectTransform ? FirstMatrix(*effects) : nullptr);
        break;
    }
}

}  // namespace

void EffectsStageZeroPlain(const EffectsDraw& draw)
{
    if (draw.textured) {
        D3D9SetTexture(draw.material->texture, 0);
        AllInOneStageOps(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    } else {
        // The texture is unbound and the second argument selected, so the stage passes on the
        // diffuse colour by itself.
        D3D9SetRaster(nullptr, 0);
        AllInOneStageOps(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    }
}

// Leaves the stage untouched for a null or identity matrix, so a transform set earlier must have
// been cleared by then.
void EffectsSetTextureTransform(DWORD stage, const Matrix* matrix)
{
    if (!matrix || (matrix->flags & kMatrixFlagIdentity) != 0) {
        return;
    }
    D3DMATRIX affine{};
    affine.m[0][0] = matrix->right.x;
    affine.m[0][1] = matrix->right.y;
    affine.m[1][0] = matrix->up.x;
    affine.m[1][1] = matrix->up.y;
    // Two-component coordinates enter the texture matrix as (u, v, 1), which puts the translation
    // in the third row and not the fourth. With unscaled axes and a position of (0.5, 0), the
    // coordinates (0.25, 0.25) become (0.75, 0.25).
    affine.m[2][0] = matrix->pos.x;
    affine.m[2][1] = matrix->pos.y;
    affine.m[2][2] = 1.0f;
    D3D9SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    D3D9SetTransform(D3DTS_TEXTURE0 + stage, &affine);
}

void EffectsClearTextureTransform(DWORD stage)
{
    D3D9SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

void EffectsDrawMesh(const EffectsDraw& draw)
{
    // A pixel shader left bound would override the texture stage operations that the callers have
    // just set.
    D3D9SetPixelShader(nullptr);
    D3D9SetVertexShader(draw.mesh->vertexShader);
    D3D9FlushRenderStates();
    AllInOneDrawPrimitives(draw.record, *draw.mesh);
}

void EffectsDrawPlain(const EffectsDraw& draw, const Matrix* transform)
{
    EffectsStageZeroPlain(draw);
    EffectsSetTextureTransform(0, transform);
    EffectsDrawMesh(draw);
    // Cleared even when no transform was set, so the next mesh starts with untransformed
    // coordinates.
    EffectsClearTextureTransform(0);
}

EffectsBlendPassStates EffectsSaveBlendPassStates()
{
    EffectsBlendPassStates states{};
    D3D9GetRenderState(D3DRS_ZWRITEENABLE, &states.depthWrite);
    D3D9GetRenderState(D3DRS_FOGENABLE, &states.fog);
    D3D9GetRenderState(D3DRS_FOGCOLOR, &states.fogColour);
    D3D9GetEngineRenderState(kEngineStateSourceBlend, &states.sourceBlend);
    D3D9GetEngineRenderState(kEngineStateDestinationBlend, &states.destinationBlend);
    return states;
}

void EffectsRestoreBlendPassStates(const EffectsBlendPassStates& states)
{
    D3D9SetRenderState(D3DRS_ZWRITEENABLE, states.depthWrite);
    D3D9SetRenderState(D3DRS_FOGCOLOR, states.fogColour);
    D3D9SetSourceBlend(states.sourceBlend);
    D3D9SetDestinationBlend(states.destinationBlend);
}

bool EffectsValidateOnePass()
{
    // Queued states must reach the device first, or it would judge an older set-up. A failed call
    // or an answer of 2 passes both give false.
    D3D9FlushRenderStates();
    DWORD passes = 0;
    return SUCCEEDED(d3d9Device.device->ValidateDevice(&passes)) && passes == 1;
}

void MaterialEffectsRender(InstancedGeometry* record, void* object, std::int32_t objectType, std::uint32_t flags)
{
    AllInOneSetClipping(object, objectType);
    DWORD lighting = 0;
    D3D9GetRenderState(D3DRS_LIGHTING, &lighting);
    // Without lighting or prelit colours there is no vertex colour to show, so the meshes are
    // drawn in solid black from the texture factor. The stage is set once before the loop, and the
    // draws in this mode leave it alone.
    const bool silhouette = lighting == 0 && (flags & kGeometryPrelit) == 0;
    if (silhouette) {
        D3D9SetRenderState(D3DRS_TEXTUREFACTOR, kOpaqueBlack);
        AllInOneStageOps(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR);
        D3D9SetRaster(nullptr, 0);
    }
    AllInOneBindRecord(record);
    const MeshDraw* meshes = InstancedGeometryMeshes(record);
    for (std::uint32_t m = 0; m < record->meshCount; ++m) {
        const MeshDraw& mesh = meshes[m];
        Material* material = mesh.material;
        SetVertexAlpha(mesh, material);
        // The textured flag joins the geometry's flags with tests for the material and its
        // texture, so later code can use both pointers when it is true.
        const EffectsDraw draw{record,
                               &mesh,
                               material,
                               object,
                               objectType,
                               flags,
                               (flags & kTexturedFlags) != 0 && material && material->texture};
        if (silhouette) {
            EffectsDrawMesh(draw);
            continue;
        }
        if (lighting != 0) {
            // A lit mesh without a material gets full coefficients and opaque white, so it does
            // not inherit the previous mesh's surface.
            const SurfaceProperties surface =
                material ? material->surfaceProperties : SurfaceProperties{1.0f, 1.0f, 1.0f};
            const D3D9SurfaceProperties properties{surface.ambient, surface.specular, surface.diffuse};
            D3D9SetSurfaceProperties(&properties, material ? material->color : ColorRGBA{255, 255, 255, 255}, flags);
        }
        DrawByType(draw);
    }
}

}  // namespace ox
