// A game killed at any moment loses at most the day being played: the real program plays day
// after day and is killed with SIGKILL at a random moment, hundreds of times; each time the save
// it leaves is whole, and a restart offers the old game and continues on the day after the last
// one that ended.
#include "game_dump.h"
#include "run_game.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zest::testing;

namespace {

class KillTest : public GameRunTest {};

// The saved game each trial starts from: day 1 with 30 days of flyers. Each day's end adds a day
// and takes a day of flyers, and the two are written by different halves of the save, so a save
// torn between them breaks day + daysOfAd1 = 31.
const char *const kStart = R"({"ExistingGame": {"type": "int", "value": 1}, "day": {"type": "int", "value": 1},
 "daysOfAd1": {"type": "int", "value": 30}, "moneyCents": {"type": "double", "value": 4000},
 "numCups": {"type": "int", "value": 500}, "numLemons": {"type": "int", "value": 500},
 "numIce": {"type": "int", "value": 500}, "numSugar": {"type": "int", "value": 500},
 "lemonadeCounter": {"type": "float", "value": 10}, "recipeLemon": {"type": "int", "value": 7},
 "recipeSugar": {"type": "int", "value": 9}, "recipeIce": {"type": "int", "value": 10},
 "currentRecipeLemon": {"type": "int", "value": 7}, "currentRecipeSugar": {"type": "int", "value": 9},
 "currentRecipeIce": {"type": "int", "value": 10}, "price": {"type": "int", "value": 25}})";

struct Trial {
	int dayInSave = 0;
	bool whole = false;
	std::string problem;
};

// The day in p_folder's save, 0 while it cannot be read.
int dayInSave(const std::filesystem::path &p_folder) {
	std::ifstream in(p_folder / "data/store.json", std::ios::binary);
	const Json saved = Json::parse(in, nullptr, false);
	return !saved.is_discarded() && saved.contains("day") ? saved["day"]["value"].get<int>() : 0;
}

// Starts the game on p_folder's script, waits until its save holds day p_day (it has ended
// p_day - 1 days), then p_delay more, and kills it. Waiting on the save rather than the clock
// spreads the kills over every day end however loaded the machine is.
void runAndKill(const std::filesystem::path &p_folder, int p_day, std::chrono::microseconds p_delay) {
	const pid_t game = startProgram({ZEST_GAME_BINARY, "--headless", "--seed", "3", "--data-dir",
			(p_folder / "data").string(), "--script", (p_folder / "play.txt").string()}, "/dev/null");
	ASSERT_GT(game, 0);
	int status = 0;
	bool ended = false;
	while (p_day > 1 && dayInSave(p_folder) < p_day) {
		if (::waitpid(game, &status, WNOHANG) == game) {
			ended = true;
			break;
		}
		std::this_thread::sleep_for(std::chrono::microseconds(300));
	}
	if (ended) {
		return;
	}
	std::this_thread::sleep_for(p_delay);
	::kill(game, SIGKILL);
	::waitpid(game, &status, 0);
}

TEST_F(KillTest, AGameKilledAtAnyMomentLeavesAWholeSaveAndContinuesTheDayAfter) {
#if defined(__SANITIZE_ADDRESS__)
	const int trials = 60;
#else
	const int trials = 200;
#endif
	std::string play = "scene game-continue\n";
	for (int day = 1; day < 30; ++day) {
		play += "wait 66\n"
				"tap continue\n";
	}
	const std::string restart = "scene menu\n"
								"tap play\n"
								"wait 0.3\n"
								"dump menu.json\n"
								"tap old\n"
								"wait 1.6\n"
								"dump game.json\n";

	// How long a day takes here, from one uninterrupted season: each kill comes a random part
	// of a day after the save of a random day.
	std::filesystem::create_directories(file("calibrate/data"));
	write(file("calibrate/data/store.json"), kStart);
	write(file("calibrate/play.txt"), play);
	const auto started = std::chrono::steady_clock::now();
	const GameRun uninterrupted = runWith("--headless --seed 3 --data-dir calibrate/data --script calibrate/play.txt");
	ASSERT_EQ(uninterrupted.status, 0) << uninterrupted.errors;
	const auto day = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started) / 29;

	std::mt19937 random(4242);
	std::vector<int> days;
	std::vector<std::chrono::microseconds> delays;
	for (int i = 0; i < trials; ++i) {
		days.push_back(std::uniform_int_distribution<int>(1, 29)(random));
		delays.emplace_back(std::uniform_int_distribution<long>(0, day.count())(random));
	}
	const int parallel = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
	auto trial = [&](int p_index) {
		Trial result;
		const std::filesystem::path folder = file("trial" + std::to_string(p_index));
		std::filesystem::remove_all(folder);
		std::filesystem::create_directories(folder / "data");
		write(folder / "data/store.json", kStart);
		write(folder / "play.txt", play);
		runAndKill(folder, days[size_t(p_index)], delays[size_t(p_index)]);

		const Json saved = Json::parse(read(folder / "data/store.json"), nullptr, false);
		if (saved.is_discarded() || !saved.contains("day") || !saved.contains("daysOfAd1")) {
			result.problem = "the save is torn, empty or lost: '" + read(folder / "data/store.json").substr(0, 200) + "'";
			return result;
		}
		result.dayInSave = saved["day"]["value"].get<int>();
		if (result.dayInSave + saved["daysOfAd1"]["value"].get<int>() != 31) {
			result.problem = "a save of two days: day " + std::to_string(result.dayInSave) + ", flyers " +
					saved["daysOfAd1"]["value"].dump();
			return result;
		}
		write(folder / "restart.txt", restart);
		const std::string command = std::string("cd '") + folder.string() + "' && '" + ZEST_GAME_BINARY +
				"' --headless --data-dir data --script restart.txt > out.txt 2> err.txt";
		if (std::system(command.c_str()) != 0) {
			result.problem = "the restart failed: " + read(folder / "err.txt");
			return result;
		}
		const Dump menu = Dump::fromFile((folder / "menu.json").string());
		const Dump game = Dump::fromFile((folder / "game.json").string());
		if (!menu.node("continuePopUp")["visible"].get<bool>()) {
			result.problem = "the menu did not offer the old game";
		} else if (game.number("day") != result.dayInSave) {
			result.problem = "continued on day " + game.state()["day"].dump();
		} else {
			result.whole = true;
		}
		return result;
	};

	// A few at a time, so that the kills land under some load as well.
	std::vector<Trial> results(static_cast<size_t>(trials));
	for (int first = 0; first < trials; first += parallel) {
		std::vector<std::future<Trial>> running;
		for (int i = first; i < std::min(trials, first + parallel); ++i) {
			running.push_back(std::async(std::launch::async, trial, i));
		}
		for (size_t k = 0; k < running.size(); ++k) {
			results[size_t(first) + k] = running[k].get();
		}
	}
	int whole = 0;
	int afterADayEnded = 0;
	for (int i = 0; i < trials; ++i) {
		const Trial &result = results[size_t(i)];
		EXPECT_TRUE(result.whole) << "trial " << i << " (killed " << delays[size_t(i)].count() << " µs after the save of day "
								  << days[size_t(i)] << "): " << result.problem;
		whole += result.whole;
		afterADayEnded += result.dayInSave > 1;
	}
	std::printf("kills: %d, whole saves continued: %d, killed after a day had ended: %d, days of %.0f ms\n", trials,
			whole, afterADayEnded, double(day.count()) / 1000);
	EXPECT_GT(afterADayEnded, trials / 2) << "the kills should spread over the day ends";
}

} // namespace
