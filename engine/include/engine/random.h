// The engine's random source, in place of the system's arc4random-style call:
// uniform unsigned 32-bit values. Unseeded it draws from the operating system;
// once seeded (--seed, the script's "seed" command or a test) it is a fixed
// generator, so scripted runs repeat exactly. Main thread only.
#pragma once

#include <cstdint>

namespace engine {

namespace random {

// Uniform over [0, 2^32).
uint32_t next();
// Switches to the deterministic generator, starting from p_seed.
void seed(uint64_t p_seed);
// Back to the operating system's generator.
void unseed();
bool isSeeded();
// Uniform float in [-1, 1], drawn from next(); for particle variances.
float minusOneToOne();
// Uniform float in [0, 1), drawn from next(); never 1.
float zeroToOne();
// The two conversions above, from a given value of next().
float minusOneToOneFrom(uint32_t p_value);
float zeroToOneFrom(uint32_t p_value);

} // namespace random
} // namespace engine
