// NodeFile: loads a figure (the customers) from our JSON node file format, and its timeline.
//
//   {"format": "zestorama-node", "version": 1,
//    "parts": [{"name", "image", "position": [x, y], "anchor": [ax, ay], "z", "rotation",
//               "scale": [sx, sy], "opacity", "parent": "<an earlier part>"}, ...],
//    "timeline": {"fps", "animations": [{"name", "start", "end"}, ...],
//                 "tracks": [{"part", "keyframes": [{"frame", "position", "rotation", "scale",
//                                                    "opacity"}, ...]}, ...]}}
//
// The figure is a plain Node with anchor (0, 0) and no content size, so its position is the
// figure's origin (between the feet, y up). Each part becomes a Sprite named after the part, a
// child of the figure or, with "parent", of that part's sprite: its position is then in the parent
// sprite's own space (origin at the bottom-left of the parent's picture). Frame 0 is applied at
// load, so a figure that never plays shows frame 0. Load returns new nodes each time; the caller
// owns them. A file is read and checked once: load keeps its description by full path (assets
// do not change while the game runs) and builds each figure from it, so its problems are logged
// once; a name that is not found is said once too. Where a name was found is kept until the
// search paths change. Main thread only (pictures go through the texture cache).
//
// Untrusted input. A file is refused, with one log line and an empty figure (no children) whose
// timeline has no animations, when: it cannot be found or read, it is larger than 1 MiB, its
// brackets nest deeper than 32, it is not JSON, it is not an object with "format"
// "zestorama-node" and "version" 1, "parts" is not an array, or a count exceeds its cap (256
// parts, 256 animations, 256 tracks, 10000 keyframes in a track).
// Anything smaller is skipped with a log line and the rest loads (after 16 such lines, one more
// line counts the rest):
//   - a part that is not an object, has no name or a name taken by an earlier part, or whose
//     "parent" is not the name of an earlier part (so cycles cannot arise); an "image" that is no
//     name leaves the sprite empty (as leaving "image" out does, quietly); an unknown picture
//     shows the texture cache's placeholder;
//   - a field of a wrong type takes its default (parts) or the part's base value (keyframes); a
//     number out of range is held to it (position and rotation ±100000, anchor ±100, scale
//     ±1000, opacity 0–255, z ±100000);
//   - a "timeline" that is not an object; an "fps" that is missing or outside (0, 1000] leaves the
//     figure without animations (its tracks still pose frame 0);
//   - an animation without a name, with a name already used, or whose start and end are not whole
//     frames 0–100000 with start <= end;
//   - a track that is not an object, names no part or one that already has a track, or keeps no
//     keyframe; a keyframe whose "frame" is not a whole number 0–100000, or repeats one of its
//     track.
#pragma once

#include "engine/node.h"
#include "engine/ref.h"
#include "engine/timeline.h"

#include <string_view>

namespace engine {

class NodeFile {
public:
	struct Loaded {
		RefPtr<Node> figure;
		RefPtr<Timeline> timeline;
	};

	// Caps on untrusted files; beyond them the file is refused.
	static constexpr size_t kMaxFileBytes = 1 << 20;
	static constexpr size_t kMaxDepth = 32;
	static constexpr size_t kMaxParts = 256;
	static constexpr size_t kMaxAnimations = 256;
	static constexpr size_t kMaxTracks = 256;
	static constexpr size_t kMaxKeyframesPerTrack = 10000;
	static constexpr int kMaxFrame = 100000;

	// p_fileName is a bare name, found through the search paths. Never returns a null figure or
	// timeline.
	static Loaded load(std::string_view p_fileName);
	// The same from text in memory; p_nameForLogs names it in log lines.
	static Loaded loadFromText(std::string_view p_text, std::string_view p_nameForLogs);
};

} // namespace engine
