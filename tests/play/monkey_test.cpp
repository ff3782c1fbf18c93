// Random play for hundreds of days: taps anywhere and on whatever button shows, holds and drags,
// the Back key, the background, frames of every length. After every frame the season must still
// make sense, and no day may end with a customer still on its way. Each run plays a fixed number
// of days from a fixed seed, so it does the same on any machine.
#include "game_fixture.h"

#include "app/game_app.h"
#include "engine/button.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/scene_director.h"
#include "ui/button_names.h"

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

using namespace zest;
using namespace zest::testing;

namespace {

// Every visible button of the running scene that would take a touch.
void collectButtons(engine::Node &p_node, std::vector<engine::Button *> &r_buttons) {
	if (!p_node.isVisible()) {
		return;
	}
	if (auto *button = dynamic_cast<engine::Button *>(&p_node); button && button->acceptsTouches()) {
		r_buttons.push_back(button);
	}
	for (const auto &child : p_node.getChildren()) {
		collectButtons(*child, r_buttons);
	}
}

struct Monkey {
	// Across screens the monkey may leave the game for the menu and wander the other screens;
	// otherwise every way out starts a game again at once.
	bool acrossScreens = false;
	int days = 600;
	uint32_t seed = 20261223;
};

class MonkeyRun : public GameFixture {
protected:
	void run(const Monkey &p_monkey);
};

class MonkeyTest : public MonkeyRun {};

void MonkeyRun::run(const Monkey &p_monkey) {
	using Clock = std::chrono::steady_clock;
	GameApp app;
	std::mt19937 random(p_monkey.seed);
	auto chance = [&](double p_probability) { return std::uniform_real_distribution<>(0, 1)(random) < p_probability; };
	engine::InputDispatcher &input = director().input();
	// Leaving the game is tried, but rarely, so that seasons get played.
	auto leaves = [&](engine::Button &p_button) {
		const std::string &name = p_button.getName();
		if (name == buttons::kYes) {
			return !chance(0.02);
		}
		return name == buttons::kHome && !chance(p_monkey.acrossScreens ? 0.3 : 0.02);
	};

	GameScene *game = startGame(true);
	ASSERT_TRUE(game);
	int days = 0;
	int seasons = 0;
	long frameCount = 0;
	bool wasDayOver = false;
	bool touching = false;
	const auto started = Clock::now();
	while (days < p_monkey.days) {
		// "yes" ends the application: start again. Without wandering, keep a game on screen.
		if (director().isEnding() ||
				(!p_monkey.acrossScreens && !runningGame() && !director().isTransitionRunning())) {
			if (director().isEnding()) {
				director().reset();
			}
			++seasons;
			game = startGame(!chance(0.5));
			wasDayOver = false;
			touching = false;
			continue;
		}
		game = runningGame();
		if (game || (p_monkey.acrossScreens && director().getRunningScene() && !director().isTransitionRunning())) {
			if (game && game->isDayOver && chance(0.3)) {
				engine::Button *proceed = game->continueButton;
				const engine::Vec2 centre = proceed->convertToWorldSpace(
						{proceed->getContentSize().width / 2, proceed->getContentSize().height / 2});
				input.touchDown(centre);
				input.touchUp(centre);
			} else if (chance(0.15)) {
				std::vector<engine::Button *> buttons;
				collectButtons(*director().getRunningScene(), buttons);
				engine::Button *target = buttons.empty() ? nullptr : buttons[random() % buttons.size()];
				const engine::Vec2 centre = target ? target->convertToWorldSpace({target->getContentSize().width / 2,
																	  target->getContentSize().height / 2})
												   : engine::Vec2{};
				// The tap goes to whatever button lies on top there.
				engine::Button *hit = target ? input.buttonAt(centre) : nullptr;
				if (hit && !leaves(*hit)) {
					input.touchDown(centre);
					if (chance(0.8)) {
						input.touchUp(centre);
					} else {
						touching = true; // held for a while
					}
				}
			} else if (chance(0.05)) {
				const engine::Vec2 point{float(random() % 1280), float(random() % 720)};
				engine::Button *under = input.buttonAt(point);
				if (!under || !leaves(*under)) {
					input.touchDown(point);
					touching = true;
				}
			}
		}
		if (touching && chance(0.2)) {
			if (chance(0.5)) {
				input.touchMove({float(random() % 1280), float(random() % 720)});
			}
			// Released where it is now: on a way out only now and then.
			engine::Button *under = input.buttonAt(input.currentTouchLocation());
			if (under && leaves(*under)) {
				input.touchCancel();
			} else {
				input.touchUp(input.currentTouchLocation());
			}
			touching = false;
		}
		if (chance(0.01)) {
			input.keyReleased(engine::keys::back);
		}
		if (chance(0.002)) {
			// To the background and straight back, on any screen: a game being played comes back
			// paused with its options open, unless a quit question or a finished day holds it.
			game = runningGame();
			const bool held = game && (game->quitPopUp->isVisible() || game->dayOverPopUp->isVisible());
			app.applicationDidEnterBackground();
			app.applicationWillEnterForeground();
			if (game && !held) {
				ASSERT_TRUE(game->isPaused && game->optionsPopUp->isVisible()) << "back from the background unpaused";
			}
		}
		const float dt = chance(0.7) ? 0.25f : chance(0.5) ? kFrame : float(std::uniform_real_distribution<>(0, 0.3)(random));
		frames(1, dt);
		++frameCount;

		game = runningGame();
		if (!game) {
			continue;
		}
		const GameState &s = game->state;
		ASSERT_GE(s.moneyCents, 0);
		ASSERT_GE(s.numLemons, 0);
		ASSERT_GE(s.numIce, 0);
		ASSERT_GE(s.numSugar, 0);
		ASSERT_GE(s.numCups, 0);
		ASSERT_GE(s.numberOfIceHitsLeft, 0);
		ASSERT_GE(s.reputation, 0);
		ASSERT_LE(s.reputation, 1000);
		ASSERT_EQ(s.reputation, std::floor(s.reputation)) << "reputation moves in whole steps";
		ASSERT_GE(s.lemonadeCounter, 0);
		ASSERT_LE(s.lemonadeCounter, 10);
		ASSERT_GE(s.day, 1);
		ASSERT_LE(s.day, 30);
		if (game->isDayOver && !wasDayOver) {
			ASSERT_EQ(game->customerLayer->getChildrenCount(), 0u) << "a day ended with a customer on its way";
			++days;
		}
		wasDayOver = game->isDayOver;
	}
	std::printf("monkey%s: %d days in %d seasons, %ld frames, %.1f s\n", p_monkey.acrossScreens ? " across screens" : "",
			days, seasons + 1, frameCount, std::chrono::duration<double>(Clock::now() - started).count());
}

TEST_F(MonkeyTest, HundredsOfRandomDaysKeepTheSeasonSound) {
	run(Monkey{});
}

TEST_F(MonkeyTest, WanderingEveryScreenKeepsTheGameSound) {
	Monkey monkey;
	monkey.acrossScreens = true;
	monkey.days = 150;
	monkey.seed = 7;
	run(monkey);
}

} // namespace
