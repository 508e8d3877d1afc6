/*
 * Checks what hits, blasts and received health values do to an entity: the health left, the
 * reactions called and the effect shown. Each hit goes through a weapon effect, whose type and the
 * entity's material pick the visible effect, while its damage type and the entity's armour pick a
 * percentage from the damage table. The fixture replaces those global tables with simple numbers
 * and restores them afterwards. An effect probe records what was spawned, and a switchable network
 * object makes the machine authority or client in the middle of a test.
 */
#include "engine/world/tests/particle_fixture.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/effects/effect_manager.h"
#include "world/road_warrior.h"
#include "world/tests/effect_probe.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"
#include "world/world_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace gd {
namespace {

// Counts the reactions instead of performing them. The overrides do not call the base class, so a
// destroyed entity keeps its flags and can be used again in the same test.
class CCountingEntity : public CStaticEntity {
public:
    void OnDamaged() override { ++damaged; }
    void OnDestroyed() override { ++destroyed; }
    int damaged = 0;
    int destroyed = 0;
};

class AuthorityOnly : public CWorldNetwork {
public:
    // Read at the time of the call, so a test changes role by assigning the field.
    bool IsAuthority() const override { return authority; }
    bool authority = true;
};

// Weapon effects 0 to 6 each of its own type with 40 damage of type 1, a damage table with 50 % for
// type 1 on armour 0, and an alive, damageable entity of armour 0 at full health. The engine's
// particles show the effects' directions.
class EntityDamage : public ox::test::ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // These are the effects spawned by name; the probe registers the three hit effects itself.
        m_effects.emplace(std::initializer_list<const char*>{
            "Effect_particle_laserdirt01", "Effect_particle_lasermetal01", "Effect_particle_exp01",
            "Effect_particle_exp02", "Effect_particle_exp03", "Effect_particle_exp04"});
        CWorldDefinitions& definitions = GetWorldDefinitions();
        // The definitions are global and outlive the test, unlike the fixture's members, so both
        // tables are copied before they are changed.
        m_savedEffects = definitions.weaponEffects;
        m_savedTable = definitions.damageTable;
        for (int i = 0; i < CWorldDefinitions::kWeaponEffectSlots; ++i) {
            SWeaponEffect& effect = definitions.weaponEffects[static_cast<std::size_t>(i)];
            effect = SWeaponEffect();
            // Type equals index here, so Hit(3) means effect type 3 until a test changes the
            // entry.
            effect.effectType = i;
            effect.fDamage = 40.0f;
            effect.damageType = 1;
        }
        definitions.damageTable = SDamageTable();
        // The one cell set in a fresh table. A hit of 40 at 50 % takes 20, so full health falls to
        // 80.
        definitions.SetWeaponArmourRules(1, 0, 50);
        SetWorldNetwork(&m_network);
        m_entity.alive = true;
        m_entity.damageable = true;
        m_entity.health = 100.0f;
        m_entity.geomData.material = 1;
    }

    void TearDown() override
    {
        GetWorldDefinitions().weaponEffects = m_savedEffects;
        GetWorldDefinitions().damageTable = m_savedTable;
        SetWorldNetwork(nullptr);
        // A test may have pointed this at a car on its own stack, which must not stay reachable
        // for the next test.
        GetWorld()->localVehicle = nullptr;
        m_effects.reset();
        ParticleTest::TearDown();
    }

    // The hit lands at z = 3 and travels along -z, with no shooter given.
    void Hit(int effect) { m_entity.TakeHit(Vec3(1, 2, 3), effect, nullptr, Vec3(0, 0, -1)); }

    AuthorityOnly m_network;
    CCountingEntity m_entity;
    std::optional<test::CEffectProbe> m_effects;

private:
    std::vector<SWeaponEffect> m_savedEffects;
    SDamageTable m_savedTable;
};

