#include "pixman_render_context.h"

#include "engine/texture.h"
#include "pixel_arithmetic.h"
#include "software_resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine::backend {
namespace {

constexpr float kEpsilon = 1e-4f;

// Whole pixels as SDL's software renderer takes them from a float rectangle: cut toward zero.
// Whether a map (screen pixels per source pixel, y down) keeps a picture's edges upright: a
// scale, a mirror or a quarter turn, which land a picture on whole rows and columns.
bool axisAligned(const float p_map[4]) {
	return (std::fabs(p_map[1]) < kEpsilon && std::fabs(p_map[2]) < kEpsilon) || (std::fabs(p_map[0]) < kEpsilon && std::fabs(p_map[3]) < kEpsilon);
}

int cut(float p_value) { return int(std::clamp(p_value, -1e6f, 1e6f)); }
int nearest(float p_value) { return int(std::lround(std::clamp(p_value, -1e6f, 1e6f))); }

uint32_t premultiplied(Color4B p_color) {
	auto scale = [&](uint8_t p_channel) { return (uint32_t(p_channel) * p_color.a + 127) / 255; };
	return (uint32_t(p_color.a) << 24) | (scale(p_color.r) << 16) | (scale(p_color.g) << 8) | scale(p_color.b);
}

// p_color with p_tint multiplied in, as SDL's colour modulation does.
Color4B tinted(Color4B p_color, Color3B p_tint) {
	auto channel = [](uint8_t p_value, uint8_t p_by) { return uint8_t((uint32_t(p_value) * p_by + 127) / 255); };
	return {channel(p_color.r, p_tint.r), channel(p_color.g, p_tint.g), channel(p_color.b, p_tint.b), p_color.a};
}

// A premultiplied pixel at p_opacity.
uint32_t withOpacity(uint32_t p_pixel, uint8_t p_opacity) {
	if (p_opacity == 255) {
		return p_pixel;
	}
	uint32_t out = 0;
	for (int shift = 0; shift < 32; shift += 8) {
		out |= (((p_pixel >> shift) & 0xFF) * p_opacity + 127) / 255 << shift;
	}
	return out;
}

// The box that a source of p_width × p_height lands in under p_map (screen pixels per source
// pixel, y down), relative to where its top-left corner lands: {minX, minY, maxX, maxY}.
std::array<float, 4> landing(const float p_map[4], float p_width, float p_height) {
	const float xs[4] = {0, p_map[0] * p_width, p_map[1] * p_height, p_map[0] * p_width + p_map[1] * p_height};
	const float ys[4] = {0, p_map[2] * p_width, p_map[3] * p_height, p_map[2] * p_width + p_map[3] * p_height};
	return {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4)};
}

// The whole pixels of p_source within a p_width × p_height picture drawn 1:1: left, top, width
// and height (the last two below 1 when nothing is left).
std::array<int, 4> oneToOnePart(const Rect &p_source, int p_width, int p_height) {
	const int sx = std::clamp(int(std::floor(p_source.origin.x)), 0, p_width);
	const int sy = std::clamp(int(std::floor(p_source.origin.y)), 0, p_height);
	return {sx, sy, std::min(int(std::lround(p_source.size.width)), p_width - sx),
			std::min(int(std::lround(p_source.size.height)), p_height - sy)};
}

PixelBox intersection(PixelBox p_a, PixelBox p_b) {
	return {std::max(p_a.x0, p_b.x0), std::max(p_a.y0, p_b.y0), std::min(p_a.x1, p_b.x1), std::min(p_a.y1, p_b.y1)};
}

// Text drawn at a fraction of its size is drawn from its colours at up to this many halvings.
constexpr int kTextLevels = 3;
// Copies of mostly flat pictures this large (in pixels) are not made.
constexpr size_t kLargestFlatCopy = size_t(1) << 19;
// Turned copies up to this many pixels are kept as their rows' visible pixels (a limb's, a
// head's, a lemon's: the most of the copies, turned at every degree); larger ones whole, so
// that the whole one made first needs no more room than this.
constexpr size_t kLargestPackedCopy = size_t(1) << 18;
// Beyond its first, a frame makes copies of at most this share of its pixels (or this many).
constexpr size_t kCopiedShare = 16;
constexpr size_t kLeastCopiedPerFrame = size_t(1) << 18;
// Writes a frame may keep with their masks left in the coverage picture; beyond, masks are copied.
constexpr size_t kMasksLeftInCoverage = 256;

bool isOpaque(const uint32_t *p_pixels, size_t p_count) {
	for (size_t i = 0; i < p_count; ++i) {
		if ((p_pixels[i] >> 24) != 0xFF) {
			return false;
		}
	}
	return true;
}

// A convex quad as at most three trapezoids between the heights of its corners.
int trapezoids(const Vec2 p_corners[4], pixman_trapezoid_t r_traps[3]) {
	float heights[4] = {p_corners[0].y, p_corners[1].y, p_corners[2].y, p_corners[3].y};
	std::sort(heights, heights + 4);
	auto point = [](Vec2 p_point) { return pixman_point_fixed_t{pixman_double_to_fixed(p_point.x), pixman_double_to_fixed(p_point.y)}; };
	int count = 0;
	for (int band = 0; band < 3; ++band) {
		const float top = heights[band], bottom = heights[band + 1];
		if (bottom - top < 1e-3f) {
			continue;
		}
		const float middle = (top + bottom) / 2;
		int found = 0;
		int edges[2] = {0, 0};
		float xs[2] = {0, 0};
		for (int k = 0; k < 4 && found < 2; ++k) {
			const Vec2 a = p_corners[k], b = p_corners[(k + 1) % 4];
			if (std::min(a.y, b.y) <= middle && middle <= std::max(a.y, b.y) && a.y != b.y) {
				edges[found] = k;
				xs[found] = a.x + (b.x - a.x) * (middle - a.y) / (b.y - a.y);
				++found;
			}
		}
		if (found < 2) {
			continue;
		}
		const int left = xs[0] <= xs[1] ? edges[0] : edges[1];
		const int right = left == edges[0] ? edges[1] : edges[0];
		pixman_trapezoid_t &trap = r_traps[count++];
		trap.top = pixman_double_to_fixed(top);
		trap.bottom = pixman_double_to_fixed(bottom);
		trap.left = {point(p_corners[left]), point(p_corners[(left + 1) % 4])};
		trap.right = {point(p_corners[right]), point(p_corners[(right + 1) % 4])};
	}
	return count;
}

} // namespace

// Whether most of a picture's pixels are the same as the pixel on their right (our art is
// drawn in flat colours), from every eighth row.
bool PixmanRenderContext::mostlyFlat(const Picture &p_picture) {
	if (p_picture.flatness < 0) {
		size_t same = 0, pairs = 0;
		for (int y = 0; y < p_picture.height; y += 8) {
			const uint32_t *row = p_picture.pixels + size_t(y) * size_t(p_picture.width);
			for (int x = 0; x + 1 < p_picture.width; ++x) {
				same += row[x] == row[x + 1];
			}
			pairs += size_t(std::max(0, p_picture.width - 1));
		}
		p_picture.flatness = pairs ? float(double(same) / double(pairs)) : 0.0f;
	}
	return p_picture.flatness >= 0.75f;
}

PixelBox PixmanRenderContext::opaqueMiddle(const Picture &p_picture) {
	if (!p_picture.opaqueMiddleFound && p_picture.runs) {
		p_picture.opaqueMiddleFound = true;
		// The middle row's opaque run, and the rows above and below it whose opaque runs hold it.
		const PixelRun *runs = p_picture.runs;
		const int middle = p_picture.height / 2;
		const int x0 = runs[middle].opaqueFirst, x1 = runs[middle].opaqueEnd;
		if (x0 < x1) {
			auto holds = [&](int p_y) { return runs[p_y].opaqueFirst <= x0 && runs[p_y].opaqueEnd >= x1; };
			int y0 = middle, y1 = middle + 1;
			while (y0 > 0 && holds(y0 - 1)) {
				--y0;
			}
			while (y1 < p_picture.height && holds(y1)) {
				++y1;
			}
			p_picture.opaqueMiddle = {x0, y0, x1, y1};
		}
	}
	return p_picture.opaqueMiddle;
}

