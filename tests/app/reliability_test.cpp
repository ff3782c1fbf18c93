// The program under hostile conditions: outputs that cannot be written, scripts that are no
// files, hostile words, a second game on a data folder in use, closed standard streams, too
// little memory, too few threads, a wrong asset folder and broken figure files.
#include "game_dump.h"
#include "run_game.h"
#include "support/file_size_limit.h"

#include <map>
#include <unistd.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

using engine::testing::FileSizeLimit;
using zest::testing::GameRun;
using zest::testing::GameRunTest;
using zest::testing::Dump;
using zest::testing::Json;

namespace {

class ReliabilityTest : public GameRunTest {};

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
		write(file("script.txt"), std::string("scene showcase\n"
											  "frames 2\n") + c.command + "\n"
				"frames 1\n");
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
	const auto late = runScript("store early.json\n"
								"frames 1\n"
								"jump\n");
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
	const auto second = runScript("set day int 9\n"
								  "frames 2\n"
								  "background\n");
	EXPECT_EQ(second.status, 1);
	EXPECT_EQ(lineCount(second.errors), 1u) << second.errors;
	EXPECT_NE(second.errors.find("in use by another game"), std::string::npos) << second.errors;
	EXPECT_EQ(listing(), before);
	::close(lock);

	const auto after = runScript("frames 1\n"
								 "store now.json\n");
	EXPECT_EQ(after.status, 0) << after.errors;
	EXPECT_NE(read(file("now.json")).find("\"day\""), std::string::npos);
	EXPECT_FALSE(std::filesystem::exists(file("data/store.json.tmp.left00"))) << "the next game cleans up";
}

// Started with standard streams closed, the next files opened take their numbers: the store's
// lock became standard error, and every log line went into it.
TEST_F(ReliabilityTest, StandardStreamsClosedAtStartAreNeverWrittenIntoTheGamesFiles) {
	write(file("script.txt"), "scene game-new\n"
							  "wait 66\n"
							  "store saved.json\n"
							  "tap nothing-here\n");
	for (const char *closed : {"0<&- 1>&- 2>&-", "2>&-", "1>&- 2>&-"}) {
		SCOPED_TRACE(closed);
		std::filesystem::remove_all(file("data"));
		const std::string command = "cd '" + folder.string() + "' && sh -c \"exec '" + ZEST_GAME_BINARY +
				"' --verbose --headless --seed 3 --data-dir data --script script.txt " + closed + "\"";
		const int raw = std::system(command.c_str());
		// The script's last line names no node: status 2, and its line goes nowhere.
		EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
		EXPECT_EQ(read(file("data/store.lock")), "") << "log lines went into the lock file";
		const Json saved = Json::parse(read(file("data/store.json")), nullptr, false);
		EXPECT_FALSE(saved.is_discarded()) << read(file("data/store.json")).substr(0, 300);
		EXPECT_EQ(saved.value("day", Json::object()).value("value", 0), 2);
		EXPECT_FALSE(Json::parse(read(file("saved.json")), nullptr, false).is_discarded());
	}
}

// Too little memory at start, at every size from too little to run at all to enough: the game
// plays, or ends with one line and status 1, never with "terminate called" and an abort.
TEST_F(ReliabilityTest, TooLittleMemoryEndsTheGameWithOneLineOrLetsItPlay) {
#if defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit in a limited address space";
#endif
	write(file("script.txt"), "scene game-new\n"
							  "wait 5\n");
	std::map<int, int> endings;
	int ranOutCleanly = 0;
	for (int megabytes = 30; megabytes <= 300; megabytes += 10) {
		SCOPED_TRACE(megabytes);
		std::filesystem::remove_all(file("data"));
		const GameRun run = runWith("--headless --seed 1 --data-dir data --script script.txt",
				"ulimit -v " + std::to_string(megabytes * 1024) + " &&");
		++endings[run.status];
		// Too little for the program and its libraries to be loaded at all: not the game's to say.
		if (run.status == 127) {
			continue;
		}
		EXPECT_TRUE(run.status == 0 || run.status == 1) << run.errors.substr(0, 400);
		EXPECT_EQ(run.errors.find("terminate called"), std::string::npos) << run.errors.substr(0, 400);
		if (run.status == 1) {
			const size_t last = run.errors.rfind('\n', run.errors.size() - 2);
			const std::string line = run.errors.substr(last == std::string::npos ? 0 : last + 1);
			EXPECT_EQ(line, "[error] main: cannot go on: out of memory; the game ends, and its last save is kept\n");
			++ranOutCleanly;
		}
	}
	std::string seen;
	for (const auto &[status, count] : endings) {
		seen += " status " + std::to_string(status) + ": " + std::to_string(count);
	}
	std::printf("memory limits from 30 to 300 MB:%s\n", seen.c_str());
	EXPECT_GT(ranOutCleanly, 0) << "no limit ran the game out of memory; the sweep says nothing";
	EXPECT_GT(endings[0], 0) << "no limit let the game play";
}

