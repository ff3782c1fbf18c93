/*
 * Poses the parts of a figure from keyframe tracks as time passes. Definitions go through
 * checkedFrames, which filters them into a Frames block that several timelines can share, while
 * each timeline holds its own parts and playhead. advanceBy turns seconds into whole frames,
 * stepFrames moves the playhead within the chosen animation, and applyFrame writes the pose to the
 * parts. Stepping does nothing until play has chosen an animation, but gotoFrameAndPause can pose
 * a frame without one.
 */
#include "engine/timeline.h"

#include "engine/log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace engine {
namespace {

constexpr const char *tag = "timeline";

// getCurrentAnimation returns a reference, so its "none" answer needs an object that outlives the
// call.
const std::string g_noAnimation;

// Frames within this much of a whole frame count as reached: float frame times summed in double
// (five frames of 1/60 s at 24 fps) land a hair below the exact number.
constexpr double kFrameSlack = 1e-6;
// Steps of fewer whole frames than this are counted in integers, where they are exact.
constexpr double kExactFrames = 1e9;

bool isFinite(const Timeline::Keyframe &p_key) {
	return std::isfinite(p_key.position.x) && std::isfinite(p_key.position.y) && std::isfinite(p_key.rotation) &&
			std::isfinite(p_key.scaleX) && std::isfinite(p_key.scaleY) && std::isfinite(p_key.opacity);
}

// Whether a track's keyframes follow the Track rules; its part is checked apart.
bool keysUsable(const Timeline::Track &p_track, const std::vector<Timeline::Keyframe> &p_keys) {
	// Subtracting instead of adding first and count avoids a sum that wraps; the test of first
	// before it keeps the difference from going below zero.
	if (p_track.count == 0 || p_track.first > p_keys.size() || p_track.count > p_keys.size() - p_track.first) {
		return false;
	}
	for (uint32_t i = p_track.first; i < p_track.first + p_track.count; ++i) {
		// Strictly rising frames keep applyFrame's division by the gap between two keys away from
		// zero, and its binary search needs the order.
		if (p_keys[i].frame < 0 || !isFinite(p_keys[i]) || (i > p_track.first && p_keys[i].frame <= p_keys[i - 1].frame)) {
			return false;
		}
	}
	return true;
}

void reportDroppedTrack(std::string_view p_nameForLogs) {
	log::warn(tag, "figure '", p_nameForLogs, "': a track was dropped: it needs a part and sorted keyframes");
}

uint8_t toOpacity(float p_value) { return uint8_t(std::lround(std::clamp(p_value, 0.0f, 255.0f))); }

// Drops what breaks the rules, with a log line each; p_partsNeeded: a track must have its part.
std::shared_ptr<Timeline::Frames> checkedFrames(Timeline::Definition &p_definition, std::string_view p_nameForLogs,
		bool p_partsNeeded) {
	auto frames = std::make_shared<Timeline::Frames>();
	// A rate of 0 marks a timeline that never advances by itself: advanceBy turns it away.
	frames->framesPerSecond =
			std::isfinite(p_definition.framesPerSecond) && p_definition.framesPerSecond > 0 ? p_definition.framesPerSecond : 0;
	std::erase_if(p_definition.animations, [&](const Timeline::Animation &p_animation) {
		// A kept animation is at least one frame long, which the modulo in stepFrames relies on.
		const bool bad = p_animation.start < 0 || p_animation.start > p_animation.end;
		if (bad) {
			log::warn(tag, "figure '", p_nameForLogs, "': animation '", p_animation.name, "' dropped: its frames must run from 0 or later forwards");
		}
		return bad;
	});
	// Must run before the keyframes are moved out below, as keysUsable reads them.
	std::erase_if(p_definition.tracks, [&](const Timeline::Track &p_track) {
		const bool bad = (p_partsNeeded && !p_track.part) || !keysUsable(p_track, p_definition.keyframes);
		if (bad) {
			reportDroppedTrack(p_nameForLogs);
		}
		return bad;
	});
	frames->animations = std::move(p_definition.animations);
	frames->keyframes = std::move(p_definition.keyframes);
	// Runs parallel to keyframes, so applyFrame finds a key's rounded opacity by the key's index.
	frames->keyOpacities.reserve(frames->keyframes.size());
	for (const Timeline::Keyframe &key : frames->keyframes) {
		frames->keyOpacities.push_back(toOpacity(key.opacity));
	}
	frames->tracks.reserve(p_definition.tracks.size());
	for (const Timeline::Track &track : p_definition.tracks) {
		// Shared frames hold no nodes. The order stays that of the filtered p_definition.tracks,
		// which create relies on to pair parts with tracks by index.
		frames->tracks.push_back({nullptr, track.first, track.count});
	}
	return frames;
}

} // namespace

