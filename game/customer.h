// Customer: one walking figure at the stand. A sprite with no picture of its own that holds the
// animated figure loaded from the node file of its side ("NodeLeft.csb" for side 1, which enters
// from the right and walks left; "NodeRight.csb" for side 2). It plays "Walk" while it walks in
// or past, stands on frame 0 after buying and plays "Cup" while it leaves with its cup.
//
// It may wear one of the crowd's looks (dress) and think in a bubble over its head when it decides
// (think): the bubble is its second child, above and beside the head on the side it walks to,
// drawn at its own pixel size whatever the customer's scale.
//
// Owned by the game screen's customer layer; it removes itself at the end of its last action.
// Everything it will do is made when it is made (see prepare and addBubble), so that deciding,
// thinking, buying and leaving allocate nothing while the day runs.
#pragma once

#include "engine/action.h"
#include "engine/sprite.h"
#include "engine/timeline.h"
#include "crowd.h"
#include "rules.h"

#include <span>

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

	// Gives the figure the look's shirt and hair pictures.
	void dress(const crowd::Look &p_look);
	// Makes the hidden thought bubble for a figure p_figureHeight node units tall: p_width pixels
	// wide on screen, or less where it must lie between the heights p_lowest and p_highest (in the
	// customer's parent's space). Call once, after the customer's place and scale are set.
	void addBubble(float p_width, float p_figureHeight, float p_lowest, float p_highest);
	// Shows why it bought or walked on for kThinkingSeconds (None shows nothing). The bubble's
	// time runs with the customer's own actions, so it waits while the game is paused.
	void think(BuyReason p_reason);
	static constexpr float kThinkingSeconds = 1.5f;
	// The picture inside the bubble for a reason; null for None.
	static const char *thoughtPicture(BuyReason p_reason);
	// Every picture a thought shows: the two bubbles and the thoughts.
	static std::span<const char *const> thoughtPictures();
	// Loads the bubbles' pictures, so that the first thought of each kind loads nothing.
	static void preloadThoughts();
	// Every picture a figure may show: its node files' parts and every look's (crowd.h).
	static std::span<const char *const> figurePictures();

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
	engine::Sprite *bubble_ = nullptr;
	engine::Sprite *thought_ = nullptr;
	engine::RefPtr<engine::Action> stopThinking_;
};

} // namespace zest
