/*
 * Makes, copies, changes and destroys the objects of a 2D scene tree: scenes, shapes, hit areas
 * and texts, which share one record type told apart by its kind. Records come from a single pool,
 * and a scene owns the children added to it, so destroying or copying a scene works down the whole
 * tree. Setters store a value and at most raise a flag; no world matrix is worked out here.
 * Creation goes through NewObject and release through ReleaseParts, so a new owned field has to be
 * handled in both and in Object2DCopy.
 */
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/object2d_records.h"

#include <cstring>

#include "engine/core/error.h"
#include "engine/core/texture.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/record_pool.h"
#include "engine/toolkit2d/text_copy.h"
#include "engine/toolkit2d/toolkit2d_ids.h"
#include "engine/toolkit2d/transform2d.h"

namespace ox {

namespace {

// Shared by all objects of the module, which is opened and closed with Object2DModuleOpen and
// Object2DModuleClose.
RecordPool objects{sizeof(Object2D), 32, 0, nullptr};

constexpr Brush2DColour kOnes{1.0f, 1.0f, 1.0f, 1.0f};

// Gives a record with the defaults common to all kinds: identity matrices, a multiplier of one,
// visible, and marked as changed. What belongs to a kind, such as shape data or a brush, is left
// null for the caller to add.
Object2D* NewObject(std::int32_t kind)
{
    auto* object = static_cast<Object2D*>(RecordPoolAlloc(&objects));
    if (object == nullptr) {
        return nullptr;
    }
    *object = Object2D{};
    object->kind = kind;
    object->depth = 666;
    object->flags = kObject2DMatrixChanged | kObject2DVisible;
    // Scaling by one with kCombineReplace overwrites the matrix and so makes it the identity.
    const Vector3 one{1.0f, 1.0f, 1.0f};
    MatrixScale(&object->local, &one, kCombineReplace);
    object->world = object->local;
    object->inverseWorld = object->local;
    object->multiplier = kOnes;
    return object;
}

// Marks the local matrix as changed and returns the object, so that the setters can pass it on.
// The stored world and inverse matrices stay as they were.
Object2D* Changed(Object2D* object)
{
    object->flags |= kObject2DMatrixChanged;
    return object;
}

// Frees the string, the font name and the brush, which the text owns. The font entry is merely
// forgotten, as the text only points to it.
void ReleaseText(Object2DText* text)
{
    if (text->text != nullptr) {
        MemoryFree(text->text);
    }
    if (text->fontName != nullptr) {
        MemoryFree(text->fontName);
    }
    Brush2DDestroy(text->brush);
    *text = Object2DText{};
}

// Releases what the object's kind holds: children, shape data, path, text.
void ReleaseParts(Object2D* object)
{
    // An inline child has no pool record of its own to return, so only its parts are released,
    // while other children are destroyed outright. This has to happen before the child array and
    // the scene's block are freed below.
    for (std::int32_t i = 0; i < object->scene.count; ++i) {
        Object2D* child = object->scene.children[i];
        if ((child->flags & kObject2DInline) != 0) {
            ReleaseParts(child);
        } else {
            Object2DDestroy(child);
        }
    }
    // Scene2DReserveChildren grows the child array before the draw list, so testing the first
    // covers both.
    if (object->scene.children != nullptr) {
        MemoryFree(object->scene.children);
        MemoryFree(object->scene.drawList);
    }
    if (object->scene.block != nullptr) {
        MemoryFree(object->scene.block);
    }
    // The fields are cleared because Object2DCopy goes on to fill the same record; a pointer left
    // behind would be released twice.
    object->scene = Object2DScene{};
    Shape2DReleaseAtomic(object);
    // Shape data is counted and may be shared with copies, so this gives up one share only.
    Shape2DDataRelease(object->shape);
    object->shape = nullptr;
    if (object->hitPath != nullptr) {
        Path2DDestroy(object->hitPath);
        object->hitPath = nullptr;
    }
    ReleaseText(&object->text);
}

// Makes a child of the kind (a text with its text and font) and appends it to the scene; the
// child is destroyed again when the scene refuses it.
Object2D* AddNewChild(Object2D* scene, std::int32_t kind, const char* text, const char* fontName)
{
    if (scene == nullptr || scene->kind != kObject2DScene) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    // An unknown kind gives null and takes the same way out as a failed creation; Object2DDestroy
    // accepts null.
    Object2D* child = kind == kObject2DScene     ? Scene2DCreate()
                      : kind == kObject2DShape   ? Shape2DCreate()
                      : kind == kObject2DHitArea ? HitArea2DCreate()
                      : kind == kObject2DText    ? Text2DCreate(text, fontName)
                                                 : nullptr;
    if (child == nullptr || Scene2DAddChild(scene, child) == nullptr) {
        Object2DDestroy(child);
        return nullptr;
    }
    return child;
}

}  // namespace

int Object2DModuleOpen()
{
    return RecordPoolOpen(&objects) ? 1 : 0;
}

void Object2DModuleClose()
{
    RecordPoolClose(&objects);
}

// Unlike NewObject this fills in no defaults, so the caller has to set up the record before other
// functions here read it.
Object2D* Object2DRecordAlloc()
{
    return static_cast<Object2D*>(RecordPoolAlloc(&objects));
}

// Returns only the record. What it still holds must have been released before, as Object2DDestroy
// does through ReleaseParts.
void Object2DRecordFree(Object2D* record)
{
    RecordPoolFree(&objects, record);
}

std::int32_t Object2DSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve)
{
    return RecordPoolSetParams(&objects, entriesPerBlock, blocksToReserve);
}