size_t PixmanRenderContext::frameShare() const {
	return std::max(size_t(width_) * size_t(height_) / kCopiedShare, kLeastCopiedPerFrame);
}

PixmanRenderContext::PixmanRenderContext() = default;

PixmanRenderContext::~PixmanRenderContext() {
	pictures_.clear();
	if (coverage_) {
		pixman_image_unref(coverage_);
	}
}

bool PixmanRenderContext::canDrawInto(const SDL_Surface *p_surface) {
	return p_surface && p_surface->pixels && p_surface->pitch % 4 == 0 &&
			(p_surface->format->format == SDL_PIXELFORMAT_ARGB8888 || p_surface->format->format == SDL_PIXELFORMAT_RGB888);
}

bool PixmanRenderContext::setTarget(SDL_Surface *p_surface) {
	surface_ = nullptr;
	framePixels_ = nullptr;
	width_ = height_ = 0;
	if (!canDrawInto(p_surface)) {
		return false;
	}
	surface_ = p_surface;
	framePixels_ = p_surface->pixels;
	width_ = p_surface->w;
	height_ = p_surface->h;
	clip_ = {0, 0, width_, height_};
	pictures_.setFrameSize(width_, height_);
	return true;
}

Rect PixmanRenderContext::viewRect() const { return {{0, 0}, {float(width_), float(height_)}}; }

void PixmanRenderContext::setClip(const Rect &p_clip) {
	const int x0 = nearest(p_clip.origin.x), x1 = nearest(p_clip.origin.x + p_clip.size.width);
	const int bottom = nearest(p_clip.origin.y), top = nearest(p_clip.origin.y + p_clip.size.height);
	clip_ = intersection({x0, height_ - top, x1, height_ - bottom}, {0, 0, width_, height_});
	if (clip_.x0 > clip_.x1 || clip_.y0 > clip_.y1) {
		clip_ = {0, 0, 0, 0};
	}
}

void PixmanRenderContext::clearClip() { clip_ = {0, 0, width_, height_}; }

bool PixmanRenderContext::beginPreparing(double p_seconds) {
	if (!surface_) {
		return false;
	}
	preparing_ = true;
	unmade_ = false;
	deadline_ = std::chrono::steady_clock::now() +
			std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(p_seconds));
	return true;
}

bool PixmanRenderContext::mayMake() const {
	// Whoever hears no leaves something unmade.
	unmade_ = unmade_ || (preparing_ && std::chrono::steady_clock::now() >= deadline_);
	return !(preparing_ && unmade_);
}

bool PixmanRenderContext::endPreparing() {
	preparing_ = false;
	return !unmade_;
}

Rect PixmanRenderContext::clipRect() const {
	return {{float(clip_.x0), float(height_ - clip_.y1)}, {float(clip_.x1 - clip_.x0), float(clip_.y1 - clip_.y0)}};
}

void PixmanRenderContext::beginFrame(Color4B p_clear) {
	clear_ = p_clear;
	clearClip();
	pendingClears_ = 0;
	if (width_ > 0 && height_ > 0) {
		pendingClear_[pendingClears_++] = {0, 0, width_, height_};
	}
	clearedAny_ = false;
	drawCalls_ = 0;
	copiedThisFrame_ = 0;
}

void PixmanRenderContext::settleFrame() {
	while (pendingClears_ > 0) {
		fillClear(pendingClear_[--pendingClears_]);
	}
}

void PixmanRenderContext::endFrame() {
	settleFrame();
	pictures_.endFrame();
	writes_.clear();
	masks_.clear();
	masksInCoverage_.clear();
}

void PixmanRenderContext::keepWrites(bool p_keep) {
	keepWrites_ = p_keep;
	writes_.clear();
	masks_.clear();
	masksInCoverage_.clear();
	if (p_keep) {
		// Room for a busy frame's writes; more is made once if a frame needs it.
		writes_.reserve(4096);
		masksInCoverage_.reserve(kMasksLeftInCoverage);
	}
}

void PixmanRenderContext::writeFill(Box p_box, uint32_t p_pixel) {
	if (!keepWrites_) {
		backend::fillBox(frameBits(), p_box, p_pixel);
		return;
	}
	writes_.push_back({.kind = Write::Kind::Fill, .box = p_box, .pixel = p_pixel,
			.replaces = (p_pixel >> 24) == 0xFF ? p_box : Box{0, 0, 0, 0}});
}

void PixmanRenderContext::writeBlend(const BlitSource &p_source, int p_x, int p_y, int p_quarterTurns, Box p_clip, uint8_t p_opacity,
		bool p_replaces) {
	if (!keepWrites_) {
		blendOver(frameBits(), p_source, p_x, p_y, p_quarterTurns, p_clip, p_opacity);
		return;
	}
	writes_.push_back({.kind = Write::Kind::Blend, .box = p_clip, .picture = p_source, .x = p_x, .y = p_y,
			.quarterTurns = p_quarterTurns, .opacity = p_opacity, .replaces = p_replaces ? p_clip : Box{0, 0, 0, 0}});
}

// A kept write's coverage stays where it was rasterised, as the turned draws of a frame seldom
// overlap; a draw whose rasterising would reach it first moves it into masks_ (copying every
// mask cost a 3840x2160 pop-in frame 2 ms).
void PixmanRenderContext::keepMask(Write &r_write, const uint8_t *p_coverage, ptrdiff_t p_stride) {
	const auto *bytes = reinterpret_cast<const uint8_t *>(coverage_ ? pixman_image_get_data(coverage_) : nullptr);
	const size_t size = coverage_ ? size_t(coverageStride()) * size_t(coverageHeight_) : 0;
	if (bytes && p_coverage >= bytes && p_coverage < bytes + size && p_stride == coverageStride() &&
			masksInCoverage_.size() < masksInCoverage_.capacity()) {
		r_write.maskAt = Write::MaskAt::Coverage;
		r_write.mask = size_t(p_coverage - bytes);
		r_write.maskStride = p_stride;
		masksInCoverage_.push_back(writes_.size());
		return;
	}
	copyMask(r_write, p_coverage, p_stride);
}

void PixmanRenderContext::copyMask(Write &r_write, const uint8_t *p_rows, ptrdiff_t p_stride) {
	const size_t at = masks_.size(), width = size_t(r_write.box.x1 - r_write.box.x0);
	for (int y = r_write.box.y0; y < r_write.box.y1; ++y) {
		const uint8_t *row = p_rows + ptrdiff_t(y - r_write.box.y0) * p_stride;
		masks_.insert(masks_.end(), row, row + width);
	}
	r_write.maskAt = Write::MaskAt::Masks;
	r_write.mask = at;
	r_write.maskStride = ptrdiff_t(width);
}

void PixmanRenderContext::moveMasksOutOf(const Box *p_area) {
	for (size_t i = 0; i < masksInCoverage_.size();) {
		Write &write = writes_[masksInCoverage_[i]];
		const Box reach = p_area ? intersection(write.box, *p_area) : write.box;
		if (reach.x0 >= reach.x1 || reach.y0 >= reach.y1) {
			++i;
			continue;
		}
		copyMask(write, maskOf(write), write.maskStride);
		masksInCoverage_[i] = masksInCoverage_.back();
		masksInCoverage_.pop_back();
	}
}

const uint8_t *PixmanRenderContext::maskOf(const Write &p_write) const {
	if (p_write.maskAt == Write::MaskAt::Lasting) {
		return p_write.lastingMask;
	}
	if (p_write.maskAt == Write::MaskAt::Coverage) {
		return reinterpret_cast<const uint8_t *>(pixman_image_get_data(coverage_)) + p_write.mask;
	}
	return masks_.data() + p_write.mask;
}

