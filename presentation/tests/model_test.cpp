// Model sets and models on the null device: the manager's cache and its variants, collision meshes,
// parts registered by component id, levels of detail, world membership, children, moves and the
// shadow volume's flags, and what a destroyed model leaves behind.

#include "presentation/models/model.h"

#include "base/config_calls.h"
#include "engine/core/frame.h"
#include "engine/world/atomic_group.h"
#include "engine/world/world_membership.h"
#include "platform/win32/tests/fatal_error_test_sink.h"
#include "presentation/effects/shadow_volume.h"
#include "presentation/models/frame_rotation.h"
#include "presentation/tests/model_test_fixture.h"
#include "presentation/tests/shadow_light_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace gd {

namespace {

using test_models::SPart;

// Remembers what the load told the component hook.
class CRecordingModel : public CModel {
public:
    // Keeps the pairs in the order of the calls, so a test can check the order of the walk as well
    // as the ids. The base class's hook is not called from here.
    void OnComponent(ox::Atomic* atomic, std::int32_t componentId) override { told.emplace_back(componentId, atomic); }
    std::vector<std::pair<std::int32_t, ox::Atomic*>> told;
};

// Uses EXPECT because the ASSERT macros need a function returning void; a failed load is therefore
// reported and the model still returned. It builds a plain CModel, so tests that need the
// component hook make their own CRecordingModel instead.
std::unique_ptr<CModel> LoadModel(const std::string& name)
{
    auto model = std::make_unique<CModel>();
    EXPECT_TRUE(model->Load(name));
    return model;
}

// Answers "volumeShadows" with the value set here; no other option exists.
struct SShadowOption {
    // Static, so the lambda below can read it without capturing anything. It outlives each test
    // for the same reason, and a test that switches it off has to switch it on again before it
    // ends.
    static inline bool on = true;
    // Starts from the default table and replaces the bool getter alone. The table is returned by
    // value, while SetConfigCalls takes an address, so the caller has to keep its copy alive for
    // as long as it is installed.
    static SConfigCalls Calls()
    {
        SConfigCalls calls = DefaultConfigCalls();
        calls.getElementBool = [](const std::string& name, bool& out) {
            if (name != "volumeShadows") {
                // An unknown name returns false and leaves out as the caller set it.
                return false;
            }
            out = on;
            return true;
        };
        return calls;
    }
};

TEST(ModelNames, SuffixesGoBeforeTheLastDotOrAtTheEndOfANameWithout)
{
    // With two dots the suffix goes before the last one: tank.v2.dff becomes tank.v2_col.dff, not
    // tank_col.v2.dff. In .dff the dot is the first character, so the suffix itself becomes the
    // whole stem.
    const std::pair<const char*, const char*> cases[] = {
        {"tank.dff", "tank_col.dff"},
        {"data/models/tank.v2.dff", "data/models/tank.v2_col.dff"},
        {"tank", "tank_col"},
        {".dff", "_col.dff"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(InsertNameSuffix(name, "_col"), expected) << name;
    }
}

TEST_F(ModelTest, ASetIsReadOnceAndNamesThatDifferInCaseAreTwoSets)
{
    Write("tank.dff", {SPart{}});
    CModelManager& manager = GetModelManager();
    SModelSet* first = manager.AddModel("tank.dff");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->pAtomicGroup, nullptr);
    // With the file gone, a second AddModel can give back the same pointer only from the cache.
    std::filesystem::remove("tank.dff");
    EXPECT_EQ(manager.AddModel("tank.dff"), first) << "the file was read again";

    // The file has to exist again for the upper-case name to load. Where the file system ignores
    // case both names reach this one file, so the two sets come from the cache comparing names
    // exactly as they are given.
    Write("tank.dff", {SPart{}});
    SModelSet* upper = manager.AddModel("TANK.dff");
    EXPECT_NE(upper, first);
    EXPECT_EQ(manager.GetSetCount(), 2u);
    // The set pointers taken above are not used after this call, which empties the cache.
    manager.ReleaseAll();
    EXPECT_EQ(manager.GetSetCount(), 0u);
}

TEST_F(ModelTest, VariantFilesFillTheSetAndMissingOnesLeaveItsFieldsEmpty)
{
    // The truck has every variant but _lod2, and the drone has none. This shows that each field is
    // filled on its own and that a missing variant, unlike a missing main file, does not stop the
    // load.
    Write("truck.dff", {SPart{}});
    Write("truck_lod1.dff", {SPart{}});
    Write("truck_shad.dff", {SPart{}});
    Write("truck_col.dff", {SPart{}});
    Write("drone.dff", {SPart{}});
    const SModelSet* truck = GetModelManager().AddModel("truck.dff");
    EXPECT_NE(truck->pFirstLodGroup, nullptr);
    EXPECT_EQ(truck->pSecondLodGroup, nullptr);
    EXPECT_NE(truck->pShadowGroup, nullptr);
    EXPECT_NE(truck->pCollisionMesh, nullptr);
    const SModelSet* drone = GetModelManager().AddModel("drone.dff");
    EXPECT_EQ(drone->pFirstLodGroup, nullptr);
    EXPECT_EQ(drone->pShadowGroup, nullptr);
    EXPECT_EQ(drone->pCollisionMesh, nullptr);
}

TEST_F(ModelTest, WithShadowsOffNoShadowIsLoadedAndLoadedSetsKeepTheirs)
{
    // Installed by address below, so this local has to stay alive until the table is taken out
    // again at the end of the test.
    const SConfigCalls calls = SShadowOption::Calls();
    SetConfigCalls(&calls);
    for (const char* name : {"a.dff", "b.dff"}) {
        Write(name, {SPart{}});
        Write(InsertNameSuffix(name, "_shad"), {SPart{}});
    }
    SShadowOption::on = true;
    const SModelSet* a = GetModelManager().AddModel("a.dff");
    // Switched off between the two loads: a.dff was read with shadows on and b.dff is read with
    // them off, although both have a _shad file on disk.
    SShadowOption::on = false;
    const SModelSet* b = GetModelManager().AddModel("b.dff");
    EXPECT_EQ(b->pShadowGroup, nullptr);
    // The option counts when a set is first read. Asking for a.dff again finds the cached set,
    // whose shadow group is still there.
    EXPECT_NE(GetModelManager().AddModel("a.dff")->pShadowGroup, nullptr);
    EXPECT_EQ(GetModelManager().AddModel("a.dff"), a);
    EXPECT_EQ(LoadModel("b.dff")->GetShadowVolume(), nullptr);
    SShadowOption::on = true;
    // Takes out the pointer to the local table before that table goes out of scope.
    SetConfigCalls(nullptr);
}

TEST_F(ModelTest, AMissingModelFileEndsTheProgram)
{
    // Turns the fatal error into an exception, so the test can look at the message and the exit
    // code instead of ending with the program.
    win32::testing::ScopedThrowingSink sink;
    ::testing::internal::CaptureStderr();
    CModel model;
    try {
        model.Load("missing.dff");
        // Reached only if Load returns, which would mean that the missing file was not treated as
        // fatal.
        ADD_FAILURE() << "the load went on";
    } catch (const win32::testing::FatalErrorRaised& raised) {
        EXPECT_STREQ(raised.what(), "Could not load model at missing.dff");
        EXPECT_EQ(raised.exitCode, 1);
    }
    ::testing::internal::GetCapturedStderr();
}

TEST_F(ModelTest, TheCollisionMeshIsTheFirstAtomicsWithItsBoxExtentsAndRadius)
{
    // The main file's part has no say in the mesh. The numbers below come from hut_col.dff, whose
    // first part reaches 1.5 and whose second reaches 4 around (9, 9, 9); a box made of both, or
    // of the second, would fail them.
    Write("hut.dff", {SPart{}});
    // The file's group walks its atomics in the written order.
    Write("hut_col.dff", {SPart{1, Vec3(), 1.0f, 1.5f}, SPart{0, Vec3(9, 9, 9), 1.0f, 4.0f}});
    const std::unique_ptr<CModel> model = LoadModel("hut.dff");
    const CCollisionMesh* mesh = model->GetCollisionMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, 4u);
    ASSERT_EQ(mesh->vertices.size(), 4u);
    EXPECT_EQ(mesh->triangleCount, 4u);
    ASSERT_EQ(mesh->triangles.size(), 4u);
    EXPECT_EQ(mesh->triangles[1], (std::array<std::int32_t, 3>{2, 1, 3}));
    EXPECT_EQ(mesh->vertices[3][0], 1.5f);
    EXPECT_EQ(mesh->boxMaximum.x, 1.5f);
    EXPECT_EQ(mesh->boxMinimum.y, -1.5f);
    // The extents are the full size of the box: from -1.5 to 1.5 is 3 in x and y, and the flat
    // square gives 0 in z. The mesh keeps half of that, 1.5.
    const Vec3 extents = model->GetBoxExtents();
    EXPECT_EQ(extents.x, 3.0f);
    EXPECT_EQ(extents.y, 3.0f);
    EXPECT_EQ(extents.z, 0.0f);
    EXPECT_EQ(mesh->halfExtents.x, 1.5f);
    // The distance from the centre to a corner: the root of 1.5 squared plus 1.5 squared, about
    // 2.12.
    EXPECT_FLOAT_EQ(mesh->radius, 1.5f * std::sqrt(2.0f));
    EXPECT_TRUE(mesh->centre.IsZero());
}

