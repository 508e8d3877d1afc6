// The Direct3D 9 side of particle batches: set-up chooses quads or point sprites and the vertex
// writers once; each render locks room in the rotating dynamic vertex buffers, writes the vertices
// and draws them, lit as the all-in-one atomic pipeline lights its atomics.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/frame.h"
#include "engine/core/vector_math.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_dynamic_vertex_buffers.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_particle_device.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_surface_properties.h"
#include "engine/d3d9/d3d9_texture_binding.h"
#include "engine/d3d9/d3d9_transforms.h"
#include "engine/world/all_in_one.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/particle_batch.h"
#include "engine/world/particle_batch_instancers.h"

namespace ox {

namespace {

// Flags a point-sprite batch may carry: position, colour, normal, constant rectangle, offset and
// storage; per-particle size besides where the device takes a size per vertex.
constexpr std::uint32_t kNotForPointSprites = 0xCEF7FFEC;
// Differs from the mask above in one bit: 0x4, kParticleSize, is clear here, so a size channel
// does not rule point sprites out. A batch with position, colour and size (0x7) leaves 0x4 against
// the first mask and 0 against this one.
constexpr std::uint32_t kNotForSizedPointSprites = 0xCEF7FFE8;
constexpr std::uint32_t kColouredFlags = kParticleColour | kParticleCornerColours | kParticleConstantCornerColours;
// Colours that can differ within one quad, which Draw must not shade flat.
constexpr std::uint32_t kCornerColourFlags = kParticleCornerColours | kParticleConstantCornerColours;
constexpr std::uint32_t kLitFlags = kGeometryNormals | kGeometryLight | kGeometryModulateMaterialColor;
constexpr SurfaceProperties kBatchSurface = {0.3f, 1.0f, 1.0f};
// With A and B at 0 the device scales a point by sqrt(1 / (C × d²)), so its size on screen falls
// as 1 / d: size 1 at distance 10 in a viewport 480 pixels high gives 480 × sqrt(1 / 50), about 68
// pixels.
constexpr float kPointScaleC = 0.5f;

// The last vertex lock, which the draw that follows it reads.
struct VertexLock {
    IDirect3DVertexBuffer9* buffer;
    UINT firstVertex;
    UINT vertexCount;
    UINT stride;
    DWORD format;
    bool pointSprites;
};

// One record serves all batches, so Draw must run after Instance of the same batch and before
// another batch is instanced. A failed lock leaves the old record in place.
VertexLock lastLock;

DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Material* FirstMaterial(const Atomic* atomic)
{
    return MaterialListGetMaterial(&atomic->geometry->materials, 0);
}

// The vertex layout of the geometry's flags: offsets into the target and the vertex format.
DWORD Layout(std::uint32_t geometryFlags, bool sizedPoints, ParticleVertexTarget* target)
{
    DWORD format = D3DFVF_XYZ;
    // Elements follow the order the fixed vertex format demands: position, normal, point size,
    // diffuse, texture coordinates. With normal, colour and texture the offsets are 12, 24 and 28
    // and the stride is 36. An element left out keeps the offset already in the target.
    std::uint32_t at = 12;
    if ((geometryFlags & kGeometryNormals) != 0) {
        format |= D3DFVF_NORMAL;
        target->normalOffset = at;
        at += 12;
    }
    if (sizedPoints) {
        format |= D3DFVF_PSIZE;
        target->pointSizeOffset = at;
        at += 4;
    }
    if ((geometryFlags & kGeometryPrelit) != 0) {
        format |= D3DFVF_DIFFUSE;
        target->colourOffset = at;
        at += 4;
    }
    if ((geometryFlags & kGeometryTextured) != 0) {
        format |= D3DFVF_TEX1;
        target->texCoordOffset = at;
        at += 8;
    }
    target->stride = at;
    return format;
}

// The constant matrix wins over the camera, and its rows are taken as they are, so their length
// stretches the quads. With no camera or no frame, the fallback equals what a camera with an
// identity frame gives: its right row negated.
ParticleQuadAxes QuadAxes(const ParticleChannelTable& table)
{
    ParticleQuadAxes axes{Vector3{-1.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f}};
    if ((table.flags & kParticleConstantMatrix) != 0) {
        axes = ParticleQuadAxes{table.constants.matrix.right, table.constants.matrix.up};
    } else if (const Camera* camera = engineInstance->currentCamera) {
        if (Frame* frame = FramedObjectGetFrame(&camera->object)) {
            const Matrix* world = FrameGetWorldMatrix(frame);
            axes = ParticleQuadAxes{Vector3Scaled(world->right, -1.0f), world->up};
        }
    }
    // The turn applies on top of whichever axes were picked, with the formula QuadPositions uses
    // per particle: at a quarter turn right becomes -up and up becomes the old right.
    if ((table.flags & kParticleConstantRotation) != 0) {
        const float cosine = std::cos(table.constants.rotation);
        const float sine = std::sin(table.constants.rotation);
        axes = ParticleQuadAxes{
            Vector3Difference(Vector3Scaled(axes.right, cosine), Vector3Scaled(axes.up, sine)),
            Vector3Sum(Vector3Scaled(axes.right, sine), Vector3Scaled(axes.up, cosine)),
        };
    }
    return axes;
}

bool ChoosePointSprites(const ParticleBatch* batch)
{
    const std::uint32_t flags = batch->table.flags;
    // The hint is only a request: the device must draw points larger than one pixel, and the
    // channels must fit one of the two masks. A rotation channel (0x20) is in both masks, so it
    // forces quads.
    return (batch->hints & kParticleHintPointSprites) != 0 && d3d9ParticleDevice.maxPointSize > 1.0f &&
           ((flags & kNotForPointSprites) == 0 ||
            (d3d9ParticleDevice.pointSizePerVertex && (flags & kNotForSizedPointSprites) == 0));
}

// The geometry holds no vertices of its own; it carries the format flags and the one material that
// Instance and Draw read. The sprite choice comes first because the texture flag, the index
// reservation and the vertex writers depend on it.
int SetUp(Atomic* atomic, ParticleBatch* batch)
{
    const std::uint32_t flags = batch->table.flags;
    batch->pointSprites = ChoosePointSprites(batch);
    std::uint32_t geometryFlags = kGeometryPositions | ((flags & kParticleNormal) != 0 ? kLitFlags : 0);
    geometryFlags |= (flags & kColouredFlags) != 0 ? kGeometryPrelit : 0;
    geometryFlags |= batch->pointSprites ? 0 : kGeometryTextured;
    Geometry* geometry = GeometryCreate(0, 0, geometryFlags);
    Material* material = geometry ? MaterialCreate() : nullptr;
    if (!material || MaterialListAppendMaterial(&geometry->materials, material) < 0) {
        MaterialDestroy(material);
        GeometryDestroy(geometry);
        return 0;
    }
    material->surfaceProperties = kBatchSurface;
    // Gives up the local reference only: the geometry's list keeps the material, and below the
    // atomic keeps the geometry in the same way.
    MaterialDestroy(material);
    AtomicSetGeometry(atomic, geometry, 0);
    GeometryDestroy(geometry);
    // Reserving indices for the full capacity once is enough, since Instance never writes more
    // particles than that. Point sprites draw without indices.
    if (!batch->pointSprites && !D3D9QuadIndicesReserve(static_cast<UINT>(batch->capacity))) {
        return 0;
    }
    // Opaque black, the word 0xFF000000, which Draw uses as texture factor while the batch has no
    // colours in its vertices.
    batch->table.constants.colour = ParticleColour{0, 0, 0, 255};
    batch->instancers =
        batch->pointSprites ? ParticleChoosePointInstancers(flags) : ParticleChooseQuadInstancers(flags);
    return 1;
}

int Instance(Atomic* atomic, ParticleBatch* batch)
{
    Geometry* geometry = atomic->geometry;
    const Material* material = FirstMaterial(atomic);
    // Decided anew at each render, because the material or its texture can change between renders.
    // Without a texture the vertices shrink by the 8 bytes of texture coordinates.
    if (!batch->pointSprites && material && material->texture) {
        geometry->format |= kGeometryTextured;
    } else {
        geometry->format &= ~kGeometryTextured;
    }
    // Quads need no size in the vertex, as their corners already include it.
    const bool sizedPoints = batch->pointSprites && (batch->table.flags & kParticleSize) != 0;
    ParticleVertexTarget target{};
    const DWORD format = Layout(geometry->format, sizedPoints, &target);
    target.axes = QuadAxes(batch->table);
    // The count is the caller's word: no more particles are drawn than the channels hold.
    const std::int32_t count = std::min(batch->count, batch->capacity);
    // With a capacity of 100, a count of 250 is cut to 100, which makes 400 vertices for quads and
    // 100 for point sprites.
    const UINT vertices = static_cast<UINT>(count) * static_cast<UINT>(batch->instancers.verticesPerParticle);
    void* data = nullptr;
    VertexLock lock{nullptr, 0, vertices, target.stride, format, batch->pointSprites};
    if (!D3D9DynamicVertexBufferLock(target.stride, vertices, &lock.buffer, &data, &lock.firstVertex)) {
        return 0;
    }
    target.vertices = static_cast<std::uint8_t*>(data);
    const ParticleInstancers& instancers = batch->instancers;
    instancers.position(&batch->table, count, &target);
    // The format is tested as well as the writer: an element missing from the layout has offset 0,
    // and writing it would overwrite the position.
    if (instancers.texCoords && (format & D3DFVF_TEX1) != 0) {
        instancers.texCoords(&batch->table, count, &target);
    }
    if (instancers.colour && (format & D3DFVF_DIFFUSE) != 0) {
        instancers.colour(&batch->table, count, &target);
    }
    // Needs no format test: this writer is chosen only with kParticleNormal, for which SetUp put
    // normals into the geometry's format.
    if (instancers.normal) {
        instancers.normal(&batch->table, count, &target);
    }
    // The buffer must be unlocked before Draw can use it; only then is the lock published.
    lock.buffer->Unlock();
    lastLock = lock;
    batch->dirtyBits = 0;
    return 1;
}

// Without a texture the stage passes its second argument through unchanged; with one it multiplies
// the two.
void SetStage0(bool textured, DWORD second)
{
    AllInOneStageOps(0, textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG2, D3DTA_TEXTURE, second);
}

std::uint32_t EngineState(std::int32_t state)
{
    std::uint32_t value = 0;
    D3D9GetEngineRenderState(state, &value);
    return value;
}

void SetEngineState(std::int32_t state, std::uintptr_t value)
{
    D3D9SetEngineRenderState(state, reinterpret_cast<void*>(value));
}

// The constant width is the size of points whose vertices carry none; a size in the vertex takes
// its place. The sprite and scale switches are turned off again so that they do not affect later
// point draws.
void DrawPoints(const ParticleBatch* batch)
{
    D3D9SetRenderState(D3DRS_POINTSPRITEENABLE, 1);
    D3D9SetRenderState(D3DRS_POINTSCALEENABLE, 1);
    D3D9SetRenderState(D3DRS_POINTSIZE, FloatBits(batch->table.constants.size.x));
    D3D9SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(0.0f));
    D3D9SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(d3d9ParticleDevice.maxPointSize));
    D3D9SetRenderState(D3DRS_POINTSCALE_A, FloatBits(0.0f));
    D3D9SetRenderState(D3DRS_POINTSCALE_B, FloatBits(0.0f));
    D3D9SetRenderState(D3DRS_POINTSCALE_C, FloatBits(kPointScaleC));
    D3D9DrawPointRuns(lastLock.firstVertex, lastLock.vertexCount);
    D3D9SetRenderState(D3DRS_POINTSPRITEENABLE, 0);
    D3D9SetRenderState(D3DRS_POINTSCALEENABLE, 0);
}

