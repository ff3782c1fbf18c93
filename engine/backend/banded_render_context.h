// BandedRenderContext: the software renderer on more than one core. A frame's draws are kept as
// they come and played at its end by one PixmanRenderContext a horizontal band of the frame,
// each band on a thread of its own (the first on the caller's). Every band's context is given
// every draw and decides each as for the whole frame (which copies to make, which to keep),
// writing only its own rows, so the pixels are exactly those of one context drawing the frame
// alone; each keeps its own copies, so no picture is shared between threads. With one band it
// is that one context, drawing as the calls come, and no thread is started: the browser build
// has no threads and always has one band. Steady frames allocate nothing. Backend only; its
// calls come from one thread.
#pragma once

#include "pixman_render_context.h"

#include <memory>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace engine::backend {

class BandedRenderContext : public RenderContext {
public:
	// p_bands at least 1 (fewer without threads).
	explicit BandedRenderContext(int p_bands);
	~BandedRenderContext() override;
	BandedRenderContext(const BandedRenderContext &) = delete;
	BandedRenderContext &operator=(const BandedRenderContext &) = delete;

	// The bands for this process: two where it may run on two cores or more, else one.
	static int bandsForThisMachine();
	int bands() const { return int(bands_.size()); }

	// As PixmanRenderContext's.
	bool setTarget(SDL_Surface *p_surface);
	SDL_Surface *target() const { return bands_[0]->target(); }
	bool drawsInto(const SDL_Surface *p_surface) const { return bands_[0]->drawsInto(p_surface); }
	void beginFrame(Color4B p_clear);
	// Plays the frame's draws, each band on its thread, and returns when all are drawn.
	void endFrame();

	void drawTexture(Texture &p_texture, const Rect &p_source, const Rect &p_local, const Affine &p_world,
			Color4B p_tint) override;
	void drawBatch(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount) override;
	void fillView(Color4B p_color) override;
	void fillRect(const Rect &p_local, const Affine &p_world, Color4B p_color) override;
	Rect viewRect() const override { return bands_[0]->viewRect(); }
	void setClip(const Rect &p_clip) override;
	void clearClip() override;
	Rect clipRect() const override { return bands_[0]->clipRect(); }

private:
	struct Draw {
		enum class Kind : uint8_t { Texture, Batch, FillView, FillRect, SetClip, ClearClip };
		Kind kind;
		Texture *texture;
		Rect source;
		Rect local;
		Affine world;
		Color4B color;
		size_t firstVertex;
		int quads;
	};
	bool banded() const { return bands_.size() > 1; }
	void play(size_t p_band);

	std::vector<std::unique_ptr<PixmanRenderContext>> bands_;
	std::vector<Draw> draws_;
	std::vector<BatchVertex> vertices_;
	Color4B clear_{0, 0, 0, 255};
#ifndef __EMSCRIPTEN__
	void work(size_t p_band);
	std::vector<std::thread> workers_;
	std::mutex mutex_;
	std::condition_variable start_;
	std::condition_variable finished_;
	uint64_t frame_ = 0;
	size_t playing_ = 0;
	bool stopping_ = false;
#endif
};

} // namespace engine::backend