std::shared_ptr<const Timeline::Frames> Timeline::share(Definition p_definition, std::string_view p_nameForLogs) {
	return checkedFrames(p_definition, p_nameForLogs, false);
}

RefPtr<Timeline> Timeline::create(Definition p_definition, std::string_view p_nameForLogs) {
	std::shared_ptr<const Frames> frames = checkedFrames(p_definition, p_nameForLogs, true);
	std::vector<RefPtr<Node>> parts;
	parts.reserve(p_definition.tracks.size());
	for (Track &track : p_definition.tracks) {
		parts.push_back(std::move(track.part));
	}
	return create(std::move(frames), parts, p_nameForLogs);
}

// Part i drives track i of p_frames, counted after the checks have dropped the bad ones. A null or
// absent part drops its track from this timeline alone; surplus parts are ignored.
RefPtr<Timeline> Timeline::create(std::shared_ptr<const Frames> p_frames, const std::vector<RefPtr<Node>> &p_parts,
		std::string_view p_nameForLogs) {
	std::vector<Track> tracks;
	tracks.reserve(p_frames->tracks.size());
	for (size_t i = 0; i < p_frames->tracks.size(); ++i) {
		if (i >= p_parts.size() || !p_parts[i]) {
			reportDroppedTrack(p_nameForLogs);
			continue;
		}
		tracks.push_back({p_parts[i], p_frames->tracks[i].first, p_frames->tracks[i].count});
	}
	return RefPtr<Timeline>(new Timeline(std::move(p_frames), std::move(tracks), std::string(p_nameForLogs)));
}

// Infinite duration: the base class never sees the end, and advanceBy is ours anyway.
Timeline::Timeline(std::shared_ptr<const Frames> p_frames, std::vector<Track> p_tracks, std::string p_nameForLogs)
	: Action(std::numeric_limits<double>::infinity()),
	  fps_(p_frames->framesPerSecond),
	  frames_(std::move(p_frames)),
	  tracks_(std::move(p_tracks)),
	  nameForLogs_(std::move(p_nameForLogs)) {}

double Timeline::advanceBy(Node *, double p_dt) {
	// Written as !(p_dt > 0) so that NaN is turned away too.
	if (!playing_ || fps_ <= 0 || !(p_dt > 0)) {
		return -1;
	}
	// The fraction of a frame carries over: at 24 fps, steps of 1/60 s add 0.4 each, so the third
	// reaches 1.2, moves one frame and leaves 0.2.
	pending_ += p_dt * double(fps_);
	if (pending_ + kFrameSlack >= 1) {
		const double whole = std::floor(pending_ + kFrameSlack);
		pending_ = std::max(0.0, pending_ - whole);
		stepFrames(whole);
	}
	return -1;
}

void Timeline::stepFrames(double p_count) {
	if (animation_ < 0 || !(p_count > 0)) {
		return;
	}
	const Animation &animation = frames_->animations[size_t(animation_)];
	double left = p_count;
	int frame = frame_;
	// After gotoFrameAndPause the playhead may lie outside the animation; entering it uses up one
	// frame. For frames 10 to 19, a step of 3 from frame 0 enters at 10 and ends on 12.
	if (frame < animation.start || frame > animation.end) {
		frame = animation.start;
		left -= 1;
	}
	if (left > 0) {
		// In double and modulo the length, so a huge step cannot overflow or loop for long.
		const double length = double(animation.end) - double(animation.start) + 1;
		if (loop_ && left < kExactFrames && left == std::floor(left)) {
			// The same sum as below, in whole numbers, without fmod's cost on every frame.
			const int64_t span = int64_t(animation.end) - animation.start + 1;
			// For frames 10 to 19, 5 steps from 18 give (8 + 5) % 10 = 3, so frame 13.
			frame = animation.start + int((int64_t(frame) - animation.start + int64_t(left) % span) % span);
		} else if (loop_) {
			// The step is reduced first, since adding a small offset to something like 1e30 would
			// lose the offset to rounding.
			frame = animation.start + int(std::fmod(double(frame - animation.start) + std::fmod(left, length), length));
		} else {
			// Compared in double first, so left is cast to int only when the result stays below
			// the end.
			frame = double(frame) + left >= double(animation.end) ? animation.end : frame + int(left);
		}
	}
	if (!loop_ && frame == animation.end) {
		playing_ = false;
	}
	frame_ = frame;
	applyFrame(frame);
}

