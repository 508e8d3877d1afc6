/*
 * Lists the sounds to generate and computes the samples of each from its kind, pitch and length.
 * Hums and beeps depend on the entry alone, while bursts also draw from the shared random
 * generator. Nothing here seeds it, so the same noise needs the same seed and the same order of
 * calls.
 */
#include "content/builder/sound_catalogue.h"

#include "platform/crt/random.h"

#include <cmath>

namespace content {

std::vector<SSound> SoundCatalogue()
{
    return {
        {"data/sounds/vehicles/engine_light.wav", ESoundKind::kHum, 140.0f, 1.0f},
        {"data/sounds/vehicles/engine_medium.wav", ESoundKind::kHum, 110.0f, 1.0f},
        {"data/sounds/vehicles/engine_heavy.wav", ESoundKind::kHum, 80.0f, 1.0f},
        {"data/sounds/vehicles/engine_tanker.wav", ESoundKind::kHum, 70.0f, 1.0f},
        {"data/sounds/vehicles/crash_light.wav", ESoundKind::kBurst, 400.0f, 0.6f},
        {"data/sounds/vehicles/crash_heavy.wav", ESoundKind::kBurst, 200.0f, 0.9f},
        {"data/sounds/vehicles/drones/drone_hum.wav", ESoundKind::kHum, 220.0f, 1.0f},
        {"data/sounds/vehicles/drones/vehicle_drone_targeting.wav", ESoundKind::kBeep, 880.0f, 0.5f},
        {"data/sounds/vehicles/korvath/korvath_engine.wav", ESoundKind::kHum, 45.0f, 1.5f},
        {"data/sounds/vehicles/korvath/korvath_tracks.wav", ESoundKind::kBurst, 90.0f, 1.0f},
        {"data/sounds/vehicles/korvath/vehicle_korvath_missile_alert.wav", ESoundKind::kBeep, 660.0f, 0.8f},
        {"data/sounds/buildings/building_hum.wav", ESoundKind::kHum, 60.0f, 1.0f},
        {"data/sounds/weapons/effect_sound_laser_fire.wav", ESoundKind::kBeep, 1200.0f, 0.3f},
        {"data/sounds/weapons/machinegun_fire.wav", ESoundKind::kBurst, 800.0f, 0.15f},
        {"data/sounds/weapons/cannon_fire.wav", ESoundKind::kBurst, 150.0f, 0.5f},
        {"data/sounds/weapons/rocket_fire.wav", ESoundKind::kBurst, 300.0f, 0.7f},
        {"data/sounds/weapons/explosion_small.wav", ESoundKind::kBurst, 120.0f, 0.8f},
        {"data/sounds/weapons/explosion_large.wav", ESoundKind::kBurst, 60.0f, 1.2f},
    };
}

std::vector<short> SoundSamples(const SSound& sound)
{
    // The fraction of a sample is cut off; 1.5 seconds give 66150 samples.
    const int count = static_cast<int>(sound.seconds * kSoundRate);
    std::vector<short> samples(static_cast<std::size_t>(count));
    constexpr float kTwoPi = 6.2831853f;
    constexpr float kLoudness = 12000.0f;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kSoundRate;
        float value = 0.0f;
        switch (sound.kind) {
        case ESoundKind::kHum:
            // The loudness swings between 0.6 and 1.0 three times a second.
            value = std::sin(kTwoPi * sound.pitch * t) * (0.8f + 0.2f * std::sin(kTwoPi * 3.0f * t));
            break;
        case ESoundKind::kBurst: {
            // One draw per sample, scaled to -1..1. A burst added or made longer shifts the noise
            // of the bursts generated after it, unless the generator is seeded again between them.
            const float noise = static_cast<float>(crt::Random()) / crt::kRandMax * 2.0f - 1.0f;
            // The weights add up to 1, so the mix stays within -1..1. The decay follows the
            // sound's own length: whatever that is, about 2% (e^-4) is left at the end.
            value = (0.7f * noise + 0.3f * std::sin(kTwoPi * sound.pitch * t)) * std::exp(-4.0f * t / sound.seconds);
            break;
        }
        case ESoundKind::kBeep:
            // A tenth of a second on, a tenth off: a sound of 0.5 seconds has three beeps.
            value = std::fmod(t, 0.2f) < 0.1f ? std::sin(kTwoPi * sound.pitch * t) : 0.0f;
            break;
        }
        // No kind goes beyond -1..1, so samples stay within 12000 either way, well inside 16 bits.
        samples[static_cast<std::size_t>(i)] = static_cast<short>(kLoudness * value);
    }
    return samples;
}

}  // namespace content
