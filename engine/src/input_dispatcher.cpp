/*
 * Routes one touch at a time, and key releases, to the nodes of the running scene. touchDown()
 * lists the candidates in drawing order and searches them from the top; the touch then belongs
 * either to one button or to the listeners that claim it, and later moves and the end go to those
 * alone. A touch that begins during a transition or without a scene is ignored until it ends. Keys
 * skip the hit test and go through the whole tree.
 */
#include "engine/input_dispatcher.h"

#include "engine/button.h"
#include "engine/node.h"
#include "engine/scene_director.h"

#include <algorithm>

namespace engine {
namespace {

// Appends the visible nodes of p_node's subtree in drawing order.
template <typename Accept>
void collectInDrawOrder(Node &p_node, std::vector<RefPtr<Node>> &r_out, const Accept &p_accept) {
	if (!p_node.isVisible()) {
		return;
	}
	const auto &children = p_node.getChildren();
	size_t i = 0;
	// Relies on the children being sorted by z-order: with -1, 0 and 2, the first is drawn before
	// the node and the other two after it.
	for (; i < children.size() && children[i]->getZOrder() < 0; ++i) {
		collectInDrawOrder(*children[i], r_out, p_accept);
	}
	if (p_accept(p_node)) {
		r_out.emplace_back(&p_node);
	}
	for (; i < children.size(); ++i) {
		collectInDrawOrder(*children[i], r_out, p_accept);
	}
}

// The node's first listener whose id is greater than p_id; the ids grow along the list.
const AttachedTouchListener *firstListenerAfter(const Node &p_node, TouchListenerId p_id) {
	// The result points into the node's own list, so callers copy the listener before running it.
	const auto &attached = p_node.getTouchListeners();
	const auto found = std::find_if(attached.begin(), attached.end(),
			[p_id](const AttachedTouchListener &p_listener) { return p_listener.id > p_id; });
	return found == attached.end() ? nullptr : &*found;
}

bool inputBlocked() {
	const SceneDirector &director = SceneDirector::getInstance();
	return director.isTransitionRunning() || !director.getRunningScene();
}

} // namespace

InputDispatcher::InputDispatcher() = default;
InputDispatcher::~InputDispatcher() = default;

// Drops the touch without telling its button or listeners, unlike touchCancel().
void InputDispatcher::reset() {
	touching_ = false;
	ignoring_ = false;
	button_.reset();
	claims_.clear();
	candidates_.clear();
}

void InputDispatcher::gatherCandidates(Scene *p_scene) {
	candidates_.clear();
	collectInDrawOrder(*p_scene, candidates_, [](Node &p_node) {
		if (p_node.blocksTouches() || !p_node.getTouchListeners().empty()) {
			return true;
		}
		auto *button = dynamic_cast<Button *>(&p_node);
		return button && button->acceptsTouches();
	});
}

InputDispatcher::Hit InputDispatcher::hitAt(Vec2 p_point) const {
	// The index returned is the lowest candidate still offered the touch: with a blocker at 3 of
	// 6, nodes 5, 4 and 3 are offered it and 2 to 0 are not.
	for (size_t i = candidates_.size(); i-- > 0;) {
		Node &node = *candidates_[i];
		auto *button = dynamic_cast<Button *>(&node);
		if (button && button->acceptsTouches() && button->hitTest(p_point)) {
			return {button, i};
		}
		if (node.blocksTouches() && node.hitTest(p_point)) {
			return {nullptr, i};
		}
	}
	return {};
}

Button *InputDispatcher::buttonAt(Vec2 p_point) {
	Scene *scene = SceneDirector::getInstance().getRunningScene();
	if (!scene || inputBlocked()) {
		return nullptr;
	}
	gatherCandidates(scene);
	Button *button = hitAt(p_point).button;
	candidates_.clear();
	return button;
}

void InputDispatcher::touchDown(Vec2 p_point) {
	// A second press without a release cancels the first, so its owner still hears an end.
	if (touching_) {
		touchCancel();
	}
	touching_ = true;
	touch_ = {p_point, p_point};
	// Decided once per touch: a transition that finishes before the release does not bring the
	// touch back to life.
	ignoring_ = inputBlocked();
	if (ignoring_) {
		return;
	}
	Scene *scene = SceneDirector::getInstance().getRunningScene();
	RefPtr<Scene> keepScene(scene);

	gatherCandidates(scene);
	const Hit hit = hitAt(p_point);
	// A button that is hit takes the touch alone, even from listeners on nodes drawn above it.
	if (hit.button) {
		button_ = hit.button;
		candidates_.clear();
		// A second reference, so the button outlives its own call-back even if that resets the
		// dispatcher.
		RefPtr<Button> button = button_;
		button->touchBegan(touch_);
		return;
	}

	// Held here, since the call-backs may change the tree (and ask the dispatcher again).
	std::vector<RefPtr<Node>> offered;
	offered.swap(candidates_);

	// Topmost first; each claimed listener keeps the touch, a swallowing one stops the offer.
	for (size_t i = offered.size(); i-- > hit.lowest;) {
		Node *node = offered[i].get();
		bool swallowed = false;
		// By id, which grows in the order of the node's list: a listener may add or remove
		// listeners of its node, and each listener is offered the touch once.
		TouchListenerId after = 0;
		while (const AttachedTouchListener *next = firstListenerAfter(*node, after)) {
			// Advanced before the call, so a refusal moves on to the next listener.
			after = next->id;
			const TouchListener listener = next->listener;
			if (!node->isRunning()) {
				break;
			}
			// A listener without onBegan can never claim, so its other handlers stay silent.
			if (!listener.onBegan || !listener.onBegan(touch_)) {
				continue;
			}
			claims_.push_back({offered[i], after});
			if (listener.swallow) {
				swallowed = true;
				break;
			}
		}
		if (swallowed) {
			break;
		}
	}
	// Releases the nodes, then hands the emptied buffer back for the next touch to reuse.
	offered.clear();
	offered.swap(candidates_);
}

void InputDispatcher::tellClaims(std::vector<Claim> p_claims, std::function<void(const Touch &)> TouchListener::*p_handler) {
	// A copy of the list and of each listener: a handler may remove nodes or add listeners.
	for (const Claim &claim : p_claims) {
		if (!claim.node->isRunning()) {
			continue;
		}
		// Finds the first id not below the claimed one, so the ids must be compared: if 5 was
		// removed from 3, 5, 7, this gives 7, which is skipped.
		const AttachedTouchListener *claimed = firstListenerAfter(*claim.node, claim.listener - 1);
		if (claimed && claimed->id == claim.listener) {
			const TouchListener listener = claimed->listener;
			if (listener.*p_handler) {
				(listener.*p_handler)(touch_);
			}
		}
	}
}

void InputDispatcher::touchMove(Vec2 p_point) {
	if (!touching_ || ignoring_) {
		return;
	}
	touch_.location = p_point;
	if (RefPtr<Button> button = button_) {
		button->touchMoved(touch_);
		return;
	}
	tellClaims(claims_, &TouchListener::onMoved);
}

void InputDispatcher::touchUp(Vec2 p_point) { endTouch(&p_point); }

void InputDispatcher::touchCancel() { endTouch(nullptr); }

void InputDispatcher::endTouch(const Vec2 *p_releasedAt) {
	if (!touching_) {
		return;
	}
	// The state is cleared before any call-back runs, so one that cancels or starts a touch does
	// not end this one twice.
	touching_ = false;
	if (ignoring_) {
		ignoring_ = false;
		return;
	}
	// A cancelled touch keeps the location of its last move.
	if (p_releasedAt) {
		touch_.location = *p_releasedAt;
	}
	if (RefPtr<Button> button = std::move(button_)) {
		// The flag is true just for a release over a button that is still running and visible; a
		// cancel passes false.
		button->touchEnded(
				touch_, p_releasedAt && button->isRunning() && button->isVisibleInTree() && button->hitTest(*p_releasedAt));
		return;
	}
	std::vector<Claim> claims = std::move(claims_);
	claims_.clear();
	tellClaims(claims, p_releasedAt ? &TouchListener::onEnded : &TouchListener::onCancelled);
}

void InputDispatcher::keyReleased(int p_keyCode) {
	if (inputBlocked()) {
		return;
	}
	Scene *scene = SceneDirector::getInstance().getRunningScene();
	RefPtr<Scene> keepScene(scene);
	// Collected before any listener runs, since one may change the tree being walked.
	std::vector<RefPtr<Node>> listeners;
	// Key listeners hear keys whether or not their node is visible.
	std::vector<Node *> stack{scene};
	while (!stack.empty()) {
		Node *node = stack.back();
		stack.pop_back();
		if (!node->getKeyListeners().empty()) {
			listeners.emplace_back(node);
		}
		const auto &children = node->getChildren();
		// Pushed last to first, so that they are popped in list order, each parent before its
		// children.
		for (size_t i = children.size(); i-- > 0;) {
			stack.push_back(children[i].get());
		}
	}
	for (const auto &node : listeners) {
		// The count is taken first, so a listener added during this key does not hear it; the
		// second bound covers removals.
		const size_t count = node->getKeyListeners().size();
		for (size_t k = 0; k < count && k < node->getKeyListeners().size(); ++k) {
			if (!node->isRunning()) {
				break;
			}
			const KeyListener listener = node->getKeyListeners()[k];
			if (listener) {
				listener(p_keyCode);
			}
		}
	}
}

} // namespace engine
