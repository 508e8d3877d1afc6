#include "content/builder/model_catalogue.h"

#include "content/builder/building_shape.h"
#include "content/builder/map_script.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace content {

namespace {

constexpr const char* kClutterFolder = "data/models/clutter/";

SModelPart Box(std::int32_t id, float x, float y, float z, float hx, float hy, float hz, const std::string& texture)
{
    SModelPart part;
    part.componentId = id;
    part.x = x;
    part.y = y;
    part.z = z;
    part.hx = hx;
    part.hy = hy;
    part.hz = hz;
    part.texture = texture;
    return part;
}

SModelPart WheelAt(std::int32_t id, float x, float y, float z, float radius, const std::string& texture)
{
    SModelPart part = Box(id, x, y, z, WheelHalfWidth(radius), radius, radius, texture);
    part.shape = EShape::kWheel;
    return part;
}

struct SVehicleShape {
    const char* name;
    const char* skin;    // the body's texture, named apart from the HUD's symbols
    float hx, hy, hz;    // body half sizes
    float radius;        // of the wheels
    std::int32_t axles;  // two wheels each
    float bodyLift;      // of the body's centre above the axles
};

const SVehicleShape kVehicles[] = {
    {"light_car", "light_car", 1.0f, 0.5f, 2.0f, 0.45f, 2, 0.6f},
    {"medium_car", "medium_car", 1.2f, 0.7f, 2.5f, 0.55f, 2, 0.8f},
    {"heavy_car", "heavy_car", 1.4f, 0.9f, 3.0f, 0.7f, 2, 1.0f},
    {"tanker", "tanker", 1.3f, 1.1f, 4.5f, 0.6f, 3, 1.2f},
    {"drone", "drone_skin", 0.8f, 0.3f, 0.8f, 0.3f, 2, 0.9f},
};

// The origin is the body's centre, which the physics takes for the centre of the hull; the wheels
// hang below it.
SModel Vehicle(const SVehicleShape& shape)
{
    SModel model{std::string("data/models/vehicles/") + shape.name + ".oxs", {}};
    model.parts.push_back(Box(0, 0.0f, 0.0f, 0.0f, shape.hx, shape.hy, shape.hz, shape.skin));
    const float wheelX = shape.hx + WheelHalfWidth(shape.radius);
    std::int32_t id = 1;
    for (std::int32_t axle = 0; axle < shape.axles; ++axle) {
        const float z =
            shape.hz * 0.7f * (1.0f - 2.0f * static_cast<float>(axle) / static_cast<float>(shape.axles - 1));
        for (const float side : {1.0f, -1.0f}) {
            model.parts.push_back(WheelAt(id++, side * wheelX, -shape.bodyLift, z, shape.radius, "tyre"));
        }
    }
    return model;
}

// Built standing on the ground under its tracks, then moved so that its origin is the middle of its
// collision box: the physics holds the tank half the box's height above the ground under its pods.
SModel Korvath()
{
    SModel model{"data/models/korvath/korvath.oxs", {}};
    model.parts.push_back(Box(0, 0.0f, 6.0f, 0.0f, 6.0f, 3.0f, 9.0f, "korvath_hull"));
    SModelPart spinner = Box(5, 0.0f, 10.0f, 0.0f, 1.0f, 0.6f, 2.5f, "korvath_spinner");
    spinner.inCollisionBox = false;
    model.parts.push_back(spinner);
    for (std::int32_t pod = 1; pod <= 4; ++pod) {
        const float x = pod % 2 == 1 ? 7.5f : -7.5f;
        const float z = pod <= 2 ? 6.0f : -6.0f;
        model.parts.push_back(Box(pod, x, 2.0f, z, 1.5f, 1.5f, 3.5f, "korvath_pod"));
        model.parts.push_back(WheelAt(10 * pod + 0, x, 1.4f, z + 2.2f, 1.2f, "tyre"));
        model.parts.push_back(WheelAt(10 * pod + 1, x, 1.4f, z - 2.2f, 1.2f, "tyre"));
        for (const auto& [sub, y] : {std::pair{2, 3.6f}, std::pair{3, 0.2f}}) {
            SModelPart track = Box(10 * pod + sub, x, y, z, 1.6f, 0.2f, 3.6f, "korvath_track");
            track.uRepeats = 4.0f;
            model.parts.push_back(track);
        }
    }
    const SModelPart box = CollisionBox(model);
    for (SModelPart& part : model.parts) {
        part.x -= box.x;
        part.y -= box.y;
        part.z -= box.z;
    }
    return model;
}

SModel Single(const std::string& path, float hx, float hy, float hz, const std::string& texture)
{
    return SModel{path, {Box(0, 0.0f, hy, 0.0f, hx, hy, hz, texture)}};
}

constexpr const char* kWeapons[8] = {"machinegun", "minigun", "laser_cannon",   "rocket_pod",
                                     "cannon",     "flak",    "korvath_cannon", "korvath_laser"};

SModel Weapon(const std::string& name, float scale)
{
    return SModel{
        "data/models/weapons/" + name + ".oxs",
        {Box(0, 0.0f, 0.2f * scale, 0.0f, 0.3f * scale, 0.2f * scale, 0.3f * scale, "weapon_mount"),
         Box(1, 0.0f, 0.6f * scale, 0.0f, 0.25f * scale, 0.25f * scale, 0.6f * scale, "weapon_body"),
         Box(2, 0.0f, 0.6f * scale, 1.3f * scale, 0.08f * scale, 0.08f * scale, 0.8f * scale, "weapon_barrel")}};
}

SModel Building(const std::string& path, const std::string& texture)
{
    return SModel{
        path,
        {Box(0, 0.0f, kBuildingHalfHeight, -kBuildingSetBack, kBuildingHalfSide, kBuildingHalfHeight, kBuildingHalfSide,
             texture),
         Box(1, 0.0f, 2.0f * kBuildingHalfHeight + 1.0f, -kBuildingSetBack, 4.0f, 1.0f, 4.0f, "building_roof")}};
}

}  // namespace

