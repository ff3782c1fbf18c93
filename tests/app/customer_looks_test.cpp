// Customers who look different: shirts and hair from the crowd's own random source, the same
// crowd for the same seed, and every part of every look a picture the game has.
#include "scripted.h"

#include <map>
#include <set>

using namespace zest::testing;

namespace {

class CustomerLooksTest : public ScriptedTest {};

struct Look {
	std::string body, arm, head;
	bool operator==(const Look &) const = default;
};

// Each customer in each dump, by the pictures it wears.
std::vector<Look> crowdOf(const std::vector<Dump> &p_dumps) {
	std::vector<Look> looks;
	for (const Dump &shot : p_dumps) {
		for (const Json *customer : shot.nodes("customer")) {
			Look look;
			for (const Json &part : (*customer)["children"][0]["children"]) {
				const std::string name = part["name"].get<std::string>();
				const std::string picture = part["image"].get<std::string>();
				if (name == "body") {
					look.body = picture;
				} else if (name == "armFront") {
					look.arm = picture;
				} else if (name == "head") {
					look.head = picture;
				}
			}
			looks.push_back(look);
		}
	}
	return looks;
}

TEST_F(CustomerLooksTest, TheSameSeedBringsTheSameVariedCrowdAndAnotherSeedAnother) {
	std::string day = "scene game-new\n"
					  "wait 16\n";
	for (int i = 0; i < 20; ++i) {
		day += "wait 2\n"
				"dump s" + std::to_string(i) + "\n";
	}
	std::map<std::string, std::vector<Look>> crowds;
	for (const char *seed : {"7", "7", "8"}) {
		play(day, std::string("--seed ") + seed + " --size 1280x720");
		EXPECT_EQ(read(file("stderr.txt")), "") << "every picture of every look is found";
		std::vector<Dump> dumps;
		for (int i = 0; i < 20; ++i) {
			dumps.push_back(dump("s" + std::to_string(i)));
		}
		const std::vector<Look> crowd = crowdOf(dumps);
		if (crowds.count(seed)) {
			EXPECT_TRUE(crowd == crowds[seed]) << "seed " << seed << " twice";
		}
		crowds[seed] = crowd;
	}
	EXPECT_FALSE(crowds["7"] == crowds["8"]);
	std::set<std::string> shirts, hair;
	for (const Look &look : crowds["7"]) {
		shirts.insert(look.body);
		hair.insert(look.head);
		// Sleeves and torso wear one shirt: "CustomerArmShirt2.png" with "CustomerBodyShirt2.png".
		EXPECT_EQ(look.arm.substr(11), look.body.substr(12)) << look.arm << " with " << look.body;
	}
	EXPECT_GE(shirts.size(), 3u) << "shirts vary";
	EXPECT_GE(hair.size(), 3u) << "and hair";
}

} // namespace
