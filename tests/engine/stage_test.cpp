// The stage: which part of a window the screens lay themselves out in, and how touches from
// the window reach it.
#include "engine_fixture.h"

#include "engine/button.h"
#include "engine/layer.h"
#include "engine/stage.h"

using namespace engine;
using engine::testing::EngineTest;

namespace {

// Checks how a window's size becomes a stage and how window coordinates map onto it. The first
// test calls stageFor directly on a table of sizes; the next sets sizes on the director and reads
// back the layout size, converted points and text scale. The window touch tests run a scene with
// one button in a window with margins, feed touches through the director's window input in window
// coordinates, y counted upwards, and then look at what the button and the scene's listener heard.
class StageTest : public EngineTest {};

TEST(StageRule, TheWindowItselfFrom3To2To16To9ElseTheLargestOfTheNearerShapeCentred) {
	struct Case {
		Size frame;
		Rect stage;
		const char *why;
	};
	// A window narrower than 3:2 keeps its width and gets a height of width × 2/3; one wider than
	// 16:9 keeps its height and gets a width of height × 16/9, both rounded. So 1000 × 1000 gets
	// 667, and of the 333 pixels over, 333 / 2 = 166 go below and 167 above.
	const Case cases[] = {
			{{480, 320}, {{0, 0}, {480, 320}}, "3:2 itself"},
			{{800, 480}, {{0, 0}, {800, 480}}, "5:3, in between"},
			{{1280, 720}, {{0, 0}, {1280, 720}}, "16:9 itself"},
			{{1920, 1080}, {{0, 0}, {1920, 1080}}, "16:9 itself"},
			{{1024, 768}, {{0, 42}, {1024, 683}}, "4:3: 682.67 rounds up, the odd pixel goes to the top"},
			{{720, 1280}, {{0, 400}, {720, 480}}, "portrait"},
			{{1000, 1000}, {{0, 166}, {1000, 667}}, "square"},
			{{2560, 1080}, {{320, 0}, {1920, 1080}}, "21:9"},
			{{3840, 1080}, {{960, 0}, {1920, 1080}}, "32:9"},
			{{571, 320}, {{1, 0}, {569, 320}}, "just wider than 16:9: two pixels over"},
			{{477, 320}, {{0, 1}, {477, 318}}, "just narrower than 3:2: two pixels over"},
			{{1366, 768}, {{0, 0}, {1366, 768}}, "a hair wider than 16:9: one pixel over cannot be centred"},
			{{479, 320}, {{0, 0}, {479, 320}}, "a hair narrower than 3:2: one pixel over"},
			{{480, 321}, {{0, 0}, {480, 321}}, "one pixel over the other way"},
			{{0, 0}, {{0, 0}, {0, 0}}, "no pixels"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.why);
		const Rect stage = stageFor(c.frame);
		EXPECT_EQ(stage.origin, c.stage.origin);
		EXPECT_EQ(stage.size, c.stage.size);
	}
}

TEST_F(StageTest, ScenesLayOutInTheStageAndTextFollowsItsRatioToTheReferenceFrame) {
	director().setFrameSize({1024, 768});
	EXPECT_EQ(director().getFrameSize(), (Size{1024, 768}));
	EXPECT_EQ(director().getVisibleSize(), (Size{1024, 683}));
	EXPECT_EQ(Layer::create()->getContentSize(), (Size{1024, 683})) << "a full-screen layer fills the stage";
	// The stage's origin is (0, 42) here, so y 50 becomes 8 and x stays.
	EXPECT_EQ(director().windowToStage({10, 50}), (Vec2{10, 8}));
	EXPECT_EQ(director().stageToWindow({10, 8}), (Vec2{10, 50}));
	EXPECT_FLOAT_EQ(director().getTextScale(), 1.0f) << "no reference frame yet";
	director().setReferenceFrame({1280, 720});
	// 1024 / 1280 is 0.8; the heights would give 683 / 720, about 0.95.
	EXPECT_FLOAT_EQ(director().getTextScale(), 0.8f) << "by width";
	director().setFrameSize({2560, 1080});
	director().setReferenceFrame({1920, 1080});
	// The window's own width would give 2560 / 1920, about 1.33.
	EXPECT_FLOAT_EQ(director().getTextScale(), 1.0f) << "the stage, not the window";
}

// A 480 × 400 window: a 480 × 320 stage with 40-pixel margins below and above.
class WindowTouchTest : public EngineTest {
protected:
	void SetUp() override {
		EngineTest::SetUp();
		director().setFrameSize({480, 400});
		scene = runNewScene();
		scene->addTouchListener({[this](const Touch &) { return ++listenerBegan, true; }, nullptr, nullptr, nullptr, true});
		// Its lower half hangs below the stage, into the bottom margin.
		button = Button::create("Box100x50.png");
		// In the window this point is (240, 40), on the stage's lower edge.
		button->setPosition(240, 0);
		button->addTouchEventListener(
				[this](Button *, TouchPhase p_phase) { events.push_back(std::string(touchPhaseName(p_phase))); });
		scene->addChild(button);
	}

	WindowInput &touches() { return director().windowInput(); }

	RefPtr<Scene> scene;
	RefPtr<Button> button;
	std::vector<std::string> events;
	int listenerBegan = 0;
};

TEST_F(WindowTouchTest, TouchesOnTheStageArriveInItsCoordinates) {
	touches().touchDown({250, 55});
	EXPECT_EQ(button->getTouchBeganPosition(), (Vec2{250, 15}));
	EXPECT_EQ(touches().currentTouchLocation(), (Vec2{250, 55})) << "read back in the window's";
	touches().touchUp({250, 55});
	EXPECT_EQ(events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(WindowTouchTest, ATouchThatGoesDownInAMarginReachesNothingWhereverItGoes) {
	touches().touchDown({240, 30}); // over the button's lower half, but in the margin
	EXPECT_TRUE(touches().isTouching());
	// Window y 45 is stage y 5, yet no "began" follows: where a touch goes down decides for its
	// whole life.
	touches().touchMove({240, 45}); // onto the stage and the button
	EXPECT_EQ(touches().currentTouchLocation(), (Vec2{240, 45}));
	touches().touchUp({240, 45});
	EXPECT_FALSE(touches().isTouching());
	touches().touchDown({240, 390}); // the top margin
	touches().touchCancel();
	EXPECT_TRUE(events.empty());
	EXPECT_EQ(listenerBegan, 0) << "not even the scene's listener hears of it";
	touches().touchDown({100, 200});
	touches().touchUp({100, 200});
	EXPECT_EQ(listenerBegan, 1) << "the stage still listens";
}

TEST_F(WindowTouchTest, ATouchFromTheStageIsFollowedIntoAMargin) {
	touches().touchDown({240, 50});
	touches().touchMove({240, 10});
	// Stage y is -30 for both the move and the release. The release is also far to the button's
	// side, so the press ends as cancelled and not as ended.
	touches().touchUp({400, 10});
	EXPECT_EQ(events, (std::vector<std::string>{"began", "moved", "cancelled"}));
}

} // namespace
