/*
 * Saves 2D objects as chunks and builds them again. Writing goes from WriteStandalone through
 * WriteChunk to WriteObject, which puts down a common base and leaves the rest to WriteKindBody;
 * reading mirrors it with ReadStandalone, ReadObject and ReadKindBody, and both recurse through
 * scenes. The field order on the two sides must stay the same. Shape data in a scene is stored
 * once, in a table written by the outermost scene, and shapes refer to it by index, so sharing
 * survives. A failed read gives up what was built so far and returns null.
 */
#include <cstring>
#include <vector>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/matrix_stream.h"
#include "engine/core/memory.h"
#include "engine/core/stream_typed.h"
#include "engine/toolkit2d/chunk_body.h"
#include "engine/toolkit2d/nested_chunks.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/object2d_records.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

constexpr std::int32_t kBaseMark = 1;
constexpr std::int32_t kShapeDataMark = 1;
constexpr std::int32_t kRecordPresent = 4;
constexpr std::int32_t kRecordEmpty = 0;
// The least bytes of a child (its base and an empty matrix chunk header), of a shape-data block
// and of a record, against which counts are checked before anything is made for them.
constexpr std::uint32_t kLeastObjectBytes = 44 + kChunkHeaderSize;
constexpr std::uint32_t kLeastShapeDataBytes = 8;
constexpr std::uint32_t kLeastRecordBytes = 4;

using ShapeTable = std::vector<Shape2DData*>;

bool WriteWords(Stream* stream, const std::int32_t* words, std::uint32_t count)
{
    return StreamWriteInt32(stream, words, 4 * count) != nullptr;
}

bool WriteShapeData(const Shape2DData* data, Stream* stream)
{
    // Null data is written like data without records, so the loop below does not touch it.
    const std::int32_t head[2] = {kShapeDataMark, data != nullptr ? data->count : 0};
    if (!WriteWords(stream, head, 2)) {
        return false;
    }
    for (std::int32_t i = 0; i < head[1]; ++i) {
        const Shape2DRecord& record = data->records[i];
        // A record lacking its path or brush is reduced to one word, without flags, so that the
        // count in the head still matches what follows.
        const bool present = record.path != nullptr && record.brush != nullptr;
        const std::int32_t words[2] = {present ? kRecordPresent : kRecordEmpty,
                                       static_cast<std::int32_t>(record.flags)};
        if (!WriteWords(stream, words, present ? 2 : 1) ||
            (present && (Path2DStreamWrite(record.path, stream) == nullptr ||
                         Brush2DStreamWrite(record.brush, stream) == nullptr))) {
            return false;
        }
    }
    return true;
}

// Every distinct shape data of the scene's shapes, through nested scenes in child order.
void CollectShapes(const Object2D* scene, ShapeTable* table)
{
    for (std::int32_t i = 0; i < scene->scene.count; ++i) {
        const Object2D* child = scene->scene.children[i];
        if (child->kind == kObject2DScene) {
            CollectShapes(child, table);
        } else if (child->kind == kObject2DShape) {
            // Data is compared by address: shapes on data A, B, A give the table A, B and later
            // the indexes 0, 1, 0.
            bool known = false;
            for (const Shape2DData* data : *table) {
                known = known || data == child->shape;
            }
            if (!known) {
                table->push_back(child->shape);
            }
        }
    }
}

bool WriteObject(const Object2D* object, Stream* stream, const ShapeTable* table);

