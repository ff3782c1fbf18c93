// Season figures: a scripted season of real play (game_runs.h), run headless in this process
// through the automation interface as the launcher runs a script, with nothing drawn.
//   simulated seconds ÷ wall seconds of the script, data folder on tmpfs   (target >= 10000)
//   the same with the data folder on the work disk, where each day's save waits for fsync
// The launch before the script (the splash's pictures) is not counted: the start benchmark
// measures it. Rounds alternate between the two folders; each figure is the median of its own.
#include "figures.h"
#include "game_runs.h"

#include "ui/utils.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/texture_cache.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace engine;
using namespace zest::bench;

namespace {

// Wall seconds of one season's script, or a negative number on failure.
double season(const std::string &p_script, bool p_tmpfs, double &r_launch) {
	// As in a new process: the launch decodes the splash's pictures, the script the rest.
	TextureCache::getInstance().removeAll();
	const auto launched = std::chrono::steady_clock::now();
	auto game = startGame({1280, 720}, dataFolder("season", p_tmpfs));
	if (!game) {
		return -1;
	}
	r_launch = secondsSince(launched);
	random::seed(1);
	const auto start = std::chrono::steady_clock::now();
	const bool ran = runScript(p_script, "season");
	const double seconds = secondsSince(start);
	const bool ended = zest::Utils::getSceneNumber() == zest::kEndScene;
	Platform::getInstance().shutdown();
	if (!ran || !ended) {
		std::fprintf(stderr, "season_benchmark: the season did not reach its end\n");
		return -1;
	}
	return seconds;
}

} // namespace

int main(int p_argc, char **p_argv) {
	const Options options = parseOptions(p_argc, p_argv);
	const std::string script = seasonScript();
	const double simulated = simulatedSeconds(script);
	std::vector<double> tmpfs, disk, launches;
	for (int round = 0; round < options.rounds; ++round) {
		for (bool onTmpfs : {true, false}) {
			double launch = 0;
			const double seconds = season(script, onTmpfs, launch);
			if (seconds < 0) {
				return 1;
			}
			(onTmpfs ? tmpfs : disk).push_back(seconds);
			launches.push_back(launch);
		}
	}
	std::fprintf(stderr,
			"season: %.0f simulated seconds in %.1f ms with the data folder on tmpfs, %.1f ms on the work disk; "
			"launch before it %.1f ms (medians of %d rounds)\n",
			simulated, median(tmpfs) * 1e3, median(disk) * 1e3, median(launches) * 1e3, options.rounds);
	figure("season.simulated_per_wall_seconds.tmpfs", simulated / median(tmpfs), "", ">=", 10000);
	figure("season.simulated_per_wall_seconds.work_disk", simulated / median(disk), "", ">=", 10000);
	return 0;
}
