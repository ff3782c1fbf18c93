// A saved season that a hand, a bug or a hostile file changed: every stored key in turn is given
// each kind of value play never writes. Each is loaded as play could have left it, a day is played
// on it and saved, and the season still sells once it has stock; the high scores stay whole.
#include "game_dump.h"
#include "run_game.h"

#include <cmath>
#include <future>
#include <map>
#include <thread>

using namespace zest::testing;

namespace {

class HostileStoreTest : public GameRunTest {};

// The stocked game of day 10 that every case starts from, key by key, as play saves it.
struct StoredKey {
	const char *name;
	const char *type;
	const char *value;
};
std::vector<StoredKey> stockedSave() {
	std::vector<StoredKey> keys = {{"moneyCents", "double", "5000"}, {"numLemons", "int", "200"},
			{"numIce", "int", "200"}, {"numSugar", "int", "200"}, {"numCups", "int", "200"}, {"temperature", "int", "80"},
			{"recipeLemon", "int", "7"}, {"recipeSugar", "int", "9"}, {"recipeIce", "int", "10"},
			{"currentRecipeLemon", "int", "7"}, {"currentRecipeIce", "int", "10"}, {"currentRecipeSugar", "int", "9"},
			{"price", "int", "25"}, {"day", "int", "10"}, {"isTree1Purchased", "bool", "true"},
			{"isTree2Purchased", "bool", "false"}, {"isTree3Purchased", "bool", "false"},
			{"numberOfIceHitsLeft", "int", "5"}, {"daysOfAd1", "int", "3"}, {"daysOfAd2", "int", "0"},
			{"daysOfAd3", "int", "0"}, {"reputation", "int", "100"}, {"lemonadeCounter", "float", "10"},
			{"ExistingGame", "int", "1"}, {"gameCount", "int", "1"}, {"playAudio", "int", "2"},
			{"HIGHSCORE1", "int", "300000"}, {"HIGHSCORE2", "int", "200000"}, {"HIGHSCORE3", "int", "100000"}};
	static const std::vector<std::string> lemons = [] {
		std::vector<std::string> names;
		for (int tree = 1; tree <= 3; ++tree) {
			for (int lemon = 1; lemon <= 5; ++lemon) {
				names.push_back("lemon" + std::to_string(lemon) + "T" + std::to_string(tree));
			}
		}
		return names;
	}();
	for (const std::string &lemon : lemons) {
		keys.push_back({lemon.c_str(), "bool", "true"});
	}
	return keys;
}

// What play can leave in each saved member, both ends included; every one is a whole number.
const std::map<std::string, std::pair<double, double>> kPlayable = {{"moneyCents", {0, INT_MAX}},
		{"numLemons", {0, INT_MAX}}, {"numIce", {0, INT_MAX}}, {"numSugar", {0, INT_MAX}}, {"numCups", {0, INT_MAX}},
		{"temperature", {45, 104}}, {"recipeLemon", {1, 20}}, {"recipeSugar", {1, 20}}, {"recipeIce", {1, 30}},
		{"currentRecipeLemon", {0, 20}}, {"currentRecipeIce", {0, 30}}, {"currentRecipeSugar", {0, 20}},
		{"price", {0, 10000}}, {"day", {1, 30}}, {"numberOfIceHitsLeft", {0, INT_MAX}}, {"daysOfAd1", {0, INT_MAX}},
		{"daysOfAd2", {0, INT_MAX}}, {"daysOfAd3", {0, INT_MAX}}, {"reputation", {0, 1000}},
		{"lemonadeCounter", {0, 10}}};

// "" when p_value is a number play could leave in p_member, else what is wrong.
std::string playable(const std::string &p_member, const Json &p_value) {
	const auto &[low, high] = kPlayable.at(p_member);
	if (!p_value.is_number()) {
		return p_member + " is " + p_value.dump() + "; ";
	}
	const double number = p_value.get<double>();
	if (number < low || number > high || std::floor(number) != number) {
		return p_member + " is " + p_value.dump() + "; ";
	}
	return {};
}

// The kinds of value play never writes; each as the store file would hold it for a key of p_type.
struct Hostile {
	const char *name;
	std::function<std::string(const std::string &p_type)> entry;
	bool refused; // the store cannot read such a file: it is moved aside and the store starts empty
};
std::string number(const std::string &p_type, const std::string &p_value) {
	// An int or bool key cannot hold a non-finite or fractional number; the store lets a key
	// change type, so the file has it as a double, as a hand-edited file would.
	const bool real = p_type == "float" || p_type == "double";
	return R"({"type": ")" + (real ? p_type : std::string("double")) + R"(", "value": )" + p_value + "}";
}
const Hostile kHostile[] = {
	{"NaN", [](const std::string &p_type) { return number(p_type, "\"nan\""); }, false},
	{"+inf", [](const std::string &p_type) { return number(p_type, "\"inf\""); }, false},
	{"-inf", [](const std::string &p_type) { return number(p_type, "\"-inf\""); }, false},
	{"+1e30", [](const std::string &p_type) { return number(p_type, "1e30"); }, false},
	{"-1e30", [](const std::string &p_type) { return number(p_type, "-1e30"); }, false},
	{"INT_MIN",
			[](const std::string &p_type) {
				return R"({"type": ")" + (p_type == "bool" ? std::string("int") : p_type) + R"(", "value": -2147483648})";
			},
			false},
	{"INT_MAX",
			[](const std::string &p_type) {
				return R"({"type": ")" + (p_type == "bool" ? std::string("int") : p_type) + R"(", "value": 2147483647})";
			},
			false},
	{"a string", [](const std::string &p_type) { return R"({"type": ")" + p_type + R"(", "value": "lots"})"; }, true},
	{"an object", [](const std::string &p_type) { return R"({"type": ")" + p_type + R"(", "value": {"a": 1}})"; }, true},
};

// Load the season, play a day on it; then stock up (a full jar, cups and what the next jar takes)
// and play another; then end the season and look at the high scores.
const char *const kScript = "scene game-continue\n"
							"frames 1\n"
							"dump loaded.json\n"
							"wait 66\n"
							"store day1.json\n"
							"set numCups int 200\n"
							"set numLemons int 200\n"
							"set numIce int 200\n"
							"set numSugar int 200\n"
							"set recipeLemon int 7\n"
							"set recipeSugar int 9\n"
							"set recipeIce int 10\n"
							"set price int 25\n"
							"set lemonadeCounter float 10\n"
							"set currentRecipeLemon int 7\n"
							"set currentRecipeIce int 10\n"
							"set currentRecipeSugar int 9\n"
							"scene game-continue\n"
							"wait 50\n"
							"dump selling.json\n"
							"wait 16\n"
							"scene end\n"
							"frames 1\n"
							"store final.json\n"
							"scene scores\n"
							"frames 1\n"
							"dump scores.json\n";

TEST_F(HostileStoreTest, EveryStoredKeyGivenAValuePlayNeverWritesLoadsAsPlayCouldHaveLeftItAndTheSeasonSells) {
	const std::vector<StoredKey> save = stockedSave();
	struct Row {
		std::string name;
		std::string file;
		bool refused;
	};
	std::vector<Row> rows;
	for (const StoredKey &key : save) {
		for (const Hostile &hostile : kHostile) {
			std::string text = "{";
			for (const StoredKey &other : save) {
				text += std::string(text.size() > 1 ? ",\n" : "") + "\"" + other.name + "\": ";
				text += &other == &key ? hostile.entry(key.type)
									   : R"({"type": ")" + std::string(other.type) + R"(", "value": )" + other.value + "}";
			}
			rows.push_back({std::string(key.name) + " = " + hostile.name, text + "}\n", hostile.refused});
		}
	}

	auto runRow = [&](size_t p_index) -> std::string {
		const Row &row = rows[p_index];
		const std::filesystem::path folder = file("row" + std::to_string(p_index));
		std::filesystem::create_directories(folder / "data");
		write(folder / "data/store.json", row.file);
		write(folder / "script.txt", kScript);
		const std::string command = "cd '" + folder.string() + "' && '" + ZEST_GAME_BINARY +
				"' --headless --seed 5 --data-dir data --script script.txt > out.txt 2> err.txt";
		if (const int status = std::system(command.c_str()); status != 0) {
			return "the run failed (status " + std::to_string(status) + "): " + read(folder / "err.txt").substr(0, 600);
		}
		std::string problems;
		const Dump loaded = Dump::fromFile((folder / "loaded.json").string());
		for (const auto &[member, limits] : kPlayable) {
			problems += playable(member, loaded.state()[member]);
		}
		// The day's save holds only what play makes (a season that ended saves only its money).
		const Json day1 = Json::parse(read(folder / "day1.json"));
		const bool seasonGoesOn = day1.value("ExistingGame", Json::object()).value("value", Json(0)) == 1;
		for (const auto &[member, limits] : kPlayable) {
			if (seasonGoesOn || member == "moneyCents") {
				problems += playable(member, day1.value(member, Json::object()).value("value", Json()));
			}
		}
		if (Dump::fromFile((folder / "selling.json").string()).number("numCups") >= 200) {
			problems += "nothing sold on the stocked day; ";
		}
		const Json final = Json::parse(read(folder / "final.json"));
		for (const char *place : {"HIGHSCORE1", "HIGHSCORE2", "HIGHSCORE3"}) {
			// A result below 0 never enters; one stored below 0 may stay where no result reached.
			const Json score = final.value(place, Json::object()).value("value", Json(0));
			if ((!score.is_number() || score.get<double>() < 0) && !row.name.starts_with(place)) {
				problems += std::string(place) + " is " + score.dump() + "; ";
			}
		}
		const Dump scores = Dump::fromFile((folder / "scores.json").string());
		for (const char *line : {"scoreLabel1", "scoreLabel2", "scoreLabel3"}) {
			const std::string text = scores.node(line)["text"];
			if (text.find("-$") != std::string::npos) {
				problems += std::string("the high scores show ") + text + "; ";
			}
		}
		bool keptAside = false;
		for (const auto &entry : std::filesystem::directory_iterator(folder / "data")) {
			keptAside = keptAside || (entry.path().filename().string().starts_with("store.json.bad-") &&
											 read(entry.path()) == row.file);
		}
		if (keptAside != row.refused) {
			problems += row.refused ? "the unreadable file was not kept aside; " : "a readable file was moved aside; ";
		}
		return problems;
	};

	const size_t parallel = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
	std::vector<std::string> problems(rows.size());
	for (size_t first = 0; first < rows.size(); first += parallel) {
		std::vector<std::future<std::string>> running;
		for (size_t i = first; i < std::min(rows.size(), first + parallel); ++i) {
			running.push_back(std::async(std::launch::async, [&, i]() -> std::string {
				try {
					return runRow(i);
				} catch (const std::exception &failure) {
					return std::string("its files could not be read: ") + failure.what();
				}
			}));
		}
		for (size_t k = 0; k < running.size(); ++k) {
			problems[first + k] = running[k].get();
		}
	}
	for (size_t i = 0; i < rows.size(); ++i) {
		EXPECT_EQ(problems[i], "") << rows[i].name;
	}
	std::printf("hostile stores: %zu keys x %zu kinds = %zu seasons played\n", save.size(), std::size(kHostile), rows.size());
}

} // namespace
