#include "engine_fixture.h"

#include "engine/button.h"
#include "engine/layer.h"
#include "engine/sprite.h"

using namespace engine;
using engine::testing::EngineTest;

namespace {

class InputTest : public EngineTest {
protected:
	void SetUp() override {
		EngineTest::SetUp();
		scene = runNewScene();
		root = Layer::create();
		scene->addChild(root);
		root->addTouchListener({[this](const Touch &) { return ++listenerBegan, true; }, nullptr,
				[this](const Touch &) { ++listenerEnded; }, nullptr, true});
	}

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

TEST_F(InputTest, AHiddenAncestorBlocksItsButtons) {
	RefPtr<Layer> panel = Layer::create();
	root->addChild(panel, 10);
	addButton("inPanel", {240, 160}, panel.get());
	addButton("beneath", {240, 160}, nullptr, 0);
	panel->setVisible(false);
	tap({240, 160});
	EXPECT_EQ(events, (std::vector<std::string>{"beneath:began", "beneath:ended"}));
}

TEST_F(InputTest, AnInertButtonLetsTheTouchThroughToTheSceneListener) {
	RefPtr<Button> inert = addButton("inert", {240, 160});
	inert->setTouchEnabled(false);
	tap({240, 160});
	EXPECT_TRUE(events.empty());
	EXPECT_EQ(listenerBegan, 1);
	EXPECT_EQ(listenerEnded, 1);
}

TEST_F(InputTest, ReleasedOutsideIsCancelledAndZoomIsUndone) {
	RefPtr<Button> button = addButton("zoomy", {240, 160});
	button->setPressedActionEnabled(true);
	button->setScale(2);
	director().input().touchDown({240, 160});
	EXPECT_FLOAT_EQ(button->getScaleX(), 2.2f);
	director().input().touchMove({400, 300});
	director().input().touchUp({400, 300});
	EXPECT_EQ(events, (std::vector<std::string>{"zoomy:began", "zoomy:moved", "zoomy:cancelled"}));
	EXPECT_FLOAT_EQ(button->getScaleX(), 2.0f);
	EXPECT_EQ(listenerBegan, 0) << "a touch a button took is not offered to listeners";
}

TEST_F(InputTest, NothingIsDeliveredDuringATransition) {
	addButton("button", {240, 160});
	int keys = 0;
	root->addKeyListener([&](int) { ++keys; });
	director().replaceScene(Scene::create(), 1.0f);
	frames(1);
	ASSERT_TRUE(director().isTransitionRunning());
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
	EXPECT_EQ(codes, (std::vector<int>{6, 42}));
}

} // namespace
