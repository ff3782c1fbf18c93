// Actions: timed changes run on a node (move-by, move-to, scale-to, fade-to, delay,
// sequence, call-back, remove-self). An action is used once: create it, run it on one node
// with Node::runAction, and the node keeps it until it finishes or is stopped.
//
// Timing: elapsed time starts at 0 when the action is run and grows by each frame's dt. An
// action of duration d finishes on the first frame at which elapsed >= d, landing exactly on
// its end value. In a sequence, time left over by a finished step flows into the next step
// in the same frame, so a call-back after a 2.0 s move fires on the frame that crosses 2.0 s.
// Move-by applies its delta incrementally, so concurrent move-bys add up; move-to, scale-to
// and fade-to start from the node's value at the moment they begin. A node's actions stop
// when it leaves the tree (see RemoveSelf for the steps after a remove-self).
#pragma once

#include "engine/math.h"
#include "engine/ref.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace engine {

class Node;

class Action : public RefCounted {
public:
	// Seconds.
	double getDuration() const { return duration_; }
	double getElapsed() const { return elapsed_; }
	bool isDone() const { return done_; }
	// Advances by p_dt seconds. Returns the time left over past the end (>= 0) on the step
	// that finishes the action, or a negative number while it is still running. The caller
	// holds a reference for the call.
	double advance(Node *p_target, double p_dt);
	// Stops without finishing (the node was removed, or stopAllActions).
	void stop() { done_ = true; }

	// Set by the scheduler: the action step during which this action was run, if any.
	uint64_t startSerial = 0;

protected:
	explicit Action(double p_duration) : duration_(p_duration < 0 ? 0 : p_duration) {}
	virtual void onStart(Node *p_target) { (void)p_target; }
	// p_progress runs from 0 to 1; exactly 1 on the finishing step.
	virtual void onProgress(Node *p_target, float p_progress) { (void)p_target; (void)p_progress; }
	void setDuration(double p_duration) { duration_ = p_duration; }
	// The timed step; a sequence steps its parts instead.
	virtual double advanceBy(Node *p_target, double p_dt);

private:
	double duration_ = 0;
	double elapsed_ = 0;
	bool started_ = false;
	bool done_ = false;
};

class MoveBy : public Action {
public:
	static RefPtr<MoveBy> create(double p_seconds, Vec2 p_delta);

protected:
	MoveBy(double p_seconds, Vec2 p_delta) : Action(p_seconds), delta_(p_delta) {}
	void onProgress(Node *p_target, float p_progress) override;

private:
	Vec2 delta_;
	Vec2 applied_;
};

class MoveTo : public Action {
public:
	static RefPtr<MoveTo> create(double p_seconds, Vec2 p_target);

protected:
	MoveTo(double p_seconds, Vec2 p_end) : Action(p_seconds), end_(p_end) {}
	void onStart(Node *p_target) override;
	void onProgress(Node *p_target, float p_progress) override;

private:
	Vec2 start_;
	Vec2 end_;
};

class ScaleTo : public Action {
public:
	static RefPtr<ScaleTo> create(double p_seconds, float p_scale);
	static RefPtr<ScaleTo> create(double p_seconds, float p_scaleX, float p_scaleY);

protected:
	ScaleTo(double p_seconds, float p_x, float p_y) : Action(p_seconds), endX_(p_x), endY_(p_y) {}
	void onStart(Node *p_target) override;
	void onProgress(Node *p_target, float p_progress) override;

private:
	float startX_ = 1, startY_ = 1, endX_, endY_;
};

class FadeTo : public Action {
public:
	static RefPtr<FadeTo> create(double p_seconds, uint8_t p_opacity);

protected:
	FadeTo(double p_seconds, uint8_t p_opacity) : Action(p_seconds), end_(p_opacity) {}
	void onStart(Node *p_target) override;
	void onProgress(Node *p_target, float p_progress) override;

private:
	uint8_t start_ = 255;
	uint8_t end_;
};

class Delay : public Action {
public:
	static RefPtr<Delay> create(double p_seconds);

protected:
	explicit Delay(double p_seconds) : Action(p_seconds) {}
};

// Calls a function once, taking no time. The function may remove the node, stop its
// actions or replace the scene.
class CallBack : public Action {
public:
	static RefPtr<CallBack> create(std::function<void()> p_function);

protected:
	explicit CallBack(std::function<void()> p_function) : Action(0), function_(std::move(p_function)) {}
	void onProgress(Node *p_target, float p_progress) override;

private:
	std::function<void()> function_;
};

// Removes the node from its parent for good, which stops its other actions. The steps of
// the sequence holding it (however deeply nested) that follow it still run in that frame,
// with the time left over; from the next frame on nothing of the node is stepped, and the
// sequence is let go, so the node usually dies as soon as the frame's pass lets go of it.
class RemoveSelf : public Action {
public:
	static RefPtr<RemoveSelf> create();

protected:
	RemoveSelf() : Action(0) {}
	void onProgress(Node *p_target, float p_progress) override;
};

class Sequence : public Action {
public:
	static RefPtr<Sequence> create(std::initializer_list<RefPtr<Action>> p_steps);
	static RefPtr<Sequence> create(std::vector<RefPtr<Action>> p_steps);

protected:
	explicit Sequence(std::vector<RefPtr<Action>> p_steps);
	double advanceBy(Node *p_target, double p_dt) override;

private:
	std::vector<RefPtr<Action>> steps_;
	size_t current_ = 0;
};

} // namespace engine
