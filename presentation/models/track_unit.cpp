/*
 * Runs one track pod: Update blends the inputs into a track speed, and from that speed come the
 * wheels' turn and the tracks' texture scroll, while the placing methods write the pod frame's
 * local matrix. Init has to come before the placing methods, GetUp and GetAt, which use the pod
 * part without a null check; wheels and tracks may be missing. The texture matrix belongs to the
 * pod but hangs on materials that other model instances share, so Update sets it afresh and the
 * destructor takes it off before freeing it.
 */
#include "presentation/models/track_unit.h"

#include "base/engine_vectors.h"
#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/material_effects.h"
#include "presentation/models/frame_rotation.h"

namespace gd {

namespace {

constexpr float kSpeedShare = 0.6f;
// The 32-bit float just below 0.4.
constexpr float kTurnShare = 0.39999998f;
constexpr float kWheelDegreesPerSpeed = 180.0f;
constexpr float kScrollPerSpeed = 0.45f;

const Vec3 kAxisX(1.0f, 0.0f, 0.0f);

// Every material of the atomic's geometry; model instances share their geometry, so these are the
// materials of every instance of the model.
template <typename Visit> void ForEachMaterial(const ox::Atomic* atomic, const Visit& visit)
{
    const ox::Geometry* geometry = atomic ? atomic->geometry : nullptr;
    if (!geometry) {
        return;
    }
    for (std::int32_t i = 0; i < geometry->materials.count; ++i) {
        visit(geometry->materials.materials[i]);
    }
}

}  // namespace

// The matrix is made here because SetSubPart already hands it to the materials while the model
// loads.
CTrackUnit::CTrackUnit(std::int32_t index)
    : m_iIndex(index), m_pTextureTransform(ox::MatrixCreate()), m_rotation(kIdentityRotation)
{
}

// Reaches the materials through the track atomics, so these must still exist when the pod goes. As
// a member of the derived model, the pod is destroyed before the CModel base.
CTrackUnit::~CTrackUnit()
{
    if (!m_pTextureTransform) {
        return;
    }
    // Another instance of the model may still draw these materials: they must not keep a freed
    // matrix. That instance's next update gives them its own.
    for (const ox::Atomic* track : m_tracks) {
        ForEachMaterial(track, [this](ox::Material* material) {
            const ox::Matrix* first = nullptr;
            ox::MaterialEffectsGetUVTransformMatrices(material, &first, nullptr);
            // A different matrix here means another pod has set its own since, and that one must
            // stay.
            if (first == m_pTextureTransform) {
                ox::MaterialEffectsSetUVTransformMatrices(material, nullptr, nullptr);
            }
        });
    }
    ox::MatrixDestroy(m_pTextureTransform);
}

void CTrackUnit::Init(ox::Atomic* atomic, float heightOffset)
{
    m_pAtomic = atomic;
    m_fHeightOffset = heightOffset;
    // Has to be read before anything moves the frame, since the placing methods overwrite this
    // position.
    m_restPosition = FromEngine(ox::AtomicGetFrame(atomic)->modelling.pos);
}

void CTrackUnit::SetSubPart(ox::Atomic* atomic, std::int32_t subPart)
{
    // Negative values are not caught here and would index outside the array; CTrackedModel passes
    // a remainder of a positive id, so it stays at 0 or above. Values of 4 and up are ignored.
    if (subPart < 2) {
        m_wheels[static_cast<std::size_t>(subPart)] = atomic;
    } else if (subPart < kSubPartCount) {
        m_tracks[static_cast<std::size_t>(subPart - 2)] = atomic;
        ox::MaterialEffectsAtomicEnable(atomic);
        ForEachMaterial(atomic, [this](ox::Material* material) {
            ox::MaterialEffectsSetType(material, ox::kMaterialEffectTransform);
            ox::MaterialEffectsSetUVTransformMatrices(material, m_pTextureTransform, nullptr);
        });
    }
}

void CTrackUnit::Update(float dt, float turn, float speed)
{
    // Pods 0 and 2 run on one side, 1 and 3 on the other.
    const float turnPart = kTurnShare * turn;
    // Turn is added on the even pods and taken off the odd ones. With speed 1 and turn 0.5 the
    // even pods run at about 0.8 and the odd ones at 0.4; with speed 0 and turn 1 they run at
    // about 0.4 and -0.4, against each other.
    m_fTrackSpeed = m_iIndex % 2 == 0 ? kSpeedShare * speed + turnPart : kSpeedShare * speed - turnPart;
    // At a track speed of 0.8 and a dt of 0.02 the wheels turn by 2.88 degrees.
    const float wheelTurn = dt * m_fTrackSpeed * kWheelDegreesPerSpeed;
    for (ox::Atomic* wheel : m_wheels) {
        if (wheel) {
            RotateFrameInPlace(kAxisX, ox::AtomicGetFrame(wheel), wheelTurn);
        }
    }
    m_fTextureOffset += kScrollPerSpeed * dt * m_fTrackSpeed;
    // Steps of a whole 1.0 keep the fraction, so 1.007 becomes 0.007, and the offset stays small
    // enough to keep its precision. Exactly 1.0 or -1.0 is left alone.
    while (m_fTextureOffset < -1.0f) {
        m_fTextureOffset += 1.0f;
    }
    while (m_fTextureOffset > 1.0f) {
        m_fTextureOffset -= 1.0f;
    }
    if (m_pTextureTransform) {
        const ox::Vector3 scroll{m_fTextureOffset, 0.0f, 0.0f};
        // The offset is already the running total, so it replaces the matrix; combining would add
        // the earlier scroll again.
        ox::MatrixTranslate(m_pTextureTransform, &scroll, ox::kCombineReplace);
    }
    // Set again on every update: another instance of the model may have given the shared materials
    // its own matrix since.
    for (const ox::Atomic* track : m_tracks) {
        ForEachMaterial(track, [this](ox::Material* material) {
            ox::MaterialEffectsSetUVTransformMatrices(material, m_pTextureTransform, nullptr);
        });
    }
}

void CTrackUnit::SetRotation(const ox::Quaternion& rotation)
{
    m_rotation = rotation;
    ox::Frame* frame = ox::AtomicGetFrame(m_pAtomic);
    const ox::Vector3 none{0.0f, 0.0f, 0.0f};
    // Replacing with a zero translation drops the old position too, so a Move has to follow to put
    // the pod in its place.
    ox::FrameTranslate(frame, &none, ox::kCombineReplace);
    SetMatrixRotation(frame->modelling, rotation);
    // The rotation was written straight into the matrix, so the frame has to be told that it
    // changed.
    MarkModellingChanged(frame);
}

void CTrackUnit::Move(const Vec3& offset)
{
    const ox::Vector3 translation{offset.x, offset.y + m_fHeightOffset, offset.z};
    // Added to the present position, height offset included, so a second Move without a
    // SetRotation between them raises the pod by the offset twice.
    ox::FrameTranslate(ox::AtomicGetFrame(m_pAtomic), &translation, ox::kCombinePostConcat);
}

void CTrackUnit::SetPositionAndRotation(const Vec3& position, const ox::Quaternion& rotation)
{
    m_rotation = rotation;
    ox::Frame* frame = ox::AtomicGetFrame(m_pAtomic);
    SetMatrixRotation(frame->modelling, rotation);
    // Assigned rather than added, so repeated calls do not pile up the height offset.
    frame->modelling.pos = {position.x, position.y + m_fHeightOffset, position.z};
    MarkModellingChanged(frame);
}

Vec3 CTrackUnit::GetUp() const
{
    // Taken from the world matrix, so the turn of the parent frames counts as well as the pod's
    // own.
    return FromEngine(ox::FrameGetWorldMatrix(ox::AtomicGetFrame(m_pAtomic))->up);
}

Vec3 CTrackUnit::GetAt() const
{
    return FromEngine(ox::FrameGetWorldMatrix(ox::AtomicGetFrame(m_pAtomic))->at);
}

}  // namespace gd
