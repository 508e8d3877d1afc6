#include "content/builder/level_layout.h"
#include "content/builder/model_catalogue.h"
#include "content/builder/tests/content_engine_fixture.h"
#include "content/builder/tests/generated_content.h"
#include "platform/fsound/fsound_layer.h"
#include "presentation/audio/audio_system.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/models/collision_mesh.h"
#include "presentation/models/model_manager.h"
#include "presentation/models/tracked_model.h"
#include "presentation/models/wheeled_model.h"
#include "presentation/textures/texture_manager.h"
#include "script/api/script_api.h"
#include "script/script_call.h"
#include "script/scripting.h"
#include "world/world_definitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace content::testing {
namespace {

// The game's setup scripts run in the generated content's folder as in the game's run folder, with
// the sound system on the silent back end, an effect manager of the test's own and the program's
// definitions container (put back afterwards) handed to them, and their content loaded.
class SetupScriptsContent : public ContentEngineTest {
protected:
    void SetUp() override
    {
        ContentEngineTest::SetUp();
        for (const auto& entry : std::filesystem::directory_iterator(GAME_SCRIPTS_FOLDER)) {
            std::filesystem::copy_file(entry.path(), std::filesystem::path("scripts") / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        setenv("SKARNHOLM_SOUND", "null", 1);
        ASSERT_TRUE(gd::InitSoundDevice(44100, 48));
        m_audio = std::make_unique<gd::CAudioSystem>();
        gd::GetScripting().SetRegistration(&gd::RegisterScriptClasses);
        ASSERT_TRUE(gd::GetScripting().Init());
        gd::CallScriptFunction("SetAudio", m_audio.get());
        gd::CallScriptFunction("LoadAudio");
        gd::CallScriptFunction("SetFXMan", &m_effects);
        gd::CallScriptFunction("SetWorldDefinitions", &gd::GetWorldDefinitions());
        gd::CallScriptFunction("LoadEffectsScripts");
        gd::CallScriptFunction("LoadEffects");
    }
    void TearDown() override
    {
        gd::GetWorldDefinitions() = m_saved;
        m_audio.reset();
        fsound::Close();
        unsetenv("SKARNHOLM_SOUND");
        ContentEngineTest::TearDown();
    }

    // Every sample a script names is one that "LoadAudio" loaded from the content.
    void ExpectLoadedSample(const std::string& name)
    {
        gd::SSoundInstance sound;
        m_audio->AttachSample(name, &sound);
        EXPECT_NE(sound.pSample, nullptr) << name;
    }

    const gd::CWorldDefinitions m_saved = gd::GetWorldDefinitions();
    std::unique_ptr<gd::CAudioSystem> m_audio;
    gd::CEffectManager m_effects;
};

TEST_F(SetupScriptsContent, EveryModelTheScriptsNameLoads)
{
    const gd::CWorldDefinitions& definitions = gd::GetWorldDefinitions();
    std::set<std::string> models;
    for (const gd::SVehicleDefinition& vehicle : definitions.vehicleDefs) {
        models.insert(vehicle.strModelPath);
    }
    for (const gd::SWeaponDefinition& weapon : definitions.weaponDefs) {
        models.insert(weapon.strModelPath);
        models.insert(weapon.strMuzzleFlash);
    }
    for (const int missile : {5, 6}) {
        models.insert(definitions.weaponEffects[missile].strModelPath);
    }
    for (const gd::SSpawnDefinition& spawn : definitions.spawnDefs) {
        models.insert(spawn.strModelPath);
        models.insert(spawn.strDamagePath);
    }
    for (int obstacle = 0; obstacle < 3; ++obstacle) {
        models.insert(definitions.obstacleDefs[obstacle].strModelPath);
    }
    const gd::SKorvathDefinition& korvath = definitions.korvathDef;
    models.insert(
        {korvath.strRadarModelPath, korvath.strRadarDamagePath, korvath.strPipesModelPath, korvath.strPipesDamagePath});
    for (const auto& [name, effect] : m_effects.GetEffectMap()) {
        for (const gd::SGibInfo* gib : effect.gibs) {
            models.insert(gib->modelName);
        }
    }
    EXPECT_EQ(models.count(""), 0u) << "every model is named";
    for (const std::string& model : models) {
        SCOPED_TRACE(model);
        EXPECT_NO_THROW(gd::GetModelManager().AddModel(model));
    }
}

TEST_F(SetupScriptsContent, EveryTextureAndSampleTheScriptsNameLoads)
{
    std::set<std::string> textures;
    std::set<std::string> samples;
    for (const auto& [name, effect] : m_effects.GetEffectMap()) {
        for (const gd::SParticleInfo* particle : effect.particles) {
            textures.insert(particle->sTextureName);
        }
        for (const gd::SSoundInfo* sound : effect.sounds) {
            samples.insert(sound->soundName);
        }
    }
    const gd::CWorldDefinitions& definitions = gd::GetWorldDefinitions();
    for (const gd::SSpawnDefinition& spawn : definitions.spawnDefs) {
        textures.insert({spawn.strNormalTexture, spawn.strDeactiveTexture, spawn.strCapturedTexture});
        samples.insert(spawn.strSoundEmit);
    }
    for (const gd::SVehicleDefinition& vehicle : definitions.vehicleDefs) {
        samples.insert(vehicle.strEngineSound);
    }
    const gd::SKorvathDefinition& korvath = definitions.korvathDef;
    samples.insert({korvath.strEngineSound, korvath.strRumbleSound, korvath.strTracksSound, korvath.strGrinderSound,
                    "weapons/effect_sound_laser_fire.wav", "vehicles/drones/vehicle_drone_targeting.wav",
                    "vehicles/korvath/vehicle_korvath_missile_alert.wav"});
    for (const std::string& texture : textures) {
        SCOPED_TRACE(texture);
        EXPECT_NE(gd::GetTextureManager().GetTexture(texture), nullptr);
    }
    for (const std::string& sample : samples) {
        ExpectLoadedSample(sample);
    }
    for (const char* crash : {"vehicles/crash_light.wav", "vehicles/crash_heavy.wav"}) {
        ExpectLoadedSample(crash);
    }
}

TEST_F(SetupScriptsContent, EachVehiclesWheelCountIsItsModelsWheels)
{
    const gd::CWorldDefinitions& definitions = gd::GetWorldDefinitions();
    for (const SWheelPlan& plan : WheelPlans()) {
        SCOPED_TRACE(plan.path);
        int classes = 0;
        for (const gd::SVehicleDefinition& vehicle : definitions.vehicleDefs) {
            if (vehicle.strModelPath != plan.path) {
                continue;
            }
            ++classes;
            EXPECT_EQ(vehicle.uiNumWheels, plan.wheels) << "class " << vehicle.vehicleClass;
            gd::CWheeledModel model;
            ASSERT_TRUE(model.InitFromDefinition(vehicle.strModelPath, vehicle.uiNumWheels, vehicle.fSuspensionHeight));
            EXPECT_EQ(model.GetWheelCount(), vehicle.uiNumWheels);
        }
        EXPECT_EQ(classes, 1) << "one vehicle class per wheeled model";
    }
    const gd::SVehicleDefinition& korvath = definitions.vehicleDefs[4];
    EXPECT_EQ(korvath.strModelPath, "data/models/korvath/korvath.oxs");
    EXPECT_EQ(korvath.uiNumWheels, 2 * gd::CTrackedModel::kPodCount) << "two wheels on each of the four pods";
}

// The radar and the coolant pipes hang on the Korvath's model where its definition puts them, and the
// physics gives each its own collision box beside the tank's: a part whose box lies within the tank's
// is out of reach of every shot, since a shot meets the tank's box first. Each part stands on the
// tank's box, wholly above its top.
TEST_F(SetupScriptsContent, TheKorvathsRadarAndPipesStandOnItsCollisionBoxNotInIt)
{
    const gd::CWorldDefinitions& definitions = gd::GetWorldDefinitions();
    const gd::CCollisionMesh* tank =
        gd::GetModelManager().AddModel(definitions.vehicleDefs[4].strModelPath)->pCollisionMesh.get();
    ASSERT_NE(tank, nullptr);
    const gd::SKorvathDefinition& korvath = definitions.korvathDef;
    const struct {
        const std::string& model;
        const gd::Vec3& offset;
    } parts[] = {{korvath.strRadarModelPath, korvath.vRadarOffset}, {korvath.strPipesModelPath, korvath.vPipesOffset}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.model);
        const gd::CCollisionMesh* mesh = gd::GetModelManager().AddModel(part.model)->pCollisionMesh.get();
        ASSERT_NE(mesh, nullptr);
        EXPECT_GE(part.offset.y + mesh->boxMinimum.y, tank->boxMaximum.y - 0.01f);
    }
}

// A gun hangs on the Korvath's model at the place its mount gives, in the model's space, whatever frame
// it is mounted on: two mounts with one place draw two guns as one and fire both from one point. Each
// gun stands apart from the others by more than the spheres the physics gives the small ones (radius
// 1.6), over the tank's ground, and beside the part it is mounted on: a pod's gun nearer its own pod than
// any other, a hull's gun within the hull's outline.
TEST_F(SetupScriptsContent, EachOfTheKorvathsGunsHasAPlaceOfItsOwnByThePartItIsMountedOn)
{
    constexpr float kGunSpheresApart = 2.0f * 1.6f;
    const gd::CWorldDefinitions& definitions = gd::GetWorldDefinitions();
    const std::vector<SModel> catalogue = ModelCatalogue();
    const auto tank = std::find_if(catalogue.begin(), catalogue.end(), [&](const SModel& model) {
        return model.path == definitions.vehicleDefs[4].strModelPath;
    });
    ASSERT_NE(tank, catalogue.end());
    const auto part = [&](std::int32_t componentId) {
        const auto found = std::find_if(tank->parts.begin(), tank->parts.end(),
                                        [&](const SModelPart& p) { return p.componentId == componentId; });
        return found == tank->parts.end() ? nullptr : &*found;
    };
    const auto across = [](const gd::Vec3& place, const SModelPart* p) {
        return std::hypot(place.x - p->x, place.z - p->z);
    };
    for (std::int32_t componentId = 0; componentId <= 4; ++componentId) {
        ASSERT_NE(part(componentId), nullptr) << componentId;
    }
    const float ground = CollisionBox(*tank).y - CollisionBox(*tank).hy;
    const std::vector<gd::SKorvathWeaponMount>& mounts = definitions.korvathDef.weaponMounts;
    ASSERT_EQ(mounts.size(), 6u);
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        SCOPED_TRACE(i);
        const gd::Vec3& place = mounts[i].vOffset;
        for (std::size_t other = i + 1; other < mounts.size(); ++other) {
            EXPECT_GT((place - mounts[other].vOffset).Length(), kGunSpheresApart) << "apart from gun " << other;
        }
        EXPECT_GT(place.y, ground);
        ASSERT_TRUE(mounts[i].iAttachFrame >= 0 && mounts[i].iAttachFrame <= 4);
        const SModelPart* mountedOn = part(mounts[i].iAttachFrame);
        if (mounts[i].iAttachFrame == 0) {
            EXPECT_LE(std::fabs(place.x - mountedOn->x), mountedOn->hx);
            EXPECT_LE(std::fabs(place.z - mountedOn->z), mountedOn->hz);
            continue;
        }
        for (std::int32_t pod = 1; pod <= 4; ++pod) {
            if (pod != mounts[i].iAttachFrame) {
                EXPECT_LT(across(place, mountedOn), across(place, part(pod))) << "nearer its pod than pod " << pod;
            }
        }
    }
}

// The follow camera reads the offset as (distance behind, height above, look-point height).
TEST_F(SetupScriptsContent, EachVehiclesFollowCameraSitsBehindAndAboveLookingAtTheBody)
{
    for (const gd::SVehicleDefinition& vehicle : gd::GetWorldDefinitions().vehicleDefs) {
        SCOPED_TRACE(vehicle.strModelPath);
        EXPECT_EQ(vehicle.vCameraFollow.x, vehicle.fCameraFollowDistance) << "behind";
        EXPECT_EQ(vehicle.vCameraFollow.y, vehicle.fCameraHeightOffset) << "above";
        EXPECT_GE(vehicle.vCameraFollow.z, 0.0f) << "looking at the body, not under the ground";
        EXPECT_LT(vehicle.vCameraFollow.z, vehicle.vCameraFollow.y);
    }
}

// A wheel's contact slides sideways at its speed times fForceDependentSlip per newton, so the tyre's side
// force grows by 1 / fForceDependentSlip per radian that the car slides off its heading. Every car on
// wheels (light, medium, heavy, the tanker) reaches the grip of its tyre, fWheelFriction times the
// tyre's share of the weight on the sample level, before it slides a third of a right angle: with less
// the car hardly turns at speed and keeps turning after its wheels come straight.
TEST_F(SetupScriptsContent, EachCarsTyresReachTheirGripBeforeTheCarSlidesFarOffItsHeading)
{
    constexpr float kSampleGravity = 9.81f;
    constexpr float kThirdOfARightAngle = 0.5235988f;
    const std::vector<gd::SVehicleDefinition>& vehicles = gd::GetWorldDefinitions().vehicleDefs;
    ASSERT_GE(vehicles.size(), 4u);
    for (int vehicleClass = 0; vehicleClass <= 3; ++vehicleClass) {
        const gd::SVehicleDefinition& car = vehicles[static_cast<std::size_t>(vehicleClass)];
        SCOPED_TRACE(car.strModelPath);
        ASSERT_GT(car.uiNumWheels, 0u);
        const float wheels = static_cast<float>(car.uiNumWheels);
        const float tyreLoad = (car.fMass + wheels * car.fWheelMass) * kSampleGravity / wheels;
        EXPECT_GT(car.fForceDependentSlip, 0.0f);
        EXPECT_LT(car.fForceDependentSlip * car.fWheelFriction * tyreLoad, kThirdOfARightAngle);
    }
}

// A car's driven wheels turn at most fMaxRPM radians a second, so on its model's wheels it tops out at
// fMaxRPM times their radius: that is the class's top speed, fMaxSpeed, which the bots drive by and at
// which a car far from every player moves. The light car is the fastest and the quickest off the mark,
// the heavy car the slowest.
TEST_F(SetupScriptsContent, EachCarsWheelsTopOutAtItsTopSpeedAndTheLightCarOutrunsTheHeavier)
{
    const std::vector<gd::SVehicleDefinition>& vehicles = gd::GetWorldDefinitions().vehicleDefs;
    ASSERT_GE(vehicles.size(), 4u);
    float starts[3] = {};
    for (int vehicleClass = 0; vehicleClass <= 3; ++vehicleClass) {
        const gd::SVehicleDefinition& car = vehicles[static_cast<std::size_t>(vehicleClass)];
        SCOPED_TRACE(car.strModelPath);
        gd::CWheeledModel model;
        ASSERT_TRUE(model.InitFromDefinition(car.strModelPath, car.uiNumWheels, car.fSuspensionHeight));
        const float radius = model.GetWheelRadius(0);
        ASSERT_GT(radius, 0.0f);
        EXPECT_NEAR(car.fMaxRPM * radius, car.fMaxSpeed, 0.01f * car.fMaxSpeed);
        if (vehicleClass < 3) {
            const float wheels = static_cast<float>(car.uiNumWheels);
            const float driven = car.b4WD ? wheels : 2.0f;
            starts[vehicleClass] = driven * car.fEngineTorque / radius / (car.fMass + wheels * car.fWheelMass);
        }
    }
    EXPECT_GT(vehicles[0].fMaxSpeed, vehicles[1].fMaxSpeed);
    EXPECT_GT(vehicles[1].fMaxSpeed, vehicles[2].fMaxSpeed);
    EXPECT_GT(starts[0], starts[1]) << "the light car's acceleration from rest";
    EXPECT_GT(starts[1], starts[2]);
}

// Calls check with each car on wheels (the first four classes) and its wheeled model, built as the game
// builds it.
template <typename Check> void ForEachCarOnWheels(Check check)
{
    const std::vector<gd::SVehicleDefinition>& vehicles = gd::GetWorldDefinitions().vehicleDefs;
    ASSERT_GE(vehicles.size(), 4u);
    for (std::size_t vehicleClass = 0; vehicleClass <= 3; ++vehicleClass) {
        const gd::SVehicleDefinition& car = vehicles[vehicleClass];
        SCOPED_TRACE(car.strModelPath);
        gd::CWheeledModel model;
        ASSERT_TRUE(model.InitFromDefinition(car.strModelPath, car.uiNumWheels, car.fSuspensionHeight));
        check(car, model);
    }
}

// A car pulls itself up a slope where its driven wheels' torque over their radius outweighs its weight's
// pull down the slope: every car on wheels climbs the steepest road shoulder of the level from a standstill.
TEST_F(SetupScriptsContent, EachCarOnWheelsPullsItselfUpTheSteepestRoadShoulder)
{
    constexpr float kSampleGravity = 9.81f;
    const float slope = std::sin(std::atan(kSteepestShoulder));
    ForEachCarOnWheels([&](const gd::SVehicleDefinition& car, const gd::CWheeledModel& model) {
        const float wheels = static_cast<float>(car.uiNumWheels);
        const float driven = car.b4WD ? wheels : 2.0f;
        const float pull = driven * car.fEngineTorque / model.GetWheelRadius(0);
        const float weight = (car.fMass + wheels * car.fWheelMass) * kSampleGravity;
        EXPECT_GT(pull, weight * slope) << "the most slope it climbs: " << std::tan(std::asin(pull / weight));
    });
}

// A car tips over on a turn once the tyres' side grip, fWheelFriction times its weight, turns it about its
// outer wheels harder than its weight holds it down: the hull's centre of mass must lie low enough over
// its track that the tyres slide first (the ratio of half its track to the centre's height above the
// ground beyond fWheelFriction), with a third to spare for the slope of a hillside and the hull's lean on
// its springs.
TEST_F(SetupScriptsContent, EachCarSlidesBeforeItTipsOverOnAFullLockTurn)
{
    constexpr float kSpare = 1.3f;
    ForEachCarOnWheels([&](const gd::SVehicleDefinition& car, const gd::CWheeledModel& model) {
        ASSERT_GT(car.uiNumWheels, 0u);
        float halfTrack = 1e9f;
        float ground = 1e9f;
        for (std::int32_t wheel = 0; wheel < static_cast<std::int32_t>(car.uiNumWheels); ++wheel) {
            const gd::Vec3 hub = model.GetWheelOffset(wheel);
            halfTrack = std::min(halfTrack, std::fabs(hub.x));
            ground = std::min(ground, hub.y - car.fSuspensionHeight - model.GetWheelRadius(wheel));
        }
        const float height = car.vMassOffset.y - ground;
        ASSERT_GT(height, 0.0f);
        EXPECT_GT(halfTrack / height, kSpare * car.fWheelFriction)
            << "half the track " << halfTrack << ", the centre of mass " << height << " above the ground";
    });
}

}  // namespace
}  // namespace content::testing
