/*
 * Checks that debug lines reach the installed sink with endpoints intact and colour packed as
 * ARGB. A recording sink appends each line to one shared list, which the test clears first because
 * it outlives the test.
 */
#include "physics/debug_lines.h"

#include <gtest/gtest.h>

#include <vector>

namespace gd {
namespace {

struct SLine {
    Vec3 from, to;
    std::uint32_t argb;
};

std::vector<SLine>& Recorded()
{
    static std::vector<SLine> lines;
    return lines;
}

void Record(const Vec3& from, const Vec3& to, std::uint32_t argb)
{
    Recorded().push_back({from, to, argb});
}

TEST(DebugLines, GoToTheInstalledSinkWithTheirColourPackedARGB)
{
    Recorded().clear();
    const DebugLineSink engine = SetDebugLineSink(&Record);
    DrawLine3D(Vec3(1, 2, 3), Vec3(4, 5, 6));
    DrawColouredLine3D(Vec3(), Vec3(0, 1, 0), SgdRGBA(0x12, 0x34, 0x56, 0x78));
    ASSERT_EQ(Recorded().size(), 2u);
    EXPECT_EQ(Recorded()[0].argb, 0xFFFFFFFFu);
    EXPECT_EQ(Recorded()[0].from.z, 3.0f);
    EXPECT_EQ(Recorded()[0].to.x, 4.0f);
    // The arguments are red, green, blue, alpha; alpha 0x78 moves to the top byte.
    EXPECT_EQ(Recorded()[1].argb, 0x78123456u);
    EXPECT_EQ(Recorded()[1].to.y, 1.0f);

    EXPECT_EQ(SetDebugLineSink(nullptr), &Record);
    DrawLine3D(Vec3(), Vec3(1, 1, 1));
    EXPECT_EQ(Recorded().size(), 2u) << "null puts the engine's drawing back";
    // Getting the first sink back here proves that null had reinstalled it.
    EXPECT_EQ(SetDebugLineSink(engine), engine);
}

}  // namespace
}  // namespace gd
