// Scenes' children as records of their own, or compacted inline into one block per scene.
#include <algorithm>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/object2d_records.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

bool IsScene(const Object2D* object)
{
    if (object == nullptr || object->kind != kObject2DScene) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return false;
    }
    return true;
}

// The children moved: the draw list is made again from them, by depth.
void RebuildDrawList(Object2DScene* scene)
{
    std::copy(scene->children, scene->children + scene->count, scene->drawList);
    std::stable_sort(scene->drawList, scene->drawList + scene->count,
                     [](const Object2D* a, const Object2D* b) { return a->depth < b->depth; });
    scene->resort = false;
}

// Every child of this scene held in its block gets a record of its own. When memory runs out, the
// children moved so far keep their records and the others stay in the block.
bool ExpandChildren(Object2D* scene)
{
    Object2DScene& part = scene->scene;
    bool moved = true;
    for (std::int32_t i = 0; moved && i < part.count; ++i) {
        Object2D* child = part.children[i];
        if ((child->flags & kObject2DInline) == 0) {
            continue;
        }
        Object2D* record = Object2DRecordAlloc();
        moved = record != nullptr;
        if (moved) {
            *record = *child;
            record->flags &= ~kObject2DInline;
            part.children[i] = record;
        }
    }
    if (moved && part.block != nullptr) {
        MemoryFree(part.block);
        part.block = nullptr;
    }
    if (moved) {
        scene->flags |= kObject2DSeparateChildren;
    }
    RebuildDrawList(&part);
    return moved;
}

bool CompactChildren(Object2D* scene)
{
    if (!ExpandChildren(scene)) {
        return false;
    }
    Object2DScene& part = scene->scene;
    if (part.count > 0) {
        auto* block = static_cast<Object2D*>(
            MemoryAlloc(sizeof(Object2D) * static_cast<std::size_t>(part.count), kHintToolkit2DRecord));
        if (block == nullptr) {
            ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
            return false;
        }
        for (std::int32_t i = 0; i < part.count; ++i) {
            block[i] = *part.children[i];
            block[i].flags |= kObject2DInline;
            Object2DRecordFree(part.children[i]);
            part.children[i] = &block[i];
        }
        part.block = block;
        RebuildDrawList(&part);
    }
    scene->flags &= ~kObject2DSeparateChildren;
    return true;
}

// The scene first, then the scenes below it, which by then stand where the scene put them.
Object2D* ForSceneTree(Object2D* scene, bool (*layout)(Object2D* scene))
{
    if (!layout(scene)) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < scene->scene.count; ++i) {
        Object2D* child = scene->scene.children[i];
        if (child->kind == kObject2DScene && ForSceneTree(child, layout) == nullptr) {
            return nullptr;
        }
    }
    return scene;
}

}  // namespace

Object2D* Scene2DCompact(Object2D* scene)
{
    return IsScene(scene) ? ForSceneTree(scene, &CompactChildren) : nullptr;
}

Object2D* Scene2DExpand(Object2D* scene)
{
    return IsScene(scene) ? ForSceneTree(scene, &ExpandChildren) : nullptr;
}

}  // namespace ox
