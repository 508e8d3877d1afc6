// Feeds arbitrary bytes to the particles extension reader of an atomic as the extension reader hands
// them over (the sub-chunk's length is the input's). The game's classes exist, so that emitters
// written without their tables are found, and one texture is in the dictionary. Whatever is read is
// cloned, measured and written back, and the written bytes must be as many as the measure said.

#include <cstddef>
#include <cstdint>

#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/world/atomic.h"
#include "engine/world/fuzz/world_fuzz_write_back.h"
#include "engine/world/particle.h"
#include "engine/world/particle_batch.h"
#include "engine/world/particle_module.h"
#include "engine/world/world_plugin.h"

namespace {

// The game's classes: velocity, colour, size and rotation over life; standard, batch link, colour,
// size and rotation ranges.
constexpr std::uint32_t kGameParticleFlags = 0x75;
constexpr std::uint32_t kGameEmitterFlags = 0x3B;

void RegisterPlugins()
{
    ox::WorldPluginAttach();
    ox::ParticleBatchPluginAttach();
    ox::ParticlePluginAttach();
}

// Only the dictionary's texture can be had: nothing is read from disk.
ox::Texture* ReadNothing(const char*, const char*)
{
    return nullptr;
}

bool Prepare()
{
    ox::TextureSetReadCallback(&ReadNothing);
    ox::TextureDictionarySetCurrent(ox::TextureDictionaryCreate());
    ox::Raster* raster = ox::RasterCreate(4, 4, 32, ox::kRasterTypeTexture | (0x05 << ox::kRasterFormatShift));
    ox::Texture* texture = raster ? ox::TextureCreate(raster) : nullptr;
    if (!texture) {
        return false;
    }
    ox::TextureSetName(texture, "spark");
    ox::TextureDictionaryAddTexture(ox::TextureDictionaryGetCurrent(), texture);
    return ox::ParticleClassCreate(kGameParticleFlags) && ox::ParticleEmitterClassCreate(kGameEmitterFlags);
}

void WriteBack(const ox::Atomic* atomic)
{
    const std::int32_t size = ox::ParticleAtomicStreamGetSize(atomic, 0, 0);
    fuzz::WriteBackMeasured(size, [atomic, size](ox::Stream* stream) {
        return ox::ParticleAtomicStreamWrite(stream, size, atomic, 0, 0) != nullptr;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::StartEngine(RegisterPlugins) && Prepare();
    if (!started || size > INT32_MAX) {
        return 0;
    }
    ox::Atomic* atomic = ox::AtomicCreate();
    if (!atomic) {
        return 0;
    }
    fuzz::WithStream(data, size, [&](ox::Stream* stream) {
        if (ox::ParticleAtomicStreamRead(stream, static_cast<std::int32_t>(size), atomic, 0, 0)) {
            if (ox::Atomic* clone = ox::AtomicClone(atomic)) {
                WriteBack(clone);
                ox::AtomicDestroy(clone);
            }
            WriteBack(atomic);
        }
    });
    ox::AtomicDestroy(atomic);
    return 0;
}
