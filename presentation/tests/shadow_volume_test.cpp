// Shadow volumes on the null device: what a fixture tetrahedron and cube build under lights from
// several sides, that every build is a closed volume, when updates rebuild and draw it, and the
// render states of the shadow pass in order.

#include "presentation/effects/shadow_volume.h"

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/frame.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/raster.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "presentation/effects/shadow_pass.h"
#include "presentation/tests/model_test_fixture.h"
#include "presentation/tests/shadow_light_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gd {

namespace {

using Corner = std::array<float, 3>;
using Triangle = std::array<std::uint16_t, 3>;

// Outward windings under the volume's normal (b - a) x (c - b).
const std::vector<Corner> kTetrahedronCorners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// The first three faces lie in the planes z = 0, x = 0 and y = 0, the fourth is the slanted one.
// For {0, 2, 1} the normal is (0, 1, 0) x (1, -1, 0) = (0, 0, -1), which points out through the
// bottom.
const std::vector<Triangle> kTetrahedronTriangles = {{0, 2, 1}, {0, 3, 2}, {0, 1, 3}, {1, 2, 3}};
// Corner i at (±1, ±1, ±1) with bit 0 for x, 1 for y and 2 for z set meaning +1.
const std::vector<Corner> kCubeCorners = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                          {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
// Open meshes: one triangle, and a fan of three about a centre corner.
const std::vector<Corner> kTriangleCorners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
// Its normal is -z, so light travelling along +z strikes its front.
const std::vector<Triangle> kTriangleTriangles = {{0, 2, 1}};
const std::vector<Corner> kFanCorners = {{0, 0, 0}, {2, 0, 0}, {-1, 2, 0}, {-1, -2, 0}};
// All three face -z. They share the spokes from corner 0, which leaves three rim edges.
const std::vector<Triangle> kFanTriangles = {{0, 2, 1}, {0, 3, 2}, {0, 1, 3}};
// Two triangles per side, in the order z = -1, z = +1, y = -1, y = +1, x = -1, x = +1.
const std::vector<Triangle> kCubeTriangles = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};

// An atomic of that mesh on its own frame; the volume takes it over.
ox::Atomic* MakeMeshAtomic(const std::vector<Corner>& corners, const std::vector<Triangle>& triangles)
{
    ox::Geometry* geometry = ox::GeometryCreate(static_cast<std::int32_t>(corners.size()),
                                                static_cast<std::int32_t>(triangles.size()), ox::kGeometryPositions);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        geometry->morphTargets[0].positions[i] = ox::Vector3{corners[i][0], corners[i][1], corners[i][2]};
    }
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (int k = 0; k < 3; ++k) {
            // The indices go straight into the triangle, so a test can hand the volume one that
            // lies outside the mesh.
            geometry->triangles[t].vertices[k] = triangles[t][static_cast<std::size_t>(k)];
        }
    }
    ox::Atomic* atomic = ox::AtomicCreate();
    ox::AtomicSetGeometry(atomic, geometry, 0);
    // Gives up only the reference from creation; the atomic keeps the geometry alive.
    ox::GeometryDestroy(geometry);
    ox::AtomicSetFrame(atomic, ox::FrameCreate());
    return atomic;
}

ox::Vector3 Unit(float x, float y, float z)
{
    // The vector must not be zero, since its length divides. (-1, -1, -1) gives about -0.577 on
    // each axis.
    const float length = std::sqrt(x * x + y * y + z * z);
    return ox::Vector3{x / length, y / length, z / length};
}

std::vector<ox::Immediate3DVertex> UsedVertices(const CShadowVolume& volume)
{
    // Copies just the vertices in use, not the whole capacity, so that a list taken before an
    // update can be compared with the one after it. The volume must have a silhouette.
    const CShadowSilhouette* silhouette = volume.GetSilhouette();
    return std::vector<ox::Immediate3DVertex>(silhouette->GetVertices(),
                                              silhouette->GetVertices() + silhouette->GetVertexCount());
}

// Every directed edge of the triangle list is matched by its reverse as often: the volume is closed
// and consistently wound.
bool IsClosed(const std::vector<ox::Immediate3DVertex>& vertices)
{
    using Point = std::array<float, 3>;
    // Edges are keyed by position because the volume is a bare triangle list without indices.
    // Coordinates are compared exactly, so two copies of a corner match only if they were computed
    // to the same value. The count matters as the same edge may occur more than once.
    std::map<std::pair<Point, Point>, int> edges;
    for (std::size_t t = 0; t + 2 < vertices.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const ox::Immediate3DVertex& from = vertices[t + k];
            // The remainder closes the triangle: corner 2 leads back to corner 0.
            const ox::Immediate3DVertex& to = vertices[t + (k + 1) % 3];
            ++edges[{Point{from.x, from.y, from.z}, Point{to.x, to.y, to.z}}];
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (reverse == edges.end() || reverse->second != count) {
            return false;
        }
    }
    return true;
}

