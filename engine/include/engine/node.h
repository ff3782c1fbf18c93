// Node: the element of the scene tree. A node has a place in its parent's space (origin
// bottom-left, y up), an anchor point, a content size, scale, clockwise rotation,
// visibility, opacity, a colour tint, a z-order, a tag, a name and an ordered list of
// children. Children are drawn in order of z, then of insertion; a child with z < 0 is
// drawn before its parent.
//
// Ownership: nodes are reference counted (ref.h). A parent holds its children; create()
// functions return a RefPtr, or null when initialisation fails. Removing a node from its
// parent is for good: it stops its actions and its per-frame update and drops its touch
// and key listeners (and those of its descendants), so a listener or call-back that holds
// its own node does not keep it alive. The one exception is a remove-self step: the steps
// of its sequence that follow it still run in that frame, then the sequence ends.
// A node may remove itself, or its scene may be replaced, from inside its own action
// call-back, button call-back or per-frame update: whoever makes the call holds a
// reference, so destruction waits until the call returns.
//
// Running: a node is "running" while it hangs in a scene the director has entered. Only
// running nodes step their actions and per-frame updates, receive input and are drawn.
#pragma once

#include "engine/math.h"
#include "engine/ref.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Action;
class RenderContext;
class StateWriter;
class Scheduler;
struct Touch;

// A one-by-one touch listener attached to a node. onBegan returns true to claim the touch;
// a claimed touch then reports moved and ended (or cancelled) to that listener only.
// With swallow set, a claimed touch is not offered to listeners further down.
struct TouchListener {
	std::function<bool(const Touch &)> onBegan;
	std::function<void(const Touch &)> onMoved;
	std::function<void(const Touch &)> onEnded;
	std::function<void(const Touch &)> onCancelled;
	bool swallow = true;
};

// Names one touch listener of one node, for removing it; never 0, never reused.
using TouchListenerId = uint64_t;

// A touch listener as its node holds it.
struct AttachedTouchListener {
	TouchListenerId id;
	TouchListener listener;
};

// Called when a key is released; the platform's Back key arrives as keys::back.
using KeyListener = std::function<void(int p_keyCode)>;

class Node : public RefCounted {
public:
	static RefPtr<Node> create();

	// What kind of node this is, for dumps ("Node", "Sprite", "Label", ...).
	virtual const char *typeName() const { return "Node"; }

	// Place and shape -------------------------------------------------------------------
	void setPosition(Vec2 p_position) { position_ = p_position; }
	void setPosition(float p_x, float p_y) { position_ = {p_x, p_y}; }
	Vec2 getPosition() const { return position_; }
	float getPositionX() const { return position_.x; }
	float getPositionY() const { return position_.y; }
	// The point of the node, as fractions of its content size, that sits on its position.
	void setAnchorPoint(Vec2 p_anchor) { anchor_ = p_anchor; pivot_ = p_anchor; }
	Vec2 getAnchorPoint() const { return anchor_; }
	void setContentSize(Size p_size) { contentSize_ = p_size; }
	Size getContentSize() const { return contentSize_; }
	void setScale(float p_scale) { scaleX_ = scaleY_ = p_scale; }
	void setScaleX(float p_scale) { scaleX_ = p_scale; }
	void setScaleY(float p_scale) { scaleY_ = p_scale; }
	float getScaleX() const { return scaleX_; }
	float getScaleY() const { return scaleY_; }
	// Degrees; positive turns clockwise on screen, about the anchor point.
	void setRotation(float p_degrees) { rotation_ = p_degrees; }
	float getRotation() const { return rotation_; }

	// Size helpers. Displayed size = content size × scale. The setters compute the scale
	// from the content size at the moment of the call, and remember the displayed size; on a
	// node with no content size on that axis they change nothing and log one line.
	float getW() const { return contentSize_.width * scaleX_; }
	float getH() const { return contentSize_.height * scaleY_; }
	void setWAuto(float p_width);
	void setHAuto(float p_height);
	void setW(float p_width);
	void setH(float p_height);
	// The displayed width and height the helpers stored last.
	float storedDisplayedWidth() const { return displayedW_; }
	float storedDisplayedHeight() const { return displayedH_; }

