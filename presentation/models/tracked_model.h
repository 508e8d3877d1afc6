#pragma once
// The Korvath's model: part 0 the hull, parts 1 to 4 the four track pods, part 5 the spinning part,
// and part 10 x p + s sub-part s of pod p - 1 (0 and 1 its wheels, 2 and 3 its tracks). Ids with no
// slot are ignored. Nothing moves while the model shows its second lower level of detail. A pod the
// model file does not have reads as the model's position.

#include "presentation/models/model.h"
#include "presentation/models/track_unit.h"

#include <array>
#include <memory>

namespace gd {

class CTrackedModel : public CModel {
public:
    static constexpr std::int32_t kPodCount = 4;

    // The pods' height offsets, pods 0 to 3.
    explicit CTrackedModel(const std::array<float, kPodCount>& podOffsets);

    void OnComponent(ox::Atomic* atomic, std::int32_t componentId) override;

    // Runs the pods by the turn and speed inputs and turns the spinning part.
    void Update(float dt, float turn, float speed);
    Vec3 GetTrackUnitPosition(std::int32_t pod) const;
    Vec3 GetSpinningPartPosition() const;

    CTrackUnit& GetTrackUnit(std::int32_t pod) { return *m_pods[static_cast<std::size_t>(pod)]; }
    ox::Atomic* GetHull() const { return m_pHull; }
    ox::Atomic* GetSpinningPart() const { return m_pSpinningPart; }

private:
    std::array<std::unique_ptr<CTrackUnit>, kPodCount> m_pods;
    ox::Atomic* m_pHull = nullptr;
    ox::Atomic* m_pSpinningPart = nullptr;
    std::array<float, kPodCount> m_podOffsets;
};

}  // namespace gd
