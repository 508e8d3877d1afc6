#pragma once
// Generated vertex shaders: a draw describes what it needs as a 32-bit key, the generator turns the
// key into shader text with a register map saying where the caller puts the constants the text
// reads, and a sorted cache of at most 256 shaders keeps the results from the default atomic
// pipeline's creation to its destruction.
//
// Registers every text reads: c0 to c3 the transposed object-to-clip matrix (c3 also gives the fog
// distance), c4 the ambient colour, from c5 the lights: directional light i at c(5 + 2i) and
// c(6 + 2i), then the point lights (per group of four one shared register, then two per light),
// then the spot lights (per group of four one shared register, then four per light). The map's
// registers follow them.

#include <cstdint>
#include <string>

#include "platform/d3d9/d3d9.h"

namespace ox {

// K0 is the lowest byte of the key's value; the cache orders keys by that value, unsigned.
struct VertexShaderKey {
    std::uint8_t k0;  // directional lights (bits 0-3), point lights (4-7)
    std::uint8_t k1;  // spot lights (bits 0-3), texture-coordinate sets (4-7)
    std::uint8_t k2;  // the feature bits below
    std::uint8_t k3;  // fog type (bits 0-1), effect mode (2-7)
};

// K2 bits.
constexpr std::uint8_t kKeyMorph = 0x01;  // a second position (and normal) stream blended by a factor
constexpr std::uint8_t kKeyBlendWeightMask = 0x0E;
constexpr std::uint8_t kKeyPrelit = 0x10;
constexpr std::uint8_t kKeyNormals = 0x20;
constexpr std::uint8_t kKeyRenormalise = 0x40;
constexpr std::uint8_t kKeyModulate = 0x80;  // modulate by the material colour
// K3.
constexpr std::uint8_t kKeyFogMask = 0x03;  // 1 linear, 2 exponential, 3 exponential squared
constexpr std::uint8_t kKeyModeShift = 2;
constexpr std::uint8_t kEffectModeNormalMap = 8;
constexpr std::uint8_t kEffectModeNormalMapEnvironment = 9;

inline std::uint32_t VertexShaderKeyValue(VertexShaderKey key)
{
    return key.k0 | static_cast<std::uint32_t>(key.k1) << 8 | static_cast<std::uint32_t>(key.k2) << 16 |
           static_cast<std::uint32_t>(key.k3) << 24;
}

inline std::uint32_t VertexShaderKeyMode(VertexShaderKey key)
{
    return key.k3 >> kKeyModeShift;
}

constexpr std::uint8_t kRegisterUnassigned = 0xFF;

// Where the caller places the values the generated text reads; unassigned bytes hold 0xff.
struct VertexShaderRegisterMap {
    std::uint8_t materialColour;  // the colour's channels / 255
    std::uint8_t fog;             // x scale, y offset (linear), x density × log2(e) (exponential)
    std::uint8_t effect;          // the first of the effect mode's extra registers
    std::uint8_t morph;           // x weight of the first position and normal, y of the second
    std::uint8_t reserved[4];     // always unassigned
};

// The shader profiles, chosen from the device's vertex-shader version at start-up.
enum VertexShaderProfile : std::int32_t {
    kVertexShaderProfileNone = 0,
    kVertexShaderProfile11 = 1,
    kVertexShaderProfile20 = 2,
    kVertexShaderProfile2x = 3,
};

constexpr std::uint32_t kVertexShaderCacheSize = 256;

// Empties the cache and chooses the profile; a 1.x device loses the normalised-short and
// normalised-byte declaration types in the driver's capability copy.
void VertexShaderCacheInit();
// Releases every cached shader and empties the cache.
void VertexShaderCacheRelease();
// The shader of the key, generated on a miss; a failed generation is cached as null like any other.
IDirect3DVertexShader9* VertexShaderCacheLookup(VertexShaderKey key, VertexShaderRegisterMap* map);
// Shaders in the cache.
std::uint32_t VertexShaderCacheCount();

// Called by the cache's start-up: the profile and constant count from the device's capabilities.
void VertexShaderChooseProfile();
VertexShaderProfile VertexShaderGetProfile();
// The device's constant registers, at most 256; 0 without a profile.
std::uint32_t VertexShaderConstantCount();

// The key's text for the current profile and device, with its register map; false without a profile.
bool VertexShaderGenerateText(VertexShaderKey key, std::string* text, VertexShaderRegisterMap* map);
// The assembled device shader of the key, or null.
IDirect3DVertexShader9* VertexShaderGenerate(VertexShaderKey key, VertexShaderRegisterMap* map);

// The key an atomic (type 1) or a world sector (other types) asks for: light counts and effect mode
// left 0.
VertexShaderKey* VertexShaderKeyFromObject(void* object, std::int32_t objectType, VertexShaderKey* key);

}  // namespace ox
