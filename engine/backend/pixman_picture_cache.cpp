#include "pixman_picture_cache.h"

#include <cmath>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine::backend {
namespace {

constexpr uint64_t kUnusedFrames = 180;
constexpr size_t kLargeCopyBytes = size_t(1) << 20;
// The copies' memory: as much as a few frames of pixels (a screen's pictures and the pop-ups
// over it), within bounds.
constexpr size_t kBudgetFrames = 2;
constexpr size_t kLeastBudget = size_t(24) << 20;
constexpr size_t kMostBudget = size_t(64) << 20;
constexpr int kMaxSide = 4096;
// Entries of dropped pictures kept for the next ones.
constexpr size_t kSpareEntries = 512;
// Passing pictures followed at once; beyond them, a passing picture waits for the sweep.
constexpr size_t kPassingPictures = 64;
// The reserve that pictures' blocks are cut from: address space, which takes memory only where
// blocks are in use (a large block's pages go back when it is dropped), four times the largest
// budget, as blocks are rounded up and a class's free blocks serve that class alone. The
// browser's memory is its heap, and there the reserve is small.
#if defined(__linux__)
constexpr size_t kReserveBytes = size_t(256) << 20;
#else
constexpr size_t kReserveBytes = size_t(16) << 20;
#endif

uint8_t *mapReserve() {
#if defined(__linux__)
	void *mapped = mmap(nullptr, kReserveBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
	return mapped == MAP_FAILED ? nullptr : static_cast<uint8_t *>(mapped);
#else
	return static_cast<uint8_t *>(std::aligned_alloc(4096, kReserveBytes));
#endif
}

void unmapReserve(uint8_t *p_reserve) {
	if (!p_reserve) {
		return;
	}
#if defined(__linux__)
	munmap(p_reserve, kReserveBytes);
#else
	std::free(p_reserve);
#endif
}
static_assert(kMaxSide <= 32767, "pixel runs count pixels in 16 bits");

uint32_t packTint(Color3B p_tint) { return (uint32_t(p_tint.r) << 16) | (uint32_t(p_tint.g) << 8) | p_tint.b; }

} // namespace

PictureCache::Key PictureCache::baseKey(uint64_t p_texture, Color3B p_tint) {
	Key key;
	key.texture = p_texture;
	key.tint = packTint(p_tint);
	return key;
}

PictureCache::Key PictureCache::copyKey(uint64_t p_texture, const Rect &p_source, const float p_map[4], Color3B p_tint) {
	return CopyKey::of(p_texture, p_source, p_map, packTint(p_tint));
}

PictureCache::PictureCache() {
	pictures_.reserve(1024);
	passing_.reserve(kPassingPictures);
	// Entries made now, so that a screen's first seconds (the rain filling its pools) find them.
	spareEntries_.reserve(kSpareEntries);
	for (uint64_t i = 0; i < kSpareEntries; ++i) {
		spareEntries_.push_back(pictures_.extract(pictures_.try_emplace(baseKey(~i, {}), Picture{}).first));
	}
}

PictureCache::~PictureCache() {
	clear();
	unmapReserve(reserve_);
}

void PictureCache::setFrameSize(int p_width, int p_height) {
	const size_t frameBytes = size_t(std::max(p_width, 0)) * size_t(std::max(p_height, 0)) * 4;
	budget_ = std::clamp(frameBytes * kBudgetFrames, kLeastBudget, kMostBudget);
	while (bytes_ > budget_ && evictOldest()) {
	}
}

void PictureCache::clear() {
	for (auto entry = pictures_.begin(); entry != pictures_.end();) {
		erase(entry++);
	}
	sightings_.fill({});
	passing_.clear();
	bytes_ = 0;
}

PictureCache::Picture *PictureCache::find(const Key &p_key) {
	auto found = pictures_.find(p_key);
	if (found == pictures_.end()) {
		return nullptr;
	}
	Picture &picture = found->second;
	picture.lastUsed = frame_;
	// Runs are found the second frame a picture is drawn, not the one that made it (where
	// a pop-up's new pictures already cost a frame of their own); the first frame draws it
	// through pixman.
	if (!picture.runs && !picture.runsTried && picture.made < frame_) {
		attachRuns(picture, false);
	}
	return &picture;
}

void PictureCache::attachRuns(Picture &r_picture, bool p_columns) {
	r_picture.runsTried = true;
	if (r_picture.width > 32767 || r_picture.height > 32767) {
		return;
	}
	const size_t bytes = runsBytes(r_picture.width, r_picture.height);
	r_picture.runs = static_cast<PixelRun *>(takeBlock(bytes, r_picture.runsCapacity));
	if (!r_picture.runs) {
		return;
	}
	if (r_picture.opaque) {
		fillOpaqueRuns(r_picture.runs, r_picture.width, r_picture.height);
	} else {
		fillRuns(r_picture.runs, r_picture.pixels, r_picture.width, r_picture.height, p_columns);
	}
	r_picture.bytes += r_picture.runsCapacity;
	bytes_ += r_picture.runsCapacity;
	r_picture.turnable = p_columns || r_picture.opaque;
}

size_t PictureCache::blockClass(size_t p_bytes) {
	if (p_bytes <= kSmallestBlock) {
		return 0;
	}
	// The octave [64 << o, 64 << (o + 1)) that p_bytes - 1 lies in, then its quarter.
	const size_t octave = size_t(std::bit_width((p_bytes - 1) / kSmallestBlock)) - 1;
	const size_t start = kSmallestBlock << octave, quarter = start / 4;
	return octave * 4 + (p_bytes - start + quarter - 1) / quarter;
}

size_t PictureCache::classBytes(size_t p_class) {
	const size_t start = kSmallestBlock << (p_class / 4);
	return start + start / 4 * (p_class % 4);
}

void *PictureCache::takeBlock(size_t p_bytes, size_t &r_capacity) {
	if (p_bytes <= kLargestBlock) {
		const size_t sizeClass = blockClass(p_bytes);
		const size_t capacity = classBytes(sizeClass);
		if (void *block = freeBlocks_[sizeClass]) {
			std::memcpy(&freeBlocks_[sizeClass], block, sizeof(void *));
			r_capacity = capacity;
			return block;
		}
		if (!reserveAsked_) {
			reserveAsked_ = true;
			reserve_ = mapReserve();
		}
		if (reserve_ && reserveUsed_ + capacity <= kReserveBytes) {
			void *block = reserve_ + reserveUsed_;
			reserveUsed_ += capacity;
			r_capacity = capacity;
			return block;
		}
	}
	void *memory = std::malloc(p_bytes);
	r_capacity = memory ? p_bytes : 0;
	return memory;
}

void PictureCache::giveBlock(void *p_memory, size_t p_capacity) {
	auto *bytes = static_cast<uint8_t *>(p_memory);
	if (reserve_ && bytes >= reserve_ && bytes < reserve_ + kReserveBytes) {
		const size_t sizeClass = blockClass(p_capacity);
		std::memcpy(p_memory, &freeBlocks_[sizeClass], sizeof(void *));
		freeBlocks_[sizeClass] = p_memory;
#if defined(__linux__)
		// A large block's pages go back to the system until it is used again (the list's link
		// stays in its first page), as the heap would return a large allocation's.
		constexpr size_t kReturnedBlock = size_t(16) << 10;
		constexpr uintptr_t kPage = 4096;
		const uintptr_t from = (reinterpret_cast<uintptr_t>(bytes) + sizeof(void *) + kPage - 1) & ~(kPage - 1);
		const uintptr_t to = (reinterpret_cast<uintptr_t>(bytes) + p_capacity) & ~(kPage - 1);
		if (p_capacity >= kReturnedBlock && to > from) {
			madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
		}
#endif
		return;
	}
	std::free(p_memory);
}

bool PictureCache::seenLastFrame(const Key &p_key) {
	// Two places a key may take, so that two pictures wanted frame after frame whose keys share
	// a place do not push each other out on every frame (neither would ever be copied); the
	// one seen longer ago makes room.
	const size_t place = KeyHash()(p_key) % sightings_.size();
	Sighting *ways[2] = {&sightings_[place], &sightings_[place ^ 1]};
	Sighting *found = ways[0]->key == p_key ? ways[0] : ways[1]->key == p_key ? ways[1] : nullptr;
	if (!found) {
		*(ways[0]->frame <= ways[1]->frame ? ways[0] : ways[1]) = {p_key, frame_, false};
		return false;
	}
	Sighting &sighting = *found;
	if (sighting.frame != frame_) {
		// Wanted frame after frame (a copy put off for a later frame) stays seen.
		sighting.again = sighting.frame + 1 == frame_;
		sighting.frame = frame_;
	}
	return sighting.again;
}

PictureCache::Picture PictureCache::makePicture(int p_width, int p_height, bool p_zeroed) {
	Picture picture;
	if (p_width <= 0 || p_height <= 0 || p_width > kMaxSide || p_height > kMaxSide) {
		return picture;
	}
	const size_t count = size_t(p_width) * size_t(p_height);
	picture.pixels = static_cast<uint32_t *>(takeBlock(count * sizeof(uint32_t), picture.pixelCapacity));
	if (!picture.pixels) {
		return picture;
	}
	if (p_zeroed) {
		std::fill(picture.pixels, picture.pixels + count, 0u);
	}
	picture.width = p_width;
	picture.height = p_height;
	picture.bytes = picture.pixelCapacity;
	return picture;
}

PictureCache::Picture PictureCache::packPicture(const uint32_t *p_pixels, int p_width, int p_height) {
	Picture picture;
	if (p_width <= 0 || p_height <= 0 || p_width > kMaxSide || p_height > kMaxSide) {
		return picture;
	}
	// The runs, then each row's offset, in one block.
	const size_t runsBytes = backend::runsBytes(p_width, p_height);
	auto *runs = static_cast<PixelRun *>(takeBlock(runsBytes + size_t(p_height) * sizeof(int32_t), picture.runsCapacity));
	if (!runs) {
		return picture;
	}
	fillRuns(runs, p_pixels, p_width, p_height, false);
	auto *offsets = reinterpret_cast<int32_t *>(reinterpret_cast<uint8_t *>(runs) + runsBytes);
	auto kept = [&](int p_y) {
		const PixelRun &run = runs[p_y];
		return run.first < run.end ? std::pair{std::max(0, run.first - kRowMargin), std::min(p_width, run.end + kRowMargin)}
								   : std::pair{0, 0};
	};
	size_t count = 0;
	for (int y = 0; y < p_height; ++y) {
		const auto [first, end] = kept(y);
		count += size_t(end - first);
	}
	picture.pixels = static_cast<uint32_t *>(takeBlock(std::max<size_t>(count, 1) * sizeof(uint32_t), picture.pixelCapacity));
	if (!picture.pixels) {
		giveBlock(runs, picture.runsCapacity);
		return {};
	}
	size_t at = 0;
	for (int y = 0; y < p_height; ++y) {
		const auto [first, end] = kept(y);
		std::copy(p_pixels + size_t(y) * size_t(p_width) + first, p_pixels + size_t(y) * size_t(p_width) + end, picture.pixels + at);
		offsets[y] = int32_t(at) - first;
		at += size_t(end - first);
	}
	picture.runs = runs;
	picture.runsTried = true;
	picture.rowOffsets = offsets;
	picture.width = p_width;
	picture.height = p_height;
	picture.bytes = picture.pixelCapacity + picture.runsCapacity;
	return picture;
}

void PictureCache::freePicture(Picture &r_picture) {
	if (r_picture.ownsPixels) {
		giveBlock(r_picture.pixels, r_picture.pixelCapacity);
	}
	giveBlock(r_picture.runs, r_picture.runsCapacity);
	r_picture = {};
}

void PictureCache::erase(Map::iterator p_entry) {
	bytes_ -= p_entry->second.bytes;
	freePicture(p_entry->second);
	if (spareEntries_.size() < kSpareEntries) {
		spareEntries_.push_back(pictures_.extract(p_entry));
	} else {
		pictures_.erase(p_entry);
	}
}

void PictureCache::drop(const Key &p_key) {
	if (auto found = pictures_.find(p_key); found != pictures_.end()) {
		erase(found);
	}
}

PictureCache::Picture *PictureCache::insert(const Key &p_key, Picture p_picture, bool p_turnable) {
	p_picture.lastUsed = p_picture.made = frame_;
	if (p_picture.passing && passing_.size() < passing_.capacity()) {
		passing_.push_back(p_key);
	}
	bytes_ += p_picture.bytes;
	if (p_turnable && !p_picture.runs) {
		// Needed at once: a turned picture has no way through pixman.
		attachRuns(p_picture, true);
	}
	// What this frame has used stays (a caller may hold it), even beyond the budget.
	while (bytes_ > budget_ && evictOldest()) {
	}
	if (auto found = pictures_.find(p_key); found != pictures_.end()) {
		bytes_ -= found->second.bytes;
		freePicture(found->second);
		found->second = p_picture;
		return &found->second;
	}
	if (!spareEntries_.empty()) {
		Map::node_type entry = std::move(spareEntries_.back());
		spareEntries_.pop_back();
		entry.key() = p_key;
		entry.mapped() = p_picture;
		return &pictures_.insert(std::move(entry)).position->second;
	}
	return &pictures_.try_emplace(p_key, p_picture).first->second;
}

bool PictureCache::evictOldest() {
	if (pictures_.empty()) {
		return false;
	}
	auto oldest = pictures_.begin();
	for (auto entry = pictures_.begin(); entry != pictures_.end(); ++entry) {
		if (entry->second.lastUsed < oldest->second.lastUsed) {
			oldest = entry;
		}
	}
	if (oldest->second.lastUsed >= frame_) {
		return false;
	}
	erase(oldest);
	return true;
}

void PictureCache::endFrame() {
	for (size_t i = 0; i < passing_.size();) {
		auto found = pictures_.find(passing_[i]);
		if (found != pictures_.end() && found->second.lastUsed == frame_) {
			++i;
			continue;
		}
		if (found != pictures_.end()) {
			erase(found);
		}
		passing_[i] = passing_.back();
		passing_.pop_back();
	}
	++frame_;
	if (frame_ % 60 != 0 && !sweepUnfinished_) {
		return;
	}
	// Giving back a large block costs about a millisecond for each few megabytes (its pages
	// unmapped): a screen's worth of copies let go at once took a frame's budget, so the
	// sweep gives back one large copy a frame and goes on at the next.
	sweepUnfinished_ = false;
	bool largeGiven = false;
	for (auto entry = pictures_.begin(); entry != pictures_.end();) {
		if (entry->second.lastUsed + kUnusedFrames >= frame_) {
			++entry;
		} else if (entry->second.bytes < kLargeCopyBytes || !largeGiven) {
			largeGiven = largeGiven || entry->second.bytes >= kLargeCopyBytes;
			erase(entry++);
		} else {
			sweepUnfinished_ = true;
			++entry;
		}
	}
}

} // namespace engine::backend
