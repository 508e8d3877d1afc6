/*
 * Runs emitters through their updates and checks what arrives in their particle batches. Each test
 * builds an atomic with known settings, advances its clock with Update and then reads the batch
 * that the emitter's link points to, along with the live count in the emitter header. Times are
 * picked so that emissions, movement and deaths can be worked out by hand. Other tests cover
 * cloning, a change of particle class, drawing through the null device, allocation failure and
 * engine shutdown. The batch appears with the first successful update, so BatchOf and Positions
 * must come after one.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/particle_module.h"
#include "particle_fixture.h"
#include "platform/d3d9/null/null_device.h"

namespace ox::test {

namespace {

// Velocity and nothing else; the emitter with its standard property and a batch.
constexpr std::uint32_t kMovingParticles = kParticleClassVelocity;
constexpr std::uint32_t kBatchedEmitter = kEmitterClassStandard | kEmitterClassBatchLink;

class ParticleEmitterTest : public ParticleTest {
protected:
    // Needs an update to have succeeded first; until then the link has no batch atomic to look
    // into.
    static ParticleBatch* BatchOf(const Atomic* atomic) { return ParticleBatchOf(Link(atomic)->batchAtomic); }

    // The positions in the batch's position channel.
    static std::vector<Vector3> Positions(const Atomic* atomic)
    {
        const ParticleBatch* batch = BatchOf(atomic);
        const ParticleChannel& channel = batch->table.channels[kChannelPosition];
        std::vector<Vector3> positions(static_cast<std::size_t>(batch->count));
        for (std::int32_t i = 0; i < batch->count; ++i) {
            // The channel is untyped memory in which consecutive particles lie stride bytes apart,
            // so each position is copied out by its byte offset.
            std::memcpy(&positions[static_cast<std::size_t>(i)],
                        static_cast<const std::uint8_t*>(channel.data) + i * channel.stride, sizeof(Vector3));
        }
        return positions;
    }

    // An emitter at (5, 0, 0) that emits the given count of particles of life 1 every half second,
    // moving along +y at 2 units a second, with no randomness.
    static Atomic* MakeSteadyEmitter(std::int32_t count, std::int32_t capacity = 100)
    {
        // The frame puts the emitter at x = 5 and the emit position adds 1 in z, so particles
        // start at (5, 0, 1) in the world.
        Atomic* atomic = MakeEmitterAtomic(kBatchedEmitter, kMovingParticles, Vector3{5.0f, 0.0f, 0.0f});
        StandardEmitter* standard = Standard(atomic);
        standard->maxParticles = capacity;
        standard->particlesPerEmit = count;
        standard->emitGap = 0.5f;
        standard->life = 1.0f;
        standard->speed = 2.0f;
        standard->direction = Vector3{0.0f, 1.0f, 0.0f};
        standard->emitPosition = Vector3{0.0f, 0.0f, 1.0f};
        return atomic;
    }

    // Each emission fills at most one block of 32: five of 19 long-lived particles make 95 in five
    // blocks of a batch of 100. Null when an update failed.
    static Atomic* MakeNearlyFullEmitter()
    {
        Atomic* atomic = MakeSteadyEmitter(19);
        // Five steps of 0.5 match the emit gap, so each update emits once. A life of 10 outlasts
        // the 2.5 seconds, so all 95 are still alive at the end.
        Standard(atomic)->life = 10.0f;
        for (int step = 0; step < 5; ++step) {
            if (!Update(atomic, 0.5f)) {
                DestroyEmitterAtomic(atomic);
                return nullptr;
            }
        }
        return atomic;
    }
};

TEST_F(ParticleEmitterTest, GeneratorFollowsItsSequenceFromStateOne)
{
    std::uint32_t state = 1;
    // The value is the new state divided by 2^31, minus 1: 1103947680 / 2147483648 is 0.514066,
    // which gives -0.485934. The results therefore run from -1 up to, but not including, 1.
    const std::uint32_t states[] = {1103947680u, 1372837771u, 290041650u, 1856401605u};
    const float values[] = {-0.48593437f, -0.36072266f, -0.86493885f, -0.13554573f};
    for (int i = 0; i < 4; ++i) {
        const float r = ParticleRandom(&state);
        EXPECT_EQ(state, states[i]);
        EXPECT_NEAR(r, values[i], 1e-6f);
    }
    // Its next state is the largest there is, which must still answer below 1.
    std::uint32_t top = 1933857988u;
    // 4294967295 / 2^31 - 1 is about 0.9999999995, which rounds to 1.0f as a float, so a plain
    // conversion would fail here.
    EXPECT_LT(ParticleRandom(&top), 1.0f);
    EXPECT_EQ(top, 0xFFFFFFFFu);
}

TEST_F(ParticleEmitterTest, SteadyEmitterPlacesMovesAndDropsItsParticles)
{
    Atomic* atomic = MakeSteadyEmitter(2);
    ASSERT_TRUE(Update(atomic, 0.25f));
    // The first update emits at the frame, offset by the emit position.
    std::vector<Vector3> positions = Positions(atomic);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0].x, 5.0f);
    EXPECT_EQ(positions[0].y, 0.0f);
    EXPECT_EQ(positions[0].z, 1.0f);
    // The emission happened at clock 0.25, and the gap of 0.5 puts the next one at 0.75. The
    // second update, at 0.5, therefore moves the two particles and adds none.
    EXPECT_FLOAT_EQ(Standard(atomic)->nextEmitTime, 0.75f);
    ASSERT_TRUE(Update(atomic, 0.25f));
    positions = Positions(atomic);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_FLOAT_EQ(positions[1].y, 0.5f);
    // Relative to the emitter the particles are at (0, 0.5, 1), which is sqrt(1.25) from its
    // origin.
    EXPECT_FLOAT_EQ(atomic->localSphere.radius, std::sqrt(1.0f + 0.25f));
    // Emitted at clock 0.25 with life 1: written at ages 0 to 1, dropped when an update starts at 1.
    std::vector<std::int32_t> counts;
    // The clock goes from 0.75 to 1.75, with emissions at 0.75, 1.25 and 1.75. At 1.25 the first
    // pair has age 1 and is still written, which makes 6. At 1.5 it is gone, which leaves 4, and
    // at 1.75 a new pair makes 6 while the second pair is at age 1.
    for (int step = 0; step < 5; ++step) {
        ASSERT_TRUE(Update(atomic, 0.25f));
        counts.push_back(BatchOf(atomic)->count);
    }
    EXPECT_EQ(counts, (std::vector<std::int32_t>{4, 4, 6, 4, 6}));
    EXPECT_EQ(ParticleAtomicGetEmitter(atomic)->header.liveCount, BatchOf(atomic)->count);
    DestroyEmitterAtomic(atomic);
}

TEST_F(ParticleEmitterTest, EmissionStopsAtTheBatchCapacity)
{
    Atomic* atomic = MakeNearlyFullEmitter();
    ASSERT_NE(atomic, nullptr);
    EXPECT_EQ(BatchOf(atomic)->count, 95);
    // 95 live particles leave room for 5 in a batch of 100, so an emission of 10 is cut to 5. None
    // dies meanwhile, as their life is 10 seconds.
    Standard(atomic)->particlesPerEmit = 10;
    ASSERT_TRUE(Update(atomic, 0.5f));
    EXPECT_EQ(BatchOf(atomic)->count, 100);
    EXPECT_EQ(ParticleAtomicGetEmitter(atomic)->header.liveCount, 100);
    DestroyEmitterAtomic(atomic);
}

TEST_F(ParticleEmitterTest, TheLargestCountsFromAFileEmitOneBlock)
{
    Atomic* atomic = MakeSteadyEmitter(INT32_MAX);
    // Base and bias together can go beyond a 32-bit integer, so the count has to be limited
    // without overflowing. The limit reached here is the block of 32, not the batch capacity of
    // 100.
    Standard(atomic)->particlesPerEmitBias = INT32_MAX;
    ASSERT_TRUE(Update(atomic, 0.25f));
    EXPECT_EQ(BatchOf(atomic)->count, kGameParticlesPerBlock);
    DestroyEmitterAtomic(atomic);
}

TEST_F(ParticleEmitterTest, AnEmissionOfNoneStillMovesTheSchedule)
{
    Atomic* atomic = MakeSteadyEmitter(0);
    ASSERT_TRUE(Update(atomic, 0.25f));
    EXPECT_EQ(BatchOf(atomic)->count, 0);
    // An emission of zero must not leave an empty block in the live list. The schedule still moves
    // from 0.25 to 0.75, as it would after a real emission.
    EXPECT_EQ(ParticleAtomicGetEmitter(atomic)->header.liveBlocks, nullptr);
    EXPECT_FLOAT_EQ(Standard(atomic)->lastEmitTime, 0.25f);
    EXPECT_FLOAT_EQ(Standard(atomic)->nextEmitTime, 0.75f);
    DestroyEmitterAtomic(atomic);
}

// The two emitters are updated in turn, so a random state shared between them would make their
// particles differ. The biases make emission count, gap, life, speed, direction and ranges all
// depend on the generator.
TEST_F(ParticleEmitterTest, EmittersWithOneStateMakeTheSameParticles)
{
    Atomic* atomics[2];
    for (Atomic*& atomic : atomics) {
        atomic = MakeEmitterAtomic(kGameEmitterFlags, kGameParticleFlags);
        StandardEmitter* standard = Standard(atomic);
        standard->randomState = 12345;
        standard->maxParticles = 200;
        standard->particlesPerEmit = 5;
        standard->particlesPerEmitBias = 4;
        standard->emitGap = 0.1f;
        standard->emitGapBias = 0.05f;
        standard->life = 1.0f;
        standard->lifeBias = 0.5f;
        standard->speed = 3.0f;
        standard->speedBias = 1.0f;
        standard->directionBias = Vector3{1.0f, 1.0f, 1.0f};
        standard->emitPositionBias = Vector3{0.5f, 0.5f, 0.5f};
        auto* colour = Property<ParticleColourRanges>(atomic, kEmitterPropertyColour);
        for (int k = 0; k < 4; ++k) {
            colour->start[k] = 128.0f;
            colour->startBias[k] = 100.0f;
        }
        Property<ParticleSizeRanges>(atomic, kEmitterPropertySize)->startBias = Vector2{0.5f, 0.5f};
        Property<ParticleRotationRanges>(atomic, kEmitterPropertyRotation)->endBias = 3.0f;
    }
    for (int step = 0; step < 12; ++step) {
        for (Atomic* atomic : atomics) {
            ASSERT_TRUE(Update(atomic, 0.05f));
        }
    }
    const ParticleBatch* a = BatchOf(atomics[0]);
    const ParticleBatch* b = BatchOf(atomics[1]);
    // Without live particles the comparison below would cover zero bytes and prove nothing.
    ASSERT_GT(a->count, 0);
    ASSERT_EQ(a->count, b->count);
    // Equal end states show that both emitters drew the same number of random values.
    EXPECT_EQ(Standard(atomics[0])->randomState, Standard(atomics[1])->randomState);
    for (std::int32_t c = 0; c < kParticleChannelCount; ++c) {
        const ParticleChannel& ca = a->table.channels[c];
        if (!ca.data) {
            continue;
        }
        // The comparison is bit for bit, with no tolerance. Channels without data were skipped
        // above.
        EXPECT_EQ(std::memcmp(ca.data, b->table.channels[c].data, static_cast<std::size_t>(a->count * ca.stride)), 0)
            << c;
    }
    for (Atomic* atomic : atomics) {
        DestroyEmitterAtomic(atomic);
    }
}

TEST_F(ParticleEmitterTest, BatchTakesItsChannelsAndConstantsFromTheEmitter)
{
    Atomic* atomic = MakeSteadyEmitter(1);
    Texture* texture = MakeNamedTexture("flare");
    StandardEmitter* standard = Standard(atomic);
    standard->texture = texture;
    standard->rotationSpeed = 4.0f;
    standard->colour = ParticleColour{200, 100, 50, 25};
    standard->size = Vector2{3.0f, 2.0f};
    // One whole second makes the rotation 4 radians, which is above pi and so must be wrapped to
    // about -2.283.
    ASSERT_TRUE(Update(atomic, 1.0f));
    const ParticleBatch* batch = BatchOf(atomic);
    // Neither class has colour, size or rotation ranges, so position is the one channel that
    // varies by particle and the rest comes from the batch's constants.
    EXPECT_EQ(batch->table.flags & 0xFFFFF, kParticlePosition | kParticleConstantTexCoords | kParticleConstantRotation);
    EXPECT_EQ(batch->table.constants.size.x, 3.0f);
    EXPECT_EQ(batch->table.constants.colour.red, 200);
    EXPECT_EQ(batch->table.constants.texCoords[2], 1.0f);
    EXPECT_EQ(batch->table.blendSwitch, 1u);
    const Material* material = MaterialListGetMaterial(&Link(atomic)->batchAtomic->geometry->materials, 0);
    EXPECT_EQ(material->texture, texture);
    EXPECT_EQ(material->color.green, 100);
    // Four radians a second, wrapped once into [-pi, pi].
    EXPECT_NEAR(batch->table.constants.rotation, 4.0f - 2.0f * 3.14159265f, 1e-5f);
    DestroyEmitterAtomic(atomic);
    // Assigning the texture took no reference, so the test still has its own to give back.
    TextureDestroy(texture);
}

TEST_F(ParticleEmitterTest, ClonedAtomicsCarryTheirEmittersSettings)
{
    Atomic* atomic = MakeSteadyEmitter(3);
    Texture* texture = MakeNamedTexture("smoke");
    Standard(atomic)->texture = texture;
    Link(atomic)->destinationBlend = 6;
    ASSERT_TRUE(Update(atomic, 0.25f));
    Atomic* clone = AtomicClone(atomic);
    ASSERT_NE(clone, nullptr);
    ParticleEmitter* copy = ParticleAtomicGetEmitter(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, ParticleAtomicGetEmitter(atomic));
    EXPECT_EQ(copy->header.atomic, clone);
    EXPECT_EQ(Standard(clone)->particlesPerEmit, 3);
    EXPECT_EQ(Standard(clone)->texture, texture);
    // One of the three references is the clone's, as the count is back at 2 once the clone is
    // destroyed.
    EXPECT_EQ(texture->refCount, 3);
    EXPECT_EQ(Link(clone)->destinationBlend, 6u);
    // Batch and live particles are not copied; the clone makes its own batch in its first update.
    EXPECT_EQ(Link(clone)->batchAtomic, nullptr);
    EXPECT_EQ(copy->header.liveCount, 0);
    // The clone's clock and schedule are the original's: its next emission is half a second on.
    AtomicSetFrame(clone, AtomicGetFrame(atomic));
    // The copied clock is at 0.25 and the next emission at 0.75, so this step of 0.5 just reaches
    // it.
    ASSERT_TRUE(Update(clone, 0.5f));
    EXPECT_EQ(BatchOf(clone)->count, 3);
    // The frame is the original's, so the clone lets go of it before it is destroyed.
    AtomicSetFrame(clone, nullptr);
    AtomicDestroy(clone);
    // The clone's reference goes with it, whether or not the original owns its texture.
    EXPECT_EQ(texture->refCount, 2);
    DestroyEmitterAtomic(atomic);
    TextureDestroy(texture);
}

TEST_F(ParticleEmitterTest, AnAtomicWhoseEmitterCannotBeClonedIsNotCloned)
{
    Atomic* atomic = MakeSteadyEmitter(3);
    const LiveObjects before = CountLiveObjects();
    // From here allocations fail, until -1 turns that off again. An atomic without its emitter
    // would be a half-made clone, so the whole clone is given up and the live counts must match.
    Memory().failAfter = 0;
    EXPECT_EQ(AtomicClone(atomic), nullptr);
    Memory().failAfter = -1;
    EXPECT_EQ(CountLiveObjects(), before);
    DestroyEmitterAtomic(atomic);
}

// A new particle class frees the live particles; the batch must then be filled from its start, or
// the next emission writes past its capacity.
TEST_F(ParticleEmitterTest, ANewParticleClassOnAFullBatchStartsTheBatchAgain)
{
    Atomic* atomic = MakeNearlyFullEmitter();
    ASSERT_NE(atomic, nullptr);
    ASSERT_EQ(BatchOf(atomic)->count, 95);
    // The flag word is the one the emitter already uses, so this returns the same class with one
    // more reference. Setting it still starts the emitter's particles afresh.
    ParticleClass* particleClass = ParticleClassCreate(kMovingParticles);
    ParticleEmitter* emitter = ParticleAtomicGetEmitter(atomic);
    ASSERT_EQ(ParticleEmitterSetParticleClass(emitter, particleClass, kGameParticlesPerBlock), emitter);
    ParticleClassDestroy(particleClass);
    // Counting on from 95 would put the 19 new particles at 114, beyond the capacity of 100.
    ASSERT_TRUE(Update(atomic, 0.5f));
    EXPECT_EQ(BatchOf(atomic)->count, 19);
    EXPECT_EQ(emitter->header.liveCount, 19);
    DestroyEmitterAtomic(atomic);
}

TEST_F(ParticleEmitterTest, RenderDrawsTheBatchOnlyWhileParticlesLive)
{
    Camera* camera = CameraCreate();
    Frame* cameraFrame = FrameCreate();
    FramedObjectSetFrame(&camera->object, cameraFrame);
    engineInstance->currentCamera = camera;
    Atomic* atomic = MakeSteadyEmitter(4);
    d3d9::NullDevice& null = *d3d9::NullDevice::From(d3d9Device.device);
    // Draws recorded before this point are dropped, so the counts below belong to this test.
    null.ClearRecords();
    EXPECT_EQ(ParticleAtomicRender(atomic), atomic);
    EXPECT_TRUE(null.Draws().empty());
    ASSERT_TRUE(Update(atomic, 0.25f));
    ASSERT_EQ(d3d9Device.device->BeginScene(), D3D_OK);
    // Called through the atomic's own callback, which also proves that it was installed.
    EXPECT_EQ(atomic->renderCallback(atomic), atomic);
    ASSERT_EQ(d3d9Device.device->EndScene(), D3D_OK);
    ASSERT_EQ(null.Draws().size(), 1u);
    // Four particles with four corners each.
    EXPECT_EQ(null.Draws()[0].vertexCount, 16u);
    ParticleEmitter* emitter = ParticleAtomicGetEmitter(atomic);
    // A live count with no batch link cannot be drawn.
    ParticleBatchLink* link = Link(atomic);
    const std::int32_t offset = Particles().emitterOffsets.of[kEmitterPropertyBatchLink];
    // An offset of -1 stands for a property that is not there. The true offset is put back before
    // the emitter is destroyed, and link was fetched earlier, so it still points at the real
    // property.
    Particles().emitterOffsets.of[kEmitterPropertyBatchLink] = -1;
    EXPECT_EQ(StandardEmitterRenderBatch(atomic, emitter, nullptr), nullptr);
    Particles().emitterOffsets.of[kEmitterPropertyBatchLink] = offset;
    EXPECT_NE(link->batchAtomic, nullptr);
    DestroyEmitterAtomic(atomic);
    // The engine's pointer is cleared and the frame detached before the camera and its frame are
    // destroyed, so nothing is left pointing at them.
    engineInstance->currentCamera = nullptr;
    FramedObjectSetFrame(&camera->object, nullptr);
    CameraDestroy(camera);
    FrameDestroy(cameraFrame);
}

TEST_F(ParticleEmitterTest, FailedBatchFailsTheUpdateAndLeavesNothing)
{
    Atomic* atomic = MakeSteadyEmitter(4);
    const LiveObjects before = CountLiveObjects();
    Memory().failAfter = 0;
    // This is the first update, so the batch has yet to be made. Its failure must reach the caller
    // as a failed update and leave no half-made objects.
    EXPECT_FALSE(Update(atomic, 0.25f));
    Memory().failAfter = -1;
    EXPECT_EQ(Link(atomic)->batchAtomic, nullptr);
    EXPECT_EQ(CountLiveObjects(), before);
    DestroyEmitterAtomic(atomic);
}

// The engine closes the plug-in before it destroys the atomics still alive; their emitters go
// without touching the classes the plug-in freed.
TEST_F(ParticleEmitterTest, EngineCloseFreesEmittersLeftOnAtomics)
{
    // The atomic is deliberately left for the engine to destroy, with live particles and a batch
    // still attached.
    Atomic* atomic = MakeSteadyEmitter(4);
    ASSERT_TRUE(Update(atomic, 0.25f));
    ASSERT_EQ(ParticleAtomicGetEmitter(atomic)->header.liveCount, 4);
    ASSERT_EQ(EngineStop(), 1);
    ASSERT_EQ(EngineClose(), 1);
    ASSERT_EQ(EngineTerm(), 1);
    // Zero live allocations show that the emitter, its particles and its batch were all released
    // during shutdown.
    EXPECT_EQ(Memory().live, 0);
}

}  // namespace

}  // namespace ox::test