bool WriteKindBody(const Object2D* object, Stream* stream, const ShapeTable* table)
{
    switch (object->kind) {
    case kObject2DScene: {
        ShapeTable outermost;
        // A null table marks the outermost scene. It gathers the table for all scenes below it,
        // which get the pointer and write none of their own.
        if (table == nullptr) {
            CollectShapes(object, &outermost);
            table = &outermost;
        }
        const std::int32_t count = object->scene.count;
        if (!WriteWords(stream, &count, 1)) {
            return false;
        }
        if (table == &outermost) {
            const auto entries = static_cast<std::int32_t>(outermost.size());
            if (!WriteWords(stream, &entries, 1)) {
                return false;
            }
            for (const Shape2DData* data : outermost) {
                if (!WriteShapeData(data, stream)) {
                    return false;
                }
            }
        }
        for (std::int32_t i = 0; i < count; ++i) {
            if (!WriteObject(object->scene.children[i], stream, table)) {
                return false;
            }
        }
        return true;
    }
    case kObject2DShape: {
        // A shape outside a scene has no table to point into, so its data follows in place.
        if (table == nullptr) {
            return WriteShapeData(object->shape, stream);
        }
        std::int32_t index = 0;
        while (static_cast<std::size_t>(index) < table->size() && (*table)[index] != object->shape) {
            ++index;
        }
        return WriteWords(stream, &index, 1);
    }
    case kObject2DHitArea:
        return Path2DStreamWrite(object->hitPath, stream) != nullptr;
    case kObject2DText: {
        const Object2DText& text = object->text;
        // Lengths leave out the closing zero but the bytes include it: "Hi" is written as 2 and
        // then 3 bytes. A font length of 0 stands for no name and has no bytes after it.
        const std::int32_t fontLength =
            text.fontName != nullptr ? static_cast<std::int32_t>(std::strlen(text.fontName)) : 0;
        return WriteWords(stream, &text.length, 1) && StreamWriteReal(stream, &text.height, 4) != nullptr &&
               StreamWrite(stream, text.text, static_cast<std::uint32_t>(text.length) + 1) != nullptr &&
               WriteWords(stream, &fontLength, 1) &&
               (fontLength == 0 ||
                StreamWrite(stream, text.fontName, static_cast<std::uint32_t>(fontLength) + 1) != nullptr) &&
               Brush2DStreamWrite(text.brush, stream) != nullptr;
    }
    default:
        return false;
    }
}

bool WriteObject(const Object2D* object, Stream* stream, const ShapeTable* table)
{
    // The base is 12 bytes of words and 32 of colours, then the matrix chunk. Neither the flags
    // nor the world matrix are stored; ReadObject sets the flags up afresh.
    const std::int32_t words[3] = {kBaseMark, object->kind, object->depth};
    const float colours[8] = {object->multiplier.r, object->multiplier.g, object->multiplier.b, object->multiplier.a,
                              object->offset.r,     object->offset.g,     object->offset.b,     object->offset.a};
    return WriteWords(stream, words, 3) && StreamWriteReal(stream, colours, sizeof(colours)) != nullptr &&
           MatrixStreamWrite(&object->local, stream) != nullptr && WriteKindBody(object, stream, table);
}

// The object's chunk: its body is written to memory first, so that the header carries its size.
bool WriteChunk(const Object2D* object, std::uint32_t type, Stream* stream, std::uint32_t* size)
{
    StreamMemory memory{nullptr, 0};
    Stream* body = StreamOpen(kStreamTypeMemory, kStreamAccessWrite, &memory);
    if (body == nullptr) {
        return false;
    }
    const bool written = WriteObject(object, body, nullptr);
    // Closing hands the written bytes over in memory, so buffer and length are read only
    // afterwards.
    StreamClose(body, &memory);
    bool copied = written;
    // When only the size is wanted, the caller's stream is not touched and may be null; the body
    // has still been written in full to measure it.
    if (size != nullptr) {
        *size = written ? kChunkHeaderSize + memory.length : 0;
    } else {
        copied = written &&
                 StreamWriteChunkHeader(stream, type, memory.length, kChunkWriteVersion, kChunkWriteBuild) != nullptr &&
                 StreamWrite(stream, memory.buffer, memory.length) != nullptr;
    }
    // The buffer belongs to this function once the stream is closed, and it is freed whether or
    // not the writing succeeded.
    if (memory.buffer != nullptr) {
        MemoryFree(memory.buffer);
    }
    return copied;
}

const Object2D* WriteStandalone(const Object2D* object, std::int32_t kind, std::uint32_t type, Stream* stream)
{
    // The kind must match because WriteObject writes any of the four kinds, while ReadStandalone
    // refuses a chunk holding another kind than its type stands for.
    if (object == nullptr || stream == nullptr || object->kind != kind) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    return WriteChunk(object, type, stream, nullptr) ? object : nullptr;
}

