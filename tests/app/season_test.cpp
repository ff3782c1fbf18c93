// The season as it is played: days, customers and their decisions, sales, the jar, the day end
// with its save and advertisements, pausing, the Back key, the background, and the season's end.
#include "game/money_format.h"
#include "game/rules.h"
#include "screen_boxes.h"
#include "scripted.h"
#include "stocked_day.h"

#include <cmath>

using namespace zest;
using namespace zest::testing;

namespace {

// Plays scripted days of the game and checks the figures they leave behind. A test builds one
// script of settings, taps, keys and waits, hands it to play, and reads the named dumps or the
// saved store afterwards, so the checks run once the script has ended. The waits hang on the day's
// own clock: without advertising the first customer comes at about 16.5 s, and the day-over panel
// is fully shown at 65.75 s. Tests that need stock start from the shared stocked day and put their
// own settings after it, where the later value wins.
class SeasonTest : public ScriptedTest {
protected:
	// The settings come before the scene line because the continued game starts from them; after
	// it they would come too late for the start of the day.
	static std::string continued(const std::string &p_settings) { return p_settings + "scene game-continue\n"; }
};

// The tests below count on its numbers: 4000 cents, a price of 25, ten servings in the jar, 200 of
// each stock and a recipe of 6 lemons, 8 sugar and 10 ice. Changing one there changes the sums
// here.
const std::string &kStocked = kStockedDay;
// From the stand to the shop's panel.
const std::string kOpenShop = "tap manage\n"
							  "wait 0.4\n"
							  "tap item\n"
							  "wait 0.3\n";

TEST_F(SeasonTest, ADayOfANewGameWithoutStockEndsWithEveryoneWalkingPastAndASave) {
	play("scene game-new\n"
		 "wait 30\n"
		 "dump middle\n"
		 "wait 35.75\n"
		 "dump over\n"
		 "store store.json\n");
	const Dump middle = dump("middle");
	EXPECT_GE(middle.nodes("customer").size(), 1u) << "customers are on their way at 30 s";
	const Dump over = dump("over");
	EXPECT_TRUE(over.state()["isDayOver"].get<bool>());
	// The panel names the day just played, while the state has already moved on to day 2 with its
	// timer at 0. The days left are counted from the same finished day: 30 - 1 = 29.
	EXPECT_EQ(over.node("dayOverLabel")["text"], "Day 1 Over");
	EXPECT_EQ(over.node("daysLeftLabel")["text"], "29 Days Left");
	EXPECT_TRUE(over.node("dayOverPopUp")["visible"].get<bool>());
	EXPECT_EQ(over.node("continue")["opacity"], 255) << "faded in over 0.75 s";
	EXPECT_EQ(over.number("buyersToday"), 0);
	// Nobody may be left undecided when the day closes, and with no stock none of the decisions is
	// a purchase.
	EXPECT_EQ(over.number("customersToday"), over.number("decisionsToday"));
	EXPECT_EQ(over.nodes("customer").size(), 0u);
	EXPECT_EQ(over.number("day"), 2);
	EXPECT_EQ(over.number("dayTimer"), 0);
	// The temperature is drawn at random, so the test bounds it and then demands the same value on
	// the label and in the save.
	const int temperature = over.state()["temperature"].get<int>();
	EXPECT_GE(temperature, 45);
	EXPECT_LE(temperature, 104);
	// The two bytes are the degree sign in UTF-8. The F stands in a literal of its own because it
	// is a hex digit and would otherwise be read as part of the escape before it.
	EXPECT_EQ(over.node("temperatureLabel")["text"], std::to_string(temperature) + "\xC2\xB0" "F");
	EXPECT_EQ(over.root["ads"]["banners"]["0"], true);
	EXPECT_EQ(over.root["ads"]["fullScreenAdsShown"], 1);
	const Json saved = Json::parse(read(file("store.json")));
	EXPECT_EQ(saved["day"]["value"], 2);
	EXPECT_EQ(saved["ExistingGame"]["value"], 1);
	EXPECT_EQ(saved["temperature"]["value"], temperature);
}

TEST_F(SeasonTest, MoneyCupsJarAndReputationChangeExactlyAsTheDaysDecisionsSay) {
	// With 200 cups the cups cannot run out, so the jar has to be refilled from stock; with 3 they
	// stop the selling while the first jar still holds 7 servings.
	for (const char *cups : {"200", "3"}) {
		SCOPED_TRACE(::testing::Message() << cups << " cups");
		play(continued(kStocked + "set numCups int " + cups + "\n" +
					   "set reputation int 100\n") +
				"wait 70\n"
				"dump over\n");
		const Dump over = dump("over");
		const double sales = over.number("salesToday");
		const double jars = over.number("jarsMadeToday");
		EXPECT_GT(over.number("buyersToday"), 0);
		EXPECT_LE(sales, over.number("buyersToday"));
		// The start values come from the stocked day. With 12 sales and 1 jar made, for example,
		// the money is 4000 + 300 = 4300 cents, the jar holds 10 + 10 - 12 = 8 servings and 200 -
		// 6 = 194 lemons are left.
		EXPECT_EQ(over.number("moneyCents"), 4000 + 25 * sales);
		EXPECT_EQ(over.number("numCups"), std::stod(cups) - sales);
		EXPECT_EQ(over.number("lemonadeCounter"), 10 + 10 * jars - sales);
		EXPECT_EQ(over.number("numLemons"), 200 - 6 * jars);
		EXPECT_EQ(over.number("reputation"), 100 + over.number("reputationRisesToday"));
		// A full jar is ten servings, so one serving is ten per cent of the bar.
		EXPECT_NEAR(over.node("lemonadeBar")["percent"].get<double>(), over.number("lemonadeCounter") * 10, 1e-4);
		EXPECT_EQ(over.node("moneyLabel")["text"], formatMoney(int(over.number("moneyCents"))));
		if (std::string(cups) == "3") {
			EXPECT_EQ(sales, 3);
			EXPECT_EQ(over.number("buyersToday"), 3) << "without cups every later customer walks past";
		}
	}
}

TEST_F(SeasonTest, AdvertisingSetsHowManyCustomersComeAndWhenTheFirstArrives) {
	// A day of 1/60 s frames: each customer comes at the first frame at or after its spacing, and
	// the part of a frame beyond it is not carried over, so the 45 s of trading hold a few fewer
	// customers than the spacing divides them into; the same few every time.
	struct Case {
		int flyers, internet, tv, count, come;
	};
	// The counts start at 30 and gain 10 for flyers, 20 for internet and 30 for television; two
	// kinds together add a further 15, all three a further 30. So flyers with internet give 30 +
	// 10 + 20 + 15 = 75, and all three 30 + 60 + 30 = 120.
	const Case cases[] = {{0, 0, 0, 30, 29}, {2, 0, 0, 40, 39}, {0, 2, 0, 50, 48}, {0, 0, 2, 60, 58}, {2, 2, 0, 75, 74},
			{2, 0, 2, 85, 84}, {0, 2, 2, 95, 92}, {2, 2, 2, 120, 117}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.count);
		play(continued("set daysOfAd1 int " + std::to_string(c.flyers) + "\n" +
					   "set daysOfAd2 int " + std::to_string(c.internet) + "\n" +
					   "set daysOfAd3 int " + std::to_string(c.tv) + "\n") +
				"wait 59.9\n"
				"dump day\n");
		const Dump day = dump("day");
		// For 120 customers the spacing is 0.375 s, or 22.5 frames, so they really come 23 frames
		// apart. The dump at 59.9 s is 44.9 s into trading, and 44.9 / (23 / 60) is 117.1, hence
		// the 117 in the table.
		const double spacing = 45.0 / c.count;
		EXPECT_NEAR(day.number("timeBetweenCustomers"), spacing, 1e-6);
		EXPECT_EQ(day.number("customersToday"), c.come);
		// Two frames of slack cover the arrival falling on a frame boundary rather than on the
		// exact time.
		EXPECT_NEAR(day.number("firstCustomerAt"), 15 + spacing, 2.0 / 60);
	}
}

