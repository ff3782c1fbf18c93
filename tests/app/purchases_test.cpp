// Every purchase of the game screen, bought with exactly its price and with one cent less; its
// button is green when the money covers it and red when not; the trees, the lemons and the mountain.
#include "scripted.h"


using namespace zest::testing;

namespace {

class PurchasesTest : public ScriptedTest {
protected:
	void play(const std::string &p_script) { ScriptedTest::play(p_script, "--seed 5"); }
};

struct Purchase {
	const char *button;
	int price;
	const char *open; // taps that bring the button on screen
	const char *member;
	double gain;
};

const char *const kToTheTrees = "tap lemon\nwait 0.4\n";
const char *const kToTheShop = "tap manage\nwait 0.4\ntap item\nwait 0.3\n";
const char *const kToTheAds = "tap manage\nwait 0.4\ntap ad\nwait 0.3\n";
const char *const kToTheFountain = "tap manage\nwait 0.4\ntap fountain\nwait 0.3\n";
const char *const kToWatering = "tap lemon\nwait 0.4\ntap lemonTree1\nwait 0.3\n";

const Purchase kPurchases[] = {
		{"singleTree", 400, kToWatering, nullptr, 0}, {"allTrees", 1000, kToWatering, nullptr, 0},
		{"buyLemonTree2", 2500, kToTheTrees, "isTree2Purchased", 1}, {"buyLemonTree3", 2500, kToTheTrees, "isTree3Purchased", 1},
		{"buyCupLow", 50, kToTheShop, "numCups", 10}, {"buyCupMedium", 100, kToTheShop, "numCups", 25},
		{"buyCupHigh", 175, kToTheShop, "numCups", 50}, {"buySugarLow", 50, kToTheShop, "numSugar", 10},
		{"buySugarMedium", 100, kToTheShop, "numSugar", 25}, {"buySugarHigh", 175, kToTheShop, "numSugar", 50},
		{"flyer", 1500, kToTheAds, "daysOfAd1", 5}, {"internet", 3000, kToTheAds, "daysOfAd2", 5},
		{"tv", 4500, kToTheAds, "daysOfAd3", 5}, {"buyDonationLow", 50, kToTheFountain, "reputation", 1},
		{"buyDonationMedium", 250, kToTheFountain, "reputation", 10},
		{"buyDonationHigh", 500, kToTheFountain, "reputation", 25}, {"buyLowIce", 400, "", "numberOfIceHitsLeft", 10},
		{"buyHighIce", 1000, "", "numberOfIceHitsLeft", 30},
};

TEST_F(PurchasesTest, EachPurchaseSucceedsWithExactlyItsPriceAndNotWithOneCentLess) {
	std::string script;
	for (const Purchase &p : kPurchases) {
		for (int shortBy : {0, 1}) {
			const std::string name = std::string(p.button) + (shortBy ? "_short" : "_exact");
			script += "set moneyCents double " + std::to_string(p.price - shortBy) +
					"\nset ExistingGame int 1\nset day int 4\nset isTree1Purchased bool true\nscene game-continue\n" +
					p.open + "dump " + name + "_before\ntap " + p.button + "\nwait 1.1\ndump " + name + "\n";
		}
	}
	play(script);
	for (const Purchase &p : kPurchases) {
		for (int shortBy : {0, 1}) {
			SCOPED_TRACE(testing::Message() << p.button << (shortBy ? " one cent short" : " exact"));
			const std::string name = std::string(p.button) + (shortBy ? "_short" : "_exact");
			const Dump before = dump(name + "_before");
			const Dump after = dump(name);
			EXPECT_EQ(before.node(p.button)["color"], shortBy ? Json::parse("[255, 0, 0]") : Json::parse("[17, 119, 45]"));
			EXPECT_EQ(after.number("moneyCents"), shortBy ? p.price - 1 : 0);
			if (p.member) {
				EXPECT_EQ(after.number(p.member), before.number(p.member) + (shortBy ? 0 : p.gain));
			}
		}
	}
	// Watering: one tree's lemons or all fifteen come back, and the panel closes.
	const Dump one = dump("singleTree_exact");
	const Dump all = dump("allTrees_exact");
	const Dump none = dump("allTrees_short");
	int oneShown = 0, allShown = 0, noneShown = 0;
	for (const char *lemon : {"lemon1T1", "lemon2T1", "lemon3T1", "lemon4T1", "lemon5T1", "lemon1T2", "lemon5T3"}) {
		oneShown += one.node(lemon)["visible"].get<bool>();
		allShown += all.node(lemon)["visible"].get<bool>();
		noneShown += none.node(lemon)["visible"].get<bool>();
	}
	EXPECT_EQ(oneShown, 5) << "tree 1's five";
	EXPECT_EQ(allShown, 7) << "every lemon, on trees not bought too";
	EXPECT_EQ(noneShown, 0);
	EXPECT_FALSE(one.node("waterTreePopUp")["visible"].get<bool>());
	EXPECT_TRUE(none.node("waterTreePopUp")["visible"].get<bool>());
	EXPECT_EQ(one.number("selectedTree"), 1);
	// After buying flyers the column shows the days instead of the price.
	const Dump flyers = dump("flyer_exact");
	EXPECT_FALSE(flyers.node("flyer")["visible"].get<bool>());
	EXPECT_EQ(flyers.node("flyerDaysLabel")["text"], "5 days left");
	EXPECT_NEAR(flyers.number("timeBetweenCustomers"), 45.0 / 40, 1e-6);
}

TEST_F(PurchasesTest, ColoursFollowTheMoneyWhateverElseLimitsThePurchase) {
	play("set moneyCents double 175\nset reputation int 1000\nscene game-continue\ndump at175\n"
		 "set moneyCents double 3000\nscene game-continue\ndump at3000\nset moneyCents double 0\nscene game-continue\n"
		 "dump broke\n");
	const Json green = Json::parse("[17, 119, 45]");
	const Json red = Json::parse("[255, 0, 0]");
	const Dump at175 = dump("at175");
	for (const char *name : {"buyCupLow", "buyCupMedium", "buyCupHigh", "buySugarLow", "buySugarMedium", "buySugarHigh",
				 "buyDonationLow"}) {
		EXPECT_EQ(at175.node(name)["color"], green) << name << ": even at reputation 1000";
	}
	for (const char *name : {"buyDonationMedium", "buyDonationHigh", "buyLowIce", "buyHighIce", "buyLemonTree1"}) {
		EXPECT_EQ(at175.node(name)["color"], red) << name;
	}
	const Dump at3000 = dump("at3000");
	EXPECT_EQ(at3000.node("flyer")["color"], green);
	EXPECT_EQ(at3000.node("internet")["color"], green);
	EXPECT_EQ(at3000.node("tv")["color"], red);
	const Dump broke = dump("broke");
	for (const char *name : {"singleTree", "allTrees", "buyLemonTree1", "buyCupLow", "flyer", "tv", "buyDonationLow",
				 "buyLowIce", "buyHighIce"}) {
		EXPECT_EQ(broke.node(name)["color"], red) << name;
	}
}

TEST_F(PurchasesTest, ABoughtTreeDropsOntoTheGroundAndItsLemonsArePickedOnTheFingerDown) {
	play("scene game-new\ntap lemon\nwait 0.4\ntap buyLemonTree2\nwait 0.5\ndump falling\nwait 0.6\ndump landed\n"
		 "down lemon2T2\nmove 1 1\nup\ndump picked\n"
		 "tap lemon1T2\ntap lemon3T2\ntap lemon4T2\ntap lemon5T2\nframes 1\ndump bare\n"
		 "tap lemonTree2\nwait 0.3\ndump watering\ntap lemonTree2\ntap exitWaterTree\ntap lemonTree1\ndump elsewhere\n");
	const double h = 720;
	const Dump landed = dump("landed");
	const Json &tree = landed.node("lemonTree2");
	EXPECT_NEAR(y(tree["position"]), 0.01 * h + y(landed.node("lemonTree1")["size"]) / 2, 0.01);
	EXPECT_EQ(landed.number("moneyCents"), 1500);
	EXPECT_TRUE(landed.state()["isTree2Purchased"].get<bool>());
	EXPECT_FALSE(landed.node("buyLemonTree2")["visible"].get<bool>());
	EXPECT_NEAR(y(landed.node("lemonTree1")["position"]), 2 * h, 0.01) << "the others stay where they were";
	EXPECT_GT(y(dump("falling").node("lemonTree2")["position"]), y(tree["position"])) << "it takes a second to drop";
	const Dump picked = dump("picked");
	EXPECT_EQ(picked.number("numLemons"), 10) << "picked when the finger went down, though it was dragged away";
	EXPECT_FALSE(picked.node("lemon2T2")["visible"].get<bool>());
	const Dump bare = dump("bare");
	EXPECT_EQ(bare.number("numLemons"), 50);
	EXPECT_EQ(bare.node("lemonTree2")["children"].size(), 5u) << "picked lemons stay on the tree, hidden";
	const Dump watering = dump("watering");
	EXPECT_TRUE(watering.node("waterTreePopUp")["visible"].get<bool>());
	EXPECT_EQ(watering.number("selectedTree"), 2);
	EXPECT_FALSE(dump("elsewhere").node("waterTreePopUp")["visible"].get<bool>()) << "a tree with lemons opens nothing";
}

TEST_F(PurchasesTest, TheMountainTurnsSadOnEveryTapAndGivesIceOnlyWhileTapsAreLeft) {
	play("scene game-new\ntap iceMine\ndump sad\nwait 0.55\ndump happy\n"
		 "tap buyLowIce\ntap iceMine\nwait 0.3\ntap iceMine\ndump flying\nwait 0.3\ndump first\nwait 0.3\ndump both\n");
	const Dump sad = dump("sad");
	EXPECT_EQ(sad.node("iceMine")["image"], "IceMountainSad.png");
	EXPECT_EQ(sad.number("numberOfIceHitsLeft"), 0);
	EXPECT_EQ(sad.nodes("icePile").size(), 0u) << "no taps bought: no ice";
	EXPECT_EQ(dump("happy").node("iceMine")["image"], "IceMountainHappy.png");
	const Dump flying = dump("flying");
	EXPECT_EQ(flying.number("numberOfIceHitsLeft"), 8);
	EXPECT_EQ(flying.nodes("icePile").size(), 2u);
	EXPECT_EQ(flying.number("numIce"), 0) << "the ice arrives when its pile lands";
	EXPECT_EQ(flying.node("hitsLeftLabel")["text"], "8");
	const Dump first = dump("first");
	EXPECT_EQ(first.number("numIce"), 10);
	EXPECT_EQ(first.node("iceMine")["image"], "IceMountainSad.png") << "sad until 0.5 s after the second tap";
	const Dump both = dump("both");
	EXPECT_EQ(both.number("numIce"), 20);
	EXPECT_EQ(both.nodes("icePile").size(), 0u);
	EXPECT_EQ(both.node("iceMine")["image"], "IceMountainHappy.png");
}

TEST_F(PurchasesTest, TheRecipeAndThePriceStepWithinTheirLimitsOnTheLemonadeMenu) {
	play("set recipeIce int 30\nset recipeLemon int 1\nset recipeSugar int 20\nset price int 0\nscene game-continue\ntap stand\nwait 0.4\n"
		 "tap lemonadeMenu\nwait 0.3\ntap plusIce\ntap minusLemons\ntap minusCost\ndump limits\ntap minusIce\n"
		 "tap plusLemons\ntap plusSugar\ntap plusCost\ntap plusCost\ndump stepped\ntap option\ndump gear\n");
	const Dump limits = dump("limits");
	EXPECT_EQ(limits.number("recipeIce"), 30);
	EXPECT_EQ(limits.number("recipeLemon"), 1);
	EXPECT_EQ(limits.number("price"), 0);
	const Dump stepped = dump("stepped");
	EXPECT_EQ(stepped.node("recipeIceLabel")["text"], "Ice: 29");
	EXPECT_EQ(stepped.node("recipeLemonLabel")["text"], "Lemons: 2");
	EXPECT_EQ(stepped.node("recipeSugarLabel")["text"], "Sugar: 20");
	EXPECT_EQ(stepped.node("priceLabel")["text"], "$0.10");
	EXPECT_EQ(stepped.number("currentRecipeLemon"), 0) << "the jar on the stand keeps its own recipe";
	EXPECT_FALSE(dump("gear").node("optionsPopUp")["visible"].get<bool>()) << "the gear waits until the menu is closed";
}

} // namespace
