/*
 * Builds a closed shadow volume from a mesh and the current shadow light, and draws it as triangle
 * lists. Init checks the mesh once and the constructor sizes the vertex buffer for the worst case,
 * so Build and Emit write without further checks. Build works in model space: it emits the caps of
 * the lit triangles, gathers their outline in m_setEdges and turns that into side quads. Render
 * applies the world matrix, so a volume follows its model between builds.
 */
#include "presentation/effects/shadow_silhouette.h"

#include "base/engine_vectors.h"
#include "engine/core/frame.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/vector.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/effects/shadow_pass.h"
#include "skel/shell_report.h"

#include <algorithm>

namespace gd {

namespace {

constexpr std::uint32_t kVolumeColour = 0xff0000ffu;
constexpr float kExtrusion = 100.0f;
constexpr float kCapOffset = 0.1f;
constexpr float kSmallTurnLimit = 0.999f;
constexpr float kTurnLimit = 0.99f;
// Caps (6) and three silhouette edges (6 each): the most one lit triangle can add.
constexpr std::size_t kMostVerticesPerTriangle = 24;
// The share of the view distance the volume is pushed away from the camera by.
constexpr float kViewNudge = 0.001f;
// A whole number of triangles within one immediate bracket.
constexpr std::int32_t kMostVerticesPerDraw = ox::kImmediate3DMostVertices / 3 * 3;

// Build reads positions by index with no test of its own, so a single index at vertexCount rejects
// the mesh. The mesh must keep its size after this check.
bool HasUsableMesh(const ox::Atomic* atomic)
{
    const ox::Geometry* geometry = atomic->geometry;
    if (!geometry || geometry->morphTargetCount < 1 || !geometry->morphTargets ||
        !geometry->morphTargets[0].positions || geometry->triangleCount < 1 || !geometry->triangles) {
        return false;
    }
    for (std::int32_t t = 0; t < geometry->triangleCount; ++t) {
        for (const std::uint16_t index : geometry->triangles[t].vertices) {
            if (index >= geometry->vertexCount) {
                return false;
            }
        }
    }
    return true;
}

const ox::Matrix& WorldMatrixOf(ox::Atomic* atomic)
{
    static const ox::Matrix identity{{1, 0, 0}, 0, {0, 1, 0}, 0, {0, 0, 1}, 0, {0, 0, 0}, 0};
    ox::Frame* frame = ox::AtomicGetFrame(atomic);
    return frame ? *ox::FrameGetWorldMatrix(frame) : identity;
}

// The light's direction in model space, or none without a light or with a singular matrix.
bool LightInModelSpace(const ox::Matrix& world, Vec3& direction)
{
    ox::Light* light = ShadowGetLight();
    ox::Frame* lightFrame = light ? ox::LightGetFrame(light) : nullptr;
    ox::Matrix inverse{};
    if (!lightFrame) {
        static bool s_bReported = false;
        if (!s_bReported) {
            s_bReported = true;
            ShellReportWarning("shadow volumes built before the shadow light was set: they stay empty");
        }
        return false;
    }
    if (!ox::MatrixInvertGeneral(&inverse, &world)) {
        return false;
    }
    // The inverse takes out the model's scale too: with a unit light axis and a model scaled by 2
    // the result has length 0.5, so the extrusion of 100 is 50 here and 100 again in the world.
    ox::Vector3 local{};
    ox::Vector3TransformVector(&local, &ox::FrameGetWorldMatrix(lightFrame)->at, &inverse);
    direction = FromEngine(local);
    return true;
}

}  // namespace

std::unique_ptr<CShadowSilhouette> CShadowSilhouette::Init(ox::Atomic* shadowAtomic)
{
    if (!shadowAtomic || !HasUsableMesh(shadowAtomic)) {
        ShellReportWarning("shadow mesh without positions, triangles or with an index past its vertices: no volume");
        return nullptr;
    }
    return std::unique_ptr<CShadowSilhouette>(new CShadowSilhouette(shadowAtomic));
}

CShadowSilhouette::CShadowSilhouette(ox::Atomic* shadowAtomic)
    : m_iTriangleCount(shadowAtomic->geometry->triangleCount), m_pAtomic(shadowAtomic)
{
    ox::Immediate3DVertex blank{};
    blank.colour = kVolumeColour;
    // The colour is filled in once; Emit later overwrites only the positions. Ten triangles
    // reserve 240 vertices.
    m_vecVertices.assign(kMostVerticesPerTriangle * static_cast<std::size_t>(m_iTriangleCount), blank);
}

void CShadowSilhouette::Emit(float x, float y, float z)
{
    ox::Immediate3DVertex& vertex = m_vecVertices[static_cast<std::size_t>(m_iVertexCount++)];
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
}

// Cancels edges shared by two lit triangles, which leaves the outline. Neighbours of the same
// winding run along a shared edge in opposite directions: 3 to 7 is stored as 0x00030007, and the
// neighbour's 7 to 3 looks up that same key and erases it.
void CShadowSilhouette::ToggleEdge(std::uint16_t from, std::uint16_t to)
{
    const std::uint32_t reverse = static_cast<std::uint32_t>(to) << 16 | from;
    if (m_setEdges.erase(reverse) == 0) {
        m_setEdges.insert(static_cast<std::uint32_t>(from) << 16 | to);
    }
}

void CShadowSilhouette::Build(EBuildKind kind)
{
    const ox::Matrix& world = WorldMatrixOf(m_pAtomic);
    if (kind != kBuildAlways) {
        const float limit = kind == kBuildOnSmallTurn ? kSmallTurnLimit : kTurnLimit;
        // For unit axes this is the cosine of the turn, about 2.6 degrees at 0.999 and 8.1 at
        // 0.99. Before the first build the stored matrix is zero, so the product is 0 and the
        // volume is built.
        if (FromEngine(world.at).Dot(FromEngine(m_builtMatrix.at)) > limit) {
            return;
        }
    }
    // Emptied before the light is looked up, so a missing light or singular matrix leaves nothing
    // to draw instead of an old volume.
    m_iVertexCount = 0;
    m_builtMatrix = world;
    Vec3 light;
    if (!LightInModelSpace(world, light)) {
        return;
    }
    const Vec3 extrude = light * kExtrusion;
    const Vec3 offset = light * kCapOffset;
    const ox::Geometry* geometry = m_pAtomic->geometry;
    const ox::Vector3* positions = geometry->morphTargets[0].positions;
    auto emit = [this](const Vec3& p) { Emit(p.x, p.y, p.z); };
    for (std::int32_t t = 0; t < m_iTriangleCount; ++t) {
        const std::uint16_t* index = geometry->triangles[t].vertices;
        const Vec3 a = FromEngine(positions[index[0]]);
        const Vec3 b = FromEngine(positions[index[1]]);
        const Vec3 c = FromEngine(positions[index[2]]);
        Vec3 normal;
        (b - a).Cross(c - b, normal);
        // Edge-on triangles count as lit, so a closed mesh keeps a closed volume.
        if (normal.Dot(light) > 0.0f) {
            continue;
        }
        emit(a + offset);
        emit(b + offset);
        emit(c + offset);
        // The far cap swaps b and c so that it faces the opposite way to the near cap, which keeps
        // the winding consistent for the two stencil passes.
        emit(a + extrude);
        emit(c + extrude);
        emit(b + extrude);
        ToggleEdge(index[0], index[1]);
        ToggleEdge(index[1], index[2]);
        ToggleEdge(index[2], index[0]);
    }
    for (const std::uint32_t key : m_setEdges) {
        // The high half of the key is the edge's start and the low half its end. The quad runs
        // along the near edge from end to start, against the cap's direction, so its winding
        // matches the caps.
        const Vec3 from = FromEngine(positions[key >> 16]);
        const Vec3 to = FromEngine(positions[key & 0xffffu]);
        emit(from + offset);
        emit(from + extrude);
        emit(to + offset);
        emit(to + offset);
        emit(from + extrude);
        emit(to + extrude);
    }
    // Edges left over would cancel or join those of the next build.
    m_setEdges.clear();
}

void CShadowSilhouette::Render() const
{
    if (m_iVertexCount == 0) {
        return;
    }
    // This is a copy, so the nudge stays out of the model's own frame. At a distance of 500 units
    // the volume moves by 0.5.
    ox::Matrix matrix = WorldMatrixOf(m_pAtomic);
    const CCameraManager* cameras = GetCameraManager();
    const CCameraEntity* view = cameras ? cameras->GetCurrentView() : nullptr;
    if (view) {
        const Vec3 position = FromEngine(matrix.pos);
        const float distance = (view->vPosition - position).Length();
        const Vec3 nudged = position + view->vViewDirection * (distance * kViewNudge);
        matrix.pos = ox::Vector3{nudged.x, nudged.y, nudged.z};
    }
    auto* vertices = const_cast<ox::Immediate3DVertex*>(m_vecVertices.data());
    for (std::int32_t first = 0; first < m_iVertexCount; first += kMostVerticesPerDraw) {
        const std::int32_t count = std::min(kMostVerticesPerDraw, m_iVertexCount - first);
        // The bracket is ended only when it was opened; a batch whose transform fails is left out
        // and the loop goes on.
        if (ox::Immediate3DTransform(vertices + first, count, &matrix, ox::kImmediate3DNoClip)) {
            ox::Immediate3DRenderPrimitive(ox::kPrimitiveTriangleList);
            ox::Immediate3DEnd();
        }
    }
}

}  // namespace gd
