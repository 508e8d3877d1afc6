// The standard emitter's callbacks around the particle update: its clock and frame, the schedule,
// the emission, the batch render, its defaults, its texture and its copy. Every random value is one
// draw of the emitter's own generator, in the order the particles depend on.
#include <cmath>
#include <cstring>

#include "engine/core/frame.h"
#include "engine/core/vector.h"
#include "engine/core/vector_math.h"
#include "engine/world/atomic.h"
#include "engine/world/particle_module.h"
#include "engine/world/particle_standard.h"

namespace ox {

namespace {

// Advances an emitter's clock, gives birth to particles when the clock reaches the next emit time,
// and has the batch drawn. The pre-update refreshes the clock and frame matrix that emission
// reads; the schedule then moves the emit time on, so it must follow emission, which would
// otherwise find its time still ahead. For each new particle the Draw functions fill a Birth and
// the particle's own start and change records, and WriteChannels copies the birth into the batch.
// They all advance the one randomState, so adding, dropping or reordering a draw changes every
// later value.
constexpr std::uint32_t kIdentityFlags = kMatrixFlagIdentity | kMatrixFlagOrthonormal;

// Spends one draw even when the bias is zero, so the sequence does not depend on the values set.
// Base 2 with bias 0.5 gives from 1.5 up to, but not including, 2.5.
float Draw(StandardEmitter* standard, float base, float bias)
{
    return base + ParticleRandom(&standard->randomState) * bias;
}

// The named locals fix the order of the draws as x, y, z.
Vector3 DrawVector(StandardEmitter* standard, const Vector3& base, const Vector3& bias)
{
    const float x = Draw(standard, base.x, bias.x);
    const float y = Draw(standard, base.y, bias.y);
    const float z = Draw(standard, base.z, bias.z);
    return Vector3{x, y, z};
}

// A zero vector has no direction and comes back unchanged, so a zero direction with zero bias
// gives a particle no velocity, whatever its speed.
Vector3 Normalised(const Vector3& v)
{
    Vector3 out = v;
    if (Vector3Dot(v, v) > 0.0f) {
        Vector3Normalize(&out, &v);
    }
    return out;
}

Matrix Identity()
{
    // Value-initialising clears the position and the off-diagonal terms, so only the diagonal is
    // left to set.
    Matrix m{};
    m.right.x = 1.0f;
    m.up.y = 1.0f;
    m.at.z = 1.0f;
    m.flags = kIdentityFlags;
    return m;
}

// What one new particle is born with, for the batch channels.
struct Birth {
    // Stays zero when the particle has no velocity property, since only DrawMotion sets it.
    Vector3 position;
    Vector2 size;
    // Floats on the 0 to 255 scale; WriteChannels turns them into bytes.
    float colour[4];
    float rotation;
    float texCoords[4];
};

// Direction, speed and position: drawn only for particles that move.
void DrawMotion(StandardEmitter* standard, std::uint8_t* particle, Birth* birth)
{
    // Without a velocity property the position is not drawn either, and the generator does not
    // advance.
    auto* velocity = ParticleProperty<Vector3>(particle, kParticlePropertyVelocity);
    if (!velocity) {
        return;
    }
    Vector3 direction = Normalised(DrawVector(standard, standard->direction, standard->directionBias));
    // The direction is turned as a vector and the position below is moved as a point, so only the
    // position takes the frame's translation. Normalising comes before the transform, so a scaled
    // frame scales the velocity too.
    if (standard->frameMatrix) {
        Vector3TransformVector(&direction, &direction, standard->frameMatrix);
    }
    const float speed = Draw(standard, standard->speed, standard->speedBias);
    *velocity = Vector3Scaled(direction, speed);
    birth->position = DrawVector(standard, standard->emitPosition, standard->emitPositionBias);
    if (standard->frameMatrix) {
        Vector3TransformPoint(&birth->position, &birth->position, standard->frameMatrix);
    }
}

// Draws the start size and, where the particle has a record to keep it, the end size. The change
// is the whole difference, not a rate: start 1 and end 3 give 2. Without ranges both ends are the
// emitter's constant size and the change is zero.
void DrawSize(ParticleEmitter* emitter, StandardEmitter* standard, std::uint8_t* particle, Birth* birth)
{
    const auto* ranges = EmitterProperty<ParticleSizeRanges>(emitter, kEmitterPropertySize);
    auto* data = ParticleProperty<ParticleSizeData>(particle, kParticlePropertySize);
    Vector2 end = standard->size;
    birth->size = standard->size;
    if (ranges) {
        birth->size.x = Draw(standard, ranges->start.x, ranges->startBias.x);
        birth->size.y = Draw(standard, ranges->start.y, ranges->startBias.y);
        end = birth->size;
        // Without a record the end would go nowhere, so its two draws are not spent.
        if (data) {
            end.x = Draw(standard, ranges->end.x, ranges->endBias.x);
            end.y = Draw(standard, ranges->end.y, ranges->endBias.y);
        }
    }
    if (data) {
        data->start = birth->size;
        data->change = Vector2{end.x - birth->size.x, end.y - birth->size.y};
        data->current = birth->size;
    }
}

// All four start values are drawn before the first end value. Without ranges the constant colour
// serves as start and end, giving a change of zero.
void DrawColour(ParticleEmitter* emitter, StandardEmitter* standard, std::uint8_t* particle, Birth* birth)
{
    const auto* ranges = EmitterProperty<ParticleColourRanges>(emitter, kEmitterPropertyColour);
    auto* data = ParticleProperty<ParticleColourData>(particle, kParticlePropertyColour);
    const ParticleColour constant = standard->colour;
    float end[4] = {static_cast<float>(constant.red), static_cast<float>(constant.green),
                    static_cast<float>(constant.blue), static_cast<float>(constant.alpha)};
    std::memcpy(birth->colour, end, sizeof end);
    if (ranges) {
        for (int k = 0; k < 4; ++k) {
            birth->colour[k] = Draw(standard, ranges->start[k], ranges->startBias[k]);
        }
        // The end falls back to the drawn start, which holds when there is no record and the loop
        // below draws nothing.
        std::memcpy(end, birth->colour, sizeof end);
        for (int k = 0; k < 4 && data; ++k) {
            end[k] = Draw(standard, ranges->end[k], ranges->endBias[k]);
        }
    }
    if (data) {
        for (int k = 0; k < 4; ++k) {
            data->start[k] = birth->colour[k];
            // Start and change are kept unclamped: a start of 300 and an end of 100 store 300 and
            // -200, while the batch byte at birth is 255.
            data->change[k] = end[k] - birth->colour[k];
        }
    }
}

void DrawRotation(ParticleEmitter* emitter, StandardEmitter* standard, std::uint8_t* particle, Birth* birth)
{
    const auto* ranges = EmitterProperty<ParticleRotationRanges>(emitter, kEmitterPropertyRotation);
    auto* data = ParticleProperty<ParticleRotationData>(particle, kParticlePropertyRotation);
    birth->rotation = 0.0f;
    float end = 0.0f;
    if (ranges) {
        // Brings the start into [-pi, pi]: a draw of 4 becomes about -2.283. The wrap goes round
        // once, so the draw has to lie within three pi of zero. The end below is kept as drawn.
        birth->rotation = ParticleWrapAngle(Draw(standard, ranges->start, ranges->startBias));
        end = data ? Draw(standard, ranges->end, ranges->endBias) : birth->rotation;
    }
    if (data) {
        data->start = birth->rotation;
        data->change = end - birth->rotation;
    }
}

void DrawTexCoords(ParticleEmitter* emitter, StandardEmitter* standard, std::uint8_t* particle, Birth* birth)
{
    const auto* ranges = EmitterProperty<ParticleTexCoordRanges>(emitter, kEmitterPropertyTexCoords);
    auto* data = ParticleProperty<ParticleTexCoordData>(particle, kParticlePropertyTexCoords);
    float end[4];
    // The size is that of the birth's array, so only the rectangle's four floats are copied out of
    // the eight.
    std::memcpy(birth->texCoords, standard->texCoords, sizeof birth->texCoords);
    if (ranges) {
        // Each pair: start u, v; start bias u, v; end u, v; end bias u, v.
        for (int k = 0; k < 4; ++k) {
            const float* pair = ranges->pairs[k / 2];
            // For k = 3, the second pair's v, the start is pairs[1][1] with its bias at
            // pairs[1][3]; the end below uses pairs[1][5] and pairs[1][7].
            birth->texCoords[k] = Draw(standard, pair[k % 2], pair[2 + k % 2]);
        }
    }
    std::memcpy(end, birth->texCoords, sizeof end);
    // With ranges or record missing, nothing is drawn and the end stays equal to the start.
    for (int k = 0; k < 4 && ranges && data; ++k) {
        const float* pair = ranges->pairs[k / 2];
        end[k] = Draw(standard, pair[4 + k % 2], pair[6 + k % 2]);
    }
    if (data) {
        for (int k = 0; k < 4; ++k) {
            data->start[k] = birth->texCoords[k];
            data->change[k] = end[k] - birth->texCoords[k];
        }
    }
}

// The matrix channel's value: two drawn axes, scaled by the size, at the position.
Matrix DrawMatrix(ParticleEmitter* emitter, StandardEmitter* standard, const Birth& birth)
{
    Matrix m = Identity();
    if (const auto* ranges = EmitterProperty<ParticleOrientationRanges>(emitter, kEmitterPropertyOrientation)) {
        const Vector3 first = Normalised(DrawVector(standard, ranges->firstAxis, ranges->firstAxisBias));
        const Vector3 second = Normalised(DrawVector(standard, ranges->secondAxis, ranges->secondAxisBias));
        // The first axis becomes at, right is perpendicular to both drawn axes, and up leans to
        // the side of the second. First (0, 0, 1) and second (1, 0, 0) give right (0, 1, 0) and up
        // (1, 0, 0).
        m.right = Vector3Cross(first, second);
        m.up = Vector3Cross(m.right, first);
        m.at = first;
        // Identity() marked the matrix as identity and orthonormal, which no longer holds for
        // drawn axes that are about to be scaled.
        m.flags = 0;
    }
    // The size reaches a matrix batch through its axes, since ChooseFlags gives such a batch no
    // size channel.
    m.right = Vector3Scaled(m.right, birth.size.x);
    m.up = Vector3Scaled(m.up, birth.size.y);
    m.pos = birth.position;
    return m;
}

// Writes one particle's values to the channels that the batch has and that the emit mask assigns
// to emission. The caller's cursors are moved on, so successive calls fill successive particles.
void WriteChannels(ParticleEmitter* emitter, StandardEmitter* standard, ParticleBatchLink* link, std::uint8_t** cursors,
                   const Birth& birth)
{
    const std::uint32_t present = link->batchFlags & link->emitMask;
    auto put = [&](std::int32_t channel, const void* value, std::size_t bytes) {
        if ((present & kEmitterChannelBits[channel]) != 0 && cursors[channel]) {
            std::memcpy(cursors[channel], value, bytes);
            // Steps by the channel's stride rather than by the value's size, as the two need not
            // agree.
            cursors[channel] += link->strides[channel];
        }
    };
    put(kEmitterChannelPosition, &birth.position, sizeof birth.position);
    // The matrix is built only when it will be written: with orientation ranges it costs six
    // draws, which would otherwise shift everything drawn later.
    if ((present & kParticleMatrix) != 0) {
        const Matrix m = DrawMatrix(emitter, standard, birth);
        put(kEmitterChannelMatrix, &m, sizeof m);
    }
    put(kEmitterChannelSize, &birth.size, sizeof birth.size);
    const ParticleColour colour = ParticleColourOf(birth.colour);
    put(kEmitterChannelColour, &colour, sizeof colour);
    put(kEmitterChannelTexCoords, birth.texCoords, sizeof birth.texCoords);
    put(kEmitterChannelRotation, &birth.rotation, sizeof birth.rotation);
}

// The order of the calls is the order of the draws: life, motion, size, colour, rotation, texture
// coordinates and, with a link, the matrix axes.
void EmitOne(ParticleEmitter* emitter, StandardEmitter* standard, std::uint8_t* particle, ParticleBatchLink* link,
             std::uint8_t** cursors)
{
    auto* data = reinterpret_cast<ParticleStandardData*>(particle);
    data->age = 0.0f;
    data->life = Draw(standard, standard->life, standard->lifeBias);
    // Age times this is the fraction of life passed: a life of 4 gives 0.25, so age 1 is a
    // quarter.
    data->recipLife = 1.0f / data->life;
    Birth birth{};
    DrawMotion(standard, particle, &birth);
    if (auto* position = ParticleProperty<Vector3>(particle, kParticlePropertyPosition)) {
        *position = birth.position;
    }
    // The particle's own orientation starts as identity; the drawn axes go only to the batch's
    // matrix channel.
    if (auto* orientation = ParticleProperty<Matrix>(particle, kParticlePropertyOrientation)) {
        *orientation = Identity();
    }
    DrawSize(emitter, standard, particle, &birth);
    DrawColour(emitter, standard, particle, &birth);
    DrawRotation(emitter, standard, particle, &birth);
    DrawTexCoords(emitter, standard, particle, &birth);
    if (link) {
        WriteChannels(emitter, standard, link, cursors, birth);
    }
}

}  // namespace

// Emits at most one block's worth of particles in a call, however many are wanted. Having nothing
// to emit hands the emitter back as success; null means that a block could not be had.
ParticleEmitter* ParticleEmitCallback(Atomic*, ParticleEmitter* emitter, void*)
{
    auto* standard = EmitterProperty<StandardEmitter>(emitter, kEmitterPropertyStandard);
    ParticleEmitterHeader& header = emitter->header;
    if (!standard || !header.particleClass || standard->clock < standard->nextEmitTime) {
        return emitter;
    }
    // Counts and biases come from files: the sum is taken wide and cut to what can be emitted.
    const float r = ParticleRandom(&standard->randomState);
    // Truncation is towards zero: with 10 per emit and a bias of 3, r = 0.7 turns 2.1 into 2 and
    // wants 12, while r = -0.7 wants 8.
    double wanted = std::trunc(static_cast<double>(r) * standard->particlesPerEmitBias) + standard->particlesPerEmit;
    auto* link = EmitterProperty<ParticleBatchLink>(emitter, kEmitterPropertyBatchLink);
    // Live and new particles share the batch, so only the room left counts: a capacity of 100 with
    // 95 live allows 5. Without a link this limit does not apply.
    if (link && wanted > link->capacity - header.liveCount) {
        wanted = link->capacity - header.liveCount;
    }
    // A full batch or a sum the bias took below one ends here; the draw for r is spent all the
    // same.
    if (!(wanted >= 1.0)) {
        return emitter;
    }
    // The comparison is made before the cast, so the cast only sees values that fit.
    std::int32_t count =
        wanted < header.particlesPerBlock ? static_cast<std::int32_t>(wanted) : header.particlesPerBlock;
    ParticleBlock* block = header.liveBlocks;
    // One call's particles must form a single run in one block, as firstNew marks only one start.
    // A head block with too little room is therefore passed over for a new one.
    if (!block || block->capacity - block->count < count) {
        block = ParticleEmitterAppendBlock(emitter);
        if (!block) {
            return nullptr;
        }
    }
    // Holds the count to the chosen block's room, should a new block be smaller than the count.
    if (count > block->capacity - block->count) {
        count = block->capacity - block->count;
    }
    std::uint8_t* cursors[kEmitterChannelCount] = {};
    if (link) {
        // The loop works on copies of the write pointers; the link gets the final positions once,
        // after the last particle.
        std::memcpy(cursors, link->writePointers, sizeof cursors);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        EmitOne(emitter, standard, ParticleBlockGetParticle(block, block->count + i), link, cursors);
    }
    if (link) {
        link->written += count;
        std::memcpy(link->writePointers, cursors, sizeof cursors);
        // Both sets of pointers end past the new particles, so whoever reads or writes next starts
        // behind them.
        std::memcpy(link->readPointers, cursors, sizeof cursors);
    }
    // Taken before the count grows, so the new particles are those from firstNew up to count: 20
    // held and 5 added give 20 and 25.
    block->firstNew = block->count;
    block->count += count;
    header.liveCount += count;
    return emitter;
}

// Expects data to point to a ParticleUpdateData whenever the emitter has the standard property.
ParticleEmitter* StandardEmitterPreUpdate(Atomic* atomic, ParticleEmitter* emitter, void* data)
{
    auto* standard = EmitterProperty<StandardEmitter>(emitter, kEmitterPropertyStandard);
    if (!standard) {
        return emitter;
    }
    const float dt = static_cast<const ParticleUpdateData*>(data)->timeStep;
    Frame* frame = atomic ? AtomicGetFrame(atomic) : nullptr;
    // Taken anew each update; without an atomic or a frame it is null, and DrawMotion then leaves
    // its values untransformed.
    standard->frameMatrix = frame ? FrameGetWorldMatrix(frame) : nullptr;
    standard->clock += dt;
    const auto* link = EmitterProperty<ParticleBatchLink>(emitter, kEmitterPropertyBatchLink);
    // ChooseFlags sets the turning bit when the batch is made, and there is nothing to turn until
    // then.
    if (link && (link->updateMask & kBatchLinkTurns) != 0 && link->batchAtomic) {
        ParticleBatch* batch = ParticleBatchOf(link->batchAtomic);
        float& angle = batch->table.constants.rotation;
        // The angle builds up in the batch's constants. One wrap is enough while a step stays
        // within a full turn: 3.1 plus 0.1 becomes about -3.083.
        angle = ParticleWrapAngle(angle + dt * standard->rotationSpeed);
        batch->dirtyBits |= kParticleDirtyConstantRotation;
    }
    return emitter;
}

ParticleEmitter* StandardEmitterSchedule(Atomic*, ParticleEmitter* emitter, void*)
{
    auto* standard = EmitterProperty<StandardEmitter>(emitter, kEmitterPropertyStandard);
    if (standard && standard->clock >= standard->nextEmitTime) {
        standard->lastEmitTime = standard->clock;
        // Counted from the clock and not from the time that was due, so a long frame brings one
        // emission and no burst to catch up. With a gap of 0.5 and no bias, clock 5.3 gives 5.8
        // even if 5.0 was due.
        standard->nextEmitTime = standard->clock + Draw(standard, standard->emitGap, standard->emitGapBias);
    }
    return emitter;
}

// Having no live particles, nothing written or no batch yet counts as success. Null means that
// live particles have no link, or that the batch's render callback did not return its atomic.
ParticleEmitter* StandardEmitterRenderBatch(Atomic*, ParticleEmitter* emitter, void*)
{
    if (emitter->header.liveCount <= 0) {
        return emitter;
    }
    const auto* link = EmitterProperty<ParticleBatchLink>(emitter, kEmitterPropertyBatchLink);
    if (!link) {
        return nullptr;
    }
    if (link->written != 0 && link->batchAtomic &&
        link->batchAtomic->renderCallback(link->batchAtomic) != link->batchAtomic) {
        return nullptr;
    }
    return emitter;
}

ParticleEmitter* StandardEmitterInit(Atomic*, ParticleEmitter* emitter, void*)
{
    auto* standard = EmitterProperty<StandardEmitter>(emitter, kEmitterPropertyStandard);
    if (!standard) {
        return emitter;
    }
    emitter->header.flags |= kEmitterStandardFlags;
    *standard = StandardEmitter{};
    // Emitters all start from the same state and draw the same sequence until it is changed, as
    // reading from a stream does.
    standard->randomState = 1;
    standard->size = Vector2{1.0f, 1.0f};
    standard->colour = ParticleColour{255, 255, 255, 255};
    // With the first two floats zero, the rectangle runs from (0, 0) to (1, 1), the whole texture.
    standard->texCoords[2] = 1.0f;
    standard->texCoords[3] = 1.0f;
    return emitter;
}

// Releases the texture only when the flag says this emitter holds a reference, and clears the
// pointer so that it is released once.
ParticleEmitter* StandardEmitterDestroy(Atomic*, ParticleEmitter* emitter, void*)
{
    auto* standard = EmitterProperty<StandardEmitter>(emitter, kEmitterPropertyStandard);
    if (standard && standard->texture && (emitter->header.flags & kEmitterOwnsTexture) != 0) {
        TextureDestroy(standard->texture);
        standard->texture = nullptr;
    }
    return emitter;
}

ParticleEmitter* StandardEmitterCopy(const Atomic*, ParticleEmitter* source, ParticleEmitter* clone)
{
    auto copy = [&](std::int32_t id, std::size_t bytes) {
        // Presence is tested on the source alone, so source and clone must be of the same class.
        if (auto* from = EmitterProperty<std::uint8_t>(source, id)) {
            std::memcpy(EmitterProperty<std::uint8_t>(clone, id), from, bytes);
        }
    };
    if (auto* standard = EmitterProperty<StandardEmitter>(clone, kEmitterPropertyStandard)) {
        *standard = *EmitterProperty<StandardEmitter>(source, kEmitterPropertyStandard);
        if (standard->texture) {
            // The clone holds a reference of its own, so it releases the texture when destroyed.
            ++standard->texture->refCount;
            clone->header.flags |= kEmitterOwnsTexture;
        }
    }
    copy(kEmitterPropertyColour, sizeof(ParticleColourRanges));
    copy(kEmitterPropertyTexCoords, sizeof(ParticleTexCoordRanges));
    copy(kEmitterPropertyOrientation, sizeof(ParticleOrientationRanges));
    copy(kEmitterPropertySize, sizeof(ParticleSizeRanges));
    copy(kEmitterPropertyRotation, sizeof(ParticleRotationRanges));
    const auto* from = EmitterProperty<ParticleBatchLink>(source, kEmitterPropertyBatchLink);
    if (auto* link = EmitterProperty<ParticleBatchLink>(clone, kEmitterPropertyBatchLink)) {
        // Only settings are copied. The batch atomic, pointers and counts belong to the source's
        // batch; with a shared atomic, tearing down both links would destroy it twice.
        link->updateMask = from->updateMask;
        link->emitMask = from->emitMask;
        link->sourceBlend = from->sourceBlend;
        link->destinationBlend = from->destinationBlend;
        link->blendSwitch = from->blendSwitch;
    }
    return source;
}

const ParticleEmitterCallbacks* StandardEmitterCallbacks()
{
    // The entries are positional and must follow the order of the record's fields, the fifth being
    // left empty. The static keeps the returned pointer valid after the call.
    static const ParticleEmitterCallbacks record = {
        &ParticleEmitCallback,
        &StandardEmitterPreUpdate,
        &StandardEmitterSchedule,
        &StandardEmitterRenderBatch,
        nullptr,
        &StandardEmitterInit,
        &StandardEmitterDestroy,
        &StandardEmitterStreamRead,
        &StandardEmitterStreamWrite,
        &StandardEmitterStreamGetSize,
        &StandardEmitterCopy,
    };
    return &record;
}

const ParticleCallbacks* StandardParticleCallbacks()
{
    static const ParticleCallbacks record = {&ParticleStandardUpdate, nullptr, nullptr, nullptr};
    return &record;
}

}  // namespace ox
