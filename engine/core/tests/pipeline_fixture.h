#pragma once
// A started engine with the pipeline module open, and node definitions whose callbacks record what
// they are called with. Bodies hand on to every connected output, so that running a pipeline runs
// each of its nodes.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core_modules_fixture.h"
#include "engine/core/pipeline.h"

namespace ox::test {

// One callback as a recording definition saw it: "<name> <callback>".
std::vector<std::string>& PipelineCalls();
// The data each body was handed, in order of the calls.
std::vector<void*>& PipelineBodyData();

// A definition of the given name with recording callbacks and the given number of outputs, each of
// which passes every cluster on unchanged.
class RecordingNode {
public:
    explicit RecordingNode(const char* name, std::int32_t outputs = 1);
    RecordingNode(const RecordingNode&) = delete;
    RecordingNode& operator=(const RecordingNode&) = delete;

    PipelineNodeDefinition* Definition() { return &m_definition; }

    // The clusters the definition lists, with the flag every output gives each of them.
    void Require(std::uint32_t clusterId, std::int32_t kind, std::int32_t flag);
    // Makes the node initialiser answer 0 while set.
    void FailNodeInitialise(bool fail);
    // Work the body does before it hands on.
    void OnBody(std::function<void(PipelineNode*)> work);

private:
    void Refresh();

    std::string m_name;
    PipelineNodeDefinition m_definition;
    std::vector<PipelineClusterRequirement> m_requirements;
    std::vector<std::uint32_t> m_flagValues;
    std::vector<std::vector<std::int32_t>> m_outputFlags;
    std::vector<std::string> m_outputNames;
    std::vector<PipelineNodeOutput> m_outputs;
};

class PipelineTest : public CoreModulesTest {
protected:
    void SetUp() override;

    // A locked pipeline of the nodes in the order given, each node's first output leading to the next.
    static Pipeline* LockedChain(std::initializer_list<PipelineNodeDefinition*> definitions);
    static std::vector<std::string> DefinitionNames(const Pipeline* pipeline);
};

}  // namespace ox::test
