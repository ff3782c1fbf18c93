// Thought bubbles: each deciding customer says why it bought or walked on, from the decision's
// own terms and without a draw of its own; the options turn them off; they never hide the jar.
#include "screen_boxes.h"
#include "scripted.h"
#include "stocked_day.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>

using namespace zest::testing;

namespace {

class ThoughtBubbleTest : public ScriptedTest {};

// A saved game on day 1 with plenty of stock and a full jar; p_changes come after, to force a reason.
std::string stocked(const std::string &p_changes) {
	return kStockedDay + p_changes + "scene game-continue\n"
			"tap stand\n";
}

// Dumps named s0, s1, ... every half second through the first customers' decisions.
std::string watchDecisions(int p_count) {
	std::string script = "wait 18.5\n";
	for (int i = 0; i < p_count; ++i) {
		script += "dump s" + std::to_string(i) + "\n"
				"wait 0.5\n";
	}
	return script;
}

struct Thought {
	std::string picture;
	bool walksOn; // still playing its walk: the customer did not buy
	int side;
};

// The visible bubbles of a dump, with whether their customers walk on.
std::vector<Thought> thoughts(const Dump &p_dump) {
	std::vector<Thought> found;
	for (const Json *customer : p_dump.nodes("customer")) {
		for (const Json &child : (*customer)["children"]) {
			if (child.value("name", "") == "bubble" && child["visible"].get<bool>()) {
				const bool walking = (*customer)["state"]["animationPlaying"].get<bool>() &&
						(*customer)["state"]["animation"] == "Walk" && !(*customer)["state"]["isStanding"].get<bool>();
				found.push_back({child["children"][0]["image"].get<std::string>(), walking,
						(*customer)["state"]["side"].get<int>()});
			}
		}
	}
	return found;
}

TEST_F(ThoughtBubbleTest, EachReasonForcedByTheRecipeAndPriceShowsOnTheCustomersWhoWalkOn) {
	struct Case {
		const char *reason;
		std::string changes;
		const char *picture;
	};
	const Case cases[] = {
			{"too pricey", "set price int 500\n", "BubbleTooPricey.png"},
			{"too sour", "set recipeSugar int 1\n"
						 "set currentRecipeSugar int 1\n", "BubbleTooSour.png"},
			{"too sweet", "set recipeLemon int 1\n"
						  "set currentRecipeLemon int 1\n", "BubbleTooSweet.png"},
			{"needs ice", "set temperature int 100\n"
						  "set recipeIce int 1\n"
						  "set currentRecipeIce int 1\n", "BubbleNeedsIce.png"},
			{"no cups", "set numCups int 0\n", "BubbleNoCups.png"},
			{"no lemonade", "set lemonadeCounter float 0\n"
							"set numLemons int 0\n", "BubbleNoLemonade.png"},
	};
	const int dumps = 16;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.reason);
		play(stocked(c.changes) + watchDecisions(dumps));
		int walkers = 0;
		for (int i = 0; i < dumps; ++i) {
			for (const Thought &thought : thoughts(dump("s" + std::to_string(i)))) {
				if (thought.walksOn) {
					EXPECT_EQ(thought.picture, c.picture);
					++walkers;
				} else {
					EXPECT_EQ(thought.picture, "BubbleHappy.png") << "a buyer is happy";
				}
			}
		}
		EXPECT_GT(walkers, 0) << "some customers walked on with the bubble";
	}
}

TEST_F(ThoughtBubbleTest, ABubbleShowsForASecondAndAHalfAndWaitsWhileTheGameIsPaused) {
	// The first customer, from side 1, decides 2 s after it comes at 16.5 s; the second comes
	// from side 2 and decides at 20 s.
	play(stocked("set numCups int 0\n") + "wait 18.6\n"
			"dump thinking\n"
			"tap option\n"
			"wait 3\n"
			"dump paused\n"
			"tap exitOption\n"
			"wait 1.1\n"
			"dump stillThinking\n"
			"wait 0.4\n"
			"dump done\n");
	auto firstThinks = [&](const char *p_dump) {
		const std::vector<Thought> all = thoughts(dump(p_dump));
		return std::count_if(all.begin(), all.end(), [](const Thought &p_thought) { return p_thought.side == 1; });
	};
	ASSERT_EQ(firstThinks("thinking"), 1);
	EXPECT_EQ(firstThinks("paused"), 1) << "pausing stops the bubble's time with the customer's";
	EXPECT_EQ(firstThinks("stillThinking"), 1);
	EXPECT_EQ(firstThinks("done"), 0);
}

// Drops every node named p_name, with its children.
void strip(Json &r_node, const std::string &p_name) {
	Json &children = r_node["children"];
	for (auto child = children.begin(); child != children.end();) {
		if (child->value("name", "") == p_name) {
			child = children.erase(child);
		} else {
			strip(*child, p_name);
			++child;
		}
	}
}

