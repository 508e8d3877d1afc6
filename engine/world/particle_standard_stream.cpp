// The standard emitter's properties in the atomic extension, field by field: the standard property
// with its texture chunk, then each optional property the class has, in the order 2, 3, 8, 5, 4, 6.
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/matrix_stream.h"
#include "engine/core/stream_typed.h"
#include "engine/core/texture_stream.h"
#include "engine/world/particle_module.h"
#include "engine/world/particle_standard.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

// Saves an emitter's properties to a stream, restores them and works out how many bytes they take.
// VisitStandard and ForOptional each fix one field order that reading and writing share; the size
// is added up from constants that must be kept in step with them. The standard property goes
// through an array of words whose last one tells whether a texture chunk follows, and the rotation
// speed comes after that. Nothing in the stream marks an absent optional property, so the reading
// emitter's class must have the same ones as the writer's.
constexpr std::uint32_t kWord = 4;
// The standard property up to its texture switch, the switch included, in words.
constexpr std::uint32_t kStandardWords = 38;
// Four vectors of three floats, from firstAxis to secondAxisBias, moved as one run.
constexpr std::uint32_t kOrientationFloats = 12;
// The two masks, the two blend codes and the blend switch.
constexpr std::uint32_t kBatchLinkWords = 5;
// The first stream version with the rotation speed.
constexpr std::int32_t kRotationSpeedVersion = 3;

// The standard property's words as the stream orders them, with the texture switch last.
struct StandardWords {
    std::uint32_t words[kStandardWords];
};

// Moves values in and out of a word array by copying bytes, so floats need no pointer casts. It
// does not check bounds; the caller's fields must fit the array.
class WordCursor {
public:
    explicit WordCursor(std::uint32_t* words) : m_at(words) {}
    template <typename T> void Put(const T& value)
    {
        // The cursor moves by size / 4, so a size that is not a multiple of four would leave it
        // short of the value's end.
        static_assert(sizeof(T) % kWord == 0, "whole words");
        std::memcpy(m_at, &value, sizeof value);
        m_at += sizeof value / kWord;
    }
    template <typename T> void Take(T* value)
    {
        std::memcpy(value, m_at, sizeof *value);
        m_at += sizeof *value / kWord;
    }

private:
    std::uint32_t* m_at;
};

// Red goes in the top byte whatever the machine's byte order: red 1, green 2, blue 3, alpha 4 give
// 0x01020304.
std::uint32_t ColourWord(ParticleColour c)
{
    return std::uint32_t{c.red} << 24 | std::uint32_t{c.green} << 16 | std::uint32_t{c.blue} << 8 | c.alpha;
}

