// GameScene: bringing the shown numbers up to date, and the affordability colours.
#include "game_scene.h"
#include "money_format.h"
#include "rules.h"
#include "ui/style.h"

namespace zest {

using namespace engine;

namespace {

// Copies the game state into the numbers and colours on screen without changing the state. One
// method rewrites the texts through the shared textBuilder, so each text must be taken out with
// take() before the next begins. The other looks up the purchase buttons by a depth-first search
// on first use, keeps them in the order of kPurchases, then sets their colours and swaps the
// advertising buttons with their days labels.
Button *findButton(Node &p_node, std::string_view p_name) {
	for (const RefPtr<Node> &child : p_node.getChildren()) {
		if (child->getName() == p_name) {
			if (auto *button = dynamic_cast<Button *>(child.get())) {
				return button;
			}
		}
		if (Button *found = findButton(*child, p_name)) {
			return found;
		}
	}
	return nullptr;
}

} // namespace

void GameScene::updateLabel() {
	const GameState &s = state;
	hud.moneyLabel->setString(formatMoney(s.moneyCents));
	textBuilder << s.numLemons;
	hud.lemonsLabel->setString(textBuilder.take());
	textBuilder << s.numIce;
	hud.iceLabel->setString(textBuilder.take());
	textBuilder << s.numSugar;
	hud.sugarLabel->setString(textBuilder.take());
	textBuilder << s.numCups;
	hud.cupsLabel->setString(textBuilder.take());
	// The stream's default format: whole numbers without a point, up to six digits.
	textBuilder << double(s.reputation);
	hud.reputationLabel->setString(textBuilder.take());
	layOutReputation(hud, w);
	// Reputation is drawn in tenths of a percent: 250 fills a quarter of the bar.
	hud.reputationBar->setPercent(s.reputation / 10);
	textBuilder << s.numberOfIceHitsLeft;
	iceArea.hitsLeftLabel->setString(textBuilder.take());
	const StockSpacing spacing{h / 40.0, 0};
	// A character's step in from the frame's right edge.
	layOutStock(hud, spacing, float(w - spacing.perCharacter));
	priceLabel->setString(formatMoney(s.price));
	textBuilder << "Lemons: " << s.recipeLemon;
	recipeLemonLabel->setString(textBuilder.take());
	textBuilder << "Sugar: " << s.recipeSugar;
	recipeSugarLabel->setString(textBuilder.take());
	textBuilder << "Ice: " << s.recipeIce;
	recipeIceLabel->setString(textBuilder.take());
	textBuilder << "Day " << s.day;
	dayLabel->setString(textBuilder.take());
}

void GameScene::buttonColors() {
	// The search runs on the first call only, so the panels must be built by then. A purchase
	// without a button keeps a null entry, so index i still means kPurchases[i].
	if (purchaseButtons_.empty()) {
		for (const Purchase &purchase : kPurchases) {
			purchaseButtons_.push_back(findButton(*this, purchase.name));
		}
	}
	for (size_t i = 0; i < std::size(kPurchases); ++i) {
		if (Button *button = purchaseButtons_[i]) {
			button->setColor(canAfford(state.moneyCents, kPurchases[i].cost) ? kAffordableGreen : kUnaffordableRed);
		}
	}
	struct Column {
		int days;
		const Purchase &purchase;
		Label *daysLabel;
	};
	const Column columns[3] = {{state.daysOfAd1, purchaseFor("flyer"), flyerDaysLabel},
			{state.daysOfAd2, purchaseFor("internet"), internetDaysLabel}, {state.daysOfAd3, purchaseFor("tv"), tvDaysLabel}};
	for (const Column &column : columns) {
		// The purchase must be the table's own entry: its distance from the start of kPurchases is
		// its index.
		Button *button = purchaseButtons_[size_t(&column.purchase - kPurchases)];
		if (column.days < 1) {
			column.daysLabel->setVisible(false);
			button->setVisible(true);
		} else {
			column.daysLabel->setVisible(true);
			button->setVisible(false);
			textBuilder << column.days << " days left";
			column.daysLabel->setString(textBuilder.take());
		}
	}
}

} // namespace zest
