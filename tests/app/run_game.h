// Runs the real game program headless from a test: writes a script, runs
// `zestorama --headless --script ...` with a private data folder, and hands back the exit
// status, what it printed to standard error, and the files the script wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace zest::testing {

struct GameRun {
	int status = -1;
	std::string errors;
};

// Starts p_words (a program, found on PATH, and its arguments) without waiting for it, its
// standard error written to p_errors; the process id, or -1.
inline pid_t startProgram(std::vector<std::string> p_words, const std::filesystem::path &p_errors) {
	std::vector<char *> argv;
	for (std::string &word : p_words) {
		argv.push_back(word.data());
	}
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 2, p_errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	pid_t started = -1;
	if (posix_spawnp(&started, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
		started = -1;
	}
	posix_spawn_file_actions_destroy(&actions);
	return started;
}

// True when a user other than the owner may pass through every folder down to p_path.
inline bool othersCanReach(const std::filesystem::path &p_path) {
	for (std::filesystem::path at = std::filesystem::absolute(p_path); ; at = at.parent_path()) {
		struct stat status {};
		if (::stat(at.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
			return false;
		}
		if (at == at.root_path()) {
			return true;
		}
	}
}

class GameRunTest : public ::testing::Test {
protected:
	void SetUp() override {
		const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
		folder = std::filesystem::path(ZEST_TEST_WORK_ROOT) / (std::string(info->test_suite_name()) + "." + info->name());
		std::filesystem::remove_all(folder);
		std::filesystem::create_directories(folder / "data");
	}

	void TearDown() override {
		if (!copyForOthers.empty()) {
			std::error_code ignored;
			std::filesystem::remove_all(copyForOthers, ignored);
		}
	}

	// A test that runs the game as another user calls this first. A build tree that user cannot
	// pass through (a clone under /root) would stop it before it starts, so the test's folder and a
	// copy of the game laid out as installed (bin/, share/zestorama) move to the temporary folder.
	void letOtherUsersRunTheGame() {
		if (othersCanReach(binary) && othersCanReach(ZEST_BUILD_ASSETS) && othersCanReach(folder)) {
			return;
		}
		std::string name = (std::filesystem::temp_directory_path() / "zestorama-test-XXXXXX").string();
		ASSERT_NE(::mkdtemp(name.data()), nullptr) << "cannot make a folder under " << std::filesystem::temp_directory_path();
		copyForOthers = name;
		std::filesystem::permissions(copyForOthers, std::filesystem::perms(0755));
		ASSERT_TRUE(othersCanReach(copyForOthers)) << "other users cannot reach " << copyForOthers
				<< ": give TMPDIR a folder they can pass through";
		std::filesystem::create_directories(copyForOthers / "bin");
		std::filesystem::create_directories(copyForOthers / "share");
		std::filesystem::copy_file(binary, copyForOthers / "bin" / "zestorama");
		std::filesystem::copy(ZEST_BUILD_ASSETS, copyForOthers / "share" / "zestorama", std::filesystem::copy_options::recursive);
		binary = copyForOthers / "bin" / "zestorama";
		folder = copyForOthers / "run";
		std::filesystem::create_directories(folder / "data");
	}

	std::filesystem::path file(const std::string &p_name) const { return folder / p_name; }

	static size_t lineCount(const std::string &p_text) { return size_t(std::count(p_text.begin(), p_text.end(), '\n')); }

	static std::string read(const std::filesystem::path &p_path) {
		std::ifstream in(p_path, std::ios::binary);
		std::ostringstream text;
		text << in.rdbuf();
		return text.str();
	}

	static void write(const std::filesystem::path &p_path, const std::string &p_text) {
		std::ofstream(p_path, std::ios::binary) << p_text;
	}

	// Runs the game with p_arguments (already quoted as needed) and collects its result. p_prefix
	// comes first on the command line: settings of the environment, or a command to run it under.
	GameRun runWith(const std::string &p_arguments, const std::string &p_prefix = {}) const {
		const std::filesystem::path errors = folder / "stderr.txt";
		const std::string command = std::string("cd '") + folder.string() + "' && " + p_prefix + " '" + binary.string() +
				"' " + p_arguments + " > '" + (folder / "stdout.txt").string() + "' 2> '" + errors.string() + "'";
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
	std::filesystem::path binary = ZEST_GAME_BINARY;

private:
	std::filesystem::path copyForOthers;
};

} // namespace zest::testing