TEST_F(ModelTest, AModelWithoutACollisionMeshHasNoExtents)
{
    Write("bush.dff", {SPart{}});
    const std::unique_ptr<CModel> model = LoadModel("bush.dff");
    EXPECT_EQ(model->GetCollisionMesh(), nullptr);
    EXPECT_TRUE(model->GetBoxExtents().IsZero());
    // A model that was never loaded gives zero extents too, so callers may ask before the load.
    EXPECT_TRUE(CModel().GetBoxExtents().IsZero());
}

TEST_F(ModelTest, ASingleAtomicWithoutAnIdIsPartZeroAndTheHookIsToldMinusOne)
{
    Write("rock.dff", {SPart{}});
    CRecordingModel model;
    ASSERT_TRUE(model.Load("rock.dff"));
    ASSERT_EQ(model.GetComponents().size(), 1u);
    EXPECT_EQ(model.GetComponents()[0].first, 0);
    ASSERT_EQ(model.told.size(), 1u);
    // The two records differ on purpose: the component list files the lone atomic under 0, while
    // the hook gets the missing id as it was, so an override can tell this case from a real part
    // 0.
    EXPECT_EQ(model.told[0].first, kNoComponentId);
    EXPECT_EQ(model.told[0].second, model.GetComponentAtomic(0));
    EXPECT_EQ(model.GetComponentAtomic(1), nullptr);
}

