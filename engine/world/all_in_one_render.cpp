// The fixed-function render callback: binds the record, then draws each mesh either coloured (lit
// or prelit, with the texture-stage set-up its material needs) or as a silhouette (opaque black
// keeping its texture's alpha) when the object is neither lit nor prelit.
#include "engine/core/engine_instance.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_device_services.h"
#include "engine/d3d9/d3d9_draw.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_surface_properties.h"
#include "engine/d3d9/d3d9_texture_binding.h"
#include "engine/world/all_in_one.h"
#include "engine/world/atomic.h"
#include "engine/world/material.h"
#include "engine/world/world.h"

namespace ox {

namespace {

// Either flag makes the geometry count as textured, as this path only ever draws with one texture
// on stage 0.
constexpr std::uint32_t kTexturedFlags = kGeometryTextured | kGeometryTextured2;
constexpr DWORD kOpaqueBlack = 0xFF000000u;
constexpr DWORD kFlatShading = 1;

// Texture-stage set-ups of the coloured pass: bit 0 a texture, bit 1 the texture factor.
constexpr int kSetUpNone = -1;
// The values combine as bits: texture 1 or factor 2 gives 3, both. Zero is a real set-up, plain
// vertex colour, which is why "none yet" has to be -1.
constexpr int kSetUpTexture = 1;
constexpr int kSetUpFactor = 2;
constexpr int kSetUpBoth = 3;

void DisableStage1()
{
    D3D9SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    D3D9SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Moves the stages from the previous mesh's set-up to this one, writing only what has to change.
// The caller skips it when the two are equal.
void SetUpStages(int setUp, int previous)
{
    switch (setUp) {
    case kSetUpTexture:
    case kSetUpBoth:
        // Texture and both share the same stage 0, so it is left alone when moving between them.
        // The separate test for none is needed because -1 has every bit set and would pass for a
        // texture already set up.
        if (previous == kSetUpNone || (previous & kSetUpTexture) == 0) {
            AllInOneStageOps(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        }
        break;
    case kSetUpFactor:
        AllInOneStageOps(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR);
        break;
    // Neither texture nor factor: the diffuse colour passes through stage 0 unchanged. SELECTARG2
    // ignores the first argument, so that isn't written.
    default:
        D3D9SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        D3D9SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        D3D9SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        D3D9SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        break;
    }
    // With a texture, stage 0 is taken up by texture times diffuse, so the factor is multiplied in
    // on stage 1. Leaving this set-up has to turn stage 1 off again, or the next mesh would still
    // be tinted.
    if (setUp == kSetUpBoth) {
        AllInOneStageOps(1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TFACTOR);
    } else if (previous == kSetUpBoth) {
        DisableStage1();
    }
}

void SilhouettePass(const InstancedGeometry* record, std::uint32_t flags)
{
    // Dithering and shade mode are saved here and put back after the last mesh, since they are not
    // the object's own to change.
    DWORD dither = 0;
    DWORD shade = 0;
    D3D9GetRenderState(D3DRS_DITHERENABLE, &dither);
    D3D9GetRenderState(D3DRS_SHADEMODE, &shade);
    D3D9SetVertexAlpha(false);
    D3D9SetRenderState(D3DRS_TEXTUREFACTOR, kOpaqueBlack);
    D3D9SetRenderState(D3DRS_DITHERENABLE, 0);
    D3D9SetRenderState(D3DRS_SHADEMODE, kFlatShading);
    // Both colour and alpha select the black factor. The first argument is already set to the
    // texture, so a mesh with texture alpha only needs its alpha operation switched to MODULATE:
    // the texture's alpha times the factor's full alpha leaves the texture's alpha.
    AllInOneStageOps(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR);
    D3D9SetRaster(nullptr, 0);
    bool textured = false;
    const MeshDraw* meshes = InstancedGeometryMeshes(record);
    for (std::uint32_t m = 0; m < record->meshCount; ++m) {
        const Material* material = meshes[m].material;
        // A texture without alpha would not change the silhouette, so such a mesh is drawn like an
        // untextured one.
        if ((flags & kTexturedFlags) != 0 && AllInOneTextureHasAlpha(material)) {
            D3D9SetTexture(material->texture, 0);
            if (!textured) {
                D3D9SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
                // Remembers that stage 0 is in the texture-alpha state, so that a run of such
                // meshes switches the operation once, and the first plain mesh after it switches
                // back.
                textured = true;
            }
        } else if (textured) {
            D3D9SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
            D3D9SetRaster(nullptr, 0);
            textured = false;
        }
        AllInOneDrawMesh(record, meshes[m]);
    }
    D3D9SetRenderState(D3DRS_DITHERENABLE, dither);
    D3D9SetRenderState(D3DRS_SHADEMODE, shade);
}

void ColouredPass(const InstancedGeometry* record, std::uint32_t flags, bool lighting)
{
    // None differs from each real set-up, so the first mesh always has its stages written,
    // whatever the object before it left there.
    int previous = kSetUpNone;
    const MeshDraw* meshes = InstancedGeometryMeshes(record);
    for (std::uint32_t m = 0; m < record->meshCount; ++m) {
        const MeshDraw& mesh = meshes[m];
        const Material* material = mesh.material;
        // A mesh without a material is drawn as opaque white with all surface factors at 1.
        const ColorRGBA colour = material ? material->color : ColorRGBA{255, 255, 255, 255};
        // Alpha is needed if either source is not opaque: a material alpha of 128 is enough even
        // when the vertices are opaque.
        const bool alpha = colour.alpha != 255 || mesh.vertexAlpha != 0;
        if (D3D9GetVertexAlpha() != alpha) {
            D3D9SetVertexAlpha(alpha);
        }
        int setUp = 0;
        // When lit, the material colour goes in through the surface properties. Unlit prelit
        // geometry has no such path, so the colour is multiplied in as the texture factor, and
        // opaque white is skipped because multiplying by it changes nothing.
        if (lighting) {
            const SurfaceProperties& surface =
                material ? material->surfaceProperties : SurfaceProperties{1.0f, 1.0f, 1.0f};
            const D3D9SurfaceProperties properties{surface.ambient, surface.specular, surface.diffuse};
            D3D9SetSurfaceProperties(&properties, colour, flags);
        } else if ((flags & kGeometryModulateMaterialColor) != 0 && !AllInOneOpaqueWhite(colour)) {
            D3D9SetRenderState(D3DRS_TEXTUREFACTOR, AllInOneColourWord(colour));
            setUp = kSetUpFactor;
        }
        if ((flags & kTexturedFlags) != 0 && material && material->texture) {
            D3D9SetTexture(material->texture, 0);
            setUp |= kSetUpTexture;
        } else {
            // Clears stage 0 so that the previous mesh's texture doesn't stay bound for an
            // untextured one.
            D3D9SetRaster(nullptr, 0);
        }
        if (setUp != previous) {
            SetUpStages(setUp, previous);
        }
        previous = setUp;
        AllInOneDrawMesh(record, mesh);
    }
    // Stage 1 is handed back disabled, which the next object relies on: the silhouette pass sets
    // stage 0 only, and the first call of SetUpStages doesn't turn stage 1 off.
    if (previous == kSetUpBoth) {
        DisableStage1();
    }
}

}  // namespace

void AllInOneColourOp(DWORD stage, D3DTEXTUREOP op, DWORD argument1, DWORD argument2)
{
    D3D9SetTextureStageState(stage, D3DTSS_COLOROP, op);
    D3D9SetTextureStageState(stage, D3DTSS_COLORARG1, argument1);
    D3D9SetTextureStageState(stage, D3DTSS_COLORARG2, argument2);
}

void AllInOneAlphaOp(DWORD stage, D3DTEXTUREOP op, DWORD argument1, DWORD argument2)
{
    D3D9SetTextureStageState(stage, D3DTSS_ALPHAOP, op);
    D3D9SetTextureStageState(stage, D3DTSS_ALPHAARG1, argument1);
    D3D9SetTextureStageState(stage, D3DTSS_ALPHAARG2, argument2);
}

void AllInOneStageOps(DWORD stage, D3DTEXTUREOP op, DWORD argument1, DWORD argument2)
{
    AllInOneColourOp(stage, op, argument1, argument2);
    AllInOneAlphaOp(stage, op, argument1, argument2);
}

// Packs the bytes as Direct3D's ARGB word: alpha 255, red 16, green 32, blue 48 gives 0xFF102030.
// The casts to DWORD come before the shifts so that a high alpha doesn't run into an int's sign
// bit.
DWORD AllInOneColourWord(ColorRGBA colour)
{
    return static_cast<DWORD>(colour.alpha) << 24 | static_cast<DWORD>(colour.red) << 16 |
           static_cast<DWORD>(colour.green) << 8 | colour.blue;
}

bool AllInOneOpaqueWhite(ColorRGBA colour)
{
    return colour.red == 255 && colour.green == 255 && colour.blue == 255 && colour.alpha == 255;
}

// Each link is tested before it is followed, so a missing material, texture or raster simply
// counts as having no alpha.
bool AllInOneTextureHasAlpha(const Material* material)
{
    return material && material->texture && material->texture->raster && D3D9RasterHasAlpha(material->texture->raster);
}

void AllInOneDrawPrimitives(const InstancedGeometry* record, const MeshDraw& mesh)
{
    const auto type = static_cast<D3DPRIMITIVETYPE>(record->primitiveType);
    // Indexed meshes have indexes relative to baseVertex, so the lowest index is 0 and vertexRange
    // counts from there. Without an index buffer, baseVertex is simply the first vertex to draw.
    if (record->indexBuffer) {
        D3D9DrawIndexedPrimitive(type, static_cast<INT>(mesh.baseVertex), 0, mesh.vertexRange, mesh.startIndex,
                                 mesh.primitiveCount);
    } else {
        D3D9DrawPrimitive(type, mesh.baseVertex, mesh.primitiveCount);
    }
}

void AllInOneDrawMesh(const InstancedGeometry* record, const MeshDraw& mesh)
{
    D3D9SetVertexShader(mesh.vertexShader);
    AllInOneDrawPrimitives(record, mesh);
}

// Sets what all meshes of the record share, so it must run before any AllInOneDrawMesh. A record
// without an index buffer leaves the bound one alone, since its meshes are drawn unindexed.
void AllInOneBindRecord(const InstancedGeometry* record)
{
    if (record->indexBuffer) {
        D3D9SetIndices(record->indexBuffer);
    }
    const D3D9StreamEntry streams[2] = {
        {record->streams[0].buffer, record->streams[0].offset, record->streams[0].stride, 0},
        {record->streams[1].buffer, record->streams[1].offset, record->streams[1].stride, 0},
    };
    D3D9SetStreams(streams, static_cast<int>(record->streamOffsets));
    D3D9SetVertexDeclaration(record->declaration);
}

void AllInOneSetClipping(void* object, std::int32_t objectType)
{
    const Camera* camera = engineInstance->currentCamera;
    // Starting from 0 keeps clipping on when there is no current camera to test against. Clipping
    // is switched off only when the frustum test gives a nonzero result, on the bounding sphere
    // for atomics and the box for sectors.
    int inside = 0;
    if (camera && objectType == kInstanceOwnerAtomic) {
        inside = D3D9CameraSphereInFrustum(camera, AtomicGetWorldBoundingSphere(static_cast<Atomic*>(object)));
    } else if (camera) {
        inside = D3D9CameraBoxInFrustum(camera, &static_cast<WorldSector*>(object)->box);
    }
    D3D9SetRenderState(D3DRS_CLIPPING, inside ? 0 : 1);
}

void AllInOneRender(InstancedGeometry* record, void* object, std::int32_t objectType, std::uint32_t flags)
{
    // A bound pixel shader would replace the texture stages that both passes below depend on.
    if (d3d9Bindings.pixelShader && d3d9Bindings.pixelShader != D3D9Unset<IDirect3DPixelShader9>()) {
        D3D9SetPixelShader(nullptr);
    }
    AllInOneSetClipping(object, objectType);
    AllInOneBindRecord(record);
    DWORD lighting = 0;
    // The lighting callback's decision arrives through this render state, so it has to run first.
    // Prelit geometry takes the coloured pass even when unlit, because its vertices carry colours
    // of their own.
    D3D9GetRenderState(D3DRS_LIGHTING, &lighting);
    if (lighting != 0 || (flags & kGeometryPrelit) != 0) {
        ColouredPass(record, flags, lighting != 0);
    } else {
        SilhouettePass(record, flags);
    }
}

}  // namespace ox
