#pragma once
// A trail of textured quads laid along the path of a moving point (scorched ground, a crater ring),
// each quad turned along the direction of travel, at most the record's segment count of them: a full
// strip drops its oldest segment for each new one. The game lays no strip.

#include "base/colours.h"
#include "base/vectors.h"
#include "engine/core/matrix.h"
#include "presentation/effects/billboard.h"

#include <cstdint>
#include <list>
#include <string>

namespace gd {

struct SDecalInfo {
    std::string textureName;
    std::int32_t segments = 0;
    Vec2 size;  // across, along
    SgdRGBA colour;
};

// The two strips the program defines.
const SDecalInfo& ScorchDecal();
const SDecalInfo& CraterDecal();

class CDecalStrip : private CBillboard {
public:
    explicit CDecalStrip(const SDecalInfo& info);
    ~CDecalStrip() override;

    // Lays a segment at the point advanced by 0.03 x the velocity, the strip's frame taking the
    // matrix; the point is advanced for the caller. A point or velocity that is not finite lays none.
    void AddSegment(Vec3& point, const Vec3& velocity, const ox::Matrix& frameMatrix);
    // As above with an identity frame, advancing by 0.015 x the velocity.
    void AddSegment(Vec3& point, const Vec3& velocity);
    // The strip's frame takes the matrix; every segment is drawn combined with it.
    void Transform(const ox::Matrix& matrix);
    void Render();

    using CBillboard::GetAtomic;
    const std::list<ox::Matrix>& GetSegments() const { return m_segments; }

private:
    void Lay(Vec3& point, const Vec3& velocity, float step, float upwardLimit, const Vec3& offset);
    // Writes every segment, combined with the matrix, into the batch.
    void WriteSegments(const ox::Matrix& matrix);

    const SDecalInfo& m_info;
    std::list<ox::Matrix> m_segments;  // oldest first
    ox::Matrix m_frameMatrix{};
};

}  // namespace gd
