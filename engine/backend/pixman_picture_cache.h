// PictureCache: the software renderer's premultiplied copies of pictures, as pixman images.
// A picture is kept once per tint colour (its "base"), so that every draw is a premultiplied
// composite; a transform that comes back frame after frame gets a copy of its own, resampled
// once and then composited 1:1, which costs a fraction of resampling on every draw; a turned
// copy keeps only its rows' visible pixels, as its box's corners show nothing. Opacity is
// baked in only for particles, so a fade reuses the same copies. A picture drawn on a second
// frame gets its runs (software_blit.h), for drawing it 1:1 without pixman. Copies unused for
// a few seconds, or beyond the memory budget, are dropped. Finding a cached copy (once it has
// its runs) and noting a sighting allocate nothing, and the memory of dropped pictures (their
// entries, pixels and runs) is kept for the next ones, so that the rain's new copies and a
// label's new text reuse it: steady frames do not touch the heap.
// Owned by one PixmanRenderContext; backend only.
#pragma once

#include "copy_key.h"
#include "engine/math.h"
#include "software_blit.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine::backend {

class PictureCache {
public:
	struct Picture {
		uint32_t *pixels = nullptr;
		// False for a texture's own premultiplied pixels, which the texture frees.
		bool ownsPixels = true;
		int width = 0;
		int height = 0;
		// Copies: their top-left relative to where the source rectangle's top-left lands
		// (screen pixels, y down).
		float offsetX = 0;
		float offsetY = 0;
		bool opaque = false;
		// A picture one pixel wide stretched across (a gradient strip): kept as its column,
		// each row drawn as a fill spanWidth wide, which writes the frame without reading a copy.
		bool rowsOfColour = false;
		int spanWidth = 0;
		// Its rows' (and, when turnable, its columns') visible and opaque pixels; null until
		// found (or when memory ran out), and then each row is blended whole.
		PixelRun *runs = nullptr;
		bool runsTried = false;
		// It may be read in quarter turns (particles' copies).
		bool turnable = false;
		// Kept as its rows' visible pixels (BlitSource::rowOffsets), which follow its runs.
		const int32_t *rowOffsets = nullptr;
		// Needed only while it is drawn (one colour's text in colours, for its copies): dropped
		// at the end of a frame that did not use it, not a sweep later.
		bool passing = false;
		// The share of its pixels that equal the one on their right; below 0 until measured.
		mutable float flatness = -1;
		// The box of its pixels that are opaque, through its middle (a panel without its round
		// corners), once its runs are found; empty when there is none.
		mutable PixelBox opaqueMiddle{0, 0, 0, 0};
		mutable bool opaqueMiddleFound = false;
		uint64_t made = 0;
		uint64_t lastUsed = 0;
		size_t bytes = 0;
		// What the blocks of pixels (when owned) and runs can hold.
		size_t pixelCapacity = 0;
		size_t runsCapacity = 0;
	};

	// What a picture is a copy of (copy_key.h); bases have an all-zero map, which no copy has.
	using Key = CopyKey;
	static Key baseKey(uint64_t p_texture, Color3B p_tint);
	static Key copyKey(uint64_t p_texture, const Rect &p_source, const float p_map[4], Color3B p_tint);

	PictureCache();
	~PictureCache();
	PictureCache(const PictureCache &) = delete;
	PictureCache &operator=(const PictureCache &) = delete;

	// The picture for p_key, marked as used this frame (with its runs from its second frame
	// on); null when there is none.
	Picture *find(const Key &p_key);
	// Notes that p_key (not cached) was wanted this frame; true when it was wanted on the
	// previous frame too. Sightings share a fixed table, two to a place: a third at one place
	// pushes the older out, which only delays its copy.
	bool seenLastFrame(const Key &p_key);
	// A premultiplied picture of p_width × p_height, zeroed unless p_zeroed is false (its
	// maker writes every pixel), not cached yet; null beyond the largest side or when memory
	// runs out.
	Picture makePicture(int p_width, int p_height, bool p_zeroed = true);
	// A picture of p_pixels (p_width × p_height, rows packed) kept as each row's visible pixels
	// and its runs, for drawing upright only: what a turned copy needs, whose corners show
	// nothing (a limb turned 20 degrees holds half of its box). Not cached yet; null pixels when
	// memory runs out.
	Picture packPicture(const uint32_t *p_pixels, int p_width, int p_height);
	// Drops p_key's picture (a texture's picture before its pixels were drawn again).
	void drop(const Key &p_key);
	// Takes p_picture into the cache (dropping the oldest beyond the budget) and returns it;
	// p_turnable (a picture to be read in quarter turns) gets its runs, its columns' too, at once.
	Picture *insert(const Key &p_key, Picture p_picture, bool p_turnable = false);
	// The budget follows the frame: two frames' pixels (at least 24 MiB, at most 64), counted
	// in the blocks the pictures hold, which is what they cost the process.
	void setFrameSize(int p_width, int p_height);
	size_t budget() const { return budget_; }
	// Drops copies unused for a while; call once a frame.
	void endFrame();
	void clear();
	size_t size() const { return pictures_.size(); }
	size_t bytes() const { return bytes_; }
	// The class of the reserve's blocks that holds p_bytes, and what a block of a class holds.
	static size_t blockClass(size_t p_bytes);
	static size_t classBytes(size_t p_class);

private:
	using KeyHash = CopyKeyHash;
	struct Sighting {
		Key key;
		uint64_t frame = 0;
		bool again = false; // wanted on the frame before too
	};
	using Map = std::unordered_map<Key, Picture, KeyHash>;
	bool evictOldest();
	void attachRuns(Picture &r_picture, bool p_columns);
	void freePicture(Picture &r_picture);
	void erase(Map::iterator p_entry);
	// A block of at least p_bytes (r_capacity: how much it holds); null when memory runs out.
	// Blocks of up to kLargestBlock are cut from one reserve in classes a quarter of a power of
	// two apart (a block wastes at most a fifth of itself), and a dropped picture's blocks go
	// back to their class, so that the rain's new copies and a label's new text take memory
	// that dropped pictures left, without the heap.
	void *takeBlock(size_t p_bytes, size_t &r_capacity);
	void giveBlock(void *p_memory, size_t p_capacity);

	static constexpr size_t kSmallestBlock = 64;
	static constexpr size_t kLargestBlock = size_t(1) << 20;
	static constexpr size_t kBlockClasses = 57; // 64 bytes to 1 MiB, four to an octave

	Map pictures_;
	// Entries of dropped pictures, for the next ones.
	std::vector<Map::node_type> spareEntries_;
	uint8_t *reserve_ = nullptr;
	// Asked for once: under an address-space limit that refuses it, blocks come from the heap.
	bool reserveAsked_ = false;
	size_t reserveUsed_ = 0;
	// Each class's free blocks, linked through their first bytes.
	std::array<void *, kBlockClasses> freeBlocks_{};
	std::array<Sighting, 1024> sightings_{};
	uint64_t frame_ = 1;
	// Unused copies are left for the next frame's sweep (large ones go one a frame).
	bool sweepUnfinished_ = false;
	// The passing pictures (a few at once: a panel's texts while it grows).
	std::vector<Key> passing_;
	size_t bytes_ = 0;
	size_t budget_ = size_t(96) << 20;
};

} // namespace engine::backend
