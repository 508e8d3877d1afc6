/*
 * Keeps short-lived debris pieces in a list that owns them. SpawnGib builds a piece, gives it a
 * model and a physics body, and lists it only when the body exists; Update then counts its life
 * down. Listed pieces leave through Remove, which undoes the world and physics entries before the
 * memory goes.
 */
#include "world/gib_manager.h"

#include "physics/physics.h"
#include "presentation/effects/effect_records.h"
#include "presentation/models/model.h"
#include "presentation/textures/texture_manager.h"

#include <cmath>
#include <iterator>

namespace gd {

// An infinite time would never count down to 0, so it is replaced; a piece with life 0 goes at the
// next Update.
CGibEntity::CGibEntity(float time) : life(std::isfinite(time) ? time : 0.0f)
{
    physicsState.physicsLod = kPhysicsLodKinematic;
    geomData.collisionClass = kCollisionDebris;
    geomData.owner = this;
}

CGibEntity::~CGibEntity()
{
    delete model;
    model = nullptr;
}

CGibManager::CGibManager()
{
    GetTextureManager().AddSearchPath("data/textures/gibs/");
}

CGibManager::~CGibManager()
{
    Clear();
}

void CGibManager::SpawnGib(const SGibInfo& info, const Vec3& position, const CDynamicEntity* source)
{
    CPhysics* physics = GetPhysics();
    if (!physics || !position.IsFinite()) {
        return;
    }
    auto gib = std::make_unique<CGibEntity>(info.time);
    gib->position = position;
    if (source) {
        gib->velocity = source->velocity;
        gib->angularVelocity = source->angularVelocity;
    }
    if (gib->CreateModel(info.modelName)) {
        gib->UpdateModelTransform();
    }
    if (!physics->CreateGibBody(*gib, info.mass, info.radius)) {
        // The piece is freed on return, so its model has to leave the world first.
        if (gib->model) {
            gib->model->RemoveFromWorld();
        }
        return;
    }
    m_gibs.push_back(std::move(gib));
}

void CGibManager::Update(float dt)
{
    for (auto gib = m_gibs.begin(); gib != m_gibs.end();) {
        (*gib)->life -= dt;
        // With 0.5 s left and steps of 0.2 s, a piece goes in the third call. Remove hands back
        // the next piece, so the loop stays valid after the erase.
        gib = (*gib)->life > 0.0f ? std::next(gib) : Remove(gib);
    }
}

void CGibManager::Clear()
{
    // Every piece, however long it had left to live.
    for (auto gib = m_gibs.begin(); gib != m_gibs.end();) {
        gib = Remove(gib);
    }
}

std::list<std::unique_ptr<CGibEntity>>::iterator
CGibManager::Remove(std::list<std::unique_ptr<CGibEntity>>::iterator gib)
{
    // A piece without a model has nothing to take out of the world.
    if ((*gib)->model) {
        (*gib)->model->RemoveFromWorld();
    }
    if (CPhysics* physics = GetPhysics()) {
        physics->DestroyGibBody(**gib);
    }
    return m_gibs.erase(gib);
}

}  // namespace gd
