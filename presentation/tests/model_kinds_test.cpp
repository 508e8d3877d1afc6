// The model kinds: wheels that follow the ground and roll, the Korvath's pods and spinning part, the
// weapon's barrel, the parts each kind picks up by component id, and the parts a model file lacks.

#include "presentation/models/tracked_model.h"
#include "presentation/models/weapon_model.h"
#include "presentation/models/wheeled_model.h"

#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material_effects.h"
#include "presentation/effects/shadow_volume.h"
#include "presentation/models/frame_rotation.h"
#include "presentation/tests/model_test_fixture.h"
#include "presentation/tests/shadow_light_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace gd {

namespace {

using test_models::SPart;

constexpr float kTolerance = 1e-5f;
// All four differ, so a pod given another pod's offset is noticed.
const std::array<float, CTrackedModel::kPodCount> kPodOffsets = {0.5f, 0.25f, -0.25f, -0.5f};

// Wheels 0 to 3 at the corners, each of bounding radius 0.5; a wheel with id 7 has no slot.
std::vector<SPart> CarParts()
{
    // Each part is an id, a position and a bounding radius. Id 0 is the body and wheel n has id n
    // + 1, so wheel 3 is the part with id 4 and rests at (-1, -0.5, -2).
    return {SPart{0, Vec3(), 3.0f},
            SPart{1, Vec3(1, -0.5f, 2), 0.5f},
            SPart{2, Vec3(-1, -0.5f, 2), 0.5f},
            SPart{3, Vec3(1, -0.5f, -2), 0.5f},
            SPart{4, Vec3(-1, -0.5f, -2), 0.5f},
            SPart{7, Vec3(0, 9, 0), 0.5f}};
}

// The hull, four pods, the spinning part, each pod's four sub-parts, and ids with no slot: sub-slots
// 4 and 9 of pods, 6, 50 and 55.
std::vector<SPart> KorvathParts()
{
    // Id 0 is the hull and id 5 the spinning part, four units up.
    std::vector<SPart> parts{SPart{0}, SPart{5, Vec3(0, 4, 0)}};
    for (int pod = 1; pod <= 4; ++pod) {
        // Odd ids stand at x = 3 and even ones at x = -3, with the first two at z = 4: pod id 1 is
        // at (3, -1, 4) and id 4 at (-3, -1, -4).
        const Vec3 at(pod % 2 == 0 ? -3.0f : 3.0f, -1.0f, pod <= 2 ? 4.0f : -4.0f);
        parts.push_back(SPart{pod, at});
        for (int sub = 0; sub < 4; ++sub) {
            // The tens digit names the pod and the units digit the sub-part: 0 and 1 are wheels, 2
            // and 3 tracks. For pod id 2 these are 20 to 23.
            parts.push_back(SPart{10 * pod + sub, at + Vec3(0, 0, static_cast<float>(sub))});
        }
        parts.push_back(SPart{10 * pod + 4});
        parts.push_back(SPart{10 * pod + 9});
    }
    for (int id : {6, 50, 55}) {
        parts.push_back(SPart{id});
    }
    return parts;
}

// Reads the frame's own matrix, which is relative to its parent frame. It equals the world
// position only while the parents are at the origin and unturned.
Vec3 LocalPosition(ox::Atomic* atomic)
{
    const ox::Vector3& p = ox::AtomicGetFrame(atomic)->modelling.pos;
    return Vec3(p.x, p.y, p.z);
}

void ExpectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// Compares exactly and without a tolerance, because it is used to tell whether a frame was left
// alone.
bool SameMatrix(const ox::Matrix& a, const ox::Matrix& b)
{
    const auto same = [](const ox::Vector3& u, const ox::Vector3& v) { return u.x == v.x && u.y == v.y && u.z == v.z; };
    return same(a.right, b.right) && same(a.up, b.up) && same(a.at, b.at) && same(a.pos, b.pos);
}

// The materials hang on the geometry and not on the atomic, so atomics that share a geometry
// return the same pointers here.
std::vector<ox::Material*> Materials(const ox::Atomic* atomic)
{
    const ox::MaterialList& list = atomic->geometry->materials;
    return std::vector<ox::Material*>(list.materials, list.materials + list.count);
}

// The second matrix is not wanted and is passed as null. The result starts as null, so a call that
// sets nothing reads as no transform.
const ox::Matrix* FirstUVTransform(const ox::Material* material)
{
    const ox::Matrix* first = nullptr;
    ox::MaterialEffectsGetUVTransformMatrices(material, &first, nullptr);
    return first;
}

// The first texture-coordinate matrix of every material of the pod's tracks.
std::vector<const ox::Matrix*> TrackUVTransforms(const CTrackUnit& pod)
{
    // Addresses are collected and not matrix values, so a test can tell whose matrix a material is
    // using.
    std::vector<const ox::Matrix*> matrices;
    for (int slot = 0; slot < 2; ++slot) {
        for (const ox::Material* material : Materials(pod.GetTrack(slot))) {
            matrices.push_back(FirstUVTransform(material));
        }
    }
    return matrices;
}

// Writes the model files before each test and offers ready-loaded models. Each helper returns a
// new model, so changes to one model's frames do not carry over to the next case.
class ModelKinds : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // All three levels of detail get the same parts, so a difference in behaviour between
        // levels comes from the model code and not from the files.
        for (const char* suffix : {"", "_lod1", "_lod2"}) {
            Write(InsertNameSuffix("car.dff", suffix), CarParts());
            Write(InsertNameSuffix("korvath.dff", suffix), KorvathParts());
        }
        // The barrel is the part with id 2. The gun has one and the mount stops at id 1, which
        // gives the case without a barrel.
        Write("gun.dff", {SPart{0}, SPart{1, Vec3(0, 1, 0)}, SPart{2, Vec3(0, 1, 1)}, SPart{3, Vec3(0, 5, 0)}});
        Write("mount.dff", {SPart{0}, SPart{1}});
    }

    // The wheel count is the definition's and may differ from the four wheels in the file; some
    // cases pass 2 or 6 for that reason. The last argument is the suspension height.
    std::unique_ptr<CWheeledModel> Car(std::uint8_t wheels = 4)
    {
        auto car = std::make_unique<CWheeledModel>();
        EXPECT_TRUE(car->InitFromDefinition("car.dff", wheels, 0.75f));
        return car;
    }

    // The pod offsets are handed over at construction, before Load binds the pods.
    std::unique_ptr<CTrackedModel> Korvath()
    {
        auto korvath = std::make_unique<CTrackedModel>(kPodOffsets);
        EXPECT_TRUE(korvath->Load("korvath.dff"));
        return korvath;
    }

    // In the world at the level of detail.
    static void ShowAtLevel(CModel& model, int level)
    {
        // The assertions return from this helper only, so a failure here does not stop the calling
        // case.
        ASSERT_TRUE(model.AddToWorld());
        // A distance equal to a threshold already selects the further level, so the model's own
        // thresholds serve as the test distances.
        const float distances[] = {0.0f, model.GetFirstLodDistanceSquared(), model.GetSecondLodDistanceSquared()};
        model.UpdateLod(distances[level]);
        ASSERT_EQ(model.GetCurrentLod(), level);
    }
};

