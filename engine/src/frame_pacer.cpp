#include "frame_pacer.h"

#include <thread>

namespace engine {

FramePacer::Timing &FramePacer::systemTiming() {
	struct System : Timing {
		Clock::time_point now() override { return Clock::now(); }
		void sleepUntil(Clock::time_point p_when) override { std::this_thread::sleep_until(p_when); }
	};
	static System timing;
	return timing;
}

FramePacer::FramePacer(Timing &p_timing) : timing_(p_timing), frameStart_(p_timing.now()) {}

void FramePacer::restart() { frameStart_ = timing_.now(); }

void FramePacer::waitForNextFrame(double p_interval) {
	const Clock::time_point due =
			frameStart_ + std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(p_interval));
	const Clock::time_point now = timing_.now();
	if (now >= due) {
		frameStart_ = now;
		return;
	}
	timing_.sleepUntil(due);
	// Measured from when it was due, not from a late wake-up, so the frames keep their rate.
	frameStart_ = due;
}

} // namespace engine
