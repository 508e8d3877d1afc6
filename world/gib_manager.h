#pragma once
// The flying debris of a level: small models on physics spheres, thrown by effects and removed when
// their time is up. The world owns one manager per level; the physics moves the pieces every frame.

#include "world/static_entity.h"

#include <list>
#include <memory>

namespace gd {

struct SGibInfo;

class CGibEntity : public CDynamicEntity {
public:
    // Seconds to live; a time that is not a finite number counts as 0.
    explicit CGibEntity(float time);
    ~CGibEntity() override;

    float life = 0.0f;
};

class CGibManager {
public:
    // Gib textures are looked for in "data/textures/gibs/".
    CGibManager();
    ~CGibManager();
    CGibManager(const CGibManager&) = delete;
    CGibManager& operator=(const CGibManager&) = delete;

    // Throws one piece of the record from the position with the source's motion (none without one).
    // A piece the physics cannot give a body (a mass or radius that is no finite number above 0) is
    // not thrown.
    void SpawnGib(const SGibInfo& info, const Vec3& position, const CDynamicEntity* source);
    // Ages the pieces; a piece out of time leaves the world with its body.
    void Update(float dt);
    // Every piece goes, whatever its time.
    void Clear();

    const std::list<std::unique_ptr<CGibEntity>>& GetGibs() const { return m_gibs; }

private:
    // Takes the piece out of the world and the physics and frees it.
    std::list<std::unique_ptr<CGibEntity>>::iterator Remove(std::list<std::unique_ptr<CGibEntity>>::iterator gib);

    std::list<std::unique_ptr<CGibEntity>> m_gibs;  // oldest first
};

}  // namespace gd