TEST_F(ThoughtBubbleTest, WithBubblesOffTheSameSeedPlaysTheSameDayByteForByte) {
	// A day with buyers, walkers, an empty jar refilled and reputation rising, played with the
	// setting on and off; everything but the setting and its toggle's picture must match.
	const std::string day = stocked("set reputation int 200\n"
									"set numLemons int 12\n") +
			"wait 25\n"
			"dump middle\n"
			"wait 45\n"
			"dump over\n"
			"store over.store.json\n";
	std::map<std::string, std::string> middle, over, store;
	for (const char *setting : {"1", "2"}) {
		play("set thoughtBubbles int " + std::string(setting) + "\n" + day);
		middle[setting] = read(file("middle.json"));
		over[setting] = read(file("over.json"));
		store[setting] = read(file("over.store.json"));
	}
	ASSERT_TRUE(Dump(over["1"]).state()["isDayOver"].get<bool>());
	EXPECT_GT(Dump(over["1"]).number("buyersToday"), 0);
	EXPECT_LT(Dump(over["1"]).number("buyersToday"), Dump(over["1"]).number("customersToday"));
	auto asOff = [](std::string p_text) {
		p_text = std::regex_replace(p_text, std::regex("bubblesOn\\.png"), "bubblesOff.png");
		return std::regex_replace(p_text, std::regex("\"thoughtBubbles\": ?true"), "\"thoughtBubbles\": false");
	};
	EXPECT_NE(over["1"], over["2"]) << "the setting shows in the dump";
	EXPECT_EQ(asOff(over["1"]), over["2"]) << "the day ended the same";
	const std::regex setting("(\"thoughtBubbles\": \\{\\s*\"type\": \"int\",\\s*\"value\": )[12]");
	EXPECT_EQ(std::regex_replace(store["1"], setting, "$1X"), std::regex_replace(store["2"], setting, "$1X"))
			<< "and saved the same";
	// In the middle of the day the only other difference is the bubbles themselves.
	Json on = Json::parse(asOff(middle["1"]));
	const Dump onDump(on.dump());
	EXPECT_FALSE(onDump.nodes("bubble").empty());
	strip(on["scene"], "bubble");
	EXPECT_EQ(on, Json::parse(middle["2"]));
	EXPECT_TRUE(Dump(middle["2"]).nodes("bubble").empty());
}

TEST_F(ThoughtBubbleTest, TheOptionsToggleTurnsTheBubblesOffAndOnAndTheStoreKeepsIt) {
	play(stocked("") + "tap option\n"
			"wait 0.4\n"
			"dump fresh\n"
			"tap bubbles\n"
			"dump off\n"
			"store off.store.json\n"
			"tap exitOption\n"
			"wait 20\n"
			"dump quiet\n"
			"tap option\n"
			"wait 0.4\n"
			"tap bubbles\n"
			"tap exitOption\n"
			"wait 5\n"
			"dump loud\n");
	EXPECT_EQ(dump("fresh").node("bubbles")["image"], "bubblesOn.png") << "on until the player says otherwise";
	EXPECT_EQ(dump("off").node("bubbles")["image"], "bubblesOff.png");
	EXPECT_EQ(Json::parse(read(file("off.store.json")))["thoughtBubbles"]["value"], 2);
	EXPECT_FALSE(dump("quiet").nodes("customer").empty());
	EXPECT_TRUE(dump("quiet").nodes("bubble").empty());
	EXPECT_FALSE(thoughts(dump("loud")).empty()) << "customers who came after it was turned on think again";
}

TEST_F(ThoughtBubbleTest, NeitherStandingCustomersNorBubblesEverHideTheJar) {
	for (const char *size : {"1280x720", "800x480", "1024x768", "2560x1080", "480x320"}) {
		SCOPED_TRACE(size);
		// Every kind of advertising: customers every 0.375 s, several at the stand at once.
		play(stocked("set reputation int 400\n"
					 "set daysOfAd1 int 3\n"
					 "set daysOfAd2 int 3\n"
					 "set daysOfAd3 int 3\n") +
						watchDecisions(12),
				std::string("--seed 5 --size ") + size);
		int standing = 0, bubbles = 0;
		for (int i = 0; i < 12; ++i) {
			const Dump shot = dump("s" + std::to_string(i));
			Placement placement;
			const Json *jarNode = findPlaced(shot.root["scene"], "lemonadeBarOutline", &placement);
			ASSERT_NE(jarNode, nullptr);
			const Box jar = boxOf(*jarNode, placement);
			forEachNode(shot.root["scene"], [&](const Json &p_node, const Placement &p_placement, const Box &p_box) {
				const std::string name = p_node.value("name", "");
				if (!p_placement.shown || !p_node["visible"].get<bool>()) {
					return;
				}
				const bool apart = p_box.right <= jar.left || p_box.left >= jar.right || p_box.top <= jar.bottom ||
						p_box.bottom >= jar.top;
				if (name == "bubble") {
					++bubbles;
					EXPECT_TRUE(apart) << "a bubble " << describe(p_box) << " over the jar " << describe(jar);
				}
				if (name == "customer" && p_node["state"]["isStanding"].get<bool>()) {
					++standing;
					forEachNode(p_node, [&](const Json &p_part, const Placement &, const Box &p_partBox) {
						if (p_part.value("type", "") == "Sprite" && p_part.value("name", "") != "bubble" &&
								p_part.value("name", "") != "thought" && p_part["visible"].get<bool>()) {
							EXPECT_TRUE(p_partBox.right <= jar.left || p_partBox.left >= jar.right)
									<< p_part.value("name", "") << " " << describe(p_partBox) << " before the jar " << describe(jar);
						}
					}, p_placement);
				}
			});
		}
		EXPECT_GT(standing, 0);
		EXPECT_GT(bubbles, 0);
	}
}

} // namespace