// A process limit (a container's, or ulimit -u) that leaves no room for threads: the pictures
// are decoded on the main thread, and the game plays.
TEST_F(ReliabilityTest, AProcessLimitThatAllowsNoThreadLetsTheGameStartAndPlay) {
	if (::geteuid() != 0) {
		GTEST_SKIP() << "the process limit binds only another user; only root can run the game as one here";
	}
	letOtherUsersRunTheGame();
	write(file("script.txt"), "frames 200\n"
							  "scene game-new\n"
							  "wait 20\n"
							  "dump game.json\n");
	ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
	ASSERT_EQ(::chown(file("data").c_str(), 65534, 65534), 0);
	// LeakSanitizer needs a thread of its own at exit.
	const char *sanitizer = std::getenv("ASAN_OPTIONS");
	const GameRun run = runWith("--headless --seed 1 --data-dir data --script script.txt",
			"ASAN_OPTIONS='" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0' prlimit --nproc=1:1 "
			"setpriv --reuid=nobody --regid=nogroup --clear-groups");
	EXPECT_EQ(run.status, 0) << run.errors.substr(0, 600);
	EXPECT_EQ(run.errors, "");
	EXPECT_EQ(Dump::fromFile(file("game.json").string()).screen()["type"], "GameScene");
}

TEST_F(ReliabilityTest, AnAssetFolderThatIsNotTheGamesStopsTheStartWithOneLine) {
	write(file("not-a-folder"), "x");
	std::filesystem::create_directories(file("half/fonts"));
	std::filesystem::create_directories(file("half/Medium"));
	struct Case {
		std::string assets;
		const char *what;
	};
	const Case cases[] = {{"/", "has no Medium, Small, Large, fonts or Audio folder"},
			{file("not-a-folder").string(), "is not a folder"}, {file("missing").string(), "does not exist"},
			{file("half").string(), "has no Small, Large or Audio folder"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.assets);
		std::filesystem::remove_all(file("data"));
		const GameRun run = runScript("scene menu\n", "--assets '" + c.assets + "'");
		EXPECT_EQ(run.status, 1);
		EXPECT_EQ(run.errors, "[error] launcher: the asset folder \"" + c.assets + "\" " + c.what +
				"; give --assets the game's asset folder\n");
		EXPECT_FALSE(std::filesystem::exists(file("data"))) << "nothing is touched before the assets are found";
	}
}

// One figure file missing and the other damaged: a day of customers says so once for each file
// and each animation asked of it, not twice for every customer.
TEST_F(ReliabilityTest, BrokenFigureFilesAreSaidOnceEachOverADayOfCustomers) {
	const std::filesystem::path built = std::filesystem::path(ZEST_GAME_BINARY).parent_path().parent_path() / "assets";
	ASSERT_TRUE(std::filesystem::is_directory(built / "fonts")) << built;
	// The built assets, each file linked, but for the two figures.
	for (const char *folderName : {"Large", "Medium", "Small", "fonts", "Audio"}) {
		std::filesystem::create_directories(file("assets") / folderName);
		for (const auto &entry : std::filesystem::directory_iterator(built / folderName)) {
			const std::filesystem::path copy = file("assets") / folderName / entry.path().filename();
			if (copy.filename() == "NodeRight.csb") {
				write(copy, "{\"format\": ");
			} else if (copy.filename() != "NodeLeft.csb") {
				std::filesystem::create_symlink(std::filesystem::canonical(entry.path()), copy);
			}
		}
	}
	const GameRun run = runScript(
			"set numCups int 100\n"
			"set lemonadeCounter float 10\n"
			"set currentRecipeLemon int 7\n"
			"set price int 5\n"
			"scene game-continue\n"
			"wait 66\n",
			"--seed 4 --assets assets");
	EXPECT_EQ(run.status, 0) << run.errors.substr(0, 600);
	std::istringstream in(run.errors);
	std::map<std::string, int> lines;
	for (std::string line; std::getline(in, line);) {
		++lines[line];
	}
	for (const auto &[line, count] : lines) {
		EXPECT_EQ(count, 1) << line;
	}
	EXPECT_EQ(lines.count("[warning] figures: figure 'NodeLeft.csb' refused: not found in the search paths; showing an empty figure"), 1u);
	EXPECT_EQ(lines.count("[warning] timeline: figure 'NodeRight.csb' has no animation 'Cup'; it goes on as it was"), 1u)
			<< "a customer bought";
	EXPECT_LE(lines.size(), 6u) << "two files, two animations each";
}

} // namespace
