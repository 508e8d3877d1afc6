/*
 * Keeps the laid quads as matrices in m_segments and mirrors them into one particle batch. Both
 * AddSegment overloads go through Lay, which advances the point, builds the quad's matrix, drops
 * the oldest when full and has WriteSegments rewrite the batch. Transform rewrites it with a new
 * matrix and leaves the stored quads as they are. Render draws the atomic through its own callback
 * with depth writes off, then turns them on.
 */
#include "presentation/effects/decal_strip.h"

#include "base/engine_vectors.h"
#include "engine/core/frame.h"
#include "engine/world/atomic.h"
#include "engine/world/particle_batch.h"
#include "engine/world/world_membership.h"
#include "presentation/effects/depth_writes.h"
#include "presentation/models/model_manager.h"

#include <cstring>

namespace gd {
namespace {

// One matrix per segment, constant size, colour and texture rectangle; planar storage.
constexpr std::uint32_t kSegmentChannels = ox::kParticleMatrix | ox::kParticleConstantTexCoords | 0x10000000;
// Source alpha over inverse source alpha.
constexpr std::uint32_t kSourceAlpha = 5;
constexpr std::uint32_t kInverseSourceAlpha = 6;

ox::Matrix Identity()
{
    ox::Matrix identity{};
    identity.right.x = 1.0f;
    identity.up.y = 1.0f;
    identity.at.z = 1.0f;
    return identity;
}

}  // namespace

const SDecalInfo& ScorchDecal()
{
    // A static, because CDecalStrip keeps a reference to its record, which must live at least as
    // long as the strip.
    static const SDecalInfo scorch{"decals/decal_scorchA.dds", 20, Vec2(4.0f, 4.0f), SgdRGBA(255, 255, 255, 255)};
    return scorch;
}

const SDecalInfo& CraterDecal()
{
    static const SDecalInfo crater{"decals/crater_large.dds", 30, Vec2(4.0f, 4.0f), SgdRGBA(255, 255, 255, 255)};
    return crater;
}

CDecalStrip::CDecalStrip(const SDecalInfo& info)
    : CBillboard(info.segments > 0 ? info.segments : 1, kSegmentChannels, info.textureName),
      m_info(info),
      m_frameMatrix(Identity())
{
    if (!m_pAtomic) {
        return;
    }
    SetLook(info.size, info.colour);
    ox::ParticleBatch* batch = ox::ParticleBatchOf(m_pAtomic);
    // The atomic can enter the world below with nothing to draw; WriteSegments raises the count
    // once a segment is laid.
    batch->count = 0;
    batch->table.sourceBlend = kSourceAlpha;
    batch->table.destinationBlend = kInverseSourceAlpha;
    batch->table.blendSwitch = 1;
    batch->dirtyBits |= ox::kParticleDirtyCount | ox::kParticleDirtyBlend;
    if (ox::World* world = GetModelManager().GetEngineWorld()) {
        ox::WorldAddAtomic(world, m_pAtomic);
    }
}

CDecalStrip::~CDecalStrip() = default;

void CDecalStrip::AddSegment(Vec3& point, const Vec3& velocity, const ox::Matrix& frameMatrix)
{
    m_frameMatrix = frameMatrix;
    if (ox::Frame* frame = m_pAtomic ? ox::AtomicGetFrame(m_pAtomic) : nullptr) {
        ox::FrameTransform(frame, &frameMatrix, ox::kCombineReplace);
    }
    Lay(point, velocity, 0.03f, 0.1f, Vec3(frameMatrix.pos.x, frameMatrix.pos.y, frameMatrix.pos.z));
}

void CDecalStrip::AddSegment(Vec3& point, const Vec3& velocity)
{
    Lay(point, velocity, 0.015f, 0.2f, Vec3());
}

void CDecalStrip::Lay(Vec3& point, const Vec3& velocity, float step, float upwardLimit, const Vec3& offset)
{
    // A segment stays in the list until it is dropped, so one bad matrix would be written again
    // with each rewrite.
    if (!m_pAtomic || !point.IsFinite() || !velocity.IsFinite() || !offset.IsFinite()) {
        return;
    }
    // The caller's point moves too: velocity (0, 0, 10) with step 0.03 shifts it by 0.3. The
    // offset is added to the segment alone.
    point += velocity * step;
    Vec3 across(1.0f, 0.0f, 0.0f);
    Vec3 along(0.0f, 0.0f, 1.0f);
    const Vec3 up(0.0f, 1.0f, 0.0f);
    Vec3 turned;
    // The limit is a distance from the unit up vector. Velocity (0.15, 1, 0) is 0.15 away: the
    // overload with a frame matrix, limit 0.1, turns the quad, while the other, limit 0.2, lays it
    // flat.
    up.Cross(velocity, turned);
    // Straight up, and straight down too, where up x d has no direction: the quad lies flat.
    if ((velocity - up).Length() >= upwardLimit && !turned.IsZero()) {
        across = turned;
        across.Cross(velocity, along);
    }
    ox::Matrix segment{};
    segment.right = ToEngine(across.Normalised() * m_info.size.x);
    segment.up = ToEngine(velocity);
    segment.at = ToEngine(along.Normalised() * m_info.size.y);
    segment.pos = ToEngine(point + offset);
    // Room is made before the new segment is added, so the list does not outgrow the batch
    // WriteSegments copies it into. With a capacity of 20 the 21st segment pushes out the first.
    if (static_cast<std::int32_t>(m_segments.size()) >= ox::ParticleBatchOf(m_pAtomic)->capacity) {
        m_segments.pop_front();
    }
    m_segments.push_back(segment);
    WriteSegments(Identity());
}

void CDecalStrip::Transform(const ox::Matrix& matrix)
{
    m_frameMatrix = matrix;
    if (ox::Frame* frame = m_pAtomic ? ox::AtomicGetFrame(m_pAtomic) : nullptr) {
        ox::FrameTransform(frame, &matrix, ox::kCombineReplace);
    }
    WriteSegments(matrix);
}

void CDecalStrip::WriteSegments(const ox::Matrix& matrix)
{
    ox::ParticleBatch* batch = ox::ParticleBatchOf(m_pAtomic);
    ox::ParticleChannel out{};
    if (ox::ParticleBatchLock(m_pAtomic, &out, ox::kParticleMatrix, ox::kParticleLockWrite) == 1 && out.data) {
        auto* bytes = static_cast<std::uint8_t*>(out.data);
        for (const ox::Matrix& segment : m_segments) {
            ox::Matrix combined;
            ox::MatrixMultiply(&combined, &segment, &matrix);
            std::memcpy(bytes, &combined, sizeof combined);
            // The step is the channel's stride, which need not equal the size of a matrix.
            bytes += out.stride;
        }
    }
    ox::ParticleBatchUnlock(m_pAtomic);
    batch->count = static_cast<std::int32_t>(m_segments.size());
    batch->dirtyBits |= ox::kParticleDirtyCount;
}

void CDecalStrip::Render()
{
    if (!m_pAtomic) {
        return;
    }
    SetDepthWrites(false);
    m_pAtomic->renderCallback(m_pAtomic);
    SetDepthWrites(true);
}

}  // namespace gd
