#pragma once
// The standard emitter: the callbacks every class of the particles plug-in gets, and the property
// records they work on. A property's native record is what ParticlePropertyTableGetOffset points
// at; the stream carries the records field by field.

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/texture.h"
#include "engine/world/particle.h"
#include "engine/world/particle_batch.h"

namespace ox {

// Emitter property 1.
struct StandardEmitter {
    std::uint32_t randomState;
    std::int32_t maxParticles;  // the batch capacity
    float clock;                // seconds
    std::uint32_t unused;
    Vector3 force;         // added to every particle's velocity each second
    Vector3 emitPosition;  // in the emitter frame
    Vector3 emitPositionBias;
    float emitGap;
    float emitGapBias;
    float lastEmitTime;
    float nextEmitTime;
    std::int32_t particlesPerEmit;
    std::int32_t particlesPerEmitBias;
    float speed;
    float speedBias;
    float life;
    float lifeBias;
    Vector3 direction;
    Vector3 directionBias;
    Vector2 size;
    ParticleColour colour;
    float rotationSpeed;  // of the whole batch, radians per second
    float texCoords[8];   // four (u, v) pairs; the first four floats are the rectangle u0, v0, u1, v1
    Texture* texture;
    const Matrix* frameMatrix;  // the emitter frame's world matrix, taken each update
};

// The batch channels an emitter writes, ranked by ascending bit.
enum EmitterChannel : std::int32_t {
    kEmitterChannelPosition,
    kEmitterChannelColour,
    kEmitterChannelSize,
    kEmitterChannelMatrix,
    kEmitterChannelRotation,
    kEmitterChannelTexCoords,
    kEmitterChannelCount,
};
constexpr std::uint32_t kEmitterChannelBits[kEmitterChannelCount] = {
    kParticlePosition, kParticleColour, kParticleSize, kParticleMatrix, kParticleRotation, kParticleTexCoords,
};

// Bit of the update mask that marks a batch turning as a whole.
constexpr std::uint32_t kBatchLinkTurns = 0x20000;

// Emitter property 6.
struct ParticleBatchLink {
    std::uint32_t batchFlags;  // the batch's channel set
    std::uint32_t renderHints;
    std::int32_t written;  // particles written this frame
    std::int32_t capacity;
    std::uint32_t updateMask;  // channels written by the particle update
    std::uint32_t emitMask;    // channels written at emission
    Atomic* batchAtomic;
    std::uint8_t* readPointers[kEmitterChannelCount];
    std::uint8_t* writePointers[kEmitterChannelCount];
    std::int32_t strides[kEmitterChannelCount];
    std::uint32_t sourceBlend;  // engine blend codes
    std::uint32_t destinationBlend;
    std::uint32_t blendSwitch;
};

// A range: base + r × bias with r uniform in [-1, 1).
struct ParticleRange4 {
    float start[4];
    float startBias[4];
    float end[4];
    float endBias[4];
};
// Emitter property 2: red, green, blue, alpha on the 0 to 255 scale.
using ParticleColourRanges = ParticleRange4;
// Emitter property 3: the first (u, v) pair's start, start bias, end, end bias, then the second's.
struct ParticleTexCoordRanges {
    float pairs[2][8];
};
// Emitter property 5.
struct ParticleSizeRanges {
    Vector2 start;
    Vector2 startBias;
    Vector2 end;
    Vector2 endBias;
};
// Emitter property 4, radians.
struct ParticleRotationRanges {
    float start;
    float startBias;
    float end;
    float endBias;
};
// Emitter property 8.
struct ParticleOrientationRanges {
    Matrix matrix;  // applied to every particle's orientation while the switch is on
    Vector3 firstAxis;
    Vector3 firstAxisBias;
    Vector3 secondAxis;
    Vector3 secondAxisBias;
    std::uint32_t matrixSwitch;
};

// Particle properties beside the standard data.
struct ParticleColourData {
    float start[4];
    float change[4];
};
struct ParticleTexCoordData {
    float start[4];
    float change[4];
};
struct ParticleSizeData {
    Vector2 start;
    Vector2 change;
    Vector2 current;
    float unused[2];
};
struct ParticleRotationData {
    float start;
    float change;
};

// A colour of the 0 to 255 scale in the batch's bytes: clamped (what is not a number to 0), then
// truncated.
inline ParticleColour ParticleColourOf(const float rgba[4])
{
    std::uint8_t bytes[4];
    for (int k = 0; k < 4; ++k) {
        const float value = rgba[k] > 0.0f ? (rgba[k] < 255.0f ? rgba[k] : 255.0f) : 0.0f;
        bytes[k] = static_cast<std::uint8_t>(value);
    }
    return ParticleColour{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// Wraps an angle once into [-pi, pi].
inline float ParticleWrapAngle(float angle)
{
    constexpr float kPi = 3.14159265358979f;
    if (angle > kPi) {
        return angle - 2.0f * kPi;
    }
    return angle < -kPi ? angle + 2.0f * kPi : angle;
}

// The callback records installed in every class the plug-in creates.
const ParticleEmitterCallbacks* StandardEmitterCallbacks();
const ParticleCallbacks* StandardParticleCallbacks();

// The callbacks, in slot order.
ParticleEmitter* ParticleEmitCallback(Atomic* atomic, ParticleEmitter* emitter, void* data);
ParticleEmitter* StandardEmitterPreUpdate(Atomic* atomic, ParticleEmitter* emitter, void* data);
ParticleEmitter* StandardEmitterSchedule(Atomic* atomic, ParticleEmitter* emitter, void* data);
ParticleEmitter* StandardEmitterRenderBatch(Atomic* atomic, ParticleEmitter* emitter, void* data);
ParticleEmitter* StandardEmitterInit(Atomic* atomic, ParticleEmitter* emitter, void* data);
ParticleEmitter* StandardEmitterDestroy(Atomic* atomic, ParticleEmitter* emitter, void* data);
ParticleEmitter* StandardEmitterStreamRead(Stream* stream, ParticleEmitter* emitter);
const ParticleEmitter* StandardEmitterStreamWrite(Stream* stream, const ParticleEmitter* emitter);
std::int32_t StandardEmitterStreamGetSize(const ParticleEmitter* emitter);
ParticleEmitter* StandardEmitterCopy(const Atomic* sourceAtomic, ParticleEmitter* source, ParticleEmitter* clone);
ParticleBlock* ParticleStandardUpdate(ParticleEmitter* emitter, ParticleBlock* block, void* data);

// Makes the emitter's batch atomic from its class and properties; null when it cannot be had.
ParticleEmitter* StandardEmitterCreateBatch(ParticleEmitter* emitter);
// Tears the link down: the batch atomic and its frame.
void StandardEmitterDestroyBatch(ParticleBatchLink* link);

}  // namespace ox
