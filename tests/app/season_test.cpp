// The season as it is played: days, customers and their decisions, sales, the day end with its
// save and advertisements, pausing, the Back key, the background, and the season's end.
#include "scripted.h"

#include <cmath>

using namespace zest::testing;

namespace {

class SeasonTest : public ScriptedTest {
protected:
	static std::string continued(const std::string &p_settings) { return p_settings + "scene game-continue\n"; }
};

// A saved game on day 1 with every stock plenty, a full jar of the new game's recipe on the stand.
const std::string kStocked = "set ExistingGame int 1\nset day int 1\nset moneyCents double 4000\nset price int 25\n"
							 "set recipeLemon int 6\nset recipeSugar int 8\nset recipeIce int 10\n"
							 "set currentRecipeLemon int 6\nset currentRecipeSugar int 8\nset currentRecipeIce int 10\n"
							 "set numLemons int 200\nset numIce int 200\nset numSugar int 200\nset numCups int 200\n"
							 "set lemonadeCounter float 10\nset temperature int 70\n";

TEST_F(SeasonTest, ADayOfANewGameWithoutStockEndsWithEveryoneWalkingPastAndASave) {
	play("scene game-new\nwait 30\ndump middle\nwait 35.75\ndump over\nstore store.json\n");
	const Dump middle = dump("middle");
	EXPECT_GE(middle.nodes("customer").size(), 1u) << "customers are on their way at 30 s";
	const Dump over = dump("over");
	EXPECT_TRUE(over.state()["isDayOver"].get<bool>());
	EXPECT_EQ(over.node("dayOverLabel")["text"], "Day 1 Over");
	EXPECT_EQ(over.node("daysLeftLabel")["text"], "29 Days Left");
	EXPECT_TRUE(over.node("dayOverPopUp")["visible"].get<bool>());
	EXPECT_EQ(over.node("continue")["opacity"], 255) << "faded in over 0.75 s";
	EXPECT_EQ(over.number("buyersToday"), 0);
	EXPECT_EQ(over.number("customersToday"), over.number("decisionsToday"));
	EXPECT_EQ(over.nodes("customer").size(), 0u);
	EXPECT_EQ(over.number("day"), 2);
	EXPECT_EQ(over.number("dayTimer"), 0);
	const int temperature = over.state()["temperature"].get<int>();
	EXPECT_GE(temperature, 45);
	EXPECT_LE(temperature, 104);
	EXPECT_EQ(over.node("temperatureLabel")["text"], std::to_string(temperature) + "\xC2\xB0" "F");
	EXPECT_EQ(over.root["ads"]["banners"]["0"], true);
	EXPECT_EQ(over.root["ads"]["fullScreenAdsShown"], 1);
	const Json saved = Json::parse(read(file("store.json")));
	EXPECT_EQ(saved["day"]["value"], 2);
	EXPECT_EQ(saved["ExistingGame"]["value"], 1);
	EXPECT_EQ(saved["temperature"]["value"], temperature);
}

TEST_F(SeasonTest, MoneyCupsJarAndReputationChangeExactlyAsTheDaysDecisionsSay) {
	for (const char *cups : {"200", "3"}) {
		SCOPED_TRACE(testing::Message() << cups << " cups");
		play(continued(kStocked + "set numCups int " + cups + "\nset reputation int 100\n") + "wait 70\ndump over\n");
		const Dump over = dump("over");
		const double sales = over.number("salesToday");
		const double jars = over.number("jarsMadeToday");
		EXPECT_GT(over.number("buyersToday"), 0);
		EXPECT_LE(sales, over.number("buyersToday"));
		EXPECT_EQ(over.number("moneyCents"), 4000 + 25 * sales);
		EXPECT_EQ(over.number("numCups"), std::stod(cups) - sales);
		EXPECT_EQ(over.number("lemonadeCounter"), 10 + 10 * jars - sales);
		EXPECT_EQ(over.number("numLemons"), 200 - 6 * jars);
		EXPECT_EQ(over.number("reputation"), 100 + over.number("reputationRisesToday"));
		EXPECT_NEAR(over.node("lemonadeBar")["percent"].get<double>(), over.number("lemonadeCounter") * 10, 1e-4);
		EXPECT_EQ(over.node("moneyLabel")["text"],
				"$" + std::to_string(int(over.number("moneyCents")) / 100) + "." +
						(int(over.number("moneyCents")) % 100 < 10 ? "0" : "") +
						std::to_string(int(over.number("moneyCents")) % 100));
		if (std::string(cups) == "3") {
			EXPECT_EQ(sales, 3);
			EXPECT_EQ(over.number("buyersToday"), 3) << "without cups every later customer walks past";
		}
	}
}

TEST_F(SeasonTest, AdvertisingSetsHowManyCustomersComeAndWhenTheFirstArrives) {
	struct Case {
		int flyers, internet, tv, count;
	};
	const Case cases[] = {{0, 0, 0, 30}, {2, 0, 0, 40}, {0, 2, 0, 50}, {0, 0, 2, 60}, {2, 2, 0, 75}, {2, 0, 2, 85},
			{0, 2, 2, 95}, {2, 2, 2, 120}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.count);
		play(continued("set daysOfAd1 int " + std::to_string(c.flyers) + "\nset daysOfAd2 int " +
						 std::to_string(c.internet) + "\nset daysOfAd3 int " + std::to_string(c.tv) + "\n") +
				"wait 59.9\ndump day\n");
		const Dump day = dump("day");
		const double spacing = 45.0 / c.count;
		EXPECT_NEAR(day.number("timeBetweenCustomers"), spacing, 1e-6);
		// A customer comes at the first frame at or after each spacing, so frames make a few fewer.
		EXPECT_LE(day.number("customersToday"), c.count);
		EXPECT_GE(day.number("customersToday"), c.count * 0.95 - 1);
		EXPECT_NEAR(day.number("firstCustomerAt"), 15 + spacing, 2.0 / 60);
	}
}

