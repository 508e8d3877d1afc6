/*
 * Keeps the laser beams of one texture in a list and draws the first of them as additive quads of
 * one particle batch. AddBeam creates or refreshes a shooter's beam; Update then ages, scrolls and
 * re-aims the list and copies it into the batch, and Render draws what the last Update copied. A
 * beam whose shooter was released keeps its last place until its life runs out. The list may hold
 * more beams than the batch, so the count drawn is capped separately.
 */
#include "presentation/effects/laser_beam_renderer.h"

#include "base/engine_vectors.h"
#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/texture.h"
#include "engine/world/atomic.h"
#include "engine/world/particle_batch.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/effects/effect_neighbours.h"
#include "presentation/textures/texture_manager.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gd {
namespace {

// Colour, matrix and texture rectangle per beam, planar storage.
constexpr std::uint32_t kBeamChannels = 0x1000008a;
constexpr std::uint32_t kFilterLinear = 2;
// Blend codes: source alpha, one; the beams add light.
constexpr std::uint32_t kSourceAlpha = 5;
constexpr std::uint32_t kOne = 2;
// The texture runs along the beam at this many lengths a second, one length per two units of beam.
constexpr float kScrollSpeed = 5.0f;
constexpr float kTextureLengthsPerUnit = 0.5f;

// The at axis of the camera's frame; false without one.
bool CameraAxis(const ox::Camera* camera, Vec3* axis)
{
    ox::Frame* frame = camera ? ox::CameraGetFrame(camera) : nullptr;
    if (!frame) {
        return false;
    }
    *axis = FromEngine(ox::FrameGetWorldMatrix(frame)->at);
    return true;
}

// The beam's quad: beam vector, width vector of the width across the camera's view, normal and
// midpoint. False where the beam has no length or runs along the camera axis: the quad would have
// no width to face the camera with.
bool BeamMatrix(const Vec3& beam, const Vec3& cameraAxis, float halfWidth, const Vec3& midpoint, ox::Matrix* out)
{
    Vec3 across;
    cameraAxis.Cross(beam, across);
    if (across.IsZero() || !across.IsFinite()) {
        return false;
    }
    // Normalising takes the beam's length and angle out of the width: beams of 4 and 40 units both
    // get a width vector exactly halfWidth long.
    const Vec3 width = across.Normalised() * halfWidth;
    Vec3 normal;
    beam.Cross(width, normal);
    if (normal.IsZero() || !normal.IsFinite()) {
        return false;
    }
    *out = ox::Matrix{};
    // The right axis keeps the beam's full length, because Update reads it back as the beam vector
    // once the shooter is gone.
    out->right = ToEngine(beam);
    out->up = ToEngine(width);
    out->at = ToEngine(normal.Normalised());
    out->pos = ToEngine(midpoint);
    return true;
}

// Writes one value per beam into the batch channel.
template <class T, class Value>
void WriteChannel(ox::Atomic* atomic, std::uint32_t channel, const std::vector<const SLaserBeam*>& beams, Value value)
{
    ox::ParticleChannel out{};
    if (ox::ParticleBatchLock(atomic, &out, channel, ox::kParticleLockWrite) == 1 && out.data) {
        auto* bytes = static_cast<std::uint8_t*>(out.data);
        for (std::size_t i = 0; i < beams.size(); ++i) {
            const T written = value(*beams[i]);
            // The stride reported by the lock, not the size of T, separates two beams' values. The
            // caller must pass no more beams than the batch holds.
            std::memcpy(bytes + static_cast<std::ptrdiff_t>(i) * out.stride, &written, sizeof written);
        }
    }
    ox::ParticleBatchUnlock(atomic);
}

}  // namespace