// Runs a table of named checks, each on models of its own. An assertion that fails inside a check
// leaves only that check, and the loop goes on to the next.
TEST_F(ModelKinds, EdgeCases)
{
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"at the second lower level neither wheels, pods nor the spinning part move; at the others they do",
         [this] {
             for (int level = 0; level < CModel::kLodCount; ++level) {
                 SCOPED_TRACE(level);
                 // Levels 0 and 1 animate and level 2 does not.
                 const bool moves = level < 2;
                 auto car = Car();
                 ShowAtLevel(*car, level);
                 // The arguments are the wheel, the ground point, the steering and the roll step
                 // in degrees. Wheel 3 is used because it is the one that advances the roll angle.
                 car->UpdateWheel(3, Vec3(-1, -3, -2), 0.0f, 20.0f);
                 EXPECT_EQ(car->GetRollAngle(), moves ? 20.0f : 0.0f);
                 EXPECT_EQ(LocalPosition(car->GetWheel(3)).y, moves ? -3.0f : -0.5f);

                 auto korvath = Korvath();
                 ShowAtLevel(*korvath, level);
                 // Copied by value, as Update changes the frame's matrix in place.
                 const ox::Matrix spinning = ox::AtomicGetFrame(korvath->GetSpinningPart())->modelling;
                 korvath->Update(0.1f, 0.0f, 10.0f);
                 // A speed input of 10 gives 0.6 x 10 = 6. At level 2 the pod keeps the 1 it
                 // started with.
                 EXPECT_EQ(korvath->GetTrackUnit(0).GetTrackSpeed(), moves ? 6.0f : 1.0f);
                 EXPECT_EQ(SameMatrix(ox::AtomicGetFrame(korvath->GetSpinningPart())->modelling, spinning), !moves);
             }
         }},
        {"wheels other than wheel 3 leave the roll angle as it is",
         [this] {
             auto car = Car();
             // The model has one roll angle for all its wheels. Since wheel 3 alone advances it,
             // updating all four in a frame adds the step once and not four times.
             for (std::int32_t wheel : {0, 1, 2}) {
                 car->UpdateWheel(wheel, Vec3(), 0.0f, 45.0f);
             }
             EXPECT_EQ(car->GetRollAngle(), 0.0f);
         }},
        {"the roll angle stays within a full turn either way",
         [this] {
             auto car = Car();
             // 350 + 20 = 370 wraps to 10, and below -350 - 20 = -370 wraps to -10. The sign is
             // kept and not folded into 0 to 360.
             car->SetRollAngle(350.0f);
             car->UpdateWheel(3, Vec3(), 0.0f, 20.0f);
             EXPECT_EQ(car->GetRollAngle(), 10.0f);
             car->SetRollAngle(-350.0f);
             car->UpdateWheel(3, Vec3(), 0.0f, -20.0f);
             EXPECT_EQ(car->GetRollAngle(), -10.0f);
         }},
        {"a wheel drops to ground below its rest point and rises to ground above it",
         [this] {
             auto car = Car();
             // The ground is 1.5 below the rest height of -0.5, and the wheel goes all the way
             // down to it.
             car->UpdateWheel(0, Vec3(1, -2, 2), 0.0f, 0.0f);
             ExpectNear(LocalPosition(car->GetWheel(0)), Vec3(1, -2, 2));
             car->UpdateWheel(0, Vec3(1, 0.5f, 2), 0.0f, 0.0f);
             ExpectNear(LocalPosition(car->GetWheel(0)), Vec3(1, 0.5f, 2));
             EXPECT_EQ(car->GetWheelOffset(0).y, -0.5f) << "the rest offset stays as loaded";
         }},
        {"the rest point turns and moves with the model",
         [this] {
             auto car = Car();
             // The sine and cosine of 45 degrees, which makes the quaternion a quarter turn about
             // y. Other cases use the same value for their quarter turns.
             const float half = std::sqrt(0.5f);
             car->SetPositionAndRotation(Vec3(10, 5, 0), ox::Quaternion{0.0f, half, 0.0f, half});
             const ox::Matrix* world = ox::FrameGetWorldMatrix(car->GetFrame());
             const Vec3 rest = car->GetWheelOffset(0);
             // Takes the rest offset into the world by hand, as position plus offset times the
             // axes, so the expected point does not depend on the model's own code.
             const Vec3 restPoint(world->pos.x + rest.x * world->right.x + rest.y * world->up.x + rest.z * world->at.x,
                                  world->pos.y + rest.x * world->right.y + rest.y * world->up.y + rest.z * world->at.y,
                                  world->pos.z + rest.x * world->right.z + rest.y * world->up.z + rest.z * world->at.z);
             car->UpdateWheel(0, restPoint - Vec3(0, 3, 0), 0.0f, 0.0f);
             // The ground lies 3 below the rest point, and a turn about y leaves heights alone, so
             // the local height is -0.5 - 3 = -3.5.
             EXPECT_NEAR(LocalPosition(car->GetWheel(0)).y, -3.5f, 1e-4f);
         }},
        {"positive steering turns the wheel's forward axis towards -x",
         [this] {
             auto car = Car();
             // The ground is at the rest point and the roll step is zero, so steering is the only
             // thing that turns the wheel. The wheel turns by 1.25 times the input: 0.2 gives 0.25
             // radians and a forward axis of about (-0.247, 0, 0.969).
             car->UpdateWheel(1, Vec3(-1, -0.5f, 2), 0.2f, 0.0f);
             const ox::Matrix& matrix = ox::AtomicGetFrame(car->GetWheel(1))->modelling;
             EXPECT_NEAR(matrix.at.x, -std::sin(1.25f * 0.2f), 1e-4f);
             EXPECT_NEAR(matrix.at.z, std::cos(1.25f * 0.2f), 1e-4f);
         }},
        {"wheel radius is nine tenths of the wheel's bounding radius",
         [this] { EXPECT_FLOAT_EQ(Car()->GetWheelRadius(2), 0.45f); }},
        {"parts past the definition's wheel count grow the wheels; ids past six have no slot",
         [this] {
             // The definition announces two wheels and the file has ids 1 to 4, so the count grows
             // to four. The part with id 7 does not raise it further.
             auto car = Car(2);
             ASSERT_EQ(car->GetWheelCount(), 4u);
             EXPECT_EQ(car->GetWheel(3), car->GetComponentAtomic(4));
             EXPECT_EQ(car->GetBody(), car->GetComponentAtomic(0));
             EXPECT_EQ(car->GetSuspensionHeight(), 0.75f);
         }},
        {"a missing wheel or one past the wheels is skipped and reads as the model",
         [this] {
             // Six slots with four wheels in the file: 4 and 5 are slots with no wheel, while 6,
             // 99 and -1 lie outside the slots. Both kinds must behave alike.
             auto car = Car(6);
             car->SetPosition(Vec3(7, 8, 9));
             for (std::int32_t wheel : {4, 5, 6, 99, -1}) {
                 SCOPED_TRACE(wheel);
                 car->UpdateWheel(wheel, Vec3(), 0.5f, 10.0f);
                 // Without a wheel the position is the model's own, and the radius and the rest
                 // offset are zero.
                 ExpectNear(car->GetWheelPosition(wheel), Vec3(7, 8, 9));
                 EXPECT_EQ(car->GetWheelRadius(wheel), 0.0f);
             }
             EXPECT_TRUE(car->GetWheelOffset(99).IsZero());
             // An existing wheel still gives its own place: (7, 8, 9) plus the offset (1, -0.5,
             // 2).
             ExpectNear(car->GetWheelPosition(0), Vec3(8, 7.5f, 11));
         }},
        {"pods run at 0.6 of the speed input, with or against 0.4 of the turn input by side",
         [this] {
             auto korvath = Korvath();
             // No time passes, yet the speeds are set; only the movement depends on the time step.
             korvath->Update(0.0f, 0.0f, 10.0f);
             for (std::int32_t pod = 0; pod < CTrackedModel::kPodCount; ++pod) {
                 EXPECT_EQ(korvath->GetTrackUnit(pod).GetTrackSpeed(), 6.0f) << pod;
             }
             korvath->Update(0.0f, 5.0f, 10.0f);
             // The speed part is 6 and the turn part 0.4 x 5 = 2. Pods 0 and 2, on the +x side,
             // get 6 + 2 = 8, and pods 1 and 3 get 6 - 2 = 4.
             const float expected[] = {8.0f, 4.0f, 8.0f, 4.0f};
             for (std::int32_t pod = 0; pod < CTrackedModel::kPodCount; ++pod) {
                 EXPECT_EQ(korvath->GetTrackUnit(pod).GetTrackSpeed(), expected[pod]) << pod;
             }
         }},
        {"the track texture offset wraps into [-1, 1] and is the texture transform's translation",
         [this] {
             auto korvath = Korvath();
             CTrackUnit& pod = korvath->GetTrackUnit(0);
             // 0.45 x 1 x (0.6 x speed) = 0.3.
             const float speed = 0.3f / (0.45f * 0.6f);
             // 0.9 + 0.3 = 1.2 wraps to 0.2. The reverse run goes from -0.9 to -1.2 and wraps to
             // -0.2, so the offset keeps the sign of its direction.
             pod.SetTextureOffset(0.9f);
             korvath->Update(1.0f, 0.0f, speed);
             EXPECT_NEAR(pod.GetTextureOffset(), 0.2f, kTolerance);
             EXPECT_NEAR(pod.GetTextureTransform()->pos.x, 0.2f, kTolerance);
             pod.SetTextureOffset(-0.9f);
             korvath->Update(1.0f, 0.0f, -speed);
             EXPECT_NEAR(pod.GetTextureOffset(), -0.2f, kTolerance);
         }},
        {"pod wheels and the spinning part turn about x in place",
         [this] {
             auto korvath = Korvath();
             ox::Atomic* wheel = korvath->GetTrackUnit(1).GetWheel(1);
             // Both positions are noted before the update, because a turn applied about the
             // parent's origin would carry the part away from its place.
             const Vec3 wheelAt = LocalPosition(wheel);
             const Vec3 spinAt = LocalPosition(korvath->GetSpinningPart());
             // Pod 1 at speed 6 for 1/12 s turns its wheels by 90 degrees; the spinning part by 25.
             korvath->Update(1.0f / 12.0f, 0.0f, 10.0f);
             ExpectNear(LocalPosition(wheel), wheelAt);
             ExpectNear(LocalPosition(korvath->GetSpinningPart()), spinAt);
             // After 90 degrees about x the forward axis lies along y, so its y part has size 1.
             // The absolute value leaves the sense of the turn open.
             EXPECT_NEAR(std::fabs(ox::AtomicGetFrame(wheel)->modelling.at.y), 1.0f, 1e-4f);
             EXPECT_NEAR(std::fabs(ox::AtomicGetFrame(korvath->GetSpinningPart())->modelling.at.y),
                         std::sin(25.0f * 3.14159265f / 180.0f), 1e-4f);
         }},
        {"pods and their sub-parts bind by id, and ids with no slot are ignored",
         [this] {
             auto korvath = Korvath();
             EXPECT_EQ(korvath->GetHull(), korvath->GetComponentAtomic(0));
             EXPECT_EQ(korvath->GetSpinningPart(), korvath->GetComponentAtomic(5));
             for (std::int32_t pod = 0; pod < CTrackedModel::kPodCount; ++pod) {
                 SCOPED_TRACE(pod);
                 const CTrackUnit& unit = korvath->GetTrackUnit(pod);
                 // Pods are counted from 0 and ids from 1: pod 2 has id 3, wheels 30 and 31, and
                 // tracks 32 and 33.
                 const std::int32_t id = pod + 1;
                 EXPECT_EQ(unit.GetIndex(), pod);
                 EXPECT_EQ(unit.GetAtomic(), korvath->GetComponentAtomic(id));
                 EXPECT_EQ(unit.GetHeightOffset(), kPodOffsets[static_cast<std::size_t>(pod)]);
                 ExpectNear(unit.GetRestPosition(), LocalPosition(unit.GetAtomic()));
                 EXPECT_EQ(unit.GetWheel(0), korvath->GetComponentAtomic(10 * id));
                 EXPECT_EQ(unit.GetWheel(1), korvath->GetComponentAtomic(10 * id + 1));
                 EXPECT_EQ(unit.GetTrack(0), korvath->GetComponentAtomic(10 * id + 2));
                 EXPECT_EQ(unit.GetTrack(1), korvath->GetComponentAtomic(10 * id + 3));
                 // The model has not been moved from the origin, so the pod's local position can
                 // stand for the position the model reports.
                 ExpectNear(korvath->GetTrackUnitPosition(pod), LocalPosition(unit.GetAtomic()));
             }
             ExpectNear(korvath->GetSpinningPartPosition(), Vec3(0, 4, 0));
         }},
        {"a pod's accessors move its frame by the height offset",
         [this] {
             auto korvath = Korvath();
             // Pod 0 has a height offset of 0.5, which accounts for each extra half unit in y
             // below.
             CTrackUnit& pod = korvath->GetTrackUnit(0);
             pod.SetPositionAndRotation(Vec3(1, 2, 3), kIdentityRotation);
             ExpectNear(LocalPosition(pod.GetAtomic()), Vec3(1, 2.5f, 3));
             // Move starts from the frame's current position, which already holds the offset, and
             // adds the offset once more: 2.5 becomes 3.
             pod.Move(Vec3(1, 0, 0));
             ExpectNear(LocalPosition(pod.GetAtomic()), Vec3(2, 3, 3));
             const float half = std::sqrt(0.5f);
             // A quarter turn about x takes up to +z and forward to -y. Setting the rotation alone
             // also puts the frame back at its parent's origin, without the height offset.
             pod.SetRotation(ox::Quaternion{half, 0.0f, 0.0f, half});
             ExpectNear(LocalPosition(pod.GetAtomic()), Vec3());
             ExpectNear(pod.GetUp(), Vec3(0, 0, 1));
             ExpectNear(pod.GetAt(), Vec3(0, -1, 0));
             EXPECT_EQ(pod.GetRotation().x, half);
         }},
        {"the barrel rotation is the barrel's world rotation",
         [] {
             CWeaponModel gun;
             ASSERT_TRUE(gun.Load("gun.dff"));
             EXPECT_EQ(gun.GetPart(0), gun.GetComponentAtomic(0));
             EXPECT_EQ(gun.GetPart(1), gun.GetComponentAtomic(1));
             EXPECT_EQ(gun.GetBarrel(), gun.GetComponentAtomic(2));
             const float half = std::sqrt(0.5f);
             gun.SetRotation(ox::Quaternion{0.0f, 0.0f, half, half});
             // Turns the barrel within the model, after the model itself has been turned, so the
             // result must combine both rotations.
             RotateFrameInPlace(Vec3(0, 1, 0), ox::AtomicGetFrame(gun.GetBarrel()), 180.0f);
             const ox::Quaternion barrel = gun.GetBarrelRotation();
             // A half turn about y, then a quarter turn about z.
             EXPECT_NEAR(std::fabs(barrel.x), half, 1e-4f);
             // The two turns combine to about (-0.707, 0.707, 0, 0). A quaternion and its negative
             // are the same rotation, so only the sizes of x and y are compared.
             EXPECT_NEAR(std::fabs(barrel.y), half, 1e-4f);
             EXPECT_NEAR(barrel.w, 0.0f, 1e-4f);
         }},
        {"without a barrel the barrel rotation is the model's",
         [] {
             CWeaponModel mount;
             ASSERT_TRUE(mount.Load("mount.dff"));
             // The file has no part with id 2, so the slot stays null and GetBarrelRotation falls
             // back to the model's rotation.
             EXPECT_EQ(mount.GetBarrel(), nullptr);
             const float half = std::sqrt(0.5f);
             mount.SetRotation(ox::Quaternion{0.0f, half, 0.0f, half});
             const ox::Quaternion barrel = mount.GetBarrelRotation();
             EXPECT_NEAR(barrel.y, half, 1e-4f);
             EXPECT_NEAR(barrel.w, half, 1e-4f);
         }},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, as all the cases run inside one test.
        SCOPED_TRACE(c.name);
        c.check();
    }
}

