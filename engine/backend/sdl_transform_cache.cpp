/*
 * Resamples a picture once through a linear map and a tint, keeps the result as an SDL texture and
 * hands it back whenever the same request returns. A lookup either hits a stored copy, is noted as
 * a sighting and answered with null, or builds the copy and evicts the least recently used ones to
 * stay in budget. The frame counter, advanced once a frame, decides both whether a request counts
 * as repeated and when a copy is stale. The byte total has to match the stored copies, so whatever
 * drops one also adjusts it.
 */
#include "sdl_transform_cache.h"

#include "engine/texture.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <vector>

namespace engine::backend {
namespace {

constexpr size_t kBudgetBytes = size_t(96) << 20;
constexpr uint64_t kUnusedFrames = 180;
// The largest copy, 4096 x 4096 at 4 bytes a pixel, takes 64 MiB and so fits the budget of 96 MiB
// by itself.
constexpr int kMaxSide = 4096;

struct Premultiplied {
	float r, g, b, a;
};

// Colours come out as 0 to 255 times alpha, alpha itself as 0 to 1. Coordinates are not checked
// here; make clamps them first.
Premultiplied texel(const SDL_Surface *p_surface, int p_x, int p_y) {
	const uint32_t pixel =
			*reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(p_surface->pixels) + p_y * p_surface->pitch + p_x * 4);
	const float a = float(pixel >> 24) / 255.0f;
	return {float((pixel >> 16) & 0xFF) * a, float((pixel >> 8) & 0xFF) * a, float(pixel & 0xFF) * a, a};
}

} // namespace

// SDL_DestroyRenderer frees the renderer's textures itself, so the cache has to be cleared or
// destroyed while its renderer still lives.
TransformCache::~TransformCache() { clear(); }

void TransformCache::clear() {
	for (auto &entry : copies_) {
		if (entry.second.texture) {
			SDL_DestroyTexture(entry.second.texture);
		}
	}
	copies_.clear();
	sightings_.clear();
	bytes_ = 0;
}

const TransformCache::Copy *TransformCache::find(SDL_Renderer *p_renderer, Texture &p_texture, const Rect &p_source,
		float p_m00, float p_m01, float p_m10, float p_m11, Color4B p_tint, bool p_immediate) {
	const float map[4] = {p_m00, p_m01, p_m10, p_m11};
	// The renderer is not part of the key, so one cache must serve a single renderer.
	const Key key = CopyKey::of(p_texture.getId(), p_source, map,
			(uint32_t(p_tint.r) << 24) | (uint32_t(p_tint.g) << 16) | (uint32_t(p_tint.b) << 8) | p_tint.a);
	if (auto found = copies_.find(key); found != copies_.end()) {
		found->second.lastUsed = frame_;
		return &found->second;
	}
	if (!p_immediate) {
		// A request noted on frame 10 gets its copy on frame 11. Repeated within frame 10 it still
		// gets null, and on frame 12 the gap makes it a first sighting again.
		auto [sighting, isNew] = sightings_.try_emplace(key, frame_);
		if (isNew || sighting->second + 1 < frame_) {
			sighting->second = frame_;
			return nullptr;
		}
		if (sighting->second == frame_) {
			return nullptr;
		}
		sightings_.erase(sighting);
	}
	Copy copy = make(p_renderer, p_texture, p_source, map, p_tint);
	if (!copy.texture) {
		return nullptr;
	}
	copy.lastUsed = frame_;
	// The new copy is counted before it is stored, so the loop makes room for it but cannot evict
	// it. The pointer returned below holds until that copy is erased, which a later find, endFrame
	// or clear may do.
	bytes_ += copy.bytes;
	while (bytes_ > kBudgetBytes && !copies_.empty()) {
		evictOldest();
	}
	auto [entry, inserted] = copies_.emplace(key, copy);
	(void)inserted;
	return &entry->second;
}

// Needs a non-empty cache, which the loop in find checks before each call.
void TransformCache::evictOldest() {
	auto oldest = copies_.begin();
	for (auto entry = copies_.begin(); entry != copies_.end(); ++entry) {
		if (entry->second.lastUsed < oldest->second.lastUsed) {
			oldest = entry;
		}
	}
	bytes_ -= oldest->second.bytes;
	SDL_DestroyTexture(oldest->second.texture);
	copies_.erase(oldest);
}

void TransformCache::endFrame() {
	++frame_;
	// Sweeping on every 60th frame means a copy goes 181 to 240 frames after its last use.
	if (frame_ % 60 != 0) {
		return;
	}
	for (auto entry = copies_.begin(); entry != copies_.end();) {
		if (entry->second.lastUsed + kUnusedFrames < frame_) {
			bytes_ -= entry->second.bytes;
			SDL_DestroyTexture(entry->second.texture);
			entry = copies_.erase(entry);
		} else {
			++entry;
		}
	}
	std::erase_if(sightings_, [this](const auto &p_entry) { return p_entry.second + 2 < frame_; });
}