void PixmanRenderContext::writeResample(const ResampleSource &p_source, Box p_box, const ResampleBlend &p_blend, Box p_replaces) {
	if (!keepWrites_) {
		resample(frameBits(), p_source, p_box, p_blend);
		return;
	}
	Write write{.kind = Write::Kind::Resample, .box = p_box, .resampled = p_source, .blend = p_blend,
			.replaces = p_blend.replace && !p_blend.coverage ? p_box : intersection(p_replaces, p_box)};
	if (p_blend.coverage) {
		keepMask(write, p_blend.coverage, p_blend.coverageStride);
		write.blend.coverage = nullptr;
	}
	writes_.push_back(write);
}

void PixmanRenderContext::writeCovered(Box p_box, uint32_t p_pixel, const uint8_t *p_coverage, ptrdiff_t p_stride,
		bool p_lasting) {
	if (!keepWrites_) {
		fillCovered(frameBits(), p_box, p_pixel, p_coverage, p_stride);
		return;
	}
	Write write{.kind = Write::Kind::Covered, .box = p_box, .pixel = p_pixel};
	if (p_lasting) {
		write.maskAt = Write::MaskAt::Lasting;
		write.lastingMask = p_coverage;
		write.maskStride = p_stride;
	} else {
		keepMask(write, p_coverage, p_stride);
	}
	writes_.push_back(write);
}

namespace {

int64_t areaOf(PixelBox p_box) { return p_box.x0 < p_box.x1 && p_box.y0 < p_box.y1 ? int64_t(p_box.x1 - p_box.x0) * (p_box.y1 - p_box.y0) : 0; }

} // namespace

void PixmanRenderContext::cullHiddenWrites() {
	// The largest writes that replace what they cover: a small one hides too little to pay for
	// looking at every write beneath it.
	constexpr size_t kHiders = 8;
	const int64_t least = int64_t(width_) * int64_t(height_) / 32;
	std::array<size_t, kHiders> hiders{};
	size_t count = 0;
	for (size_t i = 0; i < writes_.size(); ++i) {
		const int64_t area = areaOf(writes_[i].replaces);
		if (area < least || area == 0) {
			continue;
		}
		if (count < kHiders) {
			hiders[count++] = i;
			continue;
		}
		size_t smallest = 0;
		for (size_t k = 1; k < count; ++k) {
			if (areaOf(writes_[hiders[k]].replaces) < areaOf(writes_[hiders[smallest]].replaces)) {
				smallest = k;
			}
		}
		if (area > areaOf(writes_[hiders[smallest]].replaces)) {
			hiders[smallest] = i;
		}
	}
	// In the order they are written, a few of them.
	for (size_t k = 1; k < count; ++k) {
		for (size_t j = k; j > 0 && hiders[j - 1] > hiders[j]; --j) {
			std::swap(hiders[j - 1], hiders[j]);
		}
	}
	writesHidden_ = 0;
	for (size_t i = 0; i < writes_.size(); ++i) {
		Write &write = writes_[i];
		const int64_t whole = areaOf(write.box);
		int64_t largest = 0;
		for (size_t k = 0; k < count && whole > 0; ++k) {
			if (hiders[k] <= i) {
				continue;
			}
			const Box under = intersection(write.box, writes_[hiders[k]].replaces);
			const int64_t area = areaOf(under);
			if (area == whole) {
				write.hidden = true;
				break;
			}
			if (area > largest) {
				largest = area;
				write.hole = under;
			}
		}
		writesHidden_ += write.hidden || largest > 0;
	}
}

void PixmanRenderContext::playWrites(int p_top, int p_bottom) const {
	const BlitTarget frame = frameBits();
	for (const Write &write : writes_) {
		// The write's rows within the band.
		const Box box{write.box.x0, std::max(write.box.y0, p_top), write.box.x1, std::min(write.box.y1, p_bottom)};
		if (write.hidden || box.y0 >= box.y1 || box.x0 >= box.x1) {
			continue;
		}
		const Box hole = write.hole;
		if (areaOf(hole) == 0) {
			playWrite(frame, write, box);
			continue;
		}
		// Around its hole: the rows above and below it, and either side of it.
		const int holeTop = std::max(box.y0, hole.y0), holeBottom = std::min(box.y1, hole.y1);
		const Box pieces[4] = {{box.x0, box.y0, box.x1, std::min(box.y1, hole.y0)}, {box.x0, std::max(box.y0, hole.y1), box.x1, box.y1},
				{box.x0, holeTop, hole.x0, holeBottom}, {hole.x1, holeTop, box.x1, holeBottom}};
		for (const Box &piece : pieces) {
			if (areaOf(piece) > 0) {
				playWrite(frame, write, piece);
			}
		}
	}
}

void PixmanRenderContext::playWrite(const BlitTarget &p_frame, const Write &p_write, Box p_box) const {
	// A mask starts at the write's first pixel.
	auto mask = [&] {
		return maskOf(p_write) + ptrdiff_t(p_box.y0 - p_write.box.y0) * p_write.maskStride + (p_box.x0 - p_write.box.x0);
	};
	switch (p_write.kind) {
		case Write::Kind::Fill:
			backend::fillBox(p_frame, p_box, p_write.pixel);
			break;
		case Write::Kind::Blend:
			blendOver(p_frame, p_write.picture, p_write.x, p_write.y, p_write.quarterTurns, p_box, p_write.opacity);
			break;
		case Write::Kind::Resample: {
			ResampleBlend blend = p_write.blend;
			if (p_write.maskAt != Write::MaskAt::None) {
				blend.coverage = mask();
				blend.coverageStride = p_write.maskStride;
			}
			resample(p_frame, p_write.resampled, p_box, blend);
			break;
		}
		case Write::Kind::Covered:
			fillCovered(p_frame, p_box, p_write.pixel, mask(), p_write.maskStride);
			break;
	}
}

void PixmanRenderContext::beforeDraw(Box p_area, bool p_opaque) {
	const Box reach = intersection(p_area, clip_);
	if (pendingClears_ == 0 || reach.x0 >= reach.x1 || reach.y0 >= reach.y1) {
		return;
	}
	auto empty = [](const Box &p_box) { return p_box.x0 >= p_box.x1 || p_box.y0 >= p_box.y1; };
	for (int i = 0; i < pendingClears_;) {
		const Box box = pendingClear_[i];
		const Box inClip = intersection(box, clip_);
		if (empty(intersection(inClip, reach))) {
			++i;
			continue;
		}
		pendingClear_[i] = pendingClear_[--pendingClears_];
		// What lies outside the clip waits for draws of its own (a margin's).
		const Box outside[4] = {{box.x0, box.y0, box.x1, inClip.y0}, {box.x0, inClip.y1, box.x1, box.y1},
				{box.x0, inClip.y0, inClip.x0, inClip.y1}, {inClip.x1, inClip.y0, box.x1, inClip.y1}};
		for (const Box &piece : outside) {
			if (empty(piece)) {
				continue;
			}
			if (pendingClears_ < int(pendingClear_.size())) {
				pendingClear_[pendingClears_++] = piece;
			} else {
				fillClear(piece);
			}
		}
		const bool hidden = p_opaque && p_area.x0 <= inClip.x0 && p_area.y0 <= inClip.y0 && p_area.x1 >= inClip.x1 &&
				p_area.y1 >= inClip.y1;
		if (!hidden) {
			fillClear(inClip);
		}
	}
}

void PixmanRenderContext::fillClear(Box p_box) {
	if (surface_) {
		writeFill(p_box, premultiplied(clear_));
		clearedAny_ = true;
	}
}

