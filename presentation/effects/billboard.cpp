/*
 * Builds textured quads on the engine's particle batches. The protected constructor makes the
 * batch, its texture and its frame; the record constructors then set m_pInfo, write the one
 * particle and set the count to one. If the batch cannot be created, m_pAtomic stays null and the
 * later steps are skipped. Changes to the batch's count or constants go straight into its fields,
 * so each must be followed by the matching dirty bit.
 */
#include "presentation/effects/billboard.h"

#include "engine/core/frame.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/particle_batch.h"
#include "engine/world/world_membership.h"
#include "presentation/effects/framed_atomic.h"
#include "presentation/models/model_manager.h"
#include "presentation/textures/texture_manager.h"

#include <cstring>

namespace gd {
namespace {

// One particle at a position, a constant size, colour and texture rectangle; planar storage.
constexpr std::uint32_t kPositionedChannels = ox::kParticlePosition | ox::kParticleConstantTexCoords | 0x10000000;
// One particle drawn with its own matrix.
constexpr std::uint32_t kOrientedChannels = ox::kParticleMatrix | ox::kParticleConstantTexCoords | 0x10000000;

ox::Material* FirstMaterial(ox::Atomic* atomic)
{
    ox::Geometry* geometry = atomic->geometry;
    return geometry && geometry->materials.count > 0 ? geometry->materials.materials[0] : nullptr;
}

void SetBounds(ox::Atomic* atomic, const Vec3& centre, float radius)
{
    ox::Geometry* geometry = atomic->geometry;
    if (geometry && geometry->morphTargetCount > 0) {
        geometry->morphTargets[0].boundingSphere = ox::Sphere{ox::Vector3{centre.x, centre.y, centre.z}, radius};
    }
}

// Fills the first element of the channel only, so the stride is not needed; size must be that of
// one element.
void WriteFirst(ox::Atomic* atomic, std::uint32_t channel, const void* value, std::size_t size)
{
    ox::ParticleChannel out{};
    if (ox::ParticleBatchLock(atomic, &out, channel, ox::kParticleLockWrite) == 1 && out.data) {
        std::memcpy(out.data, value, size);
    }
    ox::ParticleBatchUnlock(atomic);
}

}  // namespace

CBillboard::CBillboard(std::int32_t capacity, std::uint32_t channels, const std::string& textureName)
{
    m_pAtomic = ox::ParticleBatchCreate(capacity, channels, 0);
    if (!m_pAtomic) {
        return;
    }
    ox::Texture* texture = GetTextureManager().GetTexture(textureName);
    if (ox::Material* material = FirstMaterial(m_pAtomic); material && texture) {
        ox::MaterialSetTexture(material, texture);
    }
    // The particles are written in world coordinates.
    ox::AtomicSetFrame(m_pAtomic, ox::FrameCreate());
    SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
}

CBillboard::CBillboard(const SBillboardInfo& info, const Vec3& position)
    : CBillboard(1, kPositionedChannels, info.textureName)
{
    // Only the address is kept, so the record must outlive the billboard. It has to be set before
    // Place, which takes the bounding radius from it.
    m_pInfo = &info;
    if (!m_pAtomic) {
        return;
    }
    SetLook(info.vSize, info.colour);
    Place(position);
}

void CBillboard::SetLook(const Vec2& size, const SgdRGBA& colour)
{
    if (!m_pAtomic) {
        return;
    }
    ox::ParticleBatch* batch = ox::ParticleBatchOf(m_pAtomic);
    batch->table.constants.size = ox::Vector2{size.x, size.y};
    batch->table.constants.colour = ox::ParticleColour{colour.r, colour.g, colour.b, colour.a};
    batch->dirtyBits |= ox::kParticleDirtyConstantSize | ox::kParticleDirtyConstantColour;
    if (ox::Material* material = FirstMaterial(m_pAtomic)) {
        material->color = ox::ColorRGBA{colour.r, colour.g, colour.b, colour.a};
    }
}

CBillboard::~CBillboard()
{
    Remove();
}

void CBillboard::Place(const Vec3& position)
{
    const ox::Vector3 at{position.x, position.y, position.z};
    WriteFirst(m_pAtomic, ox::kParticlePosition, &at, sizeof at);
    ox::ParticleBatch* batch = ox::ParticleBatchOf(m_pAtomic);
    batch->count = 1;
    batch->dirtyBits |= ox::kParticleDirtyCount;
    SetBounds(m_pAtomic, position, m_pInfo->vSize.x);
    if (ox::World* world = GetModelManager().GetEngineWorld()) {
        ox::WorldAddAtomic(world, m_pAtomic);
    }
}

void CBillboard::SetPosition(const Vec3& position)
{
    // A strip built through the protected constructor has no record, and Place would dereference
    // the null pointer.
    if (m_pAtomic && m_pInfo) {
        Place(position);
    }
}

void CBillboard::Remove()
{
    if (!m_pAtomic) {
        return;
    }
    if (ox::AtomicGetWorld(m_pAtomic)) {
        ox::WorldRemoveAtomic(ox::AtomicGetWorld(m_pAtomic), m_pAtomic);
    }
    DestroyAtomic();
}

void CBillboard::DestroyAtomic()
{
    DestroyFramedAtomic(m_pAtomic, &ox::ParticleBatchDestroy);
}

const float* CBillboard::GetTextureRectangle() const
{
    // Lets callers read four floats even without a batch. Otherwise the pointer goes into the live
    // table, so it follows later rectangle changes and ends with the batch.
    static const float kNone[4] = {};
    return m_pAtomic ? ox::ParticleBatchOf(m_pAtomic)->table.constants.texCoords : kNone;
}

void CBillboard::SetTextureRectangle(float u0, float v0, float u1, float v1)
{
    if (!m_pAtomic) {
        return;
    }
    ox::ParticleBatch* batch = ox::ParticleBatchOf(m_pAtomic);
    float* rectangle = batch->table.constants.texCoords;
    rectangle[0] = u0;
    rectangle[1] = v0;
    rectangle[2] = u1;
    rectangle[3] = v1;
    batch->dirtyBits |= ox::kParticleDirtyConstantTexCoords;
}

CAnimatedBillboard::CAnimatedBillboard(const SBillboardInfo& info, const Vec3& position)
    : CBillboard(info, position), m_fTimeLeft(info.fTime)
{
    // Shows the first frame from the start: with 8 frames u runs from 0 to 0.125. A count of zero
    // or less shows the whole texture and avoids the division.
    SetTextureRectangle(0.0f, 0.0f, info.iFrames > 0 ? 1.0f / static_cast<float>(info.iFrames) : 1.0f, 1.0f);
}

void CAnimatedBillboard::Update(float dt)
{
    const SBillboardInfo& info = *m_pInfo;
    // The negated comparison refuses a NaN duration along with zero and negative ones; the
    // division by fTime below relies on it.
    if (IsFinished() || info.iFrames <= 0 || !(info.fTime > 0.0f)) {
        return;
    }
    m_fTimeLeft -= dt;
    if (m_fTimeLeft < 0.0f && info.bLoop) {
        // The overshoot carries into the next round: with fTime 2, 0.1 left and dt 0.3, the time
        // goes to -0.2 and then to 1.8.
        m_fTimeLeft += info.fTime;
    }
    const float frames = static_cast<float>(info.iFrames);
    // With 8 frames, fTime 2 and 1.5 left this gives 8 x 0.25 = 2, so u runs from 0.25 to 0.375. A
    // strip that ended at -0.1 gives 8.4, hence 8, and is held at 7.
    int frame = static_cast<int>(frames * (1.0f - m_fTimeLeft / info.fTime));
    // The last instant of the strip shows its last frame, not one past it.
    frame = frame < info.iFrames ? frame : info.iFrames - 1;
    if (frame != m_iFrame) {
        m_iFrame = frame;
        SetTextureRectangle(static_cast<float>(frame) / frames, 0.0f, static_cast<float>(frame + 1) / frames, 1.0f);
    }
}

COrientedBillboard::COrientedBillboard(const SBillboardInfo& info, const ox::Matrix& matrix)
    : CBillboard(1, kOrientedChannels, info.textureName)
{
    m_pInfo = &info;
    if (!m_pAtomic) {
        return;
    }
    ox::Matrix scaled = matrix;
    // Scaling the two rows gives the quad its size; the copy keeps the caller's matrix as it was,
    // and the third row and the position pass unscaled.
    scaled.right =
        ox::Vector3{matrix.right.x * info.vSize.x, matrix.right.y * info.vSize.x, matrix.right.z * info.vSize.x};
    scaled.up = ox::Vector3{matrix.up.x * info.vSize.y, matrix.up.y * info.vSize.y, matrix.up.z * info.vSize.y};
    WriteFirst(m_pAtomic, ox::kParticleMatrix, &scaled, sizeof scaled);
    ox::ParticleBatch* batch = ox::ParticleBatchOf(m_pAtomic);
    batch->count = 1;
    batch->dirtyBits |= ox::kParticleDirtyCount;
    SetBounds(m_pAtomic, Vec3(matrix.pos.x, matrix.pos.y, matrix.pos.z), info.vSize.x);
}

CTimedBillboard::CTimedBillboard(const SBillboardInfo& info, const Vec3& position)
    : CBillboard(info, position), m_fTimeLeft(info.fTime)
{
}

}  // namespace gd
