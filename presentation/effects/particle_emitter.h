#pragma once
// Stand-in until the effect system is built: an emitter that draws nothing but keeps what it is told
// (started, where it is, its emission count, its age), so that its owners can be checked. Replaced by
// the effect system's emitter over the engine's particles.

#include "base/vectors.h"
#include "presentation/effects/particle_info.h"

#include <cstdint>

namespace gd {

class CParticleEmitter {
public:
    explicit CParticleEmitter(const SParticleInfo& info) : m_info(info) {}

    void Start(const Vec3& position)
    {
        m_bStarted = true;
        m_vPosition = position;
    }
    void Move(const Vec3& position, float dt)
    {
        m_vPosition = position;
        m_fAge += dt;
    }
    void SetEmitCount(std::int32_t count) { m_iEmitCount = count; }
    void Render() { ++m_iRenders; }
    void Release() { m_bStarted = false; }

    const SParticleInfo& GetInfo() const { return m_info; }
    bool IsStarted() const { return m_bStarted; }
    const Vec3& GetPosition() const { return m_vPosition; }
    std::int32_t GetEmitCount() const { return m_iEmitCount; }
    float GetAge() const { return m_fAge; }
    int GetRenderCount() const { return m_iRenders; }

private:
    SParticleInfo m_info;
    bool m_bStarted = false;
    Vec3 m_vPosition;
    std::int32_t m_iEmitCount = 0;
    float m_fAge = 0.0f;
    int m_iRenders = 0;
};

}  // namespace gd
