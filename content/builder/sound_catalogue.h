#pragma once
// Every sound of the sample content, mono 16-bit at 44.1 kHz: engines and hums as steady tones with a
// slow wobble, shots and crashes as decaying noise, alerts as beeps. The noise comes from the game's
// seeded generator, so the files are the same on every build.

#include <string>
#include <vector>

namespace content {

constexpr int kSoundRate = 44100;

enum class ESoundKind {
    kHum,
    kBurst,
    kBeep
};

struct SSound {
    std::string path;  // under the run folder: "data/sounds/" + the name the game asks for
    ESoundKind kind = ESoundKind::kHum;
    float pitch = 100.0f;  // Hz
    float seconds = 1.0f;
};

std::vector<SSound> SoundCatalogue();
std::vector<short> SoundSamples(const SSound& sound);

}  // namespace content
