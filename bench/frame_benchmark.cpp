// Frame figures: the game screen's frame step (input dispatch, actions, per-frame updates; not
// drawing) at the busiest time of a day: a stocked game with all three advertisements, 25 to 55
// seconds into the day, customers walking, deciding, buying and leaving, and the ice mountain
// tapped every 0.3 s so that an ice pile is always flying.
//   mean time per frame ÷ the 1/60 s frame budget                (target <= 0.001)
//   malloc-family allocations per steady frame                   (target 0)
// A steady frame is one that makes no customer and no ice pile; making them allocates the new
// nodes. Each round is a fresh game screen from the same save and seed; the time figure is the
// median of the rounds' means.
#include "figures.h"
#include "game_runs.h"
#include "support/allocation_counter.h"

#include "engine/input_dispatcher.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/scene_director.h"
#include "game/game_scene.h"

#include <chrono>
#include <cstdio>
#include <vector>

using namespace engine;
using namespace zest::bench;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kBusyFrom = 25 * 60;
constexpr int kBusyFrames = 30 * 60;
constexpr int kTapEvery = 18;

struct Round {
	double secondsPerFrame = 0;
	long steadyFrames = 0;
	long steadyAllocations = 0;
	long steadyFramesThatAllocated = 0;
	int customersMade = 0;
	int sales = 0;
	size_t mostCustomersOnScreen = 0;
};

bool busyRound(bool p_countAllocations, Round &r_round) {
	random::seed(3);
	if (!runScript(busySave() + "scene game-continue\n", "frame")) {
		return false;
	}
	zest::GameScene *game = runningGame();
	if (!game) {
		std::fprintf(stderr, "frame_benchmark: the game screen is not running\n");
		return false;
	}
	Platform &platform = Platform::getInstance();
	for (int i = 0; i < kBusyFrom; ++i) {
		platform.stepFrame(kFrame);
	}
	InputDispatcher &input = SceneDirector::getInstance().input();
	Button &mountain = *game->iceArea.iceMountain;
	const Vec2 tap = mountain.convertToWorldSpace({mountain.getContentSize().width / 2, mountain.getContentSize().height / 2});
	const int customersBefore = game->today.customers;
	const int salesBefore = game->today.sales;
	double seconds = 0;
	for (int frame = 0; frame < kBusyFrames; ++frame) {
		const bool tapped = frame % kTapEvery == 0;
		if (tapped) {
			input.touchDown(tap);
			input.touchUp(tap);
		}
		const int customers = game->today.customers;
		if (p_countAllocations) {
			zest::testing::startCountingAllocations();
			platform.stepFrame(kFrame);
			const long allocations = zest::testing::stopCountingAllocations();
			if (!tapped && game->today.customers == customers) {
				++r_round.steadyFrames;
				r_round.steadyAllocations += allocations;
				r_round.steadyFramesThatAllocated += allocations > 0;
			}
		} else {
			const auto start = std::chrono::steady_clock::now();
			platform.stepFrame(kFrame);
			seconds += secondsSince(start);
		}
		r_round.mostCustomersOnScreen = std::max(r_round.mostCustomersOnScreen, game->customerLayer->getChildrenCount());
	}
	r_round.secondsPerFrame = seconds / kBusyFrames;
	r_round.customersMade = game->today.customers - customersBefore;
	r_round.sales = game->today.sales - salesBefore;
	return true;
}

} // namespace

int main(int p_argc, char **p_argv) {
	const Options options = parseOptions(p_argc, p_argv);
	auto game = startGame({1280, 720}, dataFolder("frame", true));
	if (!game) {
		return 1;
	}
	Round warm;
	if (!busyRound(false, warm)) {
		Platform::getInstance().shutdown();
		return 1;
	}
	std::vector<double> means;
	Round last;
	for (int round = 0; round < options.rounds; ++round) {
		last = Round();
		if (!busyRound(false, last)) {
			Platform::getInstance().shutdown();
			return 1;
		}
		means.push_back(last.secondsPerFrame);
	}
	Round counted;
	const bool ok = busyRound(true, counted);
	Platform::getInstance().shutdown();
	if (!ok) {
		return 1;
	}
	std::fprintf(stderr,
			"frame: %.2f µs per frame step (median of %d rounds of %d frames); %d customers made, %d sales, up to %zu "
			"customers at once\n",
			median(means) * 1e6, options.rounds, kBusyFrames, last.customersMade, last.sales, last.mostCustomersOnScreen);
	std::fprintf(stderr, "frame: %ld of %ld steady frames allocated, %ld allocations in all\n", counted.steadyFramesThatAllocated,
			counted.steadyFrames, counted.steadyAllocations);
	for (double &mean : means) {
		mean *= 60;
	}
	figureOfRuns("frame.busy_step_per_budget", means, "", "<=", 0.001, "round");
	figure("frame.allocations_per_steady_frame", double(counted.steadyAllocations) / double(std::max(1L, counted.steadyFrames)), "",
			"<=", 0);
	return 0;
}
