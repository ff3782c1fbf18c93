// InputDispatcher: delivers the platform's touches and keys to the running scene. A touch
// is offered first to buttons, topmost on screen first; a button takes it when it accepts
// touches (touch-enabled, enabled, it and its ancestors visible) and the point lies inside
// its transformed rectangle, and then swallows it. A visible node that blocks touches
// (Node::setBlocksTouches) and lies under the point ends the offer where it stands in that
// order: the buttons beneath it are not asked, and of the listeners only those drawn from it
// upwards are. A touch no button takes goes to the one-by-one touch listeners of visible
// nodes, topmost first; a claim stays with the listener that made it, whatever happens to the
// node's other listeners. Key releases go to every key listener of the running scene. While
// a scene transition runs nothing is delivered.
// Owned by the SceneDirector; main thread only. Call-backs may change the tree or replace
// the scene: the candidates are gathered (and held) before any of them is called.
#pragma once

#include "engine/input.h"
#include "engine/math.h"
#include "engine/ref.h"

#include <functional>
#include <vector>

namespace engine {

class Button;
class Node;
class Scene;
struct TouchListener;

class InputDispatcher {
public:
	InputDispatcher();
	~InputDispatcher();
	InputDispatcher(const InputDispatcher &) = delete;
	InputDispatcher &operator=(const InputDispatcher &) = delete;

	// Screen points, origin bottom-left.
	void touchDown(Vec2 p_point);
	void touchMove(Vec2 p_point);
	void touchUp(Vec2 p_point);
	// The platform lost the touch (window left, focus lost): cancels it.
	void touchCancel();
	void keyReleased(int p_keyCode);

	bool isTouching() const { return touching_; }
	Vec2 currentTouchLocation() const { return touch_.location; }
	// Forgets the touch in progress without telling anyone (the scene is gone).
	void reset();

	// The topmost button that would take a touch at p_point, or null (none there, or a node
	// that blocks touches lies above it).
	Button *buttonAt(Vec2 p_point);

private:
	// Fills candidates_ with the visible nodes that may take part in a touch, in drawing order.
	void gatherCandidates(Scene *p_scene);
	struct Hit {
		Button *button = nullptr;
		// Candidates below this index are beneath a node that blocks the touch.
		size_t lowest = 0;
	};
	Hit hitAt(Vec2 p_point) const;

	bool touching_ = false;
	bool ignoring_ = false;
	Touch touch_;
	RefPtr<Button> button_;
	struct Claim {
		RefPtr<Node> node;
		uint64_t listener; // its TouchListenerId
	};
	std::vector<Claim> claims_;
	// Released at a point (ended, or cancelled when outside a button), or lost (null: cancelled).
	void endTouch(const Vec2 *p_releasedAt);
	void tellClaims(std::vector<Claim> p_claims, std::function<void(const Touch &)> TouchListener::*p_handler);
	std::vector<RefPtr<Node>> candidates_;
};

} // namespace engine