const uint8_t *PixmanRenderContext::coverage(const Vec2 p_corners[4], Box p_area, uint8_t p_opacity) {
	if (!coverage_ || coverageWidth_ < p_area.x1 || coverageHeight_ < p_area.y1) {
		// Grows rarely: the frame's size, or a copy larger than the frame.
		moveMasksOutOf(nullptr);
		if (coverage_) {
			pixman_image_unref(coverage_);
		}
		coverageWidth_ = std::max({coverageWidth_, width_, p_area.x1});
		coverageHeight_ = std::max({coverageHeight_, height_, p_area.y1});
		coverage_ = pixman_image_create_bits(PIXMAN_a8, coverageWidth_, coverageHeight_, nullptr, 0);
		if (!coverage_) {
			coverageWidth_ = coverageHeight_ = 0;
			return nullptr;
		}
	}
	moveMasksOutOf(&p_area);
	const int width = p_area.x1 - p_area.x0, height = p_area.y1 - p_area.y0;
	auto *bytes = reinterpret_cast<uint8_t *>(pixman_image_get_data(coverage_));
	const int stride = pixman_image_get_stride(coverage_);
	pixman_fill(pixman_image_get_data(coverage_), stride / 4, 8, p_area.x0, p_area.y0, width, height, 0);
	pixman_trapezoid_t traps[3];
	const int count = trapezoids(p_corners, traps);
	pixman_add_trapezoids(coverage_, 0, 0, count, traps);
	const uint8_t *first = bytes + ptrdiff_t(p_area.y0) * stride + p_area.x0;
	if (p_opacity != 255) {
		for (int y = 0; y < height; ++y) {
			uint8_t *row = bytes + ptrdiff_t(p_area.y0 + y) * stride + p_area.x0;
			for (int x = 0; x < width; ++x) {
				row[x] = uint8_t(pixels::multiply(row[x], p_opacity));
			}
		}
	}
	return first;
}

ptrdiff_t PixmanRenderContext::coverageStride() const { return coverage_ ? pixman_image_get_stride(coverage_) : 0; }

const PictureCache::Picture *PixmanRenderContext::base(Texture &p_texture, Color3B p_tint) {
	const PictureCache::Key key = PictureCache::baseKey(p_texture.getId(), p_tint);
	if (Picture *found = pictures_.find(key)) {
		return found;
	}
	if (const uint64_t previous = p_texture.getPreviousId()) {
		// Its picture before it was drawn again: its memory serves the new one.
		pictures_.drop(PictureCache::baseKey(previous, p_tint));
	}
	const Image *image = p_texture.image();
	const SDL_Surface *surface = image ? image->surface : nullptr;
	if (surface && image->coverage) {
		return textColours(*image, key, p_tint, 0);
	}
	if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
		return nullptr;
	}
	const bool white = p_tint.r == 255 && p_tint.g == 255 && p_tint.b == 255;
	if (image->premultiplied && white && surface->pitch == surface->w * 4) {
		// The picture itself, which lives as long as its texture: the key names that texture
		// alone, so nothing finds the entry once the texture is gone.
		Picture picture;
		picture.pixels = static_cast<uint32_t *>(surface->pixels);
		picture.ownsPixels = false;
		picture.width = surface->w;
		picture.height = surface->h;
		picture.opaque = image->opaque;
		return pictures_.insert(key, picture);
	}
	Picture picture = pictures_.makePicture(surface->w, surface->h);
	if (!picture.pixels) {
		return nullptr;
	}
	if (image->premultiplied) {
		// Tinted from the premultiplied colours, each channel times its tint.
		for (int y = 0; y < surface->h; ++y) {
			const auto *in = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(surface->pixels) + y * surface->pitch);
			uint32_t *out = picture.pixels + size_t(y) * size_t(surface->w);
			for (int x = 0; x < surface->w; ++x) {
				const uint32_t pixel = in[x];
				out[x] = (pixel & 0xFF000000u) | pixels::multiply((pixel >> 16) & 0xFF, p_tint.r) << 16 |
						pixels::multiply((pixel >> 8) & 0xFF, p_tint.g) << 8 | pixels::multiply(pixel & 0xFF, p_tint.b);
			}
		}
		picture.opaque = image->opaque;
		return pictures_.insert(key, picture);
	}
	// Straight alpha to premultiplied, with the tint multiplied in as SDL's colour modulation does.
	const uint32_t tint[3] = {p_tint.r, p_tint.g, p_tint.b};
	for (int y = 0; y < surface->h; ++y) {
		const auto *in = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(surface->pixels) + y * surface->pitch);
		uint32_t *out = picture.pixels + size_t(y) * size_t(surface->w);
		for (int x = 0; x < surface->w; ++x) {
			const uint32_t pixel = in[x];
			const uint32_t a = pixel >> 24;
			auto channel = [&](int p_shift, uint32_t p_tint) {
				const uint32_t tinted = (((pixel >> p_shift) & 0xFF) * p_tint + 127) / 255;
				return (tinted * a + 127) / 255;
			};
			out[x] = (a << 24) | (channel(16, tint[0]) << 16) | (channel(8, tint[1]) << 8) | channel(0, tint[2]);
		}
	}
	picture.opaque = isOpaque(picture.pixels, size_t(picture.width) * size_t(picture.height));
	return pictures_.insert(key, picture);
}

const PictureCache::Picture *PixmanRenderContext::textColours(const Image &p_image, PictureCache::Key p_key, Color3B p_tint, int p_level) {
	// Text in one colour drawn other than 1:1: its colours, for the copies made from it or
	// while it grows, let go once it is not drawn so (made again in a fraction of a
	// millisecond). At a level, each pixel stands for a square of 2^level of them on a side.
	p_key.source[0] = p_level;
	if (Picture *found = pictures_.find(p_key)) {
		return found;
	}
	const Picture *shades = textShades(p_image, p_key, p_tint);
	if (!shades) {
		return nullptr;
	}
	const SDL_Surface *surface = p_image.surface;
	const int side = 1 << p_level;
	const int width = (surface->w + side - 1) / side, height = (surface->h + side - 1) / side;
	Picture picture = pictures_.makePicture(width, height, false);
	if (!picture.pixels) {
		return nullptr;
	}
	// Its coverage, halved p_level times: each pixel the rounded average of the four it stands
	// for (a picture's odd last row or column counts as a blank one).
	const auto *from = static_cast<const uint8_t *>(surface->pixels);
	int fromWidth = surface->w, fromHeight = surface->h;
	ptrdiff_t fromPitch = surface->pitch;
	for (int halving = 0; halving < p_level; ++halving) {
		std::vector<uint8_t> &into = halvedCoverage_[halving % 2];
		const int halfWidth = (fromWidth + 1) / 2, halfHeight = (fromHeight + 1) / 2;
		into.resize(size_t(halfWidth) * size_t(halfHeight));
		for (int y = 0; y < halfHeight; ++y) {
			const uint8_t *top = from + ptrdiff_t(2 * y) * fromPitch;
			const uint8_t *bottom = 2 * y + 1 < fromHeight ? top + fromPitch : nullptr;
			uint8_t *out = into.data() + size_t(y) * size_t(halfWidth);
			const int pairs = fromWidth / 2;
			if (bottom) {
				for (int x = 0; x < pairs; ++x) {
					out[x] = uint8_t((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) >> 2);
				}
			} else {
				for (int x = 0; x < pairs; ++x) {
					out[x] = uint8_t((top[2 * x] + top[2 * x + 1] + 2) >> 2);
				}
			}
			if (pairs < halfWidth) {
				out[pairs] = uint8_t((top[2 * pairs] + (bottom ? bottom[2 * pairs] : 0) + 2) >> 2);
			}
		}
		from = into.data();
		fromWidth = halfWidth, fromHeight = halfHeight, fromPitch = halfWidth;
	}
	struct Colouring {
		const uint8_t *coverage;
		ptrdiff_t pitch;
		uint32_t *pixels;
		int width;
		const uint32_t *shades;
	} colouring{from, fromPitch, picture.pixels, width, shades->pixels};
	auto shade = [](void *p_colouring, int p_top, int p_bottom) {
		const Colouring &with = *static_cast<const Colouring *>(p_colouring);
		for (int y = p_top; y < p_bottom; ++y) {
			const uint8_t *in = with.coverage + y * with.pitch;
			uint32_t *out = with.pixels + size_t(y) * size_t(with.width);
			for (int x = 0; x < with.width; ++x) {
				out[x] = with.shades[in[x]];
			}
		}
	};
	// A large text's in bands, as a large copy is: its pages are first touched here.
	runRows(shade, &colouring, 0, height, int64_t(width) * height);
	picture.passing = true;
	return pictures_.insert(p_key, picture);
}

