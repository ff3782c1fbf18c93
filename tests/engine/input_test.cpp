/*
 * Checks who receives a touch or a key: the topmost button, a picture that blocks touches, or the
 * listeners on nodes. Each test builds a small tree under a running scene and sends input through
 * the director's dispatcher. Buttons then write "name:phase" into a shared list, while a listener
 * on the root layer counts the touches that no button took. Comparing that list and those counts
 * with the expected ones shows both who heard the touch and who did not. The scene has to be
 * running before any input is sent.
 */
#include "engine_fixture.h"

#include "engine/button.h"
#include "engine/layer.h"
#include "engine/sprite.h"

using namespace engine;
using engine::testing::EngineTest;

namespace {

class InputTest : public EngineTest {
protected:
	// The base resets the director, so it must run before the scene is started.
	void SetUp() override {
		EngineTest::SetUp();
		scene = runNewScene();
		root = Layer::create();
		scene->addChild(root);
		// The comma expression counts the touch and then returns true to claim it; without the
		// claim the ended handler would not be called. The last argument makes the listener
		// swallow what it claims.
		root->addTouchListener({[this](const Touch &) { return ++listenerBegan, true; }, nullptr,
				[this](const Touch &) { ++listenerEnded; }, nullptr, true});
	}

	// Adds a 100 × 50 button centred on p_at, in the parent's coordinates, and records its touches
	// in events. Without a parent it goes on the root layer.
	RefPtr<Button> addButton(const char *p_name, Vec2 p_at, Node *p_parent = nullptr, int p_z = 0) {
		RefPtr<Button> button = Button::create("Box100x50.png");
		button->setName(p_name);
		button->setPosition(p_at);
		button->addTouchEventListener([this](Button *p_button, TouchPhase p_phase) {
			events.push_back(p_button->getName() + ":" + touchPhaseName(p_phase));
		});
		(p_parent ? p_parent : root.get())->addChild(button, p_z);
		return button;
	}