void Turn(ox::Atomic* atomic, const ox::Vector3& axis, float degrees)
{
    // Replaces the frame's whole transform, so the angle counts from the unturned pose and
    // successive calls do not add up.
    ox::FrameRotate(ox::AtomicGetFrame(atomic), &axis, degrees, ox::kCombineReplace);
}

// Adds a shadow light to the model fixture and makes volumes lit by it. Tests aim the light first
// and make the volume afterwards, because the volume is already built when its constructor
// returns.
class ShadowVolumeTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The light is an engine object with a frame, so it can be made only once the base fixture
        // has the engine running.
        m_light = std::make_unique<test_models::CShadowLight>();
    }

    void TearDown() override
    {
        // Destroys the light and its frame, and clears the shadow light, while the engine still
        // runs.
        m_light.reset();
        ModelTest::TearDown();
    }

    std::unique_ptr<CShadowVolume> MakeVolume(const std::vector<Corner>& corners,
                                              const std::vector<Triangle>& triangles)
    {
        ox::Atomic* atomic = MakeMeshAtomic(corners, triangles);
        // Kept so that a test can turn the model later. The volume owns the atomic, so the pointer
        // is good only as long as the volume returned here.
        m_atomic = atomic;
        auto volume = std::make_unique<CShadowVolume>(atomic);
        volume->SetStatic(false);
        return volume;
    }

    std::unique_ptr<test_models::CShadowLight> m_light;
    ox::Atomic* m_atomic = nullptr;
};

// A face is lit when the light runs against its normal or exactly along the face. Each lit
// triangle gives a near and a far cap, and each edge without a lit neighbour gives a side quad.
TEST_F(ShadowVolumeTest, LitFacesAndSilhouetteEdgesMakeAClosedVolumeFromEachSide)
{
    struct SCase {
        const char* what;
        const std::vector<Corner>& corners;
        const std::vector<Triangle>& triangles;
        ox::Vector3 light;
        // Six per lit triangle for its two caps, plus six per silhouette edge for its quad. The
        // cube from above has ten lit triangles and four rim edges: 60 + 24 = 84.
        int vertices;
    };
    const SCase cases[] = {
        // The slanted face alone: its cap pair and its three edges.
        {"tetrahedron lit on its slanted face", kTetrahedronCorners, kTetrahedronTriangles, Unit(-1, -1, -1), 6 + 18},
        // Three faces lit, their shared edges cancel: the slanted face's rim remains.
        {"tetrahedron lit on three faces", kTetrahedronCorners, kTetrahedronTriangles, Unit(1, 1, 1), 18 + 18},
        // The bottom lit, the x = 0 and y = 0 faces edge-on count as lit too.
        {"tetrahedron with two faces edge-on", kTetrahedronCorners, kTetrahedronTriangles, Unit(0, 0, 1), 18 + 18},
        // Top and four edge-on sides: ten triangles, only the bottom rim stands as silhouette.
        // Caps and three edges for one triangle: more than 9 vertices per triangle.
        {"one triangle", kTriangleCorners, kTriangleTriangles, Unit(0, 0, 1), 6 + 18},
        {"an open fan", kFanCorners, kFanTriangles, Unit(0.2f, 0.1f, 1), 18 + 18},
        {"cube from above", kCubeCorners, kCubeTriangles, Unit(0, -1, 0), 60 + 24},
        // Three faces lit: six triangles and a six-edged rim, no quad on the three shared edges.
        {"cube along a diagonal", kCubeCorners, kCubeTriangles, Unit(1, 1, 1), 36 + 36},
        {"cube from an odd side", kCubeCorners, kCubeTriangles, Unit(0.3f, -0.9f, 0.1f), 36 + 36},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before MakeVolume, which builds the volume under the light as it then
        // stands.
        m_light->ShineAlong(c.light);
        const std::unique_ptr<CShadowVolume> volume = MakeVolume(c.corners, c.triangles);
        ASSERT_NE(volume->GetSilhouette(), nullptr);
        EXPECT_EQ(volume->GetSilhouette()->GetVertexCount(), c.vertices);
        // The buffer must hold the worst case of the mesh, not just an average one.
        EXPECT_LE(static_cast<std::size_t>(c.vertices), volume->GetSilhouette()->GetCapacity());
        const std::vector<ox::Immediate3DVertex> used = UsedVertices(*volume);
        EXPECT_TRUE(IsClosed(used));
        // The first lit corner's near cap copy sits 0.1 along the light, its far one 100.
        EXPECT_NEAR(used[3].x - used[0].x, 99.9f * c.light.x, 1e-3f);
        // Vertices 0 and 3 are the near and far copy of one corner, and 100 - 0.1 = 99.9 lies
        // between them. Light straight down moves y by -99.9 and leaves x and z alone.
        EXPECT_NEAR(used[3].y - used[0].y, 99.9f * c.light.y, 1e-3f);
        EXPECT_NEAR(used[3].z - used[0].z, 99.9f * c.light.z, 1e-3f);
        for (const ox::Immediate3DVertex& vertex : used) {
            EXPECT_EQ(vertex.colour, 0xff0000ffu);
        }
    }
}