Object2D* Scene2DCreate()
{
    return Object2DCreateForReading(kObject2DScene);
}

// Makes the bare object for a reader to fill. A shape has no data yet, a hit area no path and a
// text no brush, and Text2DSetBrush needs that brush to be there.
Object2D* Object2DCreateForReading(std::int32_t kind)
{
    Object2D* object = NewObject(kind);
    if (object != nullptr && kind == kObject2DScene) {
        object->flags |= kObject2DSeparateChildren;
    }
    return object;
}

// If the shape data cannot be made the object is destroyed again, so a caller never gets a shape
// without data.
Object2D* Shape2DCreate()
{
    Object2D* shape = NewObject(kObject2DShape);
    if (shape != nullptr && (shape->shape = Shape2DDataCreate()) == nullptr) {
        Object2DDestroy(shape);
        return nullptr;
    }
    return shape;
}

Object2D* HitArea2DCreate()
{
    Object2D* area = NewObject(kObject2DHitArea);
    if (area != nullptr && (area->hitPath = Path2DCreate()) == nullptr) {
        Object2DDestroy(area);
        return nullptr;
    }
    return area;
}

// Fails only when the record, the brush or the copy of the text cannot be made. A missing font is
// no failure: the text is returned with kObject2DFontMissing set. A null text counts as an empty
// one.
Object2D* Text2DCreate(const char* text, const char* fontName)
{
    Object2D* object = NewObject(kObject2DText);
    if (object == nullptr) {
        return nullptr;
    }
    object->text.height = 1.0f;
    object->text.brush = Brush2DCreate();
    if (object->text.brush == nullptr || Text2DSetText(object, text != nullptr ? text : "") == nullptr) {
        Object2DDestroy(object);
        return nullptr;
    }
    Text2DSetFont(object, fontName);
    return object;
}

// On success the scene owns the child and will destroy it, so a child must belong to one scene
// only. On failure the child still belongs to the caller.
Object2D* Scene2DAddChild(Object2D* scene, Object2D* child)
{
    if (scene == nullptr || child == nullptr || scene->kind != kObject2DScene) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    Object2DScene& part = scene->scene;
    // Capacity goes from 0 to 4, then 8, 16 and so on, which keeps the number of reallocations
    // low.
    if (part.count == part.capacity && !Scene2DReserveChildren(scene, part.capacity < 4 ? 4 : part.capacity * 2)) {
        return nullptr;
    }
    part.children[part.count] = child;
    part.drawList[part.count] = child;
    ++part.count;
    // The child goes to the end of the draw list, so the list is marked for sorting again.
    part.resort = true;
    return child;
}

// Grows the child array and the draw list together and never shrinks them. The scene must not be
// null.
bool Scene2DReserveChildren(Object2D* scene, std::int32_t count)
{
    Object2DScene& part = scene->scene;
    if (count <= part.capacity) {
        return true;
    }
    const std::size_t bytes = sizeof(Object2D*) * static_cast<std::size_t>(count);
    auto* children = static_cast<Object2D**>(MemoryRealloc(part.children, bytes, kHintToolkit2DGrow));
    if (children == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return false;
    }
    // Stored at once, because the old array may have moved. Should the draw list then fail to
    // grow, capacity keeps its old value, which still holds for both arrays.
    part.children = children;
    auto* drawList = static_cast<Object2D**>(MemoryRealloc(part.drawList, bytes, kHintToolkit2DGrow));
    if (drawList == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return false;
    }
    part.drawList = drawList;
    part.capacity = count;
    return true;
}

