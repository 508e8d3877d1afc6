/*
 * Turns a reading of the target into this frame's camera place, view direction and listener.
 * Update picks the chase or the free look by whether the target is alive. The chase works out a
 * yaw and pitch, swings the follow offset round the target by them, and corrects the resulting
 * place for ground and obstacles. Shake, engine frame, crosshair and listener follow in that
 * order, each working from the position or direction the steps before it left in the view. The
 * free look instead turns the engine frame directly and leaves the position alone.
 */
#include "base/engine_vectors.h"
#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/quaternion_rotation.h"
#include "engine/core/vector.h"
#include "platform/crt/random.h"
#include "presentation/audio/audio_system.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_neighbours.h"

#include <algorithm>
#include <cmath>

// The per-frame motion of a view: the chase while its target lives, the free look once it is dead.
namespace gd {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kLongestFrame = 1.0f;
constexpr float kHighestPitch = 65.0f;
constexpr float kLowestPitch = -70.0f;
// Squared angular speed above which the target spins too fast to follow its heading (5 rad/s).
constexpr float kTurningSpinSquared = 25.0f;
// A forward axis this close to vertical has no heading worth reading.
constexpr float kVerticalForward = 0.9999f;
constexpr float kSpinShakeFrom = 3.0f;
constexpr float kSpinShakeScale = 0.01f;
constexpr float kShakeDecay = 0.9f;
constexpr float kCrosshairRange = 1000.0f;

const ox::Vector3 kUpAxis{0.0f, 1.0f, 0.0f};
const ox::Vector3 kPitchAxis{1.0f, 0.0f, 0.0f};

bool Differs(const Vec3& a, const Vec3& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

float LimitPitch(float pitch)
{
    return std::clamp(pitch, kLowestPitch, kHighestPitch);
}

// A positive pitch looks down, as it raises the chase camera. The turn may not carry the look more
// than 65 degrees down or 70 up, the chase pitch's own limits; a look already beyond them may still
// come back.
float LimitFreeLookPitch(float pitch, const Vec3& at)
{
    // The clamp keeps a component rounded slightly past 1 from turning asin into NaN. For at.y =
    // 0.5 the elevation is 30 degrees, so this frame's turn may be 95 down or 40 up. At an
    // elevation of -70 mostDown is 0, and only upward turns pass.
    const float elevation = std::asin(std::clamp(at.y, -1.0f, 1.0f)) * kDegreesPerRadian;
    const float mostDown = std::max(0.0f, elevation + kHighestPitch);
    const float mostUp = std::min(0.0f, elevation + kLowestPitch);
    return std::clamp(pitch, mostUp, mostDown);
}

}  // namespace

void CCameraEntity::Update(float dt)
{
    if (!pCamera || !pTarget) {
        return;
    }
    dt = std::min(dt, kLongestFrame);
    SCameraTarget target;
    if (!GetCameraWorld().ReadTarget(*pTarget, &target)) {
        return;
    }
    if (target.bAlive) {
        Chase(target, dt);
    } else {
        FreeLook(target, dt);
    }
}

void CCameraEntity::Chase(const SCameraTarget& target, float dt)
{
    CCameraWorld& world = GetCameraWorld();
    const Vec3& follow = target.vCameraFollow;
    // The follow vector holds distances, not a direction: x is how far behind the target, y how
    // far above it, and z how far above it the camera looks. A follow of (8, 3, 1) gives the
    // offset (0, 3, -8), which is behind a target at heading 0, facing +z.
    const Vec3 offset(0.0f, follow.y, -follow.x);
    vPreviousTargetPoint = vTargetPoint;
    vTargetPoint = target.vPosition;

    const bool followsPlayer = pTarget == world.GetLocalVehicle();
    const Vec2 mouse = followsPlayer && target.bRoadWarrior ? target.vMouseMotion : Vec2();

    const Vec3& forward = target.vForward;
    if (std::fabs(forward.y) < kVerticalForward) {
        ox::Vector2 flat{forward.x, forward.z};
        if (flat.x != 0.0f || flat.y != 0.0f) {
            ox::Vector2Normalize(&flat, &flat);
        }
        // Frozen while turning, so it keeps the last heading read before the spin began.
        if (!bTurning) {
            fPreviousHeading = fHeading;
        }
        fHeading = std::atan2(flat.x, flat.y);
    }

    // The first update skips mouse, spin and obstacle handling, so the view begins at its plain
    // chase place.
    if (!bFirstUpdate) {
        fYawOffset -= mouse.x * dt * fMouseSensitivity;
        fPitch += mouse.y * dt * fMouseSensitivity;
    }
    fPitch = LimitPitch(fPitch);
    if (!followsPlayer) {
        fPitch = 0.0f;
        fYawOffset = 0.0f;
    }

    float yaw = fHeading * kDegreesPerRadian;
    if (!bFirstUpdate) {
        if (target.vAngularVelocity.Dot(target.vAngularVelocity) > kTurningSpinSquared) {
            bTurning = true;
            yaw = fPreviousHeading * kDegreesPerRadian;
            if (Differs(vTargetPoint, vPreviousTargetPoint)) {
                // The halved point is stored and becomes the next frame's starting point, which
                // smooths the path of a tumbling target. For a target at 10, 14 and 18 the view
                // uses 10, 12 and 15.
                vTargetPoint = vPreviousTargetPoint + (vTargetPoint - vPreviousTargetPoint) * 0.5f;
            }
        } else if (bTurning) {
            // The yaw offset takes up the heading turned while spinning, so the view does not jump.
            bTurning = false;
            // If 10 degrees was held during the spin and 50 is read now, an offset of 0 becomes
            // -40, and 50 - 40 gives the same 10 as before.
            fYawOffset -= (fHeading - fPreviousHeading) * kDegreesPerRadian;
        }
    }

    // The yaw replaces last frame's rotation and the pitch goes in ahead of it, so the offset is
    // tilted first and then swung round the up axis.
    ox::QuaternionRotate(&rotation, &kUpAxis, yaw + fYawOffset, ox::kCombineReplace);
    ox::QuaternionRotate(&rotation, &kPitchAxis, fPitch, ox::kCombinePreConcat);
    const Vec3 lookPoint = vTargetPoint + Vec3(0.0f, follow.z, 0.0f);
    const ox::Vector3 engineOffset = ToEngine(offset);
    ox::Vector3 turned{};
    ox::QuaternionTransformVectors(&turned, &engineOffset, 1, &rotation);
    Vec3 candidate = vTargetPoint + FromEngine(turned);

    if (!bFirstUpdate && !bTurning) {
        // The ground comes first so that the ray runs to the raised place. With ground at 5 and a
        // clearance of 1, a height of 5.4 becomes 6.
        float ground = 0.0f;
        if (world.GetGroundHeight(candidate, &ground) && candidate.y - ground < fGroundClearance) {
            candidate.y = ground + fGroundClearance;
        }
        SCameraRayHit hit;
        // Only an object other than the target moves the camera; it then sits off the surface that
        // was hit, by the clearance along its normal.
        if (Differs(candidate, vPosition) && world.CastRayBetween(lookPoint, candidate, &hit) && hit.bObject &&
            hit.pEntity != pTarget) {
            candidate = hit.vPoint + hit.vNormal * fGroundClearance;
        }
    }
    vPosition = candidate;
    bFirstUpdate = false;

    // The shake must come before the frame is placed, so that the view still points at the look
    // point from the shaken position. The next chase computes the position afresh, so sways do not
    // add up.
    ApplyShake(target);
    PlaceFrame(lookPoint);
    if (followsPlayer && !world.SteppedThisFrame()) {
        AimCrosshair(target);
    }
    PlaceListener(dt);
}

void CCameraEntity::ApplyShake(const SCameraTarget& target)
{
    float shake = 0.0f;
    if (pFollowedVehicle) {
        // A spin of 8 rad/s gives (8 - 3) * 0.01 = 0.05. The shaker adds its full force at its
        // centre, falling evenly to nothing at its radius.
        shake = std::max(0.0f, (target.vAngularVelocity.Length() - kSpinShakeFrom) * kSpinShakeScale);
        SCameraShaker shaker;
        if (GetCameraWorld().GetShaker(&shaker) && shaker.fShakeRadius > 0.0f) {
            const float distance = (shaker.vPosition - target.vPosition).Length();
            shake += std::max(0.0f, (1.0f - distance / shaker.fShakeRadius) * shaker.fShakeForce);
        }
    }
    const float total = shake + fShakeImpulse;
    if (total <= 0.0f) {
        return;
    }
    // Each sway lies between -0.5 and 0.5, so a total of 0.05 moves x and y by at most 0.025.
    const auto sway = [] { return static_cast<float>(crt::Random()) / static_cast<float>(crt::kRandMax) - 0.5f; };
    vPosition.x += sway() * total;
    vPosition.y += sway() * total;
    fShakeImpulse *= kShakeDecay;
}

void CCameraEntity::PlaceFrame(const Vec3& lookPoint)
{
    const Vec3 toLook = lookPoint - vPosition;
    // A camera exactly on the look point has no direction to normalise and keeps its last one.
    if (!toLook.IsZero()) {
        vViewDirection = toLook.Normalised();
    }
    ox::Matrix matrix{};
    matrix.at = ToEngine(vViewDirection);
    // Having no y component, the right axis stays level and the view never rolls. Looking along +z
    // it is +x, and the cross product gives +y as up.
    matrix.right = ox::Vector3{vViewDirection.z, 0.0f, -vViewDirection.x};
    Vec3 upAxis;
    vViewDirection.Cross(FromEngine(matrix.right), upAxis);
    matrix.up = ToEngine(upAxis);
    matrix.pos = ToEngine(vPosition);
    ox::FrameTransform(ox::CameraGetFrame(pCamera), &matrix, ox::kCombineReplace);
    vUp = upAxis;
}

void CCameraEntity::AimCrosshair(const SCameraTarget& target)
{
    CCameraWorld& world = GetCameraWorld();
    Vec3 aim = vPosition + vViewDirection * kCrosshairRange;
    CEntity* pointedAt = nullptr;
    SCameraRayHit hit;
    // The aim runs from the camera when nothing is met, although the ray starts at the weapon.
    if (world.CastRay(target.vWeaponPosition, vViewDirection, kCrosshairRange, &hit)) {
        // Ground takes the aim but is no crosshair target; another object is both. A hit on the
        // player's own vehicle is ignored, leaving the aim far ahead.
        if (!hit.bObject) {
            aim = hit.vPoint;
        } else if (hit.pEntity != world.GetLocalVehicle()) {
            aim = hit.vPoint;
            pointedAt = hit.pEntity;
        }
    }
    world.SetCrosshairTarget(pointedAt);
    world.SetAimTarget(*pTarget, aim);
}

void CCameraEntity::PlaceListener(float dt)
{
    const Vec3 velocity = dt > 0.0f ? (vPosition - vPreviousPosition) / dt : Vec3();
    vPreviousPosition = vPosition;
    if (CAudioSystem* audio = GetAudioSystem()) {
        audio->SetListener(vPosition, velocity, vViewDirection, vUp);
    }
}

void CCameraEntity::FreeLook(const SCameraTarget& target, float dt)
{
    if (!pFollowedVehicle) {
        return;
    }
    ox::Frame* frame = ox::CameraGetFrame(pCamera);
    // Unlike the chase, which accumulates these two, the free look sets them to this frame's turn
    // alone, because the engine frame already carries the earlier turns.
    fYawOffset = -(target.vMouseMotion.x * dt * fMouseSensitivity);
    fPitch = LimitFreeLookPitch(target.vMouseMotion.y * dt * fMouseSensitivity, FromEngine(frame->modelling.at));
    if (vUp.IsZero()) {
        return;
    }
    const ox::Vector3 place = frame->modelling.pos;
    const ox::Vector3 away{-place.x, -place.y, -place.z};
    ox::Vector3 right = frame->modelling.right;
    // The frame is moved to the origin, turned and moved back, so the camera turns in place
    // instead of circling the world's origin. Pitch uses the camera's own right axis and yaw the
    // world's up axis, which keeps the horizon level.
    ox::FrameTranslate(frame, &away, ox::kCombinePostConcat);
    if (right.x != 0.0f || right.y != 0.0f || right.z != 0.0f) {
        ox::Vector3Normalize(&right, &right);
        ox::FrameRotate(frame, &right, fPitch, ox::kCombinePostConcat);
    }
    ox::FrameRotate(frame, &kUpAxis, fYawOffset, ox::kCombinePostConcat);
    ox::FrameTranslate(frame, &place, ox::kCombinePostConcat);
    vViewDirection = FromEngine(frame->modelling.at);
    vUp = FromEngine(frame->modelling.up);
    if (CAudioSystem* audio = GetAudioSystem()) {
        audio->SetListener(vPosition, Vec3(), vViewDirection, vUp);
    }
}

}  // namespace gd
