#include "banded_render_context.h"

#include "engine/log.h"

#include <algorithm>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace engine::backend {

namespace {
// More bands would each keep copies of the same pictures for little more speed.
constexpr int kMostBands = 2;
} // namespace

int BandedRenderContext::bandsForThisMachine() {
#ifdef __EMSCRIPTEN__
	return 1;
#else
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
#ifdef __EMSCRIPTEN__
	p_bands = 1;
#endif
	p_bands = std::max(1, p_bands);
	for (int i = 0; i < p_bands; ++i) {
		bands_.push_back(std::make_unique<PixmanRenderContext>());
	}
	if (!banded()) {
		return;
	}
	// Room for a busy frame's draws; more is made once if a frame needs it.
	draws_.reserve(4096);
	vertices_.reserve(4 * 4096);
#ifndef __EMSCRIPTEN__
	// A thread that cannot be made (a process limit, no memory for its stack) takes its band
	// with it: the bands are as many as the threads there are.
	try {
		workers_.reserve(bands_.size() - 1);
		for (size_t band = 1; band < bands_.size(); ++band) {
			workers_.emplace_back([this, band] { work(band); });
		}
	} catch (const std::exception &failure) {
		log::debug("software", "drawing in ", workers_.size() + 1, " of ", bands_.size(), " bands (", failure.what(), ")");
		bands_.resize(workers_.size() + 1);
	}
#endif
}

BandedRenderContext::~BandedRenderContext() {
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

bool BandedRenderContext::setTarget(SDL_Surface *p_surface) {
	bool ok = true;
	for (auto &band : bands_) {
		ok = band->setTarget(p_surface) && ok;
	}
	if (ok && banded()) {
		// Bands of whole rows, as equal as they can be.
		const int height = p_surface->h, count = int(bands_.size());
		for (int i = 0; i < count; ++i) {
			bands_[size_t(i)]->setBand(height * i / count, height * (i + 1) / count);
		}
	}
	return ok;
}

void BandedRenderContext::beginFrame(Color4B p_clear) {
	if (!banded()) {
		bands_[0]->beginFrame(p_clear);
		return;
	}
	clear_ = p_clear;
	draws_.clear();
	vertices_.clear();
	// The first band answers what the clip is while the frame is being kept.
	bands_[0]->clearClip();
}

void BandedRenderContext::endFrame() {
	if (!banded()) {
		bands_[0]->endFrame();
		return;
	}
#ifndef __EMSCRIPTEN__
	{
		std::lock_guard<std::mutex> lock(mutex_);
		playing_ = bands_.size() - 1;
		++frame_;
	}
	start_.notify_all();
	play(0);
	std::unique_lock<std::mutex> lock(mutex_);
	finished_.wait(lock, [&] { return playing_ == 0; });
#endif
}

#ifndef __EMSCRIPTEN__
void BandedRenderContext::work(size_t p_band) {
	uint64_t played = 0;
	for (;;) {
		{
			std::unique_lock<std::mutex> lock(mutex_);
			start_.wait(lock, [&] { return stopping_ || frame_ != played; });
			if (stopping_) {
				return;
			}
			played = frame_;
		}
		play(p_band);
		std::lock_guard<std::mutex> lock(mutex_);
		if (--playing_ == 0) {
			finished_.notify_one();
		}
	}
}
#endif

void BandedRenderContext::play(size_t p_band) {
	PixmanRenderContext &context = *bands_[p_band];
	context.beginFrame(clear_);
	for (const Draw &draw : draws_) {
		switch (draw.kind) {
			case Draw::Kind::Texture:
				context.drawTexture(*draw.texture, draw.source, draw.local, draw.world, draw.color);
				break;
			case Draw::Kind::Batch:
				context.drawBatch(*draw.texture, vertices_.data() + draw.firstVertex, draw.quads);
				break;
			case Draw::Kind::FillView:
				context.fillView(draw.color);
				break;
			case Draw::Kind::FillRect:
				context.fillRect(draw.local, draw.world, draw.color);
				break;
			case Draw::Kind::SetClip:
				context.setClip(draw.local);
				break;
			case Draw::Kind::ClearClip:
				context.clearClip();
				break;
		}
	}
	context.endFrame();
}

void BandedRenderContext::drawTexture(Texture &p_texture, const Rect &p_source, const Rect &p_local, const Affine &p_world,
		Color4B p_tint) {
	if (!banded()) {
		bands_[0]->drawTexture(p_texture, p_source, p_local, p_world, p_tint);
		return;
	}
	draws_.push_back({Draw::Kind::Texture, &p_texture, p_source, p_local, p_world, p_tint, 0, 0});
}

void BandedRenderContext::drawBatch(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount) {
	if (!banded()) {
		bands_[0]->drawBatch(p_texture, p_vertices, p_quadCount);
		return;
	}
	if (p_quadCount <= 0) {
		return;
	}
	draws_.push_back({Draw::Kind::Batch, &p_texture, {}, {}, {}, {}, vertices_.size(), p_quadCount});
	vertices_.insert(vertices_.end(), p_vertices, p_vertices + 4 * size_t(p_quadCount));
}

void BandedRenderContext::fillView(Color4B p_color) {
	if (!banded()) {
		bands_[0]->fillView(p_color);
		return;
	}
	draws_.push_back({Draw::Kind::FillView, nullptr, {}, {}, {}, p_color, 0, 0});
}

void BandedRenderContext::fillRect(const Rect &p_local, const Affine &p_world, Color4B p_color) {
	if (!banded()) {
		bands_[0]->fillRect(p_local, p_world, p_color);
		return;
	}
	draws_.push_back({Draw::Kind::FillRect, nullptr, {}, p_local, p_world, p_color, 0, 0});
}

void BandedRenderContext::setClip(const Rect &p_clip) {
	bands_[0]->setClip(p_clip);
	if (banded()) {
		draws_.push_back({Draw::Kind::SetClip, nullptr, {}, p_clip, {}, {}, 0, 0});
	}
}

void BandedRenderContext::clearClip() {
	bands_[0]->clearClip();
	if (banded()) {
		draws_.push_back({Draw::Kind::ClearClip, nullptr, {}, {}, {}, {}, 0, 0});
	}
}

} // namespace engine::backend
