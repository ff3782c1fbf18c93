// Drawing into the stage of a window of another shape: the scene in its place and clipped to
// it, its backdrop continued across the margins from the stage's edges, the fade over all.
#include "drawing_fixture.h"

#include "engine/layer.h"
#include "engine/offscreen_canvas.h"
#include "engine/sprite.h"

using namespace engine;
using engine::testing::compare;
using engine::testing::DrawingTest;
using engine::testing::Mismatch;

namespace {

// An 800 × 320 window: a 569 × 320 stage from x = 115 to 684.
constexpr Size kWide{800, 320};
constexpr int kLeft = 115, kRight = 684;

// A red-to-blue picture twice the stage's width whose middle half shows, up to y = 250 (black
// above); a green floor across the stage; a red box and a green backdrop just left of the
// stage, where the clip hides them; a square half across the right edge.
void buildWideScene(Scene &p_scene) {
	RefPtr<GradientLayer> wide = GradientLayer::create({255, 0, 0, 255}, {0, 0, 255, 255}, {1, 0});
	wide->setContentSize({2 * 569, 250});
	wide->setPosition(-569 / 2.0f, 0);
	p_scene.addChild(wide);
	RefPtr<Sprite> floor = Sprite::create("Bar200x20.png");
	floor->setScaleX(3);
	floor->setPosition(284, 10);
	floor->setBackdrop(true);
	p_scene.addChild(floor);
	RefPtr<Sprite> neighbour = Sprite::create("Bar200x20.png");
	neighbour->setPosition(-100, 50);
	neighbour->setBackdrop(true);
	p_scene.addChild(neighbour);
	RefPtr<Sprite> box = Sprite::create("Box100x50.png");
	box->setPosition(-60, 285);
	p_scene.addChild(box);
	RefPtr<Sprite> square = Sprite::create("Square64.png");
	square->setPosition(569, 100);
	p_scene.addChild(square);
}

class StageDrawingTest : public DrawingTest {
protected:
	static int difference(Color4B p_a, Color4B p_b) {
		return std::max({std::abs(p_a.r - p_b.r), std::abs(p_a.g - p_b.g), std::abs(p_a.b - p_b.b)});
	}
	void steps(int p_frames) {
		for (int i = 0; i < p_frames; ++i) Platform::getInstance().stepFrame(1.0f / 60.0f);
	}
};

TEST_F(StageDrawingTest, TheMarginsContinueTheBackdropFromTheStagesEdgesAndShowNothingBeyondThem) {
	start(buildWideScene, kWide);
	steps(3);
	capture();
	ASSERT_EQ(width, 800);
	const Color4B leftEdge = at(kLeft, 200), rightEdge = at(kRight - 1, 200);
	EXPECT_GT(difference(leftEdge, {255, 0, 0, 255}), 40) << "the picture's column at the stage's edge, not its first";
	EXPECT_GT(difference(leftEdge, rightEdge), 60);
	int worst = 0;
	for (int y = 0; y < 320; ++y) {
		const bool square = y >= 60 && y < 140;
		for (int x = 0; x < kLeft; ++x) {
			worst = std::max(worst, difference(at(x, y), at(kLeft, y)));
		}
		for (int x = kRight; x < 800; ++x) {
			// Beside the square the margin goes on with the backdrop behind it.
			worst = std::max(worst, difference(at(x, y), square ? rightEdge : at(kRight - 1, y)));
		}
	}
	EXPECT_LE(worst, 3) << "every margin row is the backdrop's pixel at the stage's edge, stretched";
	EXPECT_TRUE(near(at(20, 10), {0, 255, 0, 255})) << "the floor goes on";
	EXPECT_TRUE(near(at(20, 50), leftEdge, 3)) << "a backdrop beyond the edge does not";
	EXPECT_EQ(countNear({{0, 0}, kWide}, {255, 0, 0, 255}), 0) << "nor does the box the clip hides";
	EXPECT_GT(difference(at(kRight - 5, 100), rightEdge), 40) << "the square shows up to the edge";
}

TEST_F(StageDrawingTest, AClippedLayerShowsNothingPastItsClipAndItsFloorGoesOnOnlyWhereTheClipMeetsTheEdge) {
	// A white sky; a layer clipped to the stage's left 300 pixels holds a green floor across the
	// whole stage and a red box across the clip's edge.
	start(
			[](Scene &p_scene) {
				p_scene.addChild(ColorLayer::create({255, 255, 255, 255}));
				RefPtr<Layer> area = Layer::create();
				area->setClipRect({{0, 0}, {300, 320}});
				p_scene.addChild(area);
				RefPtr<Sprite> floor = Sprite::create("Bar200x20.png");
				floor->setScaleX(569 / 200.0f);
				floor->setPosition(284.5f, 10);
				floor->setBackdrop(true);
				area->addChild(floor);
				RefPtr<Sprite> box = Sprite::create("Box100x50.png");
				box->setPosition(300, 160);
				area->addChild(box);
			},
			kWide);
	steps(2);
	capture();
	EXPECT_TRUE(near(at(kLeft + 290, 160), {255, 0, 0, 255})) << "the box inside the clip";
	EXPECT_TRUE(near(at(kLeft + 310, 160), {255, 255, 255, 255})) << "and not past it";
	EXPECT_TRUE(near(at(kLeft + 310, 10), {255, 255, 255, 255})) << "nor the floor";
	EXPECT_TRUE(near(at(20, 10), {0, 255, 0, 255})) << "the clip meets the left edge: the floor goes on";
	EXPECT_TRUE(near(at(780, 10), {255, 255, 255, 255})) << "it stops short of the right edge: the floor does not";
}

TEST_F(StageDrawingTest, MarginsAboveAndBelowGoOnWithTheSkyAndTheFloorAndTheFadeDarkensThemToo) {
	// A 480 × 400 window: the 480 × 320 stage from y = 40 to 360.
	const Color4B top{203, 254, 255, 255}, bottom{139, 222, 255, 255};
	start(
			[&](Scene &p_scene) {
				p_scene.addChild(GradientLayer::create(top, bottom, {0, -1}));
				RefPtr<Sprite> floor = Sprite::create("Bar200x20.png");
				floor->setScaleX(2.4f);
				floor->setPosition(240, 10);
				floor->setBackdrop(true);
				p_scene.addChild(floor);
			},
			{480, 400});
	steps(3);
	capture();
	EXPECT_TRUE(near(at(240, 399), top, 2)) << "the sky's top row up to the window's top";
	EXPECT_TRUE(near(at(240, 362), at(240, 359), 2));
	EXPECT_TRUE(near(at(5, 0), {0, 255, 0, 255})) << "the floor's bottom row down to its bottom";
	EXPECT_TRUE(near(at(470, 39), at(470, 40), 2));

	RefPtr<Scene> next = Scene::create();
	next->addChild(ColorLayer::create({255, 255, 255, 255}));
	SceneDirector::getInstance().replaceScene(next, 1.0f);
	steps(15);
	capture();
	EXPECT_TRUE(near(at(240, 390), {102, 127, 128, 255}, 20)) << "halfway to black, margins too";
	EXPECT_TRUE(near(at(240, 20), {0, 128, 0, 255}, 20));
	steps(46);
	capture();
	EXPECT_TRUE(near(at(240, 390), {255, 255, 255, 255})) << "a colour layer is a backdrop by itself";
}

TEST_F(StageDrawingTest, SdlsSoftwareRendererDrawsTheStageAndItsMarginsAsOursDoes) {
	start(buildWideScene, kWide);
	steps(3);
	auto ours = OffscreenCanvas::create(800, 320, OffscreenCanvas::Renderer::Software);
	auto sdl = OffscreenCanvas::create(800, 320, OffscreenCanvas::Renderer::SdlSoftware);
	ASSERT_TRUE(ours && sdl);
	// From the first frame (straight from the pictures) to the third (from cached copies).
	for (int frame = 0; frame < 3; ++frame) {
		for (OffscreenCanvas *canvas : {ours.get(), sdl.get()}) {
			SceneDirector::getInstance().drawFrame(canvas->beginFrame({0, 0, 0, 255}));
			canvas->endFrame();
		}
		const Mismatch mismatch = compare(*ours, *sdl);
		EXPECT_GE(mismatch.within8, mismatch.pixels * 995 / 1000) << "frame " << frame;
		EXPECT_LE(mismatch.worstNearby, 32) << "frame " << frame;
	}
}

} // namespace
