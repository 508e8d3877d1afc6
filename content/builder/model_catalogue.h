#pragma once
// Every model of the sample content, by its path under the run folder, with the parts each kind of
// model expects: wheeled vehicles with body 0 and wheels 1..n centred on their axle frames; the
// Korvath with hull 0, pods 1 to 4, each pod's wheels 10p+0 and 10p+1 and tracks 10p+2 and 10p+3, and
// its spinner 5; weapons with parts 0 and 1 and barrel 2. Each model comes with its variants: the two
// lower details ("_lod1", "_lod2", the same parts), the collision mesh ("_col", one box around every
// part but the wheels and the Korvath's spinner) and the shadow volume ("_shad", the first part alone).
// A wheeled vehicle's origin is its body's centre, the Korvath's the middle of its collision box.
// Scenery models (the sky, the clutter) come alone, without variants.

#include "content/builder/model_geometry.h"

#include <string>
#include <vector>

namespace content {

struct SModel {
    std::string path;  // "data/models/<folder>/<name>.oxs"
    std::vector<SModelPart> parts;
};

struct SWheelPlan {
    std::string path;
    std::int32_t wheels;
    float radius;
};

std::vector<SModel> ModelCatalogue();
// The models written without variants: the sky, a box seen from inside whose farthest corner, scaled by
// 4 and raised 80 units around the camera, stays inside the far clip of 1000; and the terrain clutter,
// one small box each under 2 units standing on its origin, six by surface type and ten random ones.
std::vector<SModel> SceneryCatalogue();
// The wheeled vehicles: the number of wheels and their radius.
std::vector<SWheelPlan> WheelPlans();
// The collision box of a model: around every part but the wheels and those kept out of it, its vertices
// in the model's space.
SModelPart CollisionBox(const SModel& model);
// The variant files of a model, suffix ("" for the model itself) and parts.
std::vector<std::pair<std::string, std::vector<SModelPart>>> ModelVariants(const SModel& model);

}  // namespace content
