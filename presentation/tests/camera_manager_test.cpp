/*
 * Checks the life of the engine camera that views share and the way the manager chooses its
 * current view. Views of one engine world hold references to one camera, which goes when the last
 * of them releases it. The manager keeps its views in the order they were added, and at most one
 * is current; adding, selecting, walking and removing change which. The tests build a list of
 * views, act on it directly or by message, then compare the current view, the debug text flags and
 * the count of live cameras.
 */
#include "base/message.h"
#include "engine/core/raster.h"
#include "platform/d3d9/null/null_device.h"
#include "presentation/tests/camera_test_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gd::testing {
namespace {

using CameraCache = CameraTest;
using CameraManager = CameraTest;

TEST_F(CameraCache, ViewsOfOneWorldShareOneCameraThatOnlyTheLastReleaseDestroys)
{
    CEntity car;
    Target(car, Vec3(1.0f, 2.0f, 3.0f));
    m_cameras.AddView(Vec3(5.0f, 6.0f, 7.0f));
    m_cameras.AddVehicleView(&car);
    const std::vector<CCameraEntity*>& views = m_cameras.GetViews();
    ASSERT_EQ(views.size(), 2u);
    // Kept apart from the view, because the view's own pointer is cleared on release while the
    // camera lives on.
    ox::Camera* camera = views[0]->pCamera;
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(views[1]->pCamera, camera);
    EXPECT_EQ(views[1]->pWorld, m_engineWorld);
    EXPECT_EQ(ox::test::CountLiveObjects().cameras, 1);

    // Made for the configured screen, with the default clip planes, fog plane 10 and a 4:3 window.
    EXPECT_EQ(camera->frameBuffer->width, kScreenWidth);
    EXPECT_EQ(camera->frameBuffer->height, kScreenHeight);
    EXPECT_FLOAT_EQ(camera->nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(camera->farPlane, 1000.0f);
    EXPECT_FLOAT_EQ(camera->fogPlane, 10.0f);
    // The window's height follows from its width: 0.5 x 3 / 4 = 0.375.
    EXPECT_FLOAT_EQ(camera->viewWindow.x, 0.5f);
    EXPECT_FLOAT_EQ(camera->viewWindow.y, 0.375f);

    EXPECT_EQ(views[0]->iMode, CCameraEntity::kModePlaced);
    EXPECT_EQ(views[1]->iMode, CCameraEntity::kModeFollowing);
    EXPECT_FLOAT_EQ(views[1]->vPosition.z, 3.0f) << "a following view starts at its vehicle";
    EXPECT_TRUE(views[1]->bDebugText);

    views[0]->ReleaseCamera();
    // The second release must not give up the other view's reference. If it did, the count would
    // fall to 0 while views[1] still points at the camera.
    views[0]->ReleaseCamera();
    EXPECT_EQ(views[0]->pCamera, nullptr);
    EXPECT_EQ(views[0]->pWorld, nullptr);
    EXPECT_EQ(ox::test::CountLiveObjects().cameras, 1) << "a view gives up its reference once";
    // Clearing releases the remaining view, the last holder, so the camera goes with it.
    m_cameras.Clear();
    EXPECT_EQ(ox::test::CountLiveObjects().cameras, 0);
    EXPECT_TRUE(m_cameras.GetViews().empty());
    EXPECT_EQ(m_cameras.GetCurrentView(), nullptr);

    m_cameras.AddView(Vec3());
    EXPECT_EQ(ox::test::CountLiveObjects().cameras, 1) << "a world without views gets a new camera";
}

TEST_F(CameraCache, ConfiguredClipPlanesAreTaken)
{
    // Set before the view is added, because the clip planes are read when the camera is made.
    SCameraOptions::reals = {{"nearClip", 0.5f}, {"farClip", 300.0f}};
    m_cameras.AddView(Vec3());
    // The first view of an empty manager becomes current, so its camera can be asked for without
    // selecting it.
    const ox::Camera* camera = m_cameras.GetViewCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(camera->farPlane, 300.0f);
}

TEST_F(CameraCache, AViewThatGetsNoCameraKeepsItsPlaceAndModeAndItsUpdatesDoNothing)
{
    CEntity car;
    Target(car);
    struct Case {
        const char* name;
        bool noWorld;
    } cases[] = {{"no depth raster for the camera", false}, {"no engine world", true}};
    // A failed creation must leave the view as new: no camera, no world, kModeNew and a zero
    // position, although (1, 2, 3) was asked for.
    for (const Case& c : cases) {
        m_world.pEngineWorld = c.noWorld ? nullptr : m_engineWorld;
        if (!c.noWorld) {
            // A screen other than the window's own needs a depth surface of its own.
            SCameraOptions::integers["screenWidth"] = kScreenWidth / 2;
            // Makes the creation of the depth surface fail, so that the camera cannot be
            // completed; the count below shows that no half-made camera is left over.
            ox::test::Null().FailNextCalls("CreateDepthStencilSurface", E_OUTOFMEMORY);
        }
        CCameraEntity view;
        view.CreateCamera(m_world.pEngineWorld, Vec3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(view.pCamera, nullptr) << c.name;
        EXPECT_EQ(view.pWorld, nullptr) << c.name;
        EXPECT_EQ(view.iMode, CCameraEntity::kModeNew) << c.name;
        EXPECT_TRUE(view.vPosition.IsZero()) << c.name;
        // With a live target set, the missing camera is the only reason left for Update to do
        // nothing.
        view.pTarget = &car;
        view.Update(0.1f);
        EXPECT_TRUE(view.vPosition.IsZero()) << c.name;
        // Releasing a view that never got a camera is allowed and changes nothing.
        view.ReleaseCamera();
        EXPECT_EQ(ox::test::CountLiveObjects().cameras, 0) << c.name;
    }
    EXPECT_TRUE(ListenerCalls().empty());
}

TEST_F(CameraCache, ReleaseMessagesReleaseAndNamesAreKept)
{
    CCameraEntity view;
    for (const int id : {kMsgReleaseCamera, kMsgShutdown}) {
        // The second round uses the same view again, so a released view can be given a new camera.
        view.CreateCamera(m_engineWorld, Vec3());
        EXPECT_TRUE(view.SendSimpleMessage(id)) << id;
        EXPECT_EQ(view.pCamera, nullptr) << id;
        EXPECT_EQ(ox::test::CountLiveObjects().cameras, 0) << id;
    }
    const SMessageArg name = SMessageArg::InitText("Chase");
    EXPECT_TRUE(view.SendSimpleMessage(kMsgSetName, &name));
    EXPECT_EQ(view.GetNameRef(), "Chase");
    // The view does not take the update message itself; the manager does, and passes the time on
    // to its current view.
    EXPECT_FALSE(view.SendSimpleMessage(kMsgUpdate));
}

TEST_F(CameraManager, AddingViewsKeepsTheCurrentViewAndTheFirstOfAnEmptyManagerBecomesCurrent)
{
    CEntity car;
    Target(car);
    m_cameras.AddView(Vec3());
    // Remembered here to show that the two views added next do not take its place.
    CCameraEntity* first = m_cameras.GetCurrentView();
    ASSERT_NE(first, nullptr);
    m_cameras.AddVehicleView(&car);
    m_cameras.AddKorvathView(&car);
    EXPECT_EQ(m_cameras.GetCurrentView(), first);
    ASSERT_EQ(m_cameras.GetViews().size(), 3u);
    // Views stay in the order they were added, so the tank's view is at index 2.
    const CCameraEntity& korvath = *m_cameras.GetViews()[2];
    EXPECT_EQ(korvath.pTarget, &car);
    EXPECT_EQ(korvath.pFollowedVehicle, nullptr) << "the tank's view has no followed vehicle";
    EXPECT_FALSE(korvath.bDebugText);
    EXPECT_EQ(m_cameras.GetViews()[1]->pFollowedVehicle, &car);
}

// What a view in a walk case follows: nothing, a live target or a dead one. Only kLive can be
// picked by a walk.
enum EViewKind {
    kPlaced,
    kLive,
    kDead
};

// One list of views with a starting point and a direction. Both indexes count positions in the
// list, and a current view must have a target, because the test selects it by its entity.
struct SWalkCase {
    const char* name;
    std::vector<EViewKind> views;  // in list order; a placed view has no target
    int current;                   // -1: no current view
    bool forward;
    int expected;  // the view that becomes current; -1: nothing changes
};

TEST_F(CameraManager, SelectionWalksVisitEachOtherViewOnceInOrderAndPickTheFirstLiveTarget)
{
    // In the second case the walk goes from 3 round to 0, which is placed and skipped, and stops
    // at 1. Without a current view, next tries 1 first and 0 last, so {kLive, kDead} ends at 0.
    const SWalkCase cases[] = {
        {"next skips a dead target", {kLive, kDead, kLive}, 0, true, 2},
        {"next wraps and skips a placed view", {kPlaced, kLive, kDead, kLive}, 3, true, 1},
        {"previous wraps and skips a placed view", {kPlaced, kLive, kDead, kLive}, 1, false, 3},
        {"previous skips a dead target", {kLive, kDead, kLive}, 2, false, 0},
        {"without a current view next starts after the first", {kLive, kLive}, -1, true, 1},
        {"without a current view next visits the first last", {kLive, kDead}, -1, true, 0},
        {"without a current view previous starts at the last", {kLive, kLive}, -1, false, 1},
        {"without a current view previous visits every view", {kLive, kDead}, -1, false, 0},
        {"no other live target", {kLive, kDead}, 0, true, -1},
        {"no other live target backward", {kLive, kPlaced, kDead}, 0, false, -1},
        {"one view", {kLive}, 0, true, -1},
    };
    for (const SWalkCase& c : cases) {
        m_cameras.Clear();
        m_world.targets.clear();
        // Sized once and not grown, because views and targets hold the addresses of its elements.
        // The extra last entity serves the cases that have no current view.
        std::vector<CEntity> entities(c.views.size() + 1);
        for (std::size_t i = 0; i < c.views.size(); ++i) {
            if (c.views[i] == kPlaced) {
                m_cameras.AddView(Vec3());
                continue;
            }
            Target(entities[i]).bAlive = c.views[i] == kLive;
            m_cameras.AddVehicleView(&entities[i]);
        }
        // A copy, taken before the extra view is added, so that the indexes in the table still fit
        // while the manager's own list changes.
        const std::vector<CCameraEntity*> views = m_cameras.GetViews();
        if (c.current < 0) {
            // The current view's entity goes, and the manager has no current view.
            Target(entities.back());
            m_cameras.AddVehicleView(&entities.back());
            // Selecting the extra view and then removing it is how the test gets a filled list
            // without a current view.
            m_cameras.SelectViewOfEntity(&entities.back());
            ASSERT_TRUE(m_cameras.RemoveViewsOf(&entities.back())) << c.name;
            ASSERT_EQ(m_cameras.GetCurrentView(), nullptr) << c.name;
        } else {
            m_cameras.SelectViewOfEntity(views[c.current]->pTarget);
            ASSERT_EQ(m_cameras.GetCurrentView(), views[c.current]) << c.name;
        }
        // New vehicle views start with the flag on. With all flags cleared, one that is on
        // afterwards was set by the walk.
        for (CCameraEntity* view : views) {
            view->bDebugText = false;
        }
        if (c.forward) {
            m_cameras.SelectNextView();
        } else {
            m_cameras.SelectPreviousView();
        }
        // When no other live target exists, the walk must leave the earlier choice in place, or
        // none if there was none.
        const CCameraEntity* unchanged = c.current < 0 ? nullptr : views[c.current];
        const CCameraEntity* wanted = c.expected < 0 ? unchanged : views[c.expected];
        EXPECT_EQ(m_cameras.GetCurrentView(), wanted) << c.name;
        for (const CCameraEntity* view : views) {
            // If nothing was picked, no flag may be on, not even that of the view that stays
            // current.
            EXPECT_EQ(view->bDebugText, c.expected >= 0 && view == wanted) << c.name;
        }
    }
}

TEST_F(CameraManager, SelectingTheViewOfAnEntityTakesTheFirstAliveOrNot)
{
    CEntity a;
    CEntity b;
    CEntity stranger;
    Target(a);
    // Unlike the walks, selection by entity does not ask whether the target is alive.
    Target(b).bAlive = false;
    m_cameras.AddVehicleView(&a);
    m_cameras.AddVehicleView(&b);
    m_cameras.AddVehicleView(&b);
    const std::vector<CCameraEntity*> views = m_cameras.GetViews();
    // Cleared so that the check below shows that selecting the view turns the flag on.
    views[1]->bDebugText = false;
    EXPECT_TRUE(m_cameras.SelectViewOfEntity(&b));
    EXPECT_EQ(m_cameras.GetCurrentView(), views[1]) << "a dead entity's view is selected, the first of two";
    EXPECT_TRUE(views[1]->bDebugText);

    views[1]->bDebugText = false;
    // The call still returns true, because the entity has a view, but it returns before touching
    // the flag.
    EXPECT_TRUE(m_cameras.SelectViewOfEntity(&b));
    EXPECT_FALSE(views[1]->bDebugText) << "asked for the current view's entity nothing changes";
    // An entity without a view gives false and leaves the current view as it was.
    EXPECT_FALSE(m_cameras.SelectViewOfEntity(&stranger));
    EXPECT_EQ(m_cameras.GetCurrentView(), views[1]);
}

TEST_F(CameraManager, RemovingTheViewsOfTheCurrentEntityLeavesNoCurrentViewUntilOneIsAdded)
{
    CEntity a;
    CEntity b;
    Target(a);
    Target(b, Vec3(0.0f, 0.0f, 50.0f)).vCameraFollow = Vec3(10.0f, 5.0f, 2.0f);
    m_cameras.AddVehicleView(&a);
    m_cameras.AddVehicleView(&b);
    m_cameras.AddVehicleView(&a);
    // Takes out both views of a, the first and the last, and leaves only that of b. The current
    // view was one of them, and b's view does not step in for it.
    EXPECT_TRUE(m_cameras.RemoveViewsOf(&a));
    ASSERT_EQ(m_cameras.GetViews().size(), 1u);
    EXPECT_EQ(m_cameras.GetViews()[0]->pTarget, &b);
    EXPECT_EQ(m_cameras.GetCurrentView(), nullptr);
    EXPECT_EQ(m_cameras.GetViewCamera(), nullptr);
    const ox::Vector3 before = FrameOf(*m_cameras.GetViews()[0])->modelling.pos;
    // Had b's view been updated in its place, the camera would have moved to 10 behind b.
    m_cameras.UpdateCurrentView(0.1f);
    EXPECT_EQ(FrameOf(*m_cameras.GetViews()[0])->modelling.pos.z, before.z) << "no current view moves nothing";
    EXPECT_FALSE(m_cameras.RemoveViewsOf(&a)) << "no view of it is left";

    // The list already holds b's view, yet the new one becomes current: what counts is that there
    // is no current view, not that the list is empty.
    m_cameras.AddView(Vec3());
    EXPECT_EQ(m_cameras.GetCurrentView(), m_cameras.GetViews()[1]);
}

TEST_F(CameraManager, MessagesClearUpdateAndNameTheManager)
{
    CEntity car;
    Target(car, Vec3(0.0f, 0.0f, 0.0f)).vCameraFollow = Vec3(10.0f, 5.0f, 2.0f);
    m_cameras.AddVehicleView(&car);
    EXPECT_TRUE(m_cameras.SendSimpleMessage(kMsgInitialise));
    float dt = 0.1f;
    // The argument is made from the address of dt, so dt has to stay alive until the message has
    // been sent.
    const SMessageArg time = SMessageArg::InitFloat(&dt);
    EXPECT_TRUE(m_cameras.SendSimpleMessage(kMsgUpdate, &time));
    // The car stands at z 0 and the follow distance is 10, hence -10.
    EXPECT_FLOAT_EQ(m_cameras.GetCurrentView()->vPosition.z, -10.0f) << "the update moved the current view";
    const SMessageArg name = SMessageArg::InitText("Camera Manager");
    EXPECT_TRUE(m_cameras.SendSimpleMessage(kMsgSetName, &name));
    EXPECT_EQ(m_cameras.GetNameRef(), "Camera Manager");
    EXPECT_FALSE(m_cameras.SendSimpleMessage(kMsgDraw));
    for (const int id : {kMsgReleaseCamera, kMsgShutdown}) {
        // Gives each message a view to remove, since the first round leaves the manager empty.
        m_cameras.AddView(Vec3());
        EXPECT_TRUE(m_cameras.SendSimpleMessage(id)) << id;
        EXPECT_TRUE(m_cameras.GetViews().empty()) << id;
        EXPECT_EQ(ox::test::CountLiveObjects().cameras, 0) << id;
    }
}

TEST_F(CameraManager, ResizingSizesEveryViewsCamera)
{
    m_cameras.AddView(Vec3());
    m_cameras.AddView(Vec3());
    m_cameras.ResizeViews(SShellRect{0, 0, 32, 24});
    // Both views share this camera. The colour raster is checked for its width and the depth
    // raster for its height, so a resize that missed either one would show.
    const ox::Camera* camera = m_cameras.GetViewCamera();
    EXPECT_EQ(camera->frameBuffer->width, 32);
    EXPECT_EQ(camera->depthBuffer->height, 24);
}

TEST_F(CameraManager, TheInputsViewOfTheVehicleKeySelectsTheLocalPlayersVehicle)
{
    CEntity other;
    CEntity player;
    Target(other);
    Target(player);
    m_cameras.AddVehicleView(&other);
    m_cameras.AddVehicleView(&player);
    // The input only has to be there: the vehicle to select comes from the world's pLocalVehicle,
    // not from this object.
    CInputVehicle controls;
    m_cameras.SelectViewOfVehicle(&controls);
    EXPECT_EQ(m_cameras.GetCurrentView()->pTarget, &other) << "without a local vehicle nothing changes";
    m_world.pLocalVehicle = &player;
    // The local vehicle is set by now, so the null input alone keeps the view from changing.
    m_cameras.SelectViewOfVehicle(nullptr);
    EXPECT_EQ(m_cameras.GetCurrentView()->pTarget, &other) << "the input had no vehicle";
    m_cameras.SelectViewOfVehicle(&controls);
    EXPECT_EQ(m_cameras.GetCurrentView()->pTarget, &player);
    m_cameras.ShakeCurrentView(0.25f);
    // No update has run since the shake, so the impulse still has its full value.
    EXPECT_FLOAT_EQ(m_cameras.GetCurrentView()->fShakeImpulse, 0.25f);
}

}  // namespace
}  // namespace gd::testing
