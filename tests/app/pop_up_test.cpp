// Pop-ups hold their taps: with a pop-up up, taps all over its picture (away from its own buttons)
// change nothing on any screen, whatever lies beneath; the quit question always shows above the
// other pop-ups of its screen.
#include "pop_ups.h"
#include "screen_boxes.h"
#include "screen_sizes.h"
#include "scripted.h"

#include <map>
#include <set>
#include <sstream>

using namespace zest::testing;

namespace {

class PopUpTest : public ScriptedTest, public ::testing::WithParamInterface<const char *> {
protected:
	// Runs p_setup (which ends with the pop-up p_panel up), dumps, then taps a grid of points over
	// the pop-up's picture that none of its buttons covers, and dumps again after p_settle.
	// Returns the points tapped; the dumps are "before" and "after".
	std::vector<std::pair<double, double>> tapAllOver(const std::string &p_setup, const std::string &p_panel,
			const std::string &p_size, const char *p_settle = "wait 2") {
		const std::string options = "--seed 7 --size " + p_size;
		play(p_setup + "dump before\n", options);
		const std::vector<std::pair<double, double>> points = backgroundPoints(dump("before"), p_panel);
		std::ostringstream taps;
		for (const auto &[px, py] : points) {
			taps << "tap " << px << " " << py << "\n"
												 "frames 1\n";
		}
		std::filesystem::remove(file("after.json"));
		play(p_setup + "dump before\n" + taps.str() + p_settle + "\n"
				"dump after\n", options);
		return points;
	}

	static std::vector<std::pair<double, double>> backgroundPoints(const Dump &p_dump, const std::string &p_panel) {
		Placement placement;
		const Json *panel = findPlaced(p_dump.root["scene"], p_panel, &placement);
		if (!panel || !(*panel)["visible"].get<bool>()) {
			ADD_FAILURE() << p_panel << " is not up";
			return {};
		}
		const Json &picture = (*panel)["children"][0];
		EXPECT_EQ(picture["image"], "PopUp2.png");
		Placement inPanel = placement;
		inPanel.scaleX *= x((*panel)["scale"]);
		inPanel.scaleY *= y((*panel)["scale"]);
		const Box frame = boxOf(picture, inPanel);
		std::vector<Box> buttons;
		forEachNode(*panel, [&](const Json &p_node, const Placement &, const Box &p_box) {
			if (p_node["type"] == "Button" && p_node["visible"].get<bool>()) {
				buttons.push_back(p_box.grown(4));
			}
		});
		std::vector<std::pair<double, double>> points;
		for (int i = 0; i <= 8; ++i) {
			for (int j = 0; j <= 6; ++j) {
				const double px = std::round(frame.left + frame.width() * (0.03 + 0.94 * i / 8));
				const double py = std::round(frame.bottom + frame.height() * (0.03 + 0.94 * j / 6));
				if (std::none_of(buttons.begin(), buttons.end(), [&](const Box &p_button) { return p_button.contains(px, py); })) {
					points.emplace_back(px, py);
				}
			}
		}
		EXPECT_GE(points.size(), 20u) << "most of " << p_panel << " is its background";
		return points;
	}
};

// What a tap could have changed: the screen, its state members that no clock moves, and the
// visibility, picture, text and scale of every named node but the customers.
std::map<std::string, Json> digest(const Dump &p_dump, const std::set<std::string> &p_clockedMembers) {
	std::map<std::string, Json> seen;
	seen["screen"] = p_dump.screen()["type"];
	seen["transition"] = p_dump.root["transition"];
	// (Screens without members of their own have no "state".)
	if (p_dump.screen().contains("state")) {
		for (const auto &[key, value] : p_dump.state().items()) {
			if (!p_clockedMembers.count(key)) {
				seen["state." + key] = value;
			}
		}
	}
	std::map<std::string, int> repeats;
	std::function<void(const Json &)> walk = [&](const Json &p_node) {
		const std::string name = p_node.value("name", "");
		if (name == "customerLayer") {
			return;
		}
		if (!name.empty()) {
			seen["node." + name + "#" + std::to_string(repeats[name]++)] = Json::array(
					{p_node["visible"], p_node.value("image", ""), p_node.value("text", ""), p_node["scale"]});
		}
		for (const Json &child : p_node["children"]) {
			walk(child);
		}
	};
	walk(p_dump.root["scene"]);
	return seen;
}

// Members that move with time whatever the player does.
const std::set<std::string> kGameClock = {"dayTimer", "customerTimer", "customerSide", "customersToday",
		"firstCustomerAt", "decisionsToday", "buyersToday", "salesToday", "reputationRisesToday", "jarsMadeToday",
		"reputation", "iceMountainSadTime"};

TEST_P(PopUpTest, TapsOnAGamePanelsBackgroundChangeNothingBeneathIt) {
	for (const PopUp &popUp : kGamePopUps) {
		SCOPED_TRACE(popUp.panel);
		tapAllOver(stockedGame() + popUp.open, popUp.panel, GetParam());
		EXPECT_EQ(digest(dump("after"), kGameClock), digest(dump("before"), kGameClock));
	}
}

TEST_P(PopUpTest, TapsOnAPopUpsBackgroundChangeNothingOnTheOtherScreens) {
	for (const PopUp &popUp : kOtherPopUps) {
		SCOPED_TRACE(popUp.open);
		tapAllOver(popUp.open, popUp.panel, GetParam());
		ASSERT_TRUE(std::filesystem::exists(file("after.json"))) << "the game ended";
		EXPECT_EQ(digest(dump("after"), {}), digest(dump("before"), {}));
	}
}

TEST_P(PopUpTest, TheQuitQuestionShowsAboveTheMenusContinueQuestionAndNoHiddenButtonActs) {
	const std::string options = std::string("--seed 7 --size ") + GetParam();
	// Where the quit question's YES stands, found with the question up alone.
	play("scene menu\n"
		 "key back\n"
		 "wait 0.4\n"
		 "dump alone\n", options);
	const Dump alone = dump("alone");
	const Json &yes = alone.node("yes");
	const std::string yesAt = std::to_string(x(yes["world"])) + " " + std::to_string(y(yes["world"]));
	play("set ExistingGame int 1\n"
			"scene menu\n"
			"tap play\n"
			"wait 0.4\n"
			"key back\n"
			"wait 0.4\n"
			"dump both\n"
			"tap no\n"
			"frames 1\n"
			"tap " + yesAt + "\n"
				"frames 1\n"
				"dump answered\n",
			options);
	const Dump both = dump("both");
	EXPECT_GT(both.node("quitPopUp")["z"].get<int>(), both.node("continuePopUp")["z"].get<int>())
			<< "the quit question is drawn above the continue question";
	ASSERT_TRUE(std::filesystem::exists(file("answered.json"))) << "a tap where YES had stood ended the game";
	const Dump answered = dump("answered");
	EXPECT_EQ(answered.screen()["type"], "HelloWorld");
	EXPECT_TRUE(answered.node("continuePopUp")["visible"].get<bool>());
	EXPECT_FALSE(answered.node("quitPopUp")["visible"].get<bool>());
	EXPECT_FALSE(answered.root["transition"].get<bool>());
}

INSTANTIATE_TEST_SUITE_P(EveryShape, PopUpTest, ::testing::ValuesIn(kScreenSizes), sizeName);

} // namespace
