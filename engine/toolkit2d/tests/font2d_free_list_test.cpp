#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"
#include "engine/toolkit2d/toolkit2d.h"

namespace ox::test {

TEST_F(Toolkit2DTest, FontsAndCacheEntriesTakeTheFreeListSizesSetBeforeOpening)
{
    const struct {
        std::int32_t (*set)(std::int32_t, std::int32_t);
        std::int32_t defaultEntries;
    } lists[] = {{&Font2DSetFreeListParams, 8}, {&Font2DSetCacheFreeListParams, 16}};
    for (const auto& list : lists) {
        EXPECT_EQ(list.set(0, 1), 0);
        EXPECT_EQ(list.set(1, -1), 0);
        // One entry a block and none reserved: every font and entry below takes a block of its own.
        EXPECT_EQ(list.set(1, 0), 1);
    }
    Toolkit2DClose();
    ASSERT_EQ(Toolkit2DOpen(m_camera), 1);
    const char* const names[] = {"first", "second", "third"};
    for (const char* name : names) {
        Font2D* font = Font2DCreate();
        ASSERT_NE(font, nullptr);
        ASSERT_NE(Font2DCacheAdd(font, name), nullptr);
    }
    for (const char* name : names) {
        EXPECT_NE(Font2DCacheFind(name), nullptr) << name;
    }
    Font2D* second = Font2DCacheFind("second");
    EXPECT_EQ(Font2DCacheRemove(second), 1);
    EXPECT_EQ(Font2DCacheFind("second"), nullptr);
    EXPECT_EQ(Font2DDestroy(second), 1);
    // Closing destroys the cached fonts that remain and their entries with their lists.
    Toolkit2DClose();
    for (const auto& list : lists) {
        EXPECT_EQ(list.set(list.defaultEntries, 1), 1);
    }
    ASSERT_EQ(Toolkit2DOpen(m_camera), 1);
}

}  // namespace ox::test
