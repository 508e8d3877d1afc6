#pragma once
// The beams of one laser texture: one beam per shooting weapon, drawn as camera-facing quads of one
// particle batch, the texture scrolling along the beam and the beam fading out within a second unless
// its weapon refreshes it.

#include "base/vectors.h"
#include "engine/core/matrix.h"
#include "presentation/effects/billboard.h"

#include <list>
#include <string>

namespace ox {
struct Camera;
}

namespace gd {

class CEntity;

struct SLaserBeam {
    // Beam vector (start to end), width vector, normal, midpoint: the matrix its quad is drawn with.
    ox::Matrix matrix{};
    bool bHasMatrix = false;  // false until beam and camera are apart from each other
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 1.0f;
    Vec3 offset;                       // midpoint minus the shooter's muzzle
    const CEntity* shooter = nullptr;  // null once released
    float life = 1.0f;                 // seconds
    float length = 0.0f;
};

class CLaserBeamRenderer : public CBillboard {
public:
    // The batch holds this many beams; the ones after them in the list wait.
    static constexpr int kMostBeams = 20;

    // Wide beams are twice as wide as the others.
    CLaserBeamRenderer(const std::string& textureName, bool wide);

    // Adds the shooter's beam or refreshes it, aimed from the start along the weapon for the length.
    void AddBeam(const Vec3& start, float length, const CEntity* shooter);
    // Ages, fades and turns the beams towards the camera; a beam out of life is removed.
    void Update(float dt, const ox::Camera* camera);
    // The shooter's beams stay where they are and fade out.
    void ReleaseOwner(const CEntity* shooter);
    SLaserBeam* FindBeam(const CEntity* shooter);
    void Render();
    // Destroys the batch and forgets every beam.
    void Clear();

    const std::list<SLaserBeam>& GetBeams() const { return m_beams; }
    // The particles the batch draws.
    int GetDrawnCount() const;

private:
    // Writes the colour, texture and matrix channels of the beams drawn.
    void WriteBatch(int drawn);

    std::list<SLaserBeam> m_beams;
    bool m_bWide = false;
};

}  // namespace gd
