/*
 * Steps actions that change a node over time. advance() calls onStart() once and then hands the
 * frame's time to advanceBy(), which in its basic form turns elapsed time into a progress of at
 * most 1 for onProgress(). The result of a step is the time left over once the action is finished,
 * or -1 when the caller must go no further this frame. Sequence passes that leftover on to its
 * next step, so a chain of actions keeps to its total time whatever the frame length.
 */
#include "engine/action.h"

#include "engine/node.h"

#include <algorithm>
#include <cmath>

namespace engine {

double Action::advance(Node *p_target, double p_dt) {
	if (done_) {
		return 0;
	}
	// No reference of its own: whoever steps it holds one for the call (the node's list, which
	// lets go of nothing while it steps, or the sequence's steps, which never change).
	if (!started_) {
		started_ = true;
		onStart(p_target);
		if (done_) {
			return 0;
		}
	}
	return advanceBy(p_target, p_dt);
}

// A 0.5 s action given 0.6 s at once returns about 0.1 s for whatever follows. A duration of 0
// finishes on its first step with progress 1, and nothing is divided by it.
double Action::advanceBy(Node *p_target, double p_dt) {
	elapsed_ += p_dt;
	const bool finished = elapsed_ >= duration_;
	const float progress = finished || duration_ <= 0 ? 1.0f : float(elapsed_ / duration_);
	onProgress(p_target, progress);
	if (!finished) {
		return -1;
	}
	// Read before done_ is overwritten: if onProgress() led to a stop, the caller must get -1, not
	// leftover time to go on with.
	const bool stoppedMeanwhile = done_;
	done_ = true;
	return stoppedMeanwhile ? -1 : elapsed_ - duration_;
}

RefPtr<MoveBy> MoveBy::create(double p_seconds, Vec2 p_delta) { return RefPtr<MoveBy>(new MoveBy(p_seconds, p_delta)); }

// Adds only the difference to what it has already applied, so other movement of the node in the
// meantime is kept. With a delta of 100, progress 0.25 and then 0.5 add 25 each.
void MoveBy::onProgress(Node *p_target, float p_progress) {
	const Vec2 wanted = p_progress >= 1.0f ? delta_ : delta_ * p_progress;
	p_target->setPosition(p_target->getPosition() + (wanted - applied_));
	applied_ = wanted;
}

RefPtr<MoveTo> MoveTo::create(double p_seconds, Vec2 p_target) { return RefPtr<MoveTo>(new MoveTo(p_seconds, p_target)); }

// Read at the first step, not at creation, so in a sequence the move begins where the earlier
// steps left the node.
void MoveTo::onStart(Node *p_target) { start_ = p_target->getPosition(); }

void MoveTo::onProgress(Node *p_target, float p_progress) {
	p_target->setPosition(p_progress >= 1.0f ? end_ : start_ + (end_ - start_) * p_progress);
}

RefPtr<ScaleTo> ScaleTo::create(double p_seconds, float p_scale) { return create(p_seconds, p_scale, p_scale); }

RefPtr<ScaleTo> ScaleTo::create(double p_seconds, float p_scaleX, float p_scaleY) {
	return RefPtr<ScaleTo>(new ScaleTo(p_seconds, p_scaleX, p_scaleY));
}

void ScaleTo::onStart(Node *p_target) {
	startX_ = p_target->getScaleX();
	startY_ = p_target->getScaleY();
}

void ScaleTo::onProgress(Node *p_target, float p_progress) {
	if (p_progress >= 1.0f) {
		p_target->setScaleX(endX_);
		p_target->setScaleY(endY_);
		return;
	}
	p_target->setScaleX(startX_ + (endX_ - startX_) * p_progress);
	p_target->setScaleY(startY_ + (endY_ - startY_) * p_progress);
}

RefPtr<FadeTo> FadeTo::create(double p_seconds, uint8_t p_opacity) { return RefPtr<FadeTo>(new FadeTo(p_seconds, p_opacity)); }

void FadeTo::onStart(Node *p_target) { start_ = p_target->getOpacity(); }

void FadeTo::onProgress(Node *p_target, float p_progress) {
	const float value = float(start_) + (float(end_) - float(start_)) * std::min(p_progress, 1.0f);
	// Rounded, not cut off: half-way from 255 to 0 is 127.5, which becomes 128.
	p_target->setOpacity(p_progress >= 1.0f ? end_ : uint8_t(std::lround(std::clamp(value, 0.0f, 255.0f))));
}

RefPtr<Delay> Delay::create(double p_seconds) { return RefPtr<Delay>(new Delay(p_seconds)); }

RefPtr<CallBack> CallBack::create(std::function<void()> p_function) {
	return RefPtr<CallBack>(new CallBack(std::move(p_function)));
}

void CallBack::onProgress(Node *, float) {
	if (function_) {
		// Moved out first: the call may drop the last reference to whatever the function holds.
		auto function = std::move(function_);
		// A moved-from std::function has an unspecified value; emptying it makes sure that the
		// function runs once at most.
		function_ = nullptr;
		function();
	}
}

RefPtr<RemoveSelf> RemoveSelf::create() { return RefPtr<RemoveSelf>(new RemoveSelf()); }

void RemoveSelf::onProgress(Node *p_target, float) { p_target->removeFromParentByOwnAction(); }

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<Action>> p_steps) {
	return create(std::vector<RefPtr<Action>>(p_steps));
}

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<Action>> p_steps) {
	return RefPtr<Sequence>(new Sequence(std::move(p_steps)));
}

Sequence::Sequence(std::vector<RefPtr<Action>> p_steps) : Action(0), steps_(std::move(p_steps)) {
	std::erase_if(steps_, [](const RefPtr<Action> &p_step) { return !p_step; });
	double total = 0;
	for (const auto &step : steps_) {
		total += step->getDuration();
	}
	setDuration(total);
}

// With steps of 0.2 s and 0.3 s, a frame of 0.25 s finishes the first, gives the second the
// remaining 0.05 s and returns -1; current_ then stays on the second for the next frame.
double Sequence::advanceBy(Node *p_target, double p_dt) {
	double remaining = p_dt;
	while (current_ < steps_.size()) {
		const double left = steps_[current_]->advance(p_target, remaining);
		// A step may have stopped us (stopAllActions, a plain removal) while it ran.
		if (isDone()) {
			return -1;
		}
		if (left < 0) {
			return -1;
		}
		++current_;
		remaining = left;
	}
	stop();
	return remaining;
}

} // namespace engine