// A text made this way starts with an empty string and no font.
Object2D* Scene2DAddObject(Object2D* scene, std::int32_t kind)
{
    return AddNewChild(scene, kind, "", nullptr);
}

Object2D* Scene2DAddScene(Object2D* scene)
{
    return AddNewChild(scene, kObject2DScene, nullptr, nullptr);
}

Object2D* Scene2DAddShape(Object2D* scene)
{
    return AddNewChild(scene, kObject2DShape, nullptr, nullptr);
}

Object2D* Scene2DAddHitArea(Object2D* scene)
{
    return AddNewChild(scene, kObject2DHitArea, nullptr, nullptr);
}

Object2D* Scene2DAddText(Object2D* scene, const char* text, const char* fontName)
{
    return AddNewChild(scene, kObject2DText, text, fontName);
}

// Returns 1 when the object was destroyed. Null gives 0 without an error, but an inline object is
// refused with one, since its record goes with the scene that holds it.
int Object2DDestroy(Object2D* object)
{
    if (object == nullptr) {
        return 0;
    }
    if ((object->flags & kObject2DInline) != 0) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return 0;
    }
    ReleaseParts(object);
    RecordPoolFree(&objects, object);
    return 1;
}

// Accepts scenes only. Null counts as no scene here and reports an error, which Object2DDestroy
// does not do.
int Scene2DDestroy(Object2D* scene)
{
    if (Object2DIsScene(scene) == 0) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return 0;
    }
    return Object2DDestroy(scene);
}

// Replaces all that dst holds with a copy of src, children included. Since dst is emptied first,
// src must not lie inside its tree. On failure the result is null, and dst keeps the parts copied
// so far and still has to be destroyed by its owner.
Object2D* Object2DCopy(Object2D* dst, const Object2D* src)
{
    if (dst == nullptr || src == nullptr || dst == src) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    ReleaseParts(dst);
    // The kind is set before any parts, because Scene2DAddChild, Text2DSetText and Text2DSetBrush
    // refuse an object of the wrong kind.
    dst->kind = src->kind;
    dst->depth = src->depth;
    // The copy's children are records of their own; where the copy itself is held stays as it was.
    dst->flags = (src->flags & ~kObject2DInline) | (dst->flags & kObject2DInline) | kObject2DMatrixChanged;
    // Set whatever the source had, as the children made below are allocated one by one.
    if (src->kind == kObject2DScene) {
        dst->flags |= kObject2DSeparateChildren;
    }
    dst->local = src->local;
    dst->world = src->world;
    dst->inverseWorld = src->inverseWorld;
    dst->multiplier = src->multiplier;
    dst->offset = src->offset;
    bool copied = true;
    if (src->kind == kObject2DScene) {
        // Each child is copied in full before it is added, going down through nested scenes. A
        // child that could not be copied or added is destroyed here, since no scene owns it yet.
        for (std::int32_t i = 0; copied && i < src->scene.count; ++i) {
            const Object2D* from = src->scene.children[i];
            Object2D* child = NewObject(from->kind);
            copied = child != nullptr && Object2DCopy(child, from) != nullptr && Scene2DAddChild(dst, child) != nullptr;
            if (!copied && child != nullptr) {
                Object2DDestroy(child);
            }
        }
    } else if (src->kind == kObject2DShape) {
        // Shapes share their data.
        dst->shape = src->shape;
        // The extra count matches the release in ReleaseParts. Without it the data would go with
        // the first of the two shapes destroyed.
        ++dst->shape->refCount;
    } else if (src->kind == kObject2DHitArea) {
        copied = (dst->hitPath = Path2DCopy(src->hitPath)) != nullptr;
    } else if (src->kind == kObject2DText) {
        dst->text.height = src->text.height;
        // The brush is created first because Text2DSetBrush copies into an existing one.
        copied = (dst->text.brush = Brush2DCreate()) != nullptr && Text2DSetBrush(dst, src->text.brush) != nullptr &&
                 Text2DSetText(dst, src->text.text) != nullptr;
        dst->text.fontName = copied && src->text.fontName != nullptr ? Toolkit2DCopyText(src->text.fontName) : nullptr;
        // The font entry is shared rather than looked up again, and kObject2DFontMissing has
        // already come over with the flags.
        dst->text.font = src->text.font;
    }
    return copied ? dst : nullptr;
}

std::int32_t Object2DGetChildCount(const Object2D* scene)
{
    return scene != nullptr ? scene->scene.count : 0;
}

