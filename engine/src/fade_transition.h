// FadeTransition: the scene the director runs while it fades from one scene to another
// through black. It holds both scenes (which the director keeps entered, so both step) and
// has no children of its own. A fade may start part-way, at a darkness reached by the fade
// it replaces; without an outgoing scene it only brightens towards the incoming one.
#pragma once

#include "engine/scene.h"

namespace engine {

class FadeTransition : public Scene {
public:
	// p_seconds is the length of a whole fade; it starts where the black is
	// p_startBlackness (0 to 1): darkening from there, or with no outgoing scene, brightening.
	static RefPtr<FadeTransition> create(
			RefPtr<Scene> p_outgoing, RefPtr<Scene> p_incoming, float p_seconds, float p_startBlackness = 0);
	const char *typeName() const override { return "FadeTransition"; }

	Scene *outgoing() const { return outgoing_.get(); }
	Scene *incoming() const { return incoming_.get(); }
	RefPtr<Scene> takeOutgoing() { return std::move(outgoing_); }
	RefPtr<Scene> takeIncoming() { return std::move(incoming_); }
	void advance(float p_dt) { elapsed_ += double(p_dt); }
	bool isFinished() const { return elapsed_ >= duration_; }
	// The scene on screen now: the outgoing one in the first half, the incoming one after.
	bool showsIncoming() const { return elapsed_ >= duration_ / 2; }
	// 0 (no black) to 1 (all black).
	float blackness() const;
	double elapsed() const { return elapsed_; }
	double duration() const { return duration_; }
	// Whether the incoming scene's pictures were all made under the first half (SceneDirector).
	bool isIncomingPrepared() const { return incomingPrepared_; }
	void setIncomingPrepared() { incomingPrepared_ = true; }
	// The scene on screen now, or null (brightening with nothing to fade from).
	Scene *shownScene() const { return showsIncoming() ? incoming_.get() : outgoing_.get(); }

private:
	FadeTransition() = default;
	RefPtr<Scene> outgoing_;
	RefPtr<Scene> incoming_;
	double duration_ = 0;
	double elapsed_ = 0;
	bool incomingPrepared_ = false;
};

} // namespace engine
