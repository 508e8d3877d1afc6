/*
 * Saves and loads atomics as chunks, either inside a group, where frame and geometry are indexes
 * into the group's lists, or alone, with the geometry stored inline. Both writers fill an
 * AtomicStruct and share WriteChunk, which needs the body size beforehand because the header comes
 * first. Both readers share AtomicStreamReadInGroup, where a null list selects the standalone
 * behaviour. The caller must already have consumed the atomic chunk's own header, since reading
 * starts at the struct.
 */
#include "engine/core/chunk.h"
#include "engine/core/frame_list.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/core/stream_typed.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/render_plugin_tag.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

// Frame index, geometry index, the flags byte as a word, and a word 0.
struct AtomicStruct {
    std::int32_t frameIndex;
    std::int32_t geometryIndex;
    std::uint32_t flags;
    std::uint32_t unused;
};

constexpr std::uint32_t kStructSize = 16;
static_assert(sizeof(AtomicStruct) == kStructSize, "the atomic struct is four words");
// The struct chunk and the extension chunk's header.
constexpr std::uint32_t kFixedBodySize = kChunkHeaderSize + kStructSize + kChunkHeaderSize;

std::uint32_t ExtensionSize(const Atomic* atomic)
{
    return static_cast<std::uint32_t>(PluginRegistryGetDataChunksSize(AtomicRegistry(), atomic));
}

// The && chain fixes the order on the stream and stops at the first failure, which may leave a
// partial chunk behind. The size must count exactly what follows the atomic header, inline
// geometry included.
bool WriteChunk(const Atomic* atomic, const AtomicStruct& record, std::uint32_t size, bool inlineGeometry,
                Stream* stream)
{
    return StreamWriteChunkHeader(stream, kChunkAtomic, size, kChunkWriteVersion, kChunkWriteBuild) &&
           StreamWriteChunkHeader(stream, kChunkStruct, kStructSize, kChunkWriteVersion, kChunkWriteBuild) &&
           StreamWriteInt32(stream, &record, kStructSize) &&
           (!inlineGeometry || GeometryStreamWrite(atomic->geometry, stream)) &&
           PluginRegistryWriteDataChunks(AtomicRegistry(), stream, atomic);
}

bool IndexIn(std::int32_t index, std::int32_t count)
{
    if (index >= 0 && index < count) {
        return true;
    }
    WorldReportMalformed();
    return false;
}

// The geometry of an atomic read outside a group: the next geometry chunk.
Geometry* ReadInlineGeometry(Stream* stream)
{
    return StreamFindChunk(stream, kChunkGeometry, nullptr, nullptr) ? GeometryStreamRead(stream) : nullptr;
}

}  // namespace

// Counts the body only; the atomic chunk's own header is not part of it.
std::uint32_t AtomicStreamGetSizeInGroup(const Atomic* atomic)
{
    return kFixedBodySize + ExtensionSize(atomic);
}

std::uint32_t AtomicStreamGetSize(const Atomic* atomic)
{
    // GeometryStreamGetSize leaves out the geometry's chunk header, so it is added here.
    const std::uint32_t geometry = atomic->geometry ? kChunkHeaderSize + GeometryStreamGetSize(atomic->geometry) : 0;
    return kFixedBodySize + geometry + ExtensionSize(atomic);
}

const Atomic* AtomicStreamWriteInGroup(const Atomic* atomic, std::int32_t frameIndex, std::int32_t geometryIndex,
                                       Stream* stream)
{
    const AtomicStruct record{frameIndex, geometryIndex, atomic->object.header.flags, 0};
    return WriteChunk(atomic, record, AtomicStreamGetSizeInGroup(atomic), false, stream) ? atomic : nullptr;
}

const Atomic* AtomicStreamWrite(const Atomic* atomic, Stream* stream)
{
    // Refused before anything is written, because a standalone atomic has no list from which a
    // reader could fetch its geometry.
    if (!atomic->geometry) {
        return nullptr;
    }
    // The zero indexes are placeholders: AtomicStreamRead passes no lists, so they are neither
    // checked nor used.
    const AtomicStruct record{0, 0, atomic->object.header.flags, 0};
    return WriteChunk(atomic, record, AtomicStreamGetSize(atomic), true, stream) ? atomic : nullptr;
}

Atomic* AtomicStreamReadInGroup(Stream* stream, const FrameList* frames, const GeometryList* geometries)
{
    AtomicStruct record;
    // Indexes are checked before the atomic is created, so a failure here has nothing to undo.
    // With 4 frames, 0 to 3 pass, while -1 and 4 are reported as malformed.
    if (!WorldReadStructUpTo(stream, &record, kStructSize, nullptr) ||
        (frames && !IndexIn(record.frameIndex, frames->count)) ||
        (geometries && !IndexIn(record.geometryIndex, geometries->count))) {
        return nullptr;
    }
    Atomic* atomic = AtomicCreate();
    if (!atomic) {
        return nullptr;
    }
    // Only the low byte of the stored word is kept.
    atomic->object.header.flags = static_cast<std::uint8_t>(record.flags);
    if (frames) {
        AtomicSetFrame(atomic, frames->frames[record.frameIndex]);
    }
    // Either branch leaves this function holding one reference of its own, from GeometryAddRef or
    // from the inline read.
    Geometry* geometry =
        geometries ? GeometryAddRef(geometries->geometries[record.geometryIndex]) : ReadInlineGeometry(stream);
    if (!geometry) {
        AtomicDestroy(atomic);
        return nullptr;
    }
    AtomicSetGeometry(atomic, geometry, 0);
    // Drops that reference once the atomic has been given the geometry; without this the geometry
    // would outlive its last user.
    GeometryDestroy(geometry);
    if (!RenderTagReadExtension(kRenderTagAtomic, AtomicRegistry(), stream, atomic)) {
        AtomicDestroy(atomic);
        return nullptr;
    }
    return atomic;
}

Atomic* AtomicStreamRead(Stream* stream)
{
    return AtomicStreamReadInGroup(stream, nullptr, nullptr);
}

}  // namespace ox
