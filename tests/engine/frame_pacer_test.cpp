#include "frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::FramePacer;
using namespace std::chrono_literals;

// A clock that moves only when the frame "works" or the pacer sleeps; sleeps land late by
// p_lateWakeUp, as a loaded machine's do.
struct StandInClock : FramePacer::Timing {
	explicit StandInClock(FramePacer::Clock::duration p_lateWakeUp = {}) : lateWakeUp(p_lateWakeUp) {}
	FramePacer::Clock::time_point now() override { return time; }
	void sleepUntil(FramePacer::Clock::time_point p_when) override { time = std::max(time, p_when + lateWakeUp); }
	FramePacer::Clock::time_point time{1h};
	FramePacer::Clock::duration lateWakeUp;
};

// Runs p_frames frames that take p_work(i) each and returns when each began.
template <typename Work>
std::vector<FramePacer::Clock::time_point> frameStarts(StandInClock &p_clock, int p_frames, Work p_work) {
	FramePacer pacer(p_clock);
	std::vector<FramePacer::Clock::time_point> starts;
	for (int i = 0; i < p_frames; ++i) {
		starts.push_back(p_clock.time);
		p_clock.time += p_work(i);
		pacer.waitForNextFrame(1.0 / 60.0);
	}
	return starts;
}

TEST(FramePacerTest, FramesThatTakeNoTimeRunAtTheFrameRateEvenWhenWakeUpsAreLate) {
	for (auto late : {0us, 700us}) {
		SCOPED_TRACE(late.count());
		StandInClock clock(late);
		const auto starts = frameStarts(clock, 601, [](int) { return 0us; });
		// 600 intervals of 1/60 s: ten seconds, give or take one late wake-up.
		const auto span = starts.back() - starts.front();
		EXPECT_GE(span, 10s);
		EXPECT_LE(span, 10s + late + 1us);
	}
}

TEST(FramePacerTest, ALateFrameMovesTheScheduleOnInsteadOfBringingABurst) {
	StandInClock clock;
	// Frame 10 takes a tenth of a second; the others nothing.
	const auto starts = frameStarts(clock, 30, [](int p_frame) { return p_frame == 10 ? 100ms : 0ms; });
	EXPECT_EQ(starts[11] - starts[10], 100ms) << "the next frame starts as soon as the late one is done";
	for (size_t i = 12; i < starts.size(); ++i) {
		EXPECT_GE(starts[i] - starts[i - 1], 16ms) << "frame " << i << " came in a burst";
	}
}

TEST(FramePacerTest, AFrameLongerThanTheIntervalIsNotFollowedByASleep) {
	StandInClock clock;
	const auto starts = frameStarts(clock, 5, [](int) { return 20ms; });
	for (size_t i = 1; i < starts.size(); ++i) {
		EXPECT_EQ(starts[i] - starts[i - 1], 20ms);
	}
}

} // namespace