TEST_F(SeasonTest, CustomersAlternateSidesAndStopEitherSideOfTheStand) {
	// Customers come 1.5 s apart here, at about 16.5 s and 18 s, so the first two dumps each catch
	// a newcomer about 0.1 s into its walk. The third, at 20.1 s, is well after the first one's 2
	// s walk has ended.
	play("scene game-new\n"
		 "wait 16.6\n"
		 "dump first\n"
		 "wait 1.5\n"
		 "dump second\n"
		 "wait 2\n"
		 "dump stopped\n");
	const double w = 1280;
	const Dump firstDump = dump("first");
	const auto first = firstDump.nodes("customer");
	ASSERT_EQ(first.size(), 1u);
	EXPECT_EQ((*first[0])["state"]["side"], 1);
	// Its 2 s walk of 0.575w began the frame after it was made, just right of the stand area.
	const double walked = firstDump.number("dayTimer") - firstDump.number("firstCustomerAt");
	// At 1280 wide the walk starts at 2624 and covers 736 in 2 s, so 0.1 s in the customer stands
	// at about 2587. The full walk ends at 2.05w - 0.575w = 1.475w, the stopping place checked
	// further down.
	EXPECT_NEAR(x((*first[0])["position"]), 2.05 * w - 0.575 * w * walked / 2, 0.01);
	const double floorHeight = y(firstDump.node("standFloor")["size"]);
	EXPECT_NEAR(y((*first[0])["position"]), floorHeight * 0.77, 0.01);

	const Dump secondDump = dump("second");
	const auto second = secondDump.nodes("customer");
	ASSERT_EQ(second.size(), 2u);
	EXPECT_EQ((*second[1])["state"]["side"], 2);
	// Made less than 0.2 s ago, just left of the stand area, walking right.
	EXPECT_GE(x((*second[1])["position"]), 0.95 * w);
	// The spacing is not exact to the frame, so the place is given as a range: 0.2 s of the same
	// walking speed, from 1216 to about 1290.
	EXPECT_LE(x((*second[1])["position"]), 0.95 * w + 0.575 * w * 0.2 / 2);
	EXPECT_EQ((*second[1])["state"]["animation"], "Walk");
	// After its 2 s walk the first one stopped at 1.475w and, with nothing to sell, walked on.
	const Dump stoppedDump = dump("stopped");
	const auto later = stoppedDump.nodes("customer");
	ASSERT_GE(later.size(), 1u);
	EXPECT_LT(x((*later[0])["position"]), 1.475 * w);
	EXPECT_EQ((*later[0])["state"]["animation"], "Walk");
}

