/*
 * Builds an engine particle atomic from a script record and runs it through its life. The
 * constructor copies the record into the emitter's properties, Start places and arms it, and
 * Update or MoveAndUpdate then step it until no particle is left. Move steps it too but leaves its
 * end to the caller. The standard and batch pointers lead into the emitter's own memory, so they
 * last only until Release. They stay null when the atomic could not be built, which is what the
 * methods' null checks are for.
 */
#include "presentation/effects/particle_emitter.h"

#include "base/engine_vectors.h"
#include "base/finite_values.h"
#include "engine/core/frame.h"
#include "engine/core/vector.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/particle.h"
#include "engine/world/particle_standard.h"
#include "presentation/effects/depth_writes.h"
#include "presentation/effects/framed_atomic.h"
#include "presentation/textures/texture_manager.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace gd {
namespace {

// Particles per block of the emitter's particle class.
constexpr std::int32_t kParticlesPerBlock = 32;
// The particles' bounding sphere around the emitter position.
constexpr float kParticleSphereRadius = 20.0f;
// The direction of a record that names none: not zero, so that the speed has somewhere to go.
constexpr float kNoDirection = 0.0001f;

// Gives each particle storage for the animations the record switches on. EmitterClassFlags has to
// test the same switches, so that the emitter's ranges and the particles' data go together.
std::uint32_t ParticleClassFlags(const SParticleInfo& info)
{
    return ox::kParticleClassVelocity | 0x1 | (info.bAnimColour ? ox::kParticleClassColour : 0u) |
           (info.bAnimSize ? ox::kParticleClassSize : 0u) | (info.bAnimRotate ? ox::kParticleClassRotation : 0u);
}

// The emitter's half of the pair: a range property is requested only for an animation that is on.
std::uint32_t EmitterClassFlags(const SParticleInfo& info)
{
    return ox::kEmitterClassStandard | ox::kEmitterClassBatchLink | (info.bAnimColour ? ox::kEmitterClassColour : 0u) |
           (info.bAnimSize ? ox::kEmitterClassSize : 0u) | (info.bAnimRotate ? ox::kEmitterClassRotation : 0u);
}

template <class T> T* Property(ox::ParticleEmitter* emitter, std::int32_t id)
{
    // A negative offset means the emitter's class lacks the property, which the caller sees as
    // null. Otherwise the result points into the emitter and must not be freed.
    const std::int32_t offset = ox::ParticlePropertyTableGetOffset(emitter->header.emitterClass->table, id);
    return offset < 0 ? nullptr : ox::ParticlePropertyAt<T>(emitter, offset);
}

void CopyColour(const SgdRGBAFloat& colour, float out[4])
{
    out[0] = colour.r;
    out[1] = colour.g;
    out[2] = colour.b;
    out[3] = colour.a;
}

// Fills start and end ranges for the animated values only; the constructor writes the constant
// ones into the standard property instead.
void WriteAnimations(const SParticleInfo& info, ox::ParticleEmitter* emitter)
{
    if (auto* colour =
            info.bAnimColour ? Property<ox::ParticleColourRanges>(emitter, ox::kEmitterPropertyColour) : nullptr) {
        CopyColour(info.initColour, colour->start);
        CopyColour(info.initColourBias, colour->startBias);
        CopyColour(info.endColour, colour->end);
        CopyColour(info.endColourBias, colour->endBias);
    }
    if (auto* size = info.bAnimSize ? Property<ox::ParticleSizeRanges>(emitter, ox::kEmitterPropertySize) : nullptr) {
        size->start = ToEngine(info.initSize);
        size->startBias = ToEngine(info.initSizeBias);
        size->end = ToEngine(info.endSize);
        size->endBias = ToEngine(info.endSizeBias);
    }
    if (auto* rotation =
            info.bAnimRotate ? Property<ox::ParticleRotationRanges>(emitter, ox::kEmitterPropertyRotation) : nullptr) {
        rotation->start = info.fInitRotate;
        rotation->startBias = info.fInitRotateBias;
        rotation->end = info.fEndRotate;
        rotation->endBias = info.fEndRotateBias;
    }
}

}  // namespace

// Rejects negative counts and values that are infinite or not a number; counts of 0 pass. The
// constructor does not call this, so a record has to be checked before it is built.
bool IsBuildableParticleInfo(const SParticleInfo& info)
{
    const auto colourFinite = [](const SgdRGBAFloat& c) { return AllFinite({c.r, c.g, c.b, c.a}); };
    const auto sizeFinite = [](const Vec2& v) { return AllFinite({v.x, v.y}); };
    return info.iMaxPrts >= 0 && info.iNumEmit >= 0 && info.iNumEmitBias >= 0 && info.vDir.IsFinite() &&
           info.vDirBias.IsFinite() && info.vForce.IsFinite() &&
           AllFinite({info.fEmitGap, info.fEmitGapBias, info.fPrtLife, info.fPrtLifeBias, info.fVel, info.fVelBias,
                      info.fCnsRotate, info.fInitRotate, info.fInitRotateBias, info.fEndRotate, info.fEndRotateBias,
                      info.fEmitTime}) &&
           colourFinite(info.initColour) && colourFinite(info.initColourBias) && colourFinite(info.endColour) &&
           colourFinite(info.endColourBias) && sizeFinite(info.cnsSize) && sizeFinite(info.initSize) &&
           sizeFinite(info.initSizeBias) && sizeFinite(info.endSize) && sizeFinite(info.endSizeBias);
}

