#pragma once
// One track pod of the Korvath: the pod part, its two wheels and two tracks. The pod runs at a speed
// made of the speed and turn inputs (pods 0 and 2 on one side, 1 and 3 on the other), turning its
// wheels and scrolling its tracks' texture by an offset kept within [-1, 1] in a texture transform the
// pod owns. The tracks' materials take that transform through the material-effects plug-in, which must
// be attached before models load.

#include "base/vectors.h"
#include "engine/core/quaternion.h"

#include <array>
#include <cstdint>

namespace ox {
struct Atomic;
struct Matrix;
}  // namespace ox

namespace gd {

class CTrackUnit {
public:
    static constexpr std::int32_t kSubPartCount = 4;  // two wheels, then two tracks

    explicit CTrackUnit(std::int32_t index);
    ~CTrackUnit();
    CTrackUnit(const CTrackUnit&) = delete;
    CTrackUnit& operator=(const CTrackUnit&) = delete;

    // Binds the pod part and keeps its frame's local position as the rest position.
    void Init(ox::Atomic* atomic, float heightOffset);
    // Sub-parts 0 and 1 are the wheels, 2 and 3 the tracks; a track draws through the material effects
    // with every material of its geometry transforming its texture coordinates by the pod's transform.
    void SetSubPart(ox::Atomic* atomic, std::int32_t subPart);
    void Update(float dt, float turn, float speed);

    // The pod's frame: rotation replaced; moved by the vector with the height offset on y, after its
    // transform; both replaced, the height offset on y.
    void SetRotation(const ox::Quaternion& rotation);
    void Move(const Vec3& offset);
    void SetPositionAndRotation(const Vec3& position, const ox::Quaternion& rotation);
    Vec3 GetRestPosition() const { return m_restPosition; }
    const ox::Quaternion& GetRotation() const { return m_rotation; }
    Vec3 GetUp() const;
    Vec3 GetAt() const;

    ox::Atomic* GetAtomic() const { return m_pAtomic; }
    ox::Atomic* GetWheel(int slot) const { return m_wheels[slot]; }
    ox::Atomic* GetTrack(int slot) const { return m_tracks[slot]; }
    std::int32_t GetIndex() const { return m_iIndex; }
    float GetTrackSpeed() const { return m_fTrackSpeed; }
    float GetTextureOffset() const { return m_fTextureOffset; }
    void SetTextureOffset(float offset) { m_fTextureOffset = offset; }
    float GetHeightOffset() const { return m_fHeightOffset; }
    const ox::Matrix* GetTextureTransform() const { return m_pTextureTransform; }

private:
    ox::Atomic* m_pAtomic = nullptr;
    std::int32_t m_iIndex;
    std::array<ox::Atomic*, 2> m_wheels{};
    std::array<ox::Atomic*, 2> m_tracks{};
    float m_fTextureOffset = 0.0f;
    float m_fTrackSpeed = 1.0f;
    float m_fHeightOffset = 0.0f;
    ox::Matrix* m_pTextureTransform;
    Vec3 m_restPosition;
    ox::Quaternion m_rotation;
};

}  // namespace gd
