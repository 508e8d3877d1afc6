// The bump draw: the mesh's vertices are written again with a second texture set shifted towards
// the light along the surface, so that the bumped texture's height (its alpha) picks between the
// colour at the vertex's coordinates and at the shifted ones; with a pixel shader in one pass (the
// environment added in the same pass when there is one), else in two blended passes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/core/texture.h"
#include "engine/core/vector_math.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_draw.h"
#include "engine/d3d9/d3d9_dynamic_vertex_buffers.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_shaders.h"
#include "engine/d3d9/d3d9_texture_binding.h"
#include "engine/world/all_in_one.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/instance_layout.h"
#include "engine/world/instanced_geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/material_effects_render_state.h"
#include "engine/world/mesh.h"
#include "engine/world/vertex_elements.h"
#include "engine/world/world.h"

namespace ox {

namespace {

// The sum of D3DFVF_XYZ 0x002, D3DFVF_NORMAL 0x010, D3DFVF_DIFFUSE 0x040 and D3DFVF_TEX2 0x200.
// The device finds the fields by this format alone, so BumpVertex has to keep them in the same
// order.
constexpr DWORD kBumpVertexFormat = 0x252;  // position, normal, diffuse, two texture sets
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// Brings a packed normal component to a float: 64 becomes 0.5 and 127 becomes about 0.992.
constexpr float kPackedNormalScale = 1.0f / 128.0f;

struct BumpVertex {
    Vector3 position;
    Vector3 normal;
    std::uint32_t colour;
    TexCoords set0;
    TexCoords set1;
};
// Two vectors of three floats, a colour word and two coordinate pairs: 12 + 12 + 4 + 8 + 8 = 44.
// Padding or an extra field would make the device read each vertex after the first from the wrong
// place.
static_assert(sizeof(BumpVertex) == 44, "the vertex format's stride");

// The source data of a mesh, whichever owner it comes from.
struct MeshSource {
    // The pointers borrow the owner's arrays and are indexed by the owner's vertex numbers, not by
    // slots of the dynamic buffer. SourceOf refuses an owner without positions; the normals,
    // colours and coordinates may be null, and the readers below have a fallback for each.
    const Vector3* positions;
    const Vector3* normals;        // atomics
    const PackedNormal* packed;    // sectors
    const std::uint32_t* colours;  // RGBA bytes
    const TexCoords* texCoords;
    const Mesh* mesh;
    bool strips;
    const Matrix* world;  // null: world space
};

Vector3 NormalOf(const MeshSource& source, std::uint32_t vertex)
{
    // SourceOf sets at most one of the two normal arrays. With neither, the zero normal makes the
    // cross product in ShiftedTowardsLight zero, so a mesh without normals gets no shift in v.
    if (source.normals) {
        return source.normals[vertex];
    }
    if (source.packed) {
        const PackedNormal& n = source.packed[vertex];
        return Vector3{n.x * kPackedNormalScale, n.y * kPackedNormalScale, n.z * kPackedNormalScale};
    }
    return Vector3{0.0f, 0.0f, 0.0f};
}

// RGBA bytes as the device's ARGB word.
std::uint32_t ColourOf(const MeshSource& source, std::uint32_t vertex)
{
    if (!source.colours) {
        // White leaves the texture unchanged where a stage multiplies by the vertex colour, and
        // its full alpha leaves the height unchanged too.
        return kWhite;
    }
    // The bytes are picked one by one, since the word read whole would have red and blue swapped:
    // bytes 11 22 33 44 (hex) become 0x44112233.
    const auto* rgba = reinterpret_cast<const std::uint8_t*>(&source.colours[vertex]);
    return static_cast<std::uint32_t>(rgba[3]) << 24 | static_cast<std::uint32_t>(rgba[0]) << 16 |
           static_cast<std::uint32_t>(rgba[1]) << 8 | rgba[2];
}

FramedObject* FirstLight(FramedObject* object, void* data)
{
    // The cast holds only while a Light begins with its FramedObject part. LightPosition passes
    // the address of a null Light pointer as data, which stays null when the frame carries no
    // light.
    if (object->header.type == kObjectTypeLight) {
        *static_cast<Light**>(data) = reinterpret_cast<Light*>(object);
        return nullptr;
    }
    return object;
}

// Where the light is (or, for directional and spot lights, the way towards it) in object space.
struct LightInObject {
    Vector3 value;
    bool direction;
};

// Takes the light's place or direction from its frame in world space, then moves it into the
// mesh's object space, so that FillVertices can compare it with the untransformed vertex
// positions.
LightInObject LightPosition(const BumpSlot& bump, const Matrix* world)
{
    Frame* frame = bump.lightFrame;
    // A slot without a light frame is lit from the current camera.
    if (!frame && engineInstance->currentCamera) {
        frame = CameraGetFrame(engineInstance->currentCamera);
    }
    LightInObject result{Vector3{0.0f, 0.0f, 0.0f}, false};
    if (!frame) {
        // With no frame at all the light counts as a point at the origin of the space the
        // positions are in.
        return result;
    }
    Light* light = nullptr;
    FrameForAllObjects(frame, &FirstLight, &light);
    const Matrix* matrix = FrameGetWorldMatrix(frame);
    // A frame without a light gives type 0, and the frame's own position then serves as a point
    // light.
    const std::int32_t type = light ? LightGetType(light) : 0;
    result.direction = type == kLightDirectional || type == kLightSpot;
    // The light shines along its at axis, so the way towards it is the opposite: an at of (0, 0,
    // 1) gives (0, 0, -1).
    result.value = result.direction ? Vector3Scaled(matrix->at, -1.0f) : matrix->pos;
    // Sectors pass a null matrix because their positions are already in world space, so the value
    // needs no change.
    if (world) {
        Matrix inverse;
        MatrixInvert(&inverse, world);
        const Vector3& v = result.value;
        // Row-vector product with the rotation part of the inverse; each result component sums the
        // same component of the three axes.
        Vector3 moved = Vector3{v.x * inverse.right.x + v.y * inverse.up.x + v.z * inverse.at.x,
                                v.x * inverse.right.y + v.y * inverse.up.y + v.z * inverse.at.y,
                                v.x * inverse.right.z + v.y * inverse.up.z + v.z * inverse.at.z};
        // Only a point is moved by the translation; adding it to a direction would bend the
        // direction.
        if (!result.direction) {
            moved = Vector3{moved.x + inverse.pos.x, moved.y + inverse.pos.y, moved.z + inverse.pos.z};
        }
        result.value = moved;
    }
    // Normalised after the inverse matrix, because a scaled object changes the length.
    // FillVertices uses a direction as it is and normalises only the vector to a point light.
    if (result.direction) {
        result.value = Vector3Unit(result.value);
    }
    return result;
}

// The two other corners of the triangle in which the index list first names the vertex at n.
void Corners(const MeshSource& source, std::uint32_t n, std::uint32_t* m, std::uint32_t* k)
{
    // Both kinds of list give the corners in the triangle's winding order after n. In a triangle
    // list n = 4 lies in the triangle from 3, so m is index 5 and k is index 3. In a strip each
    // second triangle is reversed: n = 4 gives indices 2 and 3, n = 5 gives 4 and 3. The first two
    // strip entries use the opening triangle, so the list needs at least three indices.
    const std::uint16_t* indices = source.mesh->indices;
    if (!source.strips) {
        const std::uint32_t first = n - n % 3;
        *m = indices[first + (n + 1) % 3];
        *k = indices[first + (n + 2) % 3];
    } else if (n < 2) {
        *m = indices[n == 0 ? 1 : 2];
        *k = indices[n == 0 ? 2 : 0];
    } else {
        *m = indices[n % 2 == 0 ? n - 2 : n - 1];
        *k = indices[n % 2 == 0 ? n - 1 : n - 2];
    }
}

// The tangents the record's vertices carry (when the draw asked for them), locked for reading.
class RecordTangents {
public:
    // Keeps a pointer into the record's streams, so the record has to outlive this object. When no
    // tangent element is found, its buffer is absent or the lock yields null, Present stays false
    // and the tangents are derived from the triangles.
    explicit RecordTangents(const InstancedGeometry* record)
    {
        InstanceLayout layout{};
        const D3DVERTEXELEMENT9* element = InstanceLayoutRead(record->declaration, &layout)
                                               ? InstanceLayoutFind(&layout, D3DDECLUSAGE_TANGENT, 0)
                                               : nullptr;
        // The stream number indexes record->streams, so it is checked before the buffer there is
        // looked at.
        if (!element || element->Stream > 1 || !record->streams[element->Stream].buffer) {
            return;
        }
        m_stream = &record->streams[element->Stream];
        m_type = element->Type;
        m_offset = element->Offset;
        m_count = record->vertexCount;
        // Stays locked until the destructor, so FillVertices locks once for the whole mesh and not
        // once per vertex.
        m_base = InstanceStreamLock(*m_stream, m_count, D3DLOCK_READONLY);
    }
    ~RecordTangents()
    {
        // Only a lock that succeeded is undone.
        if (m_base) {
            m_stream->buffer->Unlock();
        }
    }
    // A copy would unlock the same buffer a second time.
    RecordTangents(const RecordTangents&) = delete;
    RecordTangents& operator=(const RecordTangents&) = delete;