	RefPtr<Scene> scene;
	RefPtr<Layer> root;
	std::vector<std::string> events;
	int listenerBegan = 0;
	int listenerEnded = 0;
};

// Across the screen "below" spans 190 to 290, "above" 200 to 300 and "later" 180 to 280. The first
// tap at 240 lies on all three and the second at 195 misses only "above", so the order between
// equal z values decides it.
TEST_F(InputTest, TheTopmostButtonTakesTheTouchAndSwallowsIt) {
	addButton("below", {240, 160}, nullptr, 1);
	addButton("above", {250, 160}, nullptr, 2);
	addButton("later", {230, 160}, nullptr, 1); // same z as "below", inserted later: above it
	tap({240, 160});
	EXPECT_EQ(events, (std::vector<std::string>{"above:began", "above:ended"}));
	events.clear();
	tap({195, 160}); // only "below" and "later" reach here
	EXPECT_EQ(events, (std::vector<std::string>{"later:began", "later:ended"}));
	EXPECT_EQ(listenerBegan, 0);
}

TEST_F(InputTest, AButtonTakesNoTouchWhereAnAncestorsClipHidesIt) {
	RefPtr<Layer> area = Layer::create();
	area->setPosition(20, 0); // the clip moves with the layer
	area->setClipRect({{0, 0}, {240, 320}});
	root->addChild(area, 10);
	// "beneath" spans 240 to 340. The tap at 240 is inside the clip and goes to the higher button,
	// while the one at 280 lies on the clipped button's hidden part and falls through.
	addButton("clipped", {250, 160}, area.get()); // spans 220 to 320 on screen; the clip ends at 260
	addButton("beneath", {290, 160}, nullptr, 0);
	tap({240, 160});
	tap({280, 160});
	EXPECT_EQ(events, (std::vector<std::string>{"clipped:began", "clipped:ended", "beneath:began", "beneath:ended"}));
}

TEST_F(InputTest, AHiddenAncestorBlocksItsButtons) {
	RefPtr<Layer> panel = Layer::create();
	root->addChild(panel, 10);
	addButton("inPanel", {240, 160}, panel.get());
	addButton("beneath", {240, 160}, nullptr, 0);
	// Only the panel is hidden. The button's own visible flag is untouched, so the dispatcher has
	// to take the ancestors into account.
	panel->setVisible(false);
	tap({240, 160});
	EXPECT_EQ(events, (std::vector<std::string>{"beneath:began", "beneath:ended"}));
}

TEST_F(InputTest, APictureThatBlocksTouchesHoldsThemFromEverythingBeneathIt) {
	// A pop-up: its picture (200 x 100 about the middle) blocks touches, its own button lies on it.
	RefPtr<Layer> panel = Layer::create();
	root->addChild(panel, 10);
	RefPtr<Sprite> picture = Sprite::create("Box100x50.png");
	// At twice its size the picture covers 140 to 340 across and 110 to 210 up. The point (320,
	// 160) is therefore on the picture and on "beneath" but past the edge of "own" at 290.
	picture->setScale(2);
	picture->setPosition(240, 160);
	picture->setBlocksTouches(true);
	panel->addChild(picture);
	addButton("own", {240, 160}, panel.get());
	addButton("beneath", {300, 160});
	addButton("outside", {400, 160});
	int aboveHeard = 0;
	RefPtr<Node> above = Node::create();
	// Returns false, so it counts touches without claiming them. Its node has no picture and sits
	// at z 20, above the panel.
	above->addTouchListener({[&](const Touch &) { return ++aboveHeard, false; }, nullptr, nullptr, nullptr, false});
	root->addChild(above, 20);

	struct Case {
		const char *what;
		Vec2 at;
		bool panelShown;
		std::vector<std::string> events;
		int listenerBegan;
		bool buttonThere;
	};
	const Case cases[] = {
			{"the panel's own button", {240, 160}, true, {"own:began", "own:ended"}, 0, true},
			{"the picture over a button", {320, 160}, true, {}, 0, false},
			{"the picture over nothing", {160, 200}, true, {}, 0, false},
			{"beside the picture", {400, 160}, true, {"outside:began", "outside:ended"}, 0, true},
			{"nowhere near", {10, 10}, true, {}, 1, false},
			{"the hidden panel's place", {320, 160}, false, {"beneath:began", "beneath:ended"}, 0, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		panel->setVisible(c.panelShown);
		events.clear();
		listenerBegan = aboveHeard = 0;
		// Asks for the button without sending a touch. It must agree with the tap that follows, so
		// a button covered by the picture is not reported.
		EXPECT_EQ(director().input().buttonAt(c.at) != nullptr, c.buttonThere);
		tap(c.at);
		EXPECT_EQ(events, c.events);
		EXPECT_EQ(listenerBegan, c.listenerBegan) << "the listener beneath";
		// A touch taken by a button reaches no listener. When the picture or nothing takes it,
		// this one hears it once.
		EXPECT_EQ(aboveHeard, c.events.empty() ? 1 : 0) << "a listener drawn above the picture still hears";
	}
}

TEST_F(InputTest, AnInertButtonLetsTheTouchThroughToTheSceneListener) {
	RefPtr<Button> inert = addButton("inert", {240, 160});
	inert->setTouchEnabled(false);
	tap({240, 160});
	// Switching touch off does not make the button a blocker: the root listener claims the touch
	// and hears both its start and its end.
	EXPECT_TRUE(events.empty());
	EXPECT_EQ(listenerBegan, 1);
	EXPECT_EQ(listenerEnded, 1);
}

TEST_F(InputTest, ReleasedOutsideIsCancelledAndZoomIsUndone) {
	RefPtr<Button> button = addButton("zoomy", {240, 160});
	button->setPressedActionEnabled(true);
	button->setScale(2);
	director().input().touchDown({240, 160});
	// The press enlarges the button by a tenth of its own scale, 2 × 1.1 = 2.2, and not to a fixed
	// 1.1.
	EXPECT_FLOAT_EQ(button->getScaleX(), 2.2f);
	director().input().touchMove({400, 300});
	director().input().touchUp({400, 300});
	// At scale 2 the button reaches 340 across, so (400, 300) is outside. The move is still
	// delivered, since the button keeps the touch it took, and only the release decides between
	// ended and cancelled.
	EXPECT_EQ(events, (std::vector<std::string>{"zoomy:began", "zoomy:moved", "zoomy:cancelled"}));
	EXPECT_FLOAT_EQ(button->getScaleX(), 2.0f);
	EXPECT_EQ(listenerBegan, 0) << "a touch a button took is not offered to listeners";
}

TEST_F(InputTest, ZoomSwitchedWhileHeldGivesTheButtonItsOwnScaleBack) {
	struct Case {
		const char *what;
		bool zoomAtPress;
		bool zoomWhileHeld;
		float heldScale; // after the switch
		bool newPicture;
	};
	const Case cases[] = {
			{"switched on while held", false, true, 2.2f, false},
			{"switched off while held", true, false, 2.0f, false},
			{"switched on and off every frame", true, true, 2.2f, false},
			{"picture replaced while zoomed", true, true, 2.2f, true},
			{"picture replaced while plain", false, false, 2.0f, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		RefPtr<Button> button = addButton("zoomy", {240, 160});
		button->setScale(2);
		button->setPressedActionEnabled(c.zoomAtPress);
		director().input().touchDown({240, 160});
		for (int frame = 0; frame < 3; ++frame) {
			// Each pass flips the setting and ends on the wanted value. If the zoom built on the
			// current scale instead of the button's own, a second switch would give 2.2 × 1.1 =
			// 2.42.
			button->setPressedActionEnabled(!c.zoomWhileHeld);
			button->setPressedActionEnabled(c.zoomWhileHeld);
			frames(1);
		}
		if (c.newPicture) {
			button->setTitleText("Sad");
			button->loadTextureNormal("Square64.png");
			// The content size is that of the new picture without the scale, so the title's centre
			// is at 32 and not at 64.
			EXPECT_EQ(button->getContentSize(), (Size{64, 64}));
			EXPECT_EQ(button->getTitleLabel()->getPosition(), (Vec2{32, 32})) << "the title is centred again";
		}
		EXPECT_FLOAT_EQ(button->getScaleX(), c.heldScale);
		EXPECT_FLOAT_EQ(button->getScaleY(), c.heldScale);
		director().input().touchUp({240, 160});
		EXPECT_FLOAT_EQ(button->getScaleX(), 2.0f);
		EXPECT_FLOAT_EQ(button->getScaleY(), 2.0f);
		EXPECT_EQ(button->getPosition(), (Vec2{240, 160}));
		// Leaves the root empty for the next case, which puts its button at the same place.
		button->removeFromParent();
	}
}

TEST_F(InputTest, AButtonsListenerReadsWhereTheTouchBeganAndWhereItIsNow) {
	RefPtr<Button> button = addButton("drag", {240, 160});
	std::vector<std::string> seen;
	button->addTouchEventListener([&](Button *p_button, TouchPhase p_phase) {
		const Vec2 began = p_button->getTouchBeganPosition();
		const Vec2 now = p_button->getTouchMovePosition();
		seen.push_back(std::string(touchPhaseName(p_phase)) + " " + std::to_string(int(began.x)) + "," +
				std::to_string(int(began.y)) + " " + std::to_string(int(now.x)) + "," + std::to_string(int(now.y)));
	});
	// Three gestures end in three ways: released inside, released outside and cancelled by the
	// dispatcher. The start point stays fixed through each, and on "began" both points are equal.
	director().input().touchDown({230, 150});
	director().input().touchMove({250, 170});
	director().input().touchUp({260, 175});
	director().input().touchDown({241, 161});
	director().input().touchMove({400, 300});
	director().input().touchUp({410, 310});
	director().input().touchDown({239, 159});
	director().input().touchMove({242, 158});
	// A cancel brings no point of its own, so the listener still reads the last move, 242,158. The
	// release outside, by contrast, had updated it to 410,310.
	director().input().touchCancel();
	EXPECT_EQ(seen, (std::vector<std::string>{"began 230,150 230,150", "moved 230,150 250,170", "ended 230,150 260,175",
							"began 241,161 241,161", "moved 241,161 400,300", "cancelled 241,161 410,310",
							"began 239,159 239,159", "moved 239,159 242,158", "cancelled 239,159 242,158"}));
}

TEST_F(InputTest, AClaimedTouchEndsAtTheListenerThatClaimedItWhateverHappensToTheOthers) {
	// The node's listeners: "early" does not claim, "claimer" claims without swallowing, "late"
	// claims too. A handler of the claimer changes the node's listeners while the touch is held.
	enum class Change { RemoveEarlierListener, RebuildListeners };
	for (Change change : {Change::RemoveEarlierListener, Change::RebuildListeners}) {
		SCOPED_TRACE(int(change));
		RefPtr<Node> node = Node::create();
		scene->addChild(node, 5);
		std::vector<std::string> heard;
		// The handlers keep the name and the claim by value because they outlive this call, but
		// refer to heard directly. The node must therefore leave the scene before heard goes out
		// of scope at the end of each round.
		auto listener = [&](std::string p_name, bool p_claims) {
			return TouchListener{[&heard, p_name, p_claims](const Touch &) { return heard.push_back(p_name + ":began"), p_claims; },
					nullptr, [&heard, p_name](const Touch &) { heard.push_back(p_name + ":ended"); }, nullptr, false};
		};
		const TouchListenerId early = node->addTouchListener(listener("early", false));
		TouchListener claimer = listener("claimer", true);
		// Runs while the move is being delivered, so the list changes under the dispatcher. If
		// claims were kept by position, removing "early" would shift "late" into the claimer's
		// place and its ended would go astray.
		claimer.onMoved = [&, early, change](const Touch &) {
			if (change == Change::RemoveEarlierListener) {
				node->removeTouchListener(early);
			} else {
				// Out of the tree and back, with listeners of its own again.
				node->removeFromParent();
				scene->addChild(node, 5);
				node->addTouchListener(listener("fresh1", true));
				node->addTouchListener(listener("fresh2", true));
				// Three new listeners cover positions 0 to 2, including those the two claims had.
				// None of them heard the touch begin, so none may hear it end.
				node->addTouchListener(listener("fresh3", true));
			}
		};
		node->addTouchListener(claimer);
		node->addTouchListener(listener("late", true));
		director().input().touchDown({10, 10});
		director().input().touchMove({12, 12});
		director().input().touchUp({12, 12});
		const std::vector<std::string> expected = change == Change::RemoveEarlierListener
				? std::vector<std::string>{"early:began", "claimer:began", "late:began", "claimer:ended", "late:ended"}
				: std::vector<std::string>{"early:began", "claimer:began", "late:began"};
		EXPECT_EQ(heard, expected) << "the claims went to listeners that never claimed the touch";
		node->removeFromParent();
	}
}

TEST_F(InputTest, NothingIsDeliveredDuringATransition) {
	addButton("button", {240, 160});
	int keys = 0;
	root->addKeyListener([&](int) { ++keys; });
	director().replaceScene(Scene::create(), 1.0f);
	// One frame is 1/60 s of a transition of one second, so it is still under way for all the
	// input below. The assertion keeps the test from passing without a transition.
	frames(1);
	ASSERT_TRUE(director().isTransitionRunning());
	// The first tap would reach the button and the second the root listener if the transition did
	// not hold input back.
	tap({240, 160});
	tap({10, 10});
	director().input().keyReleased(keys::back);
	EXPECT_TRUE(events.empty());
	EXPECT_EQ(listenerBegan, 0);
	EXPECT_EQ(keys, 0);
}

TEST_F(InputTest, KeyListenersHearReleasedKeysWithTheirCodes) {
	std::vector<int> codes;
	root->addKeyListener([&](int p_code) { codes.push_back(p_code); });
	director().input().keyReleased(keys::back);
	director().input().keyReleased(42);
	// The back key arrives as 6, and 42 shows that a code is passed on unchanged.
	EXPECT_EQ(codes, (std::vector<int>{6, 42}));
}

} // namespace