TEST_F(SeasonTest, CustomersAlternateSidesAndStopEitherSideOfTheStand) {
	play("scene game-new\nwait 16.6\ndump first\nwait 1.5\ndump second\nwait 2\ndump stopped\n");
	const double w = 1280;
	const Dump firstDump = dump("first");
	const auto first = firstDump.nodes("customer");
	ASSERT_EQ(first.size(), 1u);
	EXPECT_EQ((*first[0])["state"]["side"], 1);
	// Its 2 s walk of 0.575w began the frame after it was made, just right of the stand area.
	const double walked = firstDump.number("dayTimer") - firstDump.number("firstCustomerAt");
	EXPECT_NEAR(x((*first[0])["position"]), 2.05 * w - 0.575 * w * walked / 2, 0.01);
	const double floorHeight = y(firstDump.node("standFloor")["size"]);
	EXPECT_NEAR(y((*first[0])["position"]), floorHeight * 0.77, 0.01);
	const double freeHeight = 0.7 * 720 - y(firstDump.node("timeBarOutline")["size"]) / 2 - floorHeight;
	EXPECT_NEAR(x((*first[0])["scale"]), freeHeight * 0.99 / 718.75 * 0.7, 1e-5);

	const Dump secondDump = dump("second");
	const auto second = secondDump.nodes("customer");
	ASSERT_EQ(second.size(), 2u);
	EXPECT_EQ((*second[1])["state"]["side"], 2);
	// Made less than 0.2 s ago, just left of the stand area, walking right.
	EXPECT_GE(x((*second[1])["position"]), 0.95 * w);
	EXPECT_LE(x((*second[1])["position"]), 0.95 * w + 0.575 * w * 0.2 / 2);
	EXPECT_EQ((*second[1])["state"]["animation"], "Walk");
	// After its 2 s walk the first one stopped at 1.475w and, with nothing to sell, walked on.
	const Dump stoppedDump = dump("stopped");
	const auto later = stoppedDump.nodes("customer");
	ASSERT_GE(later.size(), 1u);
	EXPECT_LT(x((*later[0])["position"]), 1.475 * w);
	EXPECT_EQ((*later[0])["state"]["animation"], "Walk");
}

