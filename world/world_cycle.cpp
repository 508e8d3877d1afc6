/*
 * Runs the world's frame in two halves that share one set of timers: Update moves the simulation
 * on, Render draws once a picture is due. Update sends the drive message, steps physics, lets
 * entities read it back, and only then moves the view and runs weapons, death checks, effects and
 * sound, so the later stages work from this frame's positions. Planning, level of detail, radar
 * and shadows wait for a frame in which physics did not step, which keeps their cost off the
 * stepping frames.
 */
#include "base/message.h"
#include "base/profiler.h"
#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/frame.h"
#include "engine/core/image.h"
#include "engine/core/matrix.h"
#include "physics/physics.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/effects/lens_flare.h"
#include "presentation/effects/shadow_pass.h"
#include "presentation/effects/skybox.h"
#include "presentation/effects/terrain_clutter.h"
#include "skel/shell_frame_services.h"
#include "skel/shell_services.h"
#include "world/gib_manager.h"
#include "world/korvath_tank.h"
#include "world/level_world_render.h"
#include "world/projectile.h"
#include "world/road_warrior.h"
#include "world/trigger_manager.h"
#include "world/vehicle.h"
#include "world/world_ai.h"
#include "world/world_entity.h"
#include "world/world_frame_rate.h"
#include "world/world_network.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