// A null scene and an index outside 0 to count - 1 report the same error. The child returned still
// belongs to the scene.
Object2D* Object2DGetChild(const Object2D* scene, std::int32_t index)
{
    if (scene == nullptr || index < 0 || index >= scene->scene.count) {
        ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DIndexOutOfRange);
        return nullptr;
    }
    return scene->scene.children[index];
}

// Stops early when the callback returns null, yet returns the scene either way. The count is read
// anew on each pass, so children that the callback appends are visited too.
Object2D* Scene2DForAllChildren(Object2D* scene, Object2D* (*callback)(Object2D* child, void* data), void* data)
{
    for (std::int32_t i = 0; scene != nullptr && i < scene->scene.count; ++i) {
        if (callback(scene->scene.children[i], data) == nullptr) {
            break;
        }
    }
    return scene;
}

Object2D* Scene2DSetUnsorted(Object2D* scene)
{
    if (scene != nullptr) {
        scene->scene.resort = true;
    }
    return scene;
}

Object2D* Object2DSetIdentity(Object2D* object)
{
    const Vector3 one{1.0f, 1.0f, 1.0f};
    MatrixScale(&object->local, &one, kCombineReplace);
    return Changed(object);
}

Object2D* Object2DSetMatrix(Object2D* object, const Matrix* matrix)
{
    // The matrix is copied, so the caller may change or drop its own afterwards. The flags copied
    // along with it are cleared.
    object->local = *matrix;
    MatrixClearFlags(&object->local);
    return Changed(object);
}

// Without a current transform this returns null and leaves the object untouched.
Object2D* Object2DSetMatrixFromCurrent(Object2D* object)
{
    const Matrix* current = Transform2DGetCurrent();
    return current != nullptr ? Object2DSetMatrix(object, current) : nullptr;
}

// Like Object2DTranslate and Object2DRotate this combines with the local matrix already there, so
// repeated calls add up and their order matters. Object2DSetIdentity starts afresh.
Object2D* Object2DScale(Object2D* object, float x, float y)
{
    const Vector3 scale{x, y, 1.0f};
    MatrixScale(&object->local, &scale, kCombinePreConcat);
    return Changed(object);
}

Object2D* Object2DTranslate(Object2D* object, float x, float y)
{
    const Vector3 offset{x, y, 0.0f};
    MatrixTranslate(&object->local, &offset, kCombinePreConcat);
    return Changed(object);
}

Object2D* Object2DRotate(Object2D* object, float degrees)
{
    // The axis points along z, so the rotation stays within the plane of the 2D objects.
    const Vector3 axis{0.0f, 0.0f, 1.0f};
    MatrixRotate(&object->local, &axis, degrees, kCombinePreConcat);
    return Changed(object);
}

Object2D* Object2DSetMatrixChanged(Object2D* object)
{
    return Changed(object);
}

const Matrix* Object2DGetLocalMatrix(const Object2D* object)
{
    return &object->local;
}

// Gives the matrix as last stored. After a setter has changed the local matrix it stays at the old
// value until it is worked out again.
const Matrix* Object2DGetWorldMatrix(const Object2D* object)
{
    return &object->world;
}

Object2D* Object2DSetColourMultiplier(Object2D* object, const Brush2DColour* rgba)
{
    object->multiplier = *rgba;
    object->flags |= kObject2DColourChanged;
    return object;
}

// The offset is kept scaled by 255, unlike the multiplier: 0.5 is stored as 127.5, and
// Object2DGetColourOffset divides it back to 0.5. Values are not clamped.
Object2D* Object2DSetColourOffset(Object2D* object, const Brush2DColour* rgba)
{
    object->offset = Brush2DColour{rgba->r * 255.0f, rgba->g * 255.0f, rgba->b * 255.0f, rgba->a * 255.0f};
    object->flags |= kObject2DColourChanged;
    return object;
}

Brush2DColour Object2DGetColourMultiplier(const Object2D* object)
{
    return object->multiplier;
}

Brush2DColour Object2DGetColourOffset(const Object2D* object)
{
    const Brush2DColour& o = object->offset;
    return Brush2DColour{o.r / 255.0f, o.g / 255.0f, o.b / 255.0f, o.a / 255.0f};
}

// Only the value 1 shows the object; any other, such as 2 or -1, hides it.
Object2D* Object2DSetVisible(Object2D* object, std::int32_t on)
{
    object->flags = on == 1 ? object->flags | kObject2DVisible : object->flags & ~kObject2DVisible;
    return object;
}

int Object2DIsVisible(const Object2D* object)
{
    return (object->flags & kObject2DVisible) != 0 ? 1 : 0;
}

// Stores the depth alone. The scene that holds the object is not marked for sorting, which
// Scene2DSetUnsorted does.
Object2D* Object2DSetDepth(Object2D* object, std::int32_t depth)
{
    object->depth = depth;
    return object;
}

