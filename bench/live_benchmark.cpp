// Live figures: the real game played through automation scripts with every frame drawn by its
// own path (live_play.h), at 1920 × 1080 and 3840 × 2160, every run a new process (child_run.h):
//   a steady live frame ÷ one full-frame memcpy, for the game screen's trading (the stand area
//   25 to 55 s into a busy day: customers walking, deciding, buying, numbers changing) and for
//   the main menu's rain (20 to 25 s after the splash's fade, its pools full)  (target <= 5)
//   the slowest live frame of a scripted day, frame 0 included: the game's start (the splash
//   and its fade to the main menu), the saved game continued under its fade, every area and
//   every panel, the trading, the day-over panel, the last day's end and the fade to the
//   season's result, on one core                                          (target <= 8 ms at
//                                                       1920 × 1080, <= 16.7 ms at 3840 × 2160)
//   the same at 3840 × 2160 on two cores                                  (target <= 8 ms)
//   allocations per live frame of the trading (from the panels' end, some 8 s into the day, to
//   55 s: drawing in every frame, input and step in frames that make no customer) and of the
//   rain after its first second                                           (target 0)
// A frame's time is its step and its drawing, with the script's input before it (a tap, a
// screen built). One core and two cores are the child pinned with sched_setaffinity, as
// `taskset -c` pins a command; the renderer uses the threads it has there.
// With --check it only plays the scripted day and the menu once, undrawn, and says whether they
// ran to their end (a test runs that, so that a renamed button fails there, not in a bench run).
// With --probe, the program ends with one more scripted day a size, drawn through a
// TimingContext: the slowest frames with their costliest calls, and what a steady trading frame
// spends its time on (details only).
#include "child_run.h"
#include "figures.h"
#include "game_runs.h"
#include "live_play.h"
#include "timing_context.h"

#include "engine/offscreen_canvas.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/scene_director.h"
#include "game/game_scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace engine;
using namespace zest::bench;

