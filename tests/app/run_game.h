// Runs the real game program headless from a test: writes a script, runs
// `zestorama --headless --script ...` with a private data folder, and hands back the exit
// status, what it printed to standard error, and the files the script wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace zest::testing {

struct GameRun {
	int status = -1;
	std::string errors;
};

class GameRunTest : public ::testing::Test {
protected:
	void SetUp() override {
		const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
		folder = std::filesystem::path(ZEST_TEST_WORK_ROOT) / (std::string(info->test_suite_name()) + "." + info->name());
		std::filesystem::remove_all(folder);
		std::filesystem::create_directories(folder / "data");
	}

	std::filesystem::path file(const std::string &p_name) const { return folder / p_name; }

	static std::string read(const std::filesystem::path &p_path) {
		std::ifstream in(p_path, std::ios::binary);
		std::ostringstream text;
		text << in.rdbuf();
		return text.str();
	}

	static void write(const std::filesystem::path &p_path, const std::string &p_text) {
		std::ofstream(p_path, std::ios::binary) << p_text;
	}

	// Runs the game with p_arguments (already quoted as needed) and collects its result.
	GameRun runWith(const std::string &p_arguments) const {
		const std::filesystem::path errors = folder / "stderr.txt";
		const std::string command = std::string("cd '") + folder.string() + "' && '" + ZEST_GAME_BINARY + "' " + p_arguments +
				" > '" + (folder / "stdout.txt").string() + "' 2> '" + errors.string() + "'";
		const int raw = std::system(command.c_str());
		GameRun run;
		run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
		run.errors = read(errors);
		return run;
	}

	// Runs p_script headless with the given extra options, in this test's folder.
	GameRun runScript(const std::string &p_script, const std::string &p_options = "--seed 1") const {
		write(folder / "script.txt", p_script);
		return runWith("--headless " + p_options + " --data-dir data --script script.txt");
	}

	std::filesystem::path folder;
};

} // namespace zest::testing
