// FramePacer: holds the interactive frame loop to its frame interval. A renderer that says it
// waits for vertical sync may wait for nothing (a virtual display, an offscreen driver, a driver
// that ignores the request), and a loop that trusted it would draw as fast as the processor
// allows; so the pacer trusts no one: each frame is due one interval after the one before, and
// it sleeps until then. Where a real vsync already made the frame long, it sleeps no more. A
// frame that ends late moves the schedule on rather than bringing a burst of frames to catch up.
// Plain; the clock and the sleep are a seam for tests. Main thread only.
#pragma once

#include <chrono>

namespace engine {

class FramePacer {
public:
	using Clock = std::chrono::steady_clock;
	struct Timing {
		virtual ~Timing() = default;
		virtual Clock::time_point now() = 0;
		virtual void sleepUntil(Clock::time_point p_when) = 0;
	};
	// The steady clock and the thread's own sleep; lives until static destruction.
	static Timing &systemTiming();

	explicit FramePacer(Timing &p_timing = systemTiming());
	// A frame starts now, after a pause or at the loop's start: the schedule starts from here.
	void restart();
	// The frame is done: returns when the next one is due, p_interval seconds after this one.
	void waitForNextFrame(double p_interval);

private:
	Timing &timing_;
	Clock::time_point frameStart_;
};

} // namespace engine
