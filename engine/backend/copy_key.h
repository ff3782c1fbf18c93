// What a cached copy of a picture copies, for both software renderers' caches: a texture's
// source rectangle (picture pixels, to a sixteenth) under a linear map (screen pixels per
// source pixel, y down, to 1/65536), with a tint packed by the cache. Draws that agree to
// those steps share one copy. Backend only.
#pragma once

#include "engine/math.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine::backend {

struct CopyKey {
	uint64_t texture = 0;
	int32_t source[4]{};
	// Wide: a backdrop's sliver stretched over a margin maps one source pixel to tens of
	// thousands of screen pixels.
	int64_t map[4]{};
	uint32_t tint = 0;
	bool operator==(const CopyKey &) const = default;

	static CopyKey of(uint64_t p_texture, const Rect &p_source, const float p_map[4], uint32_t p_tint) {
		CopyKey key;
		key.texture = p_texture;
		key.source[0] = quantise(p_source.origin.x, 16);
		key.source[1] = quantise(p_source.origin.y, 16);
		key.source[2] = quantise(p_source.size.width, 16);
		key.source[3] = quantise(p_source.size.height, 16);
		for (int i = 0; i < 4; ++i) {
			key.map[i] = std::llround(double(p_map[i]) * 65536.0);
		}
		key.tint = p_tint;
		return key;
	}

private:
	static int32_t quantise(float p_value, float p_steps) { return int32_t(std::lround(double(p_value) * double(p_steps))); }
};

struct CopyKeyHash {
	size_t operator()(const CopyKey &p_key) const {
		size_t hash = std::hash<uint64_t>()(p_key.texture);
		for (int32_t value : p_key.source) hash = hash * 1000003u ^ size_t(uint32_t(value));
		for (int64_t value : p_key.map) hash = hash * 1000003u ^ size_t(uint64_t(value));
		return hash * 1000003u ^ p_key.tint;
	}
};

} // namespace engine::backend
