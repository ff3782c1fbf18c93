// Counts every allocation of the malloc family while a busy scene runs and draws steady
// frames in the software renderer.
#include "engine_fixture.h"

#include "engine/action.h"
#include "engine/button.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/node_file.h"
#include "engine/offscreen_canvas.h"
#include "engine/particle_emitter.h"
#include "engine/progress_bar.h"
#include "engine/sprite.h"

#include "support/allocation_counter.h"

#include <cstdio>

using namespace engine;
using engine::testing::EngineTest;
using engine::testing::kFrame;

namespace {

class SteadyFrameTest : public EngineTest {
protected:
	// Steps and draws p_count frames into p_canvas.
	void drawnFrames(OffscreenCanvas &p_canvas, int p_count) {
		for (int i = 0; i < p_count; ++i) {
			frames(1);
			director().drawFrame(p_canvas.beginFrame({0, 0, 0, 255}));
			p_canvas.endFrame();
		}
	}
};

struct Ticker : Node {
	float total = 0;
	void update(float p_dt) override { total += p_dt; }
};

// The money after a sale every few frames: a new text, and a new picture of it.
struct Till : Node {
	Label *label = nullptr;
	int cents = 4000;
	int frames = 0;
	void update(float) override {
		if (++frames % 5 == 0) {
			cents += 25;
			char text[32];
			std::snprintf(text, sizeof text, "$%d.%02d", cents / 100, cents % 100);
			label->setString(text);
		}
	}
};

TEST_F(SteadyFrameTest, SteadyFramesAllocateNothing) {
	RefPtr<Scene> scene = runNewScene();
	RefPtr<GradientLayer> background = GradientLayer::create({203, 254, 255, 255}, {139, 222, 255, 255}, {0, -1});
	scene->addChild(background);
	for (int i = 0; i < 20; ++i) {
		RefPtr<Sprite> sprite = Sprite::create("Square64.png");
		sprite->setPosition(float(i * 20), 100);
		background->addChild(sprite);
		// Long enough to keep moving and fading for the whole measurement.
		sprite->runAction(Sequence::create({MoveBy::create(20.0, {100, 0}), RemoveSelf::create()}));
		sprite->runAction(FadeTo::create(30.0, 0));
		if (i % 4 == 0) sprite->pause();
		RefPtr<Ticker> ticker(new Ticker());
		sprite->addChild(ticker);
		ticker->scheduleUpdate();
	}
	// Sprites that leave mid-measurement through remove-self, with steps after it.
	int leftAndCalledBack = 0;
	for (int i = 0; i < 5; ++i) {
		RefPtr<Sprite> leaving = Sprite::create("Square64.png");
		background->addChild(leaving);
		leaving->runAction(Sequence::create({MoveTo::create(2.0 + i, {300, 200}), RemoveSelf::create(),
				CallBack::create([&leftAndCalledBack] { ++leftAndCalledBack; }), MoveBy::create(1.0, {10, 0})}));
	}
	RefPtr<Label> label = Label::create("$40.00", "DejaVuSans.ttf", 20);
	label->enableOutline({0, 0, 0, 255}, 2);
	background->addChild(label);
	RefPtr<Till> till(new Till());
	till->label = label.get();
	background->addChild(till);
	till->scheduleUpdate();
	RefPtr<ProgressBar> bar = ProgressBar::create("Bar200x20.png");
	bar->setPercent(50);
	background->addChild(bar);
	RefPtr<Button> button = Button::create("Box100x50.png");
	button->setTitleText("Play");
	background->addChild(button);
	ParticleSettings rain;
	rain.textureName = "Square64.png";
	rain.capacity = 100;
	rain.angle = -90;
	rain.speed = 200;
	rain.speedVariance = 80;
	rain.positionVariance = {120, 0};
	rain.life = 16;
	rain.lifeVariance = 8;
	rain.emissionRate = 5;
	// Turning and shrinking: new copies all the time, each made in memory a dropped one left.
	rain.startSpinVariance = 180;
	rain.endSpin = 360;
	rain.endSpinVariance = 180;
	rain.startSize = 64;
	rain.startSizeVariance = 16;
	rain.endSize = 24;
	RefPtr<ParticleEmitter> emitter = ParticleEmitter::create(rain);
	background->addChild(emitter);

	// A customer figure walking on its timeline.
	FilePaths::getInstance().setAssetRoot(ZEST_TEST_FIXTURES);
	FilePaths::getInstance().setSearchPaths({"figures", "pictures"});
	NodeFile::Loaded figure = NodeFile::load("Walker.csb");
	ASSERT_TRUE(figure.timeline->hasAnimation("Walk"));
	background->addChild(figure.figure);
	figure.figure->runAction(figure.timeline);
	figure.timeline->play("Walk", true);

	std::unique_ptr<OffscreenCanvas> canvas = OffscreenCanvas::create(480, 320, OffscreenCanvas::Renderer::Software);
	ASSERT_TRUE(canvas);
	drawnFrames(*canvas, 60); // the first second sizes internal buffers and shows every picture
	zest::testing::startCountingAllocations();
	drawnFrames(*canvas, 600);
	EXPECT_EQ(zest::testing::stopCountingAllocations(), 0);
	EXPECT_EQ(leftAndCalledBack, 5);
	EXPECT_GT(emitter->getParticleCount(), 40);
	EXPECT_TRUE(figure.timeline->isPlaying());
}

TEST_F(SteadyFrameTest, SteadyFramesWithMarginsAroundTheStageAllocateNothing) {
	// 800 × 320: the 569 × 320 stage with margins left and right.
	director().setFrameSize({800, 320});
	RefPtr<Scene> scene = runNewScene();
	RefPtr<GradientLayer> sky = GradientLayer::create({203, 254, 255, 255}, {139, 222, 255, 255}, {0, -1});
	scene->addChild(sky);
	RefPtr<Sprite> floor = Sprite::create("Bar200x20.png");
	floor->setScaleX(3);
	floor->setPosition(284, 10);
	floor->setBackdrop(true);
	sky->addChild(floor);
	// Crossing the right edge and back, into the clip and out of it.
	RefPtr<Sprite> walker = Sprite::create("Square64.png");
	walker->setPosition(480, 100);
	walker->runAction(Sequence::create({MoveBy::create(5.0, {200, 0}), MoveBy::create(5.0, {-200, 0})}));
	sky->addChild(walker);
	RefPtr<Label> money = Label::create("$40.00", "DejaVuSans.ttf", 20);
	money->setPosition(560, 300);
	sky->addChild(money);

	std::unique_ptr<OffscreenCanvas> canvas = OffscreenCanvas::create(800, 320, OffscreenCanvas::Renderer::Software);
	ASSERT_TRUE(canvas);
	drawnFrames(*canvas, 60);
	zest::testing::startCountingAllocations();
	drawnFrames(*canvas, 480);
	EXPECT_EQ(zest::testing::stopCountingAllocations(), 0);
}

} // namespace
