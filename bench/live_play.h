// LivePlay: the real game played through automation scripts with every frame drawn, as a
// window shows it, each frame timed and its allocations counted. A script's commands run as
// the launcher runs them; each wait or frames command runs its frames here, stepping and then
// drawing each one (by default through the platform's own renderFrame, the path a window without
// a GPU takes). The time and allocations of commands (a tap, a scene built) count towards the
// frame that follows them, as input belongs to the frame that reads it. Frames are kept in
// order, each under its phase (the name given to run or runUntil).
// Needs a started game (startGame); main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zest::bench {

struct LiveFrame {
	double seconds = 0;     // commands before the frame, its step and its drawing
	double drawSeconds = 0; // its drawing alone
	long stepAllocations = 0; // malloc family, commands before the frame and its step
	long drawAllocations = 0;
	int phase = 0;
	bool input = false;         // a command ran before it
	bool customerMade = false;  // the game screen made a customer in its step
};

class LivePlay {
public:
	// p_draw draws the current frame; empty: Platform::renderFrame.
	explicit LivePlay(std::function<void()> p_draw = {});

	// Runs p_script, appending its frames under the phase p_phase (the last phase again when
	// it has that name); false (after a line on stderr) on a script error.
	bool run(const std::string &p_phase, const std::string &p_script);
	// Runs frames under p_phase until p_done() holds after one, at most p_maxFrames; false
	// (after a line on stderr) when it never did.
	bool runUntil(const std::string &p_phase, const std::function<bool()> &p_done, int p_maxFrames);

	// Called after each frame is recorded, outside its timing (to interleave other work).
	std::function<void(const LiveFrame &)> afterFrame;

	// Off: frames are not kept (a long run whose own records would weigh on its memory).
	void keepFrames(bool p_keep) { keepFrames_ = p_keep; }
	const std::vector<LiveFrame> &frames() const { return frames_; }
	const std::vector<std::string> &phases() const { return phases_; }
	// The index of phase p_phase, or -1.
	int phaseIndex(const std::string &p_phase) const;
	// Frames [first, end) of phase p_phase.
	std::pair<size_t, size_t> phaseFrames(const std::string &p_phase) const;

private:
	void enterPhase(const std::string &p_phase);
	void frame();

	std::function<void()> draw_;
	std::vector<LiveFrame> frames_;
	std::vector<std::string> phases_;
	bool keepFrames_ = true;
	// What the commands since the last frame cost, for the next frame.
	double pendingSeconds_ = 0;
	long pendingAllocations_ = 0;
	bool pendingInput_ = false;
	const void *lastGame_ = nullptr;
	int lastCustomers_ = 0;
};

} // namespace zest::bench
