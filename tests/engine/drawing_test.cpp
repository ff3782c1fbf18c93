// Draws a small fixed scene headless (SDL's software renderer) and checks chosen pixels.
#include "engine_fixture.h"

#include "engine/button.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/particle_emitter.h"
#include "engine/platform.h"
#include "engine/progress_bar.h"
#include "engine/sprite.h"

#include <cstdlib>
#include <functional>

using namespace engine;
using engine::testing::EngineTest;

namespace {

constexpr Color4B kTop{203, 254, 255, 255};
constexpr Color4B kBottom{139, 222, 255, 255};

struct SceneBuilder : Application {
	std::function<void(Scene &)> build;
	bool applicationDidFinishLaunching() override {
		FilePaths::getInstance().setSearchPaths({"pictures", "fonts"});
		RefPtr<Scene> scene = Scene::create();
		build(*scene);
		SceneDirector::getInstance().runWithScene(scene);
		return true;
	}
	void applicationDidEnterBackground() override {}
	void applicationWillEnterForeground() override {}
};

class DrawingTest : public EngineTest {
protected:
	void start(std::function<void(Scene &)> p_build) {
		application.build = std::move(p_build);
		PlatformOptions options;
		options.headless = true;
		options.frameSize = {480, 320};
		options.assetRoot = assetRoot();
		// One per test: tests run at once, and a data folder takes one game at a time.
		options.dataDirectory = std::filesystem::path(ZEST_TEST_ASSET_ROOT)
				/ ("drawing-data-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
		ASSERT_TRUE(Platform::getInstance().start(options, application));
	}
	void TearDown() override {
		Platform::getInstance().shutdown();
		EngineTest::TearDown();
	}
	void capture() { ASSERT_TRUE(Platform::getInstance().capturePixels(pixels, width, height)); }
	// Screen point with the origin at the bottom-left, as the game sees it.
	Color4B at(int p_x, int p_y) const { return pixels[size_t((height - 1 - p_y) * width + p_x)]; }
	static bool near(Color4B p_a, Color4B p_b, int p_tolerance = 12) {
		return std::abs(p_a.r - p_b.r) <= p_tolerance && std::abs(p_a.g - p_b.g) <= p_tolerance &&
				std::abs(p_a.b - p_b.b) <= p_tolerance;
	}
	int countNear(Rect p_area, Color4B p_color, int p_tolerance = 40) const {
		int n = 0;
		for (int y = int(p_area.origin.y); y < int(p_area.origin.y + p_area.size.height); ++y) {
			for (int x = int(p_area.origin.x); x < int(p_area.origin.x + p_area.size.width); ++x) {
				n += near(at(x, y), p_color, p_tolerance);
			}
		}
		return n;
	}

	SceneBuilder application;
	std::vector<Color4B> pixels;
	int width = 0, height = 0;
};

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
