/*
 * Checks how effects defined by Lua functions end up in an effect manager. CreateEffectInfo runs
 * the script function with the effect's name, and the particle, sound and gib records which that
 * function adds are collected under the name. Each name is defined once, whether a script asks for
 * it directly or by way of AddHitEffect. Misuse by a script gives a warning and the game goes on,
 * but an effect function that fails ends the program, which the tests observe through a sink that
 * throws instead.
 */
#include "platform/win32/tests/fatal_error_test_sink.h"
#include "presentation/effects/effect_manager.h"
#include "script/api/tests/game_api_host.h"
#include "script/script_call.h"

#include <gtest/gtest.h>

#include <string>

namespace gd {
namespace {

// An effect manager of the test's own handed to the game's scripts, with effect functions of the
// test's own: a spark of one particle, one sound and two gibs, and a dud that fails.
class EffectScriptApi : public GameApiHost {
protected:
    void SetUp() override
    {
        GameApiHost::SetUp();
        // The script functions below reach this manager as gEffects, so it has to be handed over
        // before any of them runs.
        CallScriptFunction("SetFXMan", &m_effects);
        // sparkRuns counts how often the spark's function is really run, which shows whether an
        // effect was defined again.
        RunLua(R"(
            sparkRuns = 0
            function Effect_particle_spark()
                sparkRuns = sparkRuns + 1
                local p = gEffects:GetNewParticle()
                p.sTextureName = 'effects/spark.dds'
                p.iMaxPrts = 40
                p.cnsColour = RGBA(255, 128, 0, 255)
                gEffects:AddNewParticle(p)
                local s = gEffects:GetNewSFX()
                s.soundName = 'weapons/explosion_small.wav'
                s.maxDist = 300
                gEffects:AddNewSound(s)
                for i = 0, 1 do
                    local g = gEffects:GetNewGib()
                    g.modelName = 'data/models/gibs/gib_' .. i .. '.oxs'
                    gEffects:AddNewGib(g)
                end
            end
            function Effect_particle_dud() error('the dud fails') end
            function Effect_hit_dirt() gEffects:AddNewParticle(gEffects:GetNewParticle()) end
        )");
    }

