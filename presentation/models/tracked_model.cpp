/*
 * Sorts the atomics of a tracked vehicle into hull, pods and spinning part while the model loads,
 * then animates them from one Update call. The constructor makes the pods before any loading,
 * because OnComponent hands parts to them without a null check. The position getters read the
 * parts' world frames and fall back to the model's position.
 */
#include "presentation/models/tracked_model.h"

#include "engine/world/atomic.h"
#include "presentation/models/frame_rotation.h"

namespace gd {

namespace {

constexpr std::int32_t kSpinningPart = 5;
constexpr std::int32_t kPodSubPartStride = 10;
constexpr float kSpinDegreesPerSecond = 300.0f;
// Animation stops beyond the first lower level of detail.
constexpr int kLastAnimatedLod = 1;

const Vec3 kAxisX(1.0f, 0.0f, 0.0f);

}  // namespace

CTrackedModel::CTrackedModel(const std::array<float, kPodCount>& podOffsets) : CModel(false), m_podOffsets(podOffsets)
{
    for (std::int32_t pod = 0; pod < kPodCount; ++pod) {
        m_pods[static_cast<std::size_t>(pod)] = std::make_unique<CTrackUnit>(pod);
    }
}

void CTrackedModel::OnComponent(ox::Atomic* atomic, std::int32_t componentId)
{
    if (componentId == 0) {
        m_pHull = atomic;
    } else if (componentId >= 1 && componentId <= kPodCount) {
        const auto pod = static_cast<std::size_t>(componentId - 1);
        m_pods[pod]->Init(atomic, m_podOffsets[pod]);
    } else if (componentId == kSpinningPart) {
        m_pSpinningPart = atomic;
    } else if (componentId >= kPodSubPartStride && componentId < kPodSubPartStride * (kPodCount + 1)) {
        // The tens give the pod and the units the sub-part: id 23 is pod 1, sub-part 3, its second
        // track. Id 17 leaves 7, which has no slot, and is dropped.
        const std::int32_t subPart = componentId % kPodSubPartStride;
        if (subPart < CTrackUnit::kSubPartCount) {
            m_pods[static_cast<std::size_t>(componentId / kPodSubPartStride - 1)]->SetSubPart(atomic, subPart);
        }
    }
}

void CTrackedModel::Update(float dt, float turn, float speed)
{
    // Returning here also halts the pods' texture offsets, so wheels and tracks carry on from
    // where they stopped once a nearer level shows.
    if (GetCurrentLod() > kLastAnimatedLod) {
        return;
    }
    for (const std::unique_ptr<CTrackUnit>& pod : m_pods) {
        pod->Update(dt, turn, speed);
    }
    if (m_pSpinningPart) {
        // Depends on time alone, not on the inputs: a dt of 0.02 gives 6 degrees.
        RotateFrameInPlace(kAxisX, ox::AtomicGetFrame(m_pSpinningPart), dt * kSpinDegreesPerSecond);
    }
}

Vec3 CTrackedModel::GetTrackUnitPosition(std::int32_t pod) const
{
    // A pod number out of range is treated like a pod without a part.
    ox::Atomic* atomic = pod >= 0 && pod < kPodCount ? m_pods[static_cast<std::size_t>(pod)]->GetAtomic() : nullptr;
    return atomic ? GetFrameWorldPosition(ox::AtomicGetFrame(atomic)) : GetPosition();
}

Vec3 CTrackedModel::GetSpinningPartPosition() const
{
    return m_pSpinningPart ? GetFrameWorldPosition(ox::AtomicGetFrame(m_pSpinningPart)) : GetPosition();
}

}  // namespace gd
