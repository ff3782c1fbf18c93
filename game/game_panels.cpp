// GameScene: the pop-up panels. Each is a full-screen layer, hidden when built, above the areas
// and the HUD; only its buttons react, and its picture holds every other touch that lands on it.
#include "engine/sprite.h"
#include "game_scene.h"
#include "money_format.h"
#include "ui/adopt.h"
#include "ui/button_names.h"
#include "ui/bubble_setting.h"
#include "ui/pop_up_panel.h"
#include "ui/sound_setting.h"
#include "ui/style.h"

#include <algorithm>
#include <array>
#include <climits>

namespace zest {

using namespace engine;

namespace {

// Builds the pop-up panels from the stage's size and the current state, which must both be set
// beforehand; later code shows, hides and rewrites what is made here. The helpers make a part,
// place it by its centre and hand it to the panel, returning a plain pointer for further placing.
// Several parts are placed twice, first at 0 and then by their measured size. Purchase and recipe
// buttons carry names that the input code looks up again, so the name links a button to its
// effect.
constexpr int kWaterTreeZ = 998;
constexpr int kAdZ = 997;
constexpr int kItemZ = 996;
constexpr int kFountainZ = 995;
constexpr int kLemonadeMenuZ = 994;
constexpr int kDayOverZ = 992;

// The position is the picture's centre, so an edge is half a height away: a picture at 480 that is
// 400 high has its top at 680 and its bottom at 280.
float topEdge(Sprite &p_background) { return p_background.getPositionY() + p_background.getH() * 0.5f; }
float bottomEdge(Sprite &p_background) { return p_background.getPositionY() - p_background.getH() * 0.5f; }

// The panel keeps the label alive: the returned pointer holds no reference and is good only as
// long as the label exists.
Label *addCaption(Layer &p_panel, std::string_view p_text, const char *p_font, float p_size, float p_maxWidth, float p_x,
		float p_y) {
	RefPtr<Label> label = makeLabel(p_text, p_font, p_size, p_maxWidth);
	label->setPosition(p_x, p_y);
	return adopt(p_panel, label);
}

Sprite *addPicture(Layer &p_panel, const char *p_picture, float p_fitWidth, float p_x, float p_y) {
	RefPtr<Sprite> picture = Sprite::create(p_picture);
	picture->setWAuto(p_fitWidth);
	picture->setPosition(p_x, p_y);
	return adopt(p_panel, picture);
}

} // namespace

// Sets r_panel to the new layer, so a builder may use its panel member only after this call. The
// returned picture is what the contents are measured against.
Sprite *GameScene::addPanel(Layer *&r_panel, const char *p_name, int p_z, float p_width, float p_y) {
	return addPopUpPanel(*this, r_panel, p_name, p_z, p_width, {0.5f * w, p_y});
}

Button *GameScene::addCloseButton(Layer &p_panel, Sprite &p_background, const char *p_name) {
	// The namespace must be named, since this method's own name hides the free function.
	return zest::addCloseButton(p_panel, p_background, w, p_name, listener());
}

// The purchase's name becomes the button's: buttonColors finds the button by it, and
// buttonEndedInPlay finds the purchase. The width is a share of the panel's picture, so a picture
// 600 wide gets a button 135 wide.
Button *GameScene::addPriceButton(Layer &p_panel, Sprite &p_background, const Purchase &p_purchase, float p_titleSize,
		float p_x, float p_y) {
	RefPtr<Button> button = makeTitledButton("Button2.png", formatMoney(p_purchase.cost), kFontOtf, p_titleSize);
	button->setWAuto(0.225f * p_background.getW());
	button->setPosition(p_x, p_y);
	button->setName(std::string(p_purchase.name));
	button->addTouchEventListener(listener());
	return adopt(p_panel, button);
}

void GameScene::buildPanels() {
	buildWaterTreePanel();
	buildAdPanel();
	buildItemPanel();
	buildFountainPanel();
	buildLemonadeMenuPanel();
	// These are the panels that hidePopUps and the Back key close and that popUpExists looks at.
	// The assignment drops earlier entries, so buildOptionsPanel must append its panel afterwards.
	popUps = {waterTreePopUp, adPopUp, itemPopUp, fountainPopUp, lemonadeMenuPopUp};
}

void GameScene::buildWaterTreePanel() {
	const double W = w;
	const double H = h;
	Sprite *background = addPanel(waterTreePopUp, "waterTreePopUp", kWaterTreeZ, float(0.85 * W), float(0.5 * H));
	addCaption(*waterTreePopUp, "Water Tree", kFontOtf, float(W / 12), float(0.5 * W), float(0.35 * W), float(0.65 * H));
	addCaption(*waterTreePopUp, "Water All Trees", kFontOtf, float(W / 16), float(0.5 * W), float(0.35 * W),
			float(0.35 * H));
	addPriceButton(*waterTreePopUp, *background, purchaseFor("singleTree"), float(W / 16), float(0.75 * W),
			float(0.65 * H));
	addPriceButton(*waterTreePopUp, *background, purchaseFor("allTrees"), float(W / 16), float(0.75 * W),
			float(0.35 * H));
	addCloseButton(*waterTreePopUp, *background, buttons::kExitWaterTree);
}

void GameScene::buildAdPanel() {
	// Each column shows its price until bought, then the days left.
	const double W = w;
	const double H = h;
	Sprite *background = addPanel(adPopUp, "adPopUp", kAdZ, float(0.93 * W), float(0.5 * H));
	struct AdColumn {
		const char *caption, *picture;
		double pictureWidth;
		const Purchase &purchase;
		const char *daysName;
		int days;
		Label **daysLabel;
	};
	const AdColumn columns[3] = {
			{"Flyers", "BigFlyer.png", 0.18, purchaseFor("flyer"), "flyerDaysLabel", state.daysOfAd1, &flyerDaysLabel},
			{"Internet", "Internet.png", 0.25, purchaseFor("internet"), "internetDaysLabel", state.daysOfAd2,
					&internetDaysLabel},
			{"TV", "TV.png", 0.25, purchaseFor("tv"), "tvDaysLabel", state.daysOfAd3, &tvDaysLabel}};
	const double columnX[3] = {0.2 * W, 0.5 * W, 0.8 * W};
	for (int i = 0; i < 3; ++i) {
		addCaption(*adPopUp, columns[i].caption, kFontOtf, float(W / 16), float(0.5 * W), float(columnX[i]),
				float(0.73 * H));
	}
	for (int i = 0; i < 3; ++i) {
		addPicture(*adPopUp, columns[i].picture, float(columns[i].pictureWidth * W), float(columnX[i]), float(0.5 * H));
	}
	for (int i = 0; i < 3; ++i) {
		const AdColumn &column = columns[i];
		Button *price = addPriceButton(*adPopUp, *background, column.purchase, float(W / 14), float(columnX[i]),
				float(0.25 * H));
		textBuilder << column.days << " days left";
		Label *days = addCaption(*adPopUp, textBuilder.take(), kFontOtf, float(W / 20), float(0.5 * W), price->getPositionX(),
				price->getPositionY());
		days->setName(column.daysName);
		*column.daysLabel = days;
		// The days label lies exactly on the price button, so just one of the two may be visible.
		// buttonColors keeps the same rule later, with fewer than one day meaning the price.
		if (column.days < 1) {
			days->setVisible(false);
		} else {
			price->setVisible(false);
		}
	}
	addCloseButton(*adPopUp, *background, buttons::kExitAd);
}

void GameScene::buildItemPanel() {
	// Cups and sugar: three packs each, the price to the right of each pack's quantity.
	const double W = w;
	const double H = h;
	const float titleSize = float(W / 14);
	const float quantitySize = float(W / 24);
	Sprite *background = addPanel(itemPopUp, "itemPopUp", kItemZ, float(0.93 * W), float(0.5 * H));
	struct Column {
		const char *caption;
		double x;
		std::array<const Purchase *, 3> packs; // the smallest first
		Label *firstQuantity = nullptr;
	};
	Column columns[2] = {
			{"Cups", 0.2 * W, {&purchaseFor("buyCupLow"), &purchaseFor("buyCupMedium"), &purchaseFor("buyCupHigh")}},
			{"Sugar", 0.62 * W,
					{&purchaseFor("buySugarLow"), &purchaseFor("buySugarMedium"), &purchaseFor("buySugarHigh")}}};
	const double rowY[3] = {0.6 * H, 0.45 * H, 0.3 * H};
	for (const Column &column : columns) {
		addCaption(*itemPopUp, column.caption, kFontOtf, titleSize, float(0.5 * W), float(column.x), float(0.73 * H));
	}
	for (Column &column : columns) {
		for (size_t row = 0; row < 3; ++row) {
			textBuilder << "Buy " << column.packs[row]->amount;
			// The cups' first quantity is drawn from the .ttf file and every other one from the .otf:
			// meant, and it reads the same, since both files hold the one typeface.
			const char *font = &column == &columns[0] && row == 0 ? kFontTtf : kFontOtf;
			Label *quantity = addCaption(*itemPopUp, textBuilder.take(), font, quantitySize, float(0.5 * W), float(column.x),
					float(rowY[row]));
			if (row == 0) {
				column.firstQuantity = quantity;
			}
		}
	}
	for (const Column &column : columns) {
		// The prices stand in one column, right of the first quantity by its length in characters.
		const Label &quantity = *column.firstQuantity;
		// Placed at x = 0 first: its width is known only once it is made, and the final place
		// needs it.
		Button *low = addPriceButton(*itemPopUp, *background, *column.packs[0], titleSize, 0, float(rowY[0]));
		// Each character is taken as 0.4 of W / 24. With W = 640, a text of six characters counts
		// as 64, measured from the label's centre; the button's left edge starts there, hence the
		// half width added.
		low->setPosition(float(quantity.getPositionX() + double(quantity.getString().size()) * W / 24 * 0.4 +
								 low->getW() * 0.5),
				float(rowY[0]));
		// The other rows reuse the first price's x, so the column stays straight even where their
		// quantity texts are longer.
		for (size_t row = 1; row < 3; ++row) {
			addPriceButton(*itemPopUp, *background, *column.packs[row], titleSize, low->getPositionX(), float(rowY[row]));
		}
	}
	addCloseButton(*itemPopUp, *background, buttons::kExitItem);
}

void GameScene::buildFountainPanel() {
	const double W = w;
	const double H = h;
	Sprite *background = addPanel(fountainPopUp, "fountainPopUp", kFountainZ, float(0.93 * W), float(0.5 * H));
	Label *description = addCaption(*fountainPopUp, "Donate to charity to gain reputation among the public.", kFontOtf,
			float(W / 18), float(0.85 * W), float(0.5 * W), float(0.55 * H));
	description->setAlignment(TextAlignment::Center);
	// The text's height depends on how it wraps within 0.85 W, so the title above and the gains
	// below are placed from its measured edges.
	const float descriptionTop = description->getPositionY() + description->getContentSize().height * 0.5f;
	const float descriptionBottom = description->getPositionY() - description->getContentSize().height * 0.5f;
	addCaption(*fountainPopUp, "Donations", kFontOtf, float(W / 12), float(0.5 * W), float(0.5 * W),
			(topEdge(*background) + descriptionTop) * 0.5f);
	const Purchase *const donations[3] = {&purchaseFor("buyDonationLow"), &purchaseFor("buyDonationMedium"),
			&purchaseFor("buyDonationHigh")};
	const double columnX[3] = {0.2 * W, 0.5 * W, 0.8 * W};
	const float titleSize = float(W / 14);
	Button *low = addPriceButton(*fountainPopUp, *background, *donations[0], titleSize, float(columnX[0]), 0);
	// The centre lies 1.2 button heights above the picture's lower edge, which leaves 0.7 of a
	// height free beneath the button: 35 for a button 50 high.
	low->setPosition(low->getPositionX(), bottomEdge(*background) + low->getH() * 1.2f);
	for (size_t i = 1; i < 3; ++i) {
		addPriceButton(*fountainPopUp, *background, *donations[i], titleSize, float(columnX[i]), low->getPositionY());
	}
	const float gainY = (low->getPositionY() + descriptionBottom) * 0.5f;
	for (size_t i = 0; i < 3; ++i) {
		textBuilder << "+" << donations[i]->amount << " Reputation";
		addCaption(*fountainPopUp, textBuilder.take(), kFontOtf, float(W / 24), float(0.5 * W), float(columnX[i]), gainY);
	}
	addCloseButton(*fountainPopUp, *background, buttons::kExitFountain);
}

void GameScene::buildLemonadeMenuPanel() {
	// The plus and minus buttons keep their places when the texts grow.
	const double W = w;
	const double H = h;
	const float quantitySize = float(W / 24);
	Sprite *background = addPanel(lemonadeMenuPopUp, "lemonadeMenuPopUp", kLemonadeMenuZ, float(0.93 * W), float(0.5 * H));
	Label *title = addCaption(*lemonadeMenuPopUp, "Recipe", kFontTtf, float(W / 12), float(0.5 * W), float(0.5 * W), 0);
	title->setPosition(title->getPositionX(), topEdge(*background) - title->getLineHeight() * 0.75f);
	// Hangs a row one line height below the label above it, so the rows must be made from top to
	// bottom. The words before the number must match those in updateLabel, which rewrites the
	// whole text.
	auto recipeRow = [&](const char *p_name, int p_value, Label &p_above) {
		textBuilder << p_name << p_value;
		Label *row = addCaption(*lemonadeMenuPopUp, textBuilder.take(), kFontTtf, float(W / 16), float(0.5 * W), float(0.4 * W),
				p_above.getPositionY() - p_above.getLineHeight());
		row->setAlignment(TextAlignment::Center);
		return row;
	};
	recipeLemonLabel = recipeRow("Lemons: ", state.recipeLemon, *title);
	recipeLemonLabel->setName("recipeLemonLabel");
	recipeSugarLabel = recipeRow("Sugar: ", state.recipeSugar, *recipeLemonLabel);
	recipeSugarLabel->setName("recipeSugarLabel");
	recipeIceLabel = recipeRow("Ice: ", state.recipeIce, *recipeSugarLabel);
	recipeIceLabel->setName("recipeIceLabel");
	// The name is the step's own, which buttonEndedInPlay turns back into a step with
	// recipeStepNamed, so a new button needs no case of its own there.
	auto stepButton = [&](const char *p_picture, RecipeStep p_step, float p_fitWidth, float p_x, float p_y) {
		RefPtr<Button> button = makeImageButton(p_picture);
		button->setWAuto(p_fitWidth);
		button->setPosition(p_x, p_y);
		button->setName(recipeStepName(p_step));
		button->addTouchEventListener(listener());
		return adopt(*lemonadeMenuPopUp, button);
	};
	const float stepWidth = 0.07f * background->getW();
	Button *minusLemons = stepButton("Minus.png", RecipeStep::MinusLemons, stepWidth, 0, recipeLemonLabel->getPositionY());
	// Measured from the row's centre by the text's length, plus a tenth of the stage. With W =
	// 640, "Lemons: 4" has nine characters: 256 + 96 + 64 = 416. The sugar and ice rows reuse this
	// x, and it is not worked out again when a number changes.
	minusLemons->setPosition(float(recipeLemonLabel->getPositionX() +
										 double(recipeLemonLabel->getString().size()) * W / 24 * 0.4 + 0.1 * W),
			recipeLemonLabel->getPositionY());
	const float minusX = minusLemons->getPositionX();
	const float plusX = float(minusX + minusLemons->getW() * 0.5 + 0.1 * W);
	stepButton("Plus.png", RecipeStep::PlusLemons, stepWidth, plusX, recipeLemonLabel->getPositionY());
	stepButton("Minus.png", RecipeStep::MinusSugar, stepWidth, minusX, recipeSugarLabel->getPositionY());
	stepButton("Plus.png", RecipeStep::PlusSugar, stepWidth, plusX, recipeSugarLabel->getPositionY());
	stepButton("Minus.png", RecipeStep::MinusIce, stepWidth, minusX, recipeIceLabel->getPositionY());
	stepButton("Plus.png", RecipeStep::PlusIce, stepWidth, plusX, recipeIceLabel->getPositionY());
	priceLabel = addCaption(*lemonadeMenuPopUp, formatMoney(state.price), kFontTtf, quantitySize, float(0.5 * W),
			float(0.5 * W), 0);
	priceLabel->setName("priceLabel");
	priceLabel->setAlignment(TextAlignment::Center);
	priceLabel->setPosition(priceLabel->getPositionX(), bottomEdge(*background) + priceLabel->getLineHeight());
	Label *priceCaption = addCaption(*lemonadeMenuPopUp, "Price", kFontTtf, quantitySize, float(0.5 * W), float(0.5 * W), 0);
	const float costWidth = 0.08f * background->getW();
	Button *minusCost = stepButton("Minus.png", RecipeStep::MinusCost, costWidth, float(0.3 * W), 0);
	Button *plusCost = stepButton("Plus.png", RecipeStep::PlusCost, costWidth, float(0.7 * W), 0);
	// The price row rises until its buttons clear the picture's frame.
	const float rowY = std::max(priceLabel->getPositionY(),
			popUpInnerBottom(*background) + 0.5f * std::max(minusCost->getH(), plusCost->getH()));
	priceLabel->setPosition(priceLabel->getPositionX(), rowY);
	minusCost->setPosition(minusCost->getPositionX(), rowY);
	plusCost->setPosition(plusCost->getPositionX(), rowY);
	// Set last, because it sits halfway between the ice row and the final price row.
	priceCaption->setPosition(priceCaption->getPositionX(), (rowY + recipeIceLabel->getPositionY()) * 0.5f);
	addCloseButton(*lemonadeMenuPopUp, *background, buttons::kExitLemonadeMenu);
}

void GameScene::buildOptionsPanel() {
	const double W = w;
	Sprite *background = addPanel(optionsPopUp, "optionsPopUp", kOptionsPopUpZ, float(0.93 * W), 0.5f * h);
	textBuilder << "Day " << state.day;
	dayLabel = addCaption(*optionsPopUp, textBuilder.take(), kFontTtf, float(W / 14), 0, float(0.5 * W), 0);
	dayLabel->setName("dayLabel");
	applyYellowStyle(*dayLabel, 6);
	dayLabel->setPosition(dayLabel->getPositionX(), topEdge(*background) - dayLabel->getLineHeight() * 0.8f);

	RefPtr<Button> home = makeImageButton("Home.png");
	home->setWAuto(float(0.25 * W));
	// The button's top edge ends up 0.3 of its height under the day label's centre: 0.8 down to
	// its own centre, less the half above it.
	home->setPosition(float(0.25 * W), dayLabel->getPositionY() - home->getH() * 0.8f);
	home->setName(buttons::kHome);
	home->addTouchEventListener(listener());
	adopt(*optionsPopUp, home);

	RefPtr<Button> volume = makeImageButton(applySoundSetting(MusicVolume::Always));
	volume->setWAuto(float(0.25 * W));
	volume->setPosition(float(0.75 * W), home->getPositionY());
	volume->setName(buttons::kVolume);
	volume->addTouchEventListener(listener());
	// Kept, as is the bubble toggle, because buttonEnded hands both to answerOptionsButton.
	volumeButton = adopt(*optionsPopUp, volume);
	// In the free middle, between home and the sound.
	bubbleToggle = addBubbleToggle(*optionsPopUp, float(0.2 * W), float(0.5 * W), home->getPositionY(), listener());
	addCloseButton(*optionsPopUp, *background, buttons::kExitOptions);
	popUps.push_back(optionsPopUp);
}

void GameScene::buildDayOverPanel() {
	const double W = w;
	// This panel is not added to popUps here: dayEnded shows it and then calls hidePopUps, which
	// would hide it again at once.
	dayOverBackground = addPanel(dayOverPopUp, "dayOverPopUp", kDayOverZ, float(0.6 * W), 0.65f * h);
	dayOverLabel = addCaption(*dayOverPopUp, "", kFontTtf, float(W / 14), float(0.5 * W), float(0.5 * W), 0);
	dayOverLabel->setName("dayOverLabel");
	// The texts are still empty here, so the places come from line heights and not from the size
	// of the text.
	dayOverLabel->setPosition(dayOverLabel->getPositionX(),
			topEdge(*dayOverBackground) - dayOverLabel->getLineHeight() * 0.75f);
	daysLeftLabel = addCaption(*dayOverPopUp, "", kFontTtf, float(W / 14), float(0.5 * W), float(0.5 * W),
			dayOverLabel->getPositionY() - dayOverLabel->getLineHeight() * 0.9f);
	daysLeftLabel->setName("daysLeftLabel");
	writeDayOverTexts();
	RefPtr<Button> proceed = makeTitledButton("Button2.png", "Continue", kFontTtf, float(W / 14));
	proceed->setColor(kAffordableGreen);
	proceed->setTitleColor(kAffordableGreen);
	// Green on green would not read: a white outline keeps the title legible on its button.
	proceed->getTitleLabel()->enableOutline({255, 255, 255, 255}, 4);
	proceed->setWAuto(float(0.225 * W));
	proceed->setPosition(float(0.5 * W), bottomEdge(*dayOverBackground) + proceed->getH() * 0.75f);
	proceed->setName(buttons::kContinue);
	proceed->addTouchEventListener(listener());
	continueButton = adopt(*dayOverPopUp, proceed);

	// The day's report, in two columns either side of "continue", from under "Days Left" down
	// to the picture's frame.
	const float innerLeft = dayOverBackground->getPositionX() - 0.5f * dayOverBackground->getW() +
			popUpFrameWidth(*dayOverBackground);
	const float gap = float(0.012 * W);
	const float buttonLeft = continueButton->getPositionX() - 0.5f * continueButton->getW();
	const float top = daysLeftLabel->getPositionY() - 0.5f * daysLeftLabel->getLineHeight();
	const float bottom = popUpInnerBottom(*dayOverBackground);
	// The box is the space between the frame and the button, less a gap on each side, and never
	// negative. With the frame's inner edge at 220, the button's at 387.5 and a gap of 12, it is
	// 143.5 wide. The height gives up one gap, half at each end, since the label is centred.
	reportBox_ = {std::max(0.0f, buttonLeft - innerLeft - 2 * gap), std::max(0.0f, top - bottom - gap)};
	const float columnX = 0.5f * (innerLeft + buttonLeft);
	auto column = [&](const char *p_name, float p_x) {
		Label *label = addCaption(*dayOverPopUp, "", kFontTtf, float(W / 32), 0, p_x, 0.5f * (top + bottom));
		label->setName(p_name);
		label->setAlignment(TextAlignment::Center);
		return label;
	};
	dayReportCustomers = column("dayReportCustomers", columnX);
	// The money column mirrors the first one about the stage's centre: at W = 1000, 303.75 gives
	// 696.25.
	dayReportMoney = column("dayReportMoney", float(W) - columnX);
	writeDayReport();
}

void GameScene::writeDayReport() {
	// "Bought" counts decisions and can exceed the cups sold: a buyer may find the jar empty when
	// its turn comes.
	textBuilder << "Visitors " << today.customers << "\nBought " << today.buyers << "\nCups sold " << today.sales;
	dayReportCustomers->setString(textBuilder.take());
	// Only the plus sign is added by hand, since a negative number brings its own minus; no change
	// reads +0.
	const int gained = today.reputationGained(state);
	textBuilder << "Taken " << formatMoney(today.moneyTaken) << "\nSpent "
				<< formatMoney(int(std::clamp<long long>(today.moneySpent(state), INT_MIN, INT_MAX))) << "\nReputation "
				<< (gained < 0 ? "" : "+") << gained;
	dayReportMoney->setString(textBuilder.take());
	// Both columns in one size, the largest at which each fits its box (a season's money can
	// make a long line).
	const float base = float(w / 32);
	float size = base;
	for (Label *report : {dayReportCustomers, dayReportMoney}) {
		// Measured at the base size every time, because an earlier call may have left the labels
		// smaller. A column 180 wide at size 20 in a box 144 wide asks for 16; the smallest demand
		// of the two columns wins, and the size never exceeds the base.
		report->setFont(kFontTtf, base);
		const Size shown = report->getContentSize();
		// Skips an empty measure, which would mean a division by zero.
		if (shown.width > 0 && shown.height > 0) {
			size = std::min({size, base * reportBox_.width / shown.width, base * reportBox_.height / shown.height});
		}
	}
	for (Label *report : {dayReportCustomers, dayReportMoney}) {
		report->setFont(kFontTtf, size);
	}
}

} // namespace zest
