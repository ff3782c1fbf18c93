// The platform in a window: it refuses a display that shows nothing, holds its frame loop to the
// frame rate whatever the renderer claims, and a process that exit()s in the middle of a frame
// touches nothing that static destruction already took away.
#include "engine_fixture.h"

#include "display_connection.h"
#include "engine/application.h"
#include "engine/key_value_store.h"
#include "engine/platform.h"

#include <chrono>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using engine::testing::EngineTest;

namespace {

class PlatformTest : public EngineTest {};

// An application whose only scene runs p_eachFrame in its per-frame update.
struct OneScene : Application {
	explicit OneScene(std::function<void()> p_eachFrame) : eachFrame(std::move(p_eachFrame)) {}
	struct Ticker : Node {
		std::function<void()> *eachFrame = nullptr;
		void update(float) override { (*eachFrame)(); }
	};
	bool applicationDidFinishLaunching() override {
		RefPtr<Scene> scene = Scene::create();
		RefPtr<Ticker> ticker(new Ticker());
		ticker->eachFrame = &eachFrame;
		scene->addChild(ticker);
		ticker->scheduleUpdate();
		SceneDirector::getInstance().runWithScene(scene);
		return true;
	}
	void applicationDidEnterBackground() override {}
	void applicationWillEnterForeground() override {}
	std::function<void()> eachFrame;
};

TEST_F(PlatformTest, AWindowIsRefusedOnAVideoDriverThatShowsNothingWithOneLineOnHowToRunHeadless) {
	struct Case {
		const char *driver;
		const char *why;
		bool refused;
	};
	const Case cases[] = {{"x11", nullptr, false}, {"wayland", nullptr, false}, {"KMSDRM", nullptr, false},
			{"offscreen", nullptr, true}, {"dummy", nullptr, true}, {nullptr, "x11 not available", true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.driver ? c.driver : "none");
		const std::string problem = backend::noDisplayProblem(c.driver, c.why);
		EXPECT_EQ(problem.empty(), !c.refused) << problem;
		if (c.refused) {
			EXPECT_TRUE(problem.starts_with("no display: ")) << problem;
			EXPECT_NE(problem.find("--headless --script FILE"), std::string::npos) << problem;
			EXPECT_NE(problem.find(c.driver ? c.driver : c.why), std::string::npos) << problem;
			EXPECT_EQ(problem.find('\n'), std::string::npos);
		}
	}
}

// SDL's offscreen video driver gives a window whose GL renderer says it waits for vsync and
// returns at once: a loop that trusted it ran at thousands of frames a second on every core.
TEST_F(PlatformTest, AWindowWhoseRendererClaimsVsyncAndReturnsAtOnceRunsAtTheFrameRate) {
	// In a child, which ends without the leak check: the GL driver keeps what it allocated.
	int channel[2];
	ASSERT_EQ(::pipe(channel), 0);
	const pid_t child = ::fork();
	if (child == 0) {
		::close(channel[0]);
		::setenv("SDL_VIDEODRIVER", "offscreen", 1);
		setDebugLogging(true);
		using Clock = std::chrono::steady_clock;
		Clock::time_point firstFrame{};
		int frames = 0;
		OneScene game([&] {
			if (frames++ == 0) {
				firstFrame = Clock::now();
			} else if (Clock::now() - firstFrame >= std::chrono::seconds(1)) {
				SceneDirector::getInstance().end();
			}
		});
		PlatformOptions unseen = platformOptions();
		unseen.headless = false;
		unseen.allowUnseenWindow = true;
		std::string report;
		if (Platform::getInstance().start(unseen, game)) {
			Platform::getInstance().run();
			report = std::to_string(frames) + "\n";
		}
		for (const std::string &line : logs) {
			report += line + "\n";
		}
		ssize_t ignored = ::write(channel[1], report.data(), report.size());
		(void)ignored;
		::_exit(0);
	}
	::close(channel[1]);
	std::string report;
	char buffer[512];
	for (ssize_t got; (got = ::read(channel[0], buffer, sizeof(buffer))) > 0;) {
		report.append(buffer, size_t(got));
	}
	::close(channel[0]);
	::waitpid(child, nullptr, 0);
	const int frames = std::atoi(report.c_str());
	// 60 frames fit in the second; one more begins it, and a late wake-up may let one in early.
	EXPECT_LE(frames, 62) << report;
	EXPECT_GE(frames, 20) << report;
}

// exit() called from inside a frame (as Xlib does when the display goes away) runs the static
// destructors while the platform still holds a running game: none may touch what another already
// destroyed (the scheduler, the director).
TEST_F(PlatformTest, AProcessThatExitsInTheMiddleOfAFrameEndsWithoutTouchingDestroyedObjects) {
	const pid_t child = ::fork();
	if (child == 0) {
		OneScene game([] { std::exit(3); });
		if (!Platform::getInstance().start(platformOptions(), game)) {
			::_exit(100);
		}
		Platform::getInstance().run();
		::_exit(101);
	}
	int status = 0;
	ASSERT_EQ(::waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
	EXPECT_EQ(WEXITSTATUS(status), 3) << "the sanitizers report their findings with status 1";
}

} // namespace
