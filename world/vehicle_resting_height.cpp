#include "world/vehicle_resting_height.h"

#include "physics/spatial_helpers.h"
#include "presentation/models/collision_mesh.h"
#include "presentation/models/wheeled_model.h"
#include "world/definition_records.h"
#include "world/surface_grid.h"
#include "world/vehicle.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace gd {

namespace {

// Clear of the ground by this much: the terrain's triangles and a sphere touching a slope off its
// lowest point may stand a little above the grid's height under a point, and a wheel started inside the
// ground would be thrown out of it.
constexpr float kClearance = 0.2f;

// A point of the vehicle in its own frame, and how far below that point the vehicle reaches (a wheel's
// radius; 0 for a corner of the box).
struct SLowPoint {
    Vec3 offset;
    float below;
};

std::vector<SLowPoint> LowPoints(const CVehicle& vehicle)
{
    std::vector<SLowPoint> points;
    if (const CCollisionMesh* mesh = vehicle.model->GetCollisionMesh()) {
        const Vec3& low = mesh->boxMinimum;
        const Vec3& high = mesh->boxMaximum;
        for (const float x : {low.x, high.x}) {
            for (const float z : {low.z, high.z}) {
                points.push_back(SLowPoint{Vec3(x, low.y, z), 0.0f});
            }
        }
    }
    const auto* wheeled = dynamic_cast<const CWheeledModel*>(vehicle.model);
    const float suspension = vehicle.definition ? vehicle.definition->fSuspensionHeight : 0.0f;
    for (std::size_t i = 0; wheeled && i < wheeled->GetWheelCount(); ++i) {
        const auto wheel = static_cast<std::int32_t>(i);
        if (wheeled->GetWheel(wheel)) {
            // The wheel's body starts its suspension's height below the anchor (CreateWheelBody).
            points.push_back(SLowPoint{wheeled->GetWheelOffset(wheel) - Vec3(0.0f, suspension, 0.0f),
                                       wheeled->GetWheelRadius(wheel)});
        }
    }
    return points;
}

}  // namespace

float RestingHeight(const CVehicle& vehicle, const Vec3& place, const ox::Quaternion& orientation)
{
    const CWorldEntity* world = GetWorld();
    const CSurfaceGrid* grid = world ? world->surfaceGrid : nullptr;
    if (!grid) {
        return 0.0f;
    }
    const std::vector<SLowPoint> points = vehicle.model ? LowPoints(vehicle) : std::vector<SLowPoint>();
    if (points.empty()) {
        return grid->GetHeight(place);
    }
    float height = -FLT_MAX;
    for (const SLowPoint& point : points) {
        const Vec3 turned = QuaternionRotateVector(orientation, point.offset);
        const float ground = grid->GetHeight(Vec3(place.x + turned.x, 0.0f, place.z + turned.z));
        height = std::max(height, ground - turned.y + point.below);
    }
    return height + kClearance;
}

}  // namespace gd
