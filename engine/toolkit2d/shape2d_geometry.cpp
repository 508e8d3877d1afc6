/*
 * Turns the records of a 2D shape into one geometry and wraps it in an atomic with a frame of its
 * own. Building first measures the records, then creates a geometry of that size, and a second
 * pass over the same records writes into it through one cursor. The geometry is kept in the
 * Shape2DData, the atomic and its colour copy in the Object2D, so the geometry can exist while an
 * object still lacks its atomic. Release goes the other way round, atomic first.
 */
#include "engine/core/error.h"
#include "engine/core/frame.h"
#include "engine/core/memory.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/path2d_geometry.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

// Positions, texture coordinates, prelit colours, lit and modulated by the material colour.
constexpr std::uint32_t kShape2DGeometryFormat = 0x6F;

// Takes alpha from the top byte, then red, green and blue: 0x280A141E gives red 10, green 20, blue
// 30, alpha 40.
ColorRGBA Unpacked(std::uint32_t argb)
{
    return ColorRGBA{static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                     static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)};
}

// The brush's one material, made on first use and kept by the brush: a gradient's colours live in
// the vertices, so its material is white.
Material* BrushMaterial(Brush2D* brush)
{
    // A material that already exists is returned as it is, with the texture and colour it holds.
    if (brush->material == nullptr) {
        Material* material = MaterialCreate();
        if (material == nullptr) {
            return nullptr;
        }
        MaterialSetTexture(material, brush->texture);
        material->color = Unpacked((brush->flags & kBrush2DGradient) != 0 ? 0xFFFFFFFFu : brush->packedColour);
        brush->material = material;
    }
    return brush->material;
}

// Both passes skip records by this one test. If they differed, the writer could append vertices
// that the measuring pass never counted.
bool Drawable(const Shape2DRecord& record)
{
    return record.path != nullptr && record.brush != nullptr;
}

// Stops at the first path that cannot be measured; the total is then only partial and the caller
// drops it.
bool MeasureRecords(const Shape2DData* data, Path2DGeometrySize* total)
{
    *total = Path2DGeometrySize{0, 0};
    for (std::int32_t i = 0; i < data->count; ++i) {
        const Shape2DRecord& record = data->records[i];
        if (!Drawable(record)) {
            continue;
        }
        Path2DGeometrySize size{};
        // The choice between fill and stroke has to match the one in WriteRecords, because the
        // space reserved here is what that call fills.
        const int measured = (record.flags & kShape2DFill) != 0 ? Path2DFillGeometrySize(record.path, &size)
                                                                : Path2DStrokeGeometrySize(record.path, &size);
        if (measured == 0) {
            return false;
        }
        total->vertices += size.vertices;
        total->triangles += size.triangles;
    }
    return true;
}

// The cursor carries the write position from one record to the next, so each path is appended
// behind the one before. After a failure the geometry is half written and BuildGeometry destroys
// it, while materials already made stay with their brushes.
bool WriteRecords(Shape2DData* data, Path2DGeometryCursor* at)
{
    for (std::int32_t i = 0; i < data->count; ++i) {
        const Shape2DRecord& record = data->records[i];
        if (!Drawable(record)) {
            continue;
        }
        Material* material = BrushMaterial(record.brush);
        if (material == nullptr) {
            return false;
        }
        Path2D* written = (record.flags & kShape2DFill) != 0
                              ? Path2DFillToGeometry(record.path, record.brush, material, at)
                              : Path2DStrokeToGeometry(record.path, record.brush, material, at);
        if (written == nullptr) {
            return false;
        }
    }
    return true;
}

