#pragma once
// Textured quads of the particle batches: the base of the laser beams, and billboards built from a
// billboard record (plain, animated through a strip of frames, oriented by a matrix, timed). The game
// places no billboard; the family is there for the records the scripts can fill.

#include "base/vectors.h"
#include "engine/core/matrix.h"
#include "presentation/effects/effect_records.h"

#include <cstdint>
#include <string>

namespace ox {
struct Atomic;
}

namespace gd {

class CBillboard {
public:
    // A one-particle billboard of the record at the position, in the level's engine world.
    CBillboard(const SBillboardInfo& info, const Vec3& position);
    virtual ~CBillboard();
    CBillboard(const CBillboard&) = delete;
    CBillboard& operator=(const CBillboard&) = delete;

    // Moves particle, frame and bounds and enters the world again.
    void SetPosition(const Vec3& position);
    // Takes the billboard out of the world and destroys it.
    void Remove();

    ox::Atomic* GetAtomic() const { return m_pAtomic; }
    // The texture rectangle u0, v0, u1, v1.
    const float* GetTextureRectangle() const;

protected:
    // A batch of the capacity and channels with the texture on its first material; null info.
    CBillboard(std::int32_t capacity, std::uint32_t channels, const std::string& textureName);
    void SetTextureRectangle(float u0, float v0, float u1, float v1);
    // Constant size and colour of every particle; the colour also goes to the first material.
    void SetLook(const Vec2& size, const SgdRGBA& colour);
    void DestroyAtomic();

    ox::Atomic* m_pAtomic = nullptr;
    const SBillboardInfo* m_pInfo = nullptr;

private:
    // Writes the one particle and places frame and bounds at the position.
    void Place(const Vec3& position);
};

// A billboard whose texture is a strip of iFrames frames shown over fTime seconds.
class CAnimatedBillboard : public CBillboard {
public:
    CAnimatedBillboard(const SBillboardInfo& info, const Vec3& position);
    void Update(float dt);
    bool IsFinished() const { return m_fTimeLeft <= 0.0f && !m_pInfo->bLoop; }
    int GetFrame() const { return m_iFrame; }

private:
    float m_fTimeLeft = 0.0f;
    int m_iFrame = 0;
};

// A billboard drawn with a matrix: its first row scaled by the width, its second by the height.
class COrientedBillboard : public CBillboard {
public:
    COrientedBillboard(const SBillboardInfo& info, const ox::Matrix& matrix);
};

// A billboard with fTime seconds to live.
class CTimedBillboard : public CBillboard {
public:
    CTimedBillboard(const SBillboardInfo& info, const Vec3& position);
    float GetTimeLeft() const { return m_fTimeLeft; }

private:
    float m_fTimeLeft = 0.0f;
};

}  // namespace gd
