/*
 * Keeps a tree of nodes with their transforms, running state, actions and input listeners. A
 * parent holds references to its children, while a child points back with a plain pointer that is
 * cleared when the two part. Adding a child under a running parent enters it at once; the removal
 * methods end in detachChild, which exits, cleans up and unlinks it. Nodes that need ticks join
 * the Scheduler, and stepActions advances their actions. Code run by an action may change the tree
 * or the action list, so finished actions are swept out only after the step.
 */
#include "engine/node.h"

#include "engine/action.h"
#include "engine/log.h"
#include "engine/scheduler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

// One counter serves all nodes and moves on at every successful addChild, so a child that is
// removed and added again counts as new.
uint64_t g_nextArrival = 1;

bool drawsBefore(const RefPtr<Node> &p_a, const RefPtr<Node> &p_b, uint64_t p_arrivalA, uint64_t p_arrivalB) {
	if (p_a->getZOrder() != p_b->getZOrder()) {
		return p_a->getZOrder() < p_b->getZOrder();
	}
	return p_arrivalA < p_arrivalB;
}

} // namespace

RefPtr<Node> Node::create() { return RefPtr<Node>(new Node()); }

Node::Node() = default;

// Children may outlive this node through references held elsewhere, so their back pointers are
// cleared. No onExit or cleanup runs here.
Node::~Node() {
	for (auto &child : children_) {
		child->parent_ = nullptr;
	}
	if (ticking_) {
		Scheduler::instance().remove(this);
	}
}

// Size helpers ---------------------------------------------------------------------------

void Node::setWAuto(float p_width) {
	if (contentSize_.width <= 0) {
		log::debug("node", "setWAuto on '", name_, "' with no content width ignored");
		return;
	}
	const float scale = p_width / contentSize_.width;
	scaleX_ = scaleY_ = scale;
	displayedW_ = p_width;
	displayedH_ = contentSize_.height * scale;
}

void Node::setHAuto(float p_height) {
	if (contentSize_.height <= 0) {
		log::debug("node", "setHAuto on '", name_, "' with no content height ignored");
		return;
	}
	const float scale = p_height / contentSize_.height;
	scaleX_ = scaleY_ = scale;
	displayedH_ = p_height;
	displayedW_ = contentSize_.width * scale;
}

// Changes the x scale alone, so unlike setWAuto it may distort the picture.
void Node::setW(float p_width) {
	if (contentSize_.width <= 0) {
		log::debug("node", "setW on '", name_, "' with no content width ignored");
		return;
	}
	scaleX_ = p_width / contentSize_.width;
	displayedW_ = p_width;
}

void Node::setH(float p_height) {
	if (contentSize_.height <= 0) {
		log::debug("node", "setH on '", name_, "' with no content height ignored");
		return;
	}
	scaleY_ = p_height / contentSize_.height;
	displayedH_ = p_height;
}

// Tree -----------------------------------------------------------------------------------

void Node::addChild(const RefPtr<Node> &p_child) { addChild(p_child, p_child ? p_child->zOrder_ : 0); }

void Node::addChild(const RefPtr<Node> &p_child, int p_zOrder) { addChild(p_child, p_zOrder, p_child ? p_child->tag_ : -1); }

void Node::addChild(const RefPtr<Node> &p_child, int p_zOrder, int p_tag) {
	if (!p_child) {
		log::warn("node", "addChild with no node on '", name_, "' ignored");
		return;
	}
	if (p_child->parent_) {
		log::warn("node", "addChild: '", p_child->name_, "' already has a parent; remove it first");
		return;
	}
	// The walk starts at this node itself, so adding a node to itself is refused too. A loop in
	// the tree would make every walk up the parents endless.
	for (const Node *up = this; up; up = up->parent_) {
		if (up == p_child.get()) {
			log::warn("node", "addChild: a node cannot become its own descendant");
			return;
		}
	}
	p_child->zOrder_ = p_zOrder;
	p_child->tag_ = p_tag;
	p_child->arrival_ = g_nextArrival++;
	p_child->parent_ = this;
	insertInDrawingOrder(p_child);
	// Comes last, so that onEnter finds the node already linked and in its place. Under a parent
	// that is not running, the child waits for the parent's own onEnter.
	if (running_) {
		p_child->onEnter();
	}
}

