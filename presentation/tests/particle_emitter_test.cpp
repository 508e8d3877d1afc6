/*
 * Builds emitters from altered copies of one plain record and reads the results back from the
 * engine. CParticleEmitter turns an SParticleInfo into a particle atomic, and the tests look at
 * that atomic's engine emitter, its standard block and its batch link. An emitter must be started
 * before its updates count, and after that either Update or Move drives it. The last test checks
 * only whether a record can be built from, so it runs without the engine fixture.
 */
#include "presentation/effects/particle_emitter.h"

#include "engine/world/atomic.h"
#include "engine/world/particle.h"
#include "engine/world/particle_standard.h"
#include "presentation/tests/model_test_fixture.h"

#include <cmath>
#include <limits>

namespace gd {
namespace {

// An emitter of two particles per 0.05 s living 0.5 s each, emitting for 0.2 s.
SParticleInfo PlainInfo()
{
    // Emission for 0.2 s at two particles per 0.05 s makes about eight particles, well under the
    // limit of 16, so the limit does not disturb the timing tests.
    SParticleInfo info;
    info.iMaxPrts = 16;
    info.iNumEmit = 2;
    info.fEmitGap = 0.05f;
    info.fPrtLife = 0.5f;
    info.fVel = 1.0f;
    info.cnsSize = Vec2(1.0f, 1.0f);
    info.fEmitTime = 0.2f;
    return info;
}

using ParticleEmitterTest = ModelTest;

// Runs through all eight combinations of the three switches, because each one adds its own bit to
// both class flags and moves one value out of the standard block into a range property.
TEST_F(ParticleEmitterTest, EachAnimationSwitchAddsItsClassFlagsAndItsRangesFromTheRecord)
{
    // Bit 0 stands for colour, bit 1 for size and bit 2 for rotation. With switches at 5, colour
    // and rotation are on: the particle class expects 0x41 + 0x04 + 0x10 = 0x55 and the emitter
    // class 0x21 + 0x02 + 0x08 = 0x2B.
    for (int switches = 0; switches < 8; ++switches) {
        SCOPED_TRACE(switches);
        SParticleInfo info = PlainInfo();
        info.bAnimColour = (switches & 1) != 0;
        info.bAnimSize = (switches & 2) != 0;
        info.bAnimRotate = (switches & 4) != 0;
        // The components within each value differ, so a swapped channel or axis shows up in the
        // checks below.
        info.cnsColour = SgdRGBA(10, 20, 30, 40);
        info.initColour = SgdRGBAFloat(1.0f, 2.0f, 3.0f, 4.0f);
        info.endColourBias = SgdRGBAFloat(5.0f, 6.0f, 7.0f, 8.0f);
        info.cnsSize = Vec2(3.0f, 4.0f);
        info.endSize = Vec2(9.0f, 10.0f);
        info.fCnsRotate = 0.5f;
        info.fEndRotateBias = 0.25f;
        info.iSrcBlend = 5;
        info.iDstBlend = 2;
        CParticleEmitter emitter(info);
        const ox::ParticleEmitter* engine = ox::ParticleAtomicGetEmitter(emitter.GetAtomic());
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->header.particleClass->flags, 0x41u | (info.bAnimColour ? 0x04u : 0u) |
                                                           (info.bAnimSize ? 0x20u : 0u) |
                                                           (info.bAnimRotate ? 0x10u : 0u));
        EXPECT_EQ(engine->header.emitterClass->flags, 0x21u | (info.bAnimColour ? 0x02u : 0u) |
                                                          (info.bAnimSize ? 0x10u : 0u) |
                                                          (info.bAnimRotate ? 0x08u : 0u));
        const ox::ParticlePropertyTable* table = engine->header.emitterClass->table;
        // A range is looked up only when its switch is on, since the class is expected to carry it
        // only then. The null pointer also selects which of the two checks runs further down.
        const auto* colour =
            info.bAnimColour
                ? ox::ParticlePropertyAt<ox::ParticleColourRanges>(engine, ox::ParticlePropertyTableGetOffset(table, 2))
                : nullptr;
        const auto* size =
            info.bAnimSize
                ? ox::ParticlePropertyAt<ox::ParticleSizeRanges>(engine, ox::ParticlePropertyTableGetOffset(table, 5))
                : nullptr;
        const auto* rotation = info.bAnimRotate ? ox::ParticlePropertyAt<ox::ParticleRotationRanges>(
                                                      engine, ox::ParticlePropertyTableGetOffset(table, 4))
                                                : nullptr;
        const ox::StandardEmitter& standard = *emitter.GetStandard();
        if (colour) {
            // Index 2 is the blue of initColour, 3.0, and index 3 the alpha of endColourBias, 8.0.
            EXPECT_EQ(colour->start[2], 3.0f);
            EXPECT_EQ(colour->endBias[3], 8.0f);
        } else {
            // With the switch off the constant colour lands in the standard block as whole channel
            // values.
            EXPECT_EQ(standard.colour.blue, 30);
            EXPECT_EQ(standard.colour.alpha, 40);
        }
        if (size) {
            EXPECT_EQ(size->end.y, 10.0f);
        } else {
            EXPECT_EQ(standard.size.y, 4.0f);
        }
        if (rotation) {
            EXPECT_EQ(rotation->endBias, 0.25f);
        } else {
            EXPECT_EQ(standard.rotationSpeed, 0.5f);
        }
        // Blend factors and the particle limit come across unchanged whatever the switches say.
        EXPECT_EQ(emitter.GetBatchLink()->sourceBlend, 5u);
        EXPECT_EQ(emitter.GetBatchLink()->destinationBlend, 2u);
        EXPECT_EQ(standard.maxParticles, 16);
        EXPECT_EQ(standard.texCoords[2], 1.0f);
    }
}

// The argument wins if it is present and not zero, then the record's direction, then a tiny
// default.
TEST_F(ParticleEmitterTest, AGivenDirectionComesBeforeTheRecordsWhichComesBeforeAlmostNone)
{
    struct Case {
        Vec3 record;
        bool given;
        Vec3 argument;
        Vec3 expected;
    };
    // The second case passes a zero vector, which counts as no direction, so the record's (0, 1,
    // 0) stands. The last shows that a given direction keeps its length: (0, 0, -2) is not brought
    // to unit length.
    const Case cases[] = {
        {Vec3(0, 1, 0), true, Vec3(1, 0, 0), Vec3(1, 0, 0)}, {Vec3(0, 1, 0), true, Vec3(), Vec3(0, 1, 0)},
        {Vec3(0, 1, 0), false, Vec3(), Vec3(0, 1, 0)},       {Vec3(), false, Vec3(), Vec3(0.0001f, 0.0001f, 0.0001f)},
        {Vec3(), true, Vec3(0, 0, -2), Vec3(0, 0, -2)},
    };
    for (const Case& c : cases) {
        SParticleInfo info = PlainInfo();
        info.vDir = c.record;
        CParticleEmitter emitter(info, c.given ? &c.argument : nullptr);
        const ox::Vector3& direction = emitter.GetStandard()->direction;
        EXPECT_EQ(direction.x, c.expected.x);
        EXPECT_EQ(direction.y, c.expected.y);
        EXPECT_EQ(direction.z, c.expected.z);
    }
}

TEST_F(ParticleEmitterTest, AnEmitterEmitsForItsTimeThenLivesUntilItsLastParticleDies)
{
    struct Case {
        float emitTime;
        int emittingUpdates;  // updates of 0.05 s after which it still emits
    };
    // At 0.2 s the fourth update reaches the end of the emit time, so the emitter still emits
    // after updates 1 to 3 only. At zero it has stopped after the first update but lives on until
    // its particles die.
    for (const Case c : {Case{0.0f, 0}, Case{0.2f, 3}}) {
        SCOPED_TRACE(c.emitTime);
        SParticleInfo info = PlainInfo();
        info.fEmitTime = c.emitTime;
        CParticleEmitter emitter(info);
        EXPECT_FALSE(emitter.Update(0.05f)) << "not started";
        emitter.Start(Vec3(10, 20, 30));
        EXPECT_TRUE(emitter.IsAlive());
        EXPECT_EQ(emitter.GetPosition().y, 20.0f);
        int updates = 0;
        // The bound of 100 ends the loop if the emitter should never die. The update that returns
        // false is not counted.
        while (emitter.Update(0.05f) && updates < 100) {
            ++updates;
            EXPECT_EQ(emitter.IsEmitting(), updates <= c.emittingUpdates) << updates;
        }
        EXPECT_FALSE(emitter.IsAlive());
        EXPECT_FALSE(emitter.IsEmitting());
        // A life of 0.5 s is ten steps of 0.05 s; nine leaves room for the uncounted last update.
        EXPECT_GE(updates, 9) << "the particles live 0.5 s";
        EXPECT_LT(updates, 100);
        EXPECT_EQ(emitter.GetBatchLink()->written, 0);
    }
}

TEST_F(ParticleEmitterTest, AMovedEmitterFollowsItsPositionAndTurnsItsDirectionButNeverStops)
{
    SParticleInfo info = PlainInfo();
    info.vDir = Vec3(0, 0, 1);
    // Under Update this emit time would end the emission at once, as the test above shows. Ten
    // calls of Move must leave it running.
    info.fEmitTime = 0.0f;
    CParticleEmitter emitter(info);
    emitter.Start(Vec3());
    // The at row is (1, 0, 0), so the record's direction (0, 0, 1) turns into (1, 0, 0).
    const ox::Matrix quarterTurn{{0, 0, -1}, 0, {0, 1, 0}, 0, {1, 0, 0}, 0, {0, 0, 0}, 0};
    for (int i = 0; i < 10; ++i) {
        emitter.Move(Vec3(1, 2, 3), 0.05f, &quarterTurn);
    }
    EXPECT_TRUE(emitter.IsEmitting());
    EXPECT_EQ(emitter.GetPosition().z, 3.0f);
    // Each Move turns the record's own direction, not the result of the last Move. Ten quarter
    // turns added up would end at (0, 0, -1), with x at 0 instead of 1.
    EXPECT_NEAR(emitter.GetStandard()->direction.x, 1.0f, 1e-6f);
    EXPECT_GT(emitter.GetBatchLink()->written, 0);
    emitter.SetEmitCount(0);
    EXPECT_EQ(emitter.GetEmitCount(), 0);
    emitter.StopEmitting();
    EXPECT_FALSE(emitter.IsEmitting());
    // The wrapper's state and the engine emitter's flag have to change together, so both are read.
    EXPECT_EQ(ox::ParticleAtomicGetEmitter(emitter.GetAtomic())->header.flags & ox::kEmitterEmits, 0u);
    emitter.StartEmitting();
    EXPECT_NE(ox::ParticleAtomicGetEmitter(emitter.GetAtomic())->header.flags & ox::kEmitterEmits, 0u);
    emitter.MoveAndUpdate(Vec3(4, 5, 6), 0.05f);
    EXPECT_EQ(emitter.GetPosition().x, 4.0f);
    emitter.Render();
    // After Release the atomic is gone, and a late Update must report a dead emitter.
    emitter.Release();
    EXPECT_EQ(emitter.GetAtomic(), nullptr);
    EXPECT_FALSE(emitter.Update(0.05f));
}

TEST(ParticleRecords, ANegativeCountOrANumberNotFiniteMakesNoEmitter)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing: they use the
        // constants above only as compile-time values.
        void (*spoil)(SParticleInfo&);
    };
    const Case cases[] = {
        {"max particles", [](SParticleInfo& i) { i.iMaxPrts = -1; }},
        {"emission bias", [](SParticleInfo& i) { i.iNumEmitBias = -3; }},
        {"life", [](SParticleInfo& i) { i.fPrtLife = kNaN; }},
        {"emit time", [](SParticleInfo& i) { i.fEmitTime = kInf; }},
        {"direction bias", [](SParticleInfo& i) { i.vDirBias.y = -kInf; }},
        {"end colour", [](SParticleInfo& i) { i.endColour.a = kNaN; }},
        {"initial size bias", [](SParticleInfo& i) { i.initSizeBias.x = kInf; }},
        {"end rotation", [](SParticleInfo& i) { i.fEndRotate = kNaN; }},
    };
    // The unspoiled record has to pass first, or the refusals below would prove nothing about the
    // spoiled field.
    EXPECT_TRUE(IsBuildableParticleInfo(PlainInfo()));
    for (const Case& c : cases) {
        SParticleInfo info = PlainInfo();
        c.spoil(info);
        EXPECT_FALSE(IsBuildableParticleInfo(info)) << c.name;
    }
}

}  // namespace
}  // namespace gd
