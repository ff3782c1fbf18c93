/*
 * Passes window touches to the stage's input in stage coordinates. A touch that starts off the
 * stage is kept here until its up or cancel, even if it moves onto the stage.
 */
#include "engine/window_input.h"

#include "engine/scene_director.h"

namespace engine {

void WindowInput::touchDown(Vec2 p_window) {
	// A new touch replaces the one in progress, as the dispatcher's own does.
	outside_ = false;
	if (!director_.getStageRect().contains(p_window)) {
		// Ends a stage touch still in progress, since the new one never reaches the stage's input.
		director_.input().touchCancel();
		outside_ = true;
		outsideAt_ = p_window;
		return;
	}
	director_.input().touchDown(director_.windowToStage(p_window));
}

void WindowInput::touchMove(Vec2 p_window) {
	if (outside_) {
		outsideAt_ = p_window;
		return;
	}
	director_.input().touchMove(director_.windowToStage(p_window));
}

void WindowInput::touchUp(Vec2 p_window) {
	if (outside_) {
		outside_ = false;
		return;
	}
	director_.input().touchUp(director_.windowToStage(p_window));
}

void WindowInput::touchCancel() {
	if (outside_) {
		outside_ = false;
		return;
	}
	director_.input().touchCancel();
}

bool WindowInput::isTouching() const { return outside_ || director_.input().isTouching(); }

Vec2 WindowInput::currentTouchLocation() const {
	// outsideAt_ is already in window coordinates.
	return outside_ ? outsideAt_ : director_.stageToWindow(director_.input().currentTouchLocation());
}

} // namespace engine
