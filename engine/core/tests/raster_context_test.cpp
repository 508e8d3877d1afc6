#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/error.h"
#include "engine/core/raster_context.h"
#include "engine/core/resources_next_frame_stand_in.h"
#include "engine/core/standard_functions.h"
#include "raster_driver_fixture.h"

namespace ox::test {
namespace {

constexpr std::int32_t kTexture8888 = kRasterTypeTexture | 0x0500;

class RasterContextTest : public RasterDriverTest {
protected:
    void SetUp() override
    {
        RasterDriverTest::SetUp();
        a_ = RasterCreate(8, 8, 0, kTexture8888);
        b_ = RasterCreate(8, 8, 0, kTexture8888);
        ASSERT_NE(a_, nullptr);
        ASSERT_NE(b_, nullptr);
        RasterDriver().calls.clear();
    }

    void TearDown() override
    {
        RasterDestroy(a_);
        RasterDestroy(b_);
        RasterDriverTest::TearDown();
    }

    static std::uint32_t WordAt(Raster* raster, std::int32_t x, std::int32_t y)
    {
        std::uint32_t word = 0;
        std::memcpy(&word, SurfaceOf(raster)->levels[0].data() + (y * raster->width + x) * 4, sizeof word);
        return word;
    }

    Raster* a_ = nullptr;
    Raster* b_ = nullptr;
};

TEST_F(RasterContextTest, PopReturnsTheTopAndRetargetsTheDriverAtTheOneBelow)
{
    Raster* bottom = RasterGetCurrentContext();
    EXPECT_EQ(bottom->flags, kRasterFlagDontAllocate);
    ASSERT_EQ(RasterPushContext(a_), a_);
    ASSERT_EQ(RasterPushContext(b_), b_);
    EXPECT_EQ(RasterDriver().context, b_);

    EXPECT_EQ(RasterPopContext(), b_);
    EXPECT_EQ(RasterGetCurrentContext(), a_);
    EXPECT_EQ(RasterDriver().context, a_);
    EXPECT_EQ(RasterPopContext(), a_);
    EXPECT_EQ(RasterGetCurrentContext(), bottom);
    EXPECT_EQ(RasterDriver().context, bottom);

    EXPECT_EQ(RasterPopContext(), nullptr);
    EXPECT_EQ(TakeError().code, kErrorNoRasterContext);
    EXPECT_EQ(RasterGetCurrentContext(), bottom);
}

TEST_F(RasterContextTest, NineRastersCanBePushedAndARefusedPushChangesNothing)
{
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(RasterPushContext(i % 2 == 0 ? a_ : b_), i % 2 == 0 ? a_ : b_);
    }
    EXPECT_EQ(RasterPushContext(b_), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidValue);
    EXPECT_EQ(RasterGetCurrentContext(), a_);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NE(RasterPopContext(), nullptr);
    }

    RasterDriver().refused = {kStandardSetRasterContext};
    EXPECT_EQ(RasterPushContext(a_), nullptr);
    EXPECT_EQ(RasterGetCurrentContext(), &RasterModuleData()->bottomRaster);
}

TEST_F(RasterContextTest, DrawingWithNothingPushedIsRefusedWithNoRasterContext)
{
    const RasterRect rect{0, 0, 2, 2};
    EXPECT_EQ(RasterClear(1), 0);
    EXPECT_EQ(TakeError().code, kErrorNoRasterContext);
    EXPECT_EQ(RasterClearRect(&rect, 1), 0);
    EXPECT_EQ(TakeError().code, kErrorNoRasterContext);
    EXPECT_EQ(RasterRender(a_, 0, 0), nullptr);
    EXPECT_EQ(TakeError().code, kErrorNoRasterContext);
    EXPECT_EQ(RasterRenderScaled(a_, &rect), nullptr);
    EXPECT_EQ(TakeError().code, kErrorNoRasterContext);
    EXPECT_TRUE(RasterDriver().calls.empty());
}

TEST_F(RasterContextTest, ClearsFillTheCurrentContext)
{
    ASSERT_EQ(RasterPushContext(a_), a_);
    EXPECT_EQ(RasterClear(0x11223344), 1);
    EXPECT_EQ(RasterDriver().calls.back().argument, 0x11223344);
    const RasterRect rect{2, 3, 2, 1};
    EXPECT_EQ(RasterClearRect(&rect, 0x55), 1);
    EXPECT_EQ(WordAt(a_, 1, 3), 0x11223344U);
    EXPECT_EQ(WordAt(a_, 2, 3), 0x55U);
    EXPECT_EQ(WordAt(a_, 3, 3), 0x55U);
    EXPECT_EQ(WordAt(a_, 4, 3), 0x11223344U);

    RasterDriver().refused = {kStandardRasterClear};
    EXPECT_EQ(RasterClear(0), 0);
}

TEST_F(RasterContextTest, ClearOfASubRasterContextStaysInsideItsRectangle)
{
    Raster* view = RasterCreate(0, 0, 0, kRasterFlagDontAllocate);
    const RasterRect inside{4, 4, 2, 2};
    ASSERT_EQ(RasterSubRaster(view, a_, &inside), view);
    ASSERT_EQ(RasterPushContext(view), view);
    EXPECT_EQ(RasterClear(7), 1);
    EXPECT_EQ(WordAt(a_, 4, 4), 7U);
    EXPECT_EQ(WordAt(a_, 5, 5), 7U);
    EXPECT_EQ(WordAt(a_, 3, 4), 0U);
    EXPECT_EQ(WordAt(a_, 6, 5), 0U);
    RasterPopContext();
    RasterDestroy(view);
}

TEST_F(RasterContextTest, RenderCallsHandTheRasterAndPlaceToTheDriver)
{
    ASSERT_EQ(RasterPushContext(a_), a_);
    RasterDriver().calls.clear();
    EXPECT_EQ(RasterRender(b_, 3, 4), b_);
    EXPECT_EQ(RasterRenderFast(b_, 5, 6), b_);
    const RasterRect rect{1, 2, 30, 40};
    EXPECT_EQ(RasterRenderScaled(b_, &rect), b_);
    EXPECT_EQ(RasterDriver().Slots(), (std::vector<std::int32_t>{kStandardRasterRender, kStandardRasterRenderFast,
                                                                 kStandardRasterRenderScaled}));
    for (const DriverCall& call : RasterDriver().calls) {
        EXPECT_EQ(call.first, b_);
    }
    RasterDriver().refused = {kStandardRasterRender};
    EXPECT_EQ(RasterRender(b_, 0, 0), nullptr);
}

TEST_F(RasterContextTest, ShowRasterAdvancesTheResourcesFrameThenPresents)
{
    const std::int32_t frames = ResourcesNextFrameCount();
    void* window = reinterpret_cast<void*>(0x77);
    EXPECT_EQ(RasterShowRaster(a_, window, 1), a_);
    EXPECT_EQ(ResourcesNextFrameCount(), frames + 1);
    ASSERT_EQ(RasterDriver().calls.size(), 1U);
    EXPECT_EQ(RasterDriver().calls[0].slot, kStandardRasterShowRaster);
    EXPECT_EQ(RasterDriver().calls[0].second, window);
    EXPECT_EQ(RasterDriver().calls[0].argument, 1);
    RasterDriver().refused = {kStandardRasterShowRaster};
    EXPECT_EQ(RasterShowRaster(a_, window, 0), nullptr);
}

}  // namespace
}  // namespace ox::test