namespace {

// Seconds into the day: the steady trading, and where the last day's clock is moved on to, so
// that the season ends without a second day of the same trading.
constexpr float kSteadyFrom = 25, kSteadyTo = 55, kLastDayFrom = 58;
constexpr int kSecondOfFrames = 60;

const char *const kSteady = "steady";

double ms(double p_seconds) { return p_seconds * 1e3; }

// One full-frame memcpy after every block of steady frames, so that both sides see the same
// machine; the mean seconds per copy.
class Copies {
public:
	explicit Copies(Size p_size) :
		from_(size_t(p_size.width) * size_t(p_size.height), 7), to_(from_.size()) {}
	void afterFrame() {
		if (++frames_ % kBlock == 0) {
			const auto start = std::chrono::steady_clock::now();
			for (int i = 0; i < kBlock; ++i) {
				from_[size_t(frames_ + i) % from_.size()] = uint32_t(i);
				std::memcpy(to_.data(), from_.data(), from_.size() * sizeof(uint32_t));
			}
			seconds_ += secondsSince(start);
			copies_ += kBlock;
		}
	}
	double secondsPerCopy() const {
		volatile uint32_t sink = to_[size_t(frames_) % to_.size()];
		(void)sink;
		return copies_ ? seconds_ / copies_ : 0;
	}

private:
	static constexpr int kBlock = 30;
	std::vector<uint32_t> from_, to_;
	long frames_ = 0, copies_ = 0;
	double seconds_ = 0;
};

// Starts the game with p_save in its store (not drawn: that is the saved game, not play), with
// its data in the folder p_folder.
std::unique_ptr<Application> startWith(Size p_size, const std::string &p_save, const std::string &p_folder = "live") {
	auto game = startGame(p_size, dataFolder(p_folder, true));
	random::seed(1);
	if (game && !runScript(p_save, "live save")) {
		return nullptr;
	}
	return game;
}

// The game's start as a player meets it: the splash (built at launch, its pictures decoded
// there) shown for its seconds, then its fade to the main menu, under which the menu is built and
// prepared.
bool throughTheSplash(LivePlay &r_play) { return r_play.runUntil("splash", menuShown, 10 * kSecondOfFrames); }

// The scripted day: from the game's start through the main menu into the game, every panel, the
// trading of day 29, its day-over panel, and day 30's end with the fade to the season's result.
bool playDay(LivePlay &r_play) {
	zest::GameScene *game = nullptr;
	const auto gameScreen = [&] { return (game = runningGame()) != nullptr; };
	const auto seconds = [](float p_seconds) { return "frames " + std::to_string(int(std::ceil(p_seconds * 60))) + "\n"; };
	if (!throughTheSplash(r_play) || !r_play.run("into the game", intoTheSavedGame()) || !gameScreen() ||
			!r_play.run("every panel", everyPanel())) {
		return false;
	}
	if (game->dayTimer > kSteadyFrom - 1) {
		std::fprintf(stderr, "live_benchmark: the panels took the day to %.1f s\n", game->dayTimer);
		return false;
	}
	if (!r_play.run("trading", seconds(kSteadyFrom - game->dayTimer)) || !r_play.run(kSteady, seconds(kSteadyTo - kSteadyFrom)) ||
			!r_play.runUntil("day over", [&] { return game->isDayOver; }, 60 * 60) ||
			!r_play.run("day over", "wait 1\ntap continue\n") || !gameScreen()) {
		return false;
	}
	game->dayTimer = kLastDayFrom;
	return r_play.runUntil("season end", seasonResultShown, 60 * 60) && r_play.run("season end", "wait 2\n");
}

// The main menu, come to from the splash: its rain filling its pools, then steady.
bool playMenu(LivePlay &r_play) {
	return throughTheSplash(r_play) && r_play.run("rain", "wait 20\n") && r_play.run(kSteady, "wait 5\n");
}

struct Totals {
	long frames = 0;
	double seconds = 0;
	double slowest = 0;
	long stepAllocations = 0, drawAllocations = 0;
	// Step allocations in frames with input or a new customer: making things allocates them.
	long makingAllocations = 0;
	long customersMade = 0;
};

Totals totalOf(const std::vector<LiveFrame> &p_frames, size_t p_first, size_t p_end) {
	Totals totals;
	for (size_t i = p_first; i < p_end; ++i) {
		const LiveFrame &frame = p_frames[i];
		++totals.frames;
		totals.seconds += frame.seconds;
		totals.slowest = std::max(totals.slowest, frame.seconds);
		totals.drawAllocations += frame.drawAllocations;
		(frame.input || frame.customerMade ? totals.makingAllocations : totals.stepAllocations) += frame.stepAllocations;
		totals.customersMade += frame.customerMade;
	}
	return totals;
}

std::string describeFrame(const LivePlay &p_play, size_t p_index) {
	const LiveFrame &frame = p_play.frames()[p_index];
	const auto [first, end] = p_play.phaseFrames(p_play.phases()[size_t(frame.phase)]);
	(void)end;
	char text[200];
	std::snprintf(text, sizeof text, "%.2f ms (frame %zu, %s +%.2f s: input and step %.2f, drawing %.2f)", ms(frame.seconds),
			p_index, p_play.phases()[size_t(frame.phase)].c_str(), double(p_index - first) / 60.0,
			ms(frame.seconds - frame.drawSeconds), ms(frame.drawSeconds));
	return text;
}

// The frames' indices, slowest first, p_count of them.
std::vector<size_t> slowestFrames(const std::vector<LiveFrame> &p_frames, size_t p_count) {
	std::vector<size_t> order(p_frames.size());
	std::iota(order.begin(), order.end(), size_t(0));
	p_count = std::min(p_count, order.size());
	std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(p_count), order.end(),
			[&](size_t p_a, size_t p_b) { return p_frames[p_a].seconds > p_frames[p_b].seconds; });
	order.resize(p_count);
	return order;
}

