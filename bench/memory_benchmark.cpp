// Memory figures of a drawn season at 1920 × 1080 and 3840 × 2160, every frame drawn by the
// game's own path (live_play.h), each run a child process of its own so that nothing else
// counts. The season is the season benchmark's (game_runs.h), come into from the main menu as a
// player comes, with every panel opened on its first day:
//   peak resident memory of the child          (target <= 100 MB at 1920 × 1080, <= 160 MB at
//                                                3840 × 2160)
//   bytes of decoded pictures held at the season's end (the texture cache's count: pictures,
//   not text or gradients)                     (target <= 150 MB)
// Each day is played from 14 s (the first customers come at 15 s) to 20 s, then its clock is
// moved on to 58 s: the customers on their way buy and leave, its day-over panel comes and is
// continued, and the last day fades to the season's result. That draws every screen, panel and
// day end of the season in under a quarter of the frames, and peaks within 0.2% of the whole
// season; --full-days plays every day's 60 seconds instead (a season at 3840 × 2160 then
// takes 10 to 14 minutes). Runs go four at a time. --check plays one season undrawn and says
// whether it ran to its end (a test runs that).
#include "child_run.h"
#include "figures.h"
#include "game_runs.h"
#include "live_play.h"

#include "engine/platform.h"
#include "engine/random.h"
#include "engine/scene_director.h"
#include "engine/texture_cache.h"
#include "game/game_scene.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace engine;
using namespace zest::bench;

namespace {

constexpr float kTradingFrom = 14, kTradingTo = 20, kDayEndsFrom = 58;
constexpr int kSeasonDays = 30;
constexpr int kAtOnce = 4;

// This process's peak resident set so far, MB (VmHWM).
double peakResidentSoFar() {
	std::ifstream status("/proc/self/status");
	for (std::string line; std::getline(status, line);) {
		if (line.rfind("VmHWM:", 0) == 0) {
			return std::stod(line.substr(6)) * 1024.0 / 1e6;
		}
	}
	return 0;
}

// The season of the season script, played day by day; unless p_fullDays, each day's clock is
// moved on as the top of the file says. r_peaks gets the peak resident set after each day.
bool season(LivePlay &r_play, bool p_fullDays, std::vector<double> &r_peaks) {
	if (!r_play.run("into the game", "scene menu\n" + intoTheSavedGame())) {
		return false;
	}
	zest::GameScene *game = runningGame();
	if (!game) {
		std::fprintf(stderr, "memory_benchmark: the game screen is not running\n");
		return false;
	}
	if (!r_play.run("every panel", everyPanel()) || !r_play.run("recipe", recipeTappedUp())) {
		return false;
	}
	for (int day = 1; day <= kSeasonDays; ++day) {
		if (day % 5 == 1 && !r_play.run("advertisements", advertisementsBought())) {
			return false;
		}
		if (!p_fullDays) {
			game->dayTimer = std::max(game->dayTimer, kTradingFrom);
			const int frames = int(std::ceil((kTradingTo - game->dayTimer) * 60));
			if (!r_play.run("trading", "frames " + std::to_string(std::max(frames, 1)) + "\n")) {
				return false;
			}
			game->dayTimer = kDayEndsFrom;
		}
		if (!r_play.runUntil("day", [&] { return game->isDayOver; }, 70 * 60)) {
			return false;
		}
		r_peaks.push_back(peakResidentSoFar());
		if (day < kSeasonDays && !r_play.run("day over", "wait 1\ntap continue\n")) {
			return false;
		}
	}
	return r_play.runUntil("season end", seasonResultShown, 60 * 60) && r_play.run("season end", "wait 1\n");
}

// In the child: a drawn season (undrawn when p_check); r_values = {decoded bytes held at its end}.
bool drawnSeason(Size p_size, bool p_fullDays, bool p_check, const std::string &p_name, int p_run, std::vector<double> &r_values) {
	const std::string folder = std::string(p_check ? "check-" : "") + (p_fullDays ? "memory-full-" : "memory-") + sizeName(p_size) +
			"-" + std::to_string(p_run);
	auto game = startGame(p_size, dataFolder(folder, true));
	if (!game) {
		return false;
	}
	random::seed(1);
	LivePlay play(p_check ? std::function<void()>([] {}) : std::function<void()>());
	play.keepFrames(false);
	long frames = 0;
	play.afterFrame = [&](const LiveFrame &) { ++frames; };
	std::vector<double> peaks;
	const auto start = std::chrono::steady_clock::now();
	const bool played = runScript(stockedSave() + bareFirstTree(), "memory save") && season(play, p_fullDays, peaks);
	const std::uint64_t held = TextureCache::decodedBytes();
	Platform::getInstance().shutdown();
	if (!played) {
		std::fprintf(stderr, "memory_benchmark: %s: the season did not run to its end\n", p_name.c_str());
		return false;
	}
	std::string growth;
	for (size_t day : {1, 2, 5, 10, 20, 30}) {
		if (day <= peaks.size()) {
			char text[48];
			std::snprintf(text, sizeof text, "%s%zu: %.1f", growth.empty() ? "" : ", ", day, peaks[day - 1]);
			growth += text;
		}
	}
	std::fprintf(stderr, "%s run %d: %ld frames %s in %.0f s%s; decoded pictures held at the end %.1f MB; peak resident MB after day %s\n",
			p_name.c_str(), p_run, frames, p_check ? "undrawn" : "drawn", secondsSince(start), p_fullDays ? " (full days)" : "", double(held) / 1e6, growth.c_str());
	r_values = {double(held)};
	return true;
}

} // namespace

int main(int p_argc, char **p_argv) {
	const Options options = parseOptions(p_argc, p_argv);
	const bool fullDays = hasFlag(p_argc, p_argv, "--full-days");
	if (hasFlag(p_argc, p_argv, "--check")) {
		std::vector<double> values;
		return drawnSeason({1280, 720}, fullDays, true, "memory_benchmark: check", 1, values) ? 0 : 1;
	}
	struct Target {
		Size size;
		double peak;
	};
	const std::vector<Target> targets{{{1920, 1080}, 100}, {{3840, 2160}, 160}};
	// Every run of every size at once, four at a time: the figures are sizes, not times. The
	// longest seasons start first.
	std::vector<ChildWork> works;
	for (auto target = targets.rbegin(); target != targets.rend(); ++target) {
		for (int run = 1; run <= options.runs; ++run) {
			works.push_back([size = target->size, run, fullDays](std::vector<double> &r_values) {
				return drawnSeason(size, fullDays, false, "memory.drawn_season_" + sizeName(size), run, r_values);
			});
		}
	}
	const std::vector<ChildRun> runs = runInChildren(works, kAtOnce);
	bool ok = true;
	for (size_t t = 0; t < targets.size(); ++t) {
		std::vector<double> peaks, held;
		for (int run = 0; run < options.runs; ++run) {
			const ChildRun &child = runs[(targets.size() - 1 - t) * size_t(options.runs) + size_t(run)];
			if (!child.ok || child.values.empty()) {
				ok = false;
				continue;
			}
			peaks.push_back(child.peakResidentMB);
			held.push_back(child.values[0] / 1e6);
		}
		if (peaks.size() != size_t(options.runs)) {
			continue;
		}
		const std::string name = "memory.drawn_season_" + sizeName(targets[t].size);
		figureOfRuns(name + ".peak_resident", peaks, "MB", "<=", targets[t].peak);
		figureOfRuns(name + ".decoded_pictures_held", held, "MB", "<=", 150);
	}
	return ok ? 0 : 1;
}
