/*
 * Draws pictures in memory, through either the Pixman context or SDL's software renderer, into an
 * ARGB8888 surface that rows are then read from. create makes the surface and hands it to a
 * canvas, which owns it from then on; start must succeed before the first beginFrame. Pixels are
 * to be read after endFrame.
 */
#include "engine/offscreen_canvas.h"

#include "pixman_render_context.h"
#include "sdl_render_context.h"

namespace engine {
namespace {

SDL_Surface *newPicture(int p_width, int p_height) {
	if (p_width <= 0 || p_height <= 0) {
		return nullptr;
	}
	return SDL_CreateRGBSurfaceWithFormat(0, p_width, p_height, 32, SDL_PIXELFORMAT_ARGB8888);
}

class SurfaceCanvas : public OffscreenCanvas {
public:
	explicit SurfaceCanvas(SDL_Surface *p_surface) : surface_(p_surface) {}
	~SurfaceCanvas() override { SDL_FreeSurface(surface_); }
	int width() const override { return surface_->w; }
	int height() const override { return surface_->h; }
	const uint32_t *row(int p_y) const override {
		// The pitch is in bytes and may be more than four times the width, so the step is taken on
		// a byte pointer.
		return reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(surface_->pixels) + p_y * surface_->pitch);
	}

protected:
	SDL_Surface *surface_;
};

class SoftwareCanvas : public SurfaceCanvas {
public:
	using SurfaceCanvas::SurfaceCanvas;
	bool start() { return context_.setTarget(surface_); }
	RenderContext &beginFrame(Color4B p_clear) override {
		context_.beginFrame(p_clear);
		return context_;
	}
	void endFrame() override { context_.endFrame(); }
	size_t cachedCopies() const override { return context_.pictures().size(); }

private:
	backend::PixmanRenderContext context_;
};

class SdlSoftwareCanvas : public SurfaceCanvas {
public:
	using SurfaceCanvas::SurfaceCanvas;
	// The textures and the context go while their renderer still lives, and the base class frees
	// the surface last, since the renderer draws into it. After a failed start renderer_ is null
	// and only the surface is left to free.
	~SdlSoftwareCanvas() override {
		if (renderer_) {
			backend::releaseDeviceTextures(renderer_);
			context_.reset();
			SDL_DestroyRenderer(renderer_);
		}
	}
	bool start() {
		renderer_ = SDL_CreateSoftwareRenderer(surface_);
		if (!renderer_) {
			return false;
		}
		context_ = std::make_unique<backend::SdlRenderContext>(renderer_);
		return true;
	}
	RenderContext &beginFrame(Color4B p_clear) override {
		context_->beginFrame(p_clear);
		return *context_;
	}
	// SDL queues draws; the flush carries them out, so that row sees them.
	void endFrame() override { SDL_RenderFlush(renderer_); }
	size_t cachedCopies() const override { return context_->cachedCopies(); }

private:
	SDL_Renderer *renderer_ = nullptr;
	std::unique_ptr<backend::SdlRenderContext> context_;
};

} // namespace

std::unique_ptr<OffscreenCanvas> OffscreenCanvas::create(int p_width, int p_height, Renderer p_renderer) {
	SDL_Surface *surface = newPicture(p_width, p_height);
	if (!surface) {
		return nullptr;
	}
	if (p_renderer == Renderer::Software) {
		auto canvas = std::make_unique<SoftwareCanvas>(surface);
		// When start fails, the canvas is destroyed on return and frees the surface with it.
		return canvas->start() ? std::move(canvas) : nullptr;
	}
	auto canvas = std::make_unique<SdlSoftwareCanvas>(surface);
	return canvas->start() ? std::move(canvas) : nullptr;
}

void OffscreenCanvas::readPixels(std::vector<Color4B> &r_pixels) const {
	r_pixels.resize(size_t(width()) * size_t(height()));
	for (int y = 0; y < height(); ++y) {
		const uint32_t *pixels = row(y);
		for (int x = 0; x < width(); ++x) {
			const uint32_t p = pixels[x];
			// Channels are split as they stand, with no division by alpha: 0x80402010 gives red
			// 0x40, green 0x20, blue 0x10 and alpha 0x80.
			r_pixels[size_t(y) * size_t(width()) + size_t(x)] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
		}
	}
}

} // namespace engine
