#include "bench_scenes.h"

#include "engine/action.h"
#include "engine/button.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/node_file.h"
#include "engine/progress_bar.h"
#include "engine/sprite.h"
#include "ui/lemon_rain.h"

namespace zest::bench {
namespace {

using namespace engine;

constexpr int kSettleGame = 30;
constexpr Color4B kSkyTop{203, 254, 255, 255};
constexpr Color4B kSkyBottom{139, 222, 255, 255};

RefPtr<Sprite> place(Node &p_parent, const char *p_picture, float p_x, float p_y, float p_height) {
	RefPtr<Sprite> sprite = Sprite::create(p_picture);
	sprite->setHAuto(p_height);
	sprite->setPosition(p_x, p_y);
	p_parent.addChild(sprite);
	return sprite;
}

RefPtr<Label> hudLabel(Node &p_parent, const std::string &p_text, float p_x, float p_y, float p_size) {
	RefPtr<Label> label = Label::create(p_text, "HoboStd.otf", p_size);
	label->setTextColor({255, 255, 0, 255});
	label->enableOutline({255, 170, 5, 255}, 3);
	label->setPosition(p_x, p_y);
	p_parent.addChild(label);
	return label;
}

RefPtr<Button> titledButton(Node &p_parent, const std::string &p_title, float p_x, float p_y, float p_height) {
	RefPtr<Button> button = Button::create("Button2.png", "ButtonClicked2.png");
	button->setTitleFontName("HoboStd.otf");
	button->setTitleFontSize(p_height * 0.4f);
	button->setTitleText(p_title);
	button->setHAuto(p_height);
	button->setPosition(p_x, p_y);
	p_parent.addChild(button);
	return button;
}

// The day-over panel's parts fade in together (opacity is not inherited).
void fadeInLater(Node &p_node, double p_delay) {
	const uint8_t shown = p_node.getOpacity();
	p_node.setOpacity(0);
	p_node.runAction(Sequence::create({Delay::create(p_delay), FadeTo::create(1.0, shown)}));
	for (const RefPtr<Node> &child : p_node.getChildren()) {
		fadeInLater(*child, p_delay);
	}
}

RefPtr<Scene> standArea(Size p_size) {
	const float w = p_size.width, h = p_size.height;
	RefPtr<Scene> scene = Scene::create();
	RefPtr<GradientLayer> sky = GradientLayer::create(kSkyTop, kSkyBottom, {0, -1});
	scene->addChild(sky);
	RefPtr<Sprite> floor = place(*sky, "StandFloor.png", w / 2, h * 0.2f, h * 0.4f);
	floor->setWAuto(w);
	place(*sky, "Tree1.png", w * 0.12f, h * 0.5f, h * 0.45f);
	place(*sky, "Tree1.png", w * 0.88f, h * 0.5f, h * 0.45f);
	place(*sky, "Stand.png", w / 2, h * 0.42f, h * 0.42f);
	place(*sky, "Penguin.png", w * 0.7f, h * 0.3f, h * 0.15f);
	// The lemons hanging on the trees are turned.
	for (int i = 0; i < 8; ++i) {
		RefPtr<Sprite> lemon = place(*sky, "Lemon.png", w * (i < 4 ? 0.08f : 0.84f) + float(i % 4) * w * 0.025f, h * (0.55f + 0.04f * float(i % 3)), h * 0.04f);
		lemon->setRotation(float(i * 37 % 360));
	}
	// HUD: money, day, temperature, stock with icons, the day's time and the reputation.
	hudLabel(*sky, "$1,234.50", w * 0.15f, h * 0.93f, h / 14);
	hudLabel(*sky, "Day 7", w * 0.5f, h * 0.93f, h / 14);
	hudLabel(*sky, "78º", w * 0.85f, h * 0.93f, h / 14);
	const char *stock[] = {"Lemon.png", "Sugar.png", "IcePile.png", "Cup.png"};
	for (int i = 0; i < 4; ++i) {
		place(*sky, stock[i], w * (0.06f + 0.1f * float(i)), h * 0.83f, h / 16);
		hudLabel(*sky, std::to_string(12 + i * 7), w * (0.1f + 0.1f * float(i)), h * 0.83f, h / 22);
	}
	for (const auto &[bar, outline, y] : {std::tuple{"TimeBar.png", "TimeBarOutline.png", 0.76f},
				 std::tuple{"ReputationBar.png", "ReputationBarOutline.png", 0.7f}}) {
		RefPtr<ProgressBar> progress = ProgressBar::create(bar);
		progress->setHAuto(h / 30);
		progress->setPosition(w * 0.8f, h * y);
		progress->setPercent(y > 0.75f ? 64 : 38);
		sky->addChild(progress);
		place(*sky, outline, w * 0.8f, h * y, h / 30);
	}
	// Customers walking across in front of the stand, both ways, at the game's customer scale.
	const double freeHeight = h * 0.5;
	const float customerScale = float(freeHeight * 0.99 / (h > 768 ? 1450.94 : 718.75) * 0.7);
	for (int i = 0; i < 5; ++i) {
		NodeFile::Loaded customer = NodeFile::load(i % 2 ? "NodeRight.csb" : "NodeLeft.csb");
		customer.figure->setPosition(w * (0.1f + 0.18f * float(i)), h * 0.08f);
		customer.figure->setScale(customerScale);
		sky->addChild(customer.figure);
		customer.figure->runAction(customer.timeline);
		customer.timeline->play("Walk", true);
		customer.figure->runAction(MoveBy::create(20.0, {(i % 2 ? -1.0f : 1.0f) * w * 0.5f, 0}));
	}
	// The day-over panel: a translucent veil, the pop-up with its texts and a button.
	RefPtr<ColorLayer> veil = ColorLayer::create({0, 0, 0, 120});
	scene->addChild(veil, 992);
	RefPtr<Sprite> panel = place(*veil, "PopUp2.png", w / 2, h / 2, h * 0.7f);
	hudLabel(*veil, "Day 7 is over", w / 2, h * 0.75f, h / 12);
	hudLabel(*veil, "Profit: $84.20", w / 2, h * 0.6f, h / 16);
	hudLabel(*veil, "Customers: 31", w / 2, h * 0.5f, h / 16);
	titledButton(*veil, "Continue", w / 2, h * 0.3f, h / 9);
	fadeInLater(*veil, double(kSettleGame + 40) / 60.0);
	return scene;
}

RefPtr<Scene> mainMenu(Size p_size) {
	const float w = p_size.width, h = p_size.height;
	RefPtr<Scene> scene = Scene::create();
	RefPtr<GradientLayer> sky = GradientLayer::create(kSkyTop, kSkyBottom, {0, -1});
	scene->addChild(sky);
	addLemonRain(*sky, w, h);
	hudLabel(*sky, "Zestorama", w / 2, h * 0.82f, h / 7);
	const char *titles[] = {"New game", "Continue", "High scores", "Credits"};
	for (int i = 0; i < 4; ++i) {
		titledButton(*sky, titles[i], w / 2, h * (0.6f - 0.13f * float(i)), h / 9);
	}
	RefPtr<Button> sound = Button::create("soundOn.png");
	sound->setHAuto(h / 10);
	sound->setPosition(w * 0.92f, h * 0.1f);
	sky->addChild(sound);
	return scene;
}

} // namespace

const std::vector<BenchScene> &benchScenes() {
	// The rain's pools fill in about 20 seconds; its lemons live 8 to 24.
	static const std::vector<BenchScene> scenes{{"game", standArea, kSettleGame}, {"menu", mainMenu, 60 * 25}};
	return scenes;
}

} // namespace zest::bench
