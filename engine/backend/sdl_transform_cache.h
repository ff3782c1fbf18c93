// TransformCache: pre-transformed copies of pictures for SDL's software renderer. Scaling or
// turning a picture there costs a resampling pass (and a scratch surface) on every draw; a
// picture drawn the same way frame after frame is resampled once instead and then blitted
// 1:1, which is several times faster. A transform becomes a copy only once it has been seen
// on two frames running, so a growing pop-up does not fill the cache on its way. Copies
// unused for a few seconds, or beyond the memory budget, are dropped. Backend only.
#pragma once

#include "copy_key.h"
#include "engine/math.h"
#include "sdl_types.h"

#include <cstdint>
#include <unordered_map>

namespace engine {
class Texture;
}

namespace engine::backend {

class TransformCache {
public:
	struct Copy {
		SDL_Texture *texture = nullptr;
		int width = 0;
		int height = 0;
		// Top-left of the copy relative to where the source rectangle's top-left corner lands
		// (screen pixels, y down).
		float offsetX = 0;
		float offsetY = 0;
		bool opaque = false;
		uint64_t lastUsed = 0;
		size_t bytes = 0;
	};

	~TransformCache();

	// The copy of p_source (picture pixels) of p_texture under the screen-space linear map
	// (y down) that takes source pixels to screen pixels; null when it is not (yet) worth
	// making. p_immediate makes it on first sight (quantised particle transforms recur).
	// The tint is baked into the copy: SDL's software blits with colour or alpha modulation are
	// several times slower than plain alpha blending.
	const Copy *find(SDL_Renderer *p_renderer, Texture &p_texture, const Rect &p_source, float p_m00, float p_m01,
			float p_m10, float p_m11, Color4B p_tint, bool p_immediate);
	// Drops copies unused for a while; call once a frame.
	void endFrame();
	void clear();
	size_t bytes() const { return bytes_; }
	size_t size() const { return copies_.size(); }

private:
	using Key = CopyKey;
	using KeyHash = CopyKeyHash;
	Copy make(SDL_Renderer *p_renderer, Texture &p_texture, const Rect &p_source, const float p_map[4], Color4B p_tint);
	void evictOldest();

	std::unordered_map<Key, Copy, KeyHash> copies_;
	std::unordered_map<Key, uint64_t, KeyHash> sightings_;
	uint64_t frame_ = 1;
	size_t bytes_ = 0;
};

} // namespace engine::backend