// Reading.

struct ReadContext {
    ShapeTable table;  // of the outermost scene, one reference each
    // Set by the outermost scene, so that nested scenes go straight to their children.
    bool tableRead;
};

Shape2DData* ReadShapeData(ChunkBody* body)
{
    std::int32_t head[2] = {0, 0};
    if (!ChunkBodyReadInt32(body, head, 2)) {
        return nullptr;
    }
    if (head[1] < 0) {
        ChunkBodyRefuse(body);
        return nullptr;
    }
    // A count of 1000 needs at least 4000 bytes left in the body, so too large a count is refused
    // before any record is made.
    if (!ChunkBodyHasRoom(body, static_cast<std::uint32_t>(head[1]), kLeastRecordBytes)) {
        return nullptr;
    }
    Shape2DData* data = Shape2DDataCreate();
    for (std::int32_t i = 0; data != nullptr && i < head[1]; ++i) {
        std::int32_t presence = 0;
        std::int32_t flags = 0;
        Path2D* path = nullptr;
        Brush2D* brush = nullptr;
        bool read = ChunkBodyReadInt32(body, &presence, 1);
        if (read && presence == kRecordPresent) {
            read = ChunkBodyReadInt32(body, &flags, 1) && (path = Path2DStreamReadWithin(body)) != nullptr &&
                   (brush = Brush2DStreamReadWithin(body)) != nullptr;
        } else if (read && presence != kRecordEmpty) {
            read = ChunkBodyRefuse(body);
        }
        read = read && Shape2DDataAddRecord(data, static_cast<std::uint32_t>(flags), path, brush) != nullptr;
        // The record holds its own reference to the brush.
        Brush2DDestroy(brush);
        // Only a path whose record was not added is still owned here; one in a record goes with
        // the data. Setting data to null ends the loop and is the result.
        if (!read) {
            if (path != nullptr) {
                Path2DDestroy(path);
            }
            Shape2DDataRelease(data);
            data = nullptr;
        }
    }
    return data;
}

Object2D* ReadObject(ChunkBody* body, ReadContext* context, std::int32_t nesting);

bool ReadScene(ChunkBody* body, Object2D* scene, ReadContext* context, std::int32_t nesting)
{
    std::int32_t children = 0;
    if (!ChunkBodyReadInt32(body, &children, 1)) {
        return false;
    }
    if (children < 0) {
        return ChunkBodyRefuse(body);
    }
    // Room is reserved in one step, after the count was held against the bytes left at the least
    // size of a child.
    if (!ChunkBodyHasRoom(body, static_cast<std::uint32_t>(children), kLeastObjectBytes) ||
        !Scene2DReserveChildren(scene, children)) {
        return false;
    }
    if (!context->tableRead) {
        context->tableRead = true;
        std::int32_t entries = 0;
        if (!ChunkBodyReadInt32(body, &entries, 1)) {
            return false;
        }
        if (entries < 0) {
            return ChunkBodyRefuse(body);
        }
        if (!ChunkBodyHasRoom(body, static_cast<std::uint32_t>(entries), kLeastShapeDataBytes)) {
            return false;
        }
        for (std::int32_t i = 0; i < entries; ++i) {
            Shape2DData* data = ReadShapeData(body);
            if (data == nullptr) {
                return false;
            }
            // The table holds the reference from here on; ReadStandalone releases it, also when a
            // later entry fails.
            context->table.push_back(data);
        }
    }
    for (std::int32_t i = 0; i < children; ++i) {
        Object2D* child = ReadObject(body, context, nesting + 1);
        if (child == nullptr) {
            return false;
        }
        // A refused child is not yet the scene's, so it is destroyed here; children added earlier
        // go with the scene in ReadObject.
        if (Scene2DAddChild(scene, child) == nullptr) {
            Object2DDestroy(child);
            return false;
        }
    }
    return true;
}

