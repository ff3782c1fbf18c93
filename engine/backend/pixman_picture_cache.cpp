#include "pixman_picture_cache.h"

#include <cmath>
#include <cstdlib>

namespace engine::backend {
namespace {

constexpr size_t kBudgetBytes = size_t(96) << 20;
constexpr uint64_t kUnusedFrames = 180;
constexpr int kMaxSide = 4096;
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

PictureCache::PictureCache() { pictures_.reserve(1024); }

PictureCache::~PictureCache() { clear(); }

void PictureCache::clear() {
	for (auto &entry : pictures_) {
		freePicture(entry.second);
	}
	pictures_.clear();
	sightings_.fill({});
	changes_.fill({});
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
	r_picture.runs = r_picture.opaque ? opaqueRuns(r_picture.width, r_picture.height)
	                                  : findRuns(r_picture.pixels, r_picture.width, r_picture.height, p_columns);
	if (r_picture.runs) {
		const size_t bytes = (size_t(r_picture.width) + size_t(r_picture.height)) * sizeof(PixelRun);
		r_picture.bytes += bytes;
		bytes_ += bytes;
		r_picture.turnable = p_columns || r_picture.opaque;
	}
}

bool PictureCache::seenLastFrame(const Key &p_key) {
	Sighting &sighting = sightings_[KeyHash()(p_key) % sightings_.size()];
	if (sighting.key == p_key && sighting.frame + 1 == frame_) {
		return true;
	}
	if (!(sighting.key == p_key && sighting.frame == frame_)) {
		sighting = {p_key, frame_};
	}
	return false;
}

bool PictureCache::changingSinceLastFrame(const Key &p_base) {
	Change &change = changes_[KeyHash()(p_base) % changes_.size()];
	if (!(change.key == p_base)) {
		change = {p_base, frame_, 0};
	} else if (change.frame != frame_) {
		change.previous = change.frame;
		change.frame = frame_;
	}
	return change.previous + 1 == frame_;
}

PictureCache::Picture PictureCache::makePicture(int p_width, int p_height) {
	Picture picture;
	if (p_width <= 0 || p_height <= 0 || p_width > kMaxSide || p_height > kMaxSide) {
		return picture;
	}
	const size_t count = size_t(p_width) * size_t(p_height);
	picture.pixels = static_cast<uint32_t *>(std::calloc(count, sizeof(uint32_t)));
	if (!picture.pixels) {
		return picture;
	}
	picture.width = p_width;
	picture.height = p_height;
	picture.bytes = count * sizeof(uint32_t);
	return picture;
}

void PictureCache::freePicture(Picture &r_picture) {
	if (r_picture.ownsPixels) {
		std::free(r_picture.pixels);
	}
	std::free(r_picture.runs);
	r_picture = {};
}

PictureCache::Picture *PictureCache::insert(const Key &p_key, Picture p_picture, bool p_turnable) {
	p_picture.lastUsed = p_picture.made = frame_;
	bytes_ += p_picture.bytes;
	if (p_turnable && !p_picture.runs) {
		// Needed at once: a turned picture has no way through pixman.
		attachRuns(p_picture, true);
	}
	// What this frame has used stays (a caller may hold it), even beyond the budget.
	while (bytes_ > kBudgetBytes && evictOldest()) {
	}
	auto [entry, inserted] = pictures_.try_emplace(p_key, p_picture);
	if (!inserted) {
		bytes_ -= entry->second.bytes;
		freePicture(entry->second);
		entry->second = p_picture;
	}
	return &entry->second;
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
	bytes_ -= oldest->second.bytes;
	freePicture(oldest->second);
	pictures_.erase(oldest);
	return true;
}

void PictureCache::endFrame() {
	++frame_;
	if (frame_ % 60 != 0) {
		return;
	}
	for (auto entry = pictures_.begin(); entry != pictures_.end();) {
		if (entry->second.lastUsed + kUnusedFrames < frame_) {
			bytes_ -= entry->second.bytes;
			freePicture(entry->second);
			entry = pictures_.erase(entry);
		} else {
			++entry;
		}
	}
}

} // namespace engine::backend
