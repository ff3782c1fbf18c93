/*
 * Plays scripts against the running game and measures what each frame costs. Both run and runUntil
 * enter a phase and then go through frame, which steps the platform by a sixtieth of a second,
 * draws, and fills a LiveFrame. Script commands are not frames themselves: their time and
 * allocations gather in the pending members until the next frame takes them over and clears them.
 */
#include "live_play.h"

#include "app/launcher.h"
#include "app/script_reader.h"
#include "app/script_runner.h"
#include "engine/platform.h"
#include "engine/scene_director.h"
#include "game/game_scene.h"
#include "game_runs.h"
#include "support/allocation_counter.h"

#include <chrono>
#include <cstdio>
#include <sstream>

namespace zest::bench {

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

double between(Clock::time_point p_from, Clock::time_point p_to) { return std::chrono::duration<double>(p_to - p_from).count(); }

} // namespace

LivePlay::LivePlay(std::function<void()> p_draw) : draw_(std::move(p_draw)) {
	if (!draw_) {
		draw_ = [] { Platform::getInstance().renderFrame(); };
	}
}

int LivePlay::phaseIndex(const std::string &p_phase) const {
	for (size_t i = 0; i < phases_.size(); ++i) {
		if (phases_[i] == p_phase) {
			return int(i);
		}
	}
	return -1;
}

// The span goes from the first matching frame to one past the last: with frames of phases 0, 0, 1,
// 1, 1, phase 1 gives {2, 5}. An unknown name, or a phase without frames, gives the empty range
// {0, 0}.
std::pair<size_t, size_t> LivePlay::phaseFrames(const std::string &p_phase) const {
	const int phase = phaseIndex(p_phase);
	size_t first = frames_.size(), end = 0;
	for (size_t i = 0; i < frames_.size(); ++i) {
		if (frames_[i].phase == phase) {
			first = std::min(first, i);
			end = i + 1;
		}
	}
	return first < end ? std::pair{first, end} : std::pair{size_t(0), size_t(0)};
}

void LivePlay::enterPhase(const std::string &p_phase) {
	// Only the last name is compared, so a name that returns after another phase gets a new index,
	// while phaseIndex finds the first one.
	if (phases_.empty() || phases_.back() != p_phase) {
		phases_.push_back(p_phase);
	}
	// Room for the phase's frames before they are timed.
	if (keepFrames_) {
		frames_.reserve(frames_.size() + 8192);
	}
}

bool LivePlay::runUntil(const std::string &p_phase, const std::function<bool()> &p_done, int p_maxFrames) {
	enterPhase(p_phase);
	SceneDirector &director = SceneDirector::getInstance();
	for (int i = 0; i < p_maxFrames && !director.isEnding(); ++i) {
		frame();
		if (p_done()) {
			return true;
		}
	}
	std::fprintf(stderr, "live play: %s did not end within %d frames\n", p_phase.c_str(), p_maxFrames);
	return false;
}

void LivePlay::frame() {
	LiveFrame record;
	record.phase = int(phases_.size()) - 1;
	record.input = pendingInput_;
	const auto start = Clock::now();
	zest::testing::startCountingAllocations();
	Platform::getInstance().stepFrame(kFrame);
	record.stepAllocations = zest::testing::stopCountingAllocations() + pendingAllocations_;
	const auto stepped = Clock::now();
	zest::testing::startCountingAllocations();
	draw_();
	record.drawAllocations = zest::testing::stopCountingAllocations();
	const auto drawn = Clock::now();
	record.seconds = pendingSeconds_ + between(start, drawn);
	record.drawSeconds = between(stepped, drawn);

	const GameScene *game = runningGame();
	const int customers = game ? game->today.customers : 0;
	// Counts are compared only within one game screen, so the first frame of another screen never
	// sets this; a rise from 3 to 4 in the same screen does.
	record.customerMade = game && game == lastGame_ && customers > lastCustomers_;
	lastGame_ = game;
	lastCustomers_ = customers;

	pendingSeconds_ = 0;
	pendingAllocations_ = 0;
	pendingInput_ = false;
	if (keepFrames_) {
		frames_.push_back(record);
	}
	if (afterFrame) {
		afterFrame(record);
	}
}

bool LivePlay::run(const std::string &p_phase, const std::string &p_script) {
	std::vector<ScriptCommand> commands;
	std::string error;
	// The whole script is parsed before anything runs, so one that cannot be read leaves phases
	// and frames untouched.
	if (!readScript(p_script, p_phase, commands, error)) {
		std::fprintf(stderr, "live play: %s\n", error.c_str());
		return false;
	}
	std::vector<std::string> lines;
	std::istringstream text(p_script);
	for (std::string line; std::getline(text, line);) {
		lines.push_back(line);
	}
	enterPhase(p_phase);
	ScriptRunner runner(automationHooks());
	SceneDirector &director = SceneDirector::getInstance();
	for (const ScriptCommand &command : commands) {
		if (director.isEnding()) {
			break;
		}
		if (command.kind == ScriptCommandKind::Frames) {
			for (std::int64_t i = 0; i < command.count && !director.isEnding(); ++i) {
				frame();
			}
			continue;
		}
		// One line at a time through the runner, as the launcher would run it.
		const std::string &line = lines[size_t(command.line - 1)];
		const auto start = Clock::now();
		zest::testing::startCountingAllocations();
		const int status = runner.runText(line, p_phase + ":" + std::to_string(command.line));
		// Added up, since several commands may precede one frame: taps of 3 and 5 allocations
		// before a step of 10 give stepAllocations 18. A remainder after the last command waits
		// for the next run or runUntil.
		pendingAllocations_ += zest::testing::stopCountingAllocations();
		pendingSeconds_ += between(start, Clock::now());
		pendingInput_ = true;
		if (status != 0) {
			return false;
		}
	}
	return true;
}

} // namespace zest::bench
