#pragma once

// The game's one random-number generator. Game logic was tuned against a C library whose rand()
// returned 0..32767, so probabilities written as fractions of that range keep their meaning.
namespace crt {

constexpr int kRandMax = 32767;

// Restarts the sequence; the same seed gives the same sequence.
void SeedRandom(unsigned int seed);

// The next value in 0..kRandMax.
int Random();

}  // namespace crt
