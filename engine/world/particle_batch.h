#pragma once
// Particle batches (plug-in 0x12f): an atomic that draws many camera-facing (or matrix-oriented)
// quads, or point sprites where the device and the caller allow. Callers lock a channel, write raw
// per-particle data into it, unlock, and set the particle count; each render expands the particles
// into the rotating dynamic vertex buffers, four vertices a quad, drawn with one shared index buffer.

#include <cstdint>

#include "engine/core/image.h"
#include "engine/core/matrix.h"

namespace ox {

struct Atomic;
struct Material;
struct ParticleBatch;
struct ParticleChannelTable;

constexpr std::uint32_t kPluginIdParticleBatch = 0x12F;

// Channels: each bit is also the channel's identifier in ParticleBatchLock.
constexpr std::uint32_t kParticlePosition = 0x1;   // 3 floats
constexpr std::uint32_t kParticleColour = 0x2;     // red, green, blue, alpha bytes
constexpr std::uint32_t kParticleSize = 0x4;       // width, height
constexpr std::uint32_t kParticleMatrix = 0x8;     // an engine Matrix
constexpr std::uint32_t kParticleNormal = 0x10;    // 3 floats
constexpr std::uint32_t kParticleRotation = 0x20;  // radians
constexpr std::uint32_t kParticleCornerColours = 0x40;
constexpr std::uint32_t kParticleTexCoords = 0x80;  // u0, v0, u1, v1
constexpr std::uint32_t kParticleCornerTexCoords = 0x100;
// Constant variants, kept in the channel table.
constexpr std::uint32_t kParticleConstantMatrix = 0x8000;
constexpr std::uint32_t kParticleConstantRotation = 0x20000;
constexpr std::uint32_t kParticleConstantCornerColours = 0x40000;
constexpr std::uint32_t kParticleConstantTexCoords = 0x80000;
constexpr std::uint32_t kParticleConstantCornerTexCoords = 0x100000;
// Each quad's centre moves by the constant offset along its right and up axes.
constexpr std::uint32_t kParticleOffset = 0x1000000;
constexpr std::uint32_t kParticlePlanar = 0x10000000;
constexpr std::uint32_t kParticleInterleaved = 0x20000000;

// Dirty bits beside the channels' own: a constant's is its channel bit × 0x1000.
constexpr std::uint32_t kParticleDirtyConstantColour = 0x2000;
constexpr std::uint32_t kParticleDirtyConstantSize = 0x4000;
constexpr std::uint32_t kParticleDirtyConstantRotation = 0x20000;
constexpr std::uint32_t kParticleDirtyConstantCornerColours = 0x40000;
constexpr std::uint32_t kParticleDirtyConstantTexCoords = 0x80000;
constexpr std::uint32_t kParticleDirtyCount = 0x800000;
constexpr std::uint32_t kParticleDirtyOffset = 0x1000000;
constexpr std::uint32_t kParticleDirtyBlend = 0x10000000;

// Lock flag of a lock that writes.
constexpr std::uint32_t kParticleLockWrite = 0x40000000;
// Render hint: draw point sprites where possible.
constexpr std::uint32_t kParticleHintPointSprites = 0x1;

enum ParticleChannelIndex : std::int32_t {
    kChannelPosition,
    kChannelMatrix,
    kChannelNormal,
    kChannelSize,
    kChannelColour,
    kChannelCornerColours,
    kChannelRotation,
    kChannelTexCoords,
    kChannelCornerTexCoords,
    kParticleChannelCount,
};

struct ParticleChannel {
    void* data;  // null for a channel the batch lacks
    std::int32_t stride;
};

struct ParticleColour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};

struct ParticleTableConstants {
    Vector2 offset;
    Vector2 size;
    float rotation;
    ParticleColour colour;
    ParticleColour cornerColours[4];
    float texCoords[8];  // four (u, v) pairs; the first four floats are the rectangle u0, v0, u1, v1
    Matrix matrix;       // its right and up rows replace the camera axes
};

// What every driver operation is given.
struct ParticleChannelTable {
    ParticleChannel channels[kParticleChannelCount];
    std::int32_t channelCount;
    std::int32_t interleavedStride;  // 0 for planar storage
    std::uint32_t flags;
    std::uint32_t sourceBlend;  // engine blend codes
    std::uint32_t destinationBlend;
    std::uint32_t blendSwitch;  // set: the batch draws with its own blend settings
    ParticleTableConstants constants;
};

// The vertex writers the driver chose at creation; each writes count particles.
struct ParticleVertexTarget;
using ParticleInstancer = void (*)(const ParticleChannelTable* table, std::int32_t count,
                                   const ParticleVertexTarget* target);
struct ParticleInstancers {
    ParticleInstancer position;
    ParticleInstancer texCoords;  // null: none
    ParticleInstancer colour;     // null: none
    ParticleInstancer normal;     // null: none
    std::int32_t verticesPerParticle;
};

// The driver's operations, copied from its table at creation.
using ParticleSetUp = int (*)(Atomic* atomic, ParticleBatch* batch);
using ParticleInstance = int (*)(Atomic* atomic, ParticleBatch* batch);
using ParticleDrawCheck = int (*)(Atomic* atomic, ParticleBatch* batch);  // 1: call the previous render
struct ParticleBatchDriver {
    ParticleSetUp setUp;
    ParticleInstance instance;
    ParticleDrawCheck drawCheck;
};

struct ParticleBatch {
    std::int32_t capacity;
    std::int32_t count;  // particles to draw
    void* channelAllocation;
    Atomic* (*previousRender)(Atomic* atomic);
    ParticleBatchDriver driver;
    ParticleInstancers instancers;
    bool pointSprites;
    std::uint32_t lockBits;
    std::uint32_t dirtyBits;  // all set at creation
    std::uint32_t hints;
    ParticleChannelTable table;
};

// Registers the engine plug-in and the atomic data; 0 when either failed.
int ParticleBatchPluginAttach();

// Null when the atomic, the record, the channels or the driver's set-up could not be had; nothing
// is left behind then.
Atomic* ParticleBatchCreate(std::int32_t capacity, std::uint32_t flags, std::uint32_t hints);
int ParticleBatchDestroy(Atomic* atomic);
// 1 with the channel's pointer and stride; 0 with null and 0 when the batch lacks the channel.
int ParticleBatchLock(Atomic* atomic, ParticleChannel* out, std::uint32_t channel, std::uint32_t lockFlags);
Atomic* ParticleBatchUnlock(Atomic* atomic);

// The batch of an atomic, or null when it carries none.
ParticleBatch* ParticleBatchOf(const Atomic* atomic);
std::int32_t ParticleBatchGetChannelCount(const Atomic* atomic);
// The new material takes over the first material's pipeline and replaces it.
Atomic* ParticleBatchSetMaterial(Atomic* atomic, Material* material);

// The flags a creation request becomes: the matrix carries position, size and rotation; position
// is always there otherwise; planar storage unless asked otherwise; a per-particle channel wins over
// its constant variant.
std::uint32_t ParticleBatchNormaliseFlags(std::uint32_t flags);

// The Direct3D 9 operations.
const ParticleBatchDriver* ParticleBatchD3D9Driver();
// The ARGB word of a stored colour.
inline std::uint32_t ParticleColourWord(ParticleColour colour)
{
    return std::uint32_t{colour.alpha} << 24 | std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 |
           colour.blue;
}

}  // namespace ox
