/*
 * Runs the whole game from scripts and command lines and judges it by what it leaves behind: its
 * exit status, its error text and the files it writes. Most tests hand a script to runScript(),
 * and runWith() passes a bare command line instead. Dumps are parsed as JSON, and the first child
 * of the dumped scene is the layer under test. A status of 0 means success, and 2 stands for a
 * script or command line that was refused.
 */
#include "run_game.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using zest::testing::GameRunTest;

namespace {

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class AutomationTest : public GameRunTest {};

TEST_F(AutomationTest, TheSameScriptAndSeedGiveIdenticalDumpsAndScreenshots) {
	const std::string script =
			"scene showcase\n"
			"wait 1.5\n"
			"tap play      # the showcase counts its taps\n"
			"frames 30\n"
			"dump dump1.json\n"
			"screenshot shot1.png\n"
			"wait 4\n"
			"dump walk1.json\n";
	const auto first = runScript(script, "--seed 42 --size 480x320");
	ASSERT_EQ(first.status, 0) << first.errors;
	std::string again = script;
	// Only the output names change, so the second run does the same work without overwriting the
	// first run's files. Each name occurs once in the script and is five characters long, which is
	// the length replaced.
	for (auto [from, to] : {std::pair{"dump1", "dump2"}, {"shot1", "shot2"}, {"walk1", "walk2"}}) {
		again.replace(again.find(from), 5, to);
	}
	const auto second = runScript(again, "--seed 42 --size 480x320");
	ASSERT_EQ(second.status, 0) << second.errors;

	EXPECT_EQ(read(file("dump1.json")), read(file("dump2.json")));
	EXPECT_EQ(read(file("walk1.json")), read(file("walk2.json")));
	// Without this, two empty screenshots would pass the comparison below.
	EXPECT_FALSE(read(file("shot1.png")).empty());
	EXPECT_EQ(read(file("shot1.png")), read(file("shot2.png")));

	const nlohmann::json dump = nlohmann::json::parse(read(file("dump1.json")));
	EXPECT_EQ(dump["visibleSize"], nlohmann::json::parse("[480, 320]"));
	EXPECT_EQ(dump["searchPaths"], nlohmann::json::parse(R"(["Small", "Medium", "Large", "fonts", "Audio"])"));
	EXPECT_FALSE(dump["transition"].get<bool>());
	for (const char *field : {"ads", "audio", "sceneNumber", "scene"}) {
		EXPECT_TRUE(dump.contains(field)) << field;
	}
	const auto &layer = dump["scene"]["children"][0];
	EXPECT_EQ(layer["name"], "showcase");
	// Shows that the script's tap reached the button, so the compared dumps are not of an
	// untouched scene.
	EXPECT_EQ(layer["state"]["taps"], 1);
	for (const char *field : {"type", "name", "tag", "visible", "position", "world", "size", "content", "scale", "anchor",
				 "rotation", "opacity", "color", "z", "children"}) {
		EXPECT_TRUE(layer.contains(field)) << field;
	}
	const nlohmann::json walk = nlohmann::json::parse(read(file("walk1.json")));
	EXPECT_EQ(walk["scene"]["children"][0]["name"], "walk") << "the showcase fades to the walking customer";
}

TEST_F(AutomationTest, ScriptErrorsEndTheRunWithStatusTwoNamingTheLine) {
	struct Case {
		const char *what;
		const char *script;
		const char *message;
	};
	const Case cases[] = {
			{"unknown command", "scene showcase\n"
								"\n"
								"jump 3\n", "script.txt:3: unknown command 'jump'"},
			{"no visible node", "scene showcase\n# comment\ntap nothing-here\n", "script.txt:3: no visible node named 'nothing-here'"},
			{"bad argument", "wait soon\n", "script.txt:1: usage: wait SECONDS"},
			{"unknown scene", "scene nowhere\n", "script.txt:1: unknown scene 'nowhere'"},
			{"unwritable output", "dump no/such/folder/dump.json\n", "script.txt:1: cannot write"},
			{"float out of range", "set reputation float 12.5\n"
								   "set reputation float -1e300\n",
					"script.txt:2: usage: set KEY float VALUE"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const auto run = runScript(c.script);
		EXPECT_EQ(run.status, 2);
		// Searches for a part of the output, so other text around the message does no harm.
		EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
	}
	// Goes through runWith() because the script file itself has to be missing.
	const auto missing = runWith("--headless --data-dir data --script no-such-script.txt");
	EXPECT_EQ(missing.status, 2);
	EXPECT_NE(missing.errors.find("no-such-script.txt: cannot read the script"), std::string::npos) << missing.errors;
}

TEST_F(AutomationTest, DumpsWriteWholeNumbersAsIntegers) {
	ASSERT_EQ(runScript("scene showcase\n"
						"tap play\n"
						"frames 30\n"
						"dump dump.json\n", "--seed 42 --size 480x320").status, 0);
	const std::string text = read(file("dump.json"));
	const nlohmann::json dump = nlohmann::json::parse(text);
	int integers = 0;
	std::vector<std::string> wholeFloats;
	// A std::function, because the lambda has to call itself by name. It carries the path down, so
	// that a failure tells where the number sits.
	std::function<void(const nlohmann::json &, const std::string &)> walk = [&](const nlohmann::json &p_value,
																				   const std::string &p_where) {
		// The parser keeps 480 and 480.0 apart as integer and float, so a float equal to its own
		// truncation was written with a needless fraction; 0.5 passes.
		if (p_value.is_number_float() && p_value.get<double>() == std::trunc(p_value.get<double>())) {
			wholeFloats.push_back(p_where + " = " + p_value.dump());
		}
		integers += p_value.is_number_integer();
		// The check for a structured value is needed: iterating over a plain number yields the
		// number itself, and the walk would never end. Keys exist only in objects, so array
		// elements appear as "#".
		for (auto it = p_value.begin(); p_value.is_structured() && it != p_value.end(); ++it) {
			walk(*it, p_where + "/" + (p_value.is_object() ? it.key() : "#"));
		}
	};
	walk(dump, "");
	// The message is evaluated only on failure, so front() isn't called on an empty list.
	EXPECT_TRUE(wholeFloats.empty()) << wholeFloats.front() << " and " << wholeFloats.size() - 1 << " more";
	// Guards against a walk that visits next to nothing and so finds no fault.
	EXPECT_GT(integers, 100);
	// These two look at the raw text, since parsing would hide the layout and the way the numbers
	// are written.
	EXPECT_NE(text.find("\"visibleSize\": [\n\t\t480,"), std::string::npos);
	EXPECT_NE(text.find("\"taps\": 1\n"), std::string::npos);
}

TEST_F(AutomationTest, HoldsDragsAndTheBackgroundReachTheGame) {
	// The first press is released where it began and counts; the second is moved to the corner
	// before its release and doesn't, so taps ends at 1. The three dumps then bracket a stay of
	// 120 frames in the background.
	const std::string script =
			"scene showcase\n"
			"down play\n"
			"frames 10\n"
			"up             # released inside: one tap\n"
			"down play\n"
			"move 1 1\n"
			"up             # dragged off: cancelled\n"
			"frames 60\n"
			"dump before.json\n"
			"background\n"
			"frames 120\n"
			"dump during.json\n"
			"foreground\n"
			"frames 1\n"
			"dump after.json\n";
	const auto run = runScript(script);
	ASSERT_EQ(run.status, 0) << run.errors;
	// Gives the state block of the first layer in a dump, here the showcase with its taps and
	// elapsed time.
	auto state = [this](const char *p_file) {
		return nlohmann::json::parse(read(file(p_file)))["scene"]["children"][0]["state"];
	};
	EXPECT_EQ(state("before.json")["taps"], 1);
	EXPECT_EQ(state("during.json")["elapsed"], state("before.json")["elapsed"]) << "no time passes in the background";
	EXPECT_EQ(state("after.json")["elapsed"], state("before.json")["elapsed"]) << "the first frame back has no duration";
}

TEST_F(AutomationTest, TheStoreCommandsWriteAndShowTypedKeys) {
	// One key for each type the set command is tried with; 4000.5 and 12.5 have exact binary
	// forms, so nothing is lost in rounding.
	ASSERT_EQ(runScript("set playAudio int 2\n"
						"set moneyCents double 4000.5\n"
						"set isTree1Purchased bool true\n"
						"set reputation float 12.5\n"
						"store store.json\n")
					  .status,
			0);
	const nlohmann::json store = nlohmann::json::parse(read(file("store.json")));
	EXPECT_EQ(store["playAudio"], nlohmann::json::parse(R"({"type": "int", "value": 2})"));
	EXPECT_EQ(store["moneyCents"]["type"], "double");
	EXPECT_EQ(store["moneyCents"]["value"], 4000.5);
	EXPECT_EQ(store["isTree1Purchased"]["value"], true);
	EXPECT_EQ(store["reputation"]["type"], "float");
	// The values were written to the data folder by the end of the run.
	EXPECT_NE(read(file("data/store.json")).find("playAudio"), std::string::npos);
}

TEST_F(AutomationTest, TheCommandLineAnswersAsUsersExpect) {
	auto help = runWith("--help");
	EXPECT_EQ(help.status, 0);
	// The output has to be read before the next run, which writes to the same file.
	EXPECT_NE(read(file("stdout.txt")).find("usage: zestorama"), std::string::npos);
	auto version = runWith("--version");
	EXPECT_EQ(version.status, 0);
	// Searching backwards from position 0 can match only at the very start, so this tests the
	// beginning of the output.
	EXPECT_EQ(read(file("stdout.txt")).rfind("zestorama ", 0), 0u);
	// Each of these has to be refused with the usage text: an unknown option, incomplete sizes, a
	// seed that isn't a number, and a script given on its own.
	for (const char *bad : {"--bogus", "--size 12", "--size 800x", "--seed x", "--script s.txt"}) {
		SCOPED_TRACE(bad);
		const auto run = runWith(bad);
		EXPECT_EQ(run.status, 2);
		EXPECT_NE(run.errors.find("usage: zestorama"), std::string::npos);
	}
}

} // namespace