    CEffectManager m_effects;
};

TEST_F(EffectScriptApi, AnEffectHoldsTheRecordsItsFunctionAddedInOrder)
{
    RunLua("gEffects:CreateEffectInfo('Effect_particle_spark')");
    const auto& effects = m_effects.GetEffectMap();
    ASSERT_EQ(effects.count("Effect_particle_spark"), 1u);
    const SEffectInfo& spark = effects.at("Effect_particle_spark");
    ASSERT_EQ(spark.particles.size(), 1u);
    EXPECT_EQ(spark.particles[0]->sTextureName, "effects/spark.dds");
    EXPECT_EQ(spark.particles[0]->cnsColour.g, 128);
    ASSERT_EQ(spark.sounds.size(), 1u);
    EXPECT_EQ(spark.sounds[0]->maxDist, 300.0f);
    ASSERT_EQ(spark.gibs.size(), 2u);
    // The loop adds gib_0 and then gib_1, so index 1 shows that the order of adding is kept.
    EXPECT_EQ(spark.gibs[1]->modelName, "data/models/gibs/gib_1.oxs");
    // Compares addresses: the lookup hands out the effect's own first particle record, not a copy.
    EXPECT_EQ(m_effects.GetParticleInfo("Effect_particle_spark"), spark.particles[0]);
}

TEST_F(EffectScriptApi, AnEffectWithoutAUsableParticleRecordGivesNoneWithOneWarningPerName)
{
    // Each function is valid Lua and defines its effect without ending the program. What is
    // unusable is the result: no particle at all, a negative count, a not-a-number or an infinite
    // force.
    RunLua(R"(
        function Effect_sound_only() gEffects:AddNewSound(gEffects:GetNewSFX()) end
        function Effect_particle_negative()
            local p = gEffects:GetNewParticle()
            p.iNumEmit = -1
            gEffects:AddNewParticle(p)
        end
        function Effect_particle_nan()
            local p = gEffects:GetNewParticle()
            p.fPrtLife = 0/0
            gEffects:AddNewParticle(p)
        end
        function Effect_particle_infinite()
            local p = gEffects:GetNewParticle()
            p.vForce = Vec3(0, -math.huge, 0)
            gEffects:AddNewParticle(p)
        end
        gEffects:CreateEffectInfo('Effect_sound_only')
        gEffects:CreateEffectInfo('Effect_particle_negative')
        gEffects:CreateEffectInfo('Effect_particle_nan')
        gEffects:CreateEffectInfo('Effect_particle_infinite')
    )");
    // The first name has no script function at all, and looking it up still only warns. Capturing
    // starts after the effects were defined, so the warning must come from the lookup itself.
    for (const char* name : {"Effect_particle_unknown", "Effect_sound_only", "Effect_particle_negative",
                             "Effect_particle_nan", "Effect_particle_infinite"}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(m_effects.GetParticleInfo(name), nullptr) << name;
        // The second lookup must give null again but stay silent; the search from first + 1 would
        // find a repeated warning.
        EXPECT_EQ(m_effects.GetParticleInfo(name), nullptr) << name;
        const std::string report = ::testing::internal::GetCapturedStderr();
        const std::string warning = std::string("Warning: effect \"") + name + "\"";
        const auto first = report.find(warning);
        EXPECT_NE(first, std::string::npos) << report;
        EXPECT_EQ(report.find(warning, first + 1), std::string::npos) << "once: " << report;
    }
}

TEST_F(EffectScriptApi, AGibThePhysicsCannotTakeEndsTheGameAtItsDefinitionNamingTheLineTheRecordAndTheField)
{
    struct SCase {
        // Lua statements that fill in the gib `g`.
        const char* fill;
        // The part of the error text that must follow the line number.
        const char* named;
    };
    // The second case gives a valid mass first, so that the radius is what gets refused. The last
    // text ends before the value because a not-a-number prints differently between platforms.
    const SCase cases[] = {
        {"g.mass = 3e38", "GibInfo.mass is 3e+38, not a mass the physics can take (0 to 1e+06)"},
        {"g.mass = 1; g.radius = 3e38", "GibInfo.radius is 3e+38, not a length the physics can take (0 to 1000)"},
        {"g.mass = -1", "GibInfo.mass is -1"},
        {"g.radius = 0/0", "GibInfo.radius is "},
    };
    for (const SCase& c : cases) {
        // The program's call of the effect's function fails: a manager of its own for each.
        CEffectManager effects;
        CallScriptFunction("SetFXMan", &effects);
        RunLua(std::string("function Effect_particle_heavy()\n local g = gEffects:GetNewGib()\n ") + c.fill +
               "\n gEffects:AddNewGib(g)\nend");
        // Turns the end of the program into an exception for this scope, so that the test can read
        // the message and go on to the next case.
        win32::testing::ScopedThrowingSink sink;
        try {
            effects.CreateEffectInfo("Effect_particle_heavy");
            ADD_FAILURE() << c.fill << " was taken";
        } catch (const win32::testing::FatalErrorRaised& error) {
            EXPECT_NE(std::string(error.what()).find(":4: " + std::string(c.named)), std::string::npos)
                << c.fill << " gave " << error.what();
        }
    }
    // The scripts still refer to the last case's manager, which died with its loop pass, so they
    // must be given the fixture's manager before they use gEffects again.
    CallScriptFunction("SetFXMan", &m_effects);
    // Exactly 1e6 and 1000: the upper limits belong to the accepted range.
    RunLua("function Effect_particle_heavy() local g = gEffects:GetNewGib() g.mass = 1e6 g.radius = 1000 "
           "gEffects:AddNewGib(g) end");
    m_effects.CreateEffectInfo("Effect_particle_heavy");
    EXPECT_EQ(m_effects.GetEffectMap().at("Effect_particle_heavy").gibs.size(), 1u) << "the largest are taken";
}

TEST_F(EffectScriptApi, AnEffectIsDefinedOnceWhateverAsksForIt)
{
    // Three requests, two direct and one through the hit table, must run the function once. A
    // second run would also add a second particle to the same effect.
    RunLua("gEffects:CreateEffectInfo('Effect_particle_spark')");
    RunLua("gEffects:CreateEffectInfo('Effect_particle_spark')");
    RunLua("gEffects:AddHitEffect('Effect_particle_spark', 1)");
    EXPECT_EQ(EvaluateLua("", "sparkRuns"), "1");
    EXPECT_EQ(m_effects.GetEffectMap().at("Effect_particle_spark").particles.size(), 1u);
}

TEST_F(EffectScriptApi, HitEffectsEnterTheTableByKindAndAreDefined)
{
    // The kind is a number cut towards zero, so 0.9 is stored as 0, and the text '1' is refused,
    // not converted.
    const LuaCase cases[] = {
        {"gEffects:AddHitEffect('Effect_hit_dirt', 2)", "nil", "nil"},
        {"gEffects:AddHitEffect('Effect_hit_dirt', 0.9)", "nil", "nil"},
        {"gEffects:AddHitEffect('Effect_hit_dirt', '1')", "nil", "error: No matching overload found"},
        {"gEffects:AddHitEffect('Effect_hit_dirt')", "nil", "error: No matching overload found"},
        {"gEffects:CreateEffectInfo(5)", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(cases);
    const std::vector<SHitEffect>& table = m_effects.GetHitEffects();
    // The same name may stand in the table more than once: each accepted call adds a row in call
    // order, here kinds 2 and 0, while the effect behind them is defined once and keeps a single
    // particle.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].name, "Effect_hit_dirt");
    EXPECT_EQ(table[0].kind, 2);
    EXPECT_EQ(table[1].kind, 0);
    EXPECT_EQ(m_effects.GetEffectMap().at("Effect_hit_dirt").particles.size(), 1u);
}

TEST_F(EffectScriptApi, FreshRecordsAreZeroedAndDistinct)
{
    // The fields are joined into one string, so "false000000[]" reads as a false flag, six zero
    // numbers and an empty name between brackets.
    const LuaCase cases[] = {
        {"p = gEffects:GetNewParticle()",
         "tostring(p.bAnimColour) .. p.iMaxPrts .. p.fEmitTime .. p.vDir.x .. p.cnsSize.y .. p.cnsColour.a .. "
         "p.endColour.r .. '[' .. p.sTextureName .. ']'",
         "false000000[]"},
        {"s = gEffects:GetNewSFX()", "tostring(s.bLoops) .. s.minDist .. s.maxDist .. '[' .. s.soundName .. ']'",
         "false00[]"},
        {"g = gEffects:GetNewGib()", "g.time .. g.mass .. g.radius .. '[' .. g.modelName .. ']'", "000[]"},
        {"p.iMaxPrts = 9", "gEffects:GetNewParticle().iMaxPrts", "0"},
    };
    ExpectLuaCases(cases);
}

TEST_F(EffectScriptApi, RecordsAddedOutsideADefinitionAreRefusedWithAWarning)
{
    ::testing::internal::CaptureStderr();
    // With no effect being defined there is nothing to add a record to. The script sees no error,
    // just a warning on stderr, but a record of the wrong class still matches no overload.
    const LuaCase cases[] = {
        {"gEffects:AddNewParticle(gEffects:GetNewParticle())", "nil", "nil"},
        {"gEffects:AddNewSound(gEffects:GetNewSFX())", "nil", "nil"},
        {"gEffects:AddNewGib(gEffects:GetNewGib())", "nil", "nil"},
        {"gEffects:AddNewGib(gEffects:GetNewParticle())", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(cases);
    // Nil inside a definition is also only warned about, and the effect is still entered, with no
    // particles.
    RunLua("function Effect_hit_nil() gEffects:AddNewParticle(nil) end gEffects:CreateEffectInfo('Effect_hit_nil')");
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Warning: AddNewParticle called outside an effect's script function"), std::string::npos)
        << output;
    EXPECT_NE(output.find("Warning: AddNewSound called outside"), std::string::npos) << output;
    EXPECT_NE(output.find("Warning: AddNewGib called outside"), std::string::npos) << output;
    EXPECT_NE(output.find("Warning: AddNewParticle given no record"), std::string::npos) << output;
    EXPECT_TRUE(m_effects.GetEffectMap().at("Effect_hit_nil").particles.empty());
    // The one entry is Effect_hit_nil; the stray records above created no effect.
    EXPECT_EQ(m_effects.GetEffectMap().size(), 1u);
}

TEST_F(EffectScriptApi, AFailingEffectFunctionEndsTheProgramEvenFromInsideABoundCall)
{
    // Stays in force for both attempts, since each is meant to end the program.
    win32::testing::ScopedThrowingSink sink;
    ::testing::internal::CaptureStderr();
    try {
        m_effects.CreateEffectInfo("Effect_particle_dud");
        // Reached only if the call returns normally, which would mean that the failure was
        // swallowed.
        ADD_FAILURE() << "the failed effect function did not end the program";
    } catch (const win32::testing::FatalErrorRaised& raised) {
        EXPECT_EQ(raised.exitCode, 1);
        EXPECT_NE(std::string(raised.what()).find("the dud fails"), std::string::npos) << raised.what();
    }
    // Reached from a script function the program calls, through the bound method.
    RunLua("function LoadDud() gEffects:CreateEffectInfo('Effect_particle_dud2') end "
           "function Effect_particle_dud2() error('the second dud fails') end");
    try {
        // Here the failure lies two script levels deep: the program calls LoadDud, which calls the
        // bound CreateEffectInfo, which runs the failing function. It must come out as the end of
        // the program and not as an ordinary script error in LoadDud.
        CallScriptFunction("LoadDud");
        ADD_FAILURE() << "the failed effect function did not end the program";
    } catch (const win32::testing::FatalErrorRaised& raised) {
        EXPECT_EQ(raised.exitCode, 1);
        EXPECT_NE(std::string(raised.what()).find("the second dud fails"), std::string::npos) << raised.what();
    }
    ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace gd