TEST_F(ModelTest, PartsRegisterByIdUntilTheFirstAtomicWithoutOne)
{
    // The clone a model is made of walks its atomics in the reverse of the written order: ids 4 and 7,
    // then the one without an id, then 2.
    Write("tower.dff", {SPart{2, Vec3(0, 50, 0), 1.0f}, SPart{kNoComponentId, Vec3(0, 20, 0), 1.0f},
                        SPart{7, Vec3(0, 5, 0), 1.0f}, SPart{4, Vec3(), 2.0f}});
    CRecordingModel model;
    ASSERT_TRUE(model.Load("tower.dff"));
    std::vector<std::int32_t> ids;
    for (const auto& [id, atomic] : model.GetComponents()) {
        ids.push_back(id);
    }
    // Registration stops at the atomic without an id, so 2 is left out although it has a valid id
    // of its own. The position of such an atomic in the file therefore decides which parts can be
    // found.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{4, 7}));
    // With several parts the hook hears of the registered ones alone; the atomic without an id is
    // not reported, unlike the single one in the test before.
    ASSERT_EQ(model.told.size(), 2u);
    EXPECT_EQ(model.told[1].first, 7);
    EXPECT_EQ(model.GetComponentAtomic(2), nullptr);
    // The part 20 units up counts, the one 50 up does not: 20 + 1.
    EXPECT_FLOAT_EQ(model.GetRadius(), 21.0f);
}

