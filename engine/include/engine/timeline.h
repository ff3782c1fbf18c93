// Timeline: the keyframe animation of one figure loaded by NodeFile. It is an Action: run it on
// the figure node (figure->runAction(timeline)) and it steps with each frame's dt like any other
// action, so pausing the figure node halts it too; its own pause()/resume() halt it independently.
// It never finishes by itself; it stops when the figure leaves the tree or its actions are stopped.
//
// Frames are whole numbers shown at getFramesPerSecond(). An animation is a named range of frames
// start..end (inclusive); playing it shows start, then each following frame, then loops from end
// back to start (or holds end when not looping). The pose of a part at a frame comes from its
// track: linear between the keyframes around the frame (rotation too, without wrapping), and the
// nearest keyframe before the first and after the last. Parts without a track are left alone.
//
// Ownership: the timeline holds references to the part nodes it moves, never to the figure itself
// (the figure holds the timeline while it runs, so that would be a cycle). Stepping and play()
// allocate nothing. Main thread only.
#pragma once

#include "engine/action.h"
#include "engine/node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Timeline : public Action {
public:
	// A complete pose of one part at one frame; fields the file left out already hold the part's
	// base values.
	struct Keyframe {
		int frame = 0;
		Vec2 position;
		float rotation = 0;
		float scaleX = 1;
		float scaleY = 1;
		float opacity = 255;
	};
	struct Animation {
		std::string name;
		int start = 0;
		int end = 0;
	};
	// Keyframes [first, first + count) of Definition::keyframes, sorted by frame, without repeats.
	struct Track {
		RefPtr<Node> part;
		uint32_t first = 0;
		uint32_t count = 0;
	};
	struct Definition {
		float framesPerSecond = 0;
		std::vector<Animation> animations;
		std::vector<Track> tracks;
		std::vector<Keyframe> keyframes;
	};

	// What every figure loaded from one file has in common, checked once: its animations and
	// keyframes, and its tracks without their parts. Never changed once made.
	struct Frames {
		float framesPerSecond = 0;
		std::vector<Animation> animations;
		// Their parts are null: each figure's timeline brings its own.
		std::vector<Track> tracks;
		std::vector<Keyframe> keyframes;
		// Each keyframe's opacity, rounded once.
		std::vector<uint8_t> keyOpacities;
	};

	// p_nameForLogs names the figure in log lines. Tracks that break the Track rules, and
	// animations with start > end or a negative start, are dropped with a log line.
	static RefPtr<Timeline> create(Definition p_definition, std::string_view p_nameForLogs);
	// The same checks once for figures built over and over from one description, whose tracks
	// need no part yet.
	static std::shared_ptr<const Frames> share(Definition p_definition, std::string_view p_nameForLogs);
	// A timeline over shared frames: p_parts holds the part of each of p_frames' tracks, in
	// order. A track whose part is missing is dropped with a log line.
	static RefPtr<Timeline> create(std::shared_ptr<const Frames> p_frames, const std::vector<RefPtr<Node>> &p_parts,
			std::string_view p_nameForLogs);

	// Starts p_animation at its first frame, which is shown at once. An unknown name changes
	// nothing, and logs one line the first time it is asked of a figure of that name (every
	// customer plays the same few animations of the same two figures).
	void play(std::string_view p_animation, bool p_loop);
	// Shows p_frame (held to 0 and above) at once and stops there; the current animation stays
	// selected, so resume() goes on from this frame, entering the animation at its start if the
	// frame lies outside it.
	void gotoFrameAndPause(int p_frame);
	void pause();
	// Goes on playing the current animation; does nothing while none has been played.
	void resume();
	bool isPlaying() const { return playing_; }
	int getCurrentFrame() const { return frame_; }
	// Empty while no animation has been played.
	const std::string &getCurrentAnimation() const;
	bool hasAnimation(std::string_view p_name) const { return findAnimation(p_name) >= 0; }
	std::vector<std::string> animationNames() const;
	// 0 for a figure without a usable timeline.
	float getFramesPerSecond() const { return fps_; }

protected:
	Timeline(std::shared_ptr<const Frames> p_frames, std::vector<Track> p_tracks, std::string p_nameForLogs);
	double advanceBy(Node *p_target, double p_dt) override;

private:
	int findAnimation(std::string_view p_name) const;
	// Moves on by p_count whole frames within the current animation.
	void stepFrames(double p_count);
	void applyFrame(int p_frame);

	// What every step reads first, next to the action's own state.
	float fps_ = 0;
	bool loop_ = false;
	bool playing_ = false;
	// Part of a frame already elapsed towards the next one, in frames.
	double pending_ = 0;
	int animation_ = -1;
	int frame_ = 0;
	std::shared_ptr<const Frames> frames_;
	// The shared tracks with this figure's parts.
	std::vector<Track> tracks_;
	std::string nameForLogs_;
};

} // namespace engine
