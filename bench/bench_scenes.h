// The scenes whose frames the draw benchmark records: the game's own screens. Each entry readies
// its screen in the running game (started with bench::startGame) and says how many frames to
// step before recording, so that what is recorded is the screen as a player sees it.
#pragma once

#include <string>
#include <vector>

namespace zest::bench {

struct BenchScene {
	std::string name;
	// Replaces the running scene with this one; false (after a line on stderr) on failure.
	bool (*show)(int p_settleFrames);
	int settleFrames;
};

// "game": the stand area of a stocked game with all three advertisements, customers walking,
// deciding and buying, then the day-over panel fading in from the 40th recorded frame.
// "menu": the main menu with its falling lemons.
const std::vector<BenchScene> &benchScenes();

} // namespace zest::bench
