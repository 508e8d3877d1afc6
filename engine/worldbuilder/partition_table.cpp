/*
 * Holds the one table of partition settings that the selectors and the builder share: the avoid
 * and preferred boxes, and the selector and terminator with their data. It can be reached by
 * reference, by slot number or in pairs, and setting a mode installs a matching selector,
 * terminator and data together. Cleanup ends what a build gathered but leaves the settings in
 * place, so they carry over to the next build until someone sets them again.
 */
#include "engine/worldbuilder/material_regions.h"
#include "engine/worldbuilder/partition.h"
#include "engine/worldbuilder/partition_candidates.h"
#include "engine/worldbuilder/partition_plan.h"
#include "engine/worldbuilder/partition_selectors.h"
#include "engine/worldbuilder/partition_terminators.h"

namespace ox {

namespace {

// The pointers are borrowed: nothing here copies or frees what they point to, so it must outlive
// its use by a build.
PartitionTable table{};

// Function slots travel as untyped addresses, which this platform converts both ways unchanged.
template <typename Function> void* AsAddress(Function function)
{
    return reinterpret_cast<void*>(function);
}

template <typename Function> Function AsFunction(void* address)
{
    return reinterpret_cast<Function>(address);
}

}  // namespace

PartitionTable& WorldImportPartitionTable()
{
    return table;
}

void* WorldImportGetPartitionTable(std::int32_t slot)
{
    switch (slot) {
    case kPartitionAvoidBoxes:
        return table.avoidBoxes;
    case kPartitionPreferredBoxes:
        return table.preferredBoxes;
    case kPartitionSelector:
        return AsAddress(table.selector);
    case kPartitionSelectorData:
        return table.selectorData;
    case kPartitionTerminator:
        return AsAddress(table.terminator);
    case kPartitionTerminatorData:
        return table.terminatorData;
    default:
        // An unknown slot reads as null, just like a slot that was never set.
        return nullptr;
    }
}

void WorldImportSetPartitionTable(std::int32_t slot, void* value)
{
    // The value arrives untyped and is cast by slot alone, so a function slot must be given the
    // address of a function of exactly that type.
    switch (slot) {
    case kPartitionAvoidBoxes:
        table.avoidBoxes = static_cast<BoxList*>(value);
        break;
    case kPartitionPreferredBoxes:
        table.preferredBoxes = static_cast<BoxList*>(value);
        break;
    case kPartitionSelector:
        table.selector = AsFunction<PartitionSelector>(value);
        break;
    case kPartitionSelectorData:
        table.selectorData = value;
        break;
    case kPartitionTerminator:
        table.terminator = AsFunction<PartitionTerminator>(value);
        break;
    case kPartitionTerminatorData:
        table.terminatorData = value;
        break;
    default:
        break;
    }
}

void WorldImportSetPartitionCallbacks(PartitionSelector selector, PartitionTerminator terminator)
{
    table.selector = selector;
    table.terminator = terminator;
}

void* WorldImportSetPartitionData(void* selectorData, void* terminatorData)
{
    table.selectorData = selectorData;
    table.terminatorData = terminatorData;
    // Hands back the pointer just stored, not the one it replaced.
    return selectorData;
}

bool WorldImportSetPartitionMode(std::int32_t mode, void* data)
{
    if (mode == kPartitionModePlan) {
        // The replay has to begin before the table changes: when it fails, the selector,
        // terminator and data set earlier stay in force.
        if (!PartitionPlanReplayBegin(static_cast<PartitionPlanNode*>(data))) {
            return false;
        }
        WorldImportSetPartitionCallbacks(&PartitionSelectFromPlan, &PartitionTerminateFromPlan);
        WorldImportSetPartitionData(nullptr, nullptr);
        return true;
    }
    // Any mode other than the plan lands here, and data then becomes the default selector's
    // candidate count.
    WorldImportSetPartitionCallbacks(&PartitionSelectDefault, &PartitionTerminateNever);
    WorldImportSetPartitionData(data, nullptr);
    return true;
}

void WorldImportPartitionCleanup()
{
    MaterialRegionsFree();
    // The installed selector is the only sign that a replay is under way, so it must not be
    // replaced between setting the plan mode and this call.
    if (table.selector == &PartitionSelectFromPlan) {
        PartitionPlanReplayEnd();
    }
    PartitionCandidatesReset();
}

}  // namespace ox
