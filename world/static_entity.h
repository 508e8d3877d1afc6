#pragma once

#include "base/entity.h"
#include "base/vectors.h"
#include "engine/core/quaternion.h"
#include "physics/physics_state.h"

#include <cstdint>
#include <string>

// The base of every game object with a place in the level: position and orientation, a model, health
// with armour, the physics handles and the collision record its geoms point to, a sound, and the two
// damage entry points. Health changes from hits and blasts only where this machine has authority;
// destruction is never done here but found by the subclasses' death check (message 13).
namespace gd {

class CModel;
struct SSoundInstance;

// The camera's point of view, the object argument of messages 4 (level of detail) and 16 (shadows).
struct SViewPoint {
    Vec3 position;
    Vec3 direction;
};

class CStaticEntity : public CEntity {
public:
    // A vehicle's engine and a building are heard once they have been this many seconds in play.
    static constexpr float kSoundEnabledAfter = 1.0f;

    CStaticEntity();
    // Unregisters and frees the sound; the model is the subclasses' to free.
    ~CStaticEntity() override;

    // 4: level of detail; 16: shadows; 17: shadow pass; every other id: false.
    bool HandleMessage(const SMessage& message) override;
    virtual void OnDamaged() {}
    virtual void OnDestroyed() {}

    void UpdateLod(const SViewPoint& camera);
    // Applies received health too: neither alive nor authority is checked; a value that is not finite
    // is refused.
    void SetHealth(float h);
    // A hit of the weapon effect of that index; an index outside the effects table does nothing.
    void TakeHit(const Vec3& hitPosition, std::int32_t effectIndex, CEntity* source, const Vec3& direction);
    void TakeBlastDamage(float amount);
    // A new model of the name in the world in place of the old; an empty name keeps the old (false).
    bool CreateModel(const std::string& modelName);
    // Takes the current model out of the world and shows the given one in its place (none for null);
    // the caller keeps both.
    void ShowModel(CModel* shown);
    // The entity's own sound of the sample at the volume, when an audio system runs and the name is not
    // empty (false otherwise); registering it is the caller's choice.
    bool AttachEntitySound(const std::string& sample, std::int32_t volume);
    // The model placed at the entity; up, at and right read back from its frame.
    void UpdateModelTransform();
    bool AttachModel(CModel* child, std::int32_t frameSelector, const Vec3& offset, const Vec3& angles, bool shown);
    bool DetachModel(CModel* child);
    void AlignToNormal(const Vec3& normal, float maximumDegrees);
    // A model whose set has a collision mesh.
    bool HasActiveModel() const;

    std::uint8_t listIndex = 0;
    Vec3 position;
    ox::Quaternion orientation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    Vec3 right{1.0f, 0.0f, 0.0f};
    Vec3 at{0.0f, 0.0f, 1.0f};
    float cameraDistanceSquared = 0.0f;
    bool damageable = false;
    float health = 1.0f;
    float maxHealth = 0.0f;
    std::int32_t side = 0;  // 0 player side, 1 neutral building, 2 Korvath side
    bool healthChanged = false;
    float age = 0.0f;
    float sendTimer = 0.0f;
    float sendInterval = 0.05f;
    std::int32_t armourType = 0;  // its low 8 bits index the damage table
    std::string screenName = "Unknown Entity";
    CModel* model = nullptr;
    SPhysicsState physicsState;
    SGeomUserData geomData;
    bool alive = false;
    SSoundInstance* sound = nullptr;
};

// The entity base of everything that moves: vehicles and projectiles.
class CDynamicEntity : public CStaticEntity {
public:
    CDynamicEntity();

    bool authority;          // this machine drives the motion and applies the controls
    bool bodyDirty = false;  // set from outside; pushed into the body on the next physics message
    Vec3 velocity;
    Vec3 angularVelocity;  // radians per second
};

}  // namespace gd
