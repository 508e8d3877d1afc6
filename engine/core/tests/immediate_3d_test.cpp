/*
 * Tests immediate-mode 3D drawing against a fake driver whose pipeline nodes record what they are
 * handed. A transform call opens a bracket over the caller's vertices and runs the transform
 * pipeline; render calls then run the pipeline set for their primitive type, and the end call
 * closes the bracket. Draws outside a bracket, bad types and bad indices must fail with an error
 * code and reach no node. The fake's record is one static object that tests read, clear and use to
 * make buffer creation fail. The last fixture starts and stops the engine itself, to cover a
 * failed start and calls into a closed module.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "core_modules_fixture.h"
#include "engine/core/block_heap.h"
#include "engine/core/error.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/immediate_3d.h"
#include "engine/core/matrix.h"
#include "engine/core/pipeline.h"
#include "immediate_3d_fake_driver.h"

namespace ox::test {
namespace {

using Indices = std::vector<std::uint16_t>;

FakeImmediate3D& Fake()
{
    return FakeImmediate3DRecord();
}

// Six vertices are in place for each test, so valid indices run from 0 to 5.
class Immediate3DTest : public CoreModulesTest {
protected:
    void SetUp() override
    {
        CoreModulesTest::SetUp();
        m_vertices.resize(6);
    }

    // Opens a bracket over the test's vertices.
    bool Transform(std::uint32_t flags = 0)
    {
        // Success is the caller's own vertex pointer coming back; a null return becomes false.
        return Immediate3DTransform(m_vertices.data(), static_cast<std::int32_t>(m_vertices.size()), nullptr, flags) ==
               m_vertices.data();
    }

    // The transform state keeps a pointer into this vector, so it must not be resized while a
    // bracket is open.
    std::vector<Immediate3DVertex> m_vertices;
};

TEST_F(Immediate3DTest, OpenBuildsOneTransformAndOneSharedRenderPipelineFromTheDriversNodes)
{
    Pipeline* transform = Immediate3DGetTransformPipeline();
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->kind, kPipelineKindImmediate);
    ASSERT_EQ(transform->nodeCount, 1);
    EXPECT_EQ(transform->nodes[0].definition, FakeImmediate3DInstanceNode());
    Pipeline* shared = Immediate3DGetRenderPipeline(kPrimitiveTriangleList);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->nodes[0].definition, FakeImmediate3DSubmitNode());
    // The types in this range have one default pipeline between them; the spare type has none
    // until a test sets one.
    for (std::int32_t type = kPrimitiveLineList; type <= kPrimitiveTriangleFan; ++type) {
        EXPECT_EQ(Immediate3DGetRenderPipeline(type), shared) << type;
    }
    EXPECT_EQ(Immediate3DGetRenderPipeline(kImmediate3DSpareType), nullptr);
    EXPECT_EQ(Fake().creates, 1);
    EXPECT_EQ(Fake().destroys, 0);
    // Stopping the engine hands the driver's buffers back once, matching the single creation.
    ASSERT_EQ(EngineStop(), 1);
    EXPECT_EQ(Fake().destroys, 1);
}

TEST_F(Immediate3DTest, TransformHandsTheWholeStateToTheTransformPipeline)
{
    // Only the matrix's address is compared, so its zeroed contents do not matter.
    Matrix matrix{};
    ASSERT_EQ(Immediate3DTransform(m_vertices.data(), 6, &matrix, kImmediate3DTextured), m_vertices.data());
    const Immediate3DState* state = Immediate3DGetTransformState();
    EXPECT_EQ(Fake().instanced, state);
    EXPECT_EQ(state->vertexCount, 6);
    EXPECT_EQ(state->vertices, m_vertices.data());
    EXPECT_EQ(state->stride, 36);
    // The module adds its own transform flags to those the caller passes.
    EXPECT_EQ(state->render.flags, kImmediate3DTextured | kImmediate3DTransformFlags);
    EXPECT_EQ(state->render.matrix, &matrix);
    EXPECT_EQ(Immediate3DEnd(), 1);
    // Ending the bracket clears the state in place, so the pointer taken earlier still reads it. A
    // null vertex pointer marks a closed bracket, and a second end returns 0.
    EXPECT_EQ(state->vertices, nullptr);
    EXPECT_EQ(state->render.flags, 0u);
    EXPECT_EQ(Immediate3DEnd(), 0);
}

// The vertex count is held in 16 bits: 65535 is its largest value, and 65536 would wrap to 0.
TEST_F(Immediate3DTest, AtMost65535VerticesAreTransformed)
{
    std::vector<Immediate3DVertex> many(65536);
    EXPECT_EQ(Immediate3DTransform(many.data(), 65535, nullptr, 0), many.data());
    EXPECT_EQ(Immediate3DGetTransformState()->vertexCount, 65535);
    EXPECT_EQ(Immediate3DTransform(many.data(), 65536, nullptr, 0), nullptr);
    EXPECT_EQ(TakeError().code, kErrorImmediate3DTooManyVertices);
}

// Lists drop an incomplete last primitive: 8 triangle indices become 6 and 5 line indices become
// 4. Strips, fans and polylines keep their count, since each further index extends the shape.
TEST_F(Immediate3DTest, IndexedDrawsUseWholePrimitivesOnly)
{
    struct Case {
        std::int32_t type;
        std::int32_t indices;
        std::int32_t drawn;
    };
    const Case cases[] = {
        {kPrimitiveTriangleList, 8, 6}, {kPrimitiveLineList, 5, 4}, {kPrimitiveTriangleStrip, 5, 5},
        {kPrimitiveTriangleFan, 4, 4},  {kPrimitivePolyline, 3, 3},
    };
    std::uint16_t indices[] = {5, 4, 3, 2, 1, 0, 1, 2};
    ASSERT_TRUE(Transform());
    for (const Case& c : cases) {
        // Cleared on each pass so that entry 0 is this case's draw; the one bracket opened above
        // serves them all.
        Fake().draws.clear();
        ASSERT_EQ(Immediate3DRenderIndexedPrimitive(c.type, indices, c.indices), 1) << c.type;
        ASSERT_EQ(Fake().draws.size(), 1u);
        EXPECT_EQ(Fake().draws[0].type, c.type);
        EXPECT_EQ(Fake().draws[0].count, c.drawn) << c.type;
        EXPECT_EQ(Fake().draws[0].indices, Indices(indices, indices + c.drawn));
        EXPECT_EQ(Fake().draws[0].vertexCount, 6);
    }
    Fake().draws.clear();
    ASSERT_EQ(Immediate3DRenderPrimitive(kPrimitiveTriangleStrip), 1);
    ASSERT_EQ(Fake().draws.size(), 1u);
    // Without indices the count comes from the bracket's vertices, and the node receives a null
    // index pointer, which the fake records as an empty list.
    EXPECT_EQ(Fake().draws[0].count, 6);
    EXPECT_TRUE(Fake().draws[0].indices.empty());
}

TEST_F(Immediate3DTest, RefusedDrawsRecordWhyAndDrawNothing)
{
    std::uint16_t indices[] = {0, 1, 2};
    // No bracket has been opened yet; the draws after the end call below must be refused in the
    // same way.
    EXPECT_EQ(Immediate3DRenderPrimitive(kPrimitiveTriangleList), 0);
    EXPECT_EQ(TakeError().code, kErrorImmediate3DNotTransformed);
    ASSERT_TRUE(Transform());
    ASSERT_EQ(Immediate3DEnd(), 1);
    EXPECT_EQ(Immediate3DRenderIndexedPrimitive(kPrimitiveTriangleList, indices, 3), 0);
    EXPECT_EQ(TakeError().code, kErrorImmediate3DNotTransformed);
    EXPECT_EQ(Immediate3DRenderLine(0, 1), 0);
    EXPECT_EQ(TakeError().code, kErrorImmediate3DNotTransformed);

    ASSERT_TRUE(Transform());
    // The spare type is refused like the out-of-range 0 and 7 because no pipeline is set for it.
    for (const std::int32_t type : {0, kImmediate3DSpareType, 7}) {
        EXPECT_EQ(Immediate3DRenderPrimitive(type), 0) << type;
        EXPECT_EQ(TakeError().code, kErrorImmediate3DPrimitiveType) << type;
    }
    // An index past the vertices would read outside the caller's array.
    std::uint16_t outside[] = {0, 1, 6};
    EXPECT_EQ(Immediate3DRenderIndexedPrimitive(kPrimitiveTriangleList, outside, 3), 0);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
    // These calls take signed indices, so a negative one has to be caught as well as one equal to
    // the vertex count.
    EXPECT_EQ(Immediate3DRenderTriangle(0, 1, -1), 0);
    EXPECT_EQ(Immediate3DRenderLine(6, 0), 0);
    TakeError();
    // A bad type is reported before bad indices, as every render call reports it.
    EXPECT_EQ(Immediate3DRenderIndexedPrimitive(7, outside, 3), 0);
    EXPECT_EQ(TakeError().code, kErrorImmediate3DPrimitiveType);
    EXPECT_TRUE(Fake().draws.empty());
}

TEST_F(Immediate3DTest, SingleTrianglesAndLinesTakeTheirIndicesFromTheHeapWithoutResettingIt)
{
    ASSERT_TRUE(Transform());
    BlockHeap* heap = PipelineGetCurrentHeap();
    ASSERT_EQ(Immediate3DRenderTriangle(4, 0, 5), 1);
    ASSERT_EQ(Immediate3DRenderLine(3, 2), 1);
    ASSERT_EQ(Fake().draws.size(), 2u);
    EXPECT_EQ(Fake().draws[0].type, kPrimitiveTriangleList);
    // The fake copied the indices while the node ran, so this list stays valid whatever later
    // draws do to the heap.
    EXPECT_EQ(Fake().draws[0].indices, (Indices{4, 0, 5}));
    EXPECT_EQ(Fake().draws[1].type, kPrimitiveLineList);
    EXPECT_EQ(Fake().draws[1].indices, (Indices{3, 2}));
    // The heap still reads 1 after two draws, so the line did not add to what the triangle took.
    EXPECT_EQ(heap->used, 1);
    // These draws pass 10000 x (3 + 2) = 50000 indices, 100000 bytes in all, yet the heap must
    // stay at one segment and one table.
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(Immediate3DRenderTriangle(0, 1, 2), 1);
        ASSERT_EQ(Immediate3DRenderLine(1, 2), 1);
    }
    EXPECT_EQ(heap->segmentCount, 1);
    EXPECT_EQ(heap->tableCount, 1);
    // The other draws run with a fresh heap.
    ASSERT_EQ(Immediate3DRenderPrimitive(kPrimitiveLineList), 1);
    EXPECT_EQ(heap->used, 0);
}

TEST_F(Immediate3DTest, RenderPipelinesGoBackToTheirDefaultsWhenSetToNull)
{
    Pipeline* shared = Immediate3DGetRenderPipeline(kPrimitivePolyline);
    Pipeline* own = PipelineCreate();
    ASSERT_EQ(Immediate3DSetRenderPipeline(own, kPrimitivePolyline), own);
    EXPECT_EQ(Immediate3DGetRenderPipeline(kPrimitivePolyline), own);
    EXPECT_EQ(Immediate3DGetRenderPipeline(kPrimitiveLineList), shared);
    // Passing null restores the default and returns it, so the result here is the shared pipeline.
    EXPECT_EQ(Immediate3DSetRenderPipeline(nullptr, kPrimitivePolyline), shared);
    ASSERT_EQ(Immediate3DSetRenderPipeline(own, kImmediate3DSpareType), own);
    // The spare type's default is null, so null is the successful result here, whereas for type 7
    // it comes with an error.
    EXPECT_EQ(Immediate3DSetRenderPipeline(nullptr, kImmediate3DSpareType), nullptr);
    EXPECT_EQ(Immediate3DSetRenderPipeline(own, 7), nullptr);
    EXPECT_EQ(TakeError().code, kErrorImmediate3DPrimitiveType);
    EXPECT_EQ(Immediate3DGetRenderPipeline(0), nullptr);
    EXPECT_EQ(TakeError().code, kErrorImmediate3DPrimitiveType);

    Pipeline* transform = Immediate3DGetTransformPipeline();
    EXPECT_EQ(Immediate3DSetTransformPipeline(own), own);
    EXPECT_EQ(Immediate3DSetTransformPipeline(nullptr), transform);
    // Setting a pipeline leaves it with the caller. By now the polyline, spare and transform slots
    // are all back to their defaults, so none still points at it.
    PipelineDestroy(own);
}

TEST_F(Immediate3DTest, FailedTransformLeavesTheBracketClosed)
{
    // A node body that returns 0 makes its pipeline's run fail. The pipeline refers to this local
    // definition, so it is destroyed before the test returns.
    PipelineNodeDefinition refusing{"Refusing", [](PipelineNode*, const PipelineExecutionParams*) { return 0; }};
    Pipeline* pipeline = PipelineCreate();
    // Nodes are added between lock and unlock, and the pipeline is set only once it is unlocked.
    ASSERT_EQ(PipelineLock(pipeline), pipeline);
    ASSERT_EQ(PipelineAddNodes(pipeline, nullptr, &refusing, nullptr), pipeline);
    ASSERT_EQ(PipelineUnlock(pipeline), pipeline);
    Immediate3DSetTransformPipeline(pipeline);
    EXPECT_FALSE(Transform());
    EXPECT_EQ(Immediate3DGetTransformState()->vertices, nullptr);
    EXPECT_EQ(Immediate3DRenderPrimitive(kPrimitiveTriangleList), 0);
    // The default goes back first, so the module does not hold a pointer to the pipeline destroyed
    // next.
    Immediate3DSetTransformPipeline(nullptr);
    PipelineDestroy(pipeline);
}

// Built on the plain engine fixture so that each test chooses when the engine starts.
class Immediate3DStartTest : public EngineTest {};

TEST_F(Immediate3DStartTest, DriverRefusingItsBuffersFailsTheStartAndLeavesNothing)
{
    Fake().createResult = 0;
    BringUpTo(kEngineStateOpened);
    // Sampled once the engine is open but before it starts, so an equal figure afterwards means
    // the failed start gave back all it allocated.
    const std::int64_t live = Memory().live;
    EXPECT_EQ(EngineStart(), 0);
    EXPECT_EQ(Fake().creates, 1);
    EXPECT_EQ(Memory().live, live);
    // Resetting the static record also lets the second start show that the failure left nothing in
    // its way.
    Fake().createResult = 1;
    EXPECT_EQ(EngineStart(), 1);
}

TEST_F(Immediate3DStartTest, EntryPointsOfTheClosedModuleReportItAndTouchNothing)
{
    // Stopped: the module and the pipeline module are closed; the error slot stays to say why.
    BringUpTo(kEngineStateOpened);
    ASSERT_EQ(EngineStart(), 1);
    ASSERT_EQ(EngineStop(), 1);
    const auto takeError = [] {
        EngineError error{};
        return ErrorGet(&error)->code;
    };
    // Discards any error left by starting and stopping, so it cannot be mistaken for the first
    // call's.
    takeError();
    std::vector<Immediate3DVertex> vertices(3);
    std::uint16_t indices[] = {0, 1, 2};
    // A zeroed pipeline the module never made; the closed module must refuse it by its own state.
    Pipeline stray{};
    // Each entry gives true when its call returned the failure value, null or 0 by its return
    // type; the name is printed if a check fails.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"transform", [&] { return Immediate3DTransform(vertices.data(), 3, nullptr, 0) == nullptr; }},
        {"end", [] { return Immediate3DEnd() == 0; }},
        {"primitive", [] { return Immediate3DRenderPrimitive(kPrimitiveTriangleList) == 0; }},
        {"indexed", [&] { return Immediate3DRenderIndexedPrimitive(kPrimitiveTriangleList, indices, 3) == 0; }},
        {"triangle", [] { return Immediate3DRenderTriangle(0, 1, 2) == 0; }},
        {"line", [] { return Immediate3DRenderLine(0, 1) == 0; }},
        {"get transform", [] { return Immediate3DGetTransformPipeline() == nullptr; }},
        {"set transform", [] { return Immediate3DSetTransformPipeline(nullptr) == nullptr; }},
        {"get render", [] { return Immediate3DGetRenderPipeline(kPrimitiveTriangleList) == nullptr; }},
        {"set render", [] { return Immediate3DSetRenderPipeline(nullptr, kPrimitiveTriangleList) == nullptr; }},
        {"state", [] { return Immediate3DGetTransformState() == nullptr; }},
        {"destroy pipeline", [&] { return PipelineDestroy(&stray) == 0; }},
    };
    for (const auto& [what, call] : calls) {
        EXPECT_TRUE(call()) << what;
        EXPECT_EQ(takeError(), kErrorEngineNotStarted) << what;
    }
    EXPECT_TRUE(Fake().draws.empty());
}

}  // namespace
}  // namespace ox::test