// Since the model turns before every update, a volume left unchanged can only be due to the
// distance.
TEST_F(ShadowVolumeTest, UpdatesRebuildAtARateFallingWithDistanceAndOnlyOnATurn)
{
    // The model turns 60 degrees about y before each of four updates; the camera looks at it from d.
    struct SCase {
        float distance;
        std::array<bool, 4> rebuilt;
    };
    // The cases fit a rebuild on every nth update with n = 1 + distance / 200 in whole numbers:
    // 199 gives 1, 200 and 399 give 2, 600 gives 4, which is why four updates are enough.
    const SCase cases[] = {
        {199.0f, {true, true, true, true}},
        {200.0f, {false, true, false, true}},
        {399.0f, {false, true, false, true}},
        {600.0f, {false, false, false, true}},
    };
    // The light must lean away from the y axis. Seen from the model, light straight down would
    // stay the same through every turn about y, and no rebuild could be noticed.
    m_light->ShineAlong(Unit(0.3f, -0.9f, 0.1f));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.distance);
        const std::unique_ptr<CShadowVolume> volume = MakeVolume(kCubeCorners, kCubeTriangles);
        for (int update = 0; update < 4; ++update) {
            const std::vector<ox::Immediate3DVertex> before = UsedVertices(*volume);
            // Turn replaces the old pose, so the angle grows by 60 each time: 60, 120, 180, 240.
            Turn(m_atomic, ox::Vector3{0, 1, 0}, 60.0f * static_cast<float>(update + 1));
            volume->Update(Vec3(0, 0, c.distance), Vec3(0, 0, -1));
            EXPECT_TRUE(volume->IsVisible());
            const std::vector<ox::Immediate3DVertex> after = UsedVertices(*volume);
            // The sizes are compared first: a new silhouette may have another vertex count, and
            // std::equal in this form needs the second range to be at least as long as the first.
            const bool rebuilt =
                before.size() != after.size() ||
                !std::equal(before.begin(), before.end(), after.begin(),
                            [](const auto& x, const auto& y) { return x.x == y.x && x.y == y.y && x.z == y.z; });
            EXPECT_EQ(rebuilt, c.rebuilt[static_cast<std::size_t>(update)]) << "update " << update + 1;
        }
    }
}

// Finds the turn that triggers a rebuild from both sides, once for an ordinary volume and once for
// one set to rebuild always.
TEST_F(ShadowVolumeTest, SmallTurnsAndTurnsAboutTheAtAxisKeepTheVolume)
{
    struct SCase {
        const char* what;
        bool alwaysRebuild;
        ox::Vector3 axis;
        float degrees;
        bool rebuilt;
    };
    // An ordinary volume ignores 5 degrees and rebuilds at 10; with always rebuilding set, 1
    // degree is ignored and 5 rebuild. A turn about the at axis leaves that axis in place, so even
    // 90 degrees change nothing in either mode.
    const SCase cases[] = {
        {"a quarter turn about the at axis", false, {0, 0, 1}, 90.0f, false},
        {"a quarter turn about the at axis, always rebuilding", true, {0, 0, 1}, 90.0f, false},
        {"5 degrees about y", false, {0, 1, 0}, 5.0f, false},
        {"5 degrees about y, always rebuilding", true, {0, 1, 0}, 5.0f, true},
        {"10 degrees about y", false, {0, 1, 0}, 10.0f, true},
        {"1 degree about y, always rebuilding", true, {0, 1, 0}, 1.0f, false},
    };
    m_light->ShineAlong(Unit(0.3f, -0.9f, 0.1f));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CShadowVolume> volume = MakeVolume(kCubeCorners, kCubeTriangles);
        volume->SetAlwaysRebuild(c.alwaysRebuild);
        const std::vector<ox::Immediate3DVertex> before = UsedVertices(*volume);
        Turn(m_atomic, c.axis, c.degrees);
        // At a distance of 10 every update may rebuild, so a kept volume is down to the size or
        // axis of the turn.
        volume->Update(Vec3(0, 0, 10), Vec3(0, 0, -1));
        const std::vector<ox::Immediate3DVertex> after = UsedVertices(*volume);
        // Vertex 3 is a far cap corner, 100 along the light, where a small turn shows clearly. The
        // near copy at 0.1 would hardly move.
        EXPECT_EQ(after[3].x != before[3].x || after[3].y != before[3].y || after[3].z != before[3].z, c.rebuilt);
    }
}