TransformCache::Copy TransformCache::make(SDL_Renderer *p_renderer, Texture &p_texture, const Rect &p_source,
		const float p_map[4], Color4B p_tint) {
	Copy copy;
	bool owned = false;
	SDL_Surface *straight = p_texture.image() ? straightSurface(*p_texture.image(), owned) : nullptr;
	// SDL's renderer reads straight alpha; a premultiplied picture is read from a straight copy.
	const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface *)> held(owned ? straight : nullptr, SDL_FreeSurface);
	const SDL_Surface *surface = straight;
	if (!surface || p_source.size.width <= 0 || p_source.size.height <= 0) {
		return copy;
	}
	// Where the corners of the source rectangle land, relative to its top-left corner.
	const float m00 = p_map[0], m01 = p_map[1], m10 = p_map[2], m11 = p_map[3];
	const float w = p_source.size.width, h = p_source.size.height;
	// For a 10 x 4 source and the map (0, -1, 1, 0), xs spans -4 to 0 and ys 0 to 10: the copy is
	// 4 x 10 and its offset is (-4, 0).
	const float xs[4] = {0, m00 * w, m01 * h, m00 * w + m01 * h};
	const float ys[4] = {0, m10 * w, m11 * h, m10 * w + m11 * h};
	const float minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
	const float minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
	const float determinant = m00 * m11 - m01 * m10;
	// The small allowance keeps float error from adding a column: 20.0004 still gives 20.
	const int width = int(std::ceil(maxX - minX - 1e-3f));
	const int height = int(std::ceil(maxY - minY - 1e-3f));
	if (determinant == 0 || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
		return copy;
	}
	const float i00 = m11 / determinant, i01 = -m01 / determinant, i10 = -m10 / determinant, i11 = m00 / determinant;
	// How many output pixels one source pixel spans, for a one-pixel soft edge.
	const float spanU = std::sqrt(m00 * m00 + m10 * m10);
	const float spanV = std::sqrt(m01 * m01 + m11 * m11);

	SDL_Surface *target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
	if (!target) {
		return copy;
	}
	const int x0 = int(std::floor(p_source.origin.x));
	const int y0 = int(std::floor(p_source.origin.y));
	const int x1 = std::min(surface->w - 1, int(std::ceil(p_source.origin.x + w)) - 1);
	const int y1 = std::min(surface->h - 1, int(std::ceil(p_source.origin.y + h)) - 1);
	bool opaque = true;
	const float tintR = float(p_tint.r) / 255.0f, tintG = float(p_tint.g) / 255.0f, tintB = float(p_tint.b) / 255.0f;
	const float tintA = float(p_tint.a) / 255.0f;
	for (int py = 0; py < height; ++py) {
		auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(target->pixels) + py * target->pitch);
		for (int px = 0; px < width; ++px) {
			const float ox = float(px) + 0.5f + minX;
			const float oy = float(py) + 0.5f + minY;
			const float u = i00 * ox + i01 * oy;
			const float v = i10 * ox + i11 * oy;
			// Distance in output pixels from the pixel's centre to the nearest edge, negative
			// outside. A centre half a pixel inside is fully covered, one on the edge half
			// covered, so an unrotated copy with whole-pixel sides keeps hard edges.
			const float edge = std::min(std::min(u * spanU, (w - u) * spanU), std::min(v * spanV, (h - v) * spanV));
			const float coverage = std::clamp(edge + 0.5f, 0.0f, 1.0f);
			if (coverage <= 0) {
				row[px] = 0;
				opaque = false;
				continue;
			}
			// Bilinear, clamped to the source rectangle, in premultiplied colour.
			const float su = std::clamp(p_source.origin.x + u - 0.5f, float(x0), float(x1));
			const float sv = std::clamp(p_source.origin.y + v - 0.5f, float(y0), float(y1));
			const int tx = int(su), ty = int(sv);
			const int tx2 = std::min(tx + 1, x1), ty2 = std::min(ty + 1, y1);
			const float fx = su - float(tx), fy = sv - float(ty);
			const Premultiplied p00 = texel(surface, tx, ty), p10 = texel(surface, tx2, ty);
			const Premultiplied p01 = texel(surface, tx, ty2), p11 = texel(surface, tx2, ty2);
			auto mix = [&](float Premultiplied::*p_channel) {
				const float top = p00.*p_channel + (p10.*p_channel - p00.*p_channel) * fx;
				const float bottom = p01.*p_channel + (p11.*p_channel - p01.*p_channel) * fx;
				return top + (bottom - top) * fy;
			};
			const float sourceAlpha = mix(&Premultiplied::a);
			const float a = sourceAlpha * coverage * tintA;
			if (a <= 0) {
				row[px] = 0;
				opaque = false;
				continue;
			}
			// Alpha above zero was checked first, so this cannot divide by zero. Halfway between
			// opaque red and a clear pixel the mix is 127.5 at alpha 0.5, which gives back red 255
			// rather than a darkened edge.
			const float unpremultiply = 1.0f / sourceAlpha;
			auto channel = [&](float Premultiplied::*p_channel, float p_tintChannel) {
				return uint32_t(std::clamp(std::lround(mix(p_channel) * unpremultiply * p_tintChannel), 0L, 255L));
			};
			const uint32_t alpha = uint32_t(std::clamp(std::lround(a * 255.0f), 0L, 255L));
			opaque = opaque && alpha == 255;
			row[px] = (alpha << 24) | (channel(&Premultiplied::r, tintR) << 16) | (channel(&Premultiplied::g, tintG) << 8) |
					channel(&Premultiplied::b, tintB);
		}
	}
	copy.texture = SDL_CreateTexture(p_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
	if (copy.texture) {
		SDL_UpdateTexture(copy.texture, nullptr, target->pixels, target->pitch);
	}
	SDL_FreeSurface(target);

	if (!copy.texture) {
		return copy;
	}
	copy.opaque = opaque;
	SDL_SetTextureBlendMode(copy.texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
	copy.width = width;
	copy.height = height;
	copy.offsetX = minX;
	copy.offsetY = minY;
	copy.bytes = size_t(width) * size_t(height) * 4;
	return copy;
}

} // namespace engine::backend