	// Look -------------------------------------------------------------------------------
	void setVisible(bool p_visible) { visible_ = p_visible; }
	bool isVisible() const { return visible_; }
	// 0 (invisible) to 255. Not inherited by children, except a widget's own parts.
	void setOpacity(uint8_t p_opacity) { opacity_ = p_opacity; }
	uint8_t getOpacity() const { return opacity_; }
	// A multiplicative tint; white leaves the picture as it is. Not inherited by children.
	void setColor(Color3B p_color) { color_ = p_color; }
	Color3B getColor() const { return color_; }
	// A backdrop (a floor, the ground, a background picture) continues past the stage to the
	// window's edges: where its picture meets an edge of the stage, its pixels there are
	// stretched out across the margin, so that art beyond the edge, which the stage's clip
	// hides, never shows. Only upright, unmirrored pictures continue; children are not affected.
	// Colour and gradient layers are backdrops from the start.
	void setBackdrop(bool p_backdrop) { backdrop_ = p_backdrop; }
	bool isBackdrop() const { return backdrop_; }
	// Shows this node and its subtree only inside p_rect, given in the node's own space (on
	// screen, the box around it); clips nest. Touches outside it reach none of the subtree's
	// buttons, so nothing hidden by a clip can be pressed.
	void setClipRect(const Rect &p_rect) { clipRect_ = p_rect; clips_ = true; }
	void clearClipRect() { clips_ = false; }
	// The clip in the node's own space, or null when it has none.
	const Rect *getClipRect() const { return clips_ ? &clipRect_ : nullptr; }

	// Tree ---------------------------------------------------------------------------------
	void addChild(const RefPtr<Node> &p_child);
	void addChild(const RefPtr<Node> &p_child, int p_zOrder);
	void addChild(const RefPtr<Node> &p_child, int p_zOrder, int p_tag);
	// Removes this node from its parent; its actions, update and listeners stop.
	void removeFromParent();
	void removeChild(Node *p_child);
	void removeAllChildren();
	Node *getParent() const { return parent_; }
	// In drawing order: by z, then by insertion (kept so as children come and their z changes).
	const std::vector<RefPtr<Node>> &getChildren() const { return children_; }
	size_t getChildrenCount() const { return children_.size(); }
	Node *getChildByTag(int p_tag) const;
	Node *getChildByName(std::string_view p_name) const;
	void setZOrder(int p_zOrder);
	int getZOrder() const { return zOrder_; }
	void setTag(int p_tag) { tag_ = p_tag; }
	int getTag() const { return tag_; }
	void setName(std::string p_name) { name_ = std::move(p_name); }
	const std::string &getName() const { return name_; }

	// Actions and updates ------------------------------------------------------------------
	// Runs p_action on this node; it starts stepping with the next action step.
	Action *runAction(const RefPtr<Action> &p_action);
	void stopAllActions();
	void stopAction(Action *p_action);
	size_t getNumberOfRunningActions() const;
	// Halts and restarts this node's actions and per-frame update (not its children's).
	void pause();
	void resume();
	bool isPaused() const { return paused_; }
	// Calls update(dt) once a frame, after all actions have stepped.
	void scheduleUpdate();
	void unscheduleUpdate();
	bool isUpdateScheduled() const { return updateScheduled_; }
	// Seconds since the previous frame.
	virtual void update(float p_dt) { (void)p_dt; }

	// Running state ------------------------------------------------------------------------
	bool isRunning() const { return running_; }
	virtual void onEnter();
	virtual void onExit();

	// Input ----------------------------------------------------------------------------------
	TouchListenerId addTouchListener(TouchListener p_listener);
	// Drops one listener (from inside a call-back too): a touch it had claimed reports nothing
	// more to it, and the node's other listeners keep their claims.
	void removeTouchListener(TouchListenerId p_id);
	void addKeyListener(KeyListener p_listener);
	const std::vector<AttachedTouchListener> &getTouchListeners() const { return touchListeners_; }
	// A node that blocks touches takes every touch that lands on its content rectangle while it
	// and its ancestors are visible, and reports it to nobody: the buttons and touch listeners
	// drawn beneath it never see it, while those drawn above it (a pop-up's own buttons, added
	// after its picture) take theirs as before. Off until switched on.
	void setBlocksTouches(bool p_on) { blocksTouches_ = p_on; }
	bool blocksTouches() const { return blocksTouches_; }
	const std::vector<KeyListener> &getKeyListeners() const { return keyListeners_; }

