/*
 * Tests how entities form a tree and how messages travel through it. Recording entities append
 * their tag to a log shared by the test, so the order of visits can be compared as a list, and a
 * hook run inside the handler changes the tree in the middle of a walk. The tests hang their trees
 * under one root kept for the whole process. The last test covers the typed message arguments
 * alone.
 */
#include "base/entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace gd {

namespace {

// Records the order in which entities handle messages; a hook lets a test act inside a handler.
class CRecordingEntity : public CEntity {
public:
    CRecordingEntity(std::string tag, std::vector<std::string>* log, bool answer = true)
        : m_tag(std::move(tag)), m_log(log), m_answer(answer)
    {
    }
    bool HandleMessage(const SMessage& message) override
    {
        // Name messages go to the base class and stay out of the log, so naming an entity does not
        // disturb the expected order.
        if (message.iId == kMsgSetName || message.iId == kMsgGetName) {
            return CEntity::HandleMessage(message);
        }
        m_log->push_back(m_tag);
        // The hook may destroy this entity: nothing of it is read afterwards.
        const bool answer = m_answer;
        // The hook is copied because it may delete this entity and its onMessage member with it;
        // calling the copy keeps the running function alive until it returns.
        const std::function<void()> hook = onMessage;
        if (hook) {
            hook();
        }
        return answer;
    }
    std::function<void()> onMessage;

private:
    std::string m_tag;
    std::vector<std::string>* m_log;
    bool m_answer;
};

// Every test works under one root entity: there is only ever one root in a process, and it belongs
// to the first test that asks for it.
CEntity& Root()
{
    static CEntity root;
    // A static initialiser runs once, so later calls do not try to attach the root a second time.
    static const bool attached = root.Attach(nullptr);
    (void)attached;
    return root;
}

std::vector<std::string> ChildNames(const CEntity& parent)
{
    std::vector<std::string> names;
    for (CEntity* c = parent.GetFirstChild(); c; c = c->GetNextSibling()) {
        names.push_back(c->GetName());
    }
    return names;
}

// B is attached before A1 and A2 but visited after them, because the subtree of A is finished
// before its next sibling. A answers false, and its children and B still get the message.
TEST(EntityTree, MessagesWalkDepthFirstInAttachOrderAndFalseAnswersDoNotStopThem)
{
    std::vector<std::string> log;
    CRecordingEntity r("R", &log), a("A", &log, false), a1("A1", &log), a2("A2", &log), b("B", &log);
    ASSERT_TRUE(r.Attach(&Root()));
    ASSERT_TRUE(a.Attach(&r));
    ASSERT_TRUE(b.Attach(&r));
    ASSERT_TRUE(a1.Attach(&a));
    ASSERT_TRUE(a2.Attach(&a));

    EXPECT_TRUE(r.SendMessage(kMsgUpdate));
    EXPECT_EQ(log, (std::vector<std::string>{"R", "A", "A1", "A2", "B"}));
}

TEST(EntityTree, AttachRulesAndRootUniqueness)
{
    CEntity parent, other, child;
    ASSERT_TRUE(parent.Attach(&Root()));
    ASSERT_TRUE(other.Attach(&Root()));
    ASSERT_TRUE(child.Attach(&parent));

    // The refused attach must change nothing: the child keeps its first parent and the other one
    // gains no child.
    EXPECT_FALSE(child.Attach(&other)) << "a second attach must fail";
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(other.GetFirstChild(), nullptr);

    CEntity wouldBeRoot;
    EXPECT_FALSE(wouldBeRoot.Attach(nullptr)) << "a root exists already";
    EXPECT_FALSE(wouldBeRoot.IsAttached());
}

TEST(EntityTree, DetachedRootStaysTheOnlyRootEver)
{
    // Makes sure a root exists even when this test runs alone; otherwise the candidate could
    // become the root itself.
    Root();
    CEntity candidate;
    EXPECT_FALSE(candidate.Attach(nullptr));
}

TEST(EntityTree, SendToDetachedReachesNobody)
{
    std::vector<std::string> log;
    CRecordingEntity loner("L", &log);
    EXPECT_FALSE(loner.SendMessage(kMsgUpdate));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(loner.Detach());
}

// Taking out the middle child must join its neighbours in both directions. Once the first is gone
// too, the last one heads the list and has no previous sibling.
TEST(EntityTree, DetachingAMiddleChildKeepsSiblingOrder)
{
    CEntity parent, first, middle, last;
    parent.Attach(&Root());
    first.SetName("first");
    middle.SetName("middle");
    last.SetName("last");
    first.Attach(&parent);
    middle.Attach(&parent);
    last.Attach(&parent);

    EXPECT_TRUE(middle.Detach());
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(last.GetPreviousSibling(), &first);
    EXPECT_TRUE(first.Detach());
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"last"}));
    EXPECT_EQ(last.GetPreviousSibling(), nullptr);
}

// Children of a detached or destroyed parent are not handed to the grandparent: they lose their
// parent and their sibling links, but remain usable and can be attached again.
TEST(EntityTree, DetachOrDestroyOrphansChildren)
{
    CEntity parent, c1, c2;
    parent.Attach(&Root());
    c1.Attach(&parent);
    c2.Attach(&parent);

    parent.Detach();
    for (CEntity* c : {&c1, &c2}) {
        EXPECT_EQ(c->GetParent(), nullptr);
        EXPECT_FALSE(c->IsAttached());
        EXPECT_EQ(c->GetNextSibling(), nullptr);
    }
    EXPECT_TRUE(c1.Attach(&Root())) << "an orphan can be attached again";

    CEntity survivor;
    {
        CEntity doomed;
        doomed.Attach(&Root());
        survivor.Attach(&doomed);
    }
    EXPECT_EQ(survivor.GetParent(), nullptr);
    EXPECT_FALSE(survivor.IsAttached());
}

