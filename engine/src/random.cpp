#include "engine/random.h"

#include <random>

namespace engine::random {
namespace {

// mt19937 is standard and reproducible across platforms. Unseeded play uses a second
// generator seeded once from the operating system, so a draw never costs a system call.
std::mt19937 g_seeded;
bool g_isSeeded = false;

uint32_t systemValue() {
	static std::mt19937 generator{std::random_device{}()};
	return static_cast<uint32_t>(generator());
}

} // namespace

uint32_t next() {
	if (g_isSeeded) {
		return static_cast<uint32_t>(g_seeded());
	}
	return systemValue();
}

void seed(uint64_t p_seed) {
	std::seed_seq sequence{uint32_t(p_seed), uint32_t(p_seed >> 32)};
	g_seeded.seed(sequence);
	g_isSeeded = true;
}

void unseed() { g_isSeeded = false; }
bool isSeeded() { return g_isSeeded; }

float zeroToOne() { return zeroToOneFrom(next()); }
float minusOneToOne() { return minusOneToOneFrom(next()); }

// The top 24 bits, which a float holds exactly: dividing all 32 would round the top values up to 1.
float zeroToOneFrom(uint32_t p_value) { return float(p_value >> 8) * 0x1p-24f; }
// Both ends are exact in float, so rounding cannot leave the range.
float minusOneToOneFrom(uint32_t p_value) { return float(double(p_value) / 4294967295.0 * 2.0 - 1.0); }

} // namespace engine::random
