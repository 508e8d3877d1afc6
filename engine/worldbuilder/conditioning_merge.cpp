#include <algorithm>
#include <cmath>

#include "engine/worldbuilder/conditioning_parameters.h"
#include "engine/worldbuilder/conditioning_steps.h"
#include "engine/worldbuilder/ear_cutting.h"
#include "engine/worldbuilder/winged_edge.h"

namespace ox {

namespace {

// Centroids closer than this in a coordinate sort as equal there.
constexpr float kSameCentroid = 0.01f;

bool CentroidBefore(const ConditioningPolygon& a, const ConditioningPolygon& b)
{
    const auto differs = [](float p, float q) { return std::fabs(p - q) >= kSameCentroid; };
    if (differs(a.centroid.x, b.centroid.x)) {
        return a.centroid.x < b.centroid.x;
    }
    if (differs(a.centroid.z, b.centroid.z)) {
        return a.centroid.z < b.centroid.z;
    }
    return differs(a.centroid.y, b.centroid.y) && a.centroid.y < b.centroid.y;
}

void SortByCentroid(ConditioningMesh* mesh)
{
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        ConditioningPolygon& polygon = mesh->polygons[p];
        Vector3 sum{0.0f, 0.0f, 0.0f};
        const std::int32_t corners = std::min(polygon.vertexCount, 3);
        for (std::int32_t c = 0; c < corners; ++c) {
            const Vector3& v = mesh->vertices[polygon.vertices[c]].position;
            sum = Vector3{sum.x + v.x, sum.y + v.y, sum.z + v.z};
        }
        const float n = corners > 0 ? static_cast<float>(corners) : 1.0f;
        polygon.centroid = Vector3{sum.x / n, sum.y / n, sum.z / n};
    }
    std::stable_sort(mesh->polygons, mesh->polygons + mesh->polygonCount, &CentroidBefore);
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        mesh->polygons[p].index = p;
    }
}

}  // namespace

bool ConditioningMergeMesh(ConditioningMesh* mesh)
{
    ConditioningNormalise(mesh);
    if (!ConditioningUnshare(mesh)) {
        return false;
    }
    ConditioningRecordTexCoordExtents(mesh);
    ConditioningLimitTexCoords(mesh);
    SortByCentroid(mesh);
    WingedEdgeMesh winged{};
    if (!WingedEdgeBuild(&winged, mesh)) {
        return false;
    }
    WingedEdgeWeldSeams(&winged);
    WingedEdgeMergeFaces(&winged);
    WingedEdgeCleanUp(&winged);
    const bool cut = WingedEdgeWriteBack(&winged) && ConditioningCutEars(mesh, winged);
    WingedEdgeFree(&winged);
    if (!cut) {
        return false;
    }
    ConditioningRemoveDegeneratePolygons(mesh);
    ConditioningRemoveSmallPolygons(mesh, 0.0f);
    ConditioningCompact(mesh);
    ConditioningWeld(mesh, WeldTolerances{0.0f, 0.0f, 0.0f, 0.0f});
    ConditioningSplitByMaterial(mesh);
    ConditioningCompact(mesh);
    return true;
}

}  // namespace ox