CParticleEmitter::CParticleEmitter(const SParticleInfo& info, const Vec3* direction)
{
    ox::ParticleEmitterClass* emitterClass = ox::ParticleEmitterClassCreate(EmitterClassFlags(info));
    ox::ParticleClass* particleClass = ox::ParticleClassCreate(ParticleClassFlags(info));
    // Both classes are needed. If either is missing, the atomic and the pointers derived from it
    // stay null.
    m_pAtomic = emitterClass && particleClass ? ox::ParticleAtomicCreate(emitterClass, 0) : nullptr;
    m_pEmitter = m_pAtomic ? ox::ParticleAtomicGetEmitter(m_pAtomic) : nullptr;
    if (m_pEmitter) {
        ox::ParticleEmitterSetParticleClass(m_pEmitter, particleClass, kParticlesPerBlock);
    }
    // The atomic's emitter holds the classes from here on.
    if (emitterClass) {
        // Each class is released on its own test, so that one is not leaked when creating the
        // other failed.
        ox::ParticleEmitterClassDestroy(emitterClass);
    }
    if (particleClass) {
        ox::ParticleClassDestroy(particleClass);
    }
    m_fEmitTime = info.fEmitTime;
    if (!m_pEmitter) {
        return;
    }
    // Used below without a null check, because EmitterClassFlags requests these two properties for
    // every record.
    m_pStandard = Property<ox::StandardEmitter>(m_pEmitter, ox::kEmitterPropertyStandard);
    m_pBatch = Property<ox::ParticleBatchLink>(m_pEmitter, ox::kEmitterPropertyBatchLink);

    // The caller's direction wins over the record's, and a zero one counts as none. The choice is
    // stored unrotated so that Move can turn it afresh each time.
    if (direction && !direction->IsZero()) {
        m_vBaseDirection = *direction;
    } else if (!info.vDir.IsZero()) {
        m_vBaseDirection = info.vDir;
    } else {
        m_vBaseDirection = Vec3(kNoDirection, kNoDirection, kNoDirection);
    }
    ox::StandardEmitter& standard = *m_pStandard;
    standard.maxParticles = info.iMaxPrts;
    standard.emitPosition = ox::Vector3{0.0f, 0.0f, 0.0f};
    standard.particlesPerEmit = info.iNumEmit;
    standard.particlesPerEmitBias = info.iNumEmitBias;
    standard.emitGap = info.fEmitGap;
    standard.emitGapBias = info.fEmitGapBias;
    standard.life = info.fPrtLife;
    standard.lifeBias = info.fPrtLifeBias;
    standard.speed = info.fVel;
    standard.speedBias = info.fVelBias;
    standard.direction = ToEngine(m_vBaseDirection);
    standard.directionBias = ToEngine(info.vDirBias);
    standard.force = ToEngine(info.vForce);
    // Size, colour and rotation speed are written here only when they are constant; the animated
    // ones go through WriteAnimations.
    if (!info.bAnimSize) {
        standard.size = ToEngine(info.cnsSize);
    }
    if (!info.bAnimColour) {
        standard.colour = ox::ParticleColour{info.cnsColour.r, info.cnsColour.g, info.cnsColour.b, info.cnsColour.a};
    }
    if (!info.bAnimRotate) {
        standard.rotationSpeed = info.fCnsRotate;
    }
    // The whole texture, from corner (0, 0) to corner (1, 1).
    standard.texCoords[0] = 0.0f;
    standard.texCoords[1] = 0.0f;
    standard.texCoords[2] = 1.0f;
    standard.texCoords[3] = 1.0f;
    standard.texture = GetTextureManager().GetTexture(info.sTextureName);
    m_pBatch->sourceBlend = static_cast<std::uint32_t>(info.iSrcBlend);
    m_pBatch->destinationBlend = static_cast<std::uint32_t>(info.iDstBlend);
    WriteAnimations(info, m_pEmitter);
}

CParticleEmitter::~CParticleEmitter()
{
    Release();
}

