#include <cstring>

#include "engine/core/frame.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/instanced_geometry.h"
#include "engine/world/material.h"
#include "platform/d3d9/null/null_device.h"
#include "world_fixture.h"

namespace ox::test {

namespace {

using AtomicInstancingTest = WorldTest;

// The first build of an atomic's record makes its vertex streams after the record's indices were
// written; the indices must survive it, or the draw reads the vertices in their stored order.
TEST_F(AtomicInstancingTest, AtomicIsDrawnThroughTheIndicesOfItsMeshes)
{
    Material* material = MaterialCreate();
    Geometry* grid = MakeGrid(1, 1, kGeometryPositions, material);
    Atomic* atomic = AtomicCreate();
    Frame* frame = FrameCreate();
    AtomicSetGeometry(atomic, grid, 0);
    GeometryDestroy(grid);
    AtomicSetFrame(atomic, frame);
    auto& null = *d3d9::NullDevice::From(d3d9Device.device);
    d3d9Device.device->BeginScene();
    AtomicRenderDefault(atomic);
    d3d9Device.device->EndScene();
    ASSERT_FALSE(null.Draws().empty());
    const d3d9::DrawRecord& draw = null.Draws().back();
    EXPECT_EQ(draw.method, "DrawIndexedPrimitive");
    EXPECT_EQ(draw.primitiveCount, 2u);
    ASSERT_EQ(draw.indices.size(), 6u * sizeof(std::uint16_t));
    std::uint16_t indices[6];
    std::memcpy(indices, draw.indices.data(), sizeof indices);
    const std::uint16_t expected[6] = {0, 2, 1, 1, 2, 3};
    EXPECT_EQ(std::memcmp(indices, expected, sizeof indices), 0)
        << indices[0] << indices[1] << indices[2] << indices[3] << indices[4] << indices[5];
    AtomicDestroy(atomic);
    FrameDestroy(frame);
    MaterialDestroy(material);
}

}  // namespace

}  // namespace ox::test
