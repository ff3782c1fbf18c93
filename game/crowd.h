// How the customers look: each wears one of a few shirt colours and has one of a few hair
// colours, chosen from the crowd's own random source. The season's draws (the decision, the
// reputation roll, the weather) come from the engine's random source in a fixed order; the looks
// never draw from it, so varied customers change no draw of the season, and the same seed
// (--seed, or a script's "seed") gives the same crowd. Main thread only.
#pragma once

#include <cstdint>
#include <span>

namespace zest::crowd {

inline constexpr int kShirts = 5;
inline constexpr int kHairs = 4;

// 0 is the figure as its node file draws it.
struct Look {
	int shirt = 0; // 0 to kShirts - 1
	int hair = 0;  // 0 to kHairs - 1
};

// Starts the crowd's source from p_seed; until then it starts from the operating system.
void seed(uint64_t p_seed);
Look nextLook();

// The pictures of a look, by figure part: the torso and both arms wear the shirt; the head, drawn
// facing left for side 1 and right for side 2, has the hair. Names live as long as the program.
const char *shirtBodyPicture(int p_shirt);
const char *shirtArmPicture(int p_shirt);
const char *hairHeadPicture(int p_hair, int p_side);
// Every picture a look may wear, on either side.
std::span<const char *const> lookPictures();

} // namespace zest::crowd
