#include "presentation/effects/effect_manager.h"

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "platform/crt/random.h"
#include "presentation/audio/sound_instance.h"
#include "presentation/effects/effect_neighbours.h"
#include "presentation/effects/particle_emitter.h"
#include "presentation/tests/model_test_fixture.h"
#include "script/scripting.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace gd {
namespace {

// The world as the effects see it: entities by their alive flag and place, the gibs thrown, and a
// cull distance of 100.
class CTestWorld : public CEffectNeighbours {
public:
    struct SGib {
        // Only the address is kept, so it is good no longer than the record it points to.
        const SGibInfo* info;
        Vec3 position;
    };
    bool IsEntityAlive(const CEntity& entity) const override { return alive.count(&entity) != 0; }
    // An entity missing from the map gets a default place instead of an exception, so asking after
    // its death is harmless to the test.
    Vec3 GetEntityPosition(const CEntity& entity) const override
    {
        const auto found = alive.find(&entity);
        return found != alive.end() ? found->second : Vec3();
    }
    void SpawnGib(const SGibInfo& gib, const Vec3& position, const CEntity*) override
    {
        gibs.push_back({&gib, position});
    }
    float GetEffectCullDistance() const override { return cullDistance; }

    // Being in the map is the alive flag: erasing an entry kills the entity for the effects while
    // the CEntity object itself lives on.
    std::map<const CEntity*, Vec3> alive;
    std::vector<SGib> gibs;
    float cullDistance = 100.0f;
};

// What the next effect defined is made of.
struct SRecipe {
    float emitTime = 0.15f;
    int particles = 1;
    int loopingSounds = 0;
    int gibs = 0;
    std::int32_t numEmit = 2;
};
SRecipe g_recipe;

// Called by Lua, but takes nothing from its stack and returns no results: its input is g_recipe.
// Each record is obtained from the manager, filled, then handed back with the matching AddNew
// call.
int AddRecipeRecords(lua_State*)
{
    CEffectManager* effects = GetEffectManager();
    for (int i = 0; i < g_recipe.particles; ++i) {
        SParticleInfo* info = effects->GetNewParticle();
        info->iMaxPrts = 16;
        info->iNumEmit = g_recipe.numEmit;
        info->fEmitGap = 0.05f;
        info->fPrtLife = 0.5f;
        info->fVel = 1.0f;
        info->vDir = Vec3(0.0f, 1.0f, 0.0f);
        info->cnsSize = Vec2(1.0f, 1.0f);
        info->fEmitTime = g_recipe.emitTime;
        effects->AddNewParticle(info);
    }
    for (int i = 0; i < g_recipe.loopingSounds; ++i) {
        SSoundInfo* sound = effects->GetNewSFX();
        sound->soundName = "loop.wav";
        sound->bLoops = true;
        effects->AddNewSound(sound);
    }
    for (int i = 0; i < g_recipe.gibs; ++i) {
        SGibInfo* gib = effects->GetNewGib();
        gib->time = 1.0f;
        effects->AddNewGib(gib);
    }
    return 0;
}

// A fresh effect manager on the test world, a camera at the origin looking along z.
class EffectManagerTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Drops any manager left from before, with its effects and frame counter; the next
        // GetEffectManager call is relied on to supply a new one.
        delete GetEffectManager();
        // The script state is made only if there is none, and this fixture never closes it, so
        // functions registered by one test can still be there in the next.
        if (!GetScripting().m_pLuaState) {
            GetScripting().Init();
        }
        SetEffectNeighbours(&m_world);
        m_camera = ox::CameraCreate();
        m_cameraFrame = ox::FrameCreate();
        ox::FramedObjectSetFrame(&m_camera->object, m_cameraFrame);
    }

    void TearDown() override
    {
        // The manager goes first, while the world and camera it works with still exist. The
        // neighbours pointer is then cleared because m_world dies with the fixture.
        delete GetEffectManager();
        SetEffectNeighbours(nullptr);
        // Unlinked first, so that neither the camera nor its frame is destroyed while the other is
        // still attached.
        ox::FramedObjectSetFrame(&m_camera->object, nullptr);
        ox::CameraDestroy(m_camera);
        ox::FrameDestroy(m_cameraFrame);
        ModelTest::TearDown();
    }

    static CEffectManager& Effects() { return *GetEffectManager(); }

    static void Define(const char* name, const SRecipe& recipe = SRecipe())
    {
        g_recipe = recipe;
        lua_register(GetScripting().m_pLuaState, name, &AddRecipeRecords);
        Effects().CreateEffectInfo(name);
    }

    static void DefineHit(const char* name, unsigned char kind)
    {
        g_recipe = SRecipe();
        lua_register(GetScripting().m_pLuaState, name, &AddRecipeRecords);
        Effects().AddHitEffect(name, kind);
    }

    static std::size_t Live() { return Effects().GetInstances().size(); }
    // Needs at least one live instance, as back() on an empty list is undefined. It relies on new
    // instances being added at the end.
    static const CEffectInstance& Newest() { return *Effects().GetInstances().back(); }

    void Frame(float dt) { Effects().Update(dt, m_camera); }

    CTestWorld m_world;
    ox::Camera* m_camera = nullptr;
    ox::Frame* m_cameraFrame = nullptr;
};