TEST_F(ModelTest, LevelsOfDetailSwitchAtFiveAndTenRadiiAndNeverNearerThanOneHundred)
{
    struct Case {
        float radius;
        float first;
        float second;
    };
    // Radius 10 would switch at 5 * 10 = 50 and 10 * 10 = 100, but is held at the least distances,
    // 100 and 200. Radius 30 is past them and switches at 150 and 300.
    const Case cases[] = {{10.0f, 100.0f, 200.0f}, {30.0f, 150.0f, 300.0f}};
    for (const Case& c : cases) {
        // Each radius gets its own file name, since a reused name would return the set already in
        // the cache.
        const std::string name = "r" + std::to_string(static_cast<int>(c.radius)) + ".dff";
        for (const char* suffix : {"", "_lod1", "_lod2"}) {
            Write(InsertNameSuffix(name, suffix), {SPart{0, Vec3(), c.radius}});
        }
        const std::unique_ptr<CModel> model = LoadModel(name);
        EXPECT_EQ(model->GetRadius(), c.radius);
        EXPECT_EQ(model->GetFirstLodDistanceSquared(), c.first * c.first);
        EXPECT_EQ(model->GetSecondLodDistanceSquared(), c.second * c.second);
        ASSERT_TRUE(model->AddToWorld());
        // A level begins exactly at its distance: for radius 10, 99 shows level 0 and 100 shows
        // level 1. The last step goes from level 2 straight back to 0, so levels need not be
        // passed one by one.
        const std::pair<float, int> steps[] = {{c.first - 1, 0}, {c.first, 1},      {c.second - 1, 1},
                                               {c.second, 2},    {c.second * 9, 2}, {0, 0}};
        for (const auto& [distance, level] : steps) {
            // The update takes the squared distance, which matches the squared thresholds checked
            // above.
            model->UpdateLod(distance * distance);
            EXPECT_EQ(model->GetCurrentLod(), level) << c.radius << " at " << distance;
            EXPECT_EQ(ox::AtomicGroupGetWorld(model->GetLodGroup(level)), m_world);
            // Changing level swaps groups rather than adding one. The model is destroyed at the
            // end of each round, so the count starts from nothing for the second radius.
            EXPECT_EQ(GroupsInWorld(), 1);
        }
    }
}

TEST_F(ModelTest, ASecondLevelWithoutAFirstIsNeverShownAndAFirstAloneStaysBeyondTheSecondDistance)
{
    Write("only2.dff", {SPart{0}});
    Write("only2_lod2.dff", {SPart{0}});
    Write("only1.dff", {SPart{0}});
    Write("only1_lod1.dff", {SPart{0}});
    const std::unique_ptr<CModel> only2 = LoadModel("only2.dff");
    const std::unique_ptr<CModel> only1 = LoadModel("only1.dff");
    // The _lod2 file exists, yet the model has no group for it because level 1 is missing.
    EXPECT_EQ(only2->GetLodGroup(2), nullptr);
    ASSERT_TRUE(only2->AddToWorld());
    ASSERT_TRUE(only1->AddToWorld());
    for (CModel* model : {only2.get(), only1.get()}) {
        // A squared distance, so 1000 units.
        model->UpdateLod(1.0e6f);
    }
    EXPECT_EQ(only2->GetCurrentLod(), 0);
    EXPECT_EQ(only1->GetCurrentLod(), 1);
}

TEST_F(ModelTest, LowerLevelsHangOnTheLevelZeroPartsOfTheSameId)
{
    Write("car.dff", {SPart{1, Vec3(2, 0, 0)}, SPart{0}});
    // The position (5, 5, 5) differs from the level zero part's (2, 0, 0) on purpose: the lower
    // atomic must take over the level zero frame, so its own offset has no effect.
    Write("car_lod1.dff", {SPart{1, Vec3(5, 5, 5)}, SPart{0}});
    const std::unique_ptr<CModel> model = LoadModel("car.dff");
    ox::AtomicGroup* lod = model->GetLodGroup(1);
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(ox::AtomicGroupGetFrame(lod), model->GetFrame());
    std::vector<ox::Frame*> frames;
    // The callback captures nothing and gets the vector through the data pointer. The walk gives
    // part 0 before part 1, the reverse of the written order.
    ox::AtomicGroupForAllAtomics(
        lod,
        [](ox::Atomic* atomic, void* data) {
            static_cast<std::vector<ox::Frame*>*>(data)->push_back(ox::AtomicGetFrame(atomic));
            return atomic;
        },
        &frames);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], ox::AtomicGetFrame(model->GetComponentAtomic(0)));
    EXPECT_EQ(frames[1], ox::AtomicGetFrame(model->GetComponentAtomic(1)));
}

