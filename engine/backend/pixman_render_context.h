// PixmanRenderContext: the software renderer (headless pictures, and windows without a GPU).
// Draws nodes into a 32-bit SDL surface from premultiplied copies of the pictures
// (PictureCache): copies drawn 1:1 at full opacity are blended over their runs
// (software_blit.h), everything else through pixman. It reproduces what SDL's blending shows:
// straight-alpha pictures, the tint multiplied into their colours, the opacity as alpha, and
// SDL's placing of a stretched picture (corner and size cut to whole pixels). A draw wholly
// outside the frame is dropped before any copy is looked up or made. The clear that starts a
// frame waits for the draws: each part of the frame (within the clip, and each part outside it)
// is cleared just before the first draw that reaches it, and not at all when that draw hides
// it opaquely, so a margin that its backdrop covers is written once.
// Steady frames allocate nothing. The target surface belongs to the caller and must outlive
// its use here. A clip (the stage, or a margin around it) bounds every draw but fillView, and
// what lies wholly outside it is dropped like what lies outside the frame. Backend only.
#pragma once

#include "engine/render_context.h"
#include "pixman_picture_cache.h"
#include "row_bands.h"
#include "software_blit.h"
#include "sdl_types.h"

#include <pixman.h>

#include "software_resample.h"

#include <array>
#include <chrono>
#include <vector>

namespace engine::backend {

class PixmanRenderContext : public RenderContext {
public:
	PixmanRenderContext();
	~PixmanRenderContext() override;
	PixmanRenderContext(const PixmanRenderContext &) = delete;
	PixmanRenderContext &operator=(const PixmanRenderContext &) = delete;

	// Whether p_surface is one this context can draw into (32-bit ARGB or XRGB).
	static bool canDrawInto(const SDL_Surface *p_surface);
	// Draws into p_surface from now on; false (drawing nothing) for another format.
	bool setTarget(SDL_Surface *p_surface);
	SDL_Surface *target() const { return surface_; }
	bool drawsInto(const SDL_Surface *p_surface) const {
		return surface_ == p_surface && p_surface && p_surface->pixels == framePixels_ && p_surface->w == width_ &&
				p_surface->h == height_;
	}

	// A frame is beginFrame, the draws, endFrame.
	void beginFrame(Color4B p_clear);
	// Clears what no draw reached; endFrame does it too.
	void settleFrame();
	void endFrame();
	// Keeps the frame's writes instead of making them (every decision is made as the draws
	// come, and copies made at once), until playWrites writes them, a band of rows at a time
	// on as many threads (BandedRenderContext): every pixel depends only on its own place, so
	// bands give the pixels of one pass. The kept writes read the cached pictures, which stay
	// until endFrame.
	void keepWrites(bool p_keep);
	// Large copies are resampled in p_bands' bands (null: on this thread alone); p_bands must
	// outlive its use here.
	void shareCopiesWith(RowBands *p_bands) { rowBands_ = p_bands; }
	// Marks what later kept writes hide, which is then not written: a write wholly under one
	// that replaces its pixels (an opaque fill or picture, the opaque middle of a panel growing
	// over the screen) is dropped, and one partly under it skips that part. After settleFrame.
	void cullHiddenWrites();
	// Writes the kept writes' rows [p_top, p_bottom) (y down) of the frame, after settleFrame
	// and before endFrame; bands that do not overlap may be written at once.
	void playWrites(int p_top, int p_bottom) const;

	void drawTexture(Texture &p_texture, const Rect &p_source, const Rect &p_local, const Affine &p_world,
			Color4B p_tint) override;
	void drawBatch(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount) override;
	void fillView(Color4B p_color) override;
	void fillRect(const Rect &p_local, const Affine &p_world, Color4B p_color) override;
	Rect viewRect() const override;
	void setClip(const Rect &p_clip) override;
	void clearClip() override;
	Rect clipRect() const override;
	bool beginPreparing(double p_seconds) override;
	bool mayMake() const override;
	bool endPreparing() override;

	// Draws issued since beginFrame, and whether the last frame needed no clearing at all
	// (benchmarks, tests).
	int drawCalls() const { return drawCalls_; }
	// Kept writes the last cullHiddenWrites found hidden, wholly or in part.
	int writesHidden() const { return writesHidden_; }
	bool skippedClear() const { return !clearedAny_; }
	const PictureCache &pictures() const { return pictures_; }

private:
	using Box = PixelBox;
	// A picture drawn into: the frame (within its clip) or a copy being made (all of it).
	struct Canvas {
		BlitTarget bits;
		Box clip;
	};
	using Picture = PictureCache::Picture;