// The inverse of ColourWord; each cast keeps only the low eight bits of the shifted word.
ParticleColour ColourOfWord(std::uint32_t word)
{
    return ParticleColour{static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                          static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
}

// Visits the standard property's streamed fields in stream order; the visitor puts or takes each.
template <typename Standard, typename Visit> void VisitStandard(Standard* s, std::uint32_t* colourWord, Visit visit)
{
    // The fields visited here fill 37 words and the texture switch is the 38th. Adding one means
    // raising kStandardWords, or the cursor runs past the record. The clock and the emit times are
    // not streamed.
    visit(&s->randomState);
    visit(&s->maxParticles);
    visit(&s->force);
    visit(&s->emitPosition);
    visit(&s->emitPositionBias);
    visit(&s->emitGap);
    visit(&s->emitGapBias);
    visit(&s->particlesPerEmit);
    visit(&s->particlesPerEmitBias);
    visit(&s->speed);
    visit(&s->speedBias);
    visit(&s->life);
    visit(&s->lifeBias);
    visit(&s->direction);
    visit(&s->directionBias);
    // The size, then the colour's bytes as they lie in the record.
    visit(&s->size);
    visit(&s->colour);
    visit(colourWord);
    visit(&s->texCoords);
}

// Without a texture this is 38 × 4 = 152 bytes plus 4 for the rotation speed, 156 in all. It must
// match what WriteStandard puts out.
std::uint32_t StandardSize(const StandardEmitter& standard)
{
    const std::uint32_t fixed = kStandardWords * kWord + kWord;
    return standard.texture ? fixed + kChunkHeaderSize + TextureStreamGetSize(standard.texture) : fixed;
}

bool WriteStandard(Stream* stream, const StandardEmitter& standard)
{
    StandardWords record{};
    WordCursor cursor(record.words);
    std::uint32_t colourWord = ColourWord(standard.colour);
    VisitStandard(&standard, &colourWord, [&](const auto* field) { cursor.Put(*field); });
    const std::uint32_t textureSwitch = standard.texture ? 1 : 0;
    cursor.Put(textureSwitch);
    // The chain stops at the first failure. Its order is the stream's: words, texture chunk if
    // there is one, rotation speed.
    return StreamWriteInt32(stream, record.words, sizeof record.words) &&
           (!standard.texture || TextureStreamWrite(standard.texture, stream)) &&
           StreamWriteReal(stream, &standard.rotationSpeed, kWord);
}

// Reads the next chunk header; a chunk of another type is malformed.
bool ReadChunkHeaderOfType(Stream* stream, std::uint32_t expected)
{
    std::uint32_t type = 0;
    if (!StreamReadChunkHeaderInfo(stream, &type, nullptr, nullptr, nullptr)) {
        return false;
    }
    // Only a wrong type is reported as malformed; a header that cannot be read just fails.
    if (type != expected) {
        WorldReportMalformed();
        return false;
    }
    return true;
}

bool ReadTexture(Stream* stream, StandardEmitter* standard)
{
    if (!ReadChunkHeaderOfType(stream, kChunkTexture)) {
        return false;
    }
    // A texture that cannot be loaded leaves the emitter untextured, as it does a material.
    standard->texture = TextureStreamRead(stream);
    return true;
}

bool ReadStandard(Stream* stream, StandardEmitter* standard)
{
    StandardWords record{};
    if (!StreamReadInt32(stream, record.words, sizeof record.words)) {
        return false;
    }
    WordCursor cursor(record.words);
    std::uint32_t colourWord = 0;
    VisitStandard(standard, &colourWord, [&](auto* field) { cursor.Take(field); });
    // The colour is streamed twice. The packed word replaces the raw bytes the visit has just
    // taken, because its meaning does not depend on byte order.
    standard->colour = ColourOfWord(colourWord);
    std::uint32_t textureSwitch = 0;
    cursor.Take(&textureSwitch);
    // Checked before anything more is read, since the switch decides whether the next bytes are a
    // texture chunk.
    if (textureSwitch > 1) {
        WorldReportMalformed();
        return false;
    }
    // Neither pointer comes from the stream: the texture is set by ReadTexture, the frame matrix
    // by the next pre-update.
    standard->texture = nullptr;
    standard->frameMatrix = nullptr;
    if (textureSwitch == 1 && !ReadTexture(stream, standard)) {
        return false;
    }
    // Earlier streams end the property here, and reading on would take bytes of the next one. The
    // rotation speed then keeps the value it had.
    return Particles().readVersion < kRotationSpeedVersion ||
           StreamReadReal(stream, &standard->rotationSpeed, kWord) != nullptr;
}

// The float run starts at firstAxis and covers all four vectors, so they must stay adjacent and in
// this order in the record.
bool WriteOrientation(Stream* stream, const ParticleOrientationRanges& ranges)
{
    return MatrixStreamWrite(&ranges.matrix, stream) &&
           StreamWriteReal(stream, &ranges.firstAxis, kOrientationFloats * kWord) &&
           StreamWriteInt32(stream, &ranges.matrixSwitch, kWord);
}

bool ReadOrientation(Stream* stream, ParticleOrientationRanges* ranges)
{
    // The matrix's chunk header is consumed here, before MatrixStreamRead takes the contents.
    if (!ReadChunkHeaderOfType(stream, kChunkMatrix)) {
        return false;
    }
    return MatrixStreamRead(stream, &ranges->matrix) &&
           StreamReadReal(stream, &ranges->firstAxis, kOrientationFloats * kWord) &&
           StreamReadInt32(stream, &ranges->matrixSwitch, kWord);
}

// The order must match the words StandardEmitterStreamRead takes back. The link's pointers, counts
// and render hints are not streamed.
void LinkWords(const ParticleBatchLink& link, std::uint32_t* words)
{
    const std::uint32_t values[kBatchLinkWords] = {link.updateMask, link.emitMask, link.sourceBlend,
                                                   link.destinationBlend, link.blendSwitch};
    std::memcpy(words, values, sizeof values);
}

// The plain float records of the optional properties, in stream order.
struct FloatProperty {
    std::int32_t id;
    // The whole record's size, which works because these records hold nothing but floats.
    std::uint32_t bytes;
};
// Each of these is 16 floats, 64 bytes. The orientation has its own step because it carries a
// matrix chunk and a switch.
constexpr FloatProperty kRangesBeforeOrientation[] = {
    {kEmitterPropertyColour, sizeof(ParticleColourRanges)},
    {kEmitterPropertyTexCoords, sizeof(ParticleTexCoordRanges)},
};
// Eight floats and four floats, 32 and 16 bytes.
constexpr FloatProperty kRangesAfterOrientation[] = {
    {kEmitterPropertySize, sizeof(ParticleSizeRanges)},
    {kEmitterPropertyRotation, sizeof(ParticleRotationRanges)},
};

// Walks the optional properties in stream order; each step answers false to stop.
template <typename Ranges, typename Orientation, typename Link>
bool ForOptional(const ParticleEmitter* emitter, Ranges ranges, Orientation orientation, Link link)
{
    for (const FloatProperty& p : kRangesBeforeOrientation) {
        // A property the class lacks is skipped and does not stop the walk.
        if (auto* data = EmitterProperty<float>(emitter, p.id); data && !ranges(data, p.bytes)) {
            return false;
        }
    }
    if (auto* o = EmitterProperty<ParticleOrientationRanges>(emitter, kEmitterPropertyOrientation);
        o && !orientation(o)) {
        return false;
    }
    for (const FloatProperty& p : kRangesAfterOrientation) {
        if (auto* data = EmitterProperty<float>(emitter, p.id); data && !ranges(data, p.bytes)) {
            return false;
        }
    }
    auto* l = EmitterProperty<ParticleBatchLink>(emitter, kEmitterPropertyBatchLink);
    // A missing link ends the walk as a success.
    return !l || link(l);
}

}  // namespace

