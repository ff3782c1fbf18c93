// Draws a small fixed scene headless (our software renderer) and checks chosen pixels, and
// matches what it draws with what SDL's own software renderer draws of the same scene.
#include "drawing_fixture.h"

#include "engine/button.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/offscreen_canvas.h"
#include "engine/particle_emitter.h"
#include "engine/progress_bar.h"
#include "engine/render_context.h"
#include "engine/sprite.h"

using namespace engine;
using engine::testing::DrawingTest;
using engine::testing::compare;
using engine::testing::Mismatch;

namespace {

constexpr Color4B kTop{203, 254, 255, 255};
constexpr Color4B kBottom{139, 222, 255, 255};


TEST_F(DrawingTest, AFixedSceneDrawsEveryNodeKindWhereItBelongs) {
	Button *button = nullptr;
	start([&](Scene &p_scene) {
		RefPtr<GradientLayer> sky = GradientLayer::create(kTop, kBottom, {0, -1});
		p_scene.addChild(sky);

		RefPtr<Sprite> tinted = Sprite::create("White8.png");
		tinted->setScale(5); // 40 × 40
		tinted->setPosition(40, 280);
		tinted->setColor({255, 0, 0});
		sky->addChild(tinted);

		RefPtr<Sprite> turned = Sprite::create("Box100x50.png"); // red, 100 wide, 50 high
		turned->setPosition(120, 200);
		turned->setRotation(90);
		sky->addChild(turned);

		RefPtr<ProgressBar> bar = ProgressBar::create("Bar200x20.png"); // green
		bar->setPosition(300, 280);
		bar->setPercent(50);
		sky->addChild(bar);

		RefPtr<Label> label = Label::create("WWW", "DejaVuSans-Bold.ttf", 48);
		label->setTextColor({255, 255, 0, 255});
		label->enableOutline({0, 0, 255, 255}, 4);
		label->setPosition(120, 60);
		label->setName("label");
		sky->addChild(label);

		RefPtr<Button> titled = Button::create("Box100x50.png");
		titled->setTitleFontName("DejaVuSans-Bold.ttf");
		titled->setTitleFontSize(30);
		titled->setTitleText("OK");
		titled->setScale(1.5f);
		titled->setPosition(360, 160);
		button = titled.get();
		sky->addChild(titled);

		ParticleSettings snow;
		snow.textureName = "White8.png";
		snow.capacity = 50;
		snow.angle = -90;
		snow.speed = 60;
		snow.life = 10;
		snow.startSize = snow.endSize = 16;
		snow.emissionRate = 20;
		RefPtr<ParticleEmitter> emitter = ParticleEmitter::create(snow);
		emitter->setPosition(300, 120);
		sky->addChild(emitter);
	});
	for (int i = 0; i < 60; ++i) Platform::getInstance().stepFrame(1.0f / 60.0f);
	capture();

	EXPECT_TRUE(near(at(240, 319), kTop)) << "the start colour is at the top";
	EXPECT_TRUE(near(at(5, 0), kBottom)) << "the end colour is at the bottom";
	EXPECT_TRUE(near(at(40, 280), {255, 0, 0, 255})) << "white picture tinted red";
	EXPECT_TRUE(near(at(58, 280), {255, 0, 0, 255}));
	EXPECT_FALSE(near(at(64, 280), {255, 0, 0, 255})) << "40 pixels wide, no more";

	EXPECT_TRUE(near(at(120, 245), {255, 0, 0, 255})) << "turned 90° the box stands 100 high";
	EXPECT_FALSE(near(at(160, 200), {255, 0, 0, 255})) << "and only 50 wide";

	EXPECT_TRUE(near(at(250, 280), {0, 255, 0, 255})) << "the left half of the bar shows";
	EXPECT_FALSE(near(at(350, 280), {0, 255, 0, 255})) << "the right half does not";

	const Rect labelArea{{40, 20}, {160, 80}};
	EXPECT_GT(countNear(labelArea, {255, 255, 0, 255}), 200) << "text colour";
	EXPECT_GT(countNear(labelArea, {0, 0, 255, 255}), 100) << "outline colour, around it";

	const Rect buttonArea{{300, 130}, {120, 60}};
	EXPECT_GT(countNear(buttonArea, {255, 255, 255, 255}), 100) << "the white title on the red button";
	button->setColor({0, 255, 0});
	capture();
	EXPECT_GT(countNear(buttonArea, {255, 255, 255, 255}, 20), 100) << "the tint leaves the title its own colour";
	button->setOpacity(0);
	capture();
	EXPECT_EQ(countNear(buttonArea, {255, 255, 255, 255}, 20), 0) << "but the opacity applies to it";

	EXPECT_GT(countNear({{290, 60}, {20, 60}}, {255, 255, 255, 255}, 20), 50) << "particles falling below the emitter";
}

// Every kind of draw the game makes, at the awkward cases: stretched, turned at 90° and at
// a slant, tinted, translucent, a bar's left part, text, particles, a translucent panel.
void buildMatchScene(Scene &p_scene) {
	RefPtr<GradientLayer> sky = GradientLayer::create(kTop, kBottom, {0, -1});
	p_scene.addChild(sky);
	RefPtr<GradientLayer> sunset = GradientLayer::create({255, 200, 0, 255}, {255, 60, 40, 120}, {1, 0});
	sunset->setContentSize({200, 120});
	sunset->setPosition(260, 10);
	sky->addChild(sunset);
	struct Placed {
		const char *picture;
		Vec2 at;
		float scale, rotation;
		Color3B tint;
		uint8_t opacity;
	};
	const Placed sprites[] = {
			{"White8.png", {40, 280}, 5, 0, {255, 0, 0}, 255},
			{"Box100x50.png", {120, 200}, 1, 90, colors::white, 255},
			{"Box100x50.png", {330, 230}, 0.8f, 30, colors::white, 255},
			{"Square64.png", {60, 120}, 1.5f, 0, {120, 200, 255}, 160},
			{"Square64.png", {200, 250}, 1, 0, colors::white, 90},
			{"Box100x50.png", {430, 60}, 0.55f, -20, {0, 255, 120}, 200},
	};
	for (const Placed &placed : sprites) {
		RefPtr<Sprite> sprite = Sprite::create(placed.picture);
		sprite->setPosition(placed.at.x, placed.at.y);
		sprite->setScale(placed.scale);
		sprite->setRotation(placed.rotation);
		sprite->setColor(placed.tint);
		sprite->setOpacity(placed.opacity);
		sky->addChild(sprite);
	}
	RefPtr<ProgressBar> bar = ProgressBar::create("Bar200x20.png");
	bar->setPosition(300, 290);
	bar->setPercent(37.5f);
	sky->addChild(bar);
	RefPtr<ProgressBar> turnedBar = ProgressBar::create("Bar200x20.png");
	turnedBar->setPosition(440, 200);
	turnedBar->setRotation(-90);
	turnedBar->setPercent(60);
	sky->addChild(turnedBar);
	RefPtr<Label> label = Label::create("$12.50", "DejaVuSans-Bold.ttf", 32);
	label->setTextColor({255, 255, 0, 255});
	label->enableOutline({255, 120, 0, 255}, 3);
	label->setPosition(120, 60);
	sky->addChild(label);
	// Text in one colour: 1:1 from its coverage, and grown from a copy.
	for (const Placed &placed : {Placed{"", {330, 260}, 1, 0, {255, 255, 255}, 180}}) {
		RefPtr<Label> plain = Label::create("Sold 7", "DejaVuSans.ttf", 22);
		plain->setTextColor({40, 220, 90, 255});
		plain->setPosition(placed.at.x, placed.at.y);
		plain->setScale(placed.scale);
		plain->setRotation(placed.rotation);
		plain->setOpacity(placed.opacity);
		sky->addChild(plain);
	}
	RefPtr<Button> button = Button::create("Box100x50.png");
	button->setTitleFontName("DejaVuSans-Bold.ttf");
	button->setTitleFontSize(24);
	button->setTitleText("Buy");
	button->setColor({255, 120, 120});
	button->setPosition(250, 150);
	sky->addChild(button);
	ParticleSettings snow;
	snow.textureName = "White8.png";
	snow.capacity = 40;
	snow.angle = -90;
	snow.speed = 60;
	snow.life = 10;
	snow.startSize = snow.endSize = 16;
	snow.startSpinVariance = 90;
	snow.startColor = snow.endColor = {1, 1, 1, 0.6f};
	snow.emissionRate = 20;
	RefPtr<ParticleEmitter> emitter = ParticleEmitter::create(snow);
	emitter->setPosition(160, 300);
	sky->addChild(emitter);
	RefPtr<ColorLayer> panel = ColorLayer::create({255, 255, 255, 100});
	panel->setContentSize({180, 100});
	panel->setPosition(20, 20);
	sky->addChild(panel);
}

TEST_F(DrawingTest, MatchesWhatSdlsSoftwareRendererDrew) {
	start(buildMatchScene);
	for (int i = 0; i < 30; ++i) Platform::getInstance().stepFrame(1.0f / 60.0f);
	auto ours = OffscreenCanvas::create(480, 320, OffscreenCanvas::Renderer::Software);
	auto sdl = OffscreenCanvas::create(480, 320, OffscreenCanvas::Renderer::SdlSoftware);
	ASSERT_TRUE(ours && sdl);
	auto draw = [](OffscreenCanvas &p_canvas) {
		SceneDirector::getInstance().drawFrame(p_canvas.beginFrame({0, 0, 0, 255}));
		p_canvas.endFrame();
	};
	// A first frame draws straight from the pictures, and SDL turns them with hard edges
	// where ours are smooth; from the third frame on, both draw steady transforms from
	// smooth cached copies and agree to the edge.
	for (int frame = 0; frame < 3; ++frame) {
		draw(*ours);
		draw(*sdl);
		const Mismatch mismatch = compare(*ours, *sdl);
		EXPECT_GE(mismatch.within8, mismatch.pixels * 995 / 1000) << "frame " << frame;
		if (frame == 2) {
			EXPECT_LE(mismatch.worstNearby, 32);
		}
	}
}

TEST_F(DrawingTest, AFadeDarkensThroughBlack) {
	start([](Scene &p_scene) { p_scene.addChild(ColorLayer::create({255, 255, 255, 255})); });
	RefPtr<Scene> next = Scene::create();
	next->addChild(ColorLayer::create({0, 255, 0, 255}));
	SceneDirector::getInstance().replaceScene(next, 1.0f);
	for (int i = 0; i < 15; ++i) Platform::getInstance().stepFrame(1.0f / 60.0f);
	capture();
	EXPECT_TRUE(near(at(10, 10), {128, 128, 128, 255}, 20)) << "halfway into the first half";
	for (int i = 0; i < 15; ++i) Platform::getInstance().stepFrame(1.0f / 60.0f);
	capture();
	EXPECT_TRUE(near(at(10, 10), {0, 0, 0, 255}, 20));
	for (int i = 0; i < 15; ++i) Platform::getInstance().stepFrame(1.0f / 60.0f);
	capture();
	EXPECT_TRUE(near(at(10, 10), {0, 128, 0, 255}, 20));
	for (int i = 0; i < 16; ++i) Platform::getInstance().stepFrame(1.0f / 60.0f);
	capture();
	EXPECT_TRUE(near(at(10, 10), {0, 255, 0, 255}));
}

} // namespace