TEST_F(ShadowVolumeTest, TheViewTestDecidesWhatIsDrawnSaveForAnAlwaysRebuiltVolume)
{
    struct SCase {
        const char* what;
        Vec3 view;  // the camera looks along -z; the model is at the origin
        bool rebuildOnMove;
        bool alwaysRebuild;
        bool visible;
    };
    // With the camera looking along -z, a positive z puts the model in front of it. The pairs
    // close in on the two limits: behind, 199 is still drawn and 201 is not; in front, 799 is and
    // 801 is not.
    const SCase cases[] = {
        {"199 behind the camera", Vec3(0, 0, -199), false, false, true},
        {"201 behind the camera", Vec3(0, 0, -201), false, false, false},
        {"799 in front", Vec3(0, 0, 799), false, false, true},
        {"801 in front", Vec3(0, 0, 801), false, false, false},
        {"201 behind, moved on every move", Vec3(0, 0, -201), true, false, false},
        {"199 behind, moved on every move", Vec3(0, 0, -199), true, false, true},
        {"far behind, always rebuilt", Vec3(0, 0, -5000), false, true, true},
    };
    m_light->ShineAlong(Unit(0, -1, 0));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CShadowVolume> volume = MakeVolume(kCubeCorners, kCubeTriangles);
        // Overrides the false that MakeVolume set. The two cases with true show that this switch
        // leaves the limit behind the camera where it was.
        volume->SetStatic(c.rebuildOnMove);
        // This switch skips the view test altogether: the model is drawn even from 5000 behind.
        volume->SetAlwaysRebuild(c.alwaysRebuild);
        volume->Update(c.view, Vec3(0, 0, -1));
        EXPECT_EQ(volume->IsVisible(), c.visible);
    }
}