const PictureCache::Picture *PixmanRenderContext::textShades(const Image &p_image, PictureCache::Key p_key, Color3B p_tint) {
	// Below the levels' keys, which count up from the base's 0.
	p_key.source[0] = -1;
	if (Picture *found = pictures_.find(p_key)) {
		return found;
	}
	Picture picture = pictures_.makePicture(256, 1, false);
	if (!picture.pixels) {
		return nullptr;
	}
	const Color4B colour = tinted(p_image.coverageColor, p_tint);
	for (int a = 0; a < 256; ++a) {
		picture.pixels[a] = premultiplied({colour.r, colour.g, colour.b, uint8_t(a)});
	}
	picture.passing = true;
	return pictures_.insert(p_key, picture);
}

const PictureCache::Picture *PixmanRenderContext::copy(Texture &p_texture, const Rect &p_source, const float p_map[4],
		Color3B p_tint, bool p_immediate, uint8_t p_bakedOpacity, bool p_turnable) {
	PictureCache::Key key = PictureCache::copyKey(p_texture.getId(), p_source, p_map, p_tint);
	key.tint |= uint32_t(255 - p_bakedOpacity) << 24;
	if (Picture *found = pictures_.find(key)) {
		return found;
	}
	// Made once seen on two frames running: a growing or turning picture would fill the cache
	// on its way, and a pop-up's first frame made copies at its first scale, on the main thread,
	// that it never drew again.
	if (!p_immediate && !pictures_.seenLastFrame(key)) {
		return nullptr;
	}
	Rect source = p_source;
	float map[4] = {p_map[0], p_map[1], p_map[2], p_map[3]};
	const Picture *from = resampledFrom(p_texture, p_tint, source, map);
	if (!from) {
		return nullptr;
	}
	const auto [minX, minY, maxX, maxY] = landing(p_map, p_source.size.width, p_source.size.height);
	const bool square = axisAligned(p_map);
	const int width = square ? cut(maxX - minX) : int(std::ceil(maxX - minX - 1e-3f));
	const int height = square ? cut(maxY - minY) : int(std::ceil(maxY - minY - 1e-3f));
	// A gradient's strip, or a sliver of a picture stretched across a margin (the stage's
	// backdrop): one colour per row.
	const bool rows = (from->width == 1 || p_source.size.width < 1) && p_source.size.width <= 1 && std::fabs(p_map[1]) < kEpsilon &&
			std::fabs(p_map[2]) < kEpsilon && p_map[0] > 0;
	const size_t pixels = size_t(rows ? 1 : width) * size_t(height);
	if (square && !rows && pixels >= kLargestFlatCopy && mostlyFlat(*from)) {
		// Drawn through, its flat areas are fills (software_resample.h), at little more than a
		// copy's blit; the copy would take megabytes, touched for the first time in one frame.
		return nullptr;
	}
	if (!preparing_ && copiedThisFrame_ > 0 && copiedThisFrame_ + pixels > frameShare()) {
		// A frame where much appears at once (a panel's pictures as it settles) makes some of
		// their copies and draws the rest through, making them on the next frames.
		return nullptr;
	}
	copiedThisFrame_ += pixels;
	if (!square && !p_turnable && pixels <= kLargestPackedCopy) {
		// Turned, it is kept as its rows' visible pixels: made whole first, then packed.
		turnedScratch_.assign(pixels, 0u);
		drawThrough({{turnedScratch_.data(), width, width, height}, {0, 0, width, height}}, *from, source, map, {-minX, -minY},
				p_bakedOpacity, false);
		Picture picture = pictures_.packPicture(turnedScratch_.data(), width, height);
		if (!picture.pixels) {
			return nullptr;
		}
		picture.spanWidth = width;
		picture.offsetX = minX;
		picture.offsetY = minY;
		return pictures_.insert(key, picture);
	}
	// An upright copy at full opacity is written whole, in place of what was there.
	const bool whole = square && !rows && p_bakedOpacity == 255;
	Picture picture = pictures_.makePicture(rows ? 1 : width, height, !whole);
	if (!picture.pixels) {
		return nullptr;
	}
	if (rows) {
		const float column[4] = {1 / p_source.size.width, 0, 0, p_map[3]};
		drawThrough({{picture.pixels, 1, 1, height}, {0, 0, 1, height}}, *from, p_source, column, {0, -minY}, p_bakedOpacity, false);
	} else {
		drawThrough({{picture.pixels, width, width, height}, {0, 0, width, height}}, *from, source, map, {-minX, -minY},
				p_bakedOpacity, false, whole);
	}
	picture.opaque = square && isOpaque(picture.pixels, size_t(picture.width) * size_t(height));
	picture.rowsOfColour = rows;
	picture.spanWidth = width;
	picture.offsetX = minX;
	picture.offsetY = minY;
	return pictures_.insert(key, picture, p_turnable);
}

void PixmanRenderContext::drawThrough(const Canvas &p_into, const Picture &p_base, const Rect &p_source, const float p_map[4],
		Vec2 p_topLeft, uint8_t p_opacity, bool p_onFrame, bool p_replace, const Image *p_text) {
	const float w = p_source.size.width, h = p_source.size.height;
	// Where the source's corners (0, 0), (w, 0), (0, h) and (w, h) land.
	Vec2 p0 = p_topLeft;
	Vec2 p1{p0.x + p_map[0] * w, p0.y + p_map[2] * w};
	Vec2 p2{p0.x + p_map[1] * h, p0.y + p_map[3] * h};
	Vec2 p3{p1.x + p2.x - p0.x, p1.y + p2.y - p0.y};
	const float minX = std::min({p0.x, p1.x, p2.x, p3.x}), maxX = std::max({p0.x, p1.x, p2.x, p3.x});
	const float minY = std::min({p0.y, p1.y, p2.y, p3.y}), maxY = std::max({p0.y, p1.y, p2.y, p3.y});
	const bool square = axisAligned(p_map);
	Box area;
	if (square) {
		// Placed as SDL places a stretched picture; the picture then spans those pixels exactly.
		area = {cut(minX), cut(minY), cut(minX) + cut(maxX - minX), cut(minY) + cut(maxY - minY)};
		auto snapX = [&](float p_x) { return float(p_x - minX < maxX - p_x ? area.x0 : area.x1); };
		auto snapY = [&](float p_y) { return float(p_y - minY < maxY - p_y ? area.y0 : area.y1); };
		p0 = {snapX(p0.x), snapY(p0.y)};
		p1 = {snapX(p1.x), snapY(p1.y)};
		p2 = {snapX(p2.x), snapY(p2.y)};
	} else {
		area = {int(std::floor(minX)), int(std::floor(minY)), int(std::ceil(maxX)), int(std::ceil(maxY))};
		area = {std::max(area.x0, 0), std::max(area.y0, 0), std::min(area.x1, p_into.bits.width), std::min(area.y1, p_into.bits.height)};
	}
	if (area.x0 >= area.x1 || area.y0 >= area.y1 || w <= 0 || h <= 0) {
		return;
	}
	// Screen per source pixel along u and v, inverted into the screen-to-picture map pixman wants.
	const double a = (p1.x - p0.x) / w, b = (p1.y - p0.y) / w, c = (p2.x - p0.x) / h, d = (p2.y - p0.y) / h;
	const double determinant = a * d - b * c;
	if (std::fabs(determinant) < 1e-12) {
		return;
	}
	const double iux = d / determinant, iuy = -c / determinant, ivx = -b / determinant, ivy = a / determinant;
	pixman_f_transform inverse{};
	inverse.m[0][0] = iux;
	inverse.m[0][1] = iuy;
	inverse.m[0][2] = p_source.origin.x - iux * p0.x - iuy * p0.y;
	inverse.m[1][0] = ivx;
	inverse.m[1][1] = ivy;
	inverse.m[1][2] = p_source.origin.y - ivx * p0.x - ivy * p0.y;
	inverse.m[2][2] = 1;
	// Rounded to fixed point as pixman rounds a transform, which the resampler follows.
	pixman_transform fixed;
	if (!pixman_transform_from_pixman_f_transform(&fixed, &inverse)) {
		return;
	}
	ResampleSource from{p_base.pixels, p_base.width, p_base.height, p_base.width, {}};
	if (p_text) {
		if (!square || !p_onFrame) {
			return;
		}
		const SDL_Surface *surface = p_text->surface;
		from = {nullptr, surface->w, surface->h, surface->pitch, {}, static_cast<const uint8_t *>(surface->pixels), p_base.pixels};
	}
	for (int row = 0; row < 2; ++row) {
		for (int column = 0; column < 3; ++column) {
			from.matrix[row][column] = fixed.matrix[row][column];
		}
	}
	const Box box = intersection(area, p_into.clip);
	if (box.x0 >= box.x1 || box.y0 >= box.y1) {
		return;
	}
	if (square) {
		const bool opaque = !p_text && p_base.opaque && p_opacity == 255;
		if (p_onFrame) {
			beforeDraw(area, opaque);
			Box replaces{0, 0, 0, 0};
			if (!p_text && !opaque && p_opacity == 255 && keepWrites_) {
				// Where it lands, less the screen pixels whose taps may reach past it.
				const PixelBox middle = opaqueMiddle(p_base);
				const float u0 = std::clamp(float(middle.x0) - p_source.origin.x, 0.0f, w);
				const float u1 = std::clamp(float(middle.x1) - p_source.origin.x, 0.0f, w);
				const float v0 = std::clamp(float(middle.y0) - p_source.origin.y, 0.0f, h);
				const float v1 = std::clamp(float(middle.y1) - p_source.origin.y, 0.0f, h);
				if (u0 < u1 && v0 < v1) {
					auto at = [&](float p_u, float p_v) {
						return Vec2{p0.x + (p1.x - p0.x) * p_u / w + (p2.x - p0.x) * p_v / h, p0.y + (p1.y - p0.y) * p_u / w + (p2.y - p0.y) * p_v / h};
					};
					const Vec2 a = at(u0, v0), b = at(u1, v1);
					const int reach = int(std::ceil(std::max(std::hypot(p1.x - p0.x, p1.y - p0.y) / w, std::hypot(p2.x - p0.x, p2.y - p0.y) / h))) + 1;
					replaces = {int(std::floor(std::min(a.x, b.x))) + reach, int(std::floor(std::min(a.y, b.y))) + reach,
							int(std::ceil(std::max(a.x, b.x))) - reach, int(std::ceil(std::max(a.y, b.y))) - reach};
				}
			}
			writeResample(from, box, {opaque, p_opacity, nullptr, 0}, replaces);
		} else {
			if (p_replace && (box.x0 > 0 || box.y0 > 0 || box.x1 < p_into.bits.width || box.y1 < p_into.bits.height)) {
				for (int y = 0; y < p_into.bits.height; ++y) {
					std::fill_n(p_into.bits.pixels + ptrdiff_t(y) * p_into.bits.stride, p_into.bits.width, 0u);
				}
			}
			resampleCopy(p_into.bits, from, box, {opaque || p_replace, p_opacity, nullptr, 0});
		}
		return;
	}
	const Vec2 corners[4] = {p0, p1, p3, p2};
	const uint8_t *mask = coverage(corners, area, p_opacity);
	if (!mask) {
		return;
	}
	if (p_onFrame) {
		beforeDraw(area, false);
	}
	const ptrdiff_t stride = coverageStride();
	const ResampleBlend blend{false, 255, mask + ptrdiff_t(box.y0 - area.y0) * stride + (box.x0 - area.x0), stride};
	if (p_onFrame) {
		writeResample(from, box, blend);
	} else {
		resampleCopy(p_into.bits, from, box, blend);
	}
}