TEST_F(EntityDamage, HitsByEffectTypeAndMaterial)
{
    // A hit effect is drawn from the table by its kind; the others are spawned by name, turned to the
    // hit's direction or left to their own.
    enum EShown {
        kNothing,
        kHitEffect,
        kNamed,
        kTurned
    };
    // The name is compared only for kNamed and kTurned, the hit kind only for kHitEffect, and the
    // position for every row that shows something.
    struct Case {
        int effect;
        int material;
        EShown shown;
        const char* name;
        int hitKind;
        Vec3 position;
        float health;
    };
    // An effect normally appears 0.2 further along the hit's direction: 3.0 - 0.2 = 2.8. Type 5 on
    // material 2 is the exception and appears at the hit point itself.
    const Vec3 impact(1.0f, 2.0f, 2.8f);
    const Vec3 hit(1.0f, 2.0f, 3.0f);
    const Case cases[] = {
        {0, 0, kHitEffect, "", 0, impact, 80.0f},
        {2, 1, kHitEffect, "", 1, impact, 80.0f},
        {1, 2, kHitEffect, "", 2, impact, 80.0f},
        {3, 0, kNamed, "Effect_particle_laserdirt01", 0, impact, 80.0f},
        {4, 1, kNamed, "Effect_particle_lasermetal01", 0, impact, 80.0f},
        {5, 0, kTurned, "Effect_particle_exp03", 0, impact, 80.0f},
        {5, 1, kNamed, "Effect_particle_exp01", 0, impact, 80.0f},
        {5, 2, kTurned, "Effect_particle_exp02", 0, hit, 80.0f},
        {6, 7, kNamed, "Effect_particle_exp04", 0, impact, 80.0f},
        {0, -1, kNothing, "", 0, Vec3(), 80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.effect) + " on material " + std::to_string(c.material));
        const std::size_t before = test::CEffectProbe::Count();
        // Full health for each row, so that every one ends at 100 - 20 = 80 and the damage does
        // not add up.
        m_entity.health = 100.0f;
        m_entity.geomData.material = c.material;
        Hit(c.effect);
        EXPECT_EQ(m_entity.health, c.health);
        // A material without an effect still takes the damage, which was checked just above.
        if (c.shown == kNothing) {
            EXPECT_EQ(test::CEffectProbe::Count(), before);
            continue;
        }
        ASSERT_EQ(test::CEffectProbe::Count(), before + 1);
        const CEffectInstance& spawned = test::CEffectProbe::Newest();
        if (c.shown == kHitEffect) {
            EXPECT_EQ(test::CEffectProbe::NewestHitKind(), c.hitKind);
        } else {
            EXPECT_EQ(spawned.GetKey(), c.name);
            // The probe's particles leave along +y, so z is 0 unless the spawn turned them to the
            // hit's direction, where it is -1.
            EXPECT_FLOAT_EQ(test::CEffectProbe::Direction().z, c.shown == kTurned ? -1.0f : 0.0f);
        }
        EXPECT_FLOAT_EQ(spawned.GetPosition().z, c.position.z);
    }
}

TEST_F(EntityDamage, HitEdgeCases)
{
    CWorldDefinitions& definitions = GetWorldDefinitions();
    {
        SCOPED_TRACE("a client shows and reacts but keeps its health");
        // The blocks share one entity, so each sets the state it depends on and puts back the
        // rules it changed where later blocks need them.
        m_network.authority = false;
        Hit(0);
        EXPECT_EQ(m_entity.health, 100.0f);
        EXPECT_FALSE(m_entity.healthChanged);
        EXPECT_EQ(m_entity.damaged, 1);
        m_network.authority = true;
    }
    {
        SCOPED_TRACE("below 0 stores exactly 0 and neither reacts nor destroys");
        m_entity.health = 10.0f;
        m_entity.damaged = 0;
        // 10 - 20 would be -10; the stored health stops at 0.
        Hit(0);
        EXPECT_EQ(m_entity.health, 0.0f);
        EXPECT_EQ(m_entity.damaged, 0);
        EXPECT_EQ(m_entity.destroyed, 0);
    }
    {
        SCOPED_TRACE("armour 256 is armour 0");
        m_entity.health = 100.0f;
        // 256 is one past the largest byte and leaves 0 in the low eight bits, so the 50 % cell is
        // used: 100 - 20 = 80.
        m_entity.armourType = 256;
        Hit(0);
        EXPECT_EQ(m_entity.health, 80.0f);
        m_entity.armourType = 0;
    }
    {
        SCOPED_TRACE("a percentage of 0 still marks the change and reacts");
        definitions.SetWeaponArmourRules(1, 0, 0);
        m_entity.health = 100.0f;
        m_entity.healthChanged = false;
        m_entity.damaged = 0;
        // The damage is 40 * 0 / 100 = 0, yet the hit counts as one. Code that watches
        // healthChanged cannot take it to mean a different value.
        Hit(0);
        EXPECT_EQ(m_entity.health, 100.0f);
        EXPECT_TRUE(m_entity.healthChanged);
        EXPECT_EQ(m_entity.damaged, 1);
        definitions.SetWeaponArmourRules(1, 0, 50);
    }
    {
        SCOPED_TRACE("a type outside 0 to 6 shows nothing and applies the unscaled damage");
        // Left changed, since the next block uses effect 0 and TearDown restores the table. The
        // full 40 is taken: 100 - 40 = 60.
        definitions.weaponEffects[2].effectType = 9;
        const std::size_t before = test::CEffectProbe::Count();
        m_entity.health = 100.0f;
        Hit(2);
        EXPECT_EQ(m_entity.health, 60.0f);
        EXPECT_EQ(test::CEffectProbe::Count(), before);
    }
    {
        SCOPED_TRACE("a damage type outside the table reads 0 %");
        definitions.weaponEffects[0].damageType = 7;
        m_entity.health = 100.0f;
        Hit(0);
        EXPECT_EQ(m_entity.health, 100.0f);
        definitions.weaponEffects[0].damageType = 1;
    }
}

