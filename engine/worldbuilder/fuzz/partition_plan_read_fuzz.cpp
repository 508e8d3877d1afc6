// Feeds arbitrary bytes, as a memory stream, to the partition-plan reader; a plan it reads is
// listed for replay, written back, pruned and destroyed.

#include <cstddef>
#include <cstdint>

#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/core/memory.h"
#include "engine/worldbuilder/partition_plan.h"

namespace {

void RegisterNothing() {}

void ReadPlan(ox::Stream* stream)
{
    const ox::BoundingBox box{ox::Vector3{100.0f, 100.0f, 100.0f}, ox::Vector3{-100.0f, -100.0f, -100.0f}};
    ox::PartitionPlanNode* plan = ox::PartitionPlanStreamRead(stream, &box);
    if (!plan) {
        return;
    }
    ox::PartitionPlanReplayBegin(plan);
    ox::PartitionPlanReplayEnd();
    ox::StreamMemory memory{nullptr, 0};
    if (ox::Stream* out = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, &memory)) {
        ox::PartitionPlanStreamWrite(plan, out);
        ox::StreamClose(out, &memory);
        ox::MemoryFree(memory.buffer);
    }
    ox::PartitionPlanDestroy(ox::PartitionPlanPrune(plan));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::StartEngine(RegisterNothing);
    if (!started) {
        return 0;
    }
    fuzz::WithStream(data, size, ReadPlan);
    return 0;
}