TEST(EffectBands, SquaredCameraDistancesFallIntoBandsStrictlyBelowEachLimit)
{
    // The limits are the squares of 150, 300, 450 and 600 units. A distance exactly on a limit
    // belongs to the farther band, as 22500 does to band 2, and infinity falls into the last.
    const struct {
        float distanceSquared;
        std::int32_t band;
    } table[] = {{0.0f, 1},      {22499.0f, 1},  {22500.0f, 2},
                 {89999.0f, 2},  {90000.0f, 3},  {202500.0f, 4},
                 {359999.0f, 4}, {360000.0f, 5}, {std::numeric_limits<float>::infinity(), 5}};
    for (const auto& row : table) {
        EXPECT_EQ(CEffectInstance::BandOfDistanceSquared(row.distanceSquared), row.band) << row.distanceSquared;
    }
}

TEST_F(EffectManagerTest, AFarInstanceIsUpdatedOnlyOnMultiplesOfItsBandWithTheSumOfItsFrames)
{
    Define("Effect_far");
    // At the default distance of 100, an effect 320 units away would not be spawned at all.
    m_world.cullDistance = 1000.0f;
    // Starting from a multiple of 3 puts the next one three frames ahead: the first two 0.1 s
    // frames below fall between and the third lands on it. The zero-length frames move the counter
    // without passing time.
    while (Effects().GetFrameCounter() % 3 != 0) {
        Frame(0.0f);
    }
    Effects().SpawnEffect("Effect_far", Vec3(0.0f, 0.0f, 320.0f), Vec3());
    ASSERT_EQ(Live(), 1u);
    const CParticleEmitter& emitter = *Newest().GetEmitters().at(0);
    // Emitting for 0.15 s: updated every frame with 0.1 it would stop on the second frame.
    Frame(0.1f);
    // 320 squared is 102400, between 90000 and 202500, hence band 3.
    EXPECT_EQ(Newest().GetBand(), 3);
    Frame(0.1f);
    EXPECT_TRUE(emitter.IsEmitting()) << "not updated off its band's frames";
    Frame(0.1f);
    EXPECT_FALSE(emitter.IsEmitting()) << "updated once with the three frames' 0.3 s";
}

TEST_F(EffectManagerTest, AnEffectIsSpawnedAtTheCullDistanceAndNotJustBeyondIt)
{
    Define("Effect_near");
    Effects().SpawnEffect("Effect_near", Vec3(100.0f, 0.0f, 0.0f), Vec3());
    EXPECT_EQ(Live(), 1u);
    Effects().SpawnEffect("Effect_near", Vec3(100.01f, 0.0f, 0.0f), Vec3());
    EXPECT_EQ(Live(), 1u);

    // The next level brings its own distance.
    m_world.cullDistance = 200.0f;
    // One live instance afterwards shows both that the earlier effect was cleared and that 150
    // units, too far before, is now within reach.
    Effects().ClearEffects();
    Effects().SpawnEffect("Effect_near", Vec3(150.0f, 0.0f, 0.0f), Vec3());
    EXPECT_EQ(Live(), 1u);
}

TEST_F(EffectManagerTest, WhatCannotBeSpawnedSpawnsNothing)
{
    Define("Effect_fine");
    SRecipe broken;
    broken.numEmit = -1;
    Define("Effect_broken", broken);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each row spoils one thing only: an unknown name, or a single NaN or infinite component in
    // the position, velocity or direction.
    const struct {
        const char* name;
        Vec3 position;
        Vec3 velocity;
        Vec3 direction;
    } table[] = {
        {"Effect_undefined", Vec3(), Vec3(), Vec3()},           {"Effect_fine", Vec3(nan, 0.0f, 0.0f), Vec3(), Vec3()},
        {"Effect_fine", Vec3(0.0f, inf, 0.0f), Vec3(), Vec3()}, {"Effect_fine", Vec3(), Vec3(0.0f, 0.0f, nan), Vec3()},
        {"Effect_fine", Vec3(), Vec3(), Vec3(nan, 1.0f, 0.0f)},
    };
    for (const auto& row : table) {
        Effects().SpawnEffectWithDirection(row.name, row.position, row.velocity, row.direction);
        EXPECT_EQ(Live(), 0u) << row.name;
    }
    EXPECT_EQ(Effects().GetParticleInfo("Effect_undefined"), nullptr);
    // Null here means no usable particle record, not an unknown effect: the spawn of the same name
    // below still makes an instance, only without emitters.
    EXPECT_EQ(Effects().GetParticleInfo("Effect_broken"), nullptr);
    // No hit effect is defined in this test, so there is no entry for a random draw to choose.
    Effects().SpawnHitEffect(Vec3(), 0, Vec3());
    EXPECT_EQ(Live(), 0u) << "an empty hit table";

    Effects().SpawnEffect("Effect_broken", Vec3(), Vec3());
    ASSERT_EQ(Live(), 1u);
    EXPECT_TRUE(Newest().GetEmitters().empty()) << "a record with a negative count makes no emitter";
    Frame(0.1f);
    EXPECT_EQ(Live(), 0u) << "nothing live is reaped";
}