	// Transforms -----------------------------------------------------------------------------
	Affine nodeToParentTransform() const;
	Affine nodeToWorldTransform() const;
	Vec2 convertToNodeSpace(Vec2 p_worldPoint) const;
	Vec2 convertToWorldSpace(Vec2 p_localPoint) const;
	// True when p_worldPoint lies inside this node's transformed content rectangle, and inside
	// the clip of this node and of every ancestor that has one.
	bool hitTest(Vec2 p_worldPoint) const;
	// True when this node and every ancestor are visible.
	bool isVisibleInTree() const;

	// Drawing and inspection -------------------------------------------------------------------
	// Draws this node alone (not its children) with the given world transform.
	virtual void draw(RenderContext &p_context, const Affine &p_world) { (void)p_context; (void)p_world; }
	// Makes, while p_context may (RenderContext::mayMake), what drawing this node alone will
	// need that does not depend on where it is drawn (a label's picture), drawing nothing: so
	// that a hidden panel's first frame finds its text made.
	virtual void prepareDrawing(RenderContext &p_context) { (void)p_context; }
	// Bounding box of the content in world space, for skipping nodes wholly off screen.
	Rect worldBounds(const Affine &p_world) const;
	// Adds kind-specific fields to a dump (text, image, percent, state...).
	virtual void describe(StateWriter &p_writer) const { (void)p_writer; }

protected:
	Node();
	~Node() override;
	// Layers scale and rotate about their centre although they are placed by their corner.
	void setPivotPoint(Vec2 p_pivot) { pivot_ = p_pivot; }
	// Called when the node leaves the tree for good, after its own actions, update and
	// listeners are dropped: a kind that holds more call-backs (a button's listener) drops
	// them here. A call-back running at that moment keeps its own copy and finishes safely.
	virtual void onCleanup() {}

private:
	friend class Scheduler;
	friend class SceneDirector;
	friend class RemoveSelf;
	// Takes p_index out of the tree for good; p_spared (one of the child's own actions) is
	// left running, so that the rest of a sequence holding a remove-self step can finish.
	void detachChild(size_t p_index, const Action *p_spared);
	// Puts p_child into children_ at its place in drawing order.
	void insertInDrawingOrder(RefPtr<Node> p_child);
	void cleanup(const Action *p_spared = nullptr);
	void stopActionsExcept(const Action *p_spared);
	// Removal from inside the action this node is stepping now, which is spared.
	void removeFromParentByOwnAction();
	void stepActions(double p_dt, uint64_t p_stepSerial);
	void compactActions();
	bool needsTicks() const { return running_ && (updateScheduled_ || !actions_.empty()); }
	void joinTicking();

	// First, beside the reference count, what every frame's step reads and writes (the
	// scheduler's flags, the actions, the pose that moves and timelines set), so that stepping a
	// node touches as few cache lines as it can.
	bool running_ = false;
	bool paused_ = false;
	bool updateScheduled_ = false;
	bool steppingActions_ = false;
	bool ticking_ = false;
	// The action stepActions is advancing now (not one nested in it), or null.
	Action *steppingAction_ = nullptr;
	std::vector<RefPtr<Action>> actions_;
	Vec2 position_;
	float scaleX_ = 1;
	float scaleY_ = 1;
	float rotation_ = 0;
	uint8_t opacity_ = 255;
	Vec2 anchor_{0.5f, 0.5f};
	Vec2 pivot_{0.5f, 0.5f};
	Size contentSize_;
	float displayedW_ = 0;
	float displayedH_ = 0;
	bool visible_ = true;
	bool backdrop_ = false;
	bool clips_ = false;
	Rect clipRect_;
	bool blocksTouches_ = false;
	Color3B color_;
	int zOrder_ = 0;
	int tag_ = -1;
	uint64_t arrival_ = 0;
	std::string name_;
	Node *parent_ = nullptr;
	mutable std::vector<RefPtr<Node>> children_;
	std::vector<AttachedTouchListener> touchListeners_;
	std::vector<KeyListener> keyListeners_;
};

} // namespace engine
