/*
 * Runs the game's own setup scripts through the Lua host and checks what they leave behind in the
 * program's records. The fixture copies the shared definitions container before a test and puts it
 * back afterwards, while the effect manager belongs to the test object. Two of the tests pass
 * these objects to the scripts by address, let the scripts fill them, and then read the same
 * objects from C++. The definitions have to be handed over before anything that reads them, and
 * the effect manager before the effects are loaded.
 */
#include "presentation/effects/effect_manager.h"
#include "script/api/tests/game_api_host.h"
#include "script/api/tests/setup_script_functions.h"
#include "script/script_call.h"
#include "world/world_definitions.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <set>
#include <string>

namespace gd {
namespace {

// The game's setup scripts with the definitions container (put back afterwards) and an effect
// manager of the test's own handed to them.
class GameScripts : public GameApiHost {
protected:
    // The container outlives the test, so what the scripts wrote would otherwise reach the next
    // one.
    void TearDown() override
    {
        GetWorldDefinitions() = m_saved;
        GameApiHost::TearDown();
    }

    // Copied while the fixture is being constructed, which gtest does before SetUp, so no script
    // has run on the container yet.
    const CWorldDefinitions m_saved = GetWorldDefinitions();
    CEffectManager m_effects;
};

// Looks up each listed name as a Lua global, then calls three of the functions to pin their
// results.
TEST_F(GameScripts, EveryFunctionTheProgramCallsOfTheSetupScriptsIsDefined)
{
    lua_State* state = GetScripting().m_pLuaState;
    for (const char* name : test::kSetupScriptFunctions) {
        lua_getglobal(state, name);
        EXPECT_TRUE(lua_isfunction(state, -1)) << name;
        // lua_getglobal pushes one value per name, and the pop keeps the stack level across the
        // loop.
        lua_pop(state, 1);
    }
    // The three calls bring back a float, an int and a Vec3, so each kind of result conversion is
    // covered too.
    EXPECT_EQ(CallScriptFunction<float>("GetKorTurnMaxTime"), 4.0f);
    EXPECT_EQ(CallScriptFunction<int>("GetRWHeavyThreatLevel"), 3);
    EXPECT_EQ(CallScriptFunction<Vec3>("GetPointOfInterest10").x, 2180.0f);
}

TEST_F(GameScripts, TheDefinitionsFillEverySlotTheGameUses)
{
    // The script receives the container's address, so the const reference below sees what it fills
    // in.
    CallScriptFunction("SetWorldDefinitions", &GetWorldDefinitions());
    const CWorldDefinitions& definitions = GetWorldDefinitions();
    // A record's own number must equal its slot, which exposes a definition stored under the wrong
    // index.
    for (int slot = 0; slot < CWorldDefinitions::kVehicleSlots; ++slot) {
        EXPECT_EQ(definitions.vehicleDefs[slot].vehicleClass, slot);
        EXPECT_GT(definitions.vehicleDefs[slot].iMaxHealth, 0) << slot;
        EXPECT_GT(definitions.vehicleDefs[slot].fMass, 0.0f) << slot;
    }
    for (int slot = 0; slot < CWorldDefinitions::kWeaponSlots; ++slot) {
        const SWeaponDefinition& weapon = definitions.weaponDefs[slot];
        EXPECT_EQ(weapon.weaponType, slot);
        EXPECT_GT(weapon.fRateOfFire, 0.0f) << slot;
        // The effect number must lie from 0 to kWeaponEffectSlots - 1, the slots walked in the
        // next loop.
        EXPECT_GE(weapon.weaponEffect, 0) << slot;
        EXPECT_LT(weapon.weaponEffect, CWorldDefinitions::kWeaponEffectSlots) << slot;
    }
    for (int slot = 0; slot < CWorldDefinitions::kWeaponEffectSlots; ++slot) {
        EXPECT_EQ(definitions.weaponEffects[slot].effectType, slot);
    }
    for (int slot = 0; slot < CWorldDefinitions::kSpawnSlots; ++slot) {
        EXPECT_EQ(definitions.spawnDefs[slot].spawnType, slot);
        EXPECT_GT(definitions.spawnDefs[slot].fActiveRadius, 0.0f) << slot;
    }
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(definitions.obstacleDefs[slot].obstacleType, slot);
    }
    // Each pairing of damage and armour needs an entry above zero; the message names the pair, as
    // in "2,1".
    for (int damageType = 0; damageType < SDamageTable::kDamageTypes; ++damageType) {
        for (int armourType = 0; armourType < SDamageTable::kArmourTypes; ++armourType) {
            EXPECT_GT(definitions.GetDamagePercent(damageType, armourType), 0) << damageType << "," << armourType;
        }
    }
    // Sets drop duplicates, so mounts may share a weapon type or a frame: what counts is which
    // values occur, not how many mounts there are.
    std::set<int> types;
    std::set<int> frames;
    for (const SKorvathWeaponMount& mount : definitions.korvathDef.weaponMounts) {
        types.insert(mount.weaponType);
        frames.insert(mount.iAttachFrame);
    }
    EXPECT_EQ(types, (std::set<int>{4, 5, 6, 7}));
    EXPECT_EQ(frames, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(GameScripts, EveryEffectTheGameSpawnsOrLooksUpIsDefined)
{
    // Definitions and manager go in first, because LoadEffects fills m_effects and the weapon
    // effects read further down come from the definitions.
    CallScriptFunction("SetWorldDefinitions", &GetWorldDefinitions());
    CallScriptFunction("SetFXMan", &m_effects);
    CallScriptFunction("LoadEffectsScripts");
    CallScriptFunction("LoadEffects");
    const auto& effects = m_effects.GetEffectMap();
    std::set<std::string> names = {
        "Effect_particle_exp01",        "Effect_particle_exp02",         "Effect_particle_exp03",
        "Effect_particle_exp04",        "Effect_particle_explight",      "Effect_particle_expmedium",
        "Effect_particle_expheavy",     "Effect_particle_expdrone",      "Effect_particle_expfueltruck",
        "Effect_particle_expfueldepot", "Effect_particle_expkmg",        "Effect_particle_expklaser",
        "Effect_particle_expkmissle",   "Effect_particle_laserdirt01",   "Effect_particle_lasermetal01",
        "Effect_particle_shellP",       "Effect_particle_shellS",        "Effect_particle_lasermuzzle01",
        "Effect_particle_grinder",      "Effect_particle_wheel",         "Effect_sound_kormg",
        "Effect_sound_korlaser_fire",   "Effect_sound_rwmissile_launch", "Effect_sound_kormissile_launch",
    };
    // Adds the names the definitions refer to; a weapon effect with an empty name refers to none
    // and is skipped.
    for (const SWeaponEffect& effect : GetWorldDefinitions().weaponEffects) {
        if (!effect.strEffect.empty()) {
            names.insert(effect.strEffect);
        }
    }
    for (const std::string& name : names) {
        // An ASSERT, since at() on the next line would throw for a name that is not in the map.
        ASSERT_EQ(effects.count(name), 1u) << name;
        const SEffectInfo& effect = effects.at(name);
        EXPECT_FALSE(effect.particles.empty() && effect.sounds.empty()) << name << " does something";
    }
    // Sounds alone are not enough for these three. They are also in the list above, so at() finds
    // them.
    for (const char* lookedUp : {"Effect_particle_wheel", "Effect_particle_shellP", "Effect_particle_lasermuzzle01"}) {
        EXPECT_FALSE(effects.at(lookedUp).particles.empty()) << lookedUp << " gives emitters their particles";
    }
    for (const auto& [name, effect] : effects) {
        for (const SParticleInfo* particle : effect.particles) {
            // Smoke and dirt textures must pair source blend 5 with destination 6; any other
            // texture pairs 5 with 2.
            const bool covers = particle->sTextureName == "smoke.dds" || particle->sTextureName == "dirt.dds";
            EXPECT_EQ(particle->iSrcBlend, 5) << name;
            EXPECT_EQ(particle->iDstBlend, covers ? 6 : 2) << name << " " << particle->sTextureName;
        }
    }
    // Hit kinds 0, 1 and 2 must each occur, with no others, and each hit must name a loaded
    // effect. Several hits may share a kind.
    std::set<int> hitKinds;
    for (const SHitEffect& hit : m_effects.GetHitEffects()) {
        hitKinds.insert(hit.kind);
        EXPECT_EQ(effects.count(hit.name), 1u) << hit.name;
    }
    EXPECT_EQ(hitKinds, (std::set<int>{0, 1, 2}));
}

}  // namespace
}  // namespace gd