void CParticleEmitter::Start(const Vec3& position)
{
    if (!m_pAtomic) {
        return;
    }
    m_pStandard->emitPosition = ToEngine(position);
    // The emit times and the elapsed time all return to 0, so a second Start runs like the first.
    m_pStandard->lastEmitTime = 0.0f;
    m_pStandard->nextEmitTime = 0.0f;
    m_fElapsed = 0.0f;
    m_bAlive = true;
    SetEmitting(true);
    // The particles live in world coordinates: the atomic's frame stays at the origin.
    if (!ox::AtomicGetFrame(m_pAtomic)) {
        // Made once and kept over restarts; Release destroys it along with the atomic.
        ox::AtomicSetFrame(m_pAtomic, ox::FrameCreate());
    }
    ox::Geometry* geometry = m_pAtomic->geometry;
    if (geometry && geometry->morphTargetCount > 0) {
        // As the frame stays at the origin, the sphere itself has to carry the emitter's position.
        geometry->morphTargets[0].boundingSphere = ox::Sphere{ToEngine(position), kParticleSphereRadius};
    }
}

void CParticleEmitter::AdvanceAtomic(float dt)
{
    const ox::ParticleUpdateData data{dt};
    ox::ParticleAtomicUpdate(m_pAtomic, &data);
}

bool CParticleEmitter::Update(float dt)
{
    if (!m_bAlive) {
        return false;
    }
    // The step comes first, so that the written count tested below belongs to this update.
    AdvanceAtomic(dt);
    m_fElapsed += dt;
    // Ends the emission only; particles already out live on. With an emit time of 0.5 and steps of
    // 0.2 it stops in the third update, at 0.6.
    if (m_bEmitting && m_fElapsed >= m_fEmitTime) {
        SetEmitting(false);
    }
    // One step that writes no particle ends the effect, even while it is still emitting. After
    // that Update returns false until Start is called again.
    if (m_pBatch->written == 0) {
        m_bAlive = false;
    }
    return m_pBatch->written != 0;
}

bool CParticleEmitter::MoveAndUpdate(const Vec3& position, float dt)
{
    const bool alive = Update(dt);
    if (m_pStandard) {
        // Set after the step, so this step still emits from the previous position and the next one
        // uses the new.
        m_pStandard->emitPosition = ToEngine(position);
    }
    return alive;
}

// Unlike Update, this neither counts elapsed time nor looks for the last particle: emission goes
// on until StopEmitting. The new position already applies to this step.
void CParticleEmitter::Move(const Vec3& position, float dt, const ox::Matrix* rotation)
{
    if (!m_pAtomic) {
        return;
    }
    if (rotation) {
        const ox::Vector3 base = ToEngine(m_vBaseDirection);
        // Turns the stored base direction, not the current one, so that rotations do not add up:
        // two calls with the same quarter turn leave a quarter turn.
        ox::Vector3TransformVector(&m_pStandard->direction, &base, rotation);
    }
    m_pStandard->emitPosition = ToEngine(position);
    AdvanceAtomic(dt);
}

void CParticleEmitter::SetEmitCount(std::int32_t count)
{
    if (m_pStandard) {
        m_pStandard->particlesPerEmit = count;
    }
}

std::int32_t CParticleEmitter::GetEmitCount() const
{
    // An emitter that could not be built, or was released, reports 0.
    return m_pStandard ? m_pStandard->particlesPerEmit : 0;
}

Vec3 CParticleEmitter::GetPosition() const
{
    return m_pStandard ? Vec3(m_pStandard->emitPosition.x, m_pStandard->emitPosition.y, m_pStandard->emitPosition.z)
                       : Vec3();
}

void CParticleEmitter::SetEmitGap(float gap)
{
    if (m_pStandard) {
        m_pStandard->emitGap = gap;
    }
}

void CParticleEmitter::StopEmitting()
{
    if (m_bEmitting) {
        SetEmitting(false);
    }
}

void CParticleEmitter::StartEmitting()
{
    if (!m_bEmitting) {
        SetEmitting(true);
    }
}

// Keeps the member and the engine's flag in step; the emitter's other flag bits stay as they are.
void CParticleEmitter::SetEmitting(bool on)
{
    m_bEmitting = on;
    if (m_pEmitter) {
        m_pEmitter->header.flags =
            on ? (m_pEmitter->header.flags | ox::kEmitterEmits) : (m_pEmitter->header.flags & ~ox::kEmitterEmits);
    }
}

void CParticleEmitter::Render()
{
    if (!m_pAtomic) {
        return;
    }
    // Without depth writes, one particle's quad does not cut out those drawn behind it later. They
    // are switched on afterwards whatever their state was before.
    SetDepthWrites(false);
    ox::ParticleAtomicRender(m_pAtomic);
    SetDepthWrites(true);
}

void CParticleEmitter::Release()
{
    // Does nothing for a null atomic, so the destructor may follow an explicit Release. The
    // pointers cleared next led into the emitter that went with the atomic.
    DestroyFramedAtomic(m_pAtomic, &ox::AtomicDestroy);
    m_pEmitter = nullptr;
    m_pStandard = nullptr;
    m_pBatch = nullptr;
    m_bAlive = false;
    m_bEmitting = false;
}

}  // namespace gd
