/*
 * Checks stream round trips, the refusal of damaged streams, and how time, messages and button
 * input drive an animation. Stream tests spoil a built animation before writing it, or patch bytes
 * already written, then expect a null read and take the recorded error. Player tests that need the
 * settled state of a loaded animation call Reload first. Posted messages wait in a queue until
 * processed, except default-target ones, which act at posting. Handlers capture nothing, so what
 * they record lives in globals or statics.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim2d/animation2d.h"
#include "engine/anim2d/animation2d_ids.h"
#include "engine/anim2d/tests/animation2d_player_fixture.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox::test {

namespace {

// Filled by KeepUserMessages, which has no other place to put its results. A test must clear it
// before each step it wants to look at alone.
std::vector<Animation2DMessage> userMessages;

Animation2DMessage* KeepUserMessages(Animation2D* animation, Animation2DMessage* message)
{
    if (message->type == kMessage2DUser) {
        userMessages.push_back(*message);
    }
    // The default handler still has to run, or button events would be recorded without their
    // normal effect. Its result is passed on because null stops the processing run.
    return Animation2DDefaultMessageHandler(animation, message);
}

// Finds three int32 words in a row; the offset of the first.
std::size_t FindWords(const Bytes& bytes, std::int32_t a, std::int32_t b, std::int32_t c)
{
    const std::int32_t words[3] = {a, b, c};
    // Moves one byte at a time, as a match need not be aligned. No match gives bytes.size(), which
    // callers must test for before patching.
    for (std::size_t at = 0; at + 12 <= bytes.size(); ++at) {
        if (std::memcmp(bytes.data() + at, words, 12) == 0) {
            return at;
        }
    }
    return bytes.size();
}

}  // namespace

TEST_F(Animation2DPlayerTest, WrittenAnimationReadsBackSettledAndRewritesByteIdentically)
{
    const Bytes bytes = Write(m_animation);
    ASSERT_FALSE(bytes.empty());
    // The size call leaves out the 12-byte chunk header that the writer puts in front.
    EXPECT_EQ(bytes.size(), 12 + Animation2DStreamGetSize(m_animation));
    Animation2D* read = Read(bytes);
    ASSERT_NE(read, nullptr);
    // Comparing bytes covers every stored field at once, including those the checks below do not
    // look at.
    EXPECT_EQ(Write(read), bytes);
    std::int32_t index = -1;
    ASSERT_NE(Animation2DLabelFind(read, kLabel2DObject, "/Panel/", &index), nullptr);
    EXPECT_EQ(index, kPanelLabel);
    EXPECT_EQ(Animation2DGetBoundingBox(read)[2], 1024.0f);
    // Every sub-animation's object but the scene starts hidden, tracks on their first keyframe, and
    // buttons show their idle look only.
    Object2D* panel = Object2DGetChild(read->scene, 0);
    EXPECT_FALSE(Object2DIsVisible(panel));
    Object2D* button = Object2DGetChild(panel, 0);
    EXPECT_TRUE(Object2DIsVisible(Object2DGetChild(button, 1)));
    EXPECT_FALSE(Object2DIsVisible(Object2DGetChild(button, 2)));
    EXPECT_FALSE(Object2DIsVisible(Object2DGetChild(button, 3)));
    for (std::int32_t i = 0; i < read->subCount; ++i) {
        EXPECT_EQ(Animation2DTrackGetCurrentIndex(&read->subs[i].track), 0);
        // The flag must still be set after a read, so that the first update applies keyframe 0
        // even though no boundary has been crossed.
        EXPECT_NE(read->subs[i].flags & kSubAnimation2DFrameChanged, 0u);
    }
    EXPECT_EQ(read->current, -1);
    Animation2DDestroy(read);
}

// With no scene, labels, lists or sub-animations added, the reader meets only empty parts and must
// not take them for damage.
TEST_F(Animation2DPlayerTest, EmptyAnimationRewritesByteIdentically)
{
    Animation2D* empty = Animation2DCreate();
    const Bytes bytes = Write(empty);
    Animation2DDestroy(empty);
    ASSERT_FALSE(bytes.empty());
    Animation2D* read = Read(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Write(read), bytes);
    Animation2DDestroy(read);
}

TEST_F(Animation2DPlayerTest, FilesThatLieAreRefused)
{
    struct Case {
        const char* name;
        void (*spoil)(Animation2D* animation);
    };
    // Each case breaks one index and leaves the rest whole, so a refusal can only come from that
    // index. Most use the first value out of range: the panel has children 0 to 2, so child 3 is
    // refused, and with one button, button 1 is. Frame label 0 exists but is an object label.
    // Parent 1 makes sub-animation 1 its own parent, while a parent must come earlier in the list.
    const Case cases[] = {
        {"message type past the payload table", [](Animation2D* a) { a->messages[0].type = kMessage2DTypeCount; }},
        {"list start past the messages", [](Animation2D* a) { a->listStarts[1] = a->messageCount; }},
        {"button slot naming no list", [](Animation2D* a) { a->buttons[0].slots[4] = a->listCount; }},
        {"frame button past the buttons", [](Animation2D* a) { a->subs[1].frames.entries[0].buttons[0] = 1; }},
        {"frame label that is no frame label", [](Animation2D* a) { a->subs[1].frames.entries[1].label = 0; }},
        {"frame message list past the lists", [](Animation2D* a) { a->subs[1].frames.entries[2].messageList = 9; }},
        {"parent read later", [](Animation2D* a) { a->subs[1].parent = 1; }},
        {"child past its parent's", [](Animation2D* a) { a->subs[1].child = 1 + 0 * a->subCount + 5; }},
        {"keyframe child past the bound children",
         [](Animation2D* a) { a->subs[1].track.entries[0].keyframe->records[0].child = 3; }},
        {"pair child past the bound children",
         [](Animation2D* a) { a->subs[1].track.entries[1].keyframe->records[2].pair[1] = 3; }},
    };
    for (const Case& c : cases) {
        Animation2D* animation = MakeAnimation();
        c.spoil(animation);
        // The writer does not check the indices, so the spoiled value reaches the bytes and it is
        // the reader that has to refuse it.
        const Bytes bytes = Write(animation);
        Animation2DDestroy(animation);
        ASSERT_FALSE(bytes.empty()) << c.name;
        EXPECT_EQ(Read(bytes), nullptr) << c.name;
        // Taking the error clears it, so that one case's failure is not seen by the next.
        TakeError();
    }
    const Bytes good = Write(m_animation);
    struct Patch {
        const char* name;
        std::size_t at;
        std::int32_t value;
    };
    // The button part is found by its content: the button count 1 is the first of the three words
    // and the slots per button the last. The assertion below stops the test if the layout no
    // longer has them in a row.
    const std::size_t buttonHeader = FindWords(good, 1, 4, kButton2DSlots);
    ASSERT_LT(buttonHeader, good.size());
    // The counts are chosen to be large enough to upset 32-bit size sums: 0x40000000 entries of 4
    // bytes make 2 to the power 32, which wraps to 0. A reader must therefore compare the count
    // with the bytes left before it multiplies or allocates. The label count stands at byte 32,
    // counted from the start of the stream with its 12-byte header.
    const Patch patches[] = {
        {"33 slots a button", buttonHeader + 8, kButton2DSlots + 1},
        {"button count past the chunk", buttonHeader, 0x01000000},
        {"label count past the chunk", 12 + 4 + 16, 0x40000000},
    };
    for (const Patch& p : patches) {
        Bytes bytes = good;
        // Copied bytewise because the offset may be unaligned for an int32.
        std::memcpy(bytes.data() + p.at, &p.value, 4);
        EXPECT_EQ(Read(bytes), nullptr) << p.name;
        TakeError();
    }
    // The track chunk of a sub-animation must be a track chunk.
    Bytes bytes = good;
    const std::uint32_t trackType = kChunkAnimation2DTrack;
    const std::uint32_t keyframeType = kChunkAnimation2DKeyframe;
    // Only the first match is changed. The chunk's size and contents stay valid, so the type word
    // alone must cause the refusal.
    for (std::size_t at = 0; at + 4 <= bytes.size(); ++at) {
        if (std::memcmp(bytes.data() + at, &trackType, 4) == 0) {
            std::memcpy(bytes.data() + at, &keyframeType, 4);
            break;
        }
    }
    EXPECT_EQ(Read(bytes), nullptr) << "track chunk of another type";
    TakeError();
    // Every prefix is refused without a crash.
    for (std::size_t length = 0; length < good.size(); length += 7) {
        // Lengths go up by 7, an odd step, so the cuts 0, 7, 14, 21 and so on fall at all four
        // positions within a 4-byte word.
        EXPECT_EQ(Read(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length))), nullptr) << length;
        TakeError();
    }
}

TEST_F(Animation2DPlayerTest, SceneBytesOtherThanTheSceneChunkAreRefused)
{
    const Bytes good = Write(m_animation);
    // The scene's length word stands just before the scene chunk, whose header it counts.
    std::size_t scene = 0;
    // Starts at 16 so that the 12-byte outer header and at least the 4-byte length word lie before
    // the candidate. Zero means not found yet, which no real match can be.
    for (std::size_t at = 16; at + 8 <= good.size() && scene == 0; ++at) {
        std::uint32_t words[2];
        std::int32_t length = 0;
        std::memcpy(words, good.data() + at, 8);
        std::memcpy(&length, good.data() + at - 4, 4);
        // The type word alone could turn up by chance, so the length word before it must also
        // equal the chunk's size plus its 12-byte header. The sum is made in 64 bits so that a
        // huge stray size cannot wrap into a match.
        scene = words[0] == kChunkScene2D && std::int64_t{words[1]} + 12 == length ? at : 0;
    }
    ASSERT_NE(scene, 0u);
    std::uint32_t sceneSize = 0;
    std::memcpy(&sceneSize, good.data() + scene + 4, 4);
    // Four zero bytes put after the scene chunk (or not), and the words that count them grown.
    struct Case {
        const char* name;
        bool fourBytesAfterScene;
        std::int32_t sceneLength;
        std::int32_t sceneChunkSize;
        std::int32_t outerChunkSize;
        bool reads;
    };
    // Three words count the scene: the length before it, its own chunk size and the outer chunk
    // size. In the first case the part grows by 4 while the chunk inside does not, leaving 4 bytes
    // over. In the third the chunk claims 4 bytes more than its part. In the last only the outer
    // chunk grows, and such bytes at the very end are accepted.
    const Case cases[] = {
        {"trailing bytes after the scene chunk", true, 4, 0, 4, false},
        {"scene bytes missing", false, -4, 0, 0, false},
        {"a scene chunk longer than its part", true, 0, 4, 4, false},
        {"bytes the outer chunk alone counts, after everything", false, 0, 0, 4, true},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        if (c.fourBytesAfterScene) {
            // The insertion point lies behind all three words patched below, so their offsets
            // still hold.
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(scene + 12 + sceneSize), 4, 0);
        } else if (c.outerChunkSize != 0) {
            bytes.insert(bytes.end(), 4, 0);
        }
        // The pairs are the offset of a word and what to add to it. The offset 4 is spelled as
        // std::size_t so that all three pairs have one type, which the braced list needs.
        for (const auto& [at, delta] : {std::pair{scene - 4, c.sceneLength}, std::pair{scene + 4, c.sceneChunkSize},
                                        std::pair{std::size_t{4}, c.outerChunkSize}}) {
            std::int32_t word = 0;
            std::memcpy(&word, bytes.data() + at, 4);
            word += delta;
            std::memcpy(bytes.data() + at, &word, 4);
        }
        Animation2D* read = Read(bytes);
        EXPECT_EQ(read != nullptr, c.reads) << c.name;
        // An error must be recorded exactly when the read is refused; a successful read must leave
        // none.
        EXPECT_EQ(TakeError().code != kErrorNone, !c.reads) << c.name;
        // In the refused cases read is null here, so the destroy call has to accept null.
        Animation2DDestroy(read);
    }
}

namespace {

// A caller's stream over bytes, which cannot tell how many are left.
struct CustomSource {
    // Borrowed, so the vector must outlive the source. The position at never passes its size,
    // which keeps the subtractions below from wrapping.
    const Bytes* bytes;
    std::size_t at;

    static std::uint32_t Read(void* data, void* buffer, std::uint32_t length)
    {
        auto* source = static_cast<CustomSource*>(data);
        // Near the end it hands over fewer bytes than asked for and returns that count, which is
        // how the reader learns that the data has run out.
        const std::size_t count = std::min<std::size_t>(length, source->bytes->size() - source->at);
        std::memcpy(buffer, source->bytes->data() + source->at, count);
        source->at += count;
        return static_cast<std::uint32_t>(count);
    }
    static int Skip(void* data, std::uint32_t length)
    {
        auto* source = static_cast<CustomSource*>(data);
        // Compares with the bytes left rather than adding length to the position, as that sum
        // could overflow. A skip that is too long moves to the end and reports 0.
        const bool whole = length <= source->bytes->size() - source->at;
        source->at = whole ? source->at + length : source->bytes->size();
        return whole ? 1 : 0;
    }
};

Animation2D* ReadThroughCustomStream(const Bytes& bytes)
{
    CustomSource source{&bytes, 0};
    StreamCustom custom{nullptr, &CustomSource::Read, nullptr, &CustomSource::Skip, &source};
    Stream* stream = StreamOpen(kStreamTypeCustom, kStreamAccessRead, &custom);
    Animation2D* read = Animation2DStreamRead(nullptr, stream);
    // Closed whether or not the read succeeded, and before source and custom go out of scope,
    // because the stream points at them.
    StreamClose(stream, nullptr);
    return read;
}

}  // namespace

TEST_F(Animation2DPlayerTest, AStreamOfUnknownLengthReadsAsMemoryDoesAndItsLiesAreRefused)
{
    // Labels long enough that the chunk takes more than one of the reader's pieces.
    for (int i = 0; i < 400; ++i) {
        // 400 names of 200 letters make 80000 bytes, above the 78643 asked for below. The letter
        // changes from one label to the next, so a piece put in the wrong place would show in the
        // rewritten bytes.
        Animation2DLabelAdd(m_animation, kLabel2DMessage, std::string(200, static_cast<char>('a' + i % 26)).c_str(), i,
                            nullptr);
    }
    const Bytes bytes = Write(m_animation);
    ASSERT_GT(bytes.size(), 64u * 1024u * 1.2);
    Animation2D* read = ReadThroughCustomStream(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Write(read), bytes);
    Animation2DDestroy(read);
    // The first size is just one byte more than the 12-byte header leaves, the second the largest
    // int32. This stream cannot say how much is left, so the reader finds out only when the data
    // ends, and must not allocate the whole claimed size on trust.
    for (const std::int32_t size : {static_cast<std::int32_t>(bytes.size() - 12 + 1), 0x7FFFFFFF}) {
        Bytes lying = bytes;
        std::memcpy(lying.data() + 4, &size, 4);
        EXPECT_EQ(ReadThroughCustomStream(lying), nullptr) << size;
        EXPECT_NE(TakeError().code, kErrorNone) << size;
    }
}

TEST_F(Animation2DPlayerTest, TimeCrossesEveryBoundaryAndLoopsAtTheEnd)
{
    Reload();
    Animation2DAddTime(m_animation, 0.0001f);
    // A step this small is dropped, not saved up: otherwise the 0.3 expected at the end would be
    // 0.3001.
    EXPECT_EQ(Animation2DTrackGetTime(&m_animation->subs[0].track), 0.0f);
    // The first pass shows the panel (the scene's keyframe 0) and clears the frame-changed flags.
    Animation2DAddTime(m_animation, 0.25f);
    Animation2DUpdate(m_animation);
    EXPECT_TRUE(Object2DIsVisible(Panel()));
    Animation2DAddTime(m_animation, 0.5f);
    EXPECT_EQ(Animation2DTrackGetCurrentIndex(&m_animation->subs[0].track), 0);
    // The panel was hidden during the 0.25 s step, so its track counts only the 0.5 s since it was
    // shown. The scene's track stands at 0.75, short of its keyframe at 1 s.
    EXPECT_EQ(Animation2DTrackGetTime(&m_animation->subs[1].track), 0.5f);
    // The scene's track reaches its end at 1 s within this step: it restarts at keyframe 0 with the
    // rest of the step, and the panel's track is sent back and its object hidden.
    Animation2DAddTime(m_animation, 0.55f);
    EXPECT_EQ(Animation2DTrackGetCurrentIndex(&m_animation->subs[0].track), 0);
    // 0.25 + 0.5 + 0.55 is 1.3, so 0.3 is left after the end at 1 s.
    EXPECT_FLOAT_EQ(Animation2DTrackGetTime(&m_animation->subs[0].track), 0.3f);
    EXPECT_EQ(Animation2DTrackGetCurrentIndex(&m_animation->subs[1].track), 0);
    EXPECT_FALSE(Object2DIsVisible(Panel()));
}

TEST_F(Animation2DPlayerTest, TimeEndsOnKeyframesOutOfOrderAndLongSteps)
{
    Reload();
    // Keyframes filed out of time order: the frame length is negative.
    m_animation->subs[0].track.entries[1].time = -1.0f;
    // Rewinding and stepping by one sets the track on its first interval again, now with the
    // changed keyframe time.
    Animation2DTrackRewind(&m_animation->subs[0].track, &m_animation->subs[0].binding);
    Animation2DTrackStep(&m_animation->subs[0].track, &m_animation->subs[0].binding, 1);
    // What matters is that the call returns at all: a boundary lying behind the current time could
    // otherwise be crossed without end.
    EXPECT_NE(Animation2DAddTime(m_animation, 1.0f), nullptr);
    // A tiny frame and a day of time: the call ends after its cap of boundaries.
    m_animation->subs[0].track.entries[1].time = 1e-3f;
    Animation2DTrackRewind(&m_animation->subs[0].track, &m_animation->subs[0].binding);
    Animation2DTrackStep(&m_animation->subs[0].track, &m_animation->subs[0].binding, 1);
    // A day holds 86,400,000 frames of 0.001 s, far too many to walk one by one.
    EXPECT_NE(Animation2DAddTime(m_animation, 86400.0f), nullptr);
}

TEST_F(Animation2DPlayerTest, MessagesNamingNothingAreDropped)
{
    Reload();
    const std::int32_t before = Animation2DTrackGetCurrentIndex(&m_animation->subs[1].track);
    const Animation2DMessage bad[] = {
        {kMessage2DGoToFrame, kPanelLabel, 7, 0},           // no such keyframe
        {kMessage2DGoToLabel, kPanelLabel, kRootLabel, 0},  // not a frame label
        {kMessage2DGoToLabel, kPanelLabel, 99, 0},          // no such label
        {kMessage2DPostList, kPanelLabel, 99, 0},           // no such list
        {kMessage2DStop, 99, 0, 0},                         // no such label
        {kMessage2DStop, kClickedLabel, 0, 0},              // a label naming no sub-animation
        {kMessage2DButtonEvent, 99, kButtonId, 0x80},       // no such target
    };
    ASSERT_NE(Animation2DPostMessages(m_animation, bad, 7), nullptr);
    // A dropped message is not a failure, so the run goes on to the end and returns non-null.
    EXPECT_NE(Animation2DProcessMessages(m_animation), nullptr);
    EXPECT_EQ(Animation2DTrackGetCurrentIndex(&m_animation->subs[1].track), before);
    // The stop messages with unusable targets must not fall back to the scene.
    EXPECT_EQ(m_animation->subs[0].flags & kSubAnimation2DStopped, 0u);
    // A valid jump afterwards shows that the bad messages did not block the queue. Label 2 is a
    // frame label holding 1, so the panel moves to keyframe 1.
    const Animation2DMessage good = {kMessage2DGoToLabel, kPanelLabel, kSecondFrameLabel, 0};
    Animation2DPostMessages(m_animation, &good, 1);
    Animation2DProcessMessages(m_animation);
    EXPECT_EQ(Animation2DTrackGetCurrentIndex(&m_animation->subs[1].track), 1);
}

TEST_F(Animation2DPlayerTest, SetDefaultTargetAimsTheMessagesAfterItAndIsNeverQueued)
{
    // Sub-animation 0 is the scene, 1 the panel whose parent is 0. Label 1 holds 1, label 0 holds 0.
    struct Case {
        const char* what;
        std::vector<Animation2DMessage> targets;  // type-12 messages before a stop for the default target
        bool stopsScene;
        bool stopsPanel;
    };
    // In the second case the target is set to 0, then 1 is added, which gives the panel. In the
    // third it is set to 1, goes up to parent 0 and adds 0, which gives the scene. The last two
    // cases stop neither object, since a fresh animation has no default target and the bad message
    // sets none.
    const Case cases[] = {
        {"a -1 sets the number b", {{kMessage2DSetDefaultTarget, -1, -1, 1}}, false, true},
        {"a 0 adds the number b",
         {{kMessage2DSetDefaultTarget, -1, -1, 0}, {kMessage2DSetDefaultTarget, -1, 0, 1}},
         false,
         true},
        {"a 1 goes one parent up, then adds b",
         {{kMessage2DSetDefaultTarget, -1, -1, 1}, {kMessage2DSetDefaultTarget, -1, 1, 0}},
         true,
         false},
        {"with a target field, b names the label holding the number",
         {{kMessage2DSetDefaultTarget, kRootLabel, -1, kPanelLabel}},
         false,
         true},
        {"a label past the last leaves the target as it was",
         {{kMessage2DSetDefaultTarget, kRootLabel, -1, 99}},
         false,
         false},
        {"an a below -1 leaves the target as it was", {{kMessage2DSetDefaultTarget, -1, -2, 1}}, false, false},
    };
    for (const Case& c : cases) {
        // A new animation for each case clears the stopped flags and the default target left by
        // the one before.
        Reload();
        std::vector<Animation2DMessage> posted = c.targets;
        // Target -1 means the default target, so whichever object stops shows where the messages
        // before it aimed.
        posted.push_back({kMessage2DStop, -1, 0, 0});
        ASSERT_NE(Animation2DPostMessages(m_animation, posted.data(), static_cast<std::int32_t>(posted.size())),
                  nullptr)
            << c.what;
        // Only the stop is queued; the target messages have already done their work during
        // posting.
        EXPECT_EQ(m_animation->queue.count, 1) << c.what;
        EXPECT_NE(Animation2DProcessMessages(m_animation), nullptr) << c.what;
        EXPECT_EQ((m_animation->subs[0].flags & kSubAnimation2DStopped) != 0, c.stopsScene) << c.what;
        EXPECT_EQ((m_animation->subs[1].flags & kSubAnimation2DStopped) != 0, c.stopsPanel) << c.what;
    }
    // Handed to the handler, it stops processing as an unknown type does.
    Animation2DMessage direct{kMessage2DSetDefaultTarget, -1, -1, 1};
    EXPECT_EQ(Animation2DDefaultMessageHandler(m_animation, &direct), nullptr);
}

TEST_F(Animation2DPlayerTest, ProcessingCalledFromAHandlerReturnsAtOnceAndTheOuterRunHandlesTheRest)
{
    // The handler has to convert to a plain function pointer, so it cannot capture and records
    // into statics. They outlive one run of the test and are therefore reset.
    static std::vector<std::int32_t> handled;
    static Animation2D* innerResult = nullptr;
    static std::size_t handledByInnerRun = 0;
    handled.clear();
    innerResult = nullptr;
    const auto reentering = [](Animation2D* animation, Animation2DMessage* message) -> Animation2DMessage* {
        handled.push_back(message->a);
        if (message->a == 1) {
            // Posted while handling: the same run handles it, after what was queued before.
            const Animation2DMessage later{kMessage2DNothing, -1, 4, 0};
            Animation2DPostMessages(animation, &later, 1);
            innerResult = Animation2DProcessMessages(animation);
            // The message being handled is already in the list, so it is subtracted: 1 - 1 gives 0
            // if the inner call handled nothing.
            handledByInnerRun = handled.size() - 1;
        }
        return message;
    };
    ASSERT_NE(Animation2DSetMessageHandler(m_animation, reentering), nullptr);
    const Animation2DMessage queued[] = {
        {kMessage2DNothing, -1, 1, 0}, {kMessage2DNothing, -1, 2, 0}, {kMessage2DNothing, -1, 3, 0}};
    ASSERT_NE(Animation2DPostMessages(m_animation, queued, 3), nullptr);
    EXPECT_EQ(Animation2DProcessMessages(m_animation), m_animation);
    EXPECT_EQ(innerResult, m_animation);
    EXPECT_EQ(handledByInnerRun, 0u);
    // Message 4 was posted during message 1 but comes last, because 2 and 3 were already queued.
    EXPECT_EQ(handled, (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(m_animation->queue.count, 0);
    // The guard is down again: the next run handles what is posted next.
    const Animation2DMessage next{kMessage2DNothing, -1, 5, 0};
    Animation2DPostMessages(m_animation, &next, 1);
    EXPECT_EQ(Animation2DProcessMessages(m_animation), m_animation);
    EXPECT_EQ(handled.back(), 5);
}

TEST_F(Animation2DPlayerTest, ListsEndAndQueuesStayBounded)
{
    // A stored list that lost its terminator ends with the stored messages.
    const std::int32_t last = AddList(m_animation, {{kMessage2DNothing, 0, 0, 0}});
    // Cuts the terminator off the last list, so that only the end of the stored messages can stop
    // the copying.
    m_animation->messageCount -= 1;
    ASSERT_NE(Animation2DPostMessageList(m_animation, last), nullptr);
    EXPECT_EQ(m_animation->queue.count, 1);
    Animation2DProcessMessages(m_animation);
    // A list posting itself: each run stops at its cap with the list still queued.
    const std::int32_t self = m_animation->listCount;
    AddList(m_animation, {{kMessage2DPostList, kRootLabel, self, 0}});
    Animation2DPostMessageList(m_animation, self);
    EXPECT_NE(Animation2DProcessMessages(m_animation), nullptr);
    EXPECT_EQ(m_animation->queue.count, 1);
    // More than the queue holds fails whole.
    std::vector<Animation2DMessage> many(65, Animation2DMessage{kMessage2DNothing, 0, 0, 0});
    // Emptied by hand, since the list that posts itself would never drain and would blur the count
    // checked below.
    m_animation->queue.count = 0;
    EXPECT_EQ(Animation2DPostMessages(m_animation, many.data(), 65), nullptr);
    // Posting is all or nothing: not even the messages that would have fitted are kept.
    EXPECT_EQ(m_animation->queue.count, 0);
    TakeError();
}

TEST_F(Animation2DPlayerTest, ButtonTransitionsShowLooksAndFireEvents)
{
    Reload();
    // Set after Reload, which replaces the animation and with it any handler set earlier.
    Animation2DSetMessageHandler(m_animation, &KeepUserMessages);
    Animation2DAddTime(m_animation, 0.1f);
    Animation2DUpdate(m_animation);
    ASSERT_TRUE(Object2DIsVisible(Panel()));
    struct Step {
        float x;
        std::int32_t down;
        std::int32_t idle, pressed, hover;
        std::int32_t event;  // the b word of the user message fired, 0 none
    };
    // The hit area ends at 0.2, so x 0.1 is over the button and 0.5 is outside. The rows form one
    // sequence, each starting from the pointer and button state the row before left: a release
    // means something only after its press.
    const Step steps[] = {
        {0.1f, 0, 0, 0, 1, 0x10},   // onto the button
        {0.1f, 1, 0, 1, 0, 0x40},   // press over it
        {0.1f, 0, 0, 0, 1, 0x80},   // release over it
        {0.5f, 0, 1, 0, 0, 0},      // leave it (0x20 not handled)
        {0.5f, 1, 1, 0, 0, 0},      // press outside
        {0.5f, 0, 1, 0, 0, 0x400},  // release outside, having pressed... outside: event 0x400
    };
    for (const Step& s : steps) {
        userMessages.clear();
        // Matrices are brought up to date before the pointer is tested against the hit area, and
        // the pointer moves before the button state changes, so that a press counts at the new
        // position.
        Scene2DUpdateMatrices(m_animation->scene);
        Animation2DUpdatePointer(m_animation, s.x, 0.1f);
        Animation2DSetButtonState(m_animation, s.down);
        Animation2DProcessMessages(m_animation);
        EXPECT_EQ(Object2DIsVisible(Look(0)), s.idle) << s.x << " " << s.down;
        EXPECT_EQ(Object2DIsVisible(Look(1)), s.pressed) << s.x << " " << s.down;
        EXPECT_EQ(Object2DIsVisible(Look(2)), s.hover) << s.x << " " << s.down;
        if (s.event != 0) {
            ASSERT_EQ(userMessages.size(), 1u) << s.x << " " << s.down;
            EXPECT_EQ(userMessages[0].b, s.event);
            // The stored message has target -1 and arrives with 1, the panel whose frames hold the
            // button.
            EXPECT_EQ(userMessages[0].target, 1);
        } else {
            EXPECT_TRUE(userMessages.empty()) << s.x << " " << s.down;
        }
    }
}

}  // namespace ox::test
