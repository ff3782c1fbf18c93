/*
 * Shows the opening picture while the game's resources are made ready, then hands over to the
 * menu. build() queues the music and pictures and starts the frame updates; update() adds up the
 * time until the switch is due. The timer doubles as a flag: once the switch has started it is set
 * far beyond the accepted range.
 */
#include "splash.h"

#include "engine/audio_player.h"
#include "engine/scene_director.h"
#include "engine/sprite.h"
#include "engine/state_writer.h"
#include "engine/texture_cache.h"
#include "game/customer.h"
#include "ui/bubble_setting.h"
#include "ui/scene_switch.h"
#include "ui/sound_setting.h"
#include "ui/utils.h"

#include <iterator>

namespace zest {

using namespace engine;

// The length is also written in the declaration in splash.h, so both have to change with the list.
// Too few names would leave null pointers at the end, which splashPictures() would pass on.
const char *const kPreloadedPictures[42] = {"BigFlyer.png", "Button.png", "Button2.png", "ButtonClicked.png",
		"ButtonClicked2.png", "Cup.png", "Exit.png", "Home.png", "IceButton.png", "IceFloor.png", "IceMountainHappy.png",
		"IceMountainSad.png", "IcePile.png", "Internet.png", "Lemon.png", "LemonadeBar.png", "LemonadeBarOutline.png",
		"LemonButton.png", "LemonFloor.png", "Manager.png", "ManagerButton.png", "ManagerFloor.png", "Minus.png",
		"Penguin.png", "Plus.png", "PopUp2.png", "ReputationBar.png", "ReputationBarOutline.png", "SettingsGear.png",
		"soundOff.png", "soundOn.png", "Stand.png", "StandButton.png", "StandFloor.png", "Sugar.png", "SugarSource.png",
		"TimeBar.png", "TimeBarOutline.png", "Tree1.png", "TutorialBackground.png", "TV.png", "WishingFountain.png"};

namespace {
constexpr Color4B kSplashBlue{3, 169, 244, 255};
constexpr const char *kSplashPicture = "Splash.png";
constexpr float kShownSeconds = 3.0f;
constexpr float kLatestHandOver = 8.0f;
// Lies above kLatestHandOver, so the updates that still come during the fade can't start a second
// switch.
constexpr float kHandedOver = 1000.0f;
} // namespace

std::vector<const char *> splashPictures() {
	// The fixed list is copied first and the pictures owned by the customers and the bubble
	// setting are appended, so a new customer picture needs no change here.
	std::vector<const char *> pictures(std::begin(kPreloadedPictures), std::end(kPreloadedPictures));
	const std::span<const char *const> thoughts = Customer::thoughtPictures();
	pictures.insert(pictures.end(), thoughts.begin(), thoughts.end());
	// A new look's first customer decoded its parts in a trading frame (3 to 4 ms of step).
	const std::span<const char *const> figures = Customer::figurePictures();
	pictures.insert(pictures.end(), figures.begin(), figures.end());
	pictures.insert(pictures.end(), {kBubblesOnPicture, kBubblesOffPicture});
	return pictures;
}

RefPtr<Scene> Splash::createScene() { return sceneHolding(create()); }

RefPtr<Splash> Splash::create() {
	RefPtr<Splash> splash(new Splash());
	return splash->build() ? splash : nullptr;
}

Splash::Splash() {
	const Size visible = SceneDirector::getInstance().getVisibleSize();
	w = visible.width;
	h = visible.height;
}

// The splash is shown once a launch: its picture, the largest, goes with it.
Splash::~Splash() { TextureCache::getInstance().remove(kSplashPicture); }

bool Splash::build() {
	if (!initWithColor(kSplashBlue)) {
		return false;
	}
	setName("splash");
	RefPtr<Sprite> picture = Sprite::create(kSplashPicture);
	// Fitted to the width of the screen; the centre sits slightly above the middle.
	picture->setWAuto(w);
	picture->setPosition(0.5f * w, 0.55f * h);
	picture->setBackdrop(true);
	addChild(picture);

	AudioPlayer::getInstance().preloadBackgroundMusic(kMusicFile);
	TextureCache::getInstance().addImages(splashPictures());
	Utils::setSceneNumber(kSplashScene);
	splashTimer = 0;
	// Without this update() would not be called and the splash would stay.
	scheduleUpdate();
	return true;
}

void Splash::update(float p_dt) {
	splashTimer += p_dt;
	// At 2.99 s a step of 0.02 gives 3.01, which starts the fade and sets the timer to 1000; the
	// next step makes it 1000.02, outside the range.
	if (splashTimer >= kShownSeconds && splashTimer <= kLatestHandOver) {
		switchScene(Screen::kMenu, 1.5f);
		splashTimer = kHandedOver;
	}
}

void Splash::describe(StateWriter &p_writer) const { p_writer.state("splashTimer", splashTimer); }

} // namespace zest
