// The standard particle update: ages and moves one block of particles, drops the dead ones by
// compacting the block in the same pass, and rewrites each particle's batch channels from last
// frame's values through the link's running read and write pointers.
#include <cstring>

#include "engine/core/vector_math.h"
#include "engine/world/particle_module.h"
#include "engine/world/particle_standard.h"

namespace ox {

namespace {

// What the pass knows of one particle once it has aged.
struct Aged {
    float dt;
    float t;       // share of its life, at most 1
    Vector3 step;  // dt × velocity
    // Both sizes stay zero when the particle has no size property. Ratio then answers 1, so
    // UpdateMatrix leaves the axes as they were.
    Vector2 oldSize;
    Vector2 newSize;
    // The slot the particle is kept in after compaction, not the one it was aged in. It is set
    // between Age and Rewrite, because Rewrite looks up the particle's properties through it.
    std::uint8_t* particle;
};

// State shared by all the particles of one call. The channels, origin and link are settled before
// the loop; farthest builds up as Track sees each rewritten position.
struct Pass {
    ParticleEmitter* emitter;
    ParticleBatchLink* link;  // null: no batch
    std::uint32_t channels;   // present and in the update mask
    Vector3 origin;           // the emitter frame's position
    float farthest;           // squared
};

// A size that was zero has no usable ratio, so the axis keeps its length instead of being divided
// by zero. A size going from 2 to 3 gives 1.5.
float Ratio(float now, float before)
{
    return before != 0.0f ? now / before : 1.0f;
}

// Compares squared distances, which avoids a square root for each particle.
void Track(Pass* pass, const Vector3& position)
{
    const Vector3 d = Vector3Difference(position, pass->origin);
    const float squared = Vector3Dot(d, d);
    if (squared > pass->farthest) {
        pass->farthest = squared;
    }
}

// The size is already part of the old axes, so right and up are scaled by the change in size since
// last frame, not by the size itself. The forward axis is left unscaled.
Matrix UpdateMatrix(Pass* pass, const Aged& aged, const Matrix& old)
{
    const float sx = Ratio(aged.newSize.x, aged.oldSize.x);
    const float sy = Ratio(aged.newSize.y, aged.oldSize.y);
    const auto* own = ParticleProperty<Matrix>(aged.particle, kParticlePropertyOrientation);
    const auto* ranges = EmitterProperty<ParticleOrientationRanges>(pass->emitter, kEmitterPropertyOrientation);
    // The particle's own matrix wins over the emitter's, which counts only while its switch is
    // set. With neither, the matrix is just scaled and moved.
    const Matrix* turn = own ? own : (ranges && ranges->matrixSwitch != 0 ? &ranges->matrix : nullptr);
    Matrix m = old;
    m.right = Vector3Scaled(old.right, sx);
    m.up = Vector3Scaled(old.up, sy);
    if (turn) {
        // The position is cleared first so that the turn acts about the particle's own centre.
        // Left in, the multiplication would swing the particle around the origin. The old position
        // and the step are added back afterwards.
        m.pos = Vector3{0.0f, 0.0f, 0.0f};
        Matrix turned;
        MatrixMultiply(&turned, &m, turn);
        turned.pos = Vector3Sum(Vector3Sum(turned.pos, old.pos), aged.step);
        m = turned;
    } else {
        m.pos = Vector3Sum(old.pos, aged.step);
    }
    Track(pass, m.pos);
    return m;
}

// Writes the particle's present channels, reading last frame's values.
void Rewrite(Pass* pass, const Aged& aged)
{
    ParticleBatchLink* link = pass->link;
    // A channel is handled only when its bit survived the mask and it has a read pointer. The
    // write pointer is not tested, so it must be set wherever the read pointer is.
    auto has = [&](std::int32_t c) { return (pass->channels & kEmitterChannelBits[c]) != 0 && link->readPointers[c]; };
    auto lerp = [&](float start, float change) { return start + aged.t * change; };
    if (has(kEmitterChannelPosition)) {
        Vector3 position;
        // The value goes through a local copy, so it makes no difference whether the read and
        // write places overlap, and neither needs to be aligned.
        std::memcpy(&position, link->readPointers[kEmitterChannelPosition], sizeof position);
        position = Vector3Sum(position, aged.step);
        Track(pass, position);
        std::memcpy(link->writePointers[kEmitterChannelPosition], &position, sizeof position);
    }
    if (has(kEmitterChannelMatrix)) {
        Matrix old;
        std::memcpy(&old, link->readPointers[kEmitterChannelMatrix], sizeof old);
        const Matrix m = UpdateMatrix(pass, aged, old);
        std::memcpy(link->writePointers[kEmitterChannelMatrix], &m, sizeof m);
    }
    if (has(kEmitterChannelSize)) {
        // A particle without a size property carries last frame's value over to its new place.
        // This and the other carried channels use memmove because the two places are the same
        // until a particle has been dropped.
        std::memmove(link->writePointers[kEmitterChannelSize],
                     ParticleProperty<ParticleSizeData>(aged.particle, kParticlePropertySize)
                         ? static_cast<const void*>(&aged.newSize)
                         : link->readPointers[kEmitterChannelSize],
                     sizeof(Vector2));
    }
    if (has(kEmitterChannelColour)) {
        if (const auto* data = ParticleProperty<ParticleColourData>(aged.particle, kParticlePropertyColour)) {
            float rgba[4];
            for (int k = 0; k < 4; ++k) {
                // The value is computed from the start and the whole change, not from last frame,
                // so errors do not build up: start 0.8 and change -0.4 at half the life give 0.6.
                rgba[k] = lerp(data->start[k], data->change[k]);
            }
            const ParticleColour colour = ParticleColourOf(rgba);
            std::memcpy(link->writePointers[kEmitterChannelColour], &colour, sizeof colour);
        } else {
            std::memmove(link->writePointers[kEmitterChannelColour], link->readPointers[kEmitterChannelColour],
                         sizeof(ParticleColour));
        }
    }
    if (has(kEmitterChannelTexCoords)) {
        if (const auto* data = ParticleProperty<ParticleTexCoordData>(aged.particle, kParticlePropertyTexCoords)) {
            float uv[4];
            for (int k = 0; k < 4; ++k) {
                uv[k] = lerp(data->start[k], data->change[k]);
            }
            std::memcpy(link->writePointers[kEmitterChannelTexCoords], uv, sizeof uv);
        } else {
            std::memmove(link->writePointers[kEmitterChannelTexCoords], link->readPointers[kEmitterChannelTexCoords],
                         4 * sizeof(float));
        }
    }
    if (has(kEmitterChannelRotation)) {
        if (const auto* data = ParticleProperty<ParticleRotationData>(aged.particle, kParticlePropertyRotation)) {
            const float angle = lerp(data->start, data->change);
            std::memcpy(link->writePointers[kEmitterChannelRotation], &angle, sizeof angle);
        } else {
            std::memmove(link->writePointers[kEmitterChannelRotation], link->readPointers[kEmitterChannelRotation],
                         sizeof(float));
        }
    }
}

// Moves every pointer that is set, including those of channels outside the update mask, so that
// all channels stay on the same particle.
void Advance(std::uint8_t** pointers, const ParticleBatchLink* link)
{
    for (std::int32_t c = 0; c < kEmitterChannelCount; ++c) {
        if (pointers[c]) {
            pointers[c] += link->strides[c];
        }
    }
}

// Ages the particle in place; false when it had reached its life before this pass.
bool Age(std::uint8_t* particle, float dt, const Vector3& force, Aged* aged)
{
    auto* data = reinterpret_cast<ParticleStandardData*>(particle);
    // The test comes before the ageing, so a particle that passes its life in this pass is still
    // kept for it. With life 1, age 0.95 and dt 0.1, it ends at age 1.05 with its share held at 1,
    // and is dropped by the next pass.
    if (!(data->age < data->life)) {
        return false;
    }
    data->age += dt;
    aged->dt = dt;
    aged->t = data->age * data->recipLife;
    if (aged->t > 1.0f) {
        aged->t = 1.0f;
    }
    aged->step = Vector3{0.0f, 0.0f, 0.0f};
    // The force changes the velocity before the step is taken from it: velocity 2, force 10 and dt
    // 0.1 give velocity 3 and a step of 0.3. Without a velocity property the step stays zero.
    if (auto* velocity = ParticleProperty<Vector3>(particle, kParticlePropertyVelocity)) {
        *velocity = Vector3Sum(*velocity, Vector3Scaled(force, dt));
        aged->step = Vector3Scaled(*velocity, dt);
    }
    if (auto* position = ParticleProperty<Vector3>(particle, kParticlePropertyPosition)) {
        *position = Vector3Sum(*position, aged->step);
    }
    aged->oldSize = Vector2{0.0f, 0.0f};
    aged->newSize = aged->oldSize;
    if (auto* size = ParticleProperty<ParticleSizeData>(particle, kParticlePropertySize)) {
        // The old size has to be saved before the current one is overwritten, since UpdateMatrix
        // needs both.
        aged->oldSize = size->current;
        size->current = Vector2{size->start.x + aged->t * size->change.x, size->start.y + aged->t * size->change.y};
        aged->newSize = size->current;
    }
    return true;
}

}  // namespace

ParticleBlock* ParticleStandardUpdate(ParticleEmitter* emitter, ParticleBlock* block, void* data)
{
    const float dt = static_cast<const ParticleUpdateData*>(data)->timeStep;
    const auto* standard = EmitterProperty<StandardEmitter>(emitter, kEmitterPropertyStandard);
    auto* link = EmitterProperty<ParticleBatchLink>(emitter, kEmitterPropertyBatchLink);
    // A link without a batch atomic counts as no batch: the particles are still aged, moved and
    // compacted, but no channel or pointer is touched.
    Pass pass{emitter, link && link->batchAtomic ? link : nullptr, 0, Vector3{0.0f, 0.0f, 0.0f}, 0.0f};
    if (pass.link) {
        pass.channels = link->batchFlags & link->updateMask;
    }
    const Vector3 force = standard ? standard->force : Vector3{0.0f, 0.0f, 0.0f};
    if (standard && standard->frameMatrix) {
        // Without a frame matrix, distances are measured from the zero point.
        pass.origin = standard->frameMatrix->pos;
    }
    const auto size = static_cast<std::size_t>(block->particleClass->size);
    std::int32_t live = 0;
    for (std::int32_t i = 0; i < block->count; ++i) {
        std::uint8_t* particle = ParticleBlockGetParticle(block, i);
        Aged aged{};
        if (Age(particle, dt, force, &aged)) {
            // The live count never exceeds the index, so a survivor moves only towards the front,
            // over a slot already dealt with. If the second of four particles is dead, the third
            // goes to slot 1, the fourth to slot 2, and the count becomes 3.
            std::uint8_t* kept = ParticleBlockGetParticle(block, live);
            if (kept != particle) {
                std::memcpy(kept, particle, size);
            }
            aged.particle = kept;
            if (pass.link) {
                Rewrite(&pass, aged);
                // Write pointers advance for survivors only, while read pointers advance for dead
                // particles too. Writing therefore never gets ahead of the values still to be
                // read.
                Advance(pass.link->writePointers, pass.link);
            }
            ++live;
        }
        if (pass.link) {
            Advance(pass.link->readPointers, pass.link);
        }
    }
    block->count = live;
    block->firstNew = -1;
    if (pass.link) {
        pass.link->written += live;
        std::memcpy(pass.link->readPointers, pass.link->writePointers, sizeof pass.link->readPointers);
    }
    // The value only grows here. Without a rewritten position or matrix channel nothing is tracked
    // and farthest stays zero.
    if (pass.farthest > emitter->header.radius) {
        emitter->header.radius = pass.farthest;
    }
    return block;
}

}  // namespace ox