	const Picture *base(Texture &p_texture, Color3B p_tint);
	// The colours of text in one colour (p_image's coverage) under p_tint, for drawing it other
	// than 1:1, at 1/2^p_level of its size (p_key: its base's key).
	const Picture *textColours(const Image &p_image, PictureCache::Key p_key, Color3B p_tint, int p_level);
	// The 256 shades of text in one colour under p_tint, one for each byte of its coverage.
	const Picture *textShades(const Image &p_image, PictureCache::Key p_key, Color3B p_tint);
	// What a draw of p_texture's r_source under r_map resamples: its base, or text's colours at
	// a level (Picture's pixels then stand for 2^level of its own: r_source and r_map follow).
	const Picture *resampledFrom(Texture &p_texture, Color3B p_tint, Rect &r_source, float r_map[4]);
	static bool mostlyFlat(const Picture &p_picture);
	// The box of p_picture that is opaque through its middle (Picture::opaqueMiddle).
	static PixelBox opaqueMiddle(const Picture &p_picture);
	// The cached copy of p_source under p_map (made now when p_immediate, else once seen on two
	// frames running); p_turnable ones may be drawn in quarter turns.
	const Picture *copy(Texture &p_texture, const Rect &p_source, const float p_map[4], Color3B p_tint, bool p_immediate,
			uint8_t p_bakedOpacity = 255, bool p_turnable = false);
	// A particle's quad as it is drawn: its centre (screen pixels, y down), its size and turn
	// quantised, its colour.
	struct Particle {
		Vec2 centre;
		float size = 0;
		float degrees = 0;
		uint8_t alpha = 0;
		Color3B tint;
	};
	// A particle's copy at a turn: where the particle's centre lies in it, and where it is
	// drawn (by where the picture's top-left corner lands).
	struct ParticleCopy {
		float centreX, centreY;
		int x, y;
	};
	// False for a quad that shows nothing or lies off the clip.
	bool quantised(const BatchVertex *p_quad, Particle &r_particle) const;
	// The copy of a p_width × p_height picture for p_particle turned by p_degrees (its map in r_map).
	static ParticleCopy placed(const Particle &p_particle, float p_degrees, float p_width, float p_height, float r_map[4]);
	void drawParticle(Texture &p_texture, const Particle &p_particle);
	// Draws a turned picture from a copy at a quantised turn and scale; false when the map is not one.
	bool drawTurnedCopy(Texture &p_texture, const Rect &p_source, const float p_map[4], Vec2 p_topLeft, Color3B p_tint,
			uint8_t p_opacity);
	// Draws p_source of p_base mapped through p_map, its top-left corner landing at p_topLeft;
	// p_replace (a new copy, not zeroed) writes every pixel of p_into in place of what it held.
	// With p_text, p_base is p_text's shades and the pixels read are its coverage's in them
	// (upright maps, onto the frame, only).
	void drawThrough(const Canvas &p_into, const Picture &p_base, const Rect &p_source, const float p_map[4], Vec2 p_topLeft,
			uint8_t p_opacity, bool p_onFrame, bool p_replace = false, const Image *p_text = nullptr);
	// Draws p_picture 1:1 with its top-left at (p_x, p_y), turned by p_quarterTurns quarter
	// turns clockwise (only a turnable picture), within p_within when given.
	void blit(const Picture &p_picture, int p_x, int p_y, uint8_t p_opacity, int p_quarterTurns = 0, const Box *p_within = nullptr);
	// The whole picture when p_source is a bar's left part (a progress bar's), else p_source.
	static Rect barWhole(const Texture &p_texture, const Rect &p_source);
	void fillBox(Box p_area, uint32_t p_premultiplied);
	// Rasterises a convex quad (screen pixels, y down) as antialiased coverage over p_area, at
	// p_opacity: the coverage of p_area's first pixel, its rows coverageStride() apart.
	const uint8_t *coverage(const Vec2 p_corners[4], Box p_area, uint8_t p_opacity);
	ptrdiff_t coverageStride() const;
	// Settles the frame's clear where a draw over p_area (opaque all over, or not) reaches.
	void beforeDraw(Box p_area, bool p_opaque);
	void fillClear(Box p_box);
	// Every write into the frame: made at once, or kept; p_replaces is the part of it that hides
	// what was there (a blend's opaque picture, a resampled picture's opaque middle).
	void writeFill(Box p_box, uint32_t p_pixel);
	void writeBlend(const BlitSource &p_source, int p_x, int p_y, int p_quarterTurns, Box p_clip, uint8_t p_opacity,
			bool p_replaces = false);
	void writeResample(const ResampleSource &p_source, Box p_box, const ResampleBlend &p_blend, Box p_replaces = {0, 0, 0, 0});
	// p_lasting: p_coverage outlives the frame's writes (a text's own coverage).
	void writeCovered(Box p_box, uint32_t p_pixel, const uint8_t *p_coverage, ptrdiff_t p_stride, bool p_lasting = false);
	// Text in one colour drawn 1:1: its colour blended through its coverage, where it lies.
	void drawCoverage(const Image &p_image, const Rect &p_source, Vec2 p_topLeft, Color4B p_tint);
	// Runs p_work over rows [p_top, p_bottom): in the bands when there are bands and its
	// p_pixels are worth a second thread's waking, else on this thread.
	void runRows(RowBands::Work p_work, void *p_with, int p_top, int p_bottom, int64_t p_pixels);
	// Pixels of copies a frame may make beyond its first.
	size_t frameShare() const;
	// Resamples into a copy being made, in bands when it is large and there are bands.
	void resampleCopy(const BlitTarget &p_into, const ResampleSource &p_source, Box p_box, const ResampleBlend &p_blend);
	Canvas frame() const { return {frameBits(), clip_}; }
	BlitTarget frameBits() const;

