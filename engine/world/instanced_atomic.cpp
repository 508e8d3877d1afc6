// The instance callbacks of atomics: the first build lays out one or two vertex streams (the parts
// that change at run time apart from the static ones) and fills them; a refill locks only the
// streams whose parts were locked, and a morphing atomic writes its interpolated targets.
#include "engine/world/all_in_one.h"

#include "engine/d3d9/d3d9_device_services.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/world/atomic.h"
#include "engine/world/dynamic_geometry.h"
#include "engine/world/geometry.h"
#include "engine/world/instance_layout.h"
#include "engine/world/instanced_geometry.h"
#include "engine/world/vertex_elements.h"
#include "engine/world/vertex_tangents.h"

namespace ox {

namespace {

// D3D9 accepts a discarding lock only on dynamic buffers, so managed ranges are locked without it
// and keep the contents that a refill does not overwrite.
constexpr DWORD kLockManaged = D3DLOCK_NOSYSLOCK;
constexpr DWORD kLockOwn = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;

// Each set has its own bit, counted up from 0x10: set 0 gives 0x10, set 1 gives 0x20, and set 7
// gives 0x800, the top bit inside kPartsAll.
std::uint16_t TexCoordPart(std::int32_t set)
{
    return static_cast<std::uint16_t>(kPartFirstTexCoords << set);
}

// The dynamic-part word as the stream choice sees it: a morphing geometry's positions and normals
// change at every draw.
std::uint32_t StreamWord(const Geometry* geometry)
{
    std::uint32_t word = GeometryGetDynamicParts(geometry);
    if (geometry->morphTargetCount > 1) {
        word |= kPartPositions | kPartNormals;
    }
    return word;
}

// Places every element the geometry has. With two streams, parts named in the word go to stream 0
// and the rest to stream 1; with one stream, everything goes to stream 0. A morphing geometry with
// normals and one texture set thus gets positions and normals in stream 0 and the texture
// coordinates in stream 1.
void LayOut(const Geometry* geometry, std::uint32_t word, bool two, InstanceLayout* layout)
{
    const std::uint16_t last = two ? 1 : 0;
    const auto streamOf = [&](std::uint32_t part) {
        return static_cast<std::uint16_t>(two && (word & part) ? 0 : last);
    };
    InstanceLayoutAdd(layout, streamOf(kPartPositions), D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, kPartPositions);
    if ((geometry->format & kGeometryNormals) != 0) {
        InstanceLayoutAdd(layout, streamOf(kPartNormals), InstanceNormalType(), D3DDECLUSAGE_NORMAL, 0, kPartNormals);
    }
    if ((geometry->format & kGeometryPrelit) != 0) {
        InstanceLayoutAdd(layout, streamOf(kPartPrelit), D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, kPartPrelit);
    }
    for (std::int32_t set = 0; set < geometry->texCoordSetCount; ++set) {
        InstanceLayoutAdd(layout, streamOf(TexCoordPart(set)), D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD,
                          static_cast<std::uint8_t>(set), TexCoordPart(set));
    }
    // Tangents are computed from texture coordinates, so they need at least one set. They are
    // added with part 0 and leave the stream's mask unchanged. They go to stream 0 when the word
    // has bit 0x2 or a texture-coordinate bit, which are the bits that 0xFF2 covers.
    if ((word & kPartTangents) != 0 && geometry->texCoordSetCount > 0) {
        InstanceLayoutAdd(layout, streamOf(kPartsAllButPositions), InstanceNormalType(), D3DDECLUSAGE_TANGENT, 0, 0);
    }
}

// Makes the declaration and the vertex buffers, but writes no vertex; Fill does that afterwards. A
// false return leaves what was made so far in the record, for its release to give back.
bool FirstBuild(Atomic* atomic, InstancedGeometry* record)
{
    Geometry* geometry = atomic->geometry;
    // This must come before the new vertex count is stored, because giving back a managed range
    // computes its size from the count still in the record.
    InstancedGeometryReleaseVertices(record, geometry);
    record->vertexCount = static_cast<std::uint32_t>(geometry->vertexCount);
    const std::uint32_t word = StreamWord(geometry);
    // Only bits within kPartsAll split the vertices. A word holding just the tangent bit 0x10000
    // still gives one stream.
    bool two = D3D9HasHardwareTransform() && (word & kPartsAll) != 0;
    InstanceLayout layout{};
    LayOut(geometry, word, two, &layout);
    // A word naming only parts the geometry lacks leaves stream 0 empty: everything is static.
    if (two && layout.strides[0] == 0) {
        // With a word of 0x8 and no prelit colours, for instance, all elements landed in stream 1.
        // Laying out again moves them to stream 0, and since two is now false that stream gets a
        // managed range.
        two = false;
        layout = InstanceLayout{};
        LayOut(geometry, word, two, &layout);
    }
    // Only a geometry with a split layout joins the list. InstancedGeometryReleaseVertices takes
    // it off again when it finds a stream with a buffer of its own.
    if (two && !DynamicGeometryListAdd(geometry)) {
        return false;
    }
    if (!InstanceLayoutCreateDeclaration(&layout, &record->declaration)) {
        return false;
    }
    // A managed range starts somewhere inside a shared buffer. With two streams, one base vertex
    // cannot carry two different starts, so stream 1 may be managed only when the device can bind
    // streams at byte offsets.
    const bool offsets = (D3D9GetCaps()->DevCaps2 & D3DDEVCAPS2_STREAMOFFSET) != 0;
    // Stream 1 is empty when every part of the geometry is dynamic; stream 0 then stands alone in
    // a buffer of its own.
    const int streams = two && layout.strides[1] > 0 ? 2 : 1;
    for (int s = 0; s < streams; ++s) {
        VertexStream& stream = record->streams[s];
        stream.stride = layout.strides[s];
        stream.partsMask = layout.parts[s];
        const bool managed = !two || (s == 1 && offsets);
        if (stream.stride == 0 || !InstanceStreamCreate(&stream, record->vertexCount, managed)) {
            return false;
        }
    }
    // Base vertices are derived from the stream offsets, which are known only once the buffers
    // exist.
    InstancedGeometrySetBaseVertices(record);
    return true;
}

// Where each stream's locked vertices start, null for a stream not locked.
struct LockedStreams {
    std::uint8_t* base[2];
    std::uint32_t stride[2];
};

// Gives the address of the element in vertex 0. Null means the layout lacks the element or its
// stream was not locked; the writers take that as the sign to skip the part.
std::uint8_t* Destination(const LockedStreams& locked, const InstanceLayout& layout, std::uint8_t usage,
                          std::uint8_t usageIndex)
{
    const D3DVERTEXELEMENT9* element = InstanceLayoutFind(&layout, usage, usageIndex);
    if (!element || element->Stream > 1 || !locked.base[element->Stream]) {
        return nullptr;
    }
    return locked.base[element->Stream] + element->Offset;
}

std::uint32_t StrideOf(const LockedStreams& locked, const InstanceLayout& layout, std::uint8_t usage)
{
    const D3DVERTEXELEMENT9* element = InstanceLayoutFind(&layout, usage, 0);
    return element && element->Stream <= 1 ? locked.stride[element->Stream] : 0;
}

// The interpolator's start and end targets, both 0 when either is not a target of the geometry.
struct MorphSpan {
    std::int32_t start;
    std::int32_t end;
};

MorphSpan SpanOf(const Atomic* atomic)
{
    const Geometry* geometry = atomic->geometry;
    const std::int32_t start = atomic->interpolator.startMorphTarget;
    const std::int32_t end = atomic->interpolator.endMorphTarget;
    // One bad index resets both: with 3 targets, start 2 and end 3 give 0 and 0, so target 0 is
    // written without blending.
    if (geometry->morphTargetCount <= 1 || start >= geometry->morphTargetCount || end >= geometry->morphTargetCount) {
        return MorphSpan{0, 0};
    }
    return MorphSpan{start, end};
}

// Between two targets both parts are blended whatever the lock bits say, as long as their stream
// is locked. Otherwise the start target is copied, and only for the parts named in the lock bits.
void WritePositionsAndNormals(Atomic* atomic, InstancedGeometry* record, const LockedStreams& locked,
                              const InstanceLayout& layout, std::uint32_t lockBits)
{
    const Geometry* geometry = atomic->geometry;
    const std::uint32_t count = record->vertexCount;
    const auto [start, end] = SpanOf(atomic);
    // A position of 0.25 with a recipTime of 2 gives a factor of 0.5, halfway between the targets.
    // With a single target the interpolator is not consulted for the factor.
    const float factor =
        geometry->morphTargetCount > 1 ? atomic->interpolator.position * atomic->interpolator.recipTime : 0.0f;
    const MorphTarget& from = geometry->morphTargets[start];
    const MorphTarget& to = geometry->morphTargets[end];
    const D3DVERTEXELEMENT9* positions = InstanceLayoutFind(&layout, D3DDECLUSAGE_POSITION, 0);
    const D3DVERTEXELEMENT9* normals = InstanceLayoutFind(&layout, D3DDECLUSAGE_NORMAL, 0);
    std::uint8_t* positionAt = Destination(locked, layout, D3DDECLUSAGE_POSITION, 0);
    std::uint8_t* normalAt = Destination(locked, layout, D3DDECLUSAGE_NORMAL, 0);
    const std::uint32_t positionStride = StrideOf(locked, layout, D3DDECLUSAGE_POSITION);
    const std::uint32_t normalStride = StrideOf(locked, layout, D3DDECLUSAGE_NORMAL);
    if (start != end && factor != 0.0f) {
        if (positionAt && from.positions && to.positions) {
            VertexElementsWriteInterpolated(positions->Type, positionAt, from.positions, to.positions, factor, count,
                                            positionStride);
        }
        if (normalAt && from.normals && to.normals) {
            VertexElementsWriteInterpolated(normals->Type, normalAt, from.normals, to.normals, factor, count,
                                            normalStride);
        }
        return;
    }
    if (positionAt && from.positions && (lockBits & kPartPositions) != 0) {
        VertexElementsWriteVectors(positions->Type, positionAt, from.positions, count, positionStride);
    }
    if (normalAt && from.normals && (lockBits & kPartNormals) != 0) {
        VertexElementsWriteVectors(normals->Type, normalAt, from.normals, count, normalStride);
    }
}

void WritePrelit(const Geometry* geometry, InstancedGeometry* record, const LockedStreams& locked,
                 const InstanceLayout& layout, std::uint32_t lockBits, bool first)
{
    MeshDraw* meshes = InstancedGeometryMeshes(record);
    std::uint8_t* colorAt = Destination(locked, layout, D3DDECLUSAGE_COLOR, 0);
    if (!geometry->prelitColors || !colorAt) {
        // Only the first build clears the flags. On a refill the colours may simply sit in a
        // stream that was not locked, and the flags found earlier must then survive.
        for (std::uint32_t m = 0; first && m < record->meshCount; ++m) {
            meshes[m].vertexAlpha = 0;
        }
        return;
    }
    if ((lockBits & kPartPrelit) == 0) {
        return;
    }
    const std::uint32_t stride = StrideOf(locked, layout, D3DDECLUSAGE_COLOR);
    for (std::uint32_t m = 0; m < record->meshCount; ++m) {
        // Colours are written mesh by mesh, not in one run, so that each flag reflects only its
        // own mesh's vertices. With minVertex 10 and a stride of 24, writing starts 240 bytes
        // after the first colour.
        meshes[m].vertexAlpha =
            VertexColorsWrite(colorAt + stride * meshes[m].minVertex, geometry->prelitColors + meshes[m].minVertex,
                              meshes[m].vertexRange, stride)
                ? 1u
                : 0u;
    }
}

void WriteTexCoordsAndTangents(const Atomic* atomic, InstancedGeometry* record, const LockedStreams& locked,
                               const InstanceLayout& layout, std::uint32_t lockBits)
{
    const Geometry* geometry = atomic->geometry;
    for (std::int32_t set = 0; set < geometry->texCoordSetCount; ++set) {
        const auto index = static_cast<std::uint8_t>(set);
        std::uint8_t* at = Destination(locked, layout, D3DDECLUSAGE_TEXCOORD, index);
        const D3DVERTEXELEMENT9* element = InstanceLayoutFind(&layout, D3DDECLUSAGE_TEXCOORD, index);
        if (at && (lockBits & TexCoordPart(set)) != 0) {
            VertexElementsWriteTexCoords(element->Type, at, geometry->texCoords[set], record->vertexCount,
                                         locked.stride[element->Stream]);
        }
    }
    std::uint8_t* tangentAt = Destination(locked, layout, D3DDECLUSAGE_TANGENT, 0);
    const bool wanted = (GeometryGetDynamicParts(geometry) & kPartTangents) != 0 && geometry->texCoordSetCount > 0;
    // Changed positions or texture coordinates cause new tangents; a lock of normals or prelit
    // colours alone does not, as 0xFF2 leaves out 0x4 and 0x8.
    if (wanted && tangentAt && (lockBits & kPartsAllButPositions) != 0) {
        // Tangents come from the start target's positions and normals, not from the blended ones,
        // and from the last texture-coordinate set.
        const MorphTarget& target = geometry->morphTargets[SpanOf(atomic).start];
        VertexTangentsGenerate(InstanceLayoutFind(&layout, D3DDECLUSAGE_TANGENT, 0)->Type, tangentAt, target.positions,
                               target.normals, nullptr, geometry->texCoords[geometry->texCoordSetCount - 1], record,
                               StrideOf(locked, layout, D3DDECLUSAGE_TANGENT));
    }
}

// Locks the streams that need it, runs the writers and unlocks. The layout is read back from the
// record's declaration, so a refill places elements exactly where the first build put them.
bool Fill(Atomic* atomic, InstancedGeometry* record, bool reinstance)
{
    const Geometry* geometry = atomic->geometry;
    InstanceLayout layout{};
    if (!InstanceLayoutRead(record->declaration, &layout)) {
        return false;
    }
    std::uint32_t lockBits = reinstance ? geometry->lockFlags : kPartsAll;
    LockedStreams locked{{nullptr, nullptr}, {record->streams[0].stride, record->streams[1].stride}};
    bool fine = true;
    for (int s = 0; s < 2 && fine; ++s) {
        const VertexStream& stream = record->streams[s];
        // A refill leaves out a stream none of whose parts were locked. With lock bits 0x10 and
        // masks 0x6 and 0x18, only stream 1 is locked, unless the bits equal kPartsAll, which
        // takes every present stream.
        if (!stream.buffer || (reinstance && lockBits != kPartsAll && (lockBits & stream.partsMask) == 0)) {
            continue;
        }
        const DWORD flags = !reinstance || stream.managed ? kLockManaged : kLockOwn;
        locked.base[s] = InstanceStreamLock(stream, record->vertexCount, flags);
        fine = locked.base[s] != nullptr;
        if (reinstance && !stream.managed) {
            // A discarded buffer must be written whole.
            lockBits |= stream.partsMask;
        }
    }
    if (fine) {
        WritePositionsAndNormals(atomic, record, locked, layout, lockBits);
        WritePrelit(geometry, record, locked, layout, lockBits, !reinstance);
        WriteTexCoordsAndTangents(atomic, record, locked, layout, lockBits);
    }
    // This runs after a failed lock too: if stream 1 could not be locked, stream 0 still has to be
    // unlocked.
    for (int s = 0; s < 2; ++s) {
        if (locked.base[s]) {
            record->streams[s].buffer->Unlock();
        }
    }
    return fine;
}

}  // namespace

// A return of 0 on the first build makes InstancedGeometryCreate free the record. With reinstance
// set, the buffers and the declaration stay as they are and only their contents are rewritten.
int AtomicAllInOneInstance(void* object, InstancedGeometry* record, int reinstance)
{
    auto* atomic = static_cast<Atomic*>(object);
    if (!reinstance && !FirstBuild(atomic, record)) {
        return 0;
    }
    return Fill(atomic, record, reinstance != 0) ? 1 : 0;
}

int AtomicAllInOneReinstance(void* object, InstancedGeometry* record, InstanceCallback instance)
{
    auto* atomic = static_cast<Atomic*>(object);
    Geometry* geometry = atomic->geometry;
    // Without morphing the callback does the refill, and a null callback counts as success. A
    // morphing atomic does not use the callback and calls Fill directly.
    if (geometry->morphTargetCount <= 1) {
        return instance ? instance(object, record, 1) : 1;
    }
    if ((atomic->interpolator.flags & kInterpolatorDirty) != 0 || geometry->lockFlags != 0) {
        // Fill takes its lock bits from the geometry, so positions and normals are added there for
        // the call. The saved value goes back afterwards, so that the geometry's lock state is
        // unchanged for its other users.
        const std::uint16_t saved = geometry->lockFlags;
        geometry->lockFlags = static_cast<std::uint16_t>(geometry->lockFlags | kPartPositions | kPartNormals);
        Fill(atomic, record, true);
        geometry->lockFlags = saved;
    }
    return 1;
}

}  // namespace ox
