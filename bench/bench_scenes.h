// The scenes whose frames the benchmarks record. Until the game's screens land, these are
// stand-ins with their load, built from the game's own assets: the stand area (gradient sky,
// floor, stand, trees, HUD labels and icons, bars, customers walking on their timelines) with
// the day-over panel fading in over it, and a menu with two lemon rains and its buttons.
// Each returns the scene to run and how many frames to step before recording, so that what is
// recorded is the screen as a player sees it (the rain has filled its pools).
#pragma once

#include "engine/scene.h"

#include <string>
#include <vector>

namespace zest::bench {

struct BenchScene {
	std::string name;
	// Builds the scene for a frame of p_size; call with the platform started.
	engine::RefPtr<engine::Scene> (*build)(engine::Size p_size);
	int settleFrames;
};

// "game": the stand area, then the day-over panel fading in from the 40th recorded frame.
// "menu": the main menu with its falling lemons.
const std::vector<BenchScene> &benchScenes();

} // namespace zest::bench
