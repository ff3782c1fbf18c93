// WindowInput: where the platform and the automation feed touches in window coordinates
// (pixels, origin bottom-left). Each point is mapped into the stage's coordinates, which the
// scenes and the InputDispatcher work in. A touch that goes down outside the stage (in a
// margin around it, or beyond the window) reaches nothing: its moves and its release are
// dropped too. A touch that went down on the stage is followed wherever it moves, so a
// button pressed and dragged into a margin is cancelled on release as anywhere else.
// Owned by the SceneDirector, whose stage it reads at each call; main thread only.
#pragma once

#include "engine/math.h"

namespace engine {

class SceneDirector;

class WindowInput {
public:
	explicit WindowInput(SceneDirector &p_director) : director_(p_director) {}

	void touchDown(Vec2 p_window);
	void touchMove(Vec2 p_window);
	void touchUp(Vec2 p_window);
	// The platform lost the touch (window left, focus lost).
	void touchCancel();

	// A touch is down, on the stage or outside it.
	bool isTouching() const;
	// Where the touch is now, in window coordinates.
	Vec2 currentTouchLocation() const;
	// Forgets a touch held outside the stage (the director's reset).
	void reset() { outside_ = false; }

private:
	SceneDirector &director_;
	bool outside_ = false;
	Vec2 outsideAt_;
};

} // namespace engine