std::vector<SModel> ModelCatalogue()
{
    std::vector<SModel> models;
    for (const SVehicleShape& shape : kVehicles) {
        models.push_back(Vehicle(shape));
    }
    models.push_back(Korvath());
    models.push_back(Single("data/models/korvath/radar.oxs", 1.5f, 1.0f, 1.5f, "korvath_radar"));
    models.push_back(Single("data/models/korvath/radar_damaged.oxs", 1.5f, 0.6f, 1.5f, "korvath_damaged"));
    models.push_back(Single("data/models/korvath/pipes.oxs", 3.0f, 0.8f, 1.0f, "korvath_pipes"));
    models.push_back(Single("data/models/korvath/pipes_damaged.oxs", 3.0f, 0.5f, 1.0f, "korvath_damaged"));
    for (std::size_t i = 0; i < std::size(kWeapons); ++i) {
        models.push_back(Weapon(kWeapons[i], i >= 6 ? 3.0f : 1.0f));
    }
    models.push_back(Single("data/models/weapons/flash_small.oxs", 0.2f, 0.2f, 0.4f, "muzzle_flash"));
    models.push_back(Single("data/models/weapons/flash_large.oxs", 0.5f, 0.5f, 1.0f, "muzzle_flash"));
    models.push_back(Single("data/models/weapons/flash_laser.oxs", 0.3f, 0.3f, 0.6f, "laser_flash"));
    models.push_back(Single("data/models/weapons/missile.oxs", 0.15f, 0.15f, 0.8f, "missile"));
    models.push_back(Single("data/models/weapons/korvath_missile.oxs", 0.4f, 0.4f, 2.0f, "missile"));
    const char* const buildings[4] = {"building_light", "building_medium", "building_heavy", "building_depot"};
    for (std::int32_t type = 0; type < 4; ++type) {
        const std::string base = "data/models/buildings/spawn_" + std::to_string(type);
        models.push_back(Building(base + ".oxs", buildings[type]));
        models.push_back(Building(base + "_damaged.oxs", "building_damaged"));
    }
    // Every obstacle stands taller than a bot's probes pass over the ground ahead of the heavy car, some
    // 2.3 units: 2 units high, the crates and the barriers went unseen, and heavy bots drove into a crate
    // again and again.
    models.push_back(Single("data/models/obstacles/crate.oxs", 1.5f, 1.5f, 1.5f, "crate"));
    models.push_back(Single("data/models/obstacles/barrier.oxs", 3.0f, 1.25f, 0.4f, "barrier"));
    models.push_back(Single("data/models/obstacles/boulder.oxs", 2.0f, 1.5f, 2.0f, "boulder"));
    for (std::int32_t i = 0; i < 3; ++i) {
        const float size = 0.2f + 0.15f * static_cast<float>(i);
        models.push_back(Single("data/models/gibs/gib_" + std::to_string(i) + ".oxs", size, size, size, "gib_metal"));
    }
    return models;
}

