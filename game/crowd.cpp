#include "crowd.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <random>

namespace zest::crowd {

namespace {

// Picture names as the asset build makes them (assets/CMakeLists.txt): variant 0 is the drawing
// itself, the others are derived from it with the colours swapped.
constexpr const char *kBodies[kShirts] = {"CustomerBody.png", "CustomerBodyShirt1.png", "CustomerBodyShirt2.png",
		"CustomerBodyShirt3.png", "CustomerBodyShirt4.png"};
constexpr const char *kArms[kShirts] = {"CustomerArm.png", "CustomerArmShirt1.png", "CustomerArmShirt2.png",
		"CustomerArmShirt3.png", "CustomerArmShirt4.png"};
constexpr const char *kHeadsLeft[kHairs] = {"CustomerHeadLeft.png", "CustomerHeadLeftHair1.png",
		"CustomerHeadLeftHair2.png", "CustomerHeadLeftHair3.png"};
constexpr const char *kHeadsRight[kHairs] = {"CustomerHeadRight.png", "CustomerHeadRightHair1.png",
		"CustomerHeadRightHair2.png", "CustomerHeadRightHair3.png"};

std::mt19937 &source() {
	static std::mt19937 generator{std::random_device{}()};
	return generator;
}

int wrapped(int p_index, int p_count) { return p_index >= 0 && p_index < p_count ? p_index : 0; }

} // namespace

void seed(uint64_t p_seed) {
	// Not the engine's sequence for the same seed: a look must not echo the decision drawn with it.
	std::seed_seq sequence{uint32_t(p_seed), uint32_t(p_seed >> 32), 0x63726f77u};
	source().seed(sequence);
}

Look nextLook() {
	const uint32_t value = uint32_t(source()());
	return {int(value % kShirts), int(value / kShirts % kHairs)};
}

const char *shirtBodyPicture(int p_shirt) { return kBodies[wrapped(p_shirt, kShirts)]; }
const char *shirtArmPicture(int p_shirt) { return kArms[wrapped(p_shirt, kShirts)]; }
const char *hairHeadPicture(int p_hair, int p_side) {
	return (p_side == 2 ? kHeadsRight : kHeadsLeft)[wrapped(p_hair, kHairs)];
}

std::span<const char *const> lookPictures() {
	static const auto pictures = [] {
		std::array<const char *, 2 * kShirts + 2 * kHairs> all{};
		auto next = std::copy(std::begin(kBodies), std::end(kBodies), all.begin());
		next = std::copy(std::begin(kArms), std::end(kArms), next);
		next = std::copy(std::begin(kHeadsLeft), std::end(kHeadsLeft), next);
		std::copy(std::begin(kHeadsRight), std::end(kHeadsRight), next);
		return all;
	}();
	return pictures;
}

} // namespace zest::crowd