TEST_F(ModelTest, AModelAddedAgainShowsLevelZeroUntilTheNextUpdate)
{
    Write("hill.dff", {SPart{0}});
    Write("hill_lod1.dff", {SPart{0}});
    const std::unique_ptr<CModel> model = LoadModel("hill.dff");
    model->UpdateLod(1.0e6f);
    EXPECT_EQ(model->GetCurrentLod(), 0) << "a model out of the world keeps its level";
    ASSERT_TRUE(model->AddToWorld());
    model->UpdateLod(1.0e6f);
    ASSERT_EQ(model->GetCurrentLod(), 1);
    // Taken out while level 1 is showing, so the add that follows has to go back to level 0 and
    // must not leave the level 1 group in the world as well.
    model->RemoveFromWorld();
    EXPECT_FALSE(model->IsInWorld());
    EXPECT_EQ(GroupsInWorld(), 0);
    ASSERT_TRUE(model->AddToWorld());
    EXPECT_EQ(model->GetCurrentLod(), 0);
    EXPECT_EQ(ox::AtomicGroupGetWorld(model->GetLodGroup(0)), m_world);
    EXPECT_EQ(ox::AtomicGroupGetWorld(model->GetLodGroup(1)), nullptr);
    ASSERT_TRUE(model->AddToWorld());
    EXPECT_EQ(GroupsInWorld(), 1) << "a second add adds nothing";
}

TEST_F(ModelTest, WithoutAnEngineWorldAModelCannotJoinOne)
{
    Write("ghost.dff", {SPart{}});
    const std::unique_ptr<CModel> model = LoadModel("ghost.dff");
    // Cleared after the load, so the failure comes from joining the world and not from loading.
    GetModelManager().SetEngineWorld(nullptr);
    EXPECT_FALSE(model->AddToWorld());
    EXPECT_FALSE(model->IsInWorld());
    EXPECT_FALSE(CModel().AddToWorld());
}