// The frame whose input and step cost the most (a screen built: the game screen's, on "old").
size_t costliestStep(const std::vector<LiveFrame> &p_frames) {
	const auto step = [](const LiveFrame &p_frame) { return p_frame.seconds - p_frame.drawSeconds; };
	return size_t(std::max_element(p_frames.begin(), p_frames.end(),
						   [&](const LiveFrame &p_a, const LiveFrame &p_b) { return step(p_a) < step(p_b); }) -
			p_frames.begin());
}

void printPhases(const std::string &p_name, const LivePlay &p_play) {
	for (const std::string &phase : p_play.phases()) {
		const auto [first, end] = p_play.phaseFrames(phase);
		const Totals totals = totalOf(p_play.frames(), first, end);
		std::fprintf(stderr,
				"%s:   %-14s %5ld frames, mean %.2f ms, slowest %.2f ms; allocations: drawing %ld, step %ld (%ld more where "
				"input or a new customer made something)\n",
				p_name.c_str(), phase.c_str(), totals.frames, ms(totals.seconds / double(std::max(1L, totals.frames))),
				ms(totals.slowest), totals.drawAllocations, totals.stepAllocations, totals.makingAllocations);
	}
}

void printSlowest(const std::string &p_name, const LivePlay &p_play) {
	std::string list;
	for (size_t index : slowestFrames(p_play.frames(), 3)) {
		list += (list.empty() ? "" : "; ") + describeFrame(p_play, index);
	}
	std::fprintf(stderr, "%s:   slowest frames: %s\n", p_name.c_str(), list.c_str());
}

// Plays p_script in a new game started with p_save, timing a block of memcpy after each block
// of steady frames; false (after a line on stderr) when it did not play to its end.
bool playTimed(Size p_size, const std::string &p_save, bool (*p_script)(LivePlay &), const std::string &p_name, LivePlay &r_play,
		Copies &r_copies) {
	auto game = startWith(p_size, p_save);
	if (!game) {
		return false;
	}
	r_play.afterFrame = [&](const LiveFrame &p_frame) {
		if (r_play.phases()[size_t(p_frame.phase)] == kSteady) {
			r_copies.afterFrame();
		}
	};
	const bool played = p_script(r_play);
	Platform::getInstance().shutdown();
	if (!played) {
		std::fprintf(stderr, "live_benchmark: %s: the script did not play to its end\n", p_name.c_str());
	}
	return played;
}

// Index of each value a day run reports.
enum DayValue { kSteadyFrame, kCopy, kSlowest, kAllocations, kDayValues };

// One scripted day in this (child) process; r_values by DayValue.
bool dayRun(Size p_size, const std::string &p_name, int p_run, std::vector<double> &r_values) {
	LivePlay play;
	Copies copies(p_size);
	if (!playTimed(p_size, lastDaysSave(), playDay, p_name, play, copies)) {
		return false;
	}
	const auto [steadyFirst, steadyEnd] = play.phaseFrames(kSteady);
	const Totals steady = totalOf(play.frames(), steadyFirst, steadyEnd);
	// The trading: from the panels' end, before the first customers at 15 s, to the steady part's end.
	const auto [tradingFirst, tradingEnd] = play.phaseFrames("trading");
	(void)tradingEnd;
	const Totals trading = totalOf(play.frames(), tradingFirst, steadyEnd);
	const Totals all = totalOf(play.frames(), 0, play.frames().size());
	r_values.assign(kDayValues, 0);
	r_values[kSteadyFrame] = steady.seconds / double(steady.frames);
	r_values[kCopy] = copies.secondsPerCopy();
	r_values[kSlowest] = all.slowest;
	r_values[kAllocations] = double(trading.drawAllocations + trading.stepAllocations) / double(trading.frames);
	std::fprintf(stderr,
			"%s run %d (CPU %s): steady %.3f ms a frame, memcpy %.3f ms; slowest %s; most input and step %s; trading: %ld "
			"frames, %ld customers made, allocations %ld drawing, %ld step (%ld more making customers)\n",
			p_name.c_str(), p_run, allowedCpus().c_str(), ms(r_values[kSteadyFrame]), ms(r_values[kCopy]),
			describeFrame(play, slowestFrames(play.frames(), 1)[0]).c_str(),
			describeFrame(play, costliestStep(play.frames())).c_str(), trading.frames, trading.customersMade,
			trading.drawAllocations, trading.stepAllocations, trading.makingAllocations);
	if (p_run == 1) {
		printPhases(p_name, play);
		printSlowest(p_name, play);
	}
	return true;
}