CLaserBeamRenderer::CLaserBeamRenderer(const std::string& textureName, bool wide)
    : CBillboard(kMostBeams, kBeamChannels, textureName), m_bWide(wide)
{
    if (!m_pAtomic) {
        return;
    }
    ox::ParticleBatch* batch = ox::ParticleBatchOf(m_pAtomic);
    if (ox::Texture* texture = GetTextureManager().GetTexture(textureName)) {
        // Only the low byte is replaced; the bits above it stay as the texture had them.
        ox::TextureSetFilterAddressing(texture, (ox::TextureGetFilterAddressing(texture) & ~0xFFu) | kFilterLinear);
    }
    // With a count of 0, Render draws nothing until an Update has written beams.
    batch->count = 0;
    batch->table.sourceBlend = kSourceAlpha;
    batch->table.destinationBlend = kOne;
    batch->table.blendSwitch = 1;
    batch->dirtyBits |= ox::kParticleDirtyCount | ox::kParticleDirtyBlend;
}

// A null shooter would match the first released beam, so AddBeam rejects null before asking. The
// pointer stays valid while other beams come and go, since list nodes do not move.
SLaserBeam* CLaserBeamRenderer::FindBeam(const CEntity* shooter)
{
    const auto found =
        std::find_if(m_beams.begin(), m_beams.end(), [&](const SLaserBeam& beam) { return beam.shooter == shooter; });
    return found != m_beams.end() ? &*found : nullptr;
}

void CLaserBeamRenderer::AddBeam(const Vec3& start, float length, const CEntity* shooter)
{
    if (!shooter) {
        return;
    }
    const CEffectNeighbours& neighbours = GetEffectNeighbours();
    // The caller gives start and length, the weapon the direction: from (1, 0, 0) along (0, 0, 1)
    // for 10 units the end is (1, 0, 10) and the midpoint (1, 0, 5).
    const Vec3 end = start + neighbours.GetWeaponForward(*shooter) * length;
    const Vec3 beam = end - start;
    const Vec3 midpoint = (start + end) * 0.5f;
    SLaserBeam* existing = FindBeam(shooter);
    SLaserBeam added;
    // Either the beam in the list or the local one, which joins the list only at the end.
    SLaserBeam& target = existing ? *existing : added;
    Vec3 cameraAxis;
    CCameraManager* cameras = GetCameraManager();
    ox::Matrix matrix;
    // When no quad can be built, a known beam keeps its former matrix and a new one enters the
    // list undrawn, until an Update succeeds in building it.
    if (cameras && CameraAxis(cameras->GetViewCamera(), &cameraAxis) &&
        BeamMatrix(beam, cameraAxis, 0.5f, midpoint, &matrix)) {
        target.matrix = matrix;
        target.bHasMatrix = true;
    }
    target.offset = midpoint - neighbours.GetMuzzlePosition(*shooter);
    target.life = 1.0f;
    target.length = length;
    // Only a new beam gets its texture range, so a refresh does not make the scrolling texture
    // jump. A beam of 10 units starts with u from 0 to 5.
    if (!existing) {
        target.shooter = shooter;
        target.u1 = beam.Length() * kTextureLengthsPerUnit;
        m_beams.push_back(target);
    }
}

// Has to run before the entity goes away, because Update passes the shooter by reference to the
// neighbour. If the same shooter fires again later, it gets a new beam.
void CLaserBeamRenderer::ReleaseOwner(const CEntity* shooter)
{
    for (SLaserBeam& beam : m_beams) {
        if (beam.shooter == shooter) {
            beam.shooter = nullptr;
        }
    }
}