TEST_F(ModelTest, ChildrenHangOnTheNamedPartAndFollowIntoTheWorldOnlyWithTheirFlag)
{
    Write("tank.dff", {SPart{3, Vec3(0, 2, 0)}, SPart{0}});
    Write("gun.dff", {SPart{}});
    const std::unique_ptr<CModel> tank = LoadModel("tank.dff");
    const std::unique_ptr<CModel> follower = LoadModel("gun.dff");
    const std::unique_ptr<CModel> stayer = LoadModel("gun.dff");
    const std::unique_ptr<CModel> stranger = LoadModel("gun.dff");
    // Moved before the children are attached, because they are placed by world position. Part 3
    // now stands at (10, 2, 0).
    tank->SetPosition(Vec3(10, 0, 0));

    // The tank has no part 9. The failed attach leaves the child as it was, with no parent and its
    // frame still its own root.
    EXPECT_FALSE(tank->AttachChildToFrame(stranger.get(), 9, Vec3(), Vec3(), true));
    EXPECT_EQ(stranger->GetParent(), nullptr);
    EXPECT_TRUE(ox::FrameGetRoot(stranger->GetFrame()) == stranger->GetFrame());

    // The position is in world space, so the offset from part 3 becomes (1, 0, 1). The angles are
    // in degrees.
    ASSERT_TRUE(tank->AttachChildToFrame(follower.get(), 3, Vec3(11, 2, 1), Vec3(0, 90, 0), true));
    ASSERT_TRUE(tank->AttachChildToFrame(stayer.get(), 3, Vec3(10, 2, 0), Vec3(), false));
    EXPECT_EQ(follower->GetParent(), tank.get());
    EXPECT_EQ(tank->GetChildren(), (std::vector<CModel*>{follower.get(), stayer.get()}));
    // The child sits at the given world position, turned a quarter about y.
    const Vec3 placed = follower->GetPosition();
    EXPECT_NEAR(placed.x, 11.0f, 1e-5f);
    EXPECT_NEAR(placed.y, 2.0f, 1e-5f);
    EXPECT_NEAR(placed.z, 1.0f, 1e-5f);
    const ox::Matrix* turned = ox::FrameGetWorldMatrix(follower->GetFrame());
    EXPECT_NEAR(std::fabs(turned->at.x), 1.0f, 1e-5f);
    // It moves with the tank.
    tank->SetPosition(Vec3(20, 0, 0));
    // The offset of 1 in x is kept: 20 + 1 = 21.
    EXPECT_NEAR(follower->GetPosition().x, 21.0f, 1e-5f);

    ASSERT_TRUE(tank->AddToWorld());
    EXPECT_TRUE(follower->IsInWorld());
    EXPECT_FALSE(stayer->IsInWorld());
    // Two groups, the tank's and the follower's; the stayer is attached but was given no flag.
    EXPECT_EQ(GroupsInWorld(), 2);
    tank->RemoveFromWorld();
    EXPECT_FALSE(follower->IsInWorld());
    EXPECT_EQ(GroupsInWorld(), 0);

    ASSERT_TRUE(tank->AddToWorld());
    EXPECT_FALSE(tank->DetachChild(stranger.get()));
    // Detaching takes the child out of the world although the tank stays in it, and makes the
    // child's frame a root again.
    EXPECT_TRUE(tank->DetachChild(follower.get()));
    EXPECT_FALSE(follower->IsInWorld());
    EXPECT_EQ(follower->GetParent(), nullptr);
    EXPECT_EQ(ox::FrameGetRoot(follower->GetFrame()), follower->GetFrame());
    EXPECT_EQ(tank->GetChildren(), std::vector<CModel*>{stayer.get()});
}

TEST_F(ModelTest, ADestroyedModelLeavesNothingInTheEngineWorld)
{
    Write("base.dff", {SPart{1, Vec3(0, 3, 0)}, SPart{0}});
    Write("base_lod1.dff", {SPart{1}, SPart{0}});
    Write("base_lod2.dff", {SPart{0}});
    Write("base_shad.dff", {SPart{}});
    Write("flag.dff", {SPart{}});
    // Both sets are cached before the count is taken. They outlive the models, so loading them
    // later would make the final count differ from this one.
    GetModelManager().AddModel("base.dff");
    GetModelManager().AddModel("flag.dff");
    const ox::test::LiveObjects before = ox::test::CountLiveObjects();
    // Declared outside the block so that it outlives its parent. The other child is declared after
    // the base and so destroyed before it, which covers both orders of destruction.
    auto flag = LoadModel("flag.dff");
    {
        const std::unique_ptr<CModel> base = LoadModel("base.dff");
        const std::unique_ptr<CModel> child = LoadModel("flag.dff");
        ASSERT_TRUE(base->AttachChildToFrame(child.get(), 1, Vec3(), Vec3(), true));
        ASSERT_TRUE(base->AttachChildToFrame(flag.get(), 1, Vec3(), Vec3(), true));
        ASSERT_TRUE(base->AddToWorld());
        base->UpdateLod(1.0e9f);
        ASSERT_EQ(base->GetCurrentLod(), 2);
        // One group each for the base, the child and the flag: the base's level 2 group stands in
        // for its level 0 group, and the children stay in the world.
        EXPECT_EQ(GroupsInWorld(), 3);
    }
    EXPECT_EQ(GroupsInWorld(), 0);
    EXPECT_EQ(flag->GetParent(), nullptr);
    EXPECT_EQ(ox::FrameGetRoot(flag->GetFrame()), flag->GetFrame());
    // Released before the count, or its own objects would still be in it.
    flag.reset();
    EXPECT_EQ(ox::test::CountLiveObjects(), before);
}