enum MenuValue { kMenuSteadyFrame, kMenuCopy, kMenuAllocations, kMenuValues };

bool menuRun(Size p_size, const std::string &p_name, int p_run, std::vector<double> &r_values) {
	LivePlay play;
	Copies copies(p_size);
	if (!playTimed(p_size, "", playMenu, p_name, play, copies)) {
		return false;
	}
	const auto [first, end] = play.phaseFrames(kSteady);
	const Totals steady = totalOf(play.frames(), first, end);
	const Totals afterFirstSecond = totalOf(play.frames(), play.phaseFrames("rain").first + kSecondOfFrames, play.frames().size());
	r_values.assign(kMenuValues, 0);
	r_values[kMenuSteadyFrame] = steady.seconds / double(steady.frames);
	r_values[kMenuCopy] = copies.secondsPerCopy();
	r_values[kMenuAllocations] = double(afterFirstSecond.drawAllocations + afterFirstSecond.stepAllocations +
										 afterFirstSecond.makingAllocations) /
			double(afterFirstSecond.frames);
	std::fprintf(stderr,
			"%s run %d (CPU %s): steady %.3f ms a frame, memcpy %.3f ms; slowest %s; after the first second %ld allocations "
			"drawing, %ld step\n",
			p_name.c_str(), p_run, allowedCpus().c_str(), ms(r_values[kMenuSteadyFrame]), ms(r_values[kMenuCopy]),
			describeFrame(play, slowestFrames(play.frames(), 1)[0]).c_str(), afterFirstSecond.drawAllocations,
			afterFirstSecond.stepAllocations + afterFirstSecond.makingAllocations);
	if (p_run == 1) {
		printPhases(p_name, play);
	}
	return true;
}

// Runs p_work p_runs times, each in a child pinned to p_cpus CPUs; the values of each run, or
// empty when one failed.
std::vector<std::vector<double>> childRuns(const std::string &p_name, int p_runs, int p_cpus,
		const std::function<bool(int p_run, std::vector<double> &r_values)> &p_work) {
	std::vector<std::vector<double>> runs;
	std::vector<double> peaks;
	for (int run = 1; run <= p_runs; ++run) {
		ChildRun child = runInChild(p_cpus, [&](std::vector<double> &r_values) { return p_work(run, r_values); });
		if (!child.ok) {
			return {};
		}
		runs.push_back(std::move(child.values));
		peaks.push_back(child.peakResidentMB);
	}
	const auto [least, greatest] = std::minmax_element(peaks.begin(), peaks.end());
	std::fprintf(stderr, "%s: peak resident %.1f to %.1f MB over its runs, with two frames for the memcpy\n", p_name.c_str(),
			*least, *greatest);
	return runs;
}

std::vector<double> column(const std::vector<std::vector<double>> &p_runs, int p_value) {
	std::vector<double> values;
	for (const std::vector<double> &run : p_runs) {
		values.push_back(run[size_t(p_value)]);
	}
	return values;
}

std::vector<double> ratios(const std::vector<std::vector<double>> &p_runs, int p_over, int p_under) {
	std::vector<double> values;
	for (const std::vector<double> &run : p_runs) {
		values.push_back(run[size_t(p_over)] / run[size_t(p_under)]);
	}
	return values;
}

std::vector<double> inMs(std::vector<double> p_seconds) {
	for (double &value : p_seconds) {
		value = ms(value);
	}
	return p_seconds;
}

// The probe ----------------------------------------------------------------------------------

struct ProbedFrame {
	double seconds = 0, drawSeconds = 0, inCalls = 0;
	std::vector<TimedCall> costliest; // the frame's three costliest calls
};

