#pragma once
// 2D scene graphs: scenes (groups drawn in depth order), shapes (filled and stroked paths),
// hit areas (invisible paths for pointer tests) and text objects. Every object has a local matrix,
// a cached world matrix, a colour multiplier and offset that scenes pass down to their children, a
// depth and a visible flag. A scene holds its children as separate records, or, once compacted, in
// one block of its own (flag 0x1 clear), from which expanding takes them out again.

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/stream.h"
#include "engine/toolkit2d/brush2d.h"

namespace ox {

struct Atomic;
struct ColorRGBA;
struct Font2DCacheEntry;
struct Geometry;
struct Path2D;

enum Object2DKind : std::int32_t {
    kObject2DScene = 1,
    kObject2DShape = 2,
    kObject2DHitArea = 3,
    kObject2DText = 4,
};

constexpr std::uint32_t kObject2DSeparateChildren = 0x1;
constexpr std::uint32_t kObject2DMatrixChanged = 0x2;
constexpr std::uint32_t kObject2DVisible = 0x4;
constexpr std::uint32_t kObject2DColourChanged = 0x8;
// Held in its parent scene's block: destroyed only with that scene.
constexpr std::uint32_t kObject2DInline = 0x10;
constexpr std::uint32_t kObject2DFontMissing = 0x1000000;

// A shape's record: a filled (flag 0x1) or stroked path with its brush.
constexpr std::uint32_t kShape2DFill = 0x1;

struct Shape2DRecord {
    std::uint32_t flags;
    Path2D* path;    // owned
    Brush2D* brush;  // a counted reference
};

// Shared by every shape made from it.
struct Shape2DData {
    Shape2DRecord* records;
    std::int32_t count;
    std::int32_t capacity;
    std::int32_t refCount;
    Geometry* geometry;  // built from the records, or null while they draw immediately
};

struct Object2D;

struct Object2DScene {
    Object2D** children;
    std::int32_t count;
    std::int32_t capacity;
    Object2D** drawList;  // the children by ascending depth
    bool resort;
    Object2D* block;  // the children held inline, or null
};

// A shape drawn through the engine: its atomic (on a frame of its own) on the data's geometry, and
// each geometry material's colour as built, which drawing passes through the inherited colour.
struct Object2DShapeDraw {
    Atomic* atomic;
    ColorRGBA* builtColours;
    std::int32_t colourCount;
};

struct Object2DText {
    char* text;
    std::int32_t length;
    float height;
    Brush2D* brush;
    char* fontName;  // null when the text names no font
    Font2DCacheEntry* font;
};

struct Object2D {
    std::int32_t kind;
    std::int32_t depth;  // drawing order inside the parent scene, ascending
    std::uint32_t flags;
    Matrix local;
    Matrix world;
    Brush2DColour multiplier;  // 1 at creation
    Brush2DColour offset;      // 0 to 255
    Object2DScene scene;
    Shape2DData* shape;
    Object2DShapeDraw shapeDraw;
    Path2D* hitPath;
    Matrix inverseWorld;  // of hit areas
    Object2DText text;
};

int Object2DModuleOpen();
void Object2DModuleClose();
std::int32_t Object2DSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

Object2D* Scene2DCreate();
Object2D* Shape2DCreate();
Object2D* HitArea2DCreate();
// A font that cannot be found sets flag 0x1000000 and the engine error slot; the object still exists.
Object2D* Text2DCreate(const char* text, const char* fontName);
Object2D* Scene2DAddChild(Object2D* scene, Object2D* child);
Object2D* Scene2DAddObject(Object2D* scene, std::int32_t kind);
// Destroys any object, a scene's children first; refused (0) for a child held in its scene's block.
int Object2DDestroy(Object2D* object);
// dst (any object) becomes a copy of src: scenes copy their children, shapes share their data.
Object2D* Object2DCopy(Object2D* dst, const Object2D* src);

std::int32_t Object2DGetChildCount(const Object2D* scene);
Object2D* Object2DGetChild(const Object2D* scene, std::int32_t index);
Object2D* Scene2DForAllChildren(Object2D* scene, Object2D* (*callback)(Object2D* child, void* data), void* data);
Object2D* Scene2DSetUnsorted(Object2D* scene);
// Compacting moves the children of the scene and of every scene below it into one block per scene
// and rebuilds the draw lists by depth; expanding gives every child a record of its own again (flag
// 0x1). Either moves the children, so pointers to them taken before are stale. A child added to a
// compacted scene is a record of its own. Null when memory ran out; the scene stays whole.
Object2D* Scene2DCompact(Object2D* scene);
Object2D* Scene2DExpand(Object2D* scene);

Object2D* Object2DSetIdentity(Object2D* object);
Object2D* Object2DSetMatrix(Object2D* object, const Matrix* matrix);
Object2D* Object2DSetMatrixFromCurrent(Object2D* object);
Object2D* Object2DScale(Object2D* object, float x, float y);
Object2D* Object2DTranslate(Object2D* object, float x, float y);
Object2D* Object2DRotate(Object2D* object, float degrees);
Object2D* Object2DSetMatrixChanged(Object2D* object);
const Matrix* Object2DGetLocalMatrix(const Object2D* object);
const Matrix* Object2DGetWorldMatrix(const Object2D* object);

// As fractions (stored offset times 255).
Object2D* Object2DSetColourMultiplier(Object2D* object, const Brush2DColour* rgba);
Object2D* Object2DSetColourOffset(Object2D* object, const Brush2DColour* rgba);
Brush2DColour Object2DGetColourMultiplier(const Object2D* object);
Brush2DColour Object2DGetColourOffset(const Object2D* object);
// Visible only for the value 1.
Object2D* Object2DSetVisible(Object2D* object, std::int32_t on);
int Object2DIsVisible(const Object2D* object);
Object2D* Object2DSetDepth(Object2D* object, std::int32_t depth);
std::int32_t Object2DGetDepth(const Object2D* object);
std::int32_t Object2DGetKind(const Object2D* object);

Object2D* Text2DSetText(Object2D* object, const char* text);
const char* Text2DGetText(const Object2D* object);
Object2D* Text2DSetFont(Object2D* object, const char* fontName);
Object2D* Text2DSetHeight(Object2D* object, float height);
float Text2DGetHeight(const Object2D* object);
// Copies the brush's fields.
Object2D* Text2DSetBrush(Object2D* object, const Brush2D* brush);
Brush2D* Text2DGetBrush(const Object2D* object);

// Takes a brush reference and the path.
Object2D* Shape2DAddRecord(Object2D* shape, std::uint32_t flags, Path2D* path, Brush2D* brush);
std::int32_t Shape2DGetRecordCount(const Object2D* shape);
// Turns the records into one engine geometry (shared by every shape of the data; one material a
// brush) and gives the shape an atomic drawing it. Refused (null, nothing kept) when the records
// need more vertices than 16-bit indexes reach.
Object2D* Shape2DBuildGeometry(Object2D* shape);
// Drops the shape's atomic and the data's geometry: the records draw immediately again.
Object2D* Shape2DReleaseGeometry(Object2D* shape);
// Gives a shape whose data has geometry an atomic of its own; false when that failed.
bool Shape2DMakeAtomic(Object2D* shape);
void Shape2DReleaseAtomic(Object2D* shape);
Shape2DData* Shape2DDataCreate();
Shape2DData* Shape2DDataAddRecord(Shape2DData* data, std::uint32_t flags, Path2D* path, Brush2D* brush);
void Shape2DDataRelease(Shape2DData* data);

Path2D* HitArea2DGetPath(const Object2D* area);
int HitArea2DContainsPoint(Object2D* area, float x, float y);

// Draws with multiplier (1, 1, 1, 1) and offset (0, 0, 0, 0).
Object2D* Object2DRender(Object2D* object);
Object2D* Scene2DUpdateMatrices(Object2D* scene);

// Scenes nest no deeper than this in a stream.
constexpr std::int32_t kScene2DDeepestNesting = 32;

// Chunks 0x1A5 (scene), 0x1A4 (shape), 0x1A6 (hit area) and 0x1A7 (text); the readers find their
// chunks themselves.
std::uint32_t Scene2DStreamGetSize(const Object2D* scene);
const Object2D* Scene2DStreamWrite(const Object2D* scene, Stream* stream);
Object2D* Scene2DStreamRead(Stream* stream);
const Object2D* Shape2DStreamWrite(const Object2D* shape, Stream* stream);
Object2D* Shape2DStreamRead(Stream* stream);
const Object2D* HitArea2DStreamWrite(const Object2D* area, Stream* stream);
Object2D* HitArea2DStreamRead(Stream* stream);
const Object2D* Text2DStreamWrite(const Object2D* text, Stream* stream);
Object2D* Text2DStreamRead(Stream* stream);

}  // namespace ox