// The world's frame: one simulation update and at most one picture. The camera manager's view
// camera stands for the current view until views of their own exist.
namespace gd {

namespace {

constexpr float kFallbackFrameTime = 0.016f;
constexpr float kPictureInterval = 1.0f / 60.0f;
constexpr float kTenthSecond = 0.1f;
constexpr ox::ColorRGBA kLevelClearColour = {64, 64, 64, 0};
constexpr std::int32_t kClearAll = 7;
constexpr std::int32_t kClearStencil = 4;
constexpr std::uintptr_t kTextureFilterTrilinear = 6;
// The frame-rate line shows at most the pictures a second the world draws.
constexpr int kMostFramesShown = 60;

// Process-wide, restarted with each level so that a level plays the same whatever ran before it.
struct SCycleTimers {
    // Time since the planner last ran, handed to it as its dt; frames that skip planning add to it
    // without spending it.
    float planning = 0.0f;
    float detail = 0.0f;
    float radar = 0.0f;
    // Starts at a full interval so that the first Render of a level draws without waiting.
    float renderOwed = kPictureInterval;
    // Starts well above the tenth of a second it is compared with, so the first networked frame
    // sends the mission counters at once.
    float counters = 1.0f;
};

SCycleTimers g_timers;

// The device's function pointer may be null, and the state then stays as it is. The number travels
// in the pointer argument itself; there is nothing behind it to dereference.
void SetRenderState(ox::EngineRenderState state, std::uintptr_t value)
{
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    if (device.setRenderState) {
        device.setRenderState(state, reinterpret_cast<void*>(value));
    }
}

// The camera frame's rotation drifts as views turn it frame after frame.
void OrthoNormaliseCameraFrame(ox::Camera* camera)
{
    ox::Frame* frame = ox::CameraGetFrame(camera);
    if (!frame) {
        return;
    }
    // Working from a copy keeps the source intact while modelling is being overwritten.
    const ox::Matrix drifted = frame->modelling;
    ox::MatrixOrthoNormalize(&frame->modelling, &drifted);
    // The matrix was written directly, so the frame has to be told that it changed.
    ox::FrameMarkDirty(frame);
}

// The position the level is drawn from: the camera frame's.
Vec3 ViewerPosition(ox::Camera* camera)
{
    ox::Frame* frame = ox::CameraGetFrame(camera);
    const ox::Matrix* matrix = frame ? ox::FrameGetWorldMatrix(frame) : nullptr;
    return matrix ? Vec3(matrix->pos.x, matrix->pos.y, matrix->pos.z) : Vec3();
}

// The HUD shows a vehicle's own panel only for a road warrior; the tank's and the drones' views get none.
const CVehicle* FollowedRoadWarrior(const CCameraEntity& view)
{
    const auto* vehicle = dynamic_cast<const CVehicle*>(view.pFollowedVehicle);
    return vehicle && vehicle->IsRoadWarrior() ? vehicle : nullptr;
}

}  // namespace

void CWorldEntity::RestartCycleTimers()
{
    g_timers = SCycleTimers();
}

void CWorldEntity::Update(float dt)
{
    // A zero or negative time would stop the timers or run them backwards; such a frame counts as
    // 0.016 seconds.
    if (dt <= 0.0f) {
        dt = kFallbackFrameTime;
    }
    // Counted before the running check, so it advances even while the level stands still.
    spawnTime += dt;
    if (!running) {
        return;
    }
    frameTime = dt;
    g_timers.planning += dt;
    g_timers.detail += dt;
    g_timers.radar += dt;
    CCameraManager* view = GetCameraManager();

    GetTriggerManager().Update();
    // Sent before the physics update so that the motors set here act in this frame's step; the
    // physics message after it reads the outcome back. Drive alone is given SimulatedTime(dt), the
    // other messages the plain frame time.
    SendToGroup(kGroupDynamic, kMsgDrive, CPhysics::SimulatedTime(dt));
    CPhysics* physics = GetPhysics();
    if (physics) {
        physics->Update(dt);
    }
    // Without physics no frame counts as stepped, and the deferred work is then held back by its
    // other conditions only.
    const bool stepped = physics && physics->SteppedThisFrame();
    SendToGroup(kGroupDynamic, kMsgPhysicsStep, dt);
    if (!stepped && GetWorldNetwork().IsAuthority()) {
        // The AI gets the gathered time, not dt: after one stepped frame of 0.008 seconds and this
        // one of 0.008 it is told 0.016.
        GetWorldAI().RunPlanningFrame(g_timers.planning, stepped, true);
        g_timers.planning = 0.0f;
    }
    if (view) {
        view->UpdateCurrentView(dt);
    }
    // Level of detail and shadows look from the current view's eye; without a view, from nowhere.
    SViewPoint viewPoint;
    // Stays null without a current view. It points at the local above, which is declared outside
    // the if because the shadow message near the end uses the same argument.
    SViewPoint* seenFrom = nullptr;
    if (const CCameraEntity* current = view ? view->GetCurrentView() : nullptr) {
        viewPoint = SViewPoint{current->vPosition, current->vViewDirection};
        seenFrom = &viewPoint;
    }
    const SMessageArg viewArgument = SMessageArg::InitObject(seenFrom);
    // If the tenth of a second runs out on a stepped frame, the timer is left alone and the
    // message goes out on the next frame without a step.
    if (!stepped && g_timers.detail > kTenthSecond) {
        SendMessage(kMsgLevelOfDetail, &viewArgument);
        g_timers.detail = 0.0f;
    }
    SendToGroup(kGroupVehicles, kMsgWeaponUpdate, dt);
    SendToGroup(kGroupSpawnPoints, kMsgDeathCheck, dt);
    SendToGroup(kGroupDynamic, kMsgDeathCheck, dt);
    if (GetWorldNetwork().IsNetworked()) {
        const SMessageArg time = SMessageArg::InitFloat(&dt);
        // The world handles this message itself to send the mission counters; the group messages
        // below reach only vehicles and spawn points.
        HandleMessage(SMessage{kMsgNetworkEffects, &time, nullptr});
        SendToGroup(kGroupVehicles, kMsgNetworkEffects, dt);
        SendToGroup(kGroupSpawnPoints, kMsgNetworkEffects, dt);
    }
    ox::Camera* camera = view ? view->GetViewCamera() : nullptr;
    {
        CProfileSection section("Update Effects");
        if (CEffectManager* effects = GetEffectManager()) {
            effects->Update(dt, camera);
        }
    }
    {
        CProfileSection section("Sound Position updates");
        const SMessageArg time = SMessageArg::InitFloat(&dt);
        SendMessage(kMsgSoundPositions, &time);
    }
    if (!stepped && g_timers.radar > kTenthSecond) {
        // Reset before the subject is checked, so a view without a living subject is asked again
        // after another tenth of a second, not on each frame.
        g_timers.radar = 0.0f;
        const CCameraEntity* current = view ? view->GetCurrentView() : nullptr;
        const auto* subject = current ? dynamic_cast<const CStaticEntity*>(current->pTarget) : nullptr;
        if (subject && subject->alive) {
            hud.UpdateRadar(*subject);
        }
    }
    if (clutter) {
        clutter->Update(camera);
    }
    if (gibs) {
        gibs->Update(dt);
    }
    {
        CProfileSection section("Update Shadows");
        if (!(physics && physics->SteppedThisFrame())) {
            SendMessage(kMsgShadows, &viewArgument);
        }
    }
    // Comes last: a projectile that died during this frame stays in the list until the messages,
    // effects and sound above are done.
    RemoveDeadProjectiles();
}

void CWorldEntity::RemoveDeadProjectiles()
{
    for (auto it = projectiles.begin(); it != projectiles.end();) {
        CProjectile* projectile = *it;
        if (projectile->alive) {
            ++it;
            continue;
        }
        projectile->Detach();
        delete projectile;
        // Erase returns the element after the removed one, so the loop steps forward itself only
        // past living projectiles.
        it = projectiles.erase(it);
    }
}

bool CWorldEntity::HandleMessage(const SMessage& message)
{
    if (message.iId == kMsgFullStateToPeer) {
        netlib::SPeerId peer = netlib::UNASSIGNED_PLAYER_ID;
        if (message.pArg1) {
            message.pArg1->GetPeerId(&peer);
        }
        GetWorldNetwork().SendMissionCountersTo(peer);
        return true;
    }
    if (message.iId == kMsgNetworkEffects) {
        // The argument is the frame time Update sent, which makes this a timer of networked frames
        // only.
        g_timers.counters += message.FloatArgument();
        if (g_timers.counters > kTenthSecond) {
            GetWorldNetwork().SendMissionCounters();
            g_timers.counters = 0.0f;
        }
        return true;
    }
    return CEntity::HandleMessage(message);
}

void CWorldEntity::Render(float dt)
{
    g_timers.renderOwed += dt;
    // Returning here keeps the owed time, so short frames add up: from zero, frames of 0.007
    // seconds draw on the third, at 0.021.
    if (g_timers.renderOwed < kPictureInterval) {
        return;
    }
    CCameraManager* view = GetCameraManager();
    ox::Camera* camera = view ? view->GetViewCamera() : nullptr;
    // Nothing is paid off without a camera, so the next call tries again. Past this point the
    // manager is known to exist too, since the camera came from it.
    if (!camera) {
        return;
    }
    ox::CameraClear(camera, &kLevelClearColour, kClearAll);
    OrthoNormaliseCameraFrame(camera);
    // One end for each begin that succeeded, both before the picture is shown.
    if (ox::CameraBeginUpdate(camera)) {
        DrawScene(camera);
        ox::CameraEndUpdate(camera);
    }
    // Only the stencil is cleared: the finished scene stays in place under the HUD, and marks left
    // by the shadow passes cannot affect it.
    ox::CameraClear(camera, nullptr, kClearStencil);
    if (ox::CameraBeginUpdate(camera)) {
        // The HUD belongs to a following view, whatever that view follows.
        const CCameraEntity* current = view->GetCurrentView();
        if (current && current->iMode == CCameraEntity::kModeFollowing) {
            hud.Render(*current, g_timers.renderOwed, FollowedRoadWarrior(*current));
        }
        ox::CameraEndUpdate(camera);
    }
    ShellPresentFrame(camera);
    // Drops every whole interval, so a slow frame yields one picture and no burst of catching up.
    // With 0.040 seconds owed, two intervals go and about 0.0067 is carried over.
    while (g_timers.renderOwed >= kPictureInterval) {
        g_timers.renderOwed -= kPictureInterval;
    }
}

void CWorldEntity::DrawScene(ox::Camera* camera)
{
    // Drawn first, so that the level and everything after it covers the sky.
    if (skybox) {
        const CCameraManager* views = GetCameraManager();
        skybox->Render(views ? views->GetCurrentView() : nullptr);
    }
    SetRenderState(ox::kEngineStateFogEnable, 1);
    SetRenderState(ox::kEngineStateFogColour, levelBounds.fogColour);
    SetRenderState(ox::kEngineStateTextureFilter, kTextureFilterTrilinear);
    const Vec3 viewer = ViewerPosition(camera);
    RenderLevelWorld(engineWorld, &viewer);
    if (clutter) {
        clutter->Render();
    }
    // The shadows end in a quad over the screen, so they follow the level and clutter they darken;
    // grinders, the vehicles' draw message, effects and lens flare come later and land on top of
    // it.
    if (volumeShadows) {
        DrawShadows(camera);
    }
    if (korvathTank) {
        korvathTank->RenderGrinders();
    }
    SendToGroupNoArg(kGroupVehicles, kMsgDraw);
    if (CEffectManager* effects = GetEffectManager()) {
        effects->Render();
    }
    if (lensFlare) {
        lensFlare->Render(camera, mainLight);
    }
    {
        CProfileSection section("Draw Debug");
        DrawFrameRate();
    }
    SendToGroupNoArg(kGroupVehicles, kMsgLaserBeam);
    GetWorldAI().DrawDebug();
}

void CWorldEntity::DrawShadows(ox::Camera* camera)
{
    SetRenderState(ox::kEngineStateTextureRaster, 0);
    ShadowBeginStencilPass();
    bool pass = true;
    // Both passes send the same argument; what differs is the stencil state set between them, so
    // the order of these calls must be kept.
    const SMessageArg argument = SMessageArg::InitBool(&pass);
    SendMessage(kMsgModelPass, &argument);
    ShadowSecondStencilPass();
    SendMessage(kMsgModelPass, &argument);
    ShadowDrawScreenQuad(camera);
}

void CWorldEntity::DrawFrameRate()
{
    std::int32_t line = 0;
    if (showFrameRate) {
        char text[24];
        // Padded to three digits and capped: 7 shows as 007, 144 as 060.
        std::snprintf(text, sizeof text, "FPS: %03d", std::min(GetGameFramesPerSecond(), kMostFramesShown));
        PrintReportLine(text, 0, line++, kShellTextLeft | kShellTextTop);
    }
    GetWorldNetwork().DrawStatistics(&line);
    GetProfiler().DrawReport(&line);
}

}  // namespace gd
