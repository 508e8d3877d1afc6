/*
 * Checks the stack of raster contexts and the drawing calls that go to its top, using the fake
 * driver of the fixture. Pushes and pops are followed in two places, the current context of the
 * core and the one last handed to the driver. Clears are checked by reading pixels back from the
 * fake surface, and rendering and presenting by the recorded driver calls. Tests also make the
 * driver refuse a slot, to see that the failure reaches the caller.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/error.h"
#include "engine/core/raster_context.h"
#include "engine/core/resources.h"
#include "engine/core/standard_functions.h"
#include "raster_driver_fixture.h"

namespace ox::test {
namespace {

class RasterContextTest : public RasterDriverTest {
protected:
    // The base goes first because creating rasters needs the modules and the driver. The record is
    // cleared last, so tests do not see the two creations.
    void SetUp() override
    {
        RasterDriverTest::SetUp();
        m_a = RasterCreate(8, 8, 0, kTexture8888);
        m_b = RasterCreate(8, 8, 0, kTexture8888);
        ASSERT_NE(m_a, nullptr);
        ASSERT_NE(m_b, nullptr);
        RasterDriver().calls.clear();
    }

    // The rasters go before the base shuts the modules down. Refusals set by a test still apply at
    // this point, as the base clears them later, so a test must not end with
    // kStandardRasterDestroy refused.
    void TearDown() override
    {
        RasterDestroy(m_a);
        RasterDestroy(m_b);
        RasterDriverTest::TearDown();
    }

    // Reads level 0 of a 32-bit raster that owns its surface; a sub-raster has none of its own. In
    // an 8-wide raster, (2, 3) lies at byte (3 * 8 + 2) * 4 = 104.
    static std::uint32_t WordAt(Raster* raster, std::int32_t x, std::int32_t y)
    {
        std::uint32_t word = 0;
        std::memcpy(&word, SurfaceOf(raster)->levels[0].data() + (y * raster->width + x) * 4, sizeof word);
        return word;
    }

    Raster* m_a = nullptr;
    Raster* m_b = nullptr;
};

TEST_F(RasterContextTest, PopReturnsTheTopAndRetargetsTheDriverAtTheOneBelow)
{
    // With nothing pushed, the current context is the bottom raster of the module, which has no
    // pixels.
    Raster* bottom = RasterGetCurrentContext();
    EXPECT_EQ(bottom->flags, kRasterFlagDontAllocate);
    ASSERT_EQ(RasterPushContext(m_a), m_a);
    ASSERT_EQ(RasterPushContext(m_b), m_b);
    EXPECT_EQ(RasterDriver().context, m_b);

    EXPECT_EQ(RasterPopContext(), m_b);
    EXPECT_EQ(RasterGetCurrentContext(), m_a);
    EXPECT_EQ(RasterDriver().context, m_a);
    EXPECT_EQ(RasterPopContext(), m_a);
    EXPECT_EQ(RasterGetCurrentContext(), bottom);
    EXPECT_EQ(RasterDriver().context, bottom);

    // The bottom raster itself cannot be popped; the attempt reports an error and leaves it
    // current.
    EXPECT_EQ(RasterPopContext(), nullptr);
    EXPECT_EQ(TakeError().code, kErrorNoRasterContext);
    EXPECT_EQ(RasterGetCurrentContext(), bottom);
}

TEST_F(RasterContextTest, NineRastersCanBePushedAndARefusedPushChangesNothing)
{
    // The rasters alternate, so the ninth push, i = 8, leaves m_a on top. The refused tenth is
    // m_b, which makes a wrongly changed top visible.
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(RasterPushContext(i % 2 == 0 ? m_a : m_b), i % 2 == 0 ? m_a : m_b);
    }
    EXPECT_EQ(RasterPushContext(m_b), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidValue);
    EXPECT_EQ(RasterGetCurrentContext(), m_a);
    // Empties the stack, so that the push refused by the driver starts from the bottom raster.
    for (int i = 0; i < 9; ++i) {
        EXPECT_NE(RasterPopContext(), nullptr);
    }

    RasterDriver().refused = {kStandardSetRasterContext};
    EXPECT_EQ(RasterPushContext(m_a), nullptr);
    EXPECT_EQ(RasterGetCurrentContext(), &RasterModuleData()->bottomRaster);
}

TEST_F(RasterContextTest, DrawingWithNothingPushedIsRefusedWithNoRasterContext)
{
    const RasterRect rect{0, 0, 2, 2};
    EXPECT_EQ(RasterClear(1), 0);
    EXPECT_EQ(TakeError().code, kErrorNoRasterContext);
    EXPECT_EQ(RasterClearRect(&rect, 1), 0);
    EXPECT_EQ(TakeError().code, kErrorNoRasterContext);
    EXPECT_EQ(RasterRender(m_a, 0, 0), nullptr);
    EXPECT_EQ(TakeError().code, kErrorNoRasterContext);
    EXPECT_EQ(RasterRenderScaled(m_a, &rect), nullptr);
    EXPECT_EQ(TakeError().code, kErrorNoRasterContext);
    // The refusal comes from the core, before any driver slot is called.
    EXPECT_TRUE(RasterDriver().calls.empty());
}

TEST_F(RasterContextTest, ClearsFillTheCurrentContext)
{
    ASSERT_EQ(RasterPushContext(m_a), m_a);
    EXPECT_EQ(RasterClear(0x11223344), 1);
    EXPECT_EQ(RasterDriver().calls.back().argument, 0x11223344);
    // Covers x = 2 and 3 on row 3. The words at x = 1 and 4 must keep the earlier clear.
    const RasterRect rect{2, 3, 2, 1};
    EXPECT_EQ(RasterClearRect(&rect, 0x55), 1);
    EXPECT_EQ(WordAt(m_a, 1, 3), 0x11223344U);
    EXPECT_EQ(WordAt(m_a, 2, 3), 0x55U);
    EXPECT_EQ(WordAt(m_a, 3, 3), 0x55U);
    EXPECT_EQ(WordAt(m_a, 4, 3), 0x11223344U);

    RasterDriver().refused = {kStandardRasterClear};
    EXPECT_EQ(RasterClear(0), 0);
}

TEST_F(RasterContextTest, ClearOfASubRasterContextStaysInsideItsRectangle)
{
    // A view without a surface. Once it is a sub-raster, the fake driver finds the pixels through
    // its parent.
    Raster* view = RasterCreate(0, 0, 0, kRasterFlagDontAllocate);
    const RasterRect inside{4, 4, 2, 2};
    ASSERT_EQ(RasterSubRaster(view, m_a, &inside), view);
    ASSERT_EQ(RasterPushContext(view), view);
    EXPECT_EQ(RasterClear(7), 1);
    EXPECT_EQ(WordAt(m_a, 4, 4), 7U);
    EXPECT_EQ(WordAt(m_a, 5, 5), 7U);
    // New surfaces start zeroed, so a word of 0 just outside 4 to 5 shows that the clear did not
    // spill over.
    EXPECT_EQ(WordAt(m_a, 3, 4), 0U);
    EXPECT_EQ(WordAt(m_a, 6, 5), 0U);
    // Popped before it is destroyed, so neither the stack nor the driver keeps a pointer to it.
    RasterPopContext();
    RasterDestroy(view);
}

TEST_F(RasterContextTest, RenderCallsHandTheRasterAndPlaceToTheDriver)
{
    ASSERT_EQ(RasterPushContext(m_a), m_a);
    // Drops the call that the push made to set the context.
    RasterDriver().calls.clear();
    EXPECT_EQ(RasterRender(m_b, 3, 4), m_b);
    EXPECT_EQ(RasterRenderFast(m_b, 5, 6), m_b);
    const RasterRect rect{1, 2, 30, 40};
    EXPECT_EQ(RasterRenderScaled(m_b, &rect), m_b);
    EXPECT_EQ(RasterDriver().Slots(), (std::vector<std::int32_t>{kStandardRasterRender, kStandardRasterRenderFast,
                                                                 kStandardRasterRenderScaled}));
    for (const DriverCall& call : RasterDriver().calls) {
        EXPECT_EQ(call.first, m_b);
    }
    RasterDriver().refused = {kStandardRasterRender};
    EXPECT_EQ(RasterRender(m_b, 0, 0), nullptr);
}

TEST_F(RasterContextTest, ShowRasterAgesTheResourcesArenaThenPresents)
{
    ResourceEntry* first = nullptr;
    ResourceEntry* second = nullptr;
    ASSERT_NE(ResourcesAllocateEntry(nullptr, &first, 100, nullptr), nullptr);
    ASSERT_NE(ResourcesAllocateEntry(nullptr, &second, 50, nullptr), nullptr);
    EXPECT_EQ(ResourcesGetArenaUsage(), 150U);
    // Only passed through and compared; the fake driver does not follow it.
    void* window = reinterpret_cast<void*>(0x77);
    EXPECT_EQ(RasterShowRaster(m_a, window, 1), m_a);
    // Both entries now belong to the frames gone by: none counts as used in the new frame.
    EXPECT_EQ(ResourcesGetArenaUsage(), 0U);
    // Using an entry counts it towards the new frame again: 50 of the 150 bytes, as the first
    // entry stays unused.
    ResourcesUseEntry(second);
    EXPECT_EQ(ResourcesGetArenaUsage(), 50U);
    // A single call, so allocating and ageing resources do not involve the driver.
    ASSERT_EQ(RasterDriver().calls.size(), 1U);
    EXPECT_EQ(RasterDriver().calls[0].slot, kStandardRasterShowRaster);
    EXPECT_EQ(RasterDriver().calls[0].second, window);
    EXPECT_EQ(RasterDriver().calls[0].argument, 1);
    RasterDriver().refused = {kStandardRasterShowRaster};
    EXPECT_EQ(RasterShowRaster(m_a, window, 0), nullptr);
    ResourcesFreeEntry(first);
    ResourcesFreeEntry(second);
}

}  // namespace
}  // namespace ox::test