// An entity accepts children before it is attached itself, and one attach of the top brings the
// leaf into the walk.
TEST(EntityTree, SubtreeBuiltWhileDetachedComesAlongOnAttach)
{
    std::vector<std::string> log;
    CRecordingEntity top("T", &log), leaf("L", &log);
    ASSERT_TRUE(leaf.Attach(&top));
    ASSERT_TRUE(top.Attach(&Root()));
    top.SendMessage(kMsgUpdate);
    EXPECT_EQ(log, (std::vector<std::string>{"T", "L"}));
}

// Once A has left the tree, the walk does not go on from it, so B misses this message although it
// is still attached.
TEST(EntityTree, SelfDetachDuringDispatchEndsTheWalkOverSiblings)
{
    std::vector<std::string> log;
    CRecordingEntity parent("P", &log), a("A", &log), b("B", &log);
    parent.Attach(&Root());
    a.Attach(&parent);
    b.Attach(&parent);
    a.onMessage = [&] { a.Detach(); };

    parent.SendMessage(kMsgUpdate);
    EXPECT_EQ(log, (std::vector<std::string>{"P", "A"}));
}

TEST(EntityTree, EntitiesDestroyedDuringDispatchAreNeverTouchedAgain)
{
    std::vector<std::string> log;
    CRecordingEntity parent("P", &log), b("B", &log);
    parent.Attach(&Root());
    auto* a = new CRecordingEntity("A", &log);
    auto* a1 = new CRecordingEntity("A1", &log);
    a->Attach(&parent);
    a1->Attach(a);
    b.Attach(&parent);

    // A destroys itself before its children are visited: its subtree and siblings are skipped.
    a->onMessage = [&] { delete a; };
    parent.SendMessage(kMsgUpdate);
    EXPECT_EQ(log, (std::vector<std::string>{"P", "A"}));
    EXPECT_FALSE(a1->IsAttached());
    // The destroyed parent only orphaned this child and did not delete it, so the test still owns
    // it.
    delete a1;

    // A child destroys its parent in the middle of the walk.
    log.clear();
    auto* top = new CRecordingEntity("T", &log);
    CRecordingEntity killer("K", &log), after("X", &log);
    top->Attach(&Root());
    killer.Attach(top);
    after.Attach(top);
    killer.onMessage = [&] { delete top; };
    // This walk starts at the root and also reaches the parent and B of the first half, which add
    // their own tags. Hence only the absence of X is checked, not the whole log.
    Root().SendMessage(kMsgUpdate);
    EXPECT_EQ(std::count(log.begin(), log.end(), "X"), 0);
    EXPECT_FALSE(killer.IsAttached());
}

TEST(EntityTree, NamesThroughMessagesAndSimpleSendsReachOnlyTheEntity)
{
    std::vector<std::string> log;
    CRecordingEntity parent("P", &log), child("C", &log);
    child.Attach(&parent);  // parent itself is detached: simple sends still work

    const SMessageArg name = SMessageArg::InitText("World");
    EXPECT_TRUE(parent.SendSimpleMessage(kMsgSetName, &name));
    EXPECT_EQ(parent.GetName(), "World");

    std::string out;
    const SMessageArg target = SMessageArg::InitString(&out);
    EXPECT_TRUE(parent.SendSimpleMessage(kMsgGetName, &target));
    EXPECT_EQ(out, "World");

    EXPECT_TRUE(parent.SendSimpleMessage(kMsgUpdate));
    // The single entry comes from the update message: the two name messages are not logged, and
    // the attached child got nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"P"}));

    CEntity plain;
    EXPECT_FALSE(plain.SendSimpleMessage(kMsgUpdate)) << "the base answers only 21 and 22";
}

// The numbers compared, such as 2.25, are exact in binary, so plain equality holds for the floats.
TEST(MessageArg, TypedAccessWritesThroughAndRefusesOtherKinds)
{
    bool flag = false;
    std::int32_t number = 5;
    float value = 1.5f;
    float pair[2] = {3.0f, -4.0f};
    unsigned char peer[8] = {127, 0, 0, 1, 0x17, 0x6c, 0, 0};

    const SMessageArg b = SMessageArg::InitBool(&flag);
    const SMessageArg i = SMessageArg::InitInt(&number);
    const SMessageArg f = SMessageArg::InitFloat(&value);
    const SMessageArg p = SMessageArg::InitPair(pair);
    const SMessageArg id = SMessageArg::InitPeerId(peer);
    const SMessageArg inPlace = SMessageArg::InitIntInPlace(-7);

    b.SetBool(true);
    i.SetInt(42);
    f.SetFloat(2.25f);
    EXPECT_TRUE(flag);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(value, 2.25f);
    EXPECT_TRUE(b.GetBool());
    EXPECT_EQ(i.GetInt(), 42);
    EXPECT_EQ(f.GetFloat(), 2.25f);
    EXPECT_EQ(inPlace.GetIntInPlace(), -7);

    float x = 0, y = 0;
    p.GetPair(&x, &y);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, -4.0f);
    unsigned char copy[8] = {};
    id.GetPeerId(copy);
    EXPECT_EQ(0, std::memcmp(copy, peer, 8));

    // A getter of the wrong kind never reinterprets the value.
    EXPECT_EQ(i.GetText(), nullptr);
    // An in-place integer is a kind of its own, holding the value where the others hold a pointer.
    // GetInt must therefore answer 0 here instead of following -7 as an address.
    EXPECT_EQ(inPlace.GetInt(), 0);
    EXPECT_FALSE(i.GetBool());
    i.SetFloat(9.0f);
    EXPECT_EQ(number, 42);
}

}  // namespace

}  // namespace gd