void PixmanRenderContext::runRows(RowBands::Work p_work, void *p_with, int p_top, int p_bottom, int64_t p_pixels) {
	if (rowBands_ && p_pixels >= kLeastBandedPixels) {
		rowBands_->run(p_work, p_with, p_top, p_bottom);
	} else {
		p_work(p_with, p_top, p_bottom);
	}
}

void PixmanRenderContext::resampleCopy(const BlitTarget &p_into, const ResampleSource &p_source, Box p_box,
		const ResampleBlend &p_blend) {
	struct Copy {
		const BlitTarget &into;
		const ResampleSource &source;
		Box box;
		const ResampleBlend &blend;
	} copy{p_into, p_source, p_box, p_blend};
	runRows(
			[](void *p_copy, int p_top, int p_bottom) {
				const Copy &copy = *static_cast<const Copy *>(p_copy);
				ResampleBlend blend = copy.blend;
				if (blend.coverage) {
					// The coverage of the band's first pixel.
					blend.coverage += ptrdiff_t(p_top - copy.box.y0) * blend.coverageStride;
				}
				resample(copy.into, copy.source, {copy.box.x0, p_top, copy.box.x1, p_bottom}, blend);
			},
			&copy, p_box.y0, p_box.y1, int64_t(p_box.x1 - p_box.x0) * int64_t(p_box.y1 - p_box.y0));
}

BlitTarget PixmanRenderContext::frameBits() const {
	return {static_cast<uint32_t *>(surface_->pixels), surface_->pitch / 4, width_, height_};
}

void PixmanRenderContext::blit(const Picture &p_picture, int p_x, int p_y, uint8_t p_opacity, int p_quarterTurns,
		const Box *p_within) {
	if (p_picture.rowsOfColour) {
		const Box area{p_x, p_y, p_x + p_picture.spanWidth, p_y + p_picture.height};
		beforeDraw(area, p_picture.opaque && p_opacity == 255);
		// Rows of one colour in a row are one fill: a gradient carried across a margin changes
		// colour every dozen rows or so.
		const int end = std::min(area.y1, clip_.y1);
		for (int y = std::max(area.y0, clip_.y0); y < end;) {
			const uint32_t colour = p_picture.pixels[y - p_y];
			int next = y + 1;
			while (next < end && p_picture.pixels[next - p_y] == colour) {
				++next;
			}
			fillBox({area.x0, y, area.x1, next}, withOpacity(colour, p_opacity));
			y = next;
		}
		return;
	}
	const bool across = p_quarterTurns % 2 != 0;
	Box area{p_x, p_y, p_x + (across ? p_picture.height : p_picture.width), p_y + (across ? p_picture.width : p_picture.height)};
	if (p_within) {
		area = intersection(area, *p_within);
	}
	if (p_quarterTurns % 4 != 0 && !(p_picture.runs && p_picture.turnable)) {
		return;
	}
	const bool opaque = p_picture.opaque && p_opacity == 255;
	beforeDraw(area, opaque);
	writeBlend({p_picture.pixels, p_picture.width, p_picture.height, p_picture.runs, p_picture.rowOffsets}, p_x, p_y, p_quarterTurns,
			intersection(area, clip_), p_opacity, opaque);
}

