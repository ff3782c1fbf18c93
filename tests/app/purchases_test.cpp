// Every purchase of the purchase table, bought on the game screen with exactly its price and with
// one cent less; its button titled with its cost on every screen that shows it, green when the
// money covers it and red when not; the trees, the lemons and the mountain.
#include "game/money_format.h"
#include "game/rules.h"
#include "scripted.h"
#include "ui/button_names.h"

#include <set>

using namespace zest;
using namespace zest::testing;

namespace {

// Plays scripts through the real game and judges it by the JSON dumps they leave, so no game
// object is touched directly. A test first builds its whole script, often with many scenes in one
// run, then plays it once and reads the dumps back by name. The expected prices and amounts come
// from kPurchases, which also supplies the button names that the scripts tap. The helpers below
// turn a table row into the taps that reach its button, the member it changes and the name of its
// dump.
class PurchasesTest : public ScriptedTest {
protected:
	// Hides the base's play, so the qualified call is needed to reach it. The fixed seed makes
	// each run repeatable.
	void play(const std::string &p_script) { ScriptedTest::play(p_script, "--seed 5"); }
};

// Kept as JSON arrays so that they compare directly with a node's "color" in a dump.
const Json kGreen = Json::parse("[17, 119, 45]");
const Json kRed = Json::parse("[255, 0, 0]");

// The taps that bring the button of p_goods on screen, from the ice area a game starts on.
std::string openingFor(Goods p_goods) {
	// There is no default case: each kind of goods returns from its own, and the empty string at
	// the end is for a value outside them. Watering goes through tree 1, so the script must have
	// that tree bought before these taps.
	switch (p_goods) {
		case Goods::WaterOneTree:
		case Goods::WaterAllTrees:
			return "tap lemon\n"
				   "wait 0.4\n"
				   "tap lemonTree1\n"
				   "wait 0.3\n";
		case Goods::Tree:
			return "tap lemon\n"
				   "wait 0.4\n";
		case Goods::Cups:
		case Goods::Sugar:
			return "tap manage\n"
				   "wait 0.4\n"
				   "tap item\n"
				   "wait 0.3\n";
		case Goods::Flyers:
		case Goods::Internet:
		case Goods::Tv:
			return "tap manage\n"
				   "wait 0.4\n"
				   "tap ad\n"
				   "wait 0.3\n";
		case Goods::Reputation:
			return "tap manage\n"
				   "wait 0.4\n"
				   "tap fountain\n"
				   "wait 0.3\n";
		case Goods::IceHits: return "";
	}
	return "";
}

// The member a purchase adds its amount to (a tree: its flag, which becomes 1); none for watering,
// whose lemons are checked on their own.
std::string memberFor(const Purchase &p_purchase) {
	switch (p_purchase.goods) {
		case Goods::WaterOneTree:
		case Goods::WaterAllTrees: return "";
		// For a tree the amount is its number, not a quantity: amount 3 gives isTree3Purchased.
		case Goods::Tree: return "isTree" + std::to_string(p_purchase.amount) + "Purchased";
		case Goods::Cups: return "numCups";
		case Goods::Sugar: return "numSugar";
		case Goods::Reputation: return "reputation";
		case Goods::Flyers: return "daysOfAd1";
		case Goods::Internet: return "daysOfAd2";
		case Goods::Tv: return "daysOfAd3";
		case Goods::IceHits: return "numberOfIceHitsLeft";
	}
	return "";
}

// Used both to write the script and to read its dumps, so the two cannot drift apart. The flyer
// row gives "flyer_exact" for 0 and "flyer_short" for 1.
std::string dumpName(const Purchase &p_purchase, int p_shortBy) {
	return std::string(p_purchase.name) + (p_shortBy ? "_short" : "_exact");
}

TEST_F(PurchasesTest, EachPurchaseSucceedsWithExactlyItsPriceAndNotWithOneCentLess) {
	// One script covers the whole table, two rounds a row. Each round sets its money and tree 1's
	// flag again before it opens the scene, so that what an earlier round bought does not decide
	// this one.
	std::string script;
	for (const Purchase &p : kPurchases) {
		// Watering needs a bought tree: tree 1, unless tree 1 is what is for sale.
		const bool buysTreeOne = p.goods == Goods::Tree && p.amount == 1;
		for (int shortBy : {0, 1}) {
			const std::string name = dumpName(p, shortBy);
			// A price of 175 is tried with 175 and then with 174 cents. The "_before" dump comes
			// after the opening taps and just before the purchase; the 1.1 s after it outlast the
			// second a bought tree takes to drop.
			script += "set moneyCents double " + std::to_string(p.cost - shortBy) + "\n" +
					"set ExistingGame int 1\n"
					"set day int 4\n" +
					"set isTree1Purchased bool " + (buysTreeOne ? "false" : "true") + "\n" +
					"scene game-continue\n" + openingFor(p.goods) +
					"dump " + name + "_before\n"
					"tap " + std::string(p.name) + "\n"
					"wait 1.1\n"
					"dump " + name + "\n";
		}
	}
	play(script);
	for (const Purchase &p : kPurchases) {
		const std::string member = memberFor(p);
		for (int shortBy : {0, 1}) {
			SCOPED_TRACE(::testing::Message() << p.name << (shortBy ? " one cent short" : " exact"));
			const Dump before = dump(dumpName(p, shortBy) + "_before");
			const Dump after = dump(dumpName(p, shortBy));
			// Read from the dump before the tap: an exact purchase leaves no money, so afterwards
			// the colour would no longer speak for the sum that was offered.
			EXPECT_EQ(before.node(std::string(p.name))["color"], shortBy ? kRed : kGreen);
			// At a price of 175, the exact round ends with 0 and the short one keeps its 174
			// untouched.
			EXPECT_EQ(after.number("moneyCents"), shortBy ? p.cost - 1 : 0);
			if (!member.empty()) {
				const double gain = p.goods == Goods::Tree ? 1 : p.amount;
				// Compares with the dump before the tap, so the stock a game starts with does not
				// matter. An amount of 5 must add 5 in the exact round and nothing in the short
				// one.
				EXPECT_EQ(after.number(member), before.number(member) + (shortBy ? 0 : gain)) << member;
			}
		}
	}
	// Watering: one tree's lemons or all fifteen come back, and the panel closes.
	const Dump one = dump("singleTree_exact");
	const Dump all = dump("allTrees_exact");
	const Dump none = dump("allTrees_short");
	for (size_t n = 0; n < buttons::kLemons.size(); ++n) {
		const char *lemon = buttons::kLemons[n];
		// Relies on the order of kLemons: indices 0 to 4 are tree 1's lemons, and the rest must
		// stay hidden when only that tree is watered.
		EXPECT_EQ(one.node(lemon)["visible"].get<bool>(), n < 5) << lemon << ": tree 1's five";
		EXPECT_TRUE(all.node(lemon)["visible"].get<bool>()) << lemon << ": every lemon, on trees not bought too";
		EXPECT_FALSE(none.node(lemon)["visible"].get<bool>()) << lemon;
	}
	EXPECT_FALSE(one.node("waterTreePopUp")["visible"].get<bool>());
	// A refused purchase leaves the panel open, unlike the paid one above.
	EXPECT_TRUE(none.node("waterTreePopUp")["visible"].get<bool>());
	EXPECT_EQ(one.number("selectedTree"), 1);
	// After buying flyers the column shows the days instead of the price.
	const Dump flyers = dump("flyer_exact");
	EXPECT_FALSE(flyers.node("flyer")["visible"].get<bool>());
	EXPECT_EQ(flyers.node("flyerDaysLabel")["text"], "5 days left");
	// Written as 45.0 because whole-number division would give 1 instead of 1.125.
	EXPECT_NEAR(flyers.number("timeBetweenCustomers"), 45.0 / 40, 1e-6);
}

// The tutorial's price buttons are nameless (nothing there can be bought): each is known by the
// game's button that stands at the same place of the same area.
TEST_F(PurchasesTest, EveryPriceButtonIsTitledWithItsCostInTheGameAndInTheTutorial) {
	play("scene game-new\n"
		 "dump game\n"
		 "scene tutorial\n"
		 "dump tutorial\n");
	// No panel is opened first: a dump also holds the nodes that are not showing, so every button
	// can be looked up by name.
	const Dump game = dump("game");
	for (const Purchase &p : kPurchases) {
		EXPECT_EQ(game.node(std::string(p.name))["text"], formatMoney(p.cost)) << p.name;
	}
	const Dump tutorial = dump("tutorial");
	const int money = tutorial.state()["moneyCents"].get<int>();
	std::set<std::string> shown;
	for (const char *layer : {"iceLayer", "lemonLayer"}) {
		const Json &inGame = game.node(layer);
		for (const Json &button : tutorial.node(layer)["children"]) {
			// Buttons without a text carry no price. They must be passed over before "text" is
			// read below, since a const Json must not be indexed with a key it lacks.
			if (button["type"] != "Button" || !button.contains("text")) {
				continue;
			}
			// Positions must match exactly, and only within the layer of the same name. The first
			// child at that place is taken.
			const auto same = std::find_if(inGame["children"].begin(), inGame["children"].end(),
					[&](const Json &p_node) { return p_node["position"] == button["position"]; });
			// Has to come before the iterator is dereferenced: the assertion leaves the test when
			// nothing was found.
			ASSERT_NE(same, inGame["children"].end()) << button["text"] << " stands where the game shows nothing";
			const std::string name = (*same)["name"];
			SCOPED_TRACE(name);
			const Purchase *purchase = purchaseNamed(name);
			ASSERT_TRUE(purchase);
			EXPECT_EQ(button["text"], formatMoney(purchase->cost));
			EXPECT_EQ(button["color"], canAfford(money, purchase->cost) ? kGreen : kRed) << "at " << formatMoney(money);
			shown.insert(name);
		}
	}
	// Guards against a loop that passed because it skipped every button, and pins down which
	// prices the tutorial shows.
	EXPECT_EQ(shown, (std::set<std::string>{"buyHighIce", "buyLowIce", "buyLemonTree1", "buyLemonTree3"}));
}

TEST_F(PurchasesTest, ColoursFollowTheMoneyWhateverElseLimitsThePurchase) {
	// Each sum against every price: green exactly where it covers the price, donations at the top
	// of reputation too.
	const int sums[] = {0, 175, 3000, 100000};
	// Reputation is set once for the whole run, while the money is set anew before each scene is
	// opened.
	std::string script = "set reputation int 1000\n";
	for (int money : sums) {
		script += "set moneyCents double " + std::to_string(money) + "\n"
				"scene game-continue\n"
				"dump at" + std::to_string(money) + "\n";
	}
	play(script);
	for (int money : sums) {
		const Dump at = dump("at" + std::to_string(money));
		for (const Purchase &p : kPurchases) {
			// Compares the numbers itself instead of calling canAfford, so a mistake in that rule
			// would show here.
			EXPECT_EQ(at.node(std::string(p.name))["color"], money >= p.cost ? kGreen : kRed) << p.name << " at " << money;
		}
	}
}

TEST_F(PurchasesTest, ABoughtTreeDropsOntoTheGroundAndItsLemonsArePickedOnTheFingerDown) {
	// The dumps fall 0.5 s and 1.1 s after the purchase, on either side of the one-second drop.
	// The finger then goes down on a lemon and is dragged off before it lifts, which an ordinary
	// tap would not test.
	play("scene game-new\n"
		 "tap lemon\n"
		 "wait 0.4\n"
		 "tap buyLemonTree2\n"
		 "wait 0.5\n"
		 "dump falling\n"
		 "wait 0.6\n"
		 "dump landed\n"
		 "down lemon2T2\n"
		 "move 1 1\n"
		 "up\n"
		 "dump picked\n"
		 "tap lemon1T2\n"
		 "tap lemon3T2\n"
		 "tap lemon4T2\n"
		 "tap lemon5T2\n"
		 "frames 1\n"
		 "dump bare\n"
		 "tap lemonTree2\n"
		 "wait 0.3\n"
		 "dump watering\n"
		 "tap lemonTree2\n"
		 "tap exitWaterTree\n"
		 "tap lemonTree1\n"
		 "dump elsewhere\n");
	// The expected heights are shares of this: the ground margin is 7.2, and a tree not yet bought
	// waits at 1440.
	const double h = 720;
	const Dump landed = dump("landed");
	const Json &tree = landed.node("lemonTree2");
	// A position is the middle of the tree, so half its height is added to the margin: a tree 300
	// high would stand at 157.2. Tree 1 lends its size, as the trees are equally high.
	EXPECT_NEAR(y(tree["position"]), 0.01 * h + y(landed.node("lemonTree1")["size"]) / 2, 0.01);
	EXPECT_EQ(landed.number("moneyCents"), kNewGameMoney - treePurchase(2)->cost);
	EXPECT_TRUE(landed.state()["isTree2Purchased"].get<bool>());
	EXPECT_FALSE(landed.node("buyLemonTree2")["visible"].get<bool>());
	EXPECT_NEAR(y(landed.node("lemonTree1")["position"]), 2 * h, 0.01) << "the others stay where they were";
	EXPECT_GT(y(dump("falling").node("lemonTree2")["position"]), y(tree["position"])) << "it takes a second to drop";
	const Dump picked = dump("picked");
	EXPECT_EQ(picked.number("numLemons"), 10) << "picked when the finger went down, though it was dragged away";
	EXPECT_FALSE(picked.node("lemon2T2")["visible"].get<bool>());
	const Dump bare = dump("bare");
	// Five lemons at 10 each, counting the one that was dragged.
	EXPECT_EQ(bare.number("numLemons"), 50);
	EXPECT_EQ(bare.node("lemonTree2")["children"].size(), 5u) << "picked lemons stay on the tree, hidden";
	const Dump watering = dump("watering");
	EXPECT_TRUE(watering.node("waterTreePopUp")["visible"].get<bool>());
	EXPECT_EQ(watering.number("selectedTree"), 2);
	EXPECT_FALSE(dump("elsewhere").node("waterTreePopUp")["visible"].get<bool>()) << "a tree with lemons opens nothing";
}

TEST_F(PurchasesTest, TheMountainTurnsSadOnEveryTapAndGivesIceOnlyWhileTapsAreLeft) {
	// Counted from the first tap after buyLowIce, the second tap and "flying" come at 0.3 s,
	// "first" at 0.6 s and "both" at 0.9 s. A pile is still in the air 0.3 s after its tap and has
	// landed by 0.6 s, so exactly one has arrived at "first". The mountain is still sad there, 0.3
	// s after the second tap, and happy again at 0.9 s.
	play("scene game-new\n"
		 "tap iceMine\n"
		 "dump sad\n"
		 "wait 0.55\n"
		 "dump happy\n"
		 "tap buyLowIce\n"
		 "tap iceMine\n"
		 "wait 0.3\n"
		 "tap iceMine\n"
		 "dump flying\n"
		 "wait 0.3\n"
		 "dump first\n"
		 "wait 0.3\n"
		 "dump both\n");
	const int bought = purchaseFor("buyLowIce").amount;
	const Dump sad = dump("sad");
	EXPECT_EQ(sad.node("iceMine")["image"], "IceMountainSad.png");
	// A tap with none left must leave the count at 0, not take it below.
	EXPECT_EQ(sad.number("numberOfIceHitsLeft"), 0);
	EXPECT_EQ(sad.nodes("icePile").size(), 0u) << "no taps bought: no ice";
	EXPECT_EQ(dump("happy").node("iceMine")["image"], "IceMountainHappy.png");
	const Dump flying = dump("flying");
	// Taps are used up at once, although the ice they bring is counted only on landing.
	EXPECT_EQ(flying.number("numberOfIceHitsLeft"), bought - 2);
	EXPECT_EQ(flying.nodes("icePile").size(), 2u);
	EXPECT_EQ(flying.number("numIce"), 0) << "the ice arrives when its pile lands";
	EXPECT_EQ(flying.node("hitsLeftLabel")["text"], std::to_string(bought - 2));
	const Dump first = dump("first");
	EXPECT_EQ(first.number("numIce"), 10);
	EXPECT_EQ(first.node("iceMine")["image"], "IceMountainSad.png") << "sad until 0.5 s after the second tap";
	const Dump both = dump("both");
	EXPECT_EQ(both.number("numIce"), 20);
	EXPECT_EQ(both.nodes("icePile").size(), 0u);
	EXPECT_EQ(both.node("iceMine")["image"], "IceMountainHappy.png");
}

TEST_F(PurchasesTest, TheRecipeAndThePriceStepWithinTheirLimitsOnTheLemonadeMenu) {
	// Starts with each value at one of its limits. The first three taps push ice, lemons and price
	// past theirs and must change nothing; the next ones step back inside, except plusSugar, which
	// pushes against the upper limit of 20.
	play("set recipeIce int 30\n"
		 "set recipeLemon int 1\n"
		 "set recipeSugar int 20\n"
		 "set price int 0\n"
		 "scene game-continue\n"
		 "tap stand\n"
		 "wait 0.4\n"
		 "tap lemonadeMenu\n"
		 "wait 0.3\n"
		 "tap plusIce\n"
		 "tap minusLemons\n"
		 "tap minusCost\n"
		 "dump limits\n"
		 "tap minusIce\n"
		 "tap plusLemons\n"
		 "tap plusSugar\n"
		 "tap plusCost\n"
		 "tap plusCost\n"
		 "dump stepped\n"
		 "tap option\n"
		 "dump gear\n");
	const Dump limits = dump("limits");
	EXPECT_EQ(limits.number("recipeIce"), 30);
	EXPECT_EQ(limits.number("recipeLemon"), 1);
	EXPECT_EQ(limits.number("price"), 0);
	// Checks the labels rather than the members, so a step that failed to refresh its text would
	// show. Two taps on plusCost from 0 give $0.10, that is 5 cents a step.
	const Dump stepped = dump("stepped");
	EXPECT_EQ(stepped.node("recipeIceLabel")["text"], "Ice: 29");
	EXPECT_EQ(stepped.node("recipeLemonLabel")["text"], "Lemons: 2");
	EXPECT_EQ(stepped.node("recipeSugarLabel")["text"], "Sugar: 20");
	EXPECT_EQ(stepped.node("priceLabel")["text"], "$0.10");
	EXPECT_EQ(stepped.number("currentRecipeLemon"), 0) << "the jar on the stand keeps its own recipe";
	EXPECT_FALSE(dump("gear").node("optionsPopUp")["visible"].get<bool>()) << "the gear waits until the menu is closed";
}

} // namespace