// Checks how the pods' scrolling reaches the screen: a track's materials point at the matrix of
// their own pod, and the other parts are left without an effect.
TEST_F(ModelKinds, TrackMaterialsTransformTheirTextureByTheirPodsMatrix)
{
    auto korvath = Korvath();
    for (std::int32_t pod = 0; pod < CTrackedModel::kPodCount; ++pod) {
        SCOPED_TRACE(pod);
        const CTrackUnit& unit = korvath->GetTrackUnit(pod);
        for (int slot = 0; slot < 2; ++slot) {
            ox::Atomic* track = unit.GetTrack(slot);
            EXPECT_TRUE(ox::MaterialEffectsAtomicIsEnabled(track));
            EXPECT_EQ(track->pipeline, ox::MaterialEffectsGetPipeline(1));
            for (const ox::Material* material : Materials(track)) {
                EXPECT_EQ(ox::MaterialEffectsGetType(material), ox::kMaterialEffectTransform);
                const ox::Matrix* first = nullptr;
                const ox::Matrix* second = nullptr;
                ox::MaterialEffectsGetUVTransformMatrices(material, &first, &second);
                // The same address is expected and not an equal matrix. The material refers to the
                // pod's matrix, so a later scroll shows without setting it again.
                EXPECT_EQ(first, unit.GetTextureTransform());
                EXPECT_EQ(second, nullptr);
            }
        }
        // The pod and its wheels draw as they are.
        for (ox::Atomic* part : {unit.GetAtomic(), unit.GetWheel(0), unit.GetWheel(1)}) {
            EXPECT_FALSE(ox::MaterialEffectsAtomicIsEnabled(part));
            for (const ox::Material* material : Materials(part)) {
                EXPECT_EQ(ox::MaterialEffectsGetType(material), ox::kMaterialEffectNone);
            }
        }
    }
    // The effect is switched on for the tracks alone, not for the whole model.
    EXPECT_FALSE(ox::MaterialEffectsAtomicIsEnabled(korvath->GetHull()));
}