void PixmanRenderContext::drawTexture(Texture &p_texture, const Rect &p_source, const Rect &p_local, const Affine &p_world,
		Color4B p_tint) {
	if (!surface_ || p_tint.a == 0 || p_local.size.width <= 0 || p_local.size.height <= 0 || p_source.size.width <= 0 ||
			p_source.size.height <= 0) {
		return;
	}
	Vec2 corners[4];
	transformedCorners(p_local, p_world, corners);
	if (!boundingBox(corners, 4).intersects(clipRect())) {
		return;
	}
	const Color3B tint{p_tint.r, p_tint.g, p_tint.b};
	// Source pixels (y down) to screen pixels (y down).
	const float ku = p_local.size.width / p_source.size.width;
	const float kv = p_local.size.height / p_source.size.height;
	const float map[4] = {p_world.a * ku, -p_world.c * kv, -p_world.b * ku, p_world.d * kv};
	const Vec2 topLeft{corners[3].x, float(height_) - corners[3].y};
	// Within half a pixel of its own size (the layout's fractions of a pixel: the stand at
	// 1920x1080 is drawn at 0.9998), a picture is drawn 1:1 as an unscaled one is: a copy of it
	// would hold its memory twice over for a shift no one can see.
	const bool oneToOne = std::fabs(map[1]) < kEpsilon && std::fabs(map[2]) < kEpsilon &&
			std::fabs(map[0] - 1) * p_source.size.width < 0.5f && std::fabs(map[3] - 1) * p_source.size.height < 0.5f;
	// Text in one colour drawn 1:1 needs no picture of its colours.
	const bool coverageText = oneToOne && p_texture.image() && p_texture.image()->coverage;
	if (preparing_) {
		// The copy the frame will look up (a turned picture's is made as it turns).
		if (mayMake()) {
			if (coverageText) {
				// Blended from its own coverage.
			} else if (oneToOne || !axisAligned(map)) {
				base(p_texture, tint);
			} else {
				copy(p_texture, barWhole(p_texture, p_source), map, tint, true);
			}
		}
		return;
	}
	++drawCalls_;
	if (coverageText) {
		drawCoverage(*p_texture.image(), p_source, topLeft, p_tint);
		return;
	}
	if (oneToOne) {
		const Picture *picture = base(p_texture, tint);
		if (!picture) {
			return;
		}
		const auto [sx, sy, sw, sh] = oneToOnePart(p_source, picture->width, picture->height);
		const int x = cut(topLeft.x), y = cut(topLeft.y);
		const Box area{x, y, x + sw, y + sh};
		const bool opaque = picture->opaque && p_tint.a == 255;
		if (sw > 0 && sh > 0) {
			beforeDraw(area, opaque);
			writeBlend({picture->pixels, picture->width, picture->height, picture->runs}, x - sx, y - sy, 0,
					intersection(area, clip_), p_tint.a, opaque);
		}
		return;
	}
	const bool square = axisAligned(map);
	if (!square) {
		if (drawTurnedCopy(p_texture, p_source, map, topLeft, tint, p_tint.a)) {
			return;
		}
	} else if (const Rect whole = barWhole(p_texture, p_source); whole.size.width != p_source.size.width) {
		// A bar's left part: the whole bar's copy, cut where the part ends, so that a bar that
		// moves on makes no new copy.
		if (const Picture *cached = copy(p_texture, whole, map, tint, false)) {
			const auto [minX, minY, maxX, maxY] = landing(map, p_source.size.width, p_source.size.height);
			const int x = cut(topLeft.x + minX), y = cut(topLeft.y + minY);
			const Box part{x, y, x + cut(maxX - minX), y + cut(maxY - minY)};
			blit(*cached, cut(topLeft.x + cached->offsetX), cut(topLeft.y + cached->offsetY), p_tint.a, 0, &part);
			return;
		}
	} else if (const Picture *cached = copy(p_texture, p_source, map, tint, false)) {
		blit(*cached, cut(topLeft.x + cached->offsetX), cut(topLeft.y + cached->offsetY), p_tint.a);
		return;
	}
	const Image *image = p_texture.image();
	if (image && image->coverage && std::fabs(map[1]) < kEpsilon && std::fabs(map[2]) < kEpsilon && std::fabs(map[0]) >= 0.5f &&
			std::fabs(map[3]) >= 0.5f) {
		// Text in one colour at half its size or more (a pop-up's, growing) is read from its
		// coverage in its shades: no picture of its colours, which for a 3062x428 description
		// cost the frame that first drew it 4 ms.
		if (const Picture *shades = textShades(*image, PictureCache::baseKey(p_texture.getId(), tint), tint)) {
			drawThrough(frame(), *shades, p_source, map, topLeft, p_tint.a, true, false, image);
		}
		return;
	}
	Rect source = p_source;
	float through[4] = {map[0], map[1], map[2], map[3]};
	if (const Picture *picture = resampledFrom(p_texture, tint, source, through)) {
		drawThrough(frame(), *picture, source, through, topLeft, p_tint.a, true);
	}
}

const PictureCache::Picture *PixmanRenderContext::resampledFrom(Texture &p_texture, Color3B p_tint, Rect &r_source, float r_map[4]) {
	const Image *image = p_texture.image();
	if (!image || !image->coverage || !axisAligned(r_map)) {
		return base(p_texture, p_tint);
	}
	// Text at half its size or less (a pop-up's, growing) is drawn from its colours at a level
	// as near that size as halves go: a 3062x428 description at a tenth cost the pop-up's
	// first frame 4 ms for colours made at full size, their fresh pages touched for the first
	// time, and it is smoother for it.
	const float scale = std::max(std::fabs(r_map[0]) + std::fabs(r_map[1]), std::fabs(r_map[2]) + std::fabs(r_map[3]));
	int level = 0;
	while (level < kTextLevels && scale * float(2 << level) <= 1) {
		++level;
	}
	if (level == 0) {
		return base(p_texture, p_tint);
	}
	// The picture drawn from has a pixel for `side` of the source's on a side.
	const float side = float(1 << level);
	r_source = {{r_source.origin.x / side, r_source.origin.y / side}, {r_source.size.width / side, r_source.size.height / side}};
	for (int i = 0; i < 4; ++i) {
		r_map[i] *= side;
	}
	return textColours(*image, PictureCache::baseKey(p_texture.getId(), p_tint), p_tint, level);
}

void PixmanRenderContext::drawCoverage(const Image &p_image, const Rect &p_source, Vec2 p_topLeft, Color4B p_tint) {
	const SDL_Surface *surface = p_image.surface;
	const auto [sx, sy, sw, sh] = oneToOnePart(p_source, surface->w, surface->h);
	const int x = cut(p_topLeft.x), y = cut(p_topLeft.y);
	const Box area = intersection({x, y, x + std::max(sw, 0), y + std::max(sh, 0)}, clip_);
	if (area.x0 >= area.x1 || area.y0 >= area.y1) {
		return;
	}
	const Color4B colour = tinted(p_image.coverageColor, {p_tint.r, p_tint.g, p_tint.b});
	const uint8_t *first = static_cast<const uint8_t *>(surface->pixels) + ptrdiff_t(sy + area.y0 - y) * surface->pitch +
			(sx + area.x0 - x);
	beforeDraw(area, false);
	writeCovered(area, premultiplied({colour.r, colour.g, colour.b, p_tint.a}), first, surface->pitch, true);
}

Rect PixmanRenderContext::barWhole(const Texture &p_texture, const Rect &p_source) {
	const float width = float(p_texture.getWidth()), height = float(p_texture.getHeight());
	const bool leftPart = p_source.origin.x == 0 && p_source.origin.y == 0 && p_source.size.height == height &&
			p_source.size.width >= 1 && p_source.size.width < width;
	return leftPart ? Rect{{0, 0}, {width, height}} : p_source;
}

bool PixmanRenderContext::drawTurnedCopy(Texture &p_texture, const Rect &p_source, const float p_map[4],
		Vec2 p_topLeft, Color3B p_tint, uint8_t p_opacity) {
	// A turn with positive scales (all the game makes: a walking figure's limbs, turned
	// lemons) is drawn from a copy at the nearest whole degree and 1/256 of scale, made at
	// once: limbs turn a little every frame, and resampling them on every draw costs ten times
	// as much as a copy. Other maps are drawn straight through.
	const float scaleX = std::hypot(p_map[0], p_map[2]), scaleY = std::hypot(p_map[1], p_map[3]);
	const float orthogonality = p_map[0] * p_map[1] + p_map[2] * p_map[3];
	const float determinant = p_map[0] * p_map[3] - p_map[1] * p_map[2];
	if (!(scaleX > 0 && scaleY > 0) || std::fabs(orthogonality) > kEpsilon * scaleX * scaleY || determinant <= 0) {
		return false;
	}
	const float degrees = std::round(std::atan2(p_map[2], p_map[0]) * float(180.0 / std::numbers::pi));
	const float radians = degrees * float(std::numbers::pi / 180.0);
	const float cosine = std::cos(radians), sine = std::sin(radians);
	const float su = std::max(1.0f, std::round(scaleX * 256)) / 256, sv = std::max(1.0f, std::round(scaleY * 256)) / 256;
	const float map[4] = {cosine * su, -sine * sv, sine * su, cosine * sv};
	const Picture *cached = copy(p_texture, p_source, map, p_tint, true);
	if (!cached) {
		return false;
	}
	// Placed so that the picture's centre lands where the exact map puts it.
	const float halfW = p_source.size.width / 2, halfH = p_source.size.height / 2;
	const float centreX = p_topLeft.x + p_map[0] * halfW + p_map[1] * halfH;
	const float centreY = p_topLeft.y + p_map[2] * halfW + p_map[3] * halfH;
	const float left = centreX - (map[0] * halfW + map[1] * halfH) + cached->offsetX;
	const float top = centreY - (map[2] * halfW + map[3] * halfH) + cached->offsetY;
	blit(*cached, nearest(left), nearest(top), p_opacity);
	return true;
}

