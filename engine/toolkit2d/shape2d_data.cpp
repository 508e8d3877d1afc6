/*
 * Keeps the counted data behind shapes: a growing array of records, each a path with its brush,
 * and a geometry that may have been built from them. Adding a record to a shape drops that
 * geometry, and the last release frees everything the data holds.
 */
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"
#include "engine/world/geometry.h"

namespace ox {

Shape2DData* Shape2DDataCreate()
{
    auto* data = static_cast<Shape2DData*>(MemoryAlloc(sizeof(Shape2DData), kHintToolkit2DRecord));
    if (data == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return nullptr;
    }
    *data = Shape2DData{nullptr, 0, 0, 1, nullptr};
    return data;
}

Shape2DData* Shape2DDataAddRecord(Shape2DData* data, std::uint32_t flags, Path2D* path, Brush2D* brush)
{
    // The capacity goes 0, 4, 8, 16 and so on. The new pointer is stored only after success, so a
    // failed growth leaves the old records in use.
    if (data->count == data->capacity) {
        const std::int32_t capacity = data->capacity < 4 ? 4 : data->capacity * 2;
        auto* records = static_cast<Shape2DRecord*>(MemoryRealloc(
            data->records, sizeof(Shape2DRecord) * static_cast<std::size_t>(capacity), kHintToolkit2DGrow));
        if (records == nullptr) {
            ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
            return nullptr;
        }
        data->records = records;
        data->capacity = capacity;
    }
    // The path itself is taken over and destroyed with the data, while the brush gets a reference
    // of its own, so the caller keeps theirs. When growth fails neither happens, and the path
    // remains the caller's.
    data->records[data->count++] = Shape2DRecord{flags, path, Brush2DAddRef(brush)};
    return data;
}

void Shape2DDataRelease(Shape2DData* data)
{
    // Each call gives up one reference; with a count of 2, the first call only lowers it to 1.
    if (data == nullptr || --data->refCount > 0) {
        return;
    }
    for (std::int32_t i = 0; i < data->count; ++i) {
        Path2DDestroy(data->records[i].path);
        Brush2DDestroy(data->records[i].brush);
    }
    if (data->geometry != nullptr) {
        GeometryDestroy(data->geometry);
    }
    if (data->records != nullptr) {
        MemoryFree(data->records);
    }
    MemoryFree(data);
}

Object2D* Shape2DAddRecord(Object2D* shape, std::uint32_t flags, Path2D* path, Brush2D* brush)
{
    if (shape == nullptr || shape->kind != kObject2DShape || brush == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    // Tested before the geometry is dropped: after a failed add it still matches the records.
    if (Shape2DDataAddRecord(shape->shape, flags, path, brush) == nullptr) {
        return nullptr;
    }
    // A geometry built before no longer holds every record: the shapes draw immediately until rebuilt.
    if (shape->shape->geometry != nullptr) {
        GeometryDestroy(shape->shape->geometry);
        shape->shape->geometry = nullptr;
    }
    return shape;
}

std::int32_t Shape2DGetRecordCount(const Object2D* shape)
{
    return shape != nullptr && shape->shape != nullptr ? shape->shape->count : 0;
}

}  // namespace ox
