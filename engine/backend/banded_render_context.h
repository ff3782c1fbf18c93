// BandedRenderContext: the software renderer on more than one core. One PixmanRenderContext
// takes the frame's draws as they come and decides each (which copies to make, which to keep,
// made at once, a large copy's rows in bands on the threads), keeping the writes into the
// frame; at the frame's end the writes are made in horizontal strips of the frame, each clipped
// to its rows, which the threads (one of them the caller's) take in turn. Every pixel
// depends only on its own place, so the pixels are exactly those of one thread's frame, and
// the copies are made and held once. Before the bands write, what later writes hide is
// dropped (PixmanRenderContext::cullHiddenWrites). Large text pictures are drawn in the same
// strips while its bands are the text's (drawTextInBands). With one band the writes are kept and
// culled all the same and then made on the caller's thread, and no thread is started: the
// browser build has no threads and always has one band.
// Steady frames allocate nothing. Backend only; its calls come from one thread.
#pragma once

#include "pixman_render_context.h"

#include <vector>

#ifndef __EMSCRIPTEN__
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace engine::backend {

class BandedRenderContext : public RenderContext, public RowBands {
public:
	// p_bands at least 1 (fewer where threads cannot be made).
	explicit BandedRenderContext(int p_bands);
	~BandedRenderContext() override;
	BandedRenderContext(const BandedRenderContext &) = delete;
	BandedRenderContext &operator=(const BandedRenderContext &) = delete;

	// The bands for this process: two where it may run on two cores or more, else one.
	static int bandsForThisMachine();
	int bands() const { return bands_; }
	// As PixmanRenderContext's, for the last frame (tests).
	int writesHidden() const { return context_.writesHidden(); }

	// As PixmanRenderContext's.
	bool setTarget(SDL_Surface *p_surface) { return context_.setTarget(p_surface); }
	SDL_Surface *target() const { return context_.target(); }
	bool drawsInto(const SDL_Surface *p_surface) const { return context_.drawsInto(p_surface); }
	void beginFrame(Color4B p_clear) { context_.beginFrame(p_clear); }
	// Makes the frame's writes, each band on its thread, and returns when all are made.
	void endFrame();

	void drawTexture(Texture &p_texture, const Rect &p_source, const Rect &p_local, const Affine &p_world,
			Color4B p_tint) override {
		context_.drawTexture(p_texture, p_source, p_local, p_world, p_tint);
	}
	void drawBatch(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount) override {
		context_.drawBatch(p_texture, p_vertices, p_quadCount);
	}
	void fillView(Color4B p_color) override { context_.fillView(p_color); }
	void fillRect(const Rect &p_local, const Affine &p_world, Color4B p_color) override {
		context_.fillRect(p_local, p_world, p_color);
	}
	Rect viewRect() const override { return context_.viewRect(); }
	void setClip(const Rect &p_clip) override { context_.setClip(p_clip); }
	void clearClip() override { context_.clearClip(); }
	Rect clipRect() const override { return context_.clipRect(); }
	// The frame's writes are made after the draws, on the bands: preparing leaves them the time
	// the last frame's took.
	bool beginPreparing(double p_seconds) override;
	bool mayMake() const override { return context_.mayMake(); }
	bool endPreparing() override { return context_.endPreparing(); }

	// The frame's writes at its end, and the large copies the context makes as draws come.
	void run(Work p_work, void *p_context, int p_top, int p_bottom) override;

private:
	struct Task {
		Work work = nullptr;
		void *context = nullptr;
		int top = 0;
		int bottom = 0;
		int strips = 1;
	};

	PixmanRenderContext context_;
	int bands_ = 1;
	double lastWritesSeconds_ = 0;
#ifndef __EMSCRIPTEN__
	// Does strips of p_task until none is left.
	void takeStrips(const Task &p_task);
	void work();
	std::vector<std::thread> workers_;
	std::mutex mutex_;
	std::condition_variable start_;
	std::condition_variable finished_;
	Task task_;
	std::atomic<int> nextStrip_{0};
	uint64_t tasks_ = 0;
	int running_ = 0;
	bool stopping_ = false;
#endif
};

} // namespace engine::backend