	PictureCache pictures_;
	SDL_Surface *surface_ = nullptr;
	void *framePixels_ = nullptr;
	// pixman rasterises the antialiased edges of turned draws into it.
	pixman_image_t *coverage_ = nullptr;
	int coverageWidth_ = 0;
	int coverageHeight_ = 0;
	int width_ = 0;
	int height_ = 0;
	// Screen pixels, y down: what draws may reach (the whole frame without a clip).
	Box clip_{0, 0, 0, 0};
	Color4B clear_{0, 0, 0, 255};
	// Pieces of the frame neither cleared nor drawn over yet.
	std::array<Box, 8> pendingClear_{};
	int pendingClears_ = 0;
	bool clearedAny_ = false;
	struct Write {
		enum class Kind : uint8_t { Fill, Blend, Resample, Covered };
		Kind kind = Kind::Fill;
		Box box{0, 0, 0, 0}; // what it writes (a blend's clip)
		uint32_t pixel = 0;
		BlitSource picture{};
		int x = 0, y = 0, quarterTurns = 0;
		uint8_t opacity = 255;
		ResampleSource resampled{};
		ResampleBlend blend{}; // its coverage is the mask below
		// Where its coverage (of the box's first pixel) is: in masks_, rows the box's width
		// apart; still where it was rasterised in coverage_; or where it lives beyond the frame
		// (a text's coverage, at lastingMask). Rows are maskStride apart.
		enum class MaskAt : uint8_t { None, Masks, Coverage, Lasting };
		MaskAt maskAt = MaskAt::None;
		size_t mask = 0;
		const uint8_t *lastingMask = nullptr;
		ptrdiff_t maskStride = 0;
		// What it writes in place of whatever was there (its opaque part), and what later writes
		// do so over it: all of it (hidden), or its hole, which it skips.
		Box replaces{0, 0, 0, 0};
		bool hidden = false;
		Box hole{0, 0, 0, 0};
	};
	// Writes p_box of p_write (within its box) into p_frame.
	void playWrite(const BlitTarget &p_frame, const Write &p_write, Box p_box) const;
	// A kept write's mask: left in coverage_ until a later draw rasterises over it.
	void keepMask(Write &r_write, const uint8_t *p_coverage, ptrdiff_t p_stride);
	// Copies r_write's mask (its rows p_stride apart from p_rows) into masks_.
	void copyMask(Write &r_write, const uint8_t *p_rows, ptrdiff_t p_stride);
	// Moves the masks left in coverage_ that p_area reaches into masks_ (all, given null).
	void moveMasksOutOf(const Box *p_area);
	const uint8_t *maskOf(const Write &p_write) const;
	bool keepWrites_ = false;
	// Writes of this frame whose masks are in coverage_.
	std::vector<size_t> masksInCoverage_;
	RowBands *rowBands_ = nullptr;
	// Preparing until the deadline; unmade: a draw found no time left.
	bool preparing_ = false;
	mutable bool unmade_ = false;
	std::chrono::steady_clock::time_point deadline_{};
	std::vector<Write> writes_;
	// A turned copy is made here whole before it is packed (PictureCache::packPicture).
	std::vector<uint32_t> turnedScratch_;
	// Text's coverage halved for its colours at a level, each halving from the other's.
	std::array<std::vector<uint8_t>, 2> halvedCoverage_;
	std::vector<uint8_t> masks_;
	int drawCalls_ = 0;
	int writesHidden_ = 0;
	// Pixels of the copies made this frame.
	size_t copiedThisFrame_ = 0;
};

} // namespace engine::backend