bool ReadText(ChunkBody* body, Object2D* object)
{
    std::int32_t length = 0;
    float height = 0.0f;
    if (!ChunkBodyReadInt32(body, &length, 1) || !ChunkBodyReadReal(body, &height, 1)) {
        return false;
    }
    // A length of -1 would make a buffer of no bytes and read into it.
    if (length < 0) {
        return ChunkBodyRefuse(body);
    }
    // The conversion comes before the addition: 2147483647 gives 2147483648 unsigned, where adding
    // 1 as a signed number would overflow.
    if (!ChunkBodyHasRoom(body, static_cast<std::uint32_t>(length) + 1, 1)) {
        return false;
    }
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::int32_t fontLength = 0;
    if (!ChunkBodyReadBytes(body, text.data(), static_cast<std::uint32_t>(length) + 1) ||
        !ChunkBodyReadInt32(body, &fontLength, 1)) {
        return false;
    }
    if (fontLength < 0) {
        return ChunkBodyRefuse(body);
    }
    if (fontLength > 0 && !ChunkBodyHasRoom(body, static_cast<std::uint32_t>(fontLength) + 1, 1)) {
        return false;
    }
    std::vector<char> fontName(static_cast<std::size_t>(fontLength) + 1, '\0');
    if (fontLength > 0 && !ChunkBodyReadBytes(body, fontName.data(), static_cast<std::uint32_t>(fontLength) + 1)) {
        return false;
    }
    // The last byte is forced to zero whatever the chunk held, since the calls below take the
    // strings by pointer alone.
    text.back() = '\0';
    fontName.back() = '\0';
    Brush2D* brush = Brush2DStreamReadWithin(body);
    if (brush == nullptr) {
        return false;
    }
    Text2DSetBrush(object, brush);
    // Text2DSetBrush copied the fields, so the brush read here is given back.
    Brush2DDestroy(brush);
    object->text.height = height;
    return Text2DSetText(object, text.data()) != nullptr &&
           Text2DSetFont(object, fontLength > 0 ? fontName.data() : nullptr) != nullptr;
}

bool ReadKindBody(ChunkBody* body, Object2D* object, ReadContext* context, std::int32_t nesting)
{
    switch (object->kind) {
    case kObject2DScene:
        return ReadScene(body, object, context, nesting);
    case kObject2DShape: {
        Shape2DData* data = nullptr;
        // A context means the shape sits in a scene chunk and is stored as an index: with two
        // table entries, 0 and 1 pass and 2 is refused.
        if (context != nullptr) {
            std::int32_t index = 0;
            if (!ChunkBodyReadInt32(body, &index, 1)) {
                return false;
            }
            if (index < 0 || static_cast<std::size_t>(index) >= context->table.size()) {
                ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DIndexOutOfRange);
                return ChunkBodyRefuse(body);
            }
            data = context->table[static_cast<std::size_t>(index)];
            // Each shape using the entry adds a reference beside the table's own, so the data
            // lives on when the table is released.
            ++data->refCount;
        } else if ((data = ReadShapeData(body)) == nullptr) {
            return false;
        }
        Shape2DDataRelease(object->shape);
        object->shape = data;
        return true;
    }
    case kObject2DHitArea: {
        Path2D* path = Path2DStreamReadWithin(body);
        if (path == nullptr) {
            return false;
        }
        Path2DDestroy(object->hitPath);
        object->hitPath = path;
        return true;
    }
    default:
        return ReadText(body, object);
    }
}