// Models loaded from one file share geometry and therefore materials, and a material can refer to
// only one pod's matrix at a time. The test follows that reference through loading, updating and
// destroying. A model must be updated before it is drawn, or its tracks show the scroll of
// whichever model bound them last.
TEST_F(ModelKinds, TwoKorvathsShareTrackMaterialsAndEachUpdateDrawsThemWithItsOwnScroll)
{
    auto first = Korvath();
    auto second = Korvath();
    const CTrackUnit& firstPod = first->GetTrackUnit(2);
    const CTrackUnit& secondPod = second->GetTrackUnit(2);
    // Everything below rests on this sharing; with separate geometry the checks would say nothing
    // about one model affecting the other.
    ASSERT_EQ(firstPod.GetTrack(0)->geometry, secondPod.GetTrack(0)->geometry);
    const auto all = [](const CTrackUnit& pod, const ox::Matrix* matrix) {
        const std::vector<const ox::Matrix*> matrices = TrackUVTransforms(pod);
        // all_of is true for an empty range, so tracks without materials are ruled out first.
        return !matrices.empty() &&
               std::all_of(matrices.begin(), matrices.end(), [matrix](const ox::Matrix* m) { return m == matrix; });
    };
    EXPECT_TRUE(all(firstPod, secondPod.GetTextureTransform())) << "the last model loaded binds the materials";

    // Updating the first model takes the shared materials back from the second. Its scroll becomes
    // 0.45 x 0.5 x 0.6 = 0.135.
    first->Update(0.5f, 0.0f, 1.0f);
    EXPECT_TRUE(all(firstPod, firstPod.GetTextureTransform()));
    EXPECT_NEAR(firstPod.GetTextureTransform()->pos.x, 0.45f * 0.5f * 0.6f, kTolerance);

    // The matrix belongs to the destroyed model while the materials live on with the second one,
    // so the reference has to be cleared or it would dangle.
    first.reset();
    EXPECT_TRUE(all(secondPod, nullptr)) << "a destroyed model's matrix stays on the shared materials";
    // The next update binds the second model's matrix again, so the null lasts only until then.
    second->Update(0.5f, 0.0f, 1.0f);
    EXPECT_TRUE(all(secondPod, secondPod.GetTextureTransform()));
}

TEST_F(ModelKinds, TheKindsDoNotRebuildTheirShadowsOnEveryMove)
{
    // Lit along z, the square's far cap lies 100 units along z in model space; a rebuild after a
    // quarter turn about y would put it along x.
    test_models::CShadowLight light;
    // Has to be there before the car is loaded, as the car gets its shadow volume while loading.
    Write("car_shad.dff", {SPart{}});
    auto car = Car();
    ASSERT_NE(car->GetShadowVolume(), nullptr);
    EXPECT_FALSE(car->GetShadowVolume()->IsRebuildOnMove());
    const float half = std::sqrt(0.5f);
    // A quarter turn about y, the move that would shift the far cap from z to x if the silhouette
    // were rebuilt.
    car->SetRotation(ox::Quaternion{0.0f, half, 0.0f, half});
    ASSERT_NE(car->GetShadowVolume()->GetSilhouette(), nullptr);
    // Vertex 3 belongs to the far cap. Its z is still 100, so the silhouette is the one built
    // before the turn.
    EXPECT_NEAR(car->GetShadowVolume()->GetSilhouette()->GetVertices()[3].z, 100.0f, 1e-3f);
}

}  // namespace

}  // namespace gd