void PixmanRenderContext::drawBatch(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount) {
	if (!surface_ || preparing_ || p_quadCount <= 0 || p_texture.getWidth() <= 0 || p_texture.getHeight() <= 0) {
		return;
	}
	++drawCalls_;
	for (int q = 0; q < p_quadCount; ++q) {
		Particle particle;
		if (quantised(p_vertices + q * 4, particle)) {
			drawParticle(p_texture, particle);
		}
	}
}

bool PixmanRenderContext::quantised(const BatchVertex *p_quad, Particle &r_particle) const {
	if (p_quad[0].color.a == 0) {
		return false;
	}
	// A quantised pre-turned copy per particle (4-pixel sizes, 10-degree turns) composites
	// many times faster than resampling each one, and looks the same at the size and speed
	// particles move.
	const Vec2 along = p_quad[1].position - p_quad[0].position;
	const Vec2 centre = (p_quad[0].position + p_quad[2].position) * 0.5f;
	r_particle.size = std::max(4.0f, std::round(along.length() / 4) * 4);
	r_particle.centre = {centre.x, float(height_) - centre.y};
	// Off the frame (most of a rain lies below it): no copy is looked up or made.
	const float reach = r_particle.size * 0.7072f;
	if (centre.x + reach < float(clip_.x0) || centre.x - reach > float(clip_.x1) || r_particle.centre.y + reach < float(clip_.y0) ||
			r_particle.centre.y - reach > float(clip_.y1)) {
		return false;
	}
	const float step = 10.0f;
	r_particle.degrees = std::round(float(std::atan2(-along.y, along.x) * 180.0 / std::numbers::pi) / step) * step;
	// The alpha is baked in, in 32 steps: a plain composite is faster than one through an
	// opacity, and a rain draws many small ones.
	r_particle.alpha = uint8_t(std::min(255, (p_quad[0].color.a + 4) / 8 * 8));
	r_particle.tint = {p_quad[0].color.r, p_quad[0].color.g, p_quad[0].color.b};
	return true;
}

PixmanRenderContext::ParticleCopy PixmanRenderContext::placed(const Particle &p_particle, float p_degrees, float p_width,
		float p_height, float r_map[4]) {
	const float radians = p_degrees * float(std::numbers::pi / 180.0);
	const float cosine = std::cos(radians), sine = std::sin(radians);
	// Screen y down: x' = cos·u·su − sin·v·sv, y' = sin·u·su + cos·v·sv.
	const float su = p_particle.size / p_width, sv = p_particle.size / p_height;
	r_map[0] = cosine * su, r_map[1] = -sine * sv, r_map[2] = sine * su, r_map[3] = cosine * sv;
	const auto [minX, minY, maxX, maxY] = landing(r_map, p_width, p_height);
	const float half = p_particle.size / 2;
	const Vec2 centre = p_particle.centre;
	const float left = centre.x - (cosine * half - sine * half), top = centre.y - (sine * half + cosine * half);
	return {centre.x - left - minX, centre.y - top - minY, nearest(left + minX), nearest(top + minY)};
}

void PixmanRenderContext::drawParticle(Texture &p_texture, const Particle &p_particle) {
	// Particles are square, so a copy turned a quarter more is the same copy read turned: one
	// copy serves four turns. The copy is made at the turn left over after whole quarters.
	const float tw = float(p_texture.getWidth()), th = float(p_texture.getHeight());
	const Rect source{{0, 0}, {tw, th}};
	float map[4];
	const ParticleCopy whole = placed(p_particle, p_particle.degrees, tw, th, map);
	const float quarters = std::floor(p_particle.degrees / 90);
	int quarterTurns = int(quarters) & 3;
	float leftOver[4];
	const ParticleCopy part = quarterTurns == 0 ? whole : placed(p_particle, p_particle.degrees - 90 * quarters, tw, th, leftOver);
	const Color3B tint = p_particle.tint;
	const Picture *cached = copy(p_texture, source, quarterTurns == 0 ? map : leftOver, tint, true, p_particle.alpha, true);
	if (cached && quarterTurns != 0 && (cached->rowsOfColour || !cached->turnable)) {
		// A strip of one colour per row, or a copy made for another draw, is drawn upright only.
		quarterTurns = 0;
		cached = copy(p_texture, source, map, tint, true, p_particle.alpha, true);
	}
	if (!cached) {
		return;
	}
	if (quarterTurns == 0) {
		blit(*cached, whole.x, whole.y, 255);
		return;
	}
	// Drawn where the copy at the whole turn would be (as SDL's renderer draws its own),
	// moved by the whole pixels between the two copies' centres: the turned copy's pixels
	// sit up to a pixel off the other's, and this keeps the two within half a pixel.
	const float w = float(cached->width), h = float(cached->height), x = part.centreX, y = part.centreY;
	const float turnedX[4] = {x, h - y, w - x, y}, turnedY[4] = {y, x, h - y, w - x};
	blit(*cached, whole.x + nearest(whole.centreX - turnedX[quarterTurns]), whole.y + nearest(whole.centreY - turnedY[quarterTurns]),
			255, quarterTurns);
}

void PixmanRenderContext::fillBox(Box p_area, uint32_t p_premultiplied) {
	const Box box = intersection(p_area, clip_);
	if (box.x0 >= box.x1 || box.y0 >= box.y1 || (p_premultiplied >> 24) == 0) {
		return;
	}
	beforeDraw(p_area, (p_premultiplied >> 24) == 0xFF);
	writeFill(box, p_premultiplied);
}

void PixmanRenderContext::fillRect(const Rect &p_local, const Affine &p_world, Color4B p_color) {
	if (!surface_ || preparing_ || p_color.a == 0) {
		return;
	}
	const Vec2 a = p_world.apply(p_local.origin);
	const Vec2 b = p_world.apply({p_local.origin.x + p_local.size.width, p_local.origin.y + p_local.size.height});
	if (std::fabs(p_world.b) < 1e-6f && std::fabs(p_world.c) < 1e-6f) {
		// As SDL fills a float rectangle: corner and size cut to whole pixels, at least one.
		const int x = cut(std::min(a.x, b.x)), y = cut(float(height_) - std::max(a.y, b.y));
		const int w = std::max(cut(std::fabs(b.x - a.x)), 1), h = std::max(cut(std::fabs(b.y - a.y)), 1);
		if (x >= clip_.x1 || y >= clip_.y1 || x + w <= clip_.x0 || y + h <= clip_.y0) {
			return;
		}
		++drawCalls_;
		fillBox({x, y, x + w, y + h}, premultiplied(p_color));
		return;
	}
	// Turned (rare; no layer of the game turns): the quad's coverage under the colour.
	Vec2 corners[4];
	transformedCorners(p_local, p_world, corners);
	for (Vec2 &corner : corners) {
		corner.y = float(height_) - corner.y;
	}
	const Rect bounds = boundingBox(corners, 4);
	Box area{int(std::floor(bounds.origin.x)), int(std::floor(bounds.origin.y)), int(std::ceil(bounds.origin.x + bounds.size.width)),
			int(std::ceil(bounds.origin.y + bounds.size.height))};
	area = intersection(area, clip_);
	if (area.x0 >= area.x1 || area.y0 >= area.y1) {
		return;
	}
	++drawCalls_;
	const uint8_t *mask = coverage(corners, area, 255);
	if (!mask) {
		return;
	}
	beforeDraw(area, false);
	writeCovered(area, premultiplied(p_color), mask, coverageStride());
}

void PixmanRenderContext::fillView(Color4B p_color) {
	if (!surface_ || preparing_ || p_color.a == 0) {
		return;
	}
	++drawCalls_;
	const Box clip = clip_;
	clip_ = {0, 0, width_, height_};
	fillBox(clip_, premultiplied(p_color));
	clip_ = clip;
}

} // namespace engine::backend