Object2D* ReadObject(ChunkBody* body, ReadContext* context, std::int32_t nesting)
{
    std::int32_t words[3] = {0, 0, 0};
    float colours[8];
    if (!ChunkBodyReadInt32(body, words, 3) || !ChunkBodyReadReal(body, colours, 8)) {
        return nullptr;
    }
    const std::int32_t kind = words[1];
    // Scenes live only in scene chunks, which carry the shape table.
    if (kind < kObject2DScene || kind > kObject2DText || nesting > kScene2DDeepestNesting ||
        (kind == kObject2DScene && context == nullptr)) {
        // The outermost object is at nesting 0, so an object at 32 is read and one at 33 refused,
        // which bounds the recursion.
        ChunkBodyRefuse(body);
        return nullptr;
    }
    Matrix local;
    if (!ChunkBodyReadMatrix(body, &local)) {
        return nullptr;
    }
    // The shape data and the hit path come from the chunk, so none is made only to be replaced.
    Object2D* object = kind == kObject2DText ? Text2DCreate("", nullptr) : Object2DCreateForReading(kind);
    if (object == nullptr) {
        return nullptr;
    }
    object->depth = words[2];
    object->multiplier = Brush2DColour{colours[0], colours[1], colours[2], colours[3]};
    object->offset = Brush2DColour{colours[4], colours[5], colours[6], colours[7]};
    object->local = local;
    // Of the flags set at creation only these two are kept. The cached world is not in the chunk,
    // so the matrix counts as changed and the first PushWorld works it out.
    object->flags = (object->flags & (kObject2DSeparateChildren | kObject2DFontMissing)) | kObject2DMatrixChanged |
                    kObject2DVisible;
    // On failure the object takes with it whatever was attached so far, such as the children a
    // scene has already read.
    if (!ReadKindBody(body, object, context, nesting)) {
        Object2DDestroy(object);
        return nullptr;
    }
    return object;
}

// Reads one object of the kind from its chunk; the table of a scene is released once its shapes
// hold their own references.
Object2D* ReadStandalone(Stream* stream, std::uint32_t type, std::int32_t kind)
{
    ChunkBody body;
    if (!ChunkBodyOpen(&body, stream, type, nullptr)) {
        return nullptr;
    }
    ReadContext context{{}, false};
    Object2D* object = ReadObject(&body, kind == kObject2DScene ? &context : nullptr, 0);
    // This runs for failed reads too; for kinds other than scenes the table is empty.
    for (Shape2DData* data : context.table) {
        Shape2DDataRelease(data);
    }
    // The kind inside must agree with the chunk type: a hit area in a shape chunk is refused. A
    // body that does not finish properly also discards the object.
    if (object != nullptr && (object->kind != kind || !ChunkBodyFinish(&body))) {
        ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
        Object2DDestroy(object);
        return nullptr;
    }
    return object;
}

}  // namespace

std::uint32_t Scene2DStreamGetSize(const Object2D* scene)
{
    // The size includes the header and costs a complete write to memory; 0 means a null scene or a
    // failed write.
    std::uint32_t size = 0;
    return scene != nullptr && WriteChunk(scene, kChunkScene2D, nullptr, &size) ? size : 0;
}

const Object2D* Scene2DStreamWrite(const Object2D* scene, Stream* stream)
{
    return WriteStandalone(scene, kObject2DScene, kChunkScene2D, stream);
}

Object2D* Scene2DStreamRead(Stream* stream)
{
    return ReadStandalone(stream, kChunkScene2D, kObject2DScene);
}

// Two shapes that share data but are written separately come back with separate data; sharing is
// kept only inside a scene's chunk.
const Object2D* Shape2DStreamWrite(const Object2D* shape, Stream* stream)
{
    return WriteStandalone(shape, kObject2DShape, kChunkShape2D, stream);
}

// Only the records are stored, not the built geometry, so a shape read back draws immediately
// until Shape2DBuildGeometry is called.
Object2D* Shape2DStreamRead(Stream* stream)
{
    return ReadStandalone(stream, kChunkShape2D, kObject2DShape);
}

const Object2D* HitArea2DStreamWrite(const Object2D* area, Stream* stream)
{
    return WriteStandalone(area, kObject2DHitArea, kChunkHitArea2D, stream);
}

// Point tests need the inverse world, which is not in the chunk: render the area or update its
// matrices first.
Object2D* HitArea2DStreamRead(Stream* stream)
{
    return ReadStandalone(stream, kChunkHitArea2D, kObject2DHitArea);
}

// The font goes out by name, so reading sets it anew through Text2DSetFont.
const Object2D* Text2DStreamWrite(const Object2D* text, Stream* stream)
{
    return WriteStandalone(text, kObject2DText, kChunkText2D, stream);
}

Object2D* Text2DStreamRead(Stream* stream)
{
    return ReadStandalone(stream, kChunkText2D, kObject2DText);
}

}  // namespace ox