std::int32_t StandardEmitterStreamGetSize(const ParticleEmitter* emitter)
{
    std::uint32_t size = 0;
    if (const auto* standard = EmitterProperty<StandardEmitter>(emitter, kEmitterPropertyStandard)) {
        size += StandardSize(*standard);
    }
    // Each step adds to the size and answers true, as the sum is above zero by then, so the walk
    // goes on to the end.
    ForOptional(
        emitter, [&](const float*, std::uint32_t bytes) { return (size += bytes) > 0; },
        [&](const ParticleOrientationRanges* o) {
            // The matrix chunk with its header, then 48 bytes of axes and 4 for the switch.
            size += kChunkHeaderSize + MatrixStreamGetSize(&o->matrix) + kOrientationFloats * kWord + kWord;
            return true;
        },
        [&](const ParticleBatchLink*) { return (size += kBatchLinkWords * kWord) > 0; });
    return static_cast<std::int32_t>(size);
}

// Must put out as many bytes as StandardEmitterStreamGetSize announces, so a change to one needs
// the same in the other. Null comes back at the first failed write.
const ParticleEmitter* StandardEmitterStreamWrite(Stream* stream, const ParticleEmitter* emitter)
{
    const auto* standard = EmitterProperty<StandardEmitter>(emitter, kEmitterPropertyStandard);
    if (standard && !WriteStandard(stream, *standard)) {
        return nullptr;
    }
    const bool written = ForOptional(
        emitter,
        [&](const float* data, std::uint32_t bytes) { return StreamWriteReal(stream, data, bytes) != nullptr; },
        [&](const ParticleOrientationRanges* o) { return WriteOrientation(stream, *o); },
        [&](const ParticleBatchLink* link) {
            std::uint32_t words[kBatchLinkWords];
            LinkWords(*link, words);
            return StreamWriteInt32(stream, words, sizeof words) != nullptr;
        });
    return written ? emitter : nullptr;
}

// Fills the properties in place, so the emitter must already be made from its class. On failure it
// returns null, and what was read up to then stays in the emitter.
ParticleEmitter* StandardEmitterStreamRead(Stream* stream, ParticleEmitter* emitter)
{
    auto* standard = EmitterProperty<StandardEmitter>(emitter, kEmitterPropertyStandard);
    if (standard && !ReadStandard(stream, standard)) {
        return nullptr;
    }
    const bool read = ForOptional(
        emitter, [&](float* data, std::uint32_t bytes) { return StreamReadReal(stream, data, bytes) != nullptr; },
        [&](ParticleOrientationRanges* o) { return ReadOrientation(stream, o); },
        [&](ParticleBatchLink* link) {
            std::uint32_t words[kBatchLinkWords];
            // The words are read into a local array first, so the link changes only when all five
            // have arrived.
            if (!StreamReadInt32(stream, words, sizeof words)) {
                return false;
            }
            // The turning bit in this mask is not final: ChooseFlags decides it again when the
            // batch is made.
            link->updateMask = words[0];
            link->emitMask = words[1];
            link->sourceBlend = words[2];
            link->destinationBlend = words[3];
            link->blendSwitch = words[4];
            return true;
        });
    return read ? emitter : nullptr;
}

}  // namespace ox