// Returns 0 because the batch has drawn itself and the previous render must not be called.
// Lighting is set up first, since the resulting D3DRS_LIGHTING value decides where the colour
// comes from.
int Draw(Atomic* atomic, ParticleBatch* batch)
{
    const Geometry* geometry = atomic->geometry;
    const Material* material = FirstMaterial(atomic);
    const ParticleChannelTable& table = batch->table;
    AtomicAllInOneLighting(atomic);
    D3D9SetWorldTransform(nullptr);
    DWORD lighting = 0;
    DWORD shade = 0;
    D3D9GetRenderState(D3DRS_LIGHTING, &lighting);
    D3D9GetRenderState(D3DRS_SHADEMODE, &shade);
    D3D9SetRenderState(D3DRS_NORMALIZENORMALS, 0);
    // Lit batches and batches with vertex colours use the diffuse colour. Unlit ones without
    // vertex colours take the constant through the texture factor: red 255, green 128, blue 0,
    // alpha 255 becomes 0xFFFF8000.
    DWORD second = D3DTA_DIFFUSE;
    if (lighting == 0 && (geometry->format & kGeometryPrelit) != 0) {
        // One colour per particle needs no interpolation; corner colours keep the current shade
        // mode so that they blend across the quad.
        if ((table.flags & kCornerColourFlags) == 0) {
            D3D9SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        }
    } else if (lighting == 0) {
        D3D9SetRenderState(D3DRS_TEXTUREFACTOR, ParticleColourWord(table.constants.colour));
        D3D9SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        second = D3DTA_TFACTOR;
    }
    // Point sprite vertices never hold texture coordinates, so for them the material is asked
    // instead of the format.
    const bool textured = (lastLock.format & D3DFVF_TEX1) != 0 || (lastLock.pointSprites && material->texture);
    SetStage0(textured, second);
    D3D9SetRenderState(D3DRS_CLIPPING, 1);
    D3D9SetVertexShader(nullptr);
    D3D9SetPixelShader(nullptr);
    D3D9SetVertexFormat(lastLock.format);
    if (material->texture) {
        D3D9SetTexture(material->texture, 0);
    } else {
        D3D9SetRaster(nullptr, 0);
    }
    // Read before the batch's own blend codes replace them, so that they can be put back after the
    // draw.
    const std::uint32_t sourceBlend = EngineState(kEngineStateSourceBlend);
    const std::uint32_t destinationBlend = EngineState(kEngineStateDestinationBlend);
    if (table.blendSwitch) {
        SetEngineState(kEngineStateSourceBlend, table.sourceBlend);
        SetEngineState(kEngineStateDestinationBlend, table.destinationBlend);
        SetEngineState(kEngineStateVertexAlphaEnable, 1);
    } else {
        SetEngineState(kEngineStateVertexAlphaEnable, 0);
    }
    if (lighting != 0) {
        const D3D9SurfaceProperties surface{material->surfaceProperties.ambient, material->surfaceProperties.specular,
                                            material->surfaceProperties.diffuse};
        D3D9SetSurfaceProperties(&surface, material->color, geometry->format);
    }
    // The stream starts at byte 0; the place of this lock in the buffer goes to the draw call as
    // firstVertex instead.
    D3D9SetStreamSource(0, lastLock.buffer, 0, lastLock.stride);
    if (lastLock.pointSprites) {
        DrawPoints(batch);
    } else {
        D3D9SetIndices(d3d9ParticleDevice.quadIndices);
        D3D9DrawQuadRuns(lastLock.firstVertex, lastLock.vertexCount);
    }
    D3D9SetRenderState(D3DRS_SHADEMODE, shade);
    if (table.blendSwitch) {
        SetEngineState(kEngineStateSourceBlend, sourceBlend);
        SetEngineState(kEngineStateDestinationBlend, destinationBlend);
    }
    return 0;
}

constexpr ParticleBatchDriver kD3D9Driver = {&SetUp, &Instance, &Draw};

}  // namespace

const ParticleBatchDriver* ParticleBatchD3D9Driver()
{
    return &kD3D9Driver;
}

}  // namespace ox