// One geometry for all the records; a fill's outline may give fewer triangles than counted, and
// only those written are kept.
Geometry* BuildGeometry(Shape2DData* data)
{
    Path2DGeometrySize size{};
    if (!MeasureRecords(data, &size)) {
        return nullptr;
    }
    // The limit applies to the sum over all records, so paths that are small enough singly can
    // still fail together.
    if (size.vertices > kGeometryMostVertices) {
        ErrorReport(kPluginIdWorldErrors, kErrorWorldTooManyVertices);
        return nullptr;
    }
    Geometry* geometry = GeometryCreate(static_cast<std::int32_t>(size.vertices),
                                        static_cast<std::int32_t>(size.triangles), kShape2DGeometryFormat);
    if (geometry == nullptr) {
        return nullptr;
    }
    Path2DGeometryCursor at{geometry, 0, 0};
    if (!WriteRecords(data, &at)) {
        GeometryDestroy(geometry);
        return nullptr;
    }
    // Trimmed before the unlock, so that triangles beyond the cursor, which nobody wrote, are not
    // taken into the finished geometry.
    geometry->triangleCount = at.triangle;
    MorphTarget* target = &geometry->morphTargets[0];
    MorphTargetCalcBoundingSphere(target, &target->boundingSphere);
    if (GeometryUnlock(geometry) == nullptr) {
        GeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

bool IsShape(const Object2D* shape)
{
    if (shape == nullptr || shape->kind != kObject2DShape || shape->shape == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return false;
    }
    return true;
}

}  // namespace

// Needs a geometry in the shape's data and no atomic in shapeDraw, since the assignment at the end
// would overwrite the old pointers without releasing them.
bool Shape2DMakeAtomic(Object2D* shape)
{
    Geometry* geometry = shape->shape->geometry;
    const std::int32_t count = geometry->materials.count;
    // With no materials one entry is still requested, so a null pointer can only mean that the
    // allocation failed.
    auto* colours = static_cast<ColorRGBA*>(
        MemoryAlloc(sizeof(ColorRGBA) * static_cast<std::size_t>(count > 0 ? count : 1), kHintToolkit2DRecord));
    // Each object is made only if the one before it was, so a null atomic stands for a failure
    // anywhere in the chain.
    Frame* frame = colours != nullptr ? FrameCreate() : nullptr;
    Atomic* atomic = frame != nullptr ? AtomicCreate() : nullptr;
    if (atomic == nullptr) {
        if (frame != nullptr) {
            FrameDestroy(frame);
        }
        if (colours != nullptr) {
            MemoryFree(colours);
        }
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return false;
    }
    if (const Matrix* matrix = Toolkit2DGetMatrix(); matrix != nullptr) {
        FrameTransform(frame, matrix, kCombineReplace);
    }
    AtomicSetFrame(atomic, frame);
    AtomicSetGeometry(atomic, geometry, 0);
    for (std::int32_t i = 0; i < count; ++i) {
        // Entry i keeps the colour that material i has at this moment, in the order of the
        // geometry's material list.
        colours[i] = MaterialListGetMaterial(&geometry->materials, i)->color;
    }
    shape->shapeDraw = Object2DShapeDraw{atomic, colours, count};
    return true;
}

void Shape2DReleaseAtomic(Object2D* shape)
{
    Object2DShapeDraw* draw = &shape->shapeDraw;
    if (draw->atomic != nullptr) {
        // The frame has to be fetched while the atomic still exists, because it is destroyed
        // separately afterwards.
        Frame* frame = AtomicGetFrame(draw->atomic);
        AtomicDestroy(draw->atomic);
        FrameDestroy(frame);
        MemoryFree(draw->builtColours);
    }
    *draw = Object2DShapeDraw{};
}

// Returns the shape, or null on failure; a shape that already has both parts comes back unchanged.
Object2D* Shape2DBuildGeometry(Object2D* shape)
{
    if (!IsShape(shape)) {
        return nullptr;
    }
    Shape2DData* data = shape->shape;
    // Remembers whether this call made the geometry. If the atomic then fails, only a geometry
    // made here is destroyed, and one that was there before stays.
    const bool built = data->geometry == nullptr;
    if (built && (data->geometry = BuildGeometry(data)) == nullptr) {
        return nullptr;
    }
    if (shape->shapeDraw.atomic == nullptr && !Shape2DMakeAtomic(shape)) {
        if (built) {
            GeometryDestroy(data->geometry);
            data->geometry = nullptr;
        }
        return nullptr;
    }
    return shape;
}

Object2D* Shape2DReleaseGeometry(Object2D* shape)
{
    if (!IsShape(shape)) {
        return nullptr;
    }
    // The atomic refers to the geometry, so it goes first.
    Shape2DReleaseAtomic(shape);
    if (shape->shape->geometry != nullptr) {
        GeometryDestroy(shape->shape->geometry);
        shape->shape->geometry = nullptr;
    }
    return shape;
}

}  // namespace ox
