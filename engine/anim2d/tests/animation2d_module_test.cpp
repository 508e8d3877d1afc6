// The animation module's free lists and message payload table.

#include <cstring>

#include "engine/anim2d/animation2d_payloads.h"
#include "engine/anim2d/tests/animation2d_player_fixture.h"

namespace ox::test {

namespace {

// User messages carry four extra bytes: their a times 1000, which reading collects.
std::uint32_t payloadSize = 4;
bool acceptPayloads = true;
std::vector<std::int32_t> payloadsRead;

std::uint32_t UserPayloadSize(const Animation2D*, const Animation2DMessage*)
{
    return payloadSize;
}

bool WriteUserPayload(const Animation2D*, const Animation2DMessage* message, std::uint8_t* bytes, std::uint32_t size)
{
    const std::int32_t value = message->a * 1000;
    std::memcpy(bytes, &value, size);
    return true;
}

bool ReadUserPayload(Animation2D*, Animation2DMessage*, const std::uint8_t* bytes, std::uint32_t size)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes, size);
    payloadsRead.push_back(value);
    return acceptPayloads;
}

}  // namespace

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

TEST_F(Animation2DPlayerTest, MessagePayloadsTravelWithTheirMessagesAndStayWithinTheChunk)
{
    const Bytes plain = Write(m_animation);
    EXPECT_EQ(Animation2DSetMessageSizeCallback(kMessage2DTypeCount, &UserPayloadSize), 0);
    EXPECT_EQ(Animation2DSetMessageReadCallback(-1, &ReadUserPayload), 0);
    ASSERT_EQ(Animation2DSetMessageSizeCallback(kMessage2DUser, &UserPayloadSize), 1);
    ASSERT_EQ(Animation2DSetMessageReadCallback(kMessage2DUser, &ReadUserPayload), 1);
    ASSERT_EQ(Animation2DSetMessageWriteCallback(kMessage2DUser, &WriteUserPayload), 1);
    // The fixture's four lists each hold one user message naming label 3.
    const Bytes carried = Write(m_animation);
    EXPECT_EQ(carried.size(), plain.size() + 4 * 4);
    EXPECT_EQ(carried.size(), 12 + Animation2DStreamGetSize(m_animation));
    payloadsRead.clear();
    Animation2D* read = Read(carried);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(payloadsRead, std::vector<std::int32_t>(4, kClickedLabel * 1000));
    EXPECT_EQ(Write(read), carried);
    Animation2DDestroy(read);

    const struct {
        const char* why;
        std::uint32_t size;
        bool accept;
    } refusals[] = {{"a payload longer than the chunk", 0x7FFFFFFF, true}, {"a payload its reader refuses", 4, false}};
    for (const auto& refusal : refusals) {
        payloadSize = refusal.size;
        acceptPayloads = refusal.accept;
        EXPECT_EQ(Read(carried), nullptr) << refusal.why;
    }
    payloadSize = 4;
    acceptPayloads = true;
    // Closing the module restores the table: no type has a payload again.
    Animation2DDestroy(m_animation);
    Animation2DClose();
    ASSERT_EQ(Animation2DOpen(), 1);
    m_animation = Read(plain);
    ASSERT_NE(m_animation, nullptr);
    EXPECT_EQ(Write(m_animation), plain);
}

}  // namespace ox::test
