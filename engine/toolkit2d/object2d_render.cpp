/*
 * Draws a tree of 2D objects and keeps its cached world matrices current. RenderWith skips
 * invisible objects and hands the others to the code for their kind; scenes call it again for
 * their children with the multiplier and offset combined so far. A PushWorld that succeeds is
 * matched by one Transform2DPop, since children are placed relative to the matrix on top of the
 * stack. UpdateMatrices makes a similar walk without drawing, and HitArea2DContainsPoint uses the
 * inverse matrices that either walk leaves behind.
 */
#include <algorithm>
#include <utility>

#include "engine/core/vector.h"

#include "engine/core/error.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"
#include "engine/toolkit2d/transform2d.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"

namespace ox {

namespace {

constexpr Brush2DColour kNoMultiplier{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Brush2DColour kNoOffset{0.0f, 0.0f, 0.0f, 0.0f};

Brush2DColour Times(const Brush2DColour& a, const Brush2DColour& b)
{
    return Brush2DColour{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Brush2DColour Plus(const Brush2DColour& a, const Brush2DColour& b)
{
    return Brush2DColour{a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

Brush2DColour Scaled(const Brush2DColour& a, float s)
{
    return Brush2DColour{a.r * s, a.g * s, a.b * s, a.a * s};
}

// Pushes the object's world matrix, bringing it up to date when its matrix changed; false when
// the level could not be pushed (nothing is to be popped then).
bool PushWorld(Object2D* object)
{
    // An unflagged object's cached world is loaded as it stands, without consulting its parent's
    // matrix, so whatever changes a local matrix must set the flag.
    if ((object->flags & kObject2DMatrixChanged) == 0) {
        return Transform2DPushLoad(&object->world) != 0;
    }
    if (Transform2DPushMatrix(&object->local) == 0) {
        return false;
    }
    object->world = *Transform2DGetCurrent();
    object->flags &= ~kObject2DMatrixChanged;
    // Clearing the flag alone would lose the change for the children, so it is handed on to each
    // of them; a child skipped as invisible keeps its flag until a later walk reaches it.
    for (std::int32_t i = 0; i < object->scene.count; ++i) {
        object->scene.children[i]->flags |= kObject2DMatrixChanged;
    }
    if (object->kind == kObject2DHitArea) {
        MatrixInvertGeneral(&object->inverseWorld, &object->world);
    }
    return true;
}

// Refreshes each draw-list entry's order from its object's depth: an insertion sort, stable.
void SortDrawList(Object2DScene* scene)
{
    for (std::int32_t i = 1; i < scene->count; ++i) {
        // Depths 3, 1, 2 become 1, 3, 2 and then 1, 2, 3. Comparing with > rather than >= leaves
        // objects of equal depth in their order.
        for (std::int32_t j = i; j > 0 && scene->drawList[j - 1]->depth > scene->drawList[j]->depth; --j) {
            std::swap(scene->drawList[j - 1], scene->drawList[j]);
        }
    }
    scene->resort = false;
}

// A brush as drawn: its colours through the multiplier and offset, the stored ones untouched.
Brush2D Tinted(const Brush2D* brush, const Brush2DColour& m, const Brush2DColour& o)
{
    Brush2D tinted = *brush;
    Brush2DApplyColourTransform(&tinted, &brush->bottomLeft, &brush->bottomStep, &brush->topStep, &brush->topLeft, &m,
                                &o);
    return tinted;
}

void RenderWith(Object2D* object, const Brush2DColour& m, const Brush2DColour& o);

void RenderScene(Object2D* scene, const Brush2DColour& m, const Brush2DColour& o)
{
    if (!PushWorld(scene)) {
        return;
    }
    const Brush2DColour childMultiplier = Times(scene->multiplier, m);
    // Offsets are stored as 0 to 255 but travel down as fractions: with m at 1, a scene offset of
    // 51 becomes 0.2, and a shape below turns it back into 51. The inherited multiplier scales the
    // scene's own offset, not the offset o from above.
    const Brush2DColour childOffset = Plus(Scaled(Times(scene->offset, m), 1.0f / 255.0f), o);
    if (scene->scene.resort) {
        SortDrawList(&scene->scene);
    }
    for (std::int32_t i = 0; i < scene->scene.count; ++i) {
        RenderWith(scene->scene.drawList[i], childMultiplier, childOffset);
    }
    Transform2DPop();
}

std::uint8_t Channel(float built, float multiplier, float offset)
{
    // Built 200 with multiplier 0.5 and offset 20 gives 120; 200 doubled gives 400 and is held at
    // 255, since 8 bits cannot represent more.
    return static_cast<std::uint8_t>(std::clamp(built * multiplier + offset, 0.0f, 255.0f));
}

// Each material takes its built colour through the multiplier and offset; the atomic's frame takes
// the current 2D-to-world matrix.
void RenderAtomic(Object2DShapeDraw* draw, const Brush2DColour& m, const Brush2DColour& o)
{
    const Matrix* matrix = Toolkit2DGetMatrix();
    if (matrix == nullptr) {
        return;
    }
    const MaterialList& materials = draw->atomic->geometry->materials;
    // The materials belong to a geometry that shapes may share, so each draw sets them anew from
    // the built colours; starting from the current colour would pile one tint on another.
    for (std::int32_t i = 0; i < draw->colourCount && i < materials.count; ++i) {
        const ColorRGBA& built = draw->builtColours[i];
        materials.materials[i]->color = ColorRGBA{Channel(built.red, m.r, o.r), Channel(built.green, m.g, o.g),
                                                  Channel(built.blue, m.b, o.b), Channel(built.alpha, m.a, o.a)};
    }
    FrameTransform(AtomicGetFrame(draw->atomic), matrix, kCombineReplace);
    draw->atomic->renderCallback(draw->atomic);
}

void RenderShape(Object2D* shape, const Brush2DColour& m, const Brush2DColour& o)
{
    if (!PushWorld(shape)) {
        return;
    }
    const Brush2DColour multiplier = Times(shape->multiplier, m);
    // Here the result is on the 0 to 255 scale, unlike in RenderScene: own offset 10, m 0.5 and
    // inherited 0.2 give 5 + 51 = 56.
    const Brush2DColour offset = Plus(Times(shape->offset, m), Scaled(o, 255.0f));
    const Shape2DData* data = shape->shape;
    if (shape->shapeDraw.atomic != nullptr &&
        (data == nullptr || shape->shapeDraw.atomic->geometry != data->geometry)) {
        // The data's geometry was released or rebuilt since the atomic was made.
        Shape2DReleaseAtomic(shape);
    }
    // When no atomic can be made, the shape is drawn from its records below instead.
    if (data != nullptr && data->geometry != nullptr &&
        (shape->shapeDraw.atomic != nullptr || Shape2DMakeAtomic(shape))) {
        RenderAtomic(&shape->shapeDraw, multiplier, offset);
        Transform2DPop();
        return;
    }
    for (std::int32_t i = 0; data != nullptr && i < data->count; ++i) {
        const Shape2DRecord& record = data->records[i];
        if (record.path == nullptr || record.brush == nullptr) {
            continue;
        }
        const Brush2D brush = Tinted(record.brush, multiplier, offset);
        if ((record.flags & kShape2DFill) != 0) {
            Path2DFillConvex(record.path, &brush);
        } else {
            Path2DStroke(record.path, &brush);
        }
    }
    Transform2DPop();
}

// Text keeps its own colours: what its parents inherit does not reach it.
void RenderText(Object2D* object)
{
    if ((object->flags & kObject2DFontMissing) != 0 || object->text.font == nullptr || !PushWorld(object)) {
        return;
    }
    const Brush2D brush = Tinted(object->text.brush, object->multiplier, object->offset);
    float position[2] = {0.0f, 0.0f};
    Font2DShow(object->text.font->font, object->text.text, object->text.height, position, &brush);
    Transform2DPop();
}

void RenderWith(Object2D* object, const Brush2DColour& m, const Brush2DColour& o)
{
    if ((object->flags & kObject2DVisible) == 0) {
        return;
    }
    switch (object->kind) {
    case kObject2DScene:
        RenderScene(object, m, o);
        break;
    case kObject2DShape:
        RenderShape(object, m, o);
        break;
    case kObject2DHitArea:
        // A hit area draws nothing; the push and pop only refresh its world and inverse.
        if (PushWorld(object)) {
            Transform2DPop();
        }
        break;
    case kObject2DText:
        RenderText(object);
        break;
    default:
        break;
    }
}

void UpdateMatrices(Object2D* object)
{
    // Unlike rendering, this walk visits invisible objects too.
    if (!PushWorld(object)) {
        return;
    }
    for (std::int32_t i = 0; i < object->scene.count; ++i) {
        UpdateMatrices(object->scene.children[i]);
    }
    Transform2DPop();
}

}  // namespace

Object2D* Object2DRender(Object2D* object)
{
    if (object == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    RenderWith(object, kNoMultiplier, kNoOffset);
    return object;
}

Object2D* Scene2DUpdateMatrices(Object2D* scene)
{
    if (scene == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    UpdateMatrices(scene);
    return scene;
}

int HitArea2DContainsPoint(Object2D* area, float x, float y)
{
    if (area == nullptr || area->kind != kObject2DHitArea || (area->flags & kObject2DVisible) == 0) {
        return 0;
    }
    // The point is given in the space of the world matrix and taken into the path's space by the
    // inverse from the last PushWorld; a matrix changed since then counts only after another
    // render or update.
    const Vector3 point{x, y, 0.0f};
    Vector3 local;
    Vector3TransformPoint(&local, &point, &area->inverseWorld);
    return Path2DContainsPoint(area->hitPath, local.x, local.y);
}

}  // namespace ox
