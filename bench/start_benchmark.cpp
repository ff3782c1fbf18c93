// Start figures, at 1280 × 720 ("Medium" pictures) and 1920 × 1080 ("Large"): the launch, from
// starting the platform with the game's application object to the first splash frame drawn
// (no PNG is encoded), with the splash's pictures in the texture cache (its 42 and the game's
// later ones, splashPictures), divided by the time a plain loop takes to load the same files
// into the cache one after another.
//   launch ÷ plain loop                                 (target <= 1.2; below 1 when decoding
//                                                        runs on several threads)
// Rounds alternate between the two sides; the figure is the median of the rounds' ratios. The
// files are read from the page cache on both sides.
#include "figures.h"
#include "game_runs.h"

#include "app/resource_directories.h"
#include "engine/file_paths.h"
#include "engine/platform.h"
#include "engine/texture_cache.h"
#include "scenes/splash.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace engine;
using namespace zest::bench;

namespace {

// Seconds from the start of the platform to the first frame drawn, or negative on failure.
double launch(Size p_size) {
	TextureCache::getInstance().removeAll();
	const auto start = std::chrono::steady_clock::now();
	auto game = startGame(p_size, dataFolder("start", true));
	if (!game) {
		return -1;
	}
	Platform::getInstance().renderFrame();
	const double seconds = secondsSince(start);
	bool cached = true;
	for (const char *name : zest::splashPictures()) {
		cached = cached && TextureCache::getInstance().contains(name);
	}
	Platform::getInstance().shutdown();
	TextureCache::getInstance().removeAll();
	if (!cached) {
		std::fprintf(stderr, "start_benchmark: a preloaded picture is not in the cache\n");
		return -1;
	}
	return seconds;
}

// Seconds to load the splash's pictures into the cache, one at a time.
double plainLoop(Size p_size) {
	FilePaths &paths = FilePaths::getInstance();
	paths.setAssetRoot(ZEST_BUILD_ASSETS);
	paths.setSearchPaths(zest::resourceDirectoriesFor(p_size.height));
	TextureCache &cache = TextureCache::getInstance();
	cache.removeAll();
	const std::vector<const char *> pictures = zest::splashPictures();
	const auto start = std::chrono::steady_clock::now();
	for (const char *name : pictures) {
		cache.addImage(name);
	}
	const double seconds = secondsSince(start);
	cache.removeAll();
	return seconds;
}

} // namespace

int main(int p_argc, char **p_argv) {
	const Options options = parseOptions(p_argc, p_argv);
	for (const auto &[size, sizeClass] : {std::pair{Size{1280, 720}, "medium"}, std::pair{Size{1920, 1080}, "large"}}) {
		// Once each, so both sides find the files in the page cache.
		if (launch(size) < 0) {
			return 1;
		}
		plainLoop(size);
		std::vector<double> launches, loops, ratios;
		for (int round = 0; round < options.rounds; ++round) {
			const double seconds = launch(size);
			if (seconds < 0) {
				return 1;
			}
			launches.push_back(seconds);
			loops.push_back(plainLoop(size));
			ratios.push_back(launches.back() / loops.back());
		}
		const std::string name = std::string("start.") + sizeClass;
		std::fprintf(stderr, "%s: launch to the first splash frame %.1f ms, plain loop over the %zu pictures %.1f ms (medians of %d rounds)\n",
				name.c_str(), median(launches) * 1e3, zest::splashPictures().size(), median(loops) * 1e3, options.rounds);
		figureOfRuns(name + ".launch_per_plain_decode", ratios, "", "<=", 1.2, "round");
	}
	return 0;
}