std::string describeCall(const TimedCall &p_call) {
	static const char *const kKinds[] = {"picture", "batch", "fill", "fill of the view"};
	char text[200];
	std::snprintf(text, sizeof text, "%s %s %dx%d%s%s%s %.2f ms", kKinds[int(p_call.kind)],
			p_call.picture.empty() ? "" : p_call.picture.c_str(), p_call.pictureWidth, p_call.pictureHeight,
			std::fabs(p_call.scale - 1) > 0.01f ? (" ×" + std::to_string(p_call.scale).substr(0, 4)).c_str() : "",
			p_call.turned ? " turned" : "", p_call.faded ? " faded" : "", ms(p_call.seconds));
	return text;
}

bool probe(Size p_size, const std::string &p_name) {
	auto game = startWith(p_size, lastDaysSave());
	auto canvas = OffscreenCanvas::create(int(p_size.width), int(p_size.height), OffscreenCanvas::Renderer::Software);
	if (!game || !canvas) {
		return false;
	}
	TimingContext timing;
	std::vector<ProbedFrame> probed;
	// What the steady trading spends on each picture, seconds over its frames.
	std::map<std::string, std::pair<double, long>> steadyByPicture;
	long steadyFrames = 0;
	const auto drawn = [&](void (SceneDirector::*p_draw)(RenderContext &)) {
		timing.beginFrame(canvas->beginFrame({0, 0, 0, 255}));
		(SceneDirector::getInstance().*p_draw)(timing);
		canvas->endFrame();
	};
	// The canvas prepares the splash as the platform's own renderer did at launch.
	drawn(&SceneDirector::prepareRunningScene);
	LivePlay play([&] { drawn(&SceneDirector::drawFrame); });
	play.afterFrame = [&](const LiveFrame &p_frame) {
		ProbedFrame frame{p_frame.seconds, p_frame.drawSeconds, timing.secondsInCalls(), {}};
		std::vector<TimedCall> calls = timing.calls();
		const size_t kept = std::min<size_t>(3, calls.size());
		std::partial_sort(calls.begin(), calls.begin() + std::ptrdiff_t(kept), calls.end(),
				[](const TimedCall &p_a, const TimedCall &p_b) { return p_a.seconds > p_b.seconds; });
		frame.costliest.assign(calls.begin(), calls.begin() + std::ptrdiff_t(kept));
		probed.push_back(std::move(frame));
		if (play.phases()[size_t(p_frame.phase)] == kSteady) {
			++steadyFrames;
			for (const TimedCall &call : timing.calls()) {
				auto &[seconds, count] = steadyByPicture[call.picture.empty() ? "(fill)" : call.picture];
				seconds += call.seconds;
				++count;
			}
		}
	};
	const bool played = playDay(play);
	Platform::getInstance().shutdown();
	if (!played) {
		return false;
	}
	std::fprintf(stderr, "%s probe: the slowest frames of a scripted day, drawn through a timing context:\n", p_name.c_str());
	for (size_t index : slowestFrames(play.frames(), 8)) {
		const ProbedFrame &frame = probed[index];
		std::string calls;
		for (const TimedCall &call : frame.costliest) {
			calls += (calls.empty() ? "" : ", ") + describeCall(call);
		}
		std::fprintf(stderr, "%s probe:   %s; in draw calls %.2f ms, walking and making text %.2f ms; costliest: %s\n",
				p_name.c_str(), describeFrame(play, index).c_str(), ms(frame.inCalls), ms(frame.drawSeconds - frame.inCalls),
				calls.c_str());
	}
	std::vector<std::pair<double, std::string>> pictures;
	double inCalls = 0;
	for (const auto &[picture, cost] : steadyByPicture) {
		pictures.emplace_back(cost.first, picture);
		inCalls += cost.first;
	}
	std::sort(pictures.rbegin(), pictures.rend());
	const auto [first, end] = play.phaseFrames(kSteady);
	const Totals steady = totalOf(play.frames(), first, end);
	std::string list;
	for (size_t i = 0; i < std::min<size_t>(8, pictures.size()); ++i) {
		char text[120];
		const auto &[seconds, picture] = pictures[i];
		std::snprintf(text, sizeof text, "%s%s %.3f ms (%.1f calls)", list.empty() ? "" : ", ", picture.c_str(),
				ms(seconds / double(steadyFrames)), double(steadyByPicture[picture].second) / double(steadyFrames));
		list += text;
	}
	std::fprintf(stderr, "%s probe: a steady trading frame, %.3f ms, %.3f ms of it in draw calls: %s\n", p_name.c_str(),
			ms(steady.seconds / double(steady.frames)), ms(inCalls / double(steadyFrames)), list.c_str());
	return true;
}

} // namespace

