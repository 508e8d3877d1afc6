// The animation module's free lists and message payload table.

#include <cstring>
#include <utility>
#include <vector>

#include "engine/anim2d/animation2d_payloads.h"
#include "engine/anim2d/tests/animation2d_player_fixture.h"
#include "engine/core/engine_instance.h"
#include "engine/core/free_list.h"

namespace ox::test {

namespace {

// User messages carry four extra bytes: their a times 1000, which reading collects.
std::uint32_t payloadSize = 4;
// The callbacks are registered as plain functions without state of their own, so the test steers
// them through these globals and has to set them back after changing them.
bool acceptPayloads = true;
std::vector<std::int32_t> payloadsRead;

// Asked both when a message is written and when it is read, which lets the test write with one
// size and read with another.
std::uint32_t UserPayloadSize(const Animation2D*, const Animation2DMessage*)
{
    return payloadSize;
}

// Copies out of a four-byte value, so the payload size must be 4 whenever something is written.
bool WriteUserPayload(const Animation2D*, const Animation2DMessage* message, std::uint8_t* bytes, std::uint32_t size)
{
    const std::int32_t value = message->a * 1000;
    std::memcpy(bytes, &value, size);
    return true;
}

// The value has room for four bytes only. The oversized case relies on the animation reader
// refusing the payload before it calls this.
bool ReadUserPayload(Animation2D*, Animation2DMessage*, const std::uint8_t* bytes, std::uint32_t size)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes, size);
    payloadsRead.push_back(value);
    return acceptPayloads;
}

}  // namespace

// Closes the module, reopens it with other list sizes and watches the allocations made while
// reading, to show which list the animation and its keyframes come from.
TEST_F(Animation2DPlayerTest, AnimationsAndKeyframesComeFromTheModulesFreeLists)
{
    // A block without entries and a negative reserve are both refused.
    EXPECT_EQ(Animation2DSetFreeListParams(0, 1), 0);
    EXPECT_EQ(Animation2DSetFreeListParams(1, -1), 0);
    // One entry a block and none reserved: the lists the module makes on its next open have those sizes.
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

    // Every entry taken from a free list while reading, with the list it came from.
    static std::vector<std::pair<const FreeList*, const void*>> taken;
    // Static, as is the list above, so the lambda can use them without a capture; only a lambda
    // without captures converts to the plain function pointer the engine holds.
    static void* (*pooled)(FreeList*, MemoryHint) = nullptr;
    taken.clear();
    pooled = engineInstance->freeListAlloc;
    engineInstance->freeListAlloc = [](FreeList* list, MemoryHint hint) {
        // The real allocator still does the work; the hook only notes the list and the entry it
        // gave.
        void* entry = pooled(list, hint);
        taken.emplace_back(list, entry);
        return entry;
    };
    m_animation = Read(bytes);
    Animation2DKeyframe* keyframe = Animation2DKeyframeCreate(1);
    // Put back before the first assertion that could leave the test, so the hook cannot stay in
    // place for later tests.
    engineInstance->freeListAlloc = pooled;
    ASSERT_NE(m_animation, nullptr);
    ASSERT_NE(keyframe, nullptr);
    const auto origin = [](const void* entry) -> const FreeList* {
        for (const auto& [list, given] : taken) {
            if (given == entry) {
                return list;
            }
        }
        return nullptr;
    };
    for (const void* entry : {static_cast<const void*>(m_animation), static_cast<const void*>(keyframe),
                              static_cast<const void*>(m_animation->subs[1].track.entries[0].keyframe)}) {
        const FreeList* list = origin(entry);
        ASSERT_NE(list, nullptr) << "not taken from a free list";
        // One entry a block is the size set before the module was reopened, so the new lists took
        // it up.
        EXPECT_EQ(list->entriesPerBlock, 1u);
    }
    // At least, not exactly: a free list may round its entries up for alignment.
    EXPECT_GE(origin(m_animation)->entrySize, sizeof(Animation2D));
    EXPECT_GE(origin(keyframe)->entrySize, sizeof(Animation2DKeyframe));
    Animation2DKeyframeDestroy(keyframe);
    Animation2D* second = Read(bytes);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Write(second), bytes);
    Animation2DDestroy(second);
    // The sizes outlast this test and apply from the next open, so the single-entry lists are not
    // left to the tests that follow.
    EXPECT_EQ(Animation2DSetFreeListParams(20, 1), 1);
}

TEST_F(Animation2DPlayerTest, MessagePayloadsTravelWithTheirMessagesAndStayWithinTheChunk)
{
    const Bytes plain = Write(m_animation);
    // The valid types run from 0 to one below the type count, so both ends are tried just outside
    // the range.
    EXPECT_EQ(Animation2DSetMessageSizeCallback(kMessage2DTypeCount, &UserPayloadSize), 0);
    EXPECT_EQ(Animation2DSetMessageReadCallback(-1, &ReadUserPayload), 0);
    ASSERT_EQ(Animation2DSetMessageSizeCallback(kMessage2DUser, &UserPayloadSize), 1);
    ASSERT_EQ(Animation2DSetMessageReadCallback(kMessage2DUser, &ReadUserPayload), 1);
    ASSERT_EQ(Animation2DSetMessageWriteCallback(kMessage2DUser, &WriteUserPayload), 1);
    // The fixture's four lists each hold one user message naming label 3.
    const Bytes carried = Write(m_animation);
    // Four messages with four bytes each make the file 16 bytes longer; the next check shows that
    // the size function counts them too, besides the 12-byte chunk header.
    EXPECT_EQ(carried.size(), plain.size() + 4 * 4);
    EXPECT_EQ(carried.size(), 12 + Animation2DStreamGetSize(m_animation));
    payloadsRead.clear();
    Animation2D* read = Read(carried);
    ASSERT_NE(read, nullptr);
    // Label 3 gives 3 * 1000 = 3000, once for each of the four messages.
    EXPECT_EQ(payloadsRead, std::vector<std::int32_t>(4, kClickedLabel * 1000));
    EXPECT_EQ(Write(read), carried);
    Animation2DDestroy(read);

    const struct {
        const char* why;
        std::uint32_t size;
        bool accept;
    } refusals[] = {{"a payload longer than the chunk", 0x7FFFFFFF, true}, {"a payload its reader refuses", 4, false}};
    // The bytes stay the same valid file; only the callbacks' answers change, so the refusal comes
    // from the payload and not from damaged data.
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
    // The plain file has no payload bytes. Had the callbacks survived closing, the reader would
    // expect four more bytes after each user message.
    m_animation = Read(plain);
    ASSERT_NE(m_animation, nullptr);
    EXPECT_EQ(Write(m_animation), plain);
}

}  // namespace ox::test