void Node::removeFromParent() {
	if (parent_) {
		parent_->removeChild(this);
	}
}

void Node::removeChild(Node *p_child) {
	for (size_t i = 0; i < children_.size(); ++i) {
		if (children_[i].get() == p_child) {
			detachChild(i, nullptr);
			return;
		}
	}
}

// Spares the action that is being advanced right now, since it is what asked for the removal and
// its code is still running. stepActions stops it once advance returns.
void Node::removeFromParentByOwnAction() {
	if (!parent_) {
		return;
	}
	const auto &siblings = parent_->children_;
	for (size_t i = 0; i < siblings.size(); ++i) {
		if (siblings[i].get() == this) {
			parent_->detachChild(i, steppingAction_);
			return;
		}
	}
}

void Node::removeAllChildren() {
	// Taking the last child each time shifts no others, and the list is looked at afresh on every
	// turn.
	while (!children_.empty()) {
		detachChild(children_.size() - 1, nullptr);
	}
}

// The local reference keeps the child alive until the end, even if the list held the last one.
// onExit and cleanup run while parent_ is still set, so both can reach the parent. They must not
// change this node's list of children, because p_index is used again for the erase.
void Node::detachChild(size_t p_index, const Action *p_spared) {
	RefPtr<Node> child = children_[p_index];
	if (child->running_) {
		child->onExit();
	}
	child->cleanup(p_spared);
	child->parent_ = nullptr;
	children_.erase(children_.begin() + std::ptrdiff_t(p_index));
}

// The spared action can only be one of this node's own; descendants lose all of theirs.
void Node::cleanup(const Action *p_spared) {
	stopActionsExcept(p_spared);
	unscheduleUpdate();
	// Listeners often hold their own node; dropping them here breaks that cycle. The input
	// dispatcher calls a copy, so one that is running now finishes safely.
	touchListeners_.clear();
	keyListeners_.clear();
	onCleanup();
	for (auto &child : children_) {
		child->cleanup(nullptr);
	}
}

void Node::insertInDrawingOrder(RefPtr<Node> p_child) {
	// After every child that draws before it: a new child goes last among those of its z.
	const auto place = std::upper_bound(children_.begin(), children_.end(), p_child,
			[](const RefPtr<Node> &p_a, const RefPtr<Node> &p_b) { return drawsBefore(p_a, p_b, p_a->arrival_, p_b->arrival_); });
	children_.insert(place, std::move(p_child));
}

Node *Node::getChildByTag(int p_tag) const {
	for (const auto &child : children_) {
		if (child->tag_ == p_tag) {
			return child.get();
		}
	}
	return nullptr;
}

Node *Node::getChildByName(std::string_view p_name) const {
	for (const auto &child : children_) {
		if (child->name_ == p_name) {
			return child.get();
		}
	}
	return nullptr;
}

void Node::setZOrder(int p_zOrder) {
	if (zOrder_ == p_zOrder) {
		return;
	}
	zOrder_ = p_zOrder;
	if (parent_) {
		std::vector<RefPtr<Node>> &siblings = parent_->children_;
		const auto mine = std::find_if(siblings.begin(), siblings.end(), [this](const RefPtr<Node> &p_sibling) { return p_sibling.get() == this; });
		// Moving the reference out keeps the node alive across the erase. Its arrival number
		// stays, so it does not simply go last in its new z: if A arrived before B, giving A the z
		// of B puts A in front of B in the list.
		RefPtr<Node> self = std::move(*mine);
		siblings.erase(mine);
		parent_->insertInDrawingOrder(std::move(self));
	}
}

// Running state ----------------------------------------------------------------------------

