/*
 * Covers the life of a pipeline: nodes are added and linked while it is locked, unlocking compiles
 * it, executing runs it, and locking or destroying finalises its nodes. Links are node indices
 * stored in outputs, -1 meaning none, so edits and compilation have to renumber them. The
 * recording definitions from the fixture turn callback order into a list of strings that can be
 * compared. Clusters are followed from requirement lists to packet slots and through a run.
 * Pipelines are destroyed inside each test because the definitions they point to are locals of
 * that test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/core/block_heap.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/pipeline_cluster.h"
#include "engine/core/pipeline_scratch.h"
#include "pipeline_fixture.h"

namespace ox::test {
namespace {

using Names = std::vector<std::string>;

TEST_F(PipelineTest, SharedDefinitionIsInitialisedOnceAndFinalisedWithItsLastNode)
{
    RecordingNode node("N");
    Pipeline* first = LockedChain({node.Definition()});
    ASSERT_NE(PipelineUnlock(first), nullptr);
    Pipeline* second = LockedChain({node.Definition()});
    ASSERT_NE(PipelineUnlock(second), nullptr);
    // Two nodes in separate pipelines count as two references, and only the first of them
    // initialises the definition.
    EXPECT_EQ(node.Definition()->referenceCount, 2);
    EXPECT_EQ(PipelineCalls(), (Names{"N definition initialise", "N node initialise", "N node initialise"}));

    PipelineCalls().clear();
    EXPECT_EQ(PipelineDestroy(first), 1);
    EXPECT_EQ(PipelineDestroy(second), 1);
    // The definition outlives the first pipeline and is finalised after the second one's node,
    // when the count falls to 0.
    EXPECT_EQ(PipelineCalls(), (Names{"N node finalise", "N node finalise", "N definition finalise"}));
    EXPECT_EQ(node.Definition()->referenceCount, 0);
}

TEST_F(PipelineTest, ThreeNodesCompileIntoDependencyOrderAndEachBodyRunsWithTheCallersData)
{
    RecordingNode a("A");
    RecordingNode b("B");
    RecordingNode c("C");
    Pipeline* pipeline = PipelineCreate();
    ASSERT_EQ(PipelineLock(pipeline), pipeline);
    // Added last first: the compilation has to reorder them.
    std::int32_t first = -1;
    ASSERT_EQ(PipelineAddNodes(pipeline, &first, c.Definition(), nullptr), pipeline);
    // Several definitions in one call are linked in the order given, here B to A, which is the
    // wrong way round for this test and is undone below.
    ASSERT_EQ(PipelineAddNodes(pipeline, nullptr, b.Definition(), a.Definition(), nullptr), pipeline);
    EXPECT_EQ(first, 0);
    PipelineNode* nodeC = PipelineGetNode(pipeline, 0);
    PipelineNode* nodeB = PipelineGetNode(pipeline, 1);
    PipelineNode* nodeA = PipelineGetNode(pipeline, 2);
    // B's first output already leads to A, the node added behind it in the same call.
    EXPECT_EQ(nodeB->outputs[0], 2);
    ASSERT_EQ(PipelineDisconnectOutput(pipeline, &nodeB->outputs[0], nodeA), pipeline);
    ASSERT_EQ(PipelineConnectOutput(pipeline, PipelineNodeGetOutput(nodeA, 0), nodeB), pipeline);
    ASSERT_EQ(PipelineConnectOutput(pipeline, PipelineNodeFindOutputByName(nodeB, "B out0"), nodeC), pipeline);
    // A was added last, so it has to be named as the entry by hand.
    ASSERT_EQ(PipelineSetEntryNode(pipeline, nodeA), pipeline);

    ASSERT_EQ(PipelineUnlock(pipeline), pipeline);
    EXPECT_EQ(pipeline->locked, 0);
    // Compiling moved the nodes, so the pointers taken above no longer stand for the nodes in
    // their names; from here on the nodes are looked up by index.
    EXPECT_EQ(DefinitionNames(pipeline), (Names{"A", "B", "C"}));
    EXPECT_EQ(PipelineGetEntryNode(pipeline), &pipeline->nodes[0]);
    // The links follow the move: A's output led to index 1 and B's to index 0, where C used to be.
    EXPECT_EQ(pipeline->nodes[0].outputs[0], 1);
    EXPECT_EQ(pipeline->nodes[1].outputs[0], 2);
    // Initialisers run from the last node to the first.
    EXPECT_EQ(PipelineCalls(), (Names{"C definition initialise", "C node initialise", "B definition initialise",
                                      "B node initialise", "A definition initialise", "A node initialise"}));

    PipelineCalls().clear();
    int data = 0;
    EXPECT_EQ(PipelineExecute(pipeline, &data, 1), pipeline);
    EXPECT_EQ(PipelineCalls(), (Names{"A body", "B body", "C body"}));
    // The same pointer reaches all three bodies, since each one passes its parameters on when it
    // dispatches.
    EXPECT_EQ(PipelineBodyData(), (std::vector<void*>{&data, &data, &data}));
    PipelineDestroy(pipeline);
}

TEST_F(PipelineTest, NodeFedByTwoIsPlacedBehindBoth)
{
    RecordingNode join("J");
    RecordingNode left("L");
    RecordingNode right("R");
    RecordingNode split("S", 2);
    Pipeline* pipeline = LockedChain({join.Definition(), left.Definition(), right.Definition(), split.Definition()});
    ASSERT_NE(pipeline, nullptr);
    PipelineNode* nodes = pipeline->nodes;
    // Rewire into S -> L -> J and S -> R -> J.
    nodes[0].outputs[0] = -1;
    nodes[1].outputs[0] = 0;
    nodes[2].outputs[0] = 0;
    // R's output now leads to J, and a disconnect that names a node the output does not lead to is
    // refused.
    ASSERT_EQ(PipelineDisconnectOutput(pipeline, &nodes[2].outputs[0], &nodes[3]), nullptr);
    nodes[3].outputs[0] = 1;
    nodes[3].outputs[1] = 2;
    ASSERT_EQ(PipelineSetEntryNode(pipeline, &nodes[3]), pipeline);
    ASSERT_EQ(PipelineUnlock(pipeline), pipeline);
    // J sits at index 0 before compiling and has to end up last, because it may only follow once
    // both of its feeders are placed.
    EXPECT_EQ(DefinitionNames(pipeline), (Names{"S", "L", "R", "J"}));

    PipelineCalls().clear();
    EXPECT_EQ(PipelineExecute(pipeline, nullptr, 0), pipeline);
    // Placement does not merge the two paths: J's body runs once for L and again for R, the whole
    // of L's branch coming first.
    EXPECT_EQ(PipelineCalls(), (Names{"S body", "L body", "J body", "R body", "J body"}));
    PipelineDestroy(pipeline);
}

TEST_F(PipelineTest, FailingNodeInitialiserFinalisesWhatItInitialisedAndLeavesThePipelineLocked)
{
    RecordingNode a("A");
    RecordingNode b("B");
    RecordingNode c("C");
    // Initialisers run from the last node to the first, so A fails after B and C have succeeded
    // and the rollback has the most to undo.
    a.FailNodeInitialise(true);
    Pipeline* pipeline = LockedChain({a.Definition(), b.Definition(), c.Definition()});
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(PipelineUnlock(pipeline), nullptr);
    EXPECT_EQ(pipeline->locked, 1);
    EXPECT_EQ(PipelineCalls(),
              (Names{"C definition initialise", "C node initialise", "B definition initialise", "B node initialise",
                     "A definition initialise", "A node initialise", "A definition finalise", "B node finalise",
                     "B definition finalise", "C node finalise", "C definition finalise"}));
    for (RecordingNode* node : {&a, &b, &c}) {
        // A count left above 0 would make the next attempt skip the definition's initialiser.
        EXPECT_EQ(node->Definition()->referenceCount, 0);
    }
    // Still editable, and compiles once the initialiser succeeds.
    EXPECT_EQ(DefinitionNames(pipeline), (Names{"A", "B", "C"}));
    a.FailNodeInitialise(false);
    ASSERT_EQ(PipelineUnlock(pipeline), pipeline);
    PipelineCalls().clear();
    EXPECT_EQ(PipelineExecute(pipeline, nullptr, 1), pipeline);
    EXPECT_EQ(PipelineCalls(), (Names{"A body", "B body", "C body"}));
    PipelineDestroy(pipeline);
}

TEST_F(PipelineTest, FailedInsertLeavesTheCallersPipelineCompiledAndRunning)
{
    RecordingNode a("A");
    RecordingNode c("C");
    RecordingNode inserted("I");
    Pipeline* pipeline = LockedChain({a.Definition(), c.Definition()});
    ASSERT_EQ(PipelineUnlock(pipeline), pipeline);

    inserted.FailNodeInitialise(true);
    // The pipeline is not locked first: inserting works on a compiled pipeline and has to compile
    // the result, which is where the failing initialiser comes in.
    EXPECT_EQ(PipelineInsertNode(pipeline, &pipeline->nodes[0], &pipeline->nodes[1], inserted.Definition()), nullptr);
    EXPECT_EQ(pipeline->locked, 0);
    EXPECT_EQ(DefinitionNames(pipeline), (Names{"A", "C"}));
    PipelineCalls().clear();
    // Running it shows that A's link to C was restored as well as the node list.
    EXPECT_EQ(PipelineExecute(pipeline, nullptr, 1), pipeline);
    EXPECT_EQ(PipelineCalls(), (Names{"A body", "C body"}));

    inserted.FailNodeInitialise(false);
    ASSERT_EQ(PipelineInsertNode(pipeline, &pipeline->nodes[0], &pipeline->nodes[1], inserted.Definition()), pipeline);
    EXPECT_EQ(DefinitionNames(pipeline), (Names{"A", "I", "C"}));
    PipelineDestroy(pipeline);
}

TEST_F(PipelineTest, InsertedNodePassesOnTheClustersItsNeighboursUse)
{
    RecordingNode a("A");
    RecordingNode c("C");
    RecordingNode first("F", 1);
    RecordingNode last("L", 0);
    // A makes cluster 7 and C requires it, so whatever goes between them has to let it through.
    a.Require(7, kPipelineClusterOptional, kPipelineClusterMade);
    c.Require(7, kPipelineClusterRequired, kPipelineClusterPassedOn);
    Pipeline* pipeline = LockedChain({a.Definition(), c.Definition()});
    ASSERT_EQ(PipelineUnlock(pipeline), pipeline);
    // A node that drops every cluster it does not list would starve C, unless it lists cluster 7.
    RecordingNode dropping("D");
    dropping.Definition()->outputs = nullptr;
    PipelineNodeOutput dropAll{"D out0", nullptr, kPipelineClusterDropped};
    // Written straight into the definition and so lost if Require were called on this node
    // afterwards. The output count stays 1, which matches this one output.
    dropping.Definition()->outputs = &dropAll;
    ASSERT_EQ(PipelineInsertNode(pipeline, &pipeline->nodes[0], &pipeline->nodes[1], dropping.Definition()), pipeline);
    EXPECT_EQ(DefinitionNames(pipeline), (Names{"A", "D", "C"}));
    // The inserted node got a definition of its own that lists cluster 7; with the caller's
    // definition the cluster would have been dropped and the compilation refused.
    EXPECT_EQ(pipeline->nodes[1].definition->engineMade, 1);
    EXPECT_EQ(pipeline->nodes[1].definition->requirementCount, 1);
    EXPECT_EQ(pipeline->nodes[1].definition->requirements[0].clusterId, 7u);

    // In front of the first node, and behind a last node without outputs.
    ASSERT_EQ(PipelineInsertNode(pipeline, nullptr, &pipeline->nodes[0], first.Definition()), pipeline);
    EXPECT_EQ(DefinitionNames(pipeline), (Names{"F", "A", "D", "C"}));
    // Node 0 is F by now, and its only output already leads to A.
    EXPECT_EQ(PipelineInsertNode(pipeline, &pipeline->nodes[0], nullptr, last.Definition()), nullptr);
    PipelineDestroy(pipeline);

    // Behind a last node whose output is free; a last node without outputs has none to lead on.
    Pipeline* ending = LockedChain({a.Definition(), c.Definition()});
    ASSERT_EQ(PipelineUnlock(ending), ending);
    ASSERT_EQ(PipelineInsertNode(ending, &ending->nodes[1], nullptr, first.Definition()), ending);
    EXPECT_EQ(DefinitionNames(ending), (Names{"A", "C", "F"}));
    PipelineDestroy(ending);
    Pipeline* closed = LockedChain({a.Definition(), last.Definition()});
    ASSERT_EQ(PipelineUnlock(closed), closed);
    // L was made with no outputs, so there is nothing to link the new node to, and the pipeline
    // stays as it was.
    EXPECT_EQ(PipelineInsertNode(closed, &closed->nodes[1], nullptr, first.Definition()), nullptr);
    EXPECT_EQ(DefinitionNames(closed), (Names{"A", "L"}));
    PipelineDestroy(closed);
}

TEST_F(PipelineTest, CompilationErrorsLeaveThePipelineLocked)
{
    RecordingNode a("A");
    RecordingNode b("B");
    RecordingNode c("C");
    RecordingNode twice("T");
    // Listing an id twice is an error even though the two entries differ in kind.
    twice.Require(9, kPipelineClusterRequired, kPipelineClusterPassedOn);
    twice.Require(9, kPipelineClusterOptional, kPipelineClusterPassedOn);
    RecordingNode zero("Z");
    zero.Require(0, kPipelineClusterRequired, kPipelineClusterPassedOn);
    RecordingNode dropper("D");
    // On its own this node is valid; the error arises only when a node behind it requires cluster
    // 5.
    dropper.Require(5, kPipelineClusterUnwanted, kPipelineClusterDropped);
    RecordingNode needer("N");
    needer.Require(5, kPipelineClusterRequired, kPipelineClusterPassedOn);

    struct Case {
        const char* name;
        // Built inside the loop, one pipeline at a time, so that the shared definitions are not
        // initialised by an earlier case.
        std::function<Pipeline*()> build;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"two nodes feeding each other",
         [&] {
             Pipeline* pipeline = LockedChain({a.Definition(), b.Definition()});
             // A feeds B and B now feeds A, so no node is left without an input to start from.
             pipeline->nodes[1].outputs[0] = 0;
             return pipeline;
         },
         kErrorPipelineEntryNode},
        {"entry node removed",
         [&] {
             Pipeline* pipeline = LockedChain({a.Definition(), b.Definition()});
             // B remains and has no input, yet it is not promoted to entry node on its own.
             return PipelineRemoveNode(pipeline, &pipeline->nodes[0]);
         },
         kErrorPipelineEntryNode},
        {"a cycle behind the entry node",
         [&] {
             Pipeline* pipeline = LockedChain({a.Definition(), b.Definition(), c.Definition()});
             // The entry node A is fine, but B waits for C and C for B, so neither can be placed.
             pipeline->nodes[2].outputs[0] = 1;
             return pipeline;
         },
         kErrorPipelineOrder},
        {"a node nothing feeds",
         [&] {
             Pipeline* pipeline = LockedChain({a.Definition()});
             // Nodes from separate calls are not linked, so B is neither the entry nor fed by
             // another node.
             return PipelineAddNodes(pipeline, nullptr, b.Definition(), nullptr);
         },
         kErrorPipelineNodeWithoutInput},
        {"a required cluster dropped",
         [&] {
             return LockedChain({dropper.Definition(), needer.Definition()});
         },
         kErrorPipelineClusterNotPassedOn},
        {"a cluster listed twice",
         [&] {
             return LockedChain({a.Definition(), twice.Definition()});
         },
         kErrorPipelineClusterTwice},
        {"cluster id 0", [&] { return LockedChain({zero.Definition()}); }, kErrorPipelineClusterIdZero},
    };
    for (const Case& c : cases) {
        Pipeline* pipeline = c.build();
        ASSERT_NE(pipeline, nullptr) << c.name;
        // Drops any error left over from building, so that the next one taken comes from the
        // compilation.
        TakeError();
        EXPECT_EQ(PipelineUnlock(pipeline), nullptr) << c.name;
        EXPECT_EQ(TakeError().code, c.code) << c.name;
        EXPECT_EQ(pipeline->locked, 1) << c.name;
        PipelineDestroy(pipeline);
    }
}

TEST_F(PipelineTest, AddingRefusesTooManyNodesOutputsAndRequirementsAndUnlockedPipelines)
{
    RecordingNode plain("P", 0);
    Pipeline* pipeline = LockedChain({});
    // The same definition may be added many times over; 64 nodes fit and the next one is refused.
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(PipelineAddNodes(pipeline, nullptr, plain.Definition(), nullptr), pipeline) << i;
    }
    EXPECT_EQ(PipelineAddNodes(pipeline, nullptr, plain.Definition(), nullptr), nullptr);
    EXPECT_EQ(TakeError().code, kErrorPipelineTooManyNodes);
    EXPECT_EQ(pipeline->nodeCount, 64);
    PipelineDestroy(pipeline);

    RecordingNode wide("W", 33);
    RecordingNode demanding("D", 1);
    // Ids start at 1 because 0 is itself an error and would blur which check refuses the
    // definition.
    for (std::uint32_t id = 1; id <= 33; ++id) {
        demanding.Require(id, kPipelineClusterOptional, kPipelineClusterPassedOn);
    }
    RecordingNode ok("O");
    pipeline = LockedChain({ok.Definition()});
    EXPECT_EQ(PipelineAddNodes(pipeline, nullptr, wide.Definition(), nullptr), nullptr);
    EXPECT_EQ(TakeError().code, kErrorPipelineTooManyOutputs);
    EXPECT_EQ(PipelineAddNodes(pipeline, nullptr, demanding.Definition(), nullptr), nullptr);
    EXPECT_EQ(TakeError().code, kErrorPipelineTooManyRequirements);
    // A refused definition in the middle of a list takes the nodes added before it back out.
    EXPECT_EQ(PipelineAddNodes(pipeline, nullptr, ok.Definition(), wide.Definition(), nullptr), nullptr);
    // The first definition in that call was acceptable and had been added, so the count of 1 shows
    // that it was removed again.
    EXPECT_EQ(pipeline->nodeCount, 1);

    ASSERT_EQ(PipelineUnlock(pipeline), pipeline);
    // The refused list above left an error behind, which has to go before the next code is
    // checked.
    TakeError();
    EXPECT_EQ(PipelineAddNodes(pipeline, nullptr, ok.Definition(), nullptr), nullptr);
    EXPECT_EQ(TakeError().code, kErrorPipelineNotLocked);
    EXPECT_EQ(PipelineRemoveNode(pipeline, &pipeline->nodes[0]), nullptr);
    EXPECT_EQ(TakeError().code, kErrorPipelineNotLocked);
    PipelineDestroy(pipeline);
}

TEST_F(PipelineTest, ClustersTravelThroughTheirPacketSlotsFromMakerToUser)
{
    RecordingNode maker("M");
    RecordingNode passer("P");
    RecordingNode user("U");
    // The position in the list matters: bodies ask for a cluster by its index among their own
    // requirements, so 7 is index 0 for the maker.
    maker.Require(7, kPipelineClusterOptional, kPipelineClusterMade);
    maker.Require(8, kPipelineClusterOptional, kPipelineClusterMade);
    // The passer hands 7 on untouched and stops 8, which the user only would have liked.
    passer.Require(8, kPipelineClusterUnwanted, kPipelineClusterDropped);
    // Listed in the opposite order to the maker, so that a mix-up between requirement index and
    // packet slot would show.
    user.Require(8, kPipelineClusterOptional, kPipelineClusterPassedOn);
    user.Require(7, kPipelineClusterRequired, kPipelineClusterPassedOn);
    std::vector<std::int32_t> seen;
    maker.OnBody([](PipelineNode* node) {
        PipelineCluster* cluster = PipelinePacketLockCluster(PipelineGetPacket(), node, 0);
        ASSERT_NE(cluster, nullptr);
        ASSERT_NE(PipelineClusterAllocate(cluster, sizeof(std::int32_t), 3), nullptr);
        auto* values = static_cast<std::int32_t*>(cluster->data);
        values[0] = 11;
        values[1] = 22;
        values[2] = 33;
        // The number of elements in use is set by hand; the user's body copies exactly that many.
        cluster->used = 3;
    });
    user.OnBody([&seen](PipelineNode* node) {
        // Index 0 is cluster 8, which the passer dropped. It was only optional, so the pipeline
        // compiles and the lock answers with nothing.
        EXPECT_EQ(PipelinePacketLockCluster(PipelineGetPacket(), node, 0), nullptr);
        const PipelineCluster* cluster = PipelinePacketLockCluster(PipelineGetPacket(), node, 1);
        ASSERT_NE(cluster, nullptr);
        const auto* values = static_cast<const std::int32_t*>(cluster->data);
        seen.assign(values, values + cluster->used);
    });
    Pipeline* pipeline = LockedChain({maker.Definition(), passer.Definition(), user.Definition()});
    ASSERT_EQ(PipelineUnlock(pipeline), pipeline);

    const PipelineNodeExecution* made = pipeline->nodes[0].execution;
    const PipelineNodeExecution* used = pipeline->nodes[2].execution;
    // Two clusters travel, so two slots are enough for all three nodes.
    EXPECT_EQ(pipeline->packetSlotCount, 2);
    EXPECT_NE(made->requirementSlots[0], made->requirementSlots[1]);
    // The user's second requirement and the maker's first are both cluster 7 and have to share a
    // slot, although the passer between them never lists it.
    EXPECT_EQ(used->requirementSlots[1], made->requirementSlots[0]);
    // A slot of -1 marks a requirement that no cluster reaches.
    EXPECT_EQ(used->requirementSlots[0], -1);
    // The fixture gives each requirement ten times its id, so 70 belongs to cluster 7.
    EXPECT_EQ(pipeline->nodes[0].counters.clusterTable[0].definitionValue, 70u);
    // What the first node lists counts as input of the pipeline, even for clusters it marks as
    // made.
    ASSERT_EQ(pipeline->inputCount, 2);
    EXPECT_EQ(pipeline->inputs[0].clusterId, 7u);
    EXPECT_EQ(pipeline->inputs[1].clusterId, 8u);
    EXPECT_EQ(pipeline->inputs[0].kind, kPipelineClusterOptional);

    ASSERT_EQ(PipelineExecute(pipeline, nullptr, 1), pipeline);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{11, 22, 33}));
    // The packet let its clusters go when the run ended.
    EXPECT_EQ(pipeline->packetState, kPipelinePacketIdle);
    EXPECT_EQ(pipeline->packet->clusters[made->requirementSlots[0]].data, nullptr);
    // That run allocated one cluster, and the heap still counts it after the packet let it go. The
    // next run allocates nothing and ends at 0, so the heap is emptied between runs and not by the
    // packet.
    EXPECT_EQ(PipelineGetCurrentHeap()->used, 1);
    maker.OnBody([](PipelineNode*) {});
    user.OnBody([](PipelineNode*) {});
    ASSERT_EQ(PipelineExecute(pipeline, nullptr, 1), pipeline);
    EXPECT_EQ(PipelineGetCurrentHeap()->used, 0);
    PipelineDestroy(pipeline);
}

TEST_F(PipelineTest, ExternalClusterDataIsCopiedIntoTheHeapBeforeItIsWritten)
{
    RecordingNode node("X");
    node.Require(3, kPipelineClusterRequired, kPipelineClusterPassedOn);
    std::int16_t external[] = {1, 2, 3, 4};
    // Starts null so that the checks after the run also prove that the body got this far.
    void* written = nullptr;
    node.OnBody([&](PipelineNode* self) {
        PipelinePacket* packet = PipelineGetPacket();
        // No node comes before this one, so the body puts data into the slot itself, as a caller
        // feeding the pipeline would.
        PipelineCluster* cluster = &packet->clusters[self->execution->requirementSlots[0]];
        PipelineClusterInitFromExternalData(cluster, external, sizeof(std::int16_t), 4);
        ASSERT_EQ(PipelinePacketLockCluster(packet, self, 0), cluster);
        // By the time the lock returns, the data has to be a copy: this write must not reach the
        // caller's array, whose first element is checked to be 1 afterwards.
        static_cast<std::int16_t*>(cluster->data)[0] = 9;
        ASSERT_NE(PipelineClusterResize(cluster, 8), nullptr);
        EXPECT_EQ(cluster->capacity, 8);
        // Growing from 4 to 8 raises only the capacity; the count in use and the old elements have
        // to be carried over.
        EXPECT_EQ(cluster->used, 4);
        EXPECT_EQ(static_cast<std::int16_t*>(cluster->data)[3], 4);
        written = cluster->data;
    });
    Pipeline* pipeline = LockedChain({node.Definition()});
    ASSERT_EQ(PipelineUnlock(pipeline), pipeline);
    ASSERT_EQ(PipelineExecute(pipeline, nullptr, 1), pipeline);
    EXPECT_NE(written, nullptr);
    EXPECT_NE(written, static_cast<void*>(external));
    EXPECT_EQ(external[0], 1);
    PipelineDestroy(pipeline);
}

TEST_F(PipelineTest, EditingKeepsOutputsNamingTheRightNodes)
{
    RecordingNode a("A", 2);
    RecordingNode b("B");
    RecordingNode c("C");
    RecordingNode d("D");
    RecordingNode replacement("R", 2);
    Pipeline* pipeline = LockedChain({a.Definition(), b.Definition(), c.Definition(), d.Definition()});
    ASSERT_NE(pipeline, nullptr);
    // The pointer is kept across the edits below, which relies on them changing the node array in
    // place while the pipeline is locked.
    PipelineNode* nodes = pipeline->nodes;
    // A -> B -> C -> D and A -> D; B goes, so A -> C must be made by hand.
    ASSERT_EQ(PipelineConnectOutput(pipeline, &nodes[0].outputs[1], &nodes[3]), pipeline);
    // The output already leads to D, and one output holds one link; it has to be disconnected
    // before it can lead elsewhere.
    EXPECT_EQ(PipelineConnectOutput(pipeline, &nodes[0].outputs[1], &nodes[2]), nullptr);
    ASSERT_EQ(PipelineRemoveNode(pipeline, &nodes[1]), pipeline);
    EXPECT_EQ(DefinitionNames(pipeline), (Names{"A", "C", "D"}));
    // The link to the removed B is cleared. Links past it drop by one: D was index 3 and is now 2
    // for both A and C.
    EXPECT_EQ(nodes[0].outputs[0], -1);
    EXPECT_EQ(nodes[0].outputs[1], 2);
    EXPECT_EQ(nodes[1].outputs[0], 2);
    ASSERT_EQ(PipelineConnectOutput(pipeline, &nodes[0].outputs[0], &nodes[1]), pipeline);
    // C's replacement takes over the links to and from C.
    ASSERT_EQ(PipelineReplaceNode(pipeline, &nodes[1], replacement.Definition()), pipeline);
    EXPECT_EQ(DefinitionNames(pipeline), (Names{"A", "R", "D"}));
    // The new node takes C's link on its first output; its second had no counterpart in C and
    // stays free.
    EXPECT_EQ(nodes[1].outputs[0], 2);
    EXPECT_EQ(nodes[1].outputs[1], -1);
    EXPECT_EQ(nodes[0].outputs[0], 1);
    ASSERT_EQ(PipelineUnlock(pipeline), pipeline);

    std::int32_t index = 7;
    EXPECT_EQ(PipelineFindNodeByName(pipeline, "nowhere", nullptr, &index), nullptr);
    // A failed search overwrites the 7 with -1, so callers need not reset the index themselves.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(PipelineFindNodeByName(pipeline, "D", nullptr, &index), &pipeline->nodes[2]);
    EXPECT_EQ(index, 2);
    // The search starts behind the node it is given, so that passing the last hit finds the next
    // one. D is the last node, so nothing follows.
    EXPECT_EQ(PipelineFindNodeByName(pipeline, "D", &pipeline->nodes[2], &index), nullptr);

    // Locking again finalises the nodes and keeps the compiled order.
    PipelineCalls().clear();
    ASSERT_EQ(PipelineLock(pipeline), pipeline);
    // Locking finalises from first to last, the opposite direction to initialising. Each
    // definition goes with its node because each has just one reference.
    EXPECT_EQ(PipelineCalls(), (Names{"A node finalise", "A definition finalise", "R node finalise",
                                      "R definition finalise", "D node finalise", "D definition finalise"}));
    EXPECT_EQ(pipeline->nodes[0].outputs[1], 2);
    PipelineDestroy(pipeline);
}

TEST_F(PipelineTest, CloneIsACompiledCopyWithItsOwnPrivateData)
{
    RecordingNode a("A");
    RecordingNode b("B");
    Pipeline* pipeline = LockedChain({a.Definition(), b.Definition()});
    // Copies four bytes, the three letters and their terminator, so the string comparison below
    // stays within the block.
    std::memcpy(PipelineNodeAllocatePrivateData(&pipeline->nodes[1], 4), "pvt", 4);
    ASSERT_EQ(PipelineUnlock(pipeline), pipeline);
    pipeline->kind = kPipelineKindObject;
    pipeline->ownerWord = 0x133;

    Pipeline* copy = PipelineClone(pipeline);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->locked, 0);
    EXPECT_EQ(copy->kind, kPipelineKindObject);
    EXPECT_EQ(copy->ownerWord, 0x133u);
    EXPECT_EQ(DefinitionNames(copy), (Names{"A", "B"}));
    void* copied = PipelineNodeGetPrivateData(&copy->nodes[1]);
    ASSERT_NE(copied, nullptr);
    // Equal content at a different address: a shared block would be released along with the
    // original pipeline.
    EXPECT_NE(copied, PipelineNodeGetPrivateData(&pipeline->nodes[1]));
    EXPECT_STREQ(static_cast<const char*>(copied), "pvt");
    // The copy's nodes take references of their own, which lets the original be destroyed first
    // while the copy goes on running.
    EXPECT_EQ(a.Definition()->referenceCount, 2);
    PipelineDestroy(pipeline);
    PipelineCalls().clear();
    EXPECT_EQ(PipelineExecute(copy, nullptr, 1), copy);
    EXPECT_EQ(PipelineCalls(), (Names{"A body", "B body"}));
    PipelineDestroy(copy);
}

TEST_F(PipelineTest, DefinitionCopiesBelongToTheirNode)
{
    RecordingNode a("A");
    a.Require(4, kPipelineClusterRequired, kPipelineClusterPassedOn);
    Pipeline* pipeline = LockedChain({a.Definition()});
    PipelineNode* node = &pipeline->nodes[0];
    // The caller's definition may be shared by other nodes, so the change is made in a copy that
    // only this node uses.
    PipelineNodeDefinition* added = PipelineNodeDefinitionAddRequirement(pipeline, node, 6, kPipelineClusterOptional);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(node->definition, added);
    EXPECT_EQ(added->engineMade, 1);
    EXPECT_STREQ(added->name, "A");
    ASSERT_EQ(added->requirementCount, 2);
    EXPECT_EQ(added->requirements[1].clusterId, 6u);
    // The outputs need a flag for the new requirement too, and it is passed on by default.
    EXPECT_EQ(added->outputs[0].clusterFlags[1], kPipelineClusterPassedOn);
    EXPECT_EQ(a.Definition()->requirementCount, 1);
    PipelineNodeDefinition* replaced = PipelineNodeDefinitionReplaceCluster(pipeline, node, 4, 5);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->requirements[0].clusterId, 5u);
    // Cluster 4 was renamed to 5 by the call before, so there is none left to replace.
    EXPECT_EQ(PipelineNodeDefinitionReplaceCluster(pipeline, node, 4, 5), nullptr);
    TakeError();
    ASSERT_EQ(PipelineUnlock(pipeline), pipeline);
    // The two inputs are 5, the renamed cluster, and 6, the added one.
    EXPECT_EQ(pipeline->inputCount, 2);
    EXPECT_EQ(PipelineNodeDefinitionAddRequirement(pipeline, &pipeline->nodes[0], 9, 1), nullptr);
    EXPECT_EQ(TakeError().code, kErrorPipelineNotLocked);
    PipelineDestroy(pipeline);
}

TEST_F(PipelineTest, ScratchAreaRefusesRequestsThatWouldCrossItsEnds)
{
    // Aligned to 8 so that the offsets expected below, all multiples of 8, do not depend on where
    // the array lies.
    alignas(8) char area[64];
    ScratchSetArea(area, area + sizeof(area));
    // 64 - 20 = 44 is not a multiple of 8, so the block starts at 40.
    EXPECT_EQ(ScratchAllocTop(20), area + 40);
    EXPECT_EQ(ScratchAllocBottom(5), area);
    // Five bytes are rounded up to 8, which leaves the 32 bytes from 8 to 40.
    EXPECT_EQ(ScratchGetBottom(), area + 8);
    EXPECT_EQ(ScratchAllocBottom(40), nullptr);
    EXPECT_EQ(TakeError().code, kErrorOutOfMemory);
    // A refused request must not move the bottom, or the space would be lost for good.
    EXPECT_EQ(ScratchGetBottom(), area + 8);
    // Exactly what is left: the two ends may meet but not cross, and afterwards even a single byte
    // is refused.
    EXPECT_EQ(ScratchAllocTop(32), area + 8);
    EXPECT_EQ(ScratchAllocTop(1), nullptr);
}

TEST_F(PipelineTest, RenderSettingsComeFromTheDefaultsOrTheDevicesRenderStates)
{
    PipelineRenderSettings* defaults = PipelineRenderSettingsCreate(kPipelineRenderSettingsDefaults);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->flags, 7u);
    EXPECT_EQ(defaults->shadeMode, 2u);
    EXPECT_EQ(defaults->sourceBlend, 5u);
    EXPECT_EQ(defaults->destinationBlend, 6u);
    EXPECT_EQ(defaults->textureRaster, nullptr);
    EXPECT_EQ(defaults->filter, 2u);
    EXPECT_EQ(defaults->borderColour, 0xFFFFFFFFu);
    EXPECT_EQ(defaults->fogColour, 0xFFFFFFFFu);
    EXPECT_EQ(PipelineModuleData()->defaultRenderSettings.flags, 7u);
    PipelineRenderSettingsDestroy(defaults);

    // No get function: nothing to read back.
    EXPECT_EQ(PipelineRenderSettingsCreate(kPipelineRenderSettingsFromDevice), nullptr);
    // Static because the function below captures nothing and so can serve as a plain function
    // pointer. The address is made up and only compared, not followed.
    static Raster* const kRaster = reinterpret_cast<Raster*>(0x5150);
    engineInstance->deviceRecord.getRenderState = [](std::int32_t state, void* out) {
        if (state == kEngineStateTextureRaster) {
            *static_cast<Raster**>(out) = kRaster;
        } else {
            // Depth writes off, every other state its own code.
            const std::uint32_t value = state == kEngineStateZWriteEnable ? 0 : static_cast<std::uint32_t>(state);
            // The output is written as raw bytes because the function only gets an untyped
            // pointer.
            std::memcpy(out, &value, sizeof(value));
        }
        return 1;
    };
    PipelineRenderSettings* read = PipelineRenderSettingsCreate(kPipelineRenderSettingsFromDevice);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->flags, kPipelineRenderPerspective | kPipelineRenderDepthTest | kPipelineRenderVertexAlpha);
    // Since each state answers with its own code, the value in a field tells which state was read
    // into it; two mixed-up fields would swap numbers.
    EXPECT_EQ(read->shadeMode, 7u);
    EXPECT_EQ(read->sourceBlend, 10u);
    EXPECT_EQ(read->destinationBlend, 11u);
    EXPECT_EQ(read->textureRaster, kRaster);
    EXPECT_EQ(read->addressU, 3u);
    EXPECT_EQ(read->addressV, 4u);
    EXPECT_EQ(read->filter, 9u);
    EXPECT_EQ(read->borderColour, 13u);
    EXPECT_EQ(read->fogType, 16u);
    EXPECT_EQ(read->fogColour, 15u);
    PipelineRenderSettingsDestroy(read);
    // The engine instance is shared, so the function is taken out again before the engine is shut
    // down.
    engineInstance->deviceRecord.getRenderState = nullptr;
}

// Built on EngineTest and not PipelineTest, whose setup already starts the engine; here the test
// has to control each step.
class PipelineModuleTest : public EngineTest {};

TEST_F(PipelineModuleTest, DefaultRenderSettingsNeedAStartedEngine)
{
    BringUpTo(kEngineStateOpened);
    PipelineRenderSettings settings{};
    // An opened engine is not enough: the defaults are available only after the start.
    EXPECT_EQ(PipelineGetDefaultRenderSettings(&settings), 0);
    ASSERT_EQ(EngineStart(), 1);
    EXPECT_EQ(PipelineGetDefaultRenderSettings(&settings), 1);
    EXPECT_EQ(settings.addressU, 1u);
    EXPECT_EQ(PipelineGetDefaultRenderSettings(nullptr), 0);
    // Stopped, the engine still has its error slot to say why.
    ASSERT_EQ(EngineStop(), 1);
    EngineError error{};
    // Takes away any error left by the refused calls above, so that the code checked below can
    // only come from the call after the stop.
    ErrorGet(&error);
    EXPECT_EQ(PipelineGetDefaultRenderSettings(&settings), 0);
    EXPECT_EQ(ErrorGet(&error)->code, kErrorEngineNotStarted);
}

}  // namespace
}  // namespace ox::test
