// Feeds arbitrary bytes, as a memory stream, to the readers that carry native instanced data: a
// geometry chunk (a native model part) and a world chunk (a native level); whatever reads is drawn
// from its stored records on the null device, written back and destroyed.

#include <cstddef>
#include <cstdint>

#include "engine/core/chunk.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/world/atomic.h"
#include "engine/world/fuzz/world_fuzz_draw.h"
#include "engine/world/fuzz/world_fuzz_readers.h"
#include "engine/world/geometry.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_plugin.h"

namespace {

void ReadGeometry(ox::Stream* stream)
{
    if (!ox::StreamFindChunk(stream, ox::kChunkGeometry, nullptr, nullptr)) {
        return;
    }
    ox::Geometry* geometry = ox::GeometryStreamRead(stream);
    if (!geometry) {
        return;
    }
    ox::Atomic* atomic = ox::AtomicCreate();
    if (atomic) {
        ox::AtomicSetGeometry(atomic, geometry, 0);
        fuzz::InScene(nullptr, [atomic] { ox::AtomicRenderDefault(atomic); });
        ox::AtomicDestroy(atomic);
    }
    fuzz::WriteBack([geometry](ox::Stream* out) { ox::GeometryStreamWrite(geometry, out); });
    ox::GeometryDestroy(geometry);
}

void ReadWorld(ox::Stream* stream)
{
    if (ox::World* world = fuzz::ReadWorldChunk(stream)) {
        fuzz::DrawWriteAndDestroy(world);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::StartEngine(ox::WorldPluginAttach);
    if (!started) {
        return 0;
    }
    fuzz::WithStream(data, size, ReadGeometry);
    fuzz::WithStream(data, size, ReadWorld);
    return 0;
}
