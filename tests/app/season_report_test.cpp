// How the day and the season went: the day-over panel's report of the day, each day's closing
// money and reputation in the store, and the chart of the season's money at its end.
#include "game/money_format.h"
#include "screen_boxes.h"
#include "scripted.h"
#include "stocked_day.h"

#include <cmath>

using namespace zest::testing;

namespace {

class SeasonReportTest : public ScriptedTest {};

const std::string kStocked = kStockedDay + "set reputation int 100\n";

TEST_F(SeasonReportTest, TheDayOverPanelReportsTheDaysCountsInsideThePanelUnderItsTexts) {
	for (const char *size : {"1280x720", "800x480", "1024x768", "2560x1080"}) {
		SCOPED_TRACE(size);
		// Cups and a donation bought before the customers come: $0.50 and $0.50, one point.
		play(kStocked + "scene game-continue\n"
				"tap manage\n"
				"wait 0.4\n"
				"tap item\n"
				"wait 0.4\n"
				"tap buyCupLow\n"
				"tap exitItem\n"
				"tap fountain\n"
				"wait 0.4\n"
				"tap buyDonationLow\n"
				"tap exitFountain\n"
				"wait 70\n"
				"dump over\n",
				std::string("--seed 3 --size ") + size);
		const Dump over = dump("over");
		ASSERT_TRUE(over.state()["isDayOver"].get<bool>());
		const auto count = [&](const char *p_key) { return std::to_string(int(over.number(p_key))); };
		EXPECT_EQ(over.node("dayReportCustomers")["text"],
				"Visitors " + count("customersToday") + "\nBought " + count("buyersToday") + "\nCups sold " + count("salesToday"));
		const int sales = int(over.number("salesToday"));
		const int rises = int(over.number("reputationRisesToday"));
		EXPECT_GT(sales, 0);
		EXPECT_EQ(over.node("dayReportMoney")["text"],
				"Taken " + zest::formatMoney(25 * sales) + "\nSpent $1.00\nReputation +" + std::to_string(rises + 1));
		EXPECT_EQ(over.number("moneyCents"), 4000 - 100 + 25 * sales) << "what the report says is what happened";
		EXPECT_EQ(over.number("reputation"), 100 + rises + 1);
		EXPECT_EQ(over.node("dayReportMoney")["opacity"], 255) << "faded in with the panel";

		// Inside the picture's frame, below "Days Left", beside "continue", and not too small to read.
		Placement placement;
		const Json &panel = over.node("dayOverPopUp");
		const Box picture = boxOf(panel["children"][0], placement).grown(-1);
		const Box daysLeft = boxOf(over.node("daysLeftLabel"), placement);
		const Box proceed = boxOf(over.node("continue"), placement);
		for (const char *report : {"dayReportCustomers", "dayReportMoney"}) {
			const Box box = boxOf(over.node(report), placement);
			EXPECT_TRUE(box.within(picture, 0)) << report << " " << describe(box);
			EXPECT_LE(box.top, daysLeft.bottom + 1) << report;
			EXPECT_TRUE(box.right <= proceed.left || box.left >= proceed.right) << report;
			EXPECT_GE(over.node(report)["fontSize"].get<double>(), x(over.root["visibleSize"]) / 40) << report;
		}
	}
}

TEST_F(SeasonReportTest, ASeasonKeepsEachDaysClosingFiguresAndItsEndChartsThirtyDaysOfMoney) {
	std::string season = kStocked + "scene game-continue\n";
	for (int day = 1; day < 30; ++day) {
		season += "wait 66\n"
				"store day" + std::to_string(day) + ".json\n"
				"tap continue\n";
	}
	season += "wait 68\n"
			  "dump end\n"
			  "store end.store.json\n";
	play(season);
	const Json stored = Json::parse(read(file("end.store.json")));
	const Dump end = dump("end");
	ASSERT_EQ(end.sceneNumber(), 3);
	EXPECT_EQ(end.number("chartDays"), 30);
	int highest = 0;
	for (int day = 1; day <= 30; ++day) {
		highest = std::max(highest, stored["dayMoney" + std::to_string(day)]["value"].get<int>());
	}
	EXPECT_EQ(end.number("chartTopCents"), highest);
	EXPECT_EQ(stored["dayMoney30"]["value"], stored["moneyCents"]["value"]) << "the last day is the season's result";
	// Each day's figures are those of its own day end, kept from then on.
	for (int day = 1; day < 30; ++day) {
		SCOPED_TRACE(day);
		const Json atItsEnd = Json::parse(read(file("day" + std::to_string(day) + ".json")));
		const std::string key = std::to_string(day);
		EXPECT_EQ(atItsEnd["dayMoney" + key]["value"].get<double>(), atItsEnd["moneyCents"]["value"].get<double>());
		EXPECT_EQ(atItsEnd["dayReputation" + key]["value"], atItsEnd["reputation"]["value"]);
		EXPECT_EQ(stored["dayMoney" + key], atItsEnd["dayMoney" + key]);
		if (day < 29) {
			EXPECT_EQ(atItsEnd["dayMoney" + std::to_string(day + 1)]["value"], -1) << "days to come are not played yet";
		}
	}
	// One bar a day, left to right, as tall as the day's money beside the best day's.
	const auto bars = end.nodes("chartDay");
	ASSERT_EQ(bars.size(), 30u);
	double best = 0;
	for (const Json *bar : bars) {
		best = std::max(best, y((*bar)["size"]));
	}
	for (size_t i = 0; i < bars.size(); ++i) {
		const double shown = y((*bars[i])["size"]);
		const double figure = stored["dayMoney" + std::to_string(i + 1)]["value"].get<double>();
		EXPECT_NEAR(shown / best, figure / highest, 0.02) << "day " << i + 1;
		if (i > 0) {
			EXPECT_GT(x((*bars[i])["world"]), x((*bars[i - 1])["world"]));
		}
	}
	// Above the buttons and below the ranking.
	Placement placement;
	const Box chart = boxOf(*end.nodes("chartCard")[0], placement);
	EXPECT_GE(chart.bottom, boxOf(end.node("play"), placement).top);
	EXPECT_LE(chart.top, boxOf(end.node("rankingLabel"), placement).bottom);
}

TEST_F(SeasonReportTest, TheChartShowsOnlyTheDaysThisSeasonRecorded) {
	// Day 3 not played (the mark of day 1's end), day 4 never written (a save of an older game),
	// day 5 not a figure play makes.
	play("set moneyCents int 5000\n"
		 "set dayMoney1 int 4000\n"
		 "set dayMoney2 int 5000\n"
		 "set dayMoney3 int -1\n"
		 "set dayMoney5 double -250.5\n"
		 "set dayMoney6 int 2500\n"
		 "scene end\n"
		 "dump end\n");
	const Dump end = dump("end");
	EXPECT_EQ(end.number("chartDays"), 3);
	EXPECT_EQ(end.number("chartTopCents"), 5000);
	const auto bars = end.nodes("chartDay");
	ASSERT_EQ(bars.size(), 3u);
	EXPECT_NEAR(y((*bars[2])["size"]) / y((*bars[1])["size"]), 0.5, 0.02);
	EXPECT_EQ(end.node("chartCaption")["text"], "Money by day, best $50.00");
}

} // namespace
