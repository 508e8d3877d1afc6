// The animation module's free lists and message payload table.

#include "engine/anim2d/tests/animation2d_player_fixture.h"

namespace ox::test {

TEST_F(Animation2DPlayerTest, AnimationsAndKeyframesComeFromTheModulesFreeLists)
{
    EXPECT_EQ(Animation2DSetFreeListParams(0, 1), 0);
    EXPECT_EQ(Animation2DSetFreeListParams(1, -1), 0);
    // One entry a block and none reserved: every animation and keyframe takes a block of its own.
    ASSERT_EQ(Animation2DSetFreeListParams(1, 0), 1);
    const Bytes bytes = Write(m_animation);
    Animation2DDestroy(m_animation);
    m_animation = nullptr;
    Animation2DClose();
    // Nothing is made while the module is closed.
    EXPECT_EQ(Animation2DCreate(), nullptr);
    EXPECT_EQ(Animation2DKeyframeCreate(1), nullptr);
    EXPECT_NE(TakeError().code, kErrorNone);
    ASSERT_EQ(Animation2DOpen(), 1);
    m_animation = Read(bytes);
    ASSERT_NE(m_animation, nullptr);
    Animation2D* second = Read(bytes);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Write(second), bytes);
    Animation2DDestroy(second);
    EXPECT_EQ(Animation2DSetFreeListParams(20, 1), 1);
}

}  // namespace ox::test
