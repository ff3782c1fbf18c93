#include "banded_render_context.h"

#include "engine/log.h"

#include <algorithm>
#include <chrono>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace engine::backend {

int BandedRenderContext::bandsForThisMachine() {
#ifdef __EMSCRIPTEN__
	return 1;
#else
	// Two cores halve a frame's writes; more would wait on memory more than on the processor.
	constexpr int kMostBands = 2;
	int cores = int(std::thread::hardware_concurrency());
#if defined(__linux__)
	// The cores this process may run on (taskset, a container), not the machine's.
	cpu_set_t allowed;
	if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
		cores = CPU_COUNT(&allowed);
	}
#endif
	return std::clamp(cores, 1, kMostBands);
#endif
}

BandedRenderContext::BandedRenderContext(int p_bands) {
#ifndef __EMSCRIPTEN__
	// A thread that cannot be made (a process limit, no memory for its stack) takes its band
	// with it: the bands are as many as the threads there are.
	const int wanted = std::max(1, p_bands);
	try {
		workers_.reserve(size_t(wanted - 1));
		for (int band = 1; band < wanted; ++band) {
			workers_.emplace_back([this] { work(); });
		}
	} catch (const std::exception &failure) {
		log::debug("software", "drawing in ", workers_.size() + 1, " of ", wanted, " bands (", failure.what(), ")");
	}
	bands_ = int(workers_.size()) + 1;
#else
	(void)p_bands;
#endif
	// Kept with one band too: what later writes hide is then not written.
	context_.keepWrites(true);
	if (bands_ > 1) {
		context_.shareCopiesWith(this);
		drawTextInBands(this);
	}
}

BandedRenderContext::~BandedRenderContext() {
	if (textBands() == this) {
		drawTextInBands(nullptr);
	}
#ifndef __EMSCRIPTEN__
	{
		std::lock_guard<std::mutex> lock(mutex_);
		stopping_ = true;
	}
	start_.notify_all();
	for (std::thread &worker : workers_) {
		worker.join();
	}
#endif
}

void BandedRenderContext::endFrame() {
	if (context_.target()) {
		const auto start = std::chrono::steady_clock::now();
		context_.settleFrame();
		context_.cullHiddenWrites();
		auto playRows = [](void *p_context, int p_top, int p_bottom) {
			static_cast<const PixmanRenderContext *>(p_context)->playWrites(p_top, p_bottom);
		};
		run(playRows, &context_, 0, context_.target()->h);
		lastWritesSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}
	context_.endFrame();
}

bool BandedRenderContext::beginPreparing(double p_seconds) {
	// Never below what was asked when that is already the least (a preparation must go on).
	constexpr double kLeastSeconds = 0.001;
	return context_.beginPreparing(std::max(p_seconds - lastWritesSeconds_, std::min(p_seconds, kLeastSeconds)));
}

void BandedRenderContext::run(Work p_work, void *p_context, int p_top, int p_bottom) {
#ifndef __EMSCRIPTEN__
	if (bands_ > 1) {
		// The rows are cut into strips that the threads take in turn as they come free: halves
		// would leave one thread waiting while the other writes the busier half (a game frame's
		// bottom, with the stand and the customers, took more than twice its top's time).
		constexpr int kStripsABand = 8, kLeastStripRows = 16;
		const int rows = p_bottom - p_top;
		const int strips = std::clamp(rows / kLeastStripRows, 1, bands_ * kStripsABand);
		{
			std::lock_guard<std::mutex> lock(mutex_);
			task_ = {p_work, p_context, p_top, p_bottom, strips};
			nextStrip_.store(0, std::memory_order_relaxed);
			running_ = bands_ - 1;
			++tasks_;
		}
		start_.notify_all();
		takeStrips(task_);
		std::unique_lock<std::mutex> lock(mutex_);
		finished_.wait(lock, [&] { return running_ == 0; });
		return;
	}
#endif
	p_work(p_context, p_top, p_bottom);
}

#ifndef __EMSCRIPTEN__
void BandedRenderContext::takeStrips(const Task &p_task) {
	const int rows = p_task.bottom - p_task.top;
	for (int strip = nextStrip_.fetch_add(1, std::memory_order_relaxed); strip < p_task.strips;
			strip = nextStrip_.fetch_add(1, std::memory_order_relaxed)) {
		p_task.work(p_task.context, p_task.top + rows * strip / p_task.strips, p_task.top + rows * (strip + 1) / p_task.strips);
	}
}

void BandedRenderContext::work() {
	uint64_t done = 0;
	for (;;) {
		Task task;
		{
			std::unique_lock<std::mutex> lock(mutex_);
			start_.wait(lock, [&] { return stopping_ || tasks_ != done; });
			if (stopping_) {
				return;
			}
			done = tasks_;
			task = task_;
		}
		takeStrips(task);
		std::lock_guard<std::mutex> lock(mutex_);
		if (--running_ == 0) {
			finished_.notify_one();
		}
	}
}
#endif

} // namespace engine::backend
