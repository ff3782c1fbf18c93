// GameScene: what every button does, the pause of the options panel and the quit question, and
// the Back key.
#include "customer.h"
#include "engine/ad_service.h"
#include "engine/input.h"
#include "engine/scene_director.h"
#include "game_scene.h"
#include "rules.h"
#include "ui/button_names.h"
#include "ui/options_buttons.h"
#include "ui/pop_in.h"

#include <algorithm>

namespace zest {

using namespace engine;

namespace {

// Turns touches on named buttons into changes of the game, with isPaused and isDayOver deciding
// what is heard. The quit and options answers work at any time, but mining, buying and opening
// panels only while the day runs. The options panel and the quit question stop the day and pause
// the customers, and closeOptions resumes both together. The Back key closes open panels and then
// asks or withdraws the quit question.
void openIfHidden(Layer &p_panel) {
	if (!p_panel.isVisible()) {
		popInPanel(p_panel);
	}
}

} // namespace

// The end of a touch is always passed on, because the options, quit and day-over panels need their
// buttons while play is stopped.
void GameScene::buttonCallback(Button *p_button, TouchPhase p_phase) {
	if (p_phase == TouchPhase::Began) {
		if (!isPaused && !isDayOver) {
			buttonBegan(*p_button);
		}
	} else if (p_phase == TouchPhase::Ended) {
		buttonEnded(*p_button);
	}
}

void GameScene::buttonBegan(Button &p_button) {
	const std::string &name = p_button.getName();
	// The mountain and the lemons act when the finger goes down.
	if (name == buttons::kIceMine) {
		mineIce(p_button);
	}
	if (p_button.getTag() == kLemonTag) {
		pickLemon();
	}
	if (std::any_of(buttons::kLemons.begin(), buttons::kLemons.end(), [&](const char *p_lemon) { return name == p_lemon; })) {
		// The tree keeps the picked lemon, hidden, until it is watered.
		p_button.setVisible(false);
	}
}

void GameScene::buttonEnded(Button &p_button) {
	// A copy, so the name stays valid whatever the handlers below do to the button.
	const std::string name = p_button.getName();
	// closeOptions clears isPaused, so the test below already sees an unpaused game for this same
	// press.
	if (name == buttons::kNo) {
		quitPopUp->setVisible(false);
		closeOptions();
	}
	if (name == buttons::kYes) {
		SceneDirector::getInstance().end();
	}
	if (!isPaused && !isDayOver) {
		if (!popUpExists()) {
			if (name == buttons::kOptions) {
				openOptions();
			}
			// In the order of Area: stand 1, ice 2, lemon 3, manage 4.
			const char *const areas[4] = {buttons::kStand, buttons::kIce, buttons::kLemon, buttons::kManage};
			for (int area = 0; area < 4; ++area) {
				if (name == areas[area]) {
					switchArea(area + 1);
				}
			}
			// The tree charges its price itself.
			if (const Purchase *tree = purchaseNamed(name); tree && tree->goods == Goods::Tree) {
				// buttonEndedInPlay leaves trees out, so a tree is bought here and not a second
				// time there.
				if (canAfford(state.moneyCents, tree->cost)) {
					purchaseTree(tree->amount);
				}
			}
			if (name == buttons::kAd) {
				openIfHidden(*adPopUp);
			}
			if (name == buttons::kItem) {
				openIfHidden(*itemPopUp);
			}
			if (name == buttons::kFountain) {
				openIfHidden(*fountainPopUp);
			}
		}
		// Runs with a panel open too, since the panels' own buttons are answered there.
		buttonEndedInPlay(name);
		buttonColors();
	}
	answerOptionsButton(name, *volumeButton, *bubbleToggle);
	if (name == buttons::kExitOptions) {
		closeOptions();
	}
	if (name == buttons::kContinue) {
		dayOverPopUp->setVisible(false);
		isDayOver = false;
		// The new day's report counts from the state as it stands after the day-end changes.
		today = DayStats::startingFrom(state);
		AdService::getInstance().hideBanner(0);
	}
}

void GameScene::buttonEndedInPlay(const std::string &p_name) {
	GameState &s = state;
	if (const Purchase *purchase = purchaseNamed(p_name); purchase && purchase->goods != Goods::Tree) {
		if (purchaseAllowed(s, *purchase)) {
			applyPurchase(s, *purchase);
			if (purchase->goods == Goods::WaterOneTree) {
				// selectedTree was set when the water panel opened; the 4 below stands for all
				// three trees.
				waterTree(selectedTree);
			} else if (purchase->goods == Goods::WaterAllTrees) {
				waterTree(4);
			}
			updateLabel();
			switch (purchase->goods) {
				case Goods::WaterOneTree:
				case Goods::WaterAllTrees: waterTreePopUp->setVisible(false); break;
				case Goods::Sugar:
					// An empty jar may have lacked only sugar, so try to fill it now, as addIce
					// does for ice.
					if (s.lemonadeCounter <= 0) {
						refillLemonadeJar();
					}
					break;
				case Goods::Flyers:
				case Goods::Internet:
				case Goods::Tv: changeTimeBetweenCustomers(); break;
				default: break;
			}
		}
	}
	for (int tree = 1; tree <= 3; ++tree) {
		// Opens only for a tree with no visible lemons. While the panel is open selectedTree stays
		// as it is, so the watering goes to the tree it was opened for.
		if (p_name == buttons::kLemonTrees[size_t(tree - 1)] && numberOfVisibleTreeChildren(tree) == 0 && !waterTreePopUp->isVisible()) {
			popInPanel(*waterTreePopUp);
			selectedTree = tree;
		}
	}
	if (p_name == buttons::kExitWaterTree) {
		waterTreePopUp->setVisible(false);
	}
	if (p_name == buttons::kExitItem) {
		itemPopUp->setVisible(false);
	}
	if (p_name == buttons::kExitFountain) {
		fountainPopUp->setVisible(false);
	}
	if (p_name == buttons::kExitAd) {
		adPopUp->setVisible(false);
	}
	if (p_name == buttons::kLemonadeMenu) {
		openIfHidden(*lemonadeMenuPopUp);
	}
	if (std::optional<RecipeStep> step = recipeStepNamed(p_name)) {
		if (applyRecipeStep(s, *step)) {
			updateLabel();
		}
	}
	if (p_name == buttons::kExitLemonadeMenu) {
		lemonadeMenuPopUp->setVisible(false);
	}
}

bool GameScene::popUpExists() const {
	return std::any_of(popUps.begin(), popUps.end(), [](const Layer *p_panel) { return p_panel->isVisible(); });
}

void GameScene::hidePopUps() {
	for (Layer *panel : popUps) {
		panel->setVisible(false);
	}
}

void GameScene::pauseCustomers() {
	for (const RefPtr<Node> &child : customerLayer->getChildren()) {
		if (auto *customer = dynamic_cast<Customer *>(child.get())) {
			// The figure's animation is paused apart from the node's own actions.
			customer->pauseAnim();
		}
		child->pause();
	}
}

void GameScene::resumeCustomers() {
	for (const RefPtr<Node> &child : customerLayer->getChildren()) {
		child->resume();
		// A customer standing after a sale keeps its pose until its own sequence sends it off.
		if (auto *customer = dynamic_cast<Customer *>(child.get()); customer && !customer->isStanding) {
			customer->resumeAnim();
		}
	}
}

void GameScene::openOptions() {
	isPaused = true;
	pauseCustomers();
	popInPanel(*optionsPopUp);
}

void GameScene::closeOptions() {
	isPaused = false;
	optionsPopUp->setVisible(false);
	resumeCustomers();
}

void GameScene::backKey(int p_keyCode) {
	if (p_keyCode != keys::back) {
		return;
	}
	for (Layer *panel : popUps) {
		if (panel->isVisible()) {
			panel->setVisible(false);
			// With the options open, one press replaces them by the quit question: the flag is
			// cleared here and set again below.
			if (panel == optionsPopUp) {
				isPaused = false;
			}
		}
	}
	if (quitPopUp->isVisible()) {
		quitPopUp->setVisible(false);
		closeOptions();
	} else {
		popInPanel(*quitPopUp);
		isPaused = true;
		pauseCustomers();
	}
}

} // namespace zest