namespace {

// A frame where many large pictures appear at once makes the first copies and draws the rest
// straight, making their copies on the next frames, so that no one frame makes them all.
TEST_F(DrawingTest, AFrameMakesItsFirstCopiesAndLeavesTheRestForTheNextFrames) {
	start([](Scene &p_scene) {
		for (int i = 0; i < 4; ++i) {
			// About 450 × 450 each, each its own copy: two of them are more than a frame may
			// make beside its first.
			RefPtr<Sprite> big = Sprite::create("Square64.png");
			big->setScale(7.0f + 0.1f * float(i));
			big->setPosition(60.0f + 120.0f * float(i), 160);
			p_scene.addChild(big);
		}
	});
	auto canvas = OffscreenCanvas::create(480, 320, OffscreenCanvas::Renderer::Software);
	ASSERT_TRUE(canvas);
	std::vector<size_t> copies;
	for (int frame = 0; frame < 6; ++frame) {
		SceneDirector::getInstance().drawFrame(canvas->beginFrame({0, 0, 0, 255}));
		canvas->endFrame();
		copies.push_back(canvas->cachedCopies());
	}
	// Seen on a first frame, then one copy a frame until all four are made.
	EXPECT_EQ(copies[1] - copies[0], 1u);
	EXPECT_EQ(copies[4] - copies[0], 4u);
	EXPECT_EQ(copies[5], copies[4]);
}

// Text in one colour growing from a fraction of its size is drawn from its colours at a
// level as near that size as halves go, and from half its size on from its coverage: at each
// scale it shows the ink of the whole text, in the box the whole text would take.
TEST_F(DrawingTest, GrowingTextShowsItsInkInItsBoxAtEveryLevel) {
	Label *label = nullptr;
	start([&](Scene &p_scene) {
		RefPtr<Label> made = Label::create("Donate 1234567890", "DejaVuSans.ttf", 40);
		made->setTextColor({255, 255, 255, 255});
		made->setPosition(240, 160);
		p_scene.addChild(made);
		label = made.get();
	});
	auto canvas = OffscreenCanvas::create(480, 320, OffscreenCanvas::Renderer::Software);
	ASSERT_TRUE(canvas);
	// The ink (the sum of one channel) and the box of what was drawn.
	struct Drawn {
		double ink = 0;
		int x0 = 480, y0 = 320, x1 = 0, y1 = 0;
	};
	auto draw = [&](float p_scale) {
		Drawn drawn;
		// Twice, each at its own scale, so that it is drawn as it grows and not from a copy.
		for (float scale : {p_scale * 0.97f, p_scale}) {
			label->setScale(scale);
			SceneDirector::getInstance().drawFrame(canvas->beginFrame({0, 0, 0, 255}));
			canvas->endFrame();
		}
		for (int y = 0; y < 320; ++y) {
			for (int x = 0; x < 480; ++x) {
				const uint32_t green = (canvas->row(y)[x] >> 8) & 0xFF;
				drawn.ink += green;
				if (green > 8) {
					drawn.x0 = std::min(drawn.x0, x), drawn.y0 = std::min(drawn.y0, y);
					drawn.x1 = std::max(drawn.x1, x + 1), drawn.y1 = std::max(drawn.y1, y + 1);
				}
			}
		}
		return drawn;
	};
	const Drawn whole = draw(1);
	ASSERT_GT(whole.ink, 0);
	for (float scale : {1.1f, 0.7f, 0.45f, 0.2f, 0.1f}) {
		SCOPED_TRACE(scale);
		const Drawn drawn = draw(scale);
		// Within what its size cut to whole pixels takes away (as SDL places a stretched
		// picture: 4.7 pixels high at a tenth are 4).
		EXPECT_NEAR(drawn.ink / (whole.ink * scale * scale), 1.0, 0.25);
		// About the label's anchor, its middle.
		EXPECT_NEAR(drawn.x0, 240 + (whole.x0 - 240) * scale, 2);
		EXPECT_NEAR(drawn.x1, 240 + (whole.x1 - 240) * scale, 2);
		EXPECT_NEAR(drawn.y0, 160 + (whole.y0 - 160) * scale, 2);
		EXPECT_NEAR(drawn.y1, 160 + (whole.y1 - 160) * scale, 2);
	}
}

TEST_F(DrawingTest, APictureWithinHalfAPixelOfItsSizeIsDrawnAsItIs) {
	// 64-pixel squares: at their own size, a fifth of a pixel short (drawn as the first, with
	// no copy) and a whole pixel short (resampled into a copy of its own).
	const float shortBy[3] = {0, 0.2f, 1};
	start([&](Scene &p_scene) {
		for (int i = 0; i < 3; ++i) {
			RefPtr<Sprite> square = Sprite::create("Square64.png");
			square->setScale(1 - shortBy[i] / 64);
			square->setPosition(50.0f + 100.0f * float(i), 100);
			p_scene.addChild(square);
		}
	});
	auto canvas = OffscreenCanvas::create(300, 200, OffscreenCanvas::Renderer::Software);
	ASSERT_TRUE(canvas);
	for (int frame = 0; frame < 3; ++frame) {
		SceneDirector::getInstance().drawFrame(canvas->beginFrame({0, 0, 0, 255}));
		canvas->endFrame();
	}
	// The square's own picture and the one copy.
	EXPECT_EQ(canvas->cachedCopies(), 2u);
	auto column = [&](int p_left, int p_y) { return std::vector<uint32_t>(canvas->row(p_y) + p_left, canvas->row(p_y) + p_left + 70); };
	for (int y = 70; y < 131; y += 6) {
		EXPECT_EQ(column(15, y), column(115, y)) << y;
		EXPECT_NE(column(15, y), column(215, y)) << y;
	}
}

} // namespace