    bool Present() const { return m_base != nullptr; }
    Vector3 Of(std::uint32_t vertex) const
    {
        float t[3] = {0.0f, 0.0f, 0.0f};
        // A vertex beyond the locked range gets a zero tangent, which leaves both coordinates of
        // the second set unshifted.
        if (vertex < m_count) {
            VertexElementRead3(m_type, t, m_base + static_cast<std::size_t>(m_stream->stride) * vertex + m_offset);
        }
        return Vector3{t[0], t[1], t[2]};
    }

private:
    const VertexStream* m_stream = nullptr;
    std::uint8_t* m_base = nullptr;
    std::uint8_t m_type = 0;
    std::uint16_t m_offset = 0;
    std::uint32_t m_count = 0;
};

// The second texture set, shifted along the surface towards the light: with the vertex's own tangent
// when it has one, else with one made from the triangle in which the index list first names it.
TexCoords ShiftedTowardsLight(const MeshSource& source, std::uint32_t n, const Vector3& towards, float s,
                              const RecordTangents& tangents)
{
    // n is a place in the index list and p the vertex named there; Corners needs the first, the
    // data arrays the second.
    const std::uint32_t p = source.mesh->indices[n];
    const TexCoords uv = source.texCoords ? source.texCoords[p] : TexCoords{0.0f, 0.0f};
    const Vector3 normal = NormalOf(source, p);
    if (tangents.Present()) {
        const Vector3 t = tangents.Of(p);
        // The tangent gives the shift in u, and its cross product with the normal gives the shift
        // in v.
        return TexCoords{uv.u - s * Vector3Dot(towards, t), uv.v - s * Vector3Dot(towards, Vector3Cross(t, normal))};
    }
    std::uint32_t m = 0;
    std::uint32_t k = 0;
    Corners(source, n, &m, &k);
    const Vector3& position = source.positions[p];
    // Only v is needed, since the tangent below is the direction in which v stays constant.
    const float vM = source.texCoords ? source.texCoords[m].v : 0.0f;
    const float vK = source.texCoords ? source.texCoords[k].v : 0.0f;
    // Weighting each edge by the other edge's change in v cancels the part of the surface along v
    // and leaves the direction of u. With edges (1, 0, 0) and (0, 1, 0), where v changes by 0
    // along the first and 1 along the second, the result is (1, 0, 0) * 1 - (0, 1, 0) * 0 = (1, 0,
    // 0).
    const Vector3 t =
        Vector3Unit(Vector3Difference(Vector3Scaled(Vector3Difference(source.positions[m], position), vK - uv.v),
                                      Vector3Scaled(Vector3Difference(source.positions[k], position), vM - uv.v)));
    return TexCoords{uv.u + s * Vector3Dot(towards, t), uv.v + s * Vector3Dot(towards, Vector3Cross(t, normal))};
}

// Indexed records hold the mesh's vertex range, each vertex once; unindexed ones a vertex per index.
void FillVertices(const MeshSource& source, const EffectsDraw& draw, const BumpSlot& bump, BumpVertex* out)
{
    // Walks the index list and writes each slot at the first index that reaches it. The caller has
    // filled the buffer with zero vertices, so a slot that no index reaches still holds defined
    // data.
    const MeshDraw& mesh = *draw.mesh;
    const bool indexed = draw.record->indexBuffer != nullptr;
    const RecordTangents tangents(draw.record);
    const LightInObject light = LightPosition(bump, source.world);
    // The longest shift, reached when the light lies along the tangent: a coefficient of 2 and a
    // reciprocal width of 1/256 give 2/256, about 0.0078 of the texture.
    const float s = bump.coefficient * bump.reciprocalWidth;
    // Marks the written slots, so that a vertex shared by several triangles keeps the shift from
    // the first one and is not computed again.
    std::vector<bool> done(mesh.vertexRange, false);
    // A triangle list drops an incomplete tail, because Corners would read past the end for it: 8
    // indices become 6. A strip uses its whole list.
    const std::uint32_t triangleIndices = source.strips || source.mesh->indexCount % 3 == 0
                                              ? source.mesh->indexCount
                                              : source.mesh->indexCount - source.mesh->indexCount % 3;
    // Corners reads the first three indices of a strip even for n = 0, so a shorter list writes
    // nothing.
    const bool enough = triangleIndices >= 3;
    for (std::uint32_t n = 0; enough && n < triangleIndices; ++n) {
        const std::uint32_t p = source.mesh->indices[n];
        // With minVertex 100 and a range of 50, vertex 120 goes to slot 20. For vertex 99 the
        // unsigned difference wraps round, which is why the test below also compares p with
        // minVertex.
        const std::uint32_t slot = indexed ? p - mesh.minVertex : n;
        if ((indexed && p < mesh.minVertex) || slot >= mesh.vertexRange || done[slot]) {
            continue;
        }
        done[slot] = true;
        const Vector3& position = source.positions[p];
        // A directional or spot light has one direction for the whole mesh; a point light needs a
        // new one at each vertex.
        const Vector3 towards = light.direction ? light.value : Vector3Unit(Vector3Difference(light.value, position));
        BumpVertex& vertex = out[slot];
        vertex.position = position;
        vertex.normal = NormalOf(source, p);
        vertex.colour = ColourOf(source, p);
        vertex.set0 = source.texCoords ? source.texCoords[p] : TexCoords{0.0f, 0.0f};
        vertex.set1 = ShiftedTowardsLight(source, n, towards, s, tangents);
    }
}

bool SourceOf(const EffectsDraw& draw, MeshSource* source)
{
    // The draw's mesh has to point into the record's own mesh array. Its place there also selects
    // the owner's mesh, so the two arrays have to run in the same order.
    const std::uint32_t m =
        static_cast<std::uint32_t>(draw.mesh - InstancedGeometryMeshes(const_cast<InstancedGeometry*>(draw.record)));
    const MeshHeader* header = nullptr;
    if (draw.objectType == kInstanceOwnerAtomic) {
        auto* atomic = static_cast<Atomic*>(draw.object);
        const Geometry* geometry = atomic->geometry;
        // Only the first morph target is read. A false return sends the caller to the plain draw.
        if (!geometry->morphTargets || !geometry->morphTargets[0].positions) {
            return false;
        }
        header = geometry->meshes;
        Frame* frame = AtomicGetFrame(atomic);
        *source = MeshSource{geometry->morphTargets[0].positions,
                             geometry->morphTargets[0].normals,
                             nullptr,
                             geometry->prelitColors,
                             geometry->texCoords[0],
                             nullptr,
                             false,
                             frame ? FrameGetWorldMatrix(frame) : nullptr};
    } else {
        // An object that is not an atomic is taken to be a world sector.
        const auto* sector = static_cast<const WorldSector*>(draw.object);
        if (!sector->positions) {
            return false;
        }
        header = sector->meshes;
        *source = MeshSource{sector->positions,    nullptr, sector->normals, sector->prelitColors,
                             sector->texCoords[0], nullptr, false,           nullptr};
    }
    // Checked before indexing, since the owner may have no mesh header or fewer meshes than the
    // record.
    if (!header || m >= header->meshCount) {
        return false;
    }
    source->mesh = &MeshHeaderMeshes(header)[m];
    source->strips = (header->flags & kMeshHeaderStrips) != 0;
    return true;
}

// The mesh over the rewritten vertices, through its indices when the record has them.
void DrawRewritten(const EffectsDraw& draw, UINT firstVertex)
{
    // State changes go through a cache, so the pending ones have to reach the device before the
    // draw call.
    D3D9FlushRenderStates();
    const auto type = static_cast<D3DPRIMITIVETYPE>(draw.record->primitiveType);
    if (draw.record->indexBuffer) {
        // firstVertex is added to each index. FillVertices places minVertex in slot 0, so the
        // record's indices have to count from the mesh's first vertex as well.
        D3D9DrawIndexedPrimitive(type, static_cast<INT>(firstVertex), 0, draw.mesh->vertexRange, draw.mesh->startIndex,
                                 draw.mesh->primitiveCount);
    } else {
        D3D9DrawPrimitive(type, firstVertex, draw.mesh->primitiveCount);
    }
}

void DrawWithShader(const EffectsDraw& draw, const BumpSlot& bump, const EnvironmentSlot* environment,
                    bool withEnvironment, UINT firstVertex)
{
    // The same texture is bound twice so that one shader can sample it at both coordinate sets:
    // stage 0 reads set 0 and stage 1 the shifted set.
    D3D9SetTexture(bump.bumpedTexture, 0);
    D3D9SetTexture(bump.bumpedTexture, 1);
    D3D9SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    MaterialEffectsPixelShader shader = kEffectsShaderBump;
    // The caller passes true only when the slot, its texture and its raster exist; they are
    // dereferenced here without another check.
    if (withEnvironment) {
        D3D9SetTexture(environment->texture, 2);
        EffectsEnvironmentCoordinates(*environment, 2);
        const float c0[4] = {environment->coefficient, environment->coefficient, environment->coefficient,
                             environment->coefficient};
        D3D9SetPixelShaderConstant(0, c0, 1);
        // A slot that does not use the frame-buffer alpha takes the general shader; otherwise the
        // kind of map decides between the cube and the sphere variant.
        shader = environment->useFrameBufferAlpha == 0               ? kEffectsShaderBumpEnvironment
                 : D3D9RasterIsCubeMap(environment->texture->raster) ? kEffectsShaderBumpEnvironmentCube
                                                                     : kEffectsShaderBumpEnvironmentSphere;
    }
    DWORD blend = 0;
    DWORD alphaTest = 0;
    // Saved because both states are forced off for this draw: the bumped texture's alpha is a
    // height here, and blending or testing by it would make low places transparent or cut them
    // out.
    D3D9GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    D3D9GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
    D3D9SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    D3D9SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    D3D9SetPixelShader(MaterialEffectsGetPixelShader(shader));
    // Without a vertex shader the fixed pipeline transforms the BumpVertex data and generates the
    // environment's coordinates from its normals.
    D3D9SetVertexShader(nullptr);
    DrawRewritten(draw, firstVertex);
    // Cleared because a bound pixel shader overrides the texture stages that later draws set up.
    D3D9SetPixelShader(nullptr);
    D3D9SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
    D3D9SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
    D3D9SetRaster(nullptr, 1);
    D3D9SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    if (withEnvironment) {
        EffectsRestoreCoordinates(2);
        D3D9SetRaster(nullptr, 2);
    }
}

void DrawInTwoPasses(const EffectsDraw& draw, const BumpSlot& bump, UINT firstVertex)
{
    D3D9SetTexture(bump.bumpedTexture, 0);
    AllInOneStageOps(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    const bool vertexAlpha = D3D9GetVertexAlpha();
    DWORD alphaTest = 0;
    DWORD depthWrite = 0;
    // These states are read before any is changed and written back after the second pass.
    D3D9GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
    D3D9GetRenderState(D3DRS_ZWRITEENABLE, &depthWrite);
    std::uint32_t source = 0;
    std::uint32_t destination = 0;
    D3D9GetEngineRenderState(kEngineStateSourceBlend, &source);
    D3D9GetEngineRenderState(kEngineStateDestinationBlend, &destination);
    D3D9SetVertexAlpha(true);
    D3D9SetPixelShader(nullptr);
    D3D9SetVertexShader(nullptr);
    // Colour times one minus the height, then colour at the shifted coordinates times the height.
    D3D9SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    // With a height of 0.25 at both coordinates, this pass writes 0.75 of the first colour and the
    // next adds 0.25 of the shifted one. The alpha test is off here because the lowest heights
    // give the strongest colour, and a test would discard them.
    D3D9SetSourceBlend(kBlendInverseSourceAlpha);
    D3D9SetDestinationBlend(kBlendZero);
    DrawRewritten(draw, firstVertex);
    D3D9SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    // The second pass adds to the surface the first one has drawn, so it leaves the depth buffer
    // alone.
    D3D9SetRenderState(D3DRS_ZWRITEENABLE, 0);
    D3D9SetSourceBlend(kBlendSourceAlpha);
    D3D9SetDestinationBlend(kBlendOne);
    // The same texture and stage serve both passes; only the coordinate set changes, and it goes
    // back to 0 after the draw.
    D3D9SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
    DrawRewritten(draw, firstVertex);
    D3D9SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    D3D9SetRenderState(D3DRS_ZWRITEENABLE, depthWrite);
    D3D9SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
    D3D9SetVertexAlpha(vertexAlpha);
    D3D9SetSourceBlend(source);
    D3D9SetDestinationBlend(destination);
}

}  // namespace

void EffectsDrawBump(const EffectsDraw& draw, const BumpSlot& bump, const EnvironmentSlot* environment)
{
    MeshSource source{};
    // Without a bumped texture, vertices or source data the record is drawn as it stands, and the
    // environment follows as a separate draw with stage 1, which marks the base as done.
    if (!bump.bumpedTexture || draw.mesh->vertexRange == 0 || !SourceOf(draw, &source)) {
        EffectsDrawPlain(draw, nullptr);
        if (environment) {
            EffectsDrawEnvironment(draw, *environment, 1);
        }
        return;
    }
    IDirect3DVertexBuffer9* buffer = nullptr;
    void* data = nullptr;
    UINT firstVertex = 0;
    // firstVertex is where this mesh's vertices start in the shared buffer. When no space can be
    // locked, nothing is drawn for the mesh.
    if (!D3D9DynamicVertexBufferLock(sizeof(BumpVertex), draw.mesh->vertexRange, &buffer, &data, &firstVertex)) {
        return;
    }
    auto* vertices = static_cast<BumpVertex*>(data);
    std::fill(vertices, vertices + draw.mesh->vertexRange, BumpVertex{});
    FillVertices(source, draw, bump, vertices);
    // Has to come before the draw, which may not read a buffer that is still locked.
    buffer->Unlock();
    D3D9SetStreamSource(0, buffer, 0, sizeof(BumpVertex));
    // The vertex format describes stream 0 alone, so the record's second stream is taken off.
    D3D9SetStreamSource(1, nullptr, 0, 0);
    D3D9SetVertexFormat(kBumpVertexFormat);
    // The first shader's presence stands for the whole set.
    const bool shaders = materialEffectsRender.shaders[0] != nullptr;
    // A coefficient that rounds to a factor of 0 leaves the environment out of the shader.
    // EffectsDrawEnvironment below then returns at once for the same reason.
    const bool withEnvironment = shaders && environment && environment->texture && environment->texture->raster &&
                                 EffectsEnvironmentFactor(environment->coefficient) != 0;
    if (shaders) {
        DrawWithShader(draw, bump, environment, withEnvironment, firstVertex);
    } else {
        DrawInTwoPasses(draw, bump, firstVertex);
    }
    // Both draws replaced the record's streams and vertex format; they have to be bound again
    // before the environment is drawn from the record.
    AllInOneBindRecord(draw.record);
    if (environment && !withEnvironment) {
        EffectsDrawEnvironment(draw, *environment, 1);
    }
}

}  // namespace ox
