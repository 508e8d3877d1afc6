/*
 * Implements node definitions whose callbacks log their calls, and helpers that build chains of
 * them. The callbacks are plain functions without room for per-object state, so the log, the work
 * for bodies and the set of failing initialisers live in file-wide containers keyed by definition
 * address. PipelineTest::SetUp empties them before each test. A RecordingNode owns the storage its
 * definition points into and refreshes those pointers whenever that storage may have moved.
 */
#include "pipeline_fixture.h"

#include <map>
#include <set>

namespace ox::test {

namespace {

std::vector<std::string> calls;
std::vector<void*> bodyData;
std::set<const PipelineNodeDefinition*> failingInitialisers;
// Keyed by address, so a node that has been given a copied definition finds neither work nor a
// failure entry set on the original.
std::map<const PipelineNodeDefinition*, std::function<void(PipelineNode*)>> bodyWork;

void Record(const char* name, const char* callback)
{
    calls.push_back(std::string(name) + " " + callback);
}

int Body(PipelineNode* node, const PipelineExecutionParams* params)
{
    Record(node->definition->name, "body");
    bodyData.push_back(params->data);
    const auto work = bodyWork.find(node->definition);
    // The work runs before the outputs are dispatched, so nodes further on see what it put into
    // the packet.
    if (work != bodyWork.end()) {
        work->second(node);
    }
    int done = 1;
    for (std::int32_t k = 0; k < node->outputCount; ++k) {
        // Dispatching runs the next node's body inside this call, so execution goes depth first.
        // Once one output fails, the remaining ones are not dispatched and 0 is handed back.
        done = done != 0 && PipelineNodeDispatchOutput(node, k, params) != 0 ? 1 : 0;
    }
    return done;
}

int DefinitionInitialise(PipelineNodeDefinition* definition)
{
    Record(definition->name, "definition initialise");
    return 1;
}

int DefinitionFinalise(PipelineNodeDefinition* definition)
{
    Record(definition->name, "definition finalise");
    return 1;
}

int NodeInitialise(PipelineNode* node)
{
    Record(node->definition->name, "node initialise");
    // The call is logged before the failure is reported, so a failed initialiser still appears in
    // the log.
    return failingInitialisers.count(node->definition) != 0 ? 0 : 1;
}

int NodeFinalise(PipelineNode* node)
{
    Record(node->definition->name, "node finalise");
    return 1;
}

}  // namespace

std::vector<std::string>& PipelineCalls()
{
    return calls;
}

std::vector<void*>& PipelineBodyData()
{
    return bodyData;
}

RecordingNode::RecordingNode(const char* name, std::int32_t outputs)
    : m_name(name), m_outputFlags(static_cast<std::size_t>(outputs)), m_outputNames(static_cast<std::size_t>(outputs))
{
    // The names are filled in before Refresh takes their c_str pointers; the vector is never
    // resized afterwards, which keeps those pointers valid.
    for (std::int32_t k = 0; k < outputs; ++k) {
        m_outputNames[static_cast<std::size_t>(k)] = m_name + " out" + std::to_string(k);
    }
    m_definition.name = m_name.c_str();
    m_definition.body = &Body;
    m_definition.initialise = &DefinitionInitialise;
    m_definition.finalise = &DefinitionFinalise;
    m_definition.nodeInitialise = &NodeInitialise;
    m_definition.nodeFinalise = &NodeFinalise;
    Refresh();
}

void RecordingNode::Require(std::uint32_t clusterId, std::int32_t kind, std::int32_t flag)
{
    m_requirements.push_back(PipelineClusterRequirement{clusterId, kind});
    // A value derived from the id, 70 for cluster 7, lets tests recognise it in the compiled node.
    m_flagValues.push_back(clusterId * 10);
    // Each output needs one flag per requirement at the same index, so all the flag lists grow
    // together with the requirements.
    for (std::vector<std::int32_t>& flags : m_outputFlags) {
        flags.push_back(flag);
    }
    Refresh();
}

void RecordingNode::FailNodeInitialise(bool fail)
{
    if (fail) {
        failingInitialisers.insert(&m_definition);
    } else {
        failingInitialisers.erase(&m_definition);
    }
}

void RecordingNode::OnBody(std::function<void(PipelineNode*)> work)
{
    bodyWork[&m_definition] = std::move(work);
}

void RecordingNode::Refresh()
{
    // The push_backs in Require can reallocate, so the outputs are rebuilt and the pointers taken
    // afresh. This also overwrites a change made directly to the definition's outputs.
    m_outputs.clear();
    for (std::size_t k = 0; k < m_outputFlags.size(); ++k) {
        m_outputs.push_back(
            PipelineNodeOutput{m_outputNames[k].c_str(), m_outputFlags[k].data(), kPipelineClusterPassedOn});
    }
    m_definition.requirementCount = static_cast<std::int32_t>(m_requirements.size());
    m_definition.requirements = m_requirements.data();
    m_definition.requirementFlags = m_flagValues.data();
    m_definition.outputCount = static_cast<std::int32_t>(m_outputs.size());
    m_definition.outputs = m_outputs.data();
}

void PipelineTest::SetUp()
{
    calls.clear();
    bodyData.clear();
    // Definitions of earlier tests are gone, and a new one could occupy the same address and
    // inherit their entries.
    failingInitialisers.clear();
    bodyWork.clear();
    CoreModulesTest::SetUp();
}

Pipeline* PipelineTest::LockedChain(std::initializer_list<PipelineNodeDefinition*> definitions)
{
    Pipeline* pipeline = PipelineCreate();
    if (pipeline == nullptr || PipelineLock(pipeline) == nullptr) {
        return nullptr;
    }
    for (PipelineNodeDefinition* definition : definitions) {
        std::int32_t index = -1;
        // The trailing nullptr ends the list of definitions.
        if (PipelineAddNodes(pipeline, &index, definition, nullptr) == nullptr) {
            return nullptr;
        }
        // The link uses output 0 of the node before, so each definition but the last needs at
        // least one output. The pipeline is handed over still locked, and the caller has to unlock
        // and destroy it.
        if (index > 0 && PipelineConnectOutput(pipeline, &pipeline->nodes[index - 1].outputs[0],
                                               &pipeline->nodes[index]) == nullptr) {
            return nullptr;
        }
    }
    return pipeline;
}

std::vector<std::string> PipelineTest::DefinitionNames(const Pipeline* pipeline)
{
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < pipeline->nodeCount; ++i) {
        names.emplace_back(pipeline->nodes[i].definition->name);
    }
    return names;
}

}  // namespace ox::test
