#pragma once
// Walks of a world's sector tree with an explicit stack of pending nodes, left subtrees before right
// ones. The readers refuse trees deeper than kWorldMostDepth, so the stack never overflows for a
// world this engine holds; a walk that would overflow stops all the same.

#include "engine/world/world.h"

namespace ox {

class SectorStack {
public:
    bool Push(SectorNode* node)
    {
        if (m_count == kWorldMostDepth) {
            return false;
        }
        m_nodes[m_count++] = node;
        return true;
    }

    SectorNode* Pop() { return m_count == 0 ? nullptr : m_nodes[--m_count]; }

private:
    SectorNode* m_nodes[kWorldMostDepth];
    int m_count = 0;
};

// Calls visit(node) for every node, plane sectors before their children; a plane sector's children
// are read before it is visited, so the visit may free it. A missing child (a tree a reader left
// half made) is passed over. Stops when visit returns false.
template <typename Visit> bool WorldWalkTree(SectorNode* root, Visit visit)
{
    SectorStack pending;
    for (SectorNode* node = root; node;) {
        SectorNode* next = nullptr;
        if (node->type != kSectorTypeWorldSector) {
            const PlaneSector* plane = AsPlaneSector(node);
            if (plane->right && !pending.Push(plane->right)) {
                return false;
            }
            next = plane->left;
        }
        if (!visit(node)) {
            return false;
        }
        node = next ? next : pending.Pop();
    }
    return true;
}

// The coordinate of a vector on a plane sector's axis; the plane's type is the axis's byte offset.
inline float Axis(const Vector3& vector, std::int32_t type)
{
    return reinterpret_cast<const float*>(&vector)[type / static_cast<std::int32_t>(sizeof(float))];
}

// The children a walk takes at a plane sector: the one to go on with and the one to come back to;
// either may be null.
struct SectorBranches {
    SectorNode* first;
    SectorNode* later;
};

// Walks down the tree taking the branches choose(plane) answers at each plane sector and calling
// visit(sector) at each world sector reached, until visit returns false. A branch kept for later
// when the stack is full is dropped: the readers refuse trees that deep.
template <typename Choose, typename Visit> bool WorldWalkBranches(SectorNode* root, Choose choose, Visit visit)
{
    SectorStack pending;
    for (SectorNode* node = root; node;) {
        if (node->type == kSectorTypeWorldSector) {
            if (!visit(AsWorldSector(node))) {
                return false;
            }
            node = pending.Pop();
            continue;
        }
        const SectorBranches branches = choose(*AsPlaneSector(node));
        if (branches.later) {
            pending.Push(branches.later);
        }
        node = branches.first ? branches.first : pending.Pop();
    }
    return true;
}

// Every world sector, left before right, until visit returns false.
template <typename Visit> bool WorldWalkSectors(SectorNode* root, Visit visit)
{
    return WorldWalkTree(root, [&visit](SectorNode* node) {
        return node->type != kSectorTypeWorldSector || visit(AsWorldSector(node));
    });
}

}  // namespace ox