// The figure is drawn at each size class's own scale, and the game's divisor for the class makes it
// stand the same share of the height between the floor and the time bar: about two thirds (its
// parts' boxes, the swing of its walk included).
TEST_F(SeasonTest, ACustomerStandsTheSameShareOfTheFreeHeightInEverySizeClass) {
	std::vector<double> shares;
	for (const char *size : {"1920x1080", "1280x720", "480x320"}) {
		SCOPED_TRACE(size);
		// The dump comes 0.1 s after the arrival, before the customer decides, so no thought
		// bubble can stretch the measured figure.
		play("scene game-new\n"
			 "wait 16.6\n"
			 "dump walking\n",
				std::string("--seed 7 --size ") + size);
		const Dump walking = dump("walking");
		Placement placement;
		const Json *customer = findPlaced(walking.root["scene"], "customer", &placement);
		ASSERT_TRUE(customer);
		// Both start beyond any real position, so the first picture found replaces them.
		double feet = 1e9, head = -1e9;
		forEachNode(*customer, [&](const Json &p_node, const Placement &p_placement, const Box &p_box) {
			// Nodes without a picture are passed over, since their boxes are not part of what is
			// drawn.
			if (p_placement.shown && p_node["visible"].get<bool>() && p_node.contains("image")) {
				feet = std::min(feet, p_box.bottom);
				head = std::max(head, p_box.top);
			}
		});
		const Json &bar = walking.node("timeBarOutline");
		// Runs from the top of the floor to the lower edge of the time bar, whose world position
		// is its middle.
		const double free = y(bar["world"]) - y(bar["size"]) / 2 - y(walking.node("standFloor")["size"]);
		shares.push_back((head - feet) / free);
		EXPECT_GT(shares.back(), 0.66);
		EXPECT_LT(shares.back(), 0.74);
	}
	EXPECT_NEAR(shares[0], shares[1], 0.01) << "Large against Medium";
	EXPECT_NEAR(shares[2], shares[1], 0.01) << "Small against Medium";
}

