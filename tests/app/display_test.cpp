// The game in a window and its display: started where there is none (over ssh), it says so in one
// line instead of playing unseen on every core; and when the display goes away under it, it ends
// in one line with status 1, touching nothing destroyed and keeping the last save.
#include "run_game.h"
#include "support/virtual_display.h"

#include <chrono>
#include <csignal>
#include <sstream>
#include <unistd.h>
#include <sys/wait.h>
#include <thread>

using namespace zest::testing;

namespace {

class DisplayTest : public GameRunTest {
protected:
	// Lines other than --verbose's debug lines.
	static std::vector<std::string> shownLines(const std::string &p_text) {
		std::vector<std::string> lines;
		std::istringstream in(p_text);
		for (std::string line; std::getline(in, line);) {
			if (!line.starts_with("[debug]")) {
				lines.push_back(line);
			}
		}
		return lines;
	}
};

TEST_F(DisplayTest, AWindowWhereThereIsNoDisplayIsRefusedWithOneLineOnHowToRunHeadless) {
	// An empty XDG_RUNTIME_DIR keeps the Wayland library, which SDL tries on the way, from printing
	// its own line (a socket path must fit in 108 bytes, so not under the test's folder).
	std::string runtime = "/tmp/zest-runtime-XXXXXX";
	ASSERT_NE(::mkdtemp(runtime.data()), nullptr);
	// Without SDL_VIDEODRIVER, SDL picks its offscreen driver; tests run with its dummy one.
	for (const char *driver : {"-u SDL_VIDEODRIVER", "SDL_VIDEODRIVER=dummy"}) {
		SCOPED_TRACE(driver);
		const GameRun run = runWith("--data-dir data", "timeout -k 5 60 env -u DISPLAY -u WAYLAND_DISPLAY " +
				std::string(driver) + " XDG_RUNTIME_DIR=" + runtime);
		EXPECT_EQ(run.status, 1) << run.errors;
		ASSERT_EQ(shownLines(run.errors).size(), 1u) << run.errors;
		EXPECT_TRUE(run.errors.starts_with("[error] platform: no display: ")) << run.errors;
		EXPECT_NE(run.errors.find("--headless --script FILE"), std::string::npos) << run.errors;
	}
	::rmdir(runtime.c_str());
}

TEST_F(DisplayTest, ALostDisplayEndsTheGameWithOneLineAndStatusOneAndKeepsTheSave) {
	engine::testing::VirtualDisplay display;
	ASSERT_TRUE(display.available()) << "no Xvfb to run: scripts/setup installs it (Debian package xvfb)";
	const std::string save = R"({"ExistingGame": {"type": "int", "value": 1}, "day": {"type": "int", "value": 7},)"
							 R"( "gameCount": {"type": "int", "value": 1}, "playAudio": {"type": "int", "value": 2}})";
	write(file("data/store.json"), save);
	const pid_t game = startProgram({"env", "DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
			ZEST_GAME_BINARY, "--verbose", "--size", "640x480", "--data-dir", file("data").string()}, file("stderr.txt"));
	ASSERT_GT(game, 0);

	// The window is up once the renderer is chosen; a few frames later the display goes.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (read(file("stderr.txt")).find("platform: ") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	display.end();

	int status = 0;
	pid_t ended = 0;
	while ((ended = ::waitpid(game, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(30)) {
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	if (ended == 0) {
		::kill(game, SIGKILL);
		::waitpid(game, &status, 0);
		FAIL() << "the game went on without its display: " << read(file("stderr.txt"));
	}
	const std::string errors = read(file("stderr.txt"));
	ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << errors;
	EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
	const std::vector<std::string> lines = shownLines(errors);
	ASSERT_EQ(lines.size(), 1u) << errors;
	EXPECT_EQ(lines[0], "[error] platform: the connection to the display was lost; the game ends, and its last save is kept");
	EXPECT_EQ(read(file("data/store.json")), save);
}

} // namespace
