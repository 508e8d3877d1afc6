// Feeds arbitrary bytes, as a memory stream, to the model-file reader as the model manager calls
// it (find the atomic-group chunk, read the group), and to the stand-alone atomic reader; whatever
// is read is cloned, measured, written back and destroyed again.

#include <cstddef>
#include <cstdint>

#include "engine/core/chunk.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/fuzz/world_fuzz_write_back.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_plugin.h"

namespace {

ox::Atomic* MeasureAtomic(ox::Atomic* atomic, void*)
{
    ox::AtomicGetWorldBoundingSphere(atomic);
    return atomic;
}

void ReadGroup(ox::Stream* stream)
{
    if (!ox::StreamFindChunk(stream, ox::kChunkAtomicGroup, nullptr, nullptr)) {
        return;
    }
    ox::AtomicGroup* group = ox::AtomicGroupStreamRead(stream);
    if (!group) {
        return;
    }
    ox::AtomicGroupForAllAtomics(group, &MeasureAtomic, nullptr);
    if (ox::AtomicGroup* clone = ox::AtomicGroupClone(group)) {
        ox::AtomicGroupDestroy(clone);
    }
    fuzz::WriteBack([group](ox::Stream* out) { ox::AtomicGroupStreamWrite(group, out); });
    ox::AtomicGroupDestroy(group);
}

void ReadAtomic(ox::Stream* stream)
{
    if (ox::StreamFindChunk(stream, ox::kChunkAtomic, nullptr, nullptr)) {
        if (ox::Atomic* atomic = ox::AtomicStreamRead(stream)) {
            ox::AtomicDestroy(atomic);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::StartEngine(ox::WorldPluginAttach);
    if (!started) {
        return 0;
    }
    fuzz::WithStream(data, size, ReadGroup);
    fuzz::WithStream(data, size, ReadAtomic);
    return 0;
}
