/*
 * Makes each triangle a strip mesh of its own with three indices, in list order and without
 * sorting or joining.
 */
#include "engine/world/mesh.h"

namespace ox {

MeshHeader* MeshBuildOneStripPerTriangle(MeshBuildList* list, void*)
{
    // One mesh per triangle means that MeshHeaderCreate refuses lists of more than 65535
    // triangles, and null is passed on.
    MeshHeader* header = MeshHeaderCreate(kMeshHeaderStrips, list->count, 3 * static_cast<std::uint32_t>(list->count));
    if (!header) {
        return nullptr;
    }
    Mesh* meshes = MeshHeaderMeshes(header);
    std::uint16_t* next = MeshHeaderIndexArea(header);
    for (std::int32_t i = 0; i < list->count; ++i) {
        const MeshBuildTriangle& triangle = list->triangles[i];
        meshes[i] = Mesh{next, 3, triangle.material};
        for (const std::uint16_t vertex : triangle.vertices) {
            *next++ = vertex;
        }
    }
    return header;
}

}  // namespace ox
