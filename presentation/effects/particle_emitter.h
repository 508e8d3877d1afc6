#pragma once
// One particle record turned into an emitter of the engine's standard particles. Effect instances
// start it, let it emit for the record's emit time and reap it once its batch is empty; entities keep
// one for their whole life, move it every frame and vary its emission count.

#include "base/vectors.h"
#include "presentation/effects/particle_info.h"

#include <cstdint>

namespace ox {
struct Atomic;
struct Matrix;
struct ParticleBatchLink;
struct ParticleEmitter;
struct StandardEmitter;
}  // namespace ox

namespace gd {

class CParticleEmitter {
public:
    // Builds the engine objects; the emitter neither emits nor lives until Start. A direction, when
    // given, replaces the record's.
    explicit CParticleEmitter(const SParticleInfo& info, const Vec3* direction = nullptr);
    // Releases whatever is still held.
    ~CParticleEmitter();
    CParticleEmitter(const CParticleEmitter&) = delete;
    CParticleEmitter& operator=(const CParticleEmitter&) = delete;

    // Begins emission at the position, in world coordinates.
    void Start(const Vec3& position);
    // Advances the particles; false once the emitter has neither particles nor emission left (and
    // before it is started).
    bool Update(float dt);
    // As Update, then the emitter moves to the position.
    bool MoveAndUpdate(const Vec3& position, float dt);
    // A persistent emitter's frame: turned by the rotation when given, moved and advanced, never
    // stopped by its emit time.
    void Move(const Vec3& position, float dt, const ox::Matrix* rotation = nullptr);
    void SetEmitCount(std::int32_t count);
    void SetEmitGap(float gap);
    // Live particles go on until they die.
    void StopEmitting();
    void StartEmitting();
    // Draws the particles without depth writes.
    void Render();
    // Destroys the engine objects; nothing is left to draw or update.
    void Release();

    bool IsEmitting() const { return m_bEmitting; }
    // The standard property's particles per emission and emitter position; 0 and the origin once
    // released.
    std::int32_t GetEmitCount() const;
    Vec3 GetPosition() const;
    bool IsAlive() const { return m_bAlive; }
    // The engine's records, null once released.
    ox::Atomic* GetAtomic() const { return m_pAtomic; }
    const ox::StandardEmitter* GetStandard() const { return m_pStandard; }
    const ox::ParticleBatchLink* GetBatchLink() const { return m_pBatch; }

private:
    void AdvanceAtomic(float dt);
    // Clears or sets the engine emitter's emission bit with the flag.
    void SetEmitting(bool on);

    ox::Atomic* m_pAtomic = nullptr;
    ox::ParticleEmitter* m_pEmitter = nullptr;
    ox::StandardEmitter* m_pStandard = nullptr;
    ox::ParticleBatchLink* m_pBatch = nullptr;
    bool m_bEmitting = false;
    bool m_bAlive = false;
    float m_fEmitTime = 0.0f;
    float m_fElapsed = 0.0f;
    Vec3 m_vBaseDirection;
};

// Whether the record can make an emitter: no negative count and every number finite.
bool IsBuildableParticleInfo(const SParticleInfo& info);

}  // namespace gd