TEST_F(ModelTest, MovesSetTheFrameAndRebuildTheShadowOfAPlainModelOnly)
{
    // The square lies in the model's xy plane with both windings: lit along z, one winding faces the
    // light (two caps and four rim edges: 36 vertices), its far cap 100 units along the light in
    // model space.
    test_models::CShadowLight light;
    Write("pole.dff", {SPart{}});
    Write("pole_shad.dff", {SPart{}});
    const std::unique_ptr<CModel> model = LoadModel("pole.dff");
    CShadowVolume* shadow = model->GetShadowVolume();
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->IsRebuildOnMove());
    ASSERT_NE(shadow->GetSilhouette(), nullptr);
    // Each cap is 2 triangles, and each of the four rim edges gives 2 more: 2 * 2 + 4 * 2 = 12
    // triangles, or 36 vertices.
    EXPECT_EQ(shadow->GetSilhouette()->GetVertexCount(), 36);
    EXPECT_NEAR(shadow->GetSilhouette()->GetVertices()[3].z, 100.0f, 1e-3f);
    ASSERT_NE(shadow->GetAtomic(), nullptr);
    EXPECT_EQ(ox::AtomicGetFrame(shadow->GetAtomic()), model->GetFrame());

    // A quarter turn about y.
    const float half = std::sqrt(0.5f);
    // For a quarter turn the sine and cosine of the half angle, 45 degrees, are both about 0.7071;
    // they go in y and w.
    const ox::Quaternion quarter{0.0f, half, 0.0f, half};
    model->SetPositionAndRotation(Vec3(1, 2, 3), quarter);
    const ox::Immediate3DVertex* turned = shadow->GetSilhouette()->GetVertices();
    // The light stays fixed in the world, so after the turn it runs along the model's x axis and
    // the length of the volume shows in x instead of z. The absolute value accepts either
    // direction.
    EXPECT_NEAR(std::fabs(turned[3].x - turned[0].x), 99.9f, 1e-2f) << "a move rebuilds";
    model->SetPosition(Vec3(4, 5, 6));
    // Sets the turn rather than adding to it: two quarter turns added up would read y = 1 and w =
    // 0. The position set just before is kept.
    model->SetRotation(quarter);
    const Vec3 position = model->GetPosition();
    EXPECT_EQ(position.x, 4.0f);
    EXPECT_EQ(position.z, 6.0f);
    const ox::Quaternion rotation = model->GetRotation();
    EXPECT_NEAR(rotation.y, half, 1e-4f);
    EXPECT_NEAR(rotation.w, half, 1e-4f);
    const ox::Matrix* world = ox::FrameGetWorldMatrix(model->GetFrame());
    EXPECT_NEAR(world->right.z, -1.0f, 1e-5f);
    EXPECT_NEAR(world->at.x, 1.0f, 1e-5f);

    model->SetShadowState(true);
    EXPECT_TRUE(shadow->IsAlwaysRebuild());
    // The view is far behind the camera: only a volume that is not view-tested stays visible.
    model->UpdateShadow(Vec3(4, 5, 1000), Vec3(0, 0, 1));
    EXPECT_TRUE(shadow->IsVisible()) << "a model out of the world is not updated";
    ASSERT_TRUE(model->AddToWorld());
    model->UpdateShadow(Vec3(4, 5, 1000), Vec3(0, 0, 1));
    EXPECT_FALSE(shadow->IsVisible()) << "a model moved on every move is only view-tested";
}

TEST_F(ModelTest, ScalingGoesBeforeTheModelsTransform)
{
    Write("box.dff", {SPart{}});
    const std::unique_ptr<CModel> model = LoadModel("box.dff");
    model->SetPosition(Vec3(1, 0, 0));
    // Set after the position, to show that the order of the calls does not matter: scaling applied
    // after the transform would move the model from x = 1 to x = 2.
    model->SetScale(Vec3(2, 3, 4));
    const ox::Matrix* world = ox::FrameGetWorldMatrix(model->GetFrame());
    EXPECT_EQ(world->right.x, 2.0f);
    EXPECT_EQ(world->at.z, 4.0f);
    EXPECT_EQ(world->pos.x, 1.0f) << "the position is not scaled";
}

}  // namespace

}  // namespace gd
