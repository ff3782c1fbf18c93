// OffscreenCanvas: a picture in memory that frames are drawn into, by the game's software
// renderer or, for comparison, by SDL's own software renderer (textures on SDL's software
// device, as a window without a GPU drew before). Tests match the two; benchmarks time them
// side by side on the same recorded draws. Pixels are 32-bit 0xAARRGGBB, rows from the top.
// A canvas lives no longer than the platform's SDL; main thread only.
#pragma once

#include "engine/math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class RenderContext;

class OffscreenCanvas {
public:
	enum class Renderer { Software, SdlSoftware };

	// Null when the picture or its renderer cannot be made.
	static std::unique_ptr<OffscreenCanvas> create(int p_width, int p_height, Renderer p_renderer);
	virtual ~OffscreenCanvas() = default;

	// One frame: beginFrame clears to p_clear (the software renderer skips that when the first
	// draw covers the frame opaquely), the caller draws through the context, endFrame finishes.
	virtual RenderContext &beginFrame(Color4B p_clear) = 0;
	virtual void endFrame() = 0;

	virtual int width() const = 0;
	virtual int height() const = 0;
	// Row p_y (0 at the top) of the last frame drawn; valid until the next beginFrame.
	virtual const uint32_t *row(int p_y) const = 0;
	void readPixels(std::vector<Color4B> &r_pixels) const;
	// How many pre-transformed copies of pictures the renderer keeps now.
	virtual size_t cachedCopies() const = 0;
};

} // namespace engine