// The jar on the stand is made from stock as soon as it is empty and the stock covers the recipe:
// when the last serving is sold, and when what was missing comes in.
TEST_F(SeasonTest, AnEmptyJarIsMadeFromStockWhenSugarIsBoughtIceLandsOrALemonIsPicked) {
	// The table below keeps pointers into this string, so it has to outlive the loop and cannot be
	// built inside the table as a temporary.
	const std::string buySugar = kOpenShop + "tap buySugarLow\n";
	struct Case {
		const char *what;
		const char *stock; // one of the recipe's three short of it, the jar empty unless said
		const char *taps;
		bool made;
	};
	// The last two cases each break one half of the rule: in one the jar still holds 3 servings,
	// in the other 5 lemons fall short of the recipe's 6 even after the sugar arrives.
	const Case cases[] = {
			{"sugar bought", "set numSugar int 0\n",
					buySugar.c_str(),
					true},
			{"ice landed", "set numIce int 0\n"
						   "set numberOfIceHitsLeft int 1\n",
					"tap iceMine\n"
					"wait 0.6\n",
					true},
			{"a lemon picked", "set numLemons int 0\n",
					"tap lemon\n"
					"wait 0.4\n"
					"tap lemon1T1\n",
					true},
			{"sugar bought with lemonade left", "set numSugar int 0\n"
												"set lemonadeCounter float 3\n",
					buySugar.c_str(),
					false},
			{"the stock still short", "set numSugar int 0\n"
									  "set numLemons int 5\n",
					buySugar.c_str(),
					false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The case's stock goes last so that it can override the empty jar set here. The current
		// recipe is zeroed so that a jar made during the script shows as a change from 0 to the
		// real recipe. The scripts end long before the first customer at about 16.5 s, so no sale
		// disturbs the counts.
		play(continued(kStocked +
					   "set lemonadeCounter float 0\n"
					   "set currentRecipeLemon int 0\n"
					   "set currentRecipeSugar int 0\n"
					   "set currentRecipeIce int 0\n"
					   "set isTree1Purchased bool true\n"
					   "set lemon1T1 bool true\n" +
					   c.stock) +
				"dump before\n" + c.taps + "dump after\n");
		const Dump before = dump("before");
		const Dump after = dump("after");
		// What came in: ten of sugar, ice or lemons.
		const double sugarIn = after.number("numSugar") - before.number("numSugar");
		const double iceIn = after.number("numIce") - before.number("numIce");
		const double lemonsIn = after.number("numLemons") - before.number("numLemons");
		if (!c.made) {
			EXPECT_EQ(after.number("jarsMadeToday"), 0);
			EXPECT_EQ(after.number("lemonadeCounter"), before.number("lemonadeCounter"));
			EXPECT_EQ(after.number("currentRecipeLemon"), 0);
			EXPECT_EQ(sugarIn + iceIn + lemonsIn, 10) << "only what was bought came in";
			continue;
		}
		// The differences are net of what the jar took. When sugar is bought they are 10 - 8 = 2
		// sugar, -10 ice and -6 lemons, which sum to -14 whichever ingredient came in.
		EXPECT_EQ(after.number("jarsMadeToday"), 1);
		EXPECT_EQ(after.number("lemonadeCounter"), 10);
		EXPECT_NEAR(after.node("lemonadeBar")["percent"].get<double>(), 100, 1e-4);
		// The recipe's 6 lemons, 8 sugar and 10 ice went into the jar, and it is made to that recipe.
		EXPECT_EQ(sugarIn + iceIn + lemonsIn, 10 - 6 - 8 - 10);
		for (const char *recipe : {"Lemon", "Sugar", "Ice"}) {
			EXPECT_EQ(after.number(std::string("currentRecipe") + recipe), after.number(std::string("recipe") + recipe))
					<< recipe;
		}
		EXPECT_EQ(after.node("sugarLabel")["text"], std::to_string(int(after.number("numSugar"))));
	}
}

TEST_F(SeasonTest, PausingAt30SecondsForAMinuteResumesTheDayWhereItStood) {
	// The pause of 60 s is longer than what is left of the day at 30 s, so a clock that kept
	// running would end the day behind the panel.
	play(continued(kStocked) +
			"wait 30\n"
			"dump before\n"
			"tap option\n"
			"wait 60\n"
			"dump paused\n"
			"tap exitOption\n"
			"wait 0.5\n"
			"dump resumed\n");
	const Dump before = dump("before");
	const Dump paused = dump("paused");
	const Dump resumed = dump("resumed");
	EXPECT_TRUE(paused.state()["isPaused"].get<bool>());
	EXPECT_TRUE(paused.node("optionsPopUp")["visible"].get<bool>());
	EXPECT_EQ(paused.node("dayLabel")["text"], "Day 1");
	EXPECT_NEAR(paused.number("dayTimer"), before.number("dayTimer"), 1e-6);
	const auto walkersBefore = before.nodes("customer");
	const auto walkersPaused = paused.nodes("customer");
	// Must hold before the loop, which uses one index for both lists.
	ASSERT_EQ(walkersBefore.size(), walkersPaused.size());
	for (size_t i = 0; i < walkersBefore.size(); ++i) {
		EXPECT_EQ((*walkersPaused[i])["position"], (*walkersBefore[i])["position"]) << "customer " << i;
	}
	EXPECT_FALSE(resumed.state()["isPaused"].get<bool>());
	// The timer may be one frame off, since the half second is played in whole frames.
	EXPECT_NEAR(resumed.number("dayTimer"), before.number("dayTimer") + 0.5, 1.0 / 60);
}

TEST_F(SeasonTest, TheBackKeyClosesPanelsThenAsksToQuitAndASecondPressResumes) {
	play(continued(kStocked) +
			"wait 20\n" +
			kOpenShop +
			"key back\n"
			"dump shop\n"
			"key back\n"
			"dump resumed\n"
			"tap option\n"
			"wait 0.3\n"
			"key back\n"
			"dump options\n"
			"key back\n"
			"wait 1\n"
			"dump again\n"
			"key 5\n"
			"dump other\n");
	const Dump shop = dump("shop");
	// One press does both: it closes the open panel and puts up the quit question, with the game
	// paused.
	EXPECT_FALSE(shop.node("itemPopUp")["visible"].get<bool>());
	EXPECT_TRUE(shop.node("quitPopUp")["visible"].get<bool>());
	EXPECT_TRUE(shop.state()["isPaused"].get<bool>());
	const Dump resumed = dump("resumed");
	EXPECT_FALSE(resumed.node("quitPopUp")["visible"].get<bool>());
	EXPECT_FALSE(resumed.state()["isPaused"].get<bool>());
	const Dump options = dump("options");
	EXPECT_FALSE(options.node("optionsPopUp")["visible"].get<bool>());
	EXPECT_TRUE(options.node("quitPopUp")["visible"].get<bool>());
	EXPECT_TRUE(options.state()["isPaused"].get<bool>());
	const Dump again = dump("again");
	EXPECT_FALSE(again.state()["isPaused"].get<bool>());
	// A second was waited; the 0.9 leaves room for frames lost around the key press.
	EXPECT_GT(again.number("dayTimer"), options.number("dayTimer") + 0.9) << "play goes on";
	EXPECT_FALSE(dump("other").node("quitPopUp")["visible"].get<bool>()) << "other keys do nothing";
}

TEST_F(SeasonTest, TheBackKeyOverTheDayOverPanelAsksToQuitAndNoReturnsToIt) {
	play("scene game-new\n"
		 "wait 66\n"
		 "key back\n"
		 "wait 0.3\n"
		 "dump asked\n"
		 "tap no\n"
		 "dump answered\n"
		 "tap continue\n"
		 "wait 1\n"
		 "dump next\n");
	const Dump asked = dump("asked");
	EXPECT_TRUE(asked.node("quitPopUp")["visible"].get<bool>());
	EXPECT_TRUE(asked.node("dayOverPopUp")["visible"].get<bool>());
	const Dump answered = dump("answered");
	// Answering no lifts the pause but leaves the day over, so the next day starts with the
	// continue button and not with the answer.
	EXPECT_FALSE(answered.state()["isPaused"].get<bool>());
	EXPECT_TRUE(answered.state()["isDayOver"].get<bool>());
	EXPECT_TRUE(answered.node("dayOverPopUp")["visible"].get<bool>());
	const Dump next = dump("next");
	EXPECT_FALSE(next.state()["isDayOver"].get<bool>());
	EXPECT_FALSE(next.node("dayOverPopUp")["visible"].get<bool>());
	EXPECT_EQ(next.root["ads"]["banners"]["0"], false) << "continue hides the banner";
	EXPECT_GT(next.number("dayTimer"), 0.9);
}

TEST_F(SeasonTest, GoingToTheBackgroundDuringPlayComesBackPausedWithTheOptions) {
	play(continued(kStocked) +
			"wait 20\n" +
			kOpenShop +
			"dump before\n"
			"background\n"
			"wait 5\n"
			"foreground\n"
			"wait 2\n"
			"dump back\n");
	const Dump before = dump("before");
	const Dump back = dump("back");
	EXPECT_FALSE(back.node("itemPopUp")["visible"].get<bool>());
	EXPECT_TRUE(back.node("optionsPopUp")["visible"].get<bool>());
	EXPECT_TRUE(back.state()["isPaused"].get<bool>());
	// The clock stands still through the 5 s away and also through the 2 s after the return,
	// because the game comes back paused.
	EXPECT_NEAR(back.number("dayTimer"), before.number("dayTimer"), 1e-6) << "the day clock did not move";
	EXPECT_EQ(back.root["audio"]["musicPaused"], false) << "the music is resumed";
}

TEST_F(SeasonTest, GoingToTheBackgroundWithTheQuitQuestionUpChangesNothingOnScreen) {
	play(continued(kStocked) +
			"wait 20\n"
			"key back\n"
			"wait 0.3\n"
			"background\n"
			"foreground\n"
			"dump back\n");
	const Dump back = dump("back");
	// The question already holds the game, so the options must not open on top of it as they do
	// when play is interrupted.
	EXPECT_TRUE(back.node("quitPopUp")["visible"].get<bool>());
	EXPECT_FALSE(back.node("optionsPopUp")["visible"].get<bool>());
}

TEST_F(SeasonTest, Day30EndsTheSeasonWithoutADayOverPanelAndFadesToItsResult) {
	// Without cups nothing can be sold, so the 4000 cents stay as they are and the result must
	// read $40.00.
	play(continued(kStocked +
				   "set day int 30\n"
				   "set numCups int 0\n") +
			"wait 66\n"
			"dump ended\n"
			"wait 3\n"
			"dump result\n");
	const Dump ended = dump("ended");
	EXPECT_TRUE(ended.root["transition"].get<bool>()) << "a 3 s fade to the end of the season";
	EXPECT_EQ(ended.sceneNumber(), 3);
	// Read after the whole script has run, so it shows what the season's end left in the store;
	// the 0 marks that there is no game to continue.
	const Json saved = store();
	EXPECT_EQ(saved["ExistingGame"], Json::parse(R"({"type": "int", "value": 0})"));
	EXPECT_EQ(saved["moneyCents"], Json::parse(R"({"type": "int", "value": 4000})"));
	EXPECT_EQ(saved["day"]["value"], 30) << "day 30 is not saved as a day";
	const Dump result = dump("result");
	EXPECT_EQ(result.screen()["type"], "EndScene");
	EXPECT_EQ(result.node("resultLabel")["text"], "You made $40.00.");
	EXPECT_EQ(result.root["ads"]["fullScreenAdsShown"], 0) << "no day-over advertisement";
}

TEST_F(SeasonTest, ASaleAtTheLargestMoneyKeepsTheLargestMoney) {
	// The amount is the largest a signed 32-bit integer holds, so a sale of 25 cents would go past
	// it unless the sum is held at the limit.
	play(continued(kStocked +
				   "set moneyCents double 2147483647\n"
				   "set reputation int 1000\n") +
					"wait 70\n"
					"dump over\n",
			"--seed 3");
	const Dump over = dump("over");
	// Without at least one sale the money would be unchanged anyway and the next check would prove
	// nothing.
	EXPECT_GT(over.number("salesToday"), 0);
	EXPECT_EQ(over.number("moneyCents"), 2147483647.0);
}

} // namespace