std::int32_t Object2DGetDepth(const Object2D* object)
{
    return object->depth;
}

// Null gives 0, so the four Object2DIs functions below can be called with null.
std::int32_t Object2DGetKind(const Object2D* object)
{
    return object != nullptr ? object->kind : 0;
}

int Object2DIsScene(const Object2D* object)
{
    return Object2DGetKind(object) == kObject2DScene ? 1 : 0;
}

int Object2DIsShape(const Object2D* object)
{
    return Object2DGetKind(object) == kObject2DShape ? 1 : 0;
}

int Object2DIsHitArea(const Object2D* object)
{
    return Object2DGetKind(object) == kObject2DHitArea ? 1 : 0;
}

int Object2DIsText(const Object2D* object)
{
    return Object2DGetKind(object) == kObject2DText ? 1 : 0;
}

Object2D* Text2DSetText(Object2D* object, const char* text)
{
    if (object == nullptr || object->kind != kObject2DText || text == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    // The new copy is made before the old string is freed. The old text thus survives a failed
    // allocation, and the argument may even be the object's own text.
    char* copy = Toolkit2DCopyText(text);
    if (copy == nullptr) {
        return nullptr;
    }
    if (object->text.text != nullptr) {
        MemoryFree(object->text.text);
    }
    object->text.text = copy;
    // Counts bytes, not characters: a letter stored as two UTF-8 bytes adds 2.
    object->text.length = static_cast<std::int32_t>(std::strlen(copy));
    return object;
}

const char* Text2DGetText(const Object2D* object)
{
    return object != nullptr ? object->text.text : nullptr;
}

// Returns the object even if the font cannot be found, so Text2DGetFont is the way to tell. The
// old name is freed before the new one is copied, so fontName must not point to the object's own
// stored name.
Object2D* Text2DSetFont(Object2D* object, const char* fontName)
{
    if (object == nullptr || object->kind != kObject2DText) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    if (object->text.fontName != nullptr) {
        MemoryFree(object->text.fontName);
        object->text.fontName = nullptr;
    }
    object->text.font = nullptr;
    // The font counts as missing from the start, and the flag is cleared only once an entry has
    // been found.
    object->flags |= kObject2DFontMissing;
    // A text without a font name draws nothing, as one whose font is missing.
    if (fontName == nullptr || fontName[0] == '\0') {
        return object;
    }
    object->text.fontName = Toolkit2DCopyText(fontName);
    object->text.font = object->text.fontName != nullptr ? Font2DFindOrRead(fontName) : nullptr;
    if (object->text.font != nullptr) {
        object->flags &= ~kObject2DFontMissing;
    } else {
        ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
    }
    return object;
}

// Returns null for an object that is no text and for a text whose font is missing.
Font2D* Text2DGetFont(const Object2D* object)
{
    if (Object2DIsText(object) == 0 || (object->flags & kObject2DFontMissing) != 0 || object->text.font == nullptr) {
        return nullptr;
    }
    return object->text.font->font;
}

Object2D* Text2DSetHeight(Object2D* object, float height)
{
    object->text.height = height;
    return object;
}

float Text2DGetHeight(const Object2D* object)
{
    return object->text.height;
}

// Copies the look of the given brush into the text's own one, so later changes to the caller's
// brush do not show. The text must already have a brush.
Object2D* Text2DSetBrush(Object2D* object, const Brush2D* brush)
{
    if (object == nullptr || object->kind != kObject2DText || brush == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    Brush2D* own = object->text.brush;
    // The structure copy below overwrites the whole record, so what belongs to this brush alone is
    // saved here and put back. With 1 reference here and 3 on the source, the count stays 1.
    const std::int32_t references = own->refCount;
    Material* material = own->material;
    // The hold on the new texture is taken through the brush's own slot before the copy, and the
    // resulting pointer is then kept across it.
    TextureSlotHold(&own->texture, brush->texture);
    Texture* texture = own->texture;
    *own = *brush;
    own->texture = texture;
    own->material = material;
    own->refCount = references;
    return object;
}

// Gives the text's own brush, not a copy, so changes made through it alter the text. It must not
// be destroyed by the caller.
Brush2D* Text2DGetBrush(const Object2D* object)
{
    return object != nullptr ? object->text.brush : nullptr;
}

// The path still belongs to the hit area and is destroyed with it.
Path2D* HitArea2DGetPath(const Object2D* area)
{
    return area != nullptr ? area->hitPath : nullptr;
}

}  // namespace ox