void Node::onEnter() {
	running_ = true;
	joinTicking();
	// An onEnter may add children, which can move the vector's storage, so the loop goes by index
	// and holds its own reference. A child added that way has already been entered by addChild,
	// hence the check.
	for (size_t i = 0; i < children_.size(); ++i) {
		RefPtr<Node> child = children_[i];
		if (!child->running_) {
			child->onEnter();
		}
	}
}

// Actions and the scheduled update are kept, so a node that enters again without a cleanup carries
// on with them.
void Node::onExit() {
	running_ = false;
	if (ticking_) {
		Scheduler::instance().remove(this);
	}
	for (size_t i = 0; i < children_.size(); ++i) {
		RefPtr<Node> child = children_[i];
		if (child->running_) {
			child->onExit();
		}
	}
}

// Actions ------------------------------------------------------------------------------------

Action *Node::runAction(const RefPtr<Action> &p_action) {
	if (!p_action) {
		return nullptr;
	}
	const Scheduler &scheduler = Scheduler::instance();
	// An action started during a step carries that step's serial, and stepActions passes over it
	// until the next one. Started in step 7, it first advances in step 8, so it is not charged for
	// time before its start.
	p_action->startSerial = scheduler.isSteppingActions() ? scheduler.stepSerial() : 0;
	// Room for a few at once from the start: a call-back that runs the node's next action while
	// the current one still sits in the list then allocates nothing.
	if (actions_.capacity() == 0) {
		actions_.reserve(4);
	}
	actions_.push_back(p_action);
	joinTicking();
	return p_action.get();
}

void Node::stopAllActions() { stopActionsExcept(nullptr); }

void Node::stopActionsExcept(const Action *p_spared) {
	for (auto &action : actions_) {
		if (action.get() != p_spared) {
			action->stop();
		}
	}
	// During a step the list must keep its entries, because stepActions walks it by index and uses
	// a plain pointer to the current action. The sweep then happens at the end of that step.
	if (!steppingActions_) {
		compactActions();
	}
}

void Node::stopAction(Action *p_action) {
	for (auto &action : actions_) {
		if (action.get() == p_action) {
			action->stop();
		}
	}
	if (!steppingActions_) {
		compactActions();
	}
}

// Finished actions can still sit in the list during a step, so its size alone would count too
// many.
size_t Node::getNumberOfRunningActions() const {
	return size_t(std::count_if(actions_.begin(), actions_.end(), [](const RefPtr<Action> &p_a) { return !p_a->isDone(); }));
}

void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

void Node::scheduleUpdate() {
	updateScheduled_ = true;
	joinTicking();
}

void Node::unscheduleUpdate() { updateScheduled_ = false; }

void Node::stepActions(double p_dt, uint64_t p_stepSerial) {
	steppingActions_ = true;
	// Fixed before the loop, so actions appended by a call-back are left for a later step.
	const size_t count = actions_.size();
	for (size_t i = 0; i < count && i < actions_.size(); ++i) {
		// actions_ keeps it: nothing lets go of an action while they step (compaction waits
		// for the end, and the scheduler holds this node).
		Action *action = actions_[i].get();
		if (action->isDone() || action->startSerial == p_stepSerial) {
			continue;
		}
		steppingAction_ = action;
		action->advance(this, p_dt);
		steppingAction_ = nullptr;
		if (!running_) {
			// Left the tree during this step (remove-self spares its own sequence until now).
			action->stop();
			break;
		}
		// A call-back paused the node, so its remaining actions do not advance in this step.
		if (paused_) {
			break;
		}
	}
	steppingActions_ = false;
	compactActions();
}

void Node::compactActions() {
	std::erase_if(actions_, [](const RefPtr<Action> &p_a) { return p_a->isDone(); });
}

void Node::joinTicking() {
	if (!ticking_ && needsTicks()) {
		Scheduler::instance().add(this);
	}
}

// Input ----------------------------------------------------------------------------------------