// The scripted day and the menu played once, undrawn.
bool check() {
	bool ok = true;
	for (bool (*script)(LivePlay &) : {playDay, playMenu}) {
		const bool started = startWith({1280, 720}, script == playDay ? lastDaysSave() : "", "check-live") != nullptr;
		LivePlay play([] {});
		ok = started && script(play) && ok;
		Platform::getInstance().shutdown();
	}
	std::fprintf(stderr, "live_benchmark: the scripted day and the menu %s\n", ok ? "play to their end" : "did not play to their end");
	return ok;
}

int main(int p_argc, char **p_argv) {
	if (hasFlag(p_argc, p_argv, "--check")) {
		return check() ? 0 : 1;
	}
	const Options options = parseOptions(p_argc, p_argv);
	struct Target {
		Size size;
		double slowest;
	};
	const Target targets[] = {{{1920, 1080}, 8}, {{3840, 2160}, 16.7}};
	bool ok = true;
	for (const Target &target : targets) {
		const std::string size = sizeName(target.size);
		const std::string game = "live.game." + size, menu = "live.menu." + size;
		const auto days = childRuns(game + ".one_core", options.runs, 1, [&](int p_run, std::vector<double> &r_values) {
			return dayRun(target.size, game + ".one_core", p_run, r_values);
		});
		const auto menus = childRuns(menu + ".one_core", options.runs, 1, [&](int p_run, std::vector<double> &r_values) {
			return menuRun(target.size, menu + ".one_core", p_run, r_values);
		});
		if (days.empty() || menus.empty()) {
			ok = false;
			continue;
		}
		figureOfRuns(game + ".steady_frame_per_memcpy", ratios(days, kSteadyFrame, kCopy), "", "<=", 5);
		figureOfRuns(menu + ".steady_frame_per_memcpy", ratios(menus, kMenuSteadyFrame, kMenuCopy), "", "<=", 5);
		figureOfRuns(game + ".slowest_frame.one_core", inMs(column(days, kSlowest)), "ms", "<=", target.slowest);
		figureOfRuns(game + ".allocations_per_trading_frame", column(days, kAllocations), "", "<=", 0);
		figureOfRuns(menu + ".allocations_per_frame_after_first_second", column(menus, kMenuAllocations), "", "<=", 0);
	}
	const Size large{3840, 2160};
	const std::string twoCores = "live.game." + sizeName(large) + ".two_cores";
	const auto days = childRuns(twoCores, options.runs, 2, [&](int p_run, std::vector<double> &r_values) {
		return dayRun(large, twoCores, p_run, r_values);
	});
	if (days.empty()) {
		ok = false;
	} else {
		figureOfRuns("live.game." + sizeName(large) + ".slowest_frame.two_cores", inMs(column(days, kSlowest)), "ms", "<=", 8);
	}
	for (const Target &target : hasFlag(p_argc, p_argv, "--probe") ? std::vector<Target>(std::begin(targets), std::end(targets))
																	 : std::vector<Target>()) {
		const ChildRun child =
				runInChild(1, [&](std::vector<double> &) { return probe(target.size, "live.game." + sizeName(target.size)); });
		ok = child.ok && ok;
	}
	return ok ? 0 : 1;
}
