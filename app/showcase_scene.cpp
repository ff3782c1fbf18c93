/*
 * Lays out two scenes by fractions of the visible size and leads from the first to the second.
 * createScene wraps a layer that build fills; build also schedules update, which adds up the time
 * and, after four seconds, fades to the scene from createWalkScene. That second scene holds a
 * plain gradient layer, not a ShowcaseScene, and its customer is moved by actions alone. The time
 * and the button's count are kept in the first layer, where describe reports them.
 */
#include "showcase_scene.h"

#include "engine/action.h"
#include "engine/button.h"
#include "engine/label.h"
#include "engine/node_file.h"
#include "engine/particle_emitter.h"
#include "engine/progress_bar.h"
#include "engine/scene_director.h"
#include "engine/sprite.h"
#include "engine/state_writer.h"
#include "game/figure_height.h"
#include "ui/lemon_rain.h"

namespace zest {
namespace {

using namespace engine;

constexpr Color4B kSkyTop{203, 254, 255, 255};
constexpr Color4B kSkyBottom{139, 222, 255, 255};
constexpr float kSecondsBeforeWalk = 4.0f;

} // namespace

RefPtr<Scene> ShowcaseScene::createScene() {
	RefPtr<Scene> scene = Scene::create();
	RefPtr<ShowcaseScene> layer(new ShowcaseScene());
	// When the gradient cannot be made, the caller still gets a scene, only without the layer.
	if (!layer->build()) {
		return scene;
	}
	scene->addChild(layer, 0, 1);
	return scene;
}

bool ShowcaseScene::build() {
	if (!initWithGradient(kSkyTop, kSkyBottom, {0, -1})) {
		return false;
	}
	setName("showcase");
	const Size size = SceneDirector::getInstance().getVisibleSize();
	const float w = size.width;
	const float h = size.height;

	RefPtr<Sprite> floor = Sprite::create("StandFloor.png");
	floor->setName("floor");
	floor->setW(w);
	// The height is read after setW, so that the position follows the floor's final size.
	floor->setPosition(0.5f * w, 0.5f * floor->getH());
	floor->setBackdrop(true);
	addChild(floor);

	RefPtr<ColorLayer> panel = ColorLayer::create({255, 255, 255, 160});
	panel->setName("panel");
	panel->setScale(0.5f);
	// The opacity goes from 160 down to 40 and back, two seconds each way: four in all, the same
	// as kSecondsBeforeWalk.
	panel->runAction(Sequence::create({FadeTo::create(2.0, 40), FadeTo::create(2.0, 160)}));
	addChild(panel, 0);

	RefPtr<Label> title = Label::create("ZESTORAMA", "HoboStd.otf", w / 12);
	title->setName("title");
	title->setTextColor({255, 255, 0, 255});
	title->enableOutline({255, 170, 5, 255}, 6);
	title->setPosition(0.5f * w, h * 10.5f / 12);
	addChild(title, 1);

	const char *pictures[] = {"Lemon.png", "Cup.png", "Sugar.png", "IcePile.png"};
	for (int i = 0; i < 4; ++i) {
		RefPtr<Sprite> sprite = Sprite::create(pictures[i]);
		sprite->setName(std::string("sprite") + std::to_string(i + 1));
		sprite->setHAuto(h / 8);
		// The four pictures stand at 0.15, 0.25, 0.35 and 0.45 of the width, turned by 0, 30, 60
		// and 90 degrees. The second and fourth are tinted.
		sprite->setPosition(w * (0.15f + 0.1f * float(i)), 0.55f * h);
		sprite->setRotation(float(i) * 30);
		if (i % 2 == 1) {
			sprite->setColor({255, 128, 128});
		}
		addChild(sprite);
	}

	RefPtr<ProgressBar> bar = ProgressBar::create("TimeBar.png");
	bar->setName("bar");
	bar->setWAuto(0.4f * w);
	bar->setPercent(50);
	bar->setPosition(0.3f * w, 0.35f * h);
	addChild(bar);
	RefPtr<Sprite> outline = Sprite::create("TimeBarOutline.png");
	// Takes the bar's scale and position instead of working out its own, so the bar has to be
	// sized and placed first.
	outline->setScaleX(bar->getScaleX());
	outline->setScaleY(bar->getScaleY());
	outline->setPosition(bar->getPosition());
	addChild(outline);

	RefPtr<Button> button = Button::create("Button.png", "ButtonClicked.png");
	button->setName("play");
	button->setWAuto(0.25f * w);
	button->setTitleFontName("HoboStd.otf");
	button->setTitleFontSize(button->getContentSize().height * 0.6f);
	button->setTitleText("Play");
	button->setPressedActionEnabled(true);
	button->setPosition(0.75f * w, 0.55f * h);
	button->addTouchEventListener([this](Button *, TouchPhase p_phase) {
		// One press reports several phases; counting only Ended adds one for a completed press.
		if (p_phase == TouchPhase::Ended) {
			++taps_;
		}
	});
	addChild(button, 1);

	RefPtr<Button> price = Button::create("Button2.png", "ButtonClicked2.png");
	price->setName("price");
	price->setWAuto(0.225f * w);
	price->setTitleFontName("HoboStd.ttf");
	// The title is scaled along with its button, so the size is divided by that scale to come out
	// at w / 14 on the stage. This needs setWAuto to have run already.
	price->setTitleFontSize(w / 14 / price->getScaleX());
	price->setTitleText("$10.00");
	price->setTitleColor({255, 0, 0});
	price->setColor({17, 119, 45});
	price->setPosition(0.75f * w, 0.35f * h);
	addChild(price, 1);


	addLemonRain(*this, w, h);
	scheduleUpdate();
	return true;
}

void ShowcaseScene::update(float p_dt) {
	elapsed_ += p_dt;
	// The flag lets the change of scene be asked for once. Time goes on passing the limit on later
	// updates, and without the flag each of them would build another walk scene and start the fade
	// again.
	if (!fadeStarted_ && elapsed_ >= kSecondsBeforeWalk) {
		fadeStarted_ = true;
		SceneDirector::getInstance().replaceScene(createWalkScene(), 1.5f);
	}
}

void ShowcaseScene::describe(StateWriter &p_writer) const {
	p_writer.state("elapsed", elapsed_);
	p_writer.state("taps", taps_);
}

RefPtr<Scene> ShowcaseScene::createWalkScene() {
	RefPtr<Scene> scene = Scene::create();
	const Size size = SceneDirector::getInstance().getVisibleSize();
	RefPtr<GradientLayer> sky = GradientLayer::create(kSkyTop, kSkyBottom, {0, -1});
	if (!sky) {
		return scene;
	}
	sky->setName("walk");
	scene->addChild(sky, 0, 1);
	RefPtr<Sprite> floor = Sprite::create("StandFloor.png");
	floor->setW(size.width);
	floor->setPosition(0.5f * size.width, 0.5f * floor->getH());
	sky->addChild(floor);

	// A customer walks in from the right, stops, stands, and walks on with a cup.
	NodeFile::Loaded customer = NodeFile::load("NodeLeft.csb");
	RefPtr<Sprite> walker = Sprite::create();
	walker->setName("customer");
	// The room between the floor's top and 0.7 of the height. The scale below makes a figure of
	// divisor units 0.99 * 0.7, about 69%, of that room tall.
	const float freeHeight = 0.7f * size.height - floor->getH();
	const float divisor = float(figureHeight(size.height > 768));
	walker->setScale(freeHeight * 0.99f / divisor * 0.7f);
	walker->setPosition(1.05f * size.width, floor->getH() * 0.77f);
	walker->addChild(customer.figure);
	customer.figure->runAction(customer.timeline);
	customer.timeline->play("Walk", true);
	sky->addChild(walker);
	// The callbacks below hold their own reference to the timeline, so it lives as long as they
	// do.
	RefPtr<Timeline> timeline = customer.timeline;
	// On a stage 1000 wide the walker starts at 1050, just off the right edge, stops at 475 after
	// two seconds, stands for one, then walks three seconds to -200, off the left edge, and is
	// removed there.
	walker->runAction(Sequence::create({MoveBy::create(2.0, {-0.575f * size.width, 0}),
			CallBack::create([timeline] { timeline->gotoFrameAndPause(0); }), Delay::create(1.0),
			CallBack::create([timeline] { timeline->play("Cup", true); }),
			MoveBy::create(3.0, {-0.675f * size.width, 0}), RemoveSelf::create()}));
	return scene;
}

} // namespace zest