void Timeline::applyFrame(int p_frame) {
	const Keyframe *keys = frames_->keyframes.data();
	const uint8_t *opacities = frames_->keyOpacities.data();
	for (const Track &track : tracks_) {
		const Keyframe *begin = keys + track.first;
		const Keyframe *end = begin + track.count;
		Node *part = track.part.get();
		// Figures keyed on every frame are the common case: their key sits at its offset.
		const Keyframe *key = nullptr;
		// With sparse keys the guess misses: for keys at 0, 10 and 20, frame 2 probes the key of
		// frame 20, and the search below takes over.
		if (const int64_t offset = int64_t(p_frame) - begin->frame; offset >= 0 && offset < int64_t(track.count) &&
				begin[offset].frame == p_frame) {
			key = begin + offset;
		}
		const Keyframe *after = key ? nullptr :
				std::upper_bound(begin, end, p_frame, [](int p_f, const Keyframe &p_key) { return p_f < p_key.frame; });
		// Before the first key or from the last one on, the nearest key holds.
		if (!key && (after == begin || after == end)) {
			key = after == begin ? begin : end - 1;
		}
		if (key) {
			part->setPosition(key->position);
			part->setRotation(key->rotation);
			part->setScaleX(key->scaleX);
			part->setScaleY(key->scaleY);
			part->setOpacity(opacities[key - keys]);
			continue;
		}
		const Keyframe &a = *(after - 1);
		const Keyframe &b = *after;
		// Here a.frame <= p_frame < b.frame: frame 15 between keys 10 and 20 gives 0.5.
		const float t = float(p_frame - a.frame) / float(b.frame - a.frame);
		auto mix = [t](float p_from, float p_to) { return p_from + (p_to - p_from) * t; };
		part->setPosition(mix(a.position.x, b.position.x), mix(a.position.y, b.position.y));
		// Plain linear, with no shortest way round: halfway from 350 to 10 is 180.
		part->setRotation(mix(a.rotation, b.rotation));
		part->setScaleX(mix(a.scaleX, b.scaleX));
		part->setScaleY(mix(a.scaleY, b.scaleY));
		// Mixed from the unrounded key values and rounded once: halfway from 0 to 255 gives 128.
		part->setOpacity(toOpacity(mix(a.opacity, b.opacity)));
	}
}

int Timeline::findAnimation(std::string_view p_name) const {
	const std::vector<Animation> &animations = frames_->animations;
	for (size_t i = 0; i < animations.size(); ++i) {
		if (animations[i].name == p_name) {
			return int(i);
		}
	}
	return -1;
}

void Timeline::play(std::string_view p_animation, bool p_loop) {
	const int index = findAnimation(p_animation);
	if (index < 0) {
		static std::set<std::string, std::less<>> reported;
		// The set is shared by all timelines, so each pair of figure and animation name is logged
		// once, not on every call.
		if (reported.insert(nameForLogs_ + '\n' + std::string(p_animation)).second) {
			log::warn(tag, "figure '", nameForLogs_, "' has no animation '", p_animation, "'; it goes on as it was");
		}
		return;
	}
	animation_ = index;
	loop_ = p_loop;
	playing_ = true;
	pending_ = 0;
	frame_ = frames_->animations[size_t(index)].start;
	// Shows the first frame at once rather than at the next whole frame of time.
	applyFrame(frame_);
}

// Keeps the chosen animation, so resume can go on with it; the frame need not lie inside it.
void Timeline::gotoFrameAndPause(int p_frame) {
	frame_ = std::max(0, p_frame);
	pending_ = 0;
	playing_ = false;
	applyFrame(frame_);
}

void Timeline::pause() { playing_ = false; }

// pending_ survives a pause, so the part of a frame already waited still counts.
void Timeline::resume() { playing_ = animation_ >= 0; }

const std::string &Timeline::getCurrentAnimation() const {
	return animation_ >= 0 ? frames_->animations[size_t(animation_)].name : g_noAnimation;
}

std::vector<std::string> Timeline::animationNames() const {
	std::vector<std::string> names;
	names.reserve(frames_->animations.size());
	for (const Animation &animation : frames_->animations) {
		names.push_back(animation.name);
	}
	return names;
}

} // namespace engine
