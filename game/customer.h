// Customer: one walking figure at the stand. A sprite with no picture of its own that holds the
// animated figure loaded from the node file of its side ("NodeLeft.csb" for side 1, which enters
// from the right and walks left; "NodeRight.csb" for side 2). It plays "Walk" while it walks in
// or past, stands on frame 0 after buying and plays "Cup" while it leaves with its cup.
//
// Owned by the game screen's customer layer; it removes itself at the end of its last action.
// Everything it will do is made when it is made (see prepare), so that deciding, buying and
// leaving allocate nothing while the day runs.
#pragma once

#include "engine/action.h"
#include "engine/sprite.h"
#include "engine/timeline.h"

namespace zest {

class Customer : public engine::Sprite {
public:
	// p_unused is kept for the callers' sake and means nothing. Null if the sprite cannot be made.
	static engine::RefPtr<Customer> create(bool p_unused, int p_side);
	const char *typeName() const override { return "Customer"; }

	void runCupAnimation();
	void stopAnimation();
	void pauseAnim();
	void resumeAnim();

	// The walk on past the stand, or the buyer's stay and leave; made at creation, run once.
	void prepare(engine::RefPtr<engine::Action> p_walkPast, engine::RefPtr<engine::Action> p_buyAndLeave);
	void walkPast();
	void buyAndLeave();

	void describe(engine::StateWriter &p_writer) const override;

	// True from the moment it has bought until it is sent off with its cup.
	bool isStanding = false;
	// 1: enters from the right and walks left; 2: enters from the left and walks right.
	int side = 0;
	engine::Node *figure = nullptr;
	engine::RefPtr<engine::Timeline> figureTimeline;

private:
	Customer() = default;
	bool init(int p_side);

	engine::RefPtr<engine::Action> walkPast_;
	engine::RefPtr<engine::Action> buyAndLeave_;
};

} // namespace zest