TEST_F(EffectManagerTest, HitEffectsMatchTheirKindOrTakeTheFiftyFirstDraw)
{
    DefineHit("Effect_hitdirt", 0);
    DefineHit("Effect_hitmetal", 1);
    DefineHit("Effect_hitother", 2);
    crt::SeedRandom(7);
    for (int i = 0; i < 10; ++i) {
        Effects().SpawnHitEffect(Vec3(), 1, Vec3());
        EXPECT_EQ(Newest().GetKey(), "Effect_hitmetal");
    }
    crt::SeedRandom(11);
    int last = 0;
    // Replays the generator to learn the 51st number, then reseeds so that the spawn draws the
    // same sequence. No entry has kind 9, so the 51st draw decides, modulo the three entries: a
    // draw of 100 would take index 1. An extra draw before the choice would break this prediction.
    for (int draw = 0; draw < 51; ++draw) {
        last = crt::Random();
    }
    crt::SeedRandom(11);
    Effects().SpawnHitEffect(Vec3(), 9, Vec3());
    EXPECT_EQ(Newest().GetKey(), Effects().GetHitEffects()[static_cast<std::size_t>(last) % 3].name);
}

TEST_F(EffectManagerTest, GibsOnlyEffectsThrowTheirGibsAndAreReapedNextUpdate)
{
    SRecipe gibs;
    // With neither particles nor sounds, nothing in the instance stays live. The gibs are handed
    // to the world at the spawn, yet the instance is still listed until the next update.
    gibs.particles = 0;
    gibs.gibs = 3;
    Define("Effect_debris", gibs);
    const Vec3 at(10.0f, 5.0f, 0.0f);
    Effects().SpawnEffect("Effect_debris", at, Vec3());
    ASSERT_EQ(m_world.gibs.size(), 3u);
    for (const CTestWorld::SGib& gib : m_world.gibs) {
        EXPECT_LE(std::fabs(gib.position.x - at.x), 0.5f);
        EXPECT_LE(std::fabs(gib.position.y - at.y), 0.5f);
        EXPECT_LE(std::fabs(gib.position.z - at.z), 0.5f);
    }
    EXPECT_EQ(Live(), 1u);
    Frame(0.01f);
    EXPECT_EQ(Live(), 0u);
}

TEST_F(EffectManagerTest, AnAttachedEffectLosesItsSoundsWhenItsEntityDiesOrGoesAndItsParticlesFinish)
{
    SRecipe trail;
    trail.loopingSounds = 1;
    // Far longer than the frames run below, so emission can stop in this test only because the
    // entity is gone.
    trail.emitTime = 5.0f;
    Define("Effect_trail", trail);
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "dead");
        CEntity entity;
        m_world.alive[&entity] = Vec3(1.0f, 2.0f, 3.0f);
        Effects().SpawnAttachedEffect("Effect_trail", &entity);
        ASSERT_EQ(Live(), 1u);
        CEffectInstance* instance = Effects().FindInstance(&entity, "Effect_trail");
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->GetSounds().at(0)->pEntity, &entity);
        m_world.alive[&entity] = Vec3(4.0f, 2.0f, 3.0f);
        Frame(0.05f);
        EXPECT_EQ(instance->GetPosition().x, 4.0f) << "it follows its entity";
        m_world.alive.erase(&entity);
        if (deleted) {
            // Detaching takes effect at once, without a frame, whereas a death is noticed during
            // the next update.
            DetachFromEffects(&entity);
            EXPECT_EQ(instance->GetAttached(), nullptr);
        } else {
            Frame(0.05f);
        }
        EXPECT_TRUE(instance->GetSounds().empty());
        // The looping sound no longer counts; the emitter does until its last particles are gone.
        EXPECT_EQ(instance->GetLiveParts(), 1);
        ASSERT_EQ(instance->GetEmitters().size(), 1u);
        EXPECT_FALSE(instance->GetEmitters()[0]->IsEmitting()) << "its particles finish";
        // At most 40 x 0.05 = 2 s: enough for particles living 0.5 s to run out, but short of the
        // 5 s emission. The instance pointer must not be used after this loop, since the instance
        // has been reaped.
        for (int frame = 0; frame < 40 && Live() > 0; ++frame) {
            Frame(0.05f);
        }
        EXPECT_EQ(Live(), 0u);
    }
}

}  // namespace
}  // namespace gd