std::vector<SModel> SceneryCatalogue()
{
    constexpr float kSkyHalfSide = 125.0f;
    SModelPart sky = Box(kNoComponent, 0.0f, 0.0f, 0.0f, kSkyHalfSide, kSkyHalfSide, kSkyHalfSide, "sky");
    sky.shape = EShape::kInsideBox;
    std::vector<SModel> models{SModel{kSkyBoxPath, {sky}}};
    // Clutter by surface type: grass, road, rock, sand, verge, pad. Each stands on its origin.
    const SModelPart byType[] = {
        Box(kNoComponent, 0.0f, 0.4f, 0.0f, 0.2f, 0.4f, 0.2f, "clutter_tuft"),
        Box(kNoComponent, 0.0f, 0.08f, 0.0f, 0.5f, 0.08f, 0.4f, "clutter_gravel"),
        Box(kNoComponent, 0.0f, 0.45f, 0.0f, 0.6f, 0.45f, 0.5f, "clutter_stone"),
        Box(kNoComponent, 0.0f, 0.35f, 0.0f, 0.25f, 0.35f, 0.25f, "clutter_dry_tuft"),
        Box(kNoComponent, 0.0f, 0.5f, 0.0f, 0.2f, 0.5f, 0.2f, "clutter_tuft"),
        Box(kNoComponent, 0.0f, 0.06f, 0.0f, 0.4f, 0.06f, 0.5f, "clutter_gravel"),
    };
    for (std::size_t type = 0; type < std::size(byType); ++type) {
        models.push_back(
            SModel{kClutterFolder + std::string("clutter_terrain") + std::to_string(type) + ".oxs", {byType[type]}});
    }
    // Random clutter anywhere: pebbles (even numbers) and twigs (odd), growing with the number.
    for (std::int32_t i = 0; i < 10; ++i) {
        const float grow = 0.03f * static_cast<float>(i);
        const SModelPart part =
            i % 2 == 0
                ? Box(kNoComponent, 0.0f, 0.08f + grow, 0.0f, 0.12f + grow, 0.08f + grow, 0.1f + grow, "clutter_pebble")
                : Box(kNoComponent, 0.0f, 0.04f, 0.0f, 0.6f + grow, 0.04f, 0.05f, "clutter_twig");
        models.push_back(
            SModel{kClutterFolder + std::string("clutter_terrainrandom") + std::to_string(i) + ".oxs", {part}});
    }
    return models;
}

std::vector<SWheelPlan> WheelPlans()
{
    std::vector<SWheelPlan> plans;
    for (const SVehicleShape& shape : kVehicles) {
        plans.push_back(
            SWheelPlan{std::string("data/models/vehicles/") + shape.name + ".oxs", 2 * shape.axles, shape.radius});
    }
    return plans;
}

SModelPart CollisionBox(const SModel& model)
{
    float low[3] = {1e30f, 1e30f, 1e30f};
    float high[3] = {-1e30f, -1e30f, -1e30f};
    // Wheels stay out of the collision box: the physics gives them bodies of their own, and takes the
    // box for the hull alone.
    for (const SModelPart& part : model.parts) {
        if (part.shape == EShape::kWheel || !part.inCollisionBox) {
            continue;
        }
        const float centre[3] = {part.x, part.y, part.z};
        const float half[3] = {part.hx, part.hy, part.hz};
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], centre[axis] - half[axis]);
            high[axis] = std::max(high[axis], centre[axis] + half[axis]);
        }
    }
    SModelPart around = Box(kNoComponent, 0.5f * (low[0] + high[0]), 0.5f * (low[1] + high[1]),
                            0.5f * (low[2] + high[2]), 0.5f * (high[0] - low[0]), 0.5f * (high[1] - low[1]),
                            0.5f * (high[2] - low[2]), model.parts.front().texture);
    // The physics reads the collision box's vertices as they lie: a building's box stands behind its
    // spawn point, where the building is drawn, not on the forecourt.
    around.inModelSpace = true;
    return around;
}

std::vector<std::pair<std::string, std::vector<SModelPart>>> ModelVariants(const SModel& model)
{
    SModelPart hull = model.parts.front();
    hull.componentId = kNoComponent;
    return {{"", model.parts},
            {"_lod1", model.parts},
            {"_lod2", model.parts},
            {"_col", {CollisionBox(model)}},
            {"_shad", {hull}}};
}

}  // namespace content
