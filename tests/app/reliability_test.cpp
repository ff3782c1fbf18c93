// The program under hostile conditions: outputs that cannot be written, scripts that are no
// files, hostile words, and a second game on a data folder in use.
#include "run_game.h"
#include "support/file_size_limit.h"

#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

using engine::testing::FileSizeLimit;
using zest::testing::GameRun;
using zest::testing::GameRunTest;

namespace {

class ReliabilityTest : public GameRunTest {
protected:
	static size_t lineCount(const std::string &p_text) {
		size_t lines = 0;
		for (char c : p_text) {
			lines += c == '\n' ? 1 : 0;
		}
		return lines;
	}
};

TEST_F(ReliabilityTest, AnOutputThatCannotBeWrittenEndsTheRunWithStatusTwoNamingTheLine) {
	struct Case {
		const char *what;
		const char *command;
		const char *message;
		const char *reason;
		bool diskFillsUp;
	};
	const Case cases[] = {
		{"screenshot on a full device", "screenshot /dev/full", "script.txt:3: cannot write the screenshot '/dev/full'",
				"No space left on device", false},
		{"dump on a full device", "dump /dev/full", "script.txt:3: cannot write '/dev/full'", "No space left on device", false},
		{"store on a full device", "store /dev/full", "script.txt:3: cannot write '/dev/full'", "No space left on device", false},
		{"screenshot on a disk that fills up", "screenshot shot.png", "script.txt:3: cannot write the screenshot 'shot.png'",
				"File too large", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		write(file("script.txt"), std::string("scene showcase\nframes 2\n") + c.command + "\nframes 1\n");
		GameRun run;
		{
			// The screenshot of this size is far larger; the game's other files are smaller.
			std::optional<FileSizeLimit> limit;
			if (c.diskFillsUp) {
				limit.emplace(16 * 1024);
			}
			run = runScript(read(file("script.txt")), "--size 960x640");
		}
		EXPECT_EQ(run.status, 2) << run.errors;
		EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
		EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
		EXPECT_EQ(lineCount(run.errors), 1u) << run.errors;
		if (c.diskFillsUp) {
			EXPECT_FALSE(std::filesystem::exists(file("shot.png"))) << "a truncated picture was left";
		}
	}
}

TEST_F(ReliabilityTest, AScriptThatIsNoFileAndHostileWordsGiveOneShortLine) {
	std::filesystem::create_directories(file("folder"));
	const auto folder = runWith("--headless --data-dir data --script folder");
	EXPECT_EQ(folder.status, 2);
	EXPECT_NE(folder.errors.find("folder: cannot read the script (a directory)"), std::string::npos) << folder.errors;

	const std::string longWord(5000, 'x');
	for (const std::string &line : {"tap " + longWord, longWord, "scene " + longWord}) {
		const auto run = runScript("scene showcase\n" + line + "\n");
		EXPECT_EQ(run.status, 2);
		EXPECT_EQ(lineCount(run.errors), 1u);
		EXPECT_LT(run.errors.size(), 400u) << run.errors.substr(0, 500);
		EXPECT_NE(run.errors.find("'" + std::string(80, 'x') + "\xE2\x80\xA6'"), std::string::npos) << run.errors.substr(0, 300);
	}

	// A script is read whole before it runs: a bad last line stops it before the first runs.
	const auto late = runScript("store early.json\nframes 1\njump\n");
	EXPECT_EQ(late.status, 2);
	EXPECT_NE(late.errors.find("script.txt:3: unknown command 'jump'"), std::string::npos) << late.errors;
	EXPECT_FALSE(std::filesystem::exists(file("early.json")));
}

TEST_F(ReliabilityTest, ASecondGameOnADataFolderInUseSaysSoAndTouchesNothing) {
	ASSERT_EQ(runScript("set day int 4\n").status, 0);
	const std::string saved = read(file("data/store.json"));
	ASSERT_FALSE(saved.empty());
	write(file("data/store.json.tmp.left00"), "{");
	auto listing = [&] {
		std::string names;
		for (const auto &entry : std::filesystem::directory_iterator(file("data"))) {
			names += entry.path().filename().string() + "=" + read(entry.path()) + "\n";
		}
		return names;
	};
	const std::string before = listing();

	// The first game holds the lock for as long as it runs; this test holds it in its place.
	const int lock = ::open(file("data/store.lock").c_str(), O_RDWR | O_CLOEXEC);
	ASSERT_GE(lock, 0);
	ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
	const auto second = runScript("set day int 9\nframes 2\nbackground\n");
	EXPECT_EQ(second.status, 1);
	EXPECT_EQ(lineCount(second.errors), 1u) << second.errors;
	EXPECT_NE(second.errors.find("in use by another game"), std::string::npos) << second.errors;
	EXPECT_EQ(listing(), before);
	::close(lock);

	const auto after = runScript("frames 1\nstore now.json\n");
	EXPECT_EQ(after.status, 0) << after.errors;
	EXPECT_NE(read(file("now.json")).find("\"day\""), std::string::npos);
	EXPECT_FALSE(std::filesystem::exists(file("data/store.json.tmp.left00"))) << "the next game cleans up";
}

} // namespace