// One bad triangle is enough to refuse the whole mesh, even if the others are sound.
TEST_F(ShadowVolumeTest, AMeshThatCannotMakeAVolumeGetsNoneWithOneWarning)
{
    struct SCase {
        const char* what;
        std::vector<Corner> corners;
        std::vector<Triangle> triangles;
    };
    // Four corners allow indices 0 to 3, so 4 is the first one outside and 0xffff the largest a
    // 16-bit index can hold. In both cases the first triangle is valid.
    const SCase cases[] = {
        {"an index at the vertex count", kTetrahedronCorners, {{0, 2, 1}, {0, 4, 2}}},
        {"an index far beyond", kTetrahedronCorners, {{0, 2, 1}, {0, 0xffff, 2}}},
        {"no triangles", kTetrahedronCorners, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStderr();
        // Made directly, after the capture of the error output has begun, so that a warning from
        // the constructor is caught too.
        CShadowVolume volume(MakeMeshAtomic(c.corners, c.triangles));
        volume.SetStatic(false);
        volume.Update(Vec3(0, 0, 10), Vec3(0, 0, -1));
        // Update and Render have to cope with a volume that has no silhouette, and must not repeat
        // the warning.
        volume.Render();
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(volume.GetSilhouette(), nullptr);
        EXPECT_FALSE(volume.IsVisible());
        const std::size_t first = report.find("Warning: ");
        EXPECT_NE(first, std::string::npos) << report;
        // Searching on from just past the first hit shows that construction, update and draw
        // together warned once.
        EXPECT_EQ(report.find("Warning: ", first + 1), std::string::npos) << report;
    }
}

// The pass's state changes and 2D draws in the order they reach the device.
struct SPassStep {
    std::int32_t state;  // 0 for a draw
    // The value given to the state, or the primitive type for a draw.
    std::uintptr_t value;
};
// Globals, because the device calls its hooks through plain function pointers that carry no test
// object.
std::vector<SPassStep> g_steps;
std::vector<ox::Immediate2DVertex> g_quad;
ox::DeviceRecord g_previousDevice;

int RecordState(std::int32_t state, void* value)
{
    g_steps.push_back({state, reinterpret_cast<std::uintptr_t>(value)});
    // Passes the change on to the real device function after noting it, so the engine behaves as
    // it would without the hook.
    return g_previousDevice.setRenderState(state, value);
}

int RecordQuad(std::int32_t type, ox::Immediate2DVertex* vertices, std::int32_t count)
{
    g_steps.push_back({0, static_cast<std::uintptr_t>(type)});
    // Copies the vertices, which belong to the caller, so they can be checked after the pass.
    // Nothing is drawn, and 1 reports success.
    g_quad.assign(vertices, vertices + count);
    return 1;
}

// Puts recording hooks into the device record, runs the four steps of the shadow pass in their
// order, and compares everything that reached the device.
TEST_F(ShadowVolumeTest, ThePassSetsItsStatesInOrderAndDarkensTheWholeRaster)
{
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    // Saved before the hooks go in. RecordState calls through this copy and would call itself if
    // the copy already held the hook.
    g_previousDevice = device;
    device.setRenderState = &RecordState;
    device.immediate2DRenderPrimitive = &RecordQuad;
    ox::Camera* camera = ox::CameraCreate();
    ASSERT_NE(camera, nullptr);
    // Determines the depth of the quad: z is 0.5 and the reciprocal w is 1 / 0.5 = 2.
    camera->nearPlane = 0.5f;
    // Only the size of this raster matters here; it lives on the stack and is never created in the
    // engine.
    ox::Raster screen{};
    screen.width = 1280;
    screen.height = 1024;
    camera->frameBuffer = &screen;
    // Drops whatever was recorded while the camera was set up, so the list starts with the pass.
    g_steps.clear();

    ShadowInitScreenQuad();
    ShadowBeginStencilPass();
    ShadowSecondStencilPass();
    ShadowDrawScreenQuad(camera);
    // The hooks come out before any result is checked, so a failed check cannot leave them in for
    // later tests.
    device.setRenderState = g_previousDevice.setRenderState;
    device.immediate2DRenderPrimitive = g_previousDevice.immediate2DRenderPrimitive;
    // Takes the stack raster off the camera before the camera is destroyed.
    camera->frameBuffer = nullptr;
    ox::CameraDestroy(camera);

    // The draw is the 18th of 22 steps. The four after it reverse earlier ones: z writes, z test
    // and fog go back on and the stencil goes off. A changed order fails even if the same states
    // are set.
    const std::vector<SPassStep> expected = {
        {ox::kEngineStateCullMode, 3},          {ox::kEngineStateZWriteEnable, 0},
        {ox::kEngineStateVertexAlphaEnable, 1}, {ox::kEngineStateSourceBlend, 1},
        {ox::kEngineStateDestinationBlend, 2},  {ox::kEngineStateStencilEnable, 1},
        {ox::kEngineStateStencilPass, 1},       {ox::kEngineStateStencilZFail, 7},
        {ox::kEngineStateStencilFunction, 8},   {ox::kEngineStateCullMode, 2},
        {ox::kEngineStateStencilZFail, 8},      {ox::kEngineStateStencilFunction, 2},
        {ox::kEngineStateSourceBlend, 5},       {ox::kEngineStateDestinationBlend, 6},
        {ox::kEngineStateZTestEnable, 0},       {ox::kEngineStateFogEnable, 0},
        {ox::kEngineStateStencilZFail, 1},      {0, ox::kPrimitiveTriangleStrip},
        {ox::kEngineStateZWriteEnable, 1},      {ox::kEngineStateStencilEnable, 0},
        {ox::kEngineStateZTestEnable, 1},       {ox::kEngineStateFogEnable, 1},
    };
    // The lengths must agree before the loop, which indexes both lists.
    ASSERT_EQ(g_steps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_steps[i].state, expected[i].state) << "step " << i;
        EXPECT_EQ(g_steps[i].value, expected[i].value) << "step " << i;
    }
    // The quad covers the raster it is given, not a fixed 1024 x 768.
    const float corners[4][2] = {{0, 0}, {0, 1024}, {1280, 0}, {1280, 1024}};
    ASSERT_EQ(g_quad.size(), 4u);
    // The corners zigzag from left to right, so the strip's two triangles, 0-1-2 and 1-2-3, fill
    // the rectangle.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_quad[i].x, corners[i][0]);
        EXPECT_EQ(g_quad[i].y, corners[i][1]);
        EXPECT_EQ(g_quad[i].z, 0.5f);
        EXPECT_EQ(g_quad[i].reciprocalW, 2.0f);
        EXPECT_EQ(g_quad[i].colour, kShadowQuadColour);
    }
}

}  // namespace

}  // namespace gd