TouchListenerId Node::addTouchListener(TouchListener p_listener) {
	// The counter is shared by all nodes and raised before use, so ids start at 1 and do not
	// repeat between nodes.
	static TouchListenerId lastId = 0;
	touchListeners_.push_back({++lastId, std::move(p_listener)});
	return lastId;
}

void Node::removeTouchListener(TouchListenerId p_id) {
	std::erase_if(touchListeners_, [p_id](const AttachedTouchListener &p_attached) { return p_attached.id == p_id; });
}

void Node::addKeyListener(KeyListener p_listener) { keyListeners_.push_back(std::move(p_listener)); }

// Transforms -------------------------------------------------------------------------------------

Affine Node::nodeToParentTransform() const {
	const float radians = rotation_ * float(std::numbers::pi / 180.0);
	const float cosine = std::cos(radians);
	const float sine = std::sin(radians);
	// Clockwise rotation in a y-up space, after scaling about the pivot.
	const float a = cosine * scaleX_;
	const float b = -sine * scaleX_;
	const float c = sine * scaleY_;
	const float d = cosine * scaleY_;
	const Vec2 pivot{pivot_.x * contentSize_.width, pivot_.y * contentSize_.height};
	const Vec2 anchor{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
	// The anchor sits on the position; scale and rotation turn about the pivot.
	const Vec2 origin = position_ + (pivot - anchor);
	// Subtracting the turned and scaled pivot makes the local pivot land on origin. For content of
	// 100 by 50 at (10, 20), anchor (0, 0), a central pivot, scale 2 and no rotation, origin is
	// (60, 45) and the offset (-40, -5). The anchor's point thus meets the position only while
	// scale and rotation leave it in place.
	return {a, b, c, d, origin.x - (a * pivot.x + c * pivot.y), origin.y - (b * pivot.x + d * pivot.y)};
}

Affine Node::nodeToWorldTransform() const {
	Affine world = nodeToParentTransform();
	for (const Node *up = parent_; up; up = up->parent_) {
		// The parent's transform goes on the left because it applies after the child's.
		world = up->nodeToParentTransform() * world;
	}
	return world;
}

Vec2 Node::convertToNodeSpace(Vec2 p_worldPoint) const { return nodeToWorldTransform().inverse().apply(p_worldPoint); }

Vec2 Node::convertToWorldSpace(Vec2 p_localPoint) const { return nodeToWorldTransform().apply(p_localPoint); }

// Tests the content box in local space, so rotation and scale are accounted for, then the clips of
// this node and its ancestors by their upright boxes in the world. Visibility is not looked at;
// isVisibleInTree answers that.
bool Node::hitTest(Vec2 p_worldPoint) const {
	const Affine world = nodeToWorldTransform();
	// A node scaled to zero has no inverse and cannot be hit.
	if (!world.invertible()) {
		return false;
	}
	const Vec2 local = world.inverse().apply(p_worldPoint);
	if (!Rect{{0, 0}, contentSize_}.contains(local)) {
		return false;
	}
	for (const Node *node = this; node; node = node->parent_) {
		if (const Rect *clip = node->getClipRect()) {
			const Affine clipWorld = node->nodeToWorldTransform();
			if (!clipWorld.invertible()) {
				return false;
			}
			Vec2 corners[4];
			transformedCorners(*clip, clipWorld, corners);
			if (!boundingBox(corners, 4).contains(p_worldPoint)) {
				return false;
			}
		}
	}
	return true;
}

bool Node::isVisibleInTree() const {
	for (const Node *node = this; node; node = node->parent_) {
		if (!node->visible_) {
			return false;
		}
	}
	return true;
}

// Gives the upright box around the transformed content: a square of side 100 turned by 45 degrees
// yields sides of about 141.
Rect Node::worldBounds(const Affine &p_world) const {
	Vec2 corners[4];
	transformedCorners({{0, 0}, contentSize_}, p_world, corners);
	return boundingBox(corners, 4);
}

} // namespace engine