TEST_F(SeasonTest, PausingAt30SecondsForAMinuteResumesTheDayWhereItStood) {
	play(continued(kStocked) + "wait 30\ndump before\ntap option\nwait 60\ndump paused\ntap exitOption\nwait 0.5\n"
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
	ASSERT_EQ(walkersBefore.size(), walkersPaused.size());
	for (size_t i = 0; i < walkersBefore.size(); ++i) {
		EXPECT_EQ((*walkersPaused[i])["position"], (*walkersBefore[i])["position"]) << "customer " << i;
	}
	EXPECT_FALSE(resumed.state()["isPaused"].get<bool>());
	EXPECT_NEAR(resumed.number("dayTimer"), before.number("dayTimer") + 0.5, 1.0 / 60);
}

TEST_F(SeasonTest, TheBackKeyClosesPanelsThenAsksToQuitAndASecondPressResumes) {
	play(continued(kStocked) +
			"wait 20\ntap manage\nwait 0.4\ntap item\nwait 0.3\nkey back\ndump shop\nkey back\ndump resumed\n"
			"tap option\nwait 0.3\nkey back\ndump options\nkey back\nwait 1\ndump again\nkey 5\ndump other\n");
	const Dump shop = dump("shop");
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
	EXPECT_GT(again.number("dayTimer"), options.number("dayTimer") + 0.9) << "play goes on";
	EXPECT_FALSE(dump("other").node("quitPopUp")["visible"].get<bool>()) << "other keys do nothing";
}

TEST_F(SeasonTest, TheBackKeyOverTheDayOverPanelAsksToQuitAndNoReturnsToIt) {
	play("scene game-new\nwait 66\nkey back\nwait 0.3\ndump asked\ntap no\ndump answered\ntap continue\nwait 1\n"
		 "dump next\n");
	const Dump asked = dump("asked");
	EXPECT_TRUE(asked.node("quitPopUp")["visible"].get<bool>());
	EXPECT_TRUE(asked.node("dayOverPopUp")["visible"].get<bool>());
	const Dump answered = dump("answered");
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
	play(continued(kStocked) + "wait 20\ntap manage\nwait 0.4\ntap item\nwait 0.3\ndump before\nbackground\nwait 5\n"
							   "foreground\nwait 2\ndump back\n");
	const Dump before = dump("before");
	const Dump back = dump("back");
	EXPECT_FALSE(back.node("itemPopUp")["visible"].get<bool>());
	EXPECT_TRUE(back.node("optionsPopUp")["visible"].get<bool>());
	EXPECT_TRUE(back.state()["isPaused"].get<bool>());
	EXPECT_NEAR(back.number("dayTimer"), before.number("dayTimer"), 1e-6) << "the day clock did not move";
	EXPECT_EQ(back.root["audio"]["musicPaused"], false) << "the music is resumed";
}

TEST_F(SeasonTest, GoingToTheBackgroundWithTheQuitQuestionUpChangesNothingOnScreen) {
	play(continued(kStocked) + "wait 20\nkey back\nwait 0.3\nbackground\nforeground\ndump back\n");
	const Dump back = dump("back");
	EXPECT_TRUE(back.node("quitPopUp")["visible"].get<bool>());
	EXPECT_FALSE(back.node("optionsPopUp")["visible"].get<bool>());
}

TEST_F(SeasonTest, Day30EndsTheSeasonWithoutADayOverPanelAndFadesToItsResult) {
	play(continued(kStocked + "set day int 30\nset numCups int 0\n") + "wait 66\ndump ended\nwait 3\ndump result\n");
	const Dump ended = dump("ended");
	EXPECT_TRUE(ended.root["transition"].get<bool>()) << "a 3 s fade to the end of the season";
	EXPECT_EQ(ended.sceneNumber(), 3);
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
	play(continued(kStocked + "set moneyCents double 2147483647\nset reputation int 1000\n") +
			"wait 70\ndump over\n",
			"--seed 3");
	const Dump over = dump("over");
	EXPECT_GT(over.number("salesToday"), 0);
	EXPECT_EQ(over.number("moneyCents"), 2147483647.0);
}

} // namespace