void CLaserBeamRenderer::Update(float dt, const ox::Camera* camera)
{
    if (m_beams.empty() || !m_pAtomic) {
        return;
    }
    // Expired beams go first, so that no later step sees a life of 0 or less. With steps of 0.25 a
    // fresh beam is removed on the fourth.
    m_beams.remove_if([dt](SLaserBeam& beam) {
        beam.life -= dt;
        return beam.life <= 0.0f;
    });
    Vec3 cameraAxis;
    const bool hasCamera = CameraAxis(camera, &cameraAxis);
    const CEffectNeighbours& neighbours = GetEffectNeighbours();
    const float halfWidth = m_bWide ? 1.0f : 0.5f;
    for (SLaserBeam& beam : m_beams) {
        // Both ends move by the same amount, which scrolls the texture without stretching it: a
        // step of 0.1 shifts it by half a length.
        beam.u0 += kScrollSpeed * dt;
        beam.u1 += kScrollSpeed * dt;
        // The last matrix supplies the beam for a released shooter; a live one overrides both
        // values below.
        Vec3 vector = FromEngine(beam.matrix.right);
        Vec3 midpoint = FromEngine(beam.matrix.pos);
        if (beam.shooter) {
            const Vec3 forward = neighbours.GetWeaponForward(*beam.shooter);
            const Vec3 muzzle = neighbours.GetMuzzlePosition(*beam.shooter);
            vector = forward * beam.length;
            midpoint = (muzzle + (muzzle + vector)) * 0.5f;
            beam.offset = midpoint - muzzle;
        }
        ox::Matrix matrix;
        // Without a camera, or with the beam along its axis, the previous matrix stays and the
        // beam still ages and scrolls.
        if (hasCamera && BeamMatrix(vector, cameraAxis, halfWidth, midpoint, &matrix)) {
            beam.matrix = matrix;
            beam.bHasMatrix = true;
        }
    }
    // Reached even when the last beam has just expired, so that the batch's count drops to 0. The
    // next Update would return early and leave the old count standing.
    WriteBatch(GetDrawnCount());
}

int CLaserBeamRenderer::GetDrawnCount() const
{
    const auto withMatrix =
        std::count_if(m_beams.begin(), m_beams.end(), [](const SLaserBeam& b) { return b.bHasMatrix; });
    // With 25 beams ready this gives 20.
    return static_cast<int>(std::min<std::ptrdiff_t>(withMatrix, kMostBeams));
}

void CLaserBeamRenderer::WriteBatch(int drawn)
{
    std::vector<const SLaserBeam*> beams;
    for (const SLaserBeam& beam : m_beams) {
        // Beams earlier in the list win. The given count comes from GetDrawnCount, so the vector
        // ends up exactly that long and matches the batch's count.
        if (beam.bHasMatrix && static_cast<int>(beams.size()) < drawn) {
            beams.push_back(&beam);
        }
    }
    ox::ParticleBatch* batch = ox::ParticleBatchOf(m_pAtomic);
    batch->count = drawn;
    batch->dirtyBits |= ox::kParticleDirtyCount;
    if (drawn == 0) {
        return;
    }
    WriteChannel<ox::ParticleColour>(m_pAtomic, ox::kParticleColour, beams, [](const SLaserBeam& beam) {
        // The remaining life is the opacity: 0.5 gives 127. Update has removed lives of 0 or less
        // and AddBeam starts them at 1, so the value fits the byte.
        return ox::ParticleColour{255, 255, 255, static_cast<std::uint8_t>(static_cast<int>(beam.life * 255.0f))};
    });
    struct STexCoords {
        float u0, v0, u1, v1;
    };
    WriteChannel<STexCoords>(m_pAtomic, ox::kParticleTexCoords, beams, [](const SLaserBeam& beam) {
        return STexCoords{beam.u0, 0.0f, beam.u1, 1.0f};
    });
    WriteChannel<ox::Matrix>(m_pAtomic, ox::kParticleMatrix, beams, [](const SLaserBeam& beam) { return beam.matrix; });
}

void CLaserBeamRenderer::Render()
{
    // The count is the one stored by the last Update, not the present length of the list.
    if (m_pAtomic && ox::ParticleBatchOf(m_pAtomic)->count > 0) {
        m_pAtomic->renderCallback(m_pAtomic);
    }
}

void CLaserBeamRenderer::Clear()
{
    DestroyAtomic();
    m_beams.clear();
}

}  // namespace gd