TEST_F(EntityDamage, AHitOfAnEffectIndexOutsideTheTableDoesNothing)
{
    // The first index below the table, the first above it, and one far outside.
    for (const int index : {-1, CWorldDefinitions::kWeaponEffectSlots, 1000}) {
        SCOPED_TRACE(index);
        const std::size_t before = test::CEffectProbe::Count();
        Hit(index);
        EXPECT_EQ(m_entity.health, 100.0f);
        EXPECT_FALSE(m_entity.healthChanged);
        EXPECT_EQ(m_entity.damaged, 0);
        EXPECT_EQ(test::CEffectProbe::Count(), before);
    }
}

TEST_F(EntityDamage, BlastsOnAuthorityAndClientAndTheLocalVehiclesShake)
{
    // Blasts take the damage type of weapon effect 5: type 1, 50 % on armour 0, over 600.
    m_entity.TakeBlastDamage(12.0f);
    // 12 * 50 / 600 = 1 point of damage. Unlike a hit, a blast does not call OnDamaged.
    EXPECT_FLOAT_EQ(m_entity.health, 99.0f);
    EXPECT_TRUE(m_entity.healthChanged);
    EXPECT_EQ(m_entity.damaged, 0);

    CRoadWarrior car(0, 0);
    car.alive = true;
    car.damageable = true;
    car.health = 50.0f;
    GetWorld()->localVehicle = &car;
    m_network.authority = false;
    CCameraManager& cameras = *GetCameraManager();
    cameras.AddVehicleView(&car);
    CCameraEntity& view = *cameras.GetCurrentView();
    // 600 * 50 / 600 = 50 damage, and the view's impulse is a thousandth of it, 0.05. The shake
    // follows the computed damage, not a change of health.
    car.TakeBlastDamage(600.0f);
    EXPECT_EQ(car.health, 50.0f) << "a client keeps its health";
    EXPECT_FLOAT_EQ(view.fShakeImpulse, 50.0f * 0.001f) << "but the camera shakes";

    view.fShakeImpulse = 0.0f;
    m_entity.TakeBlastDamage(600.0f);
    EXPECT_EQ(view.fShakeImpulse, 0.0f) << "only the local vehicle shakes the view";
    // The view was made for the car on this stack frame, so the views are dropped before the car
    // goes.
    cameras.Clear();
}

TEST_F(EntityDamage, SetHealthDestroysAtZeroEvenOutOfPlay)
{
    // SetHealth does not ask whether the entity is alive: reaching 0 is enough, as long as it is
    // damageable.
    m_entity.alive = false;
    m_entity.SetHealth(0.0f);
    EXPECT_EQ(m_entity.destroyed, 1);
    m_entity.SetHealth(5.0f);
    EXPECT_EQ(m_entity.destroyed, 1);
    for (const float received : {std::nanf(""), INFINITY, -INFINITY}) {
        m_entity.SetHealth(received);
        EXPECT_EQ(m_entity.health, 5.0f) << "a received health that is not finite is refused";
    }
    EXPECT_EQ(m_entity.destroyed, 1);
    m_entity.damageable = false;
    // Going from 5 to -3 would destroy a damageable entity. The negative value is stored as it is,
    // whereas a hit stops at 0.
    m_entity.SetHealth(-3.0f);
    EXPECT_EQ(m_entity.health, -3.0f);
    EXPECT_EQ(m_entity.destroyed, 1);
}

}  // namespace
}  // namespace gd
