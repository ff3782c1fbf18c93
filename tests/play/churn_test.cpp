// Going round the screens hundreds of times, with and without fades, leaves nothing behind: the
// resident memory settles, and the sanitizer build finds no leak when the process ends.
#include "game_fixture.h"

#include "scenes/credit_scene.h"
#include "scenes/hello_world.h"
#include "scenes/score_scene.h"
#include "tutorial/tutorial_scene.h"

#include <fstream>
#include <functional>
#include <unistd.h>

using namespace zest;
using namespace zest::testing;

namespace {

class ChurnTest : public GameFixture {};

long residentBytes() {
	std::ifstream statm("/proc/self/statm");
	long total = 0, resident = 0;
	statm >> total >> resident;
	return resident * sysconf(_SC_PAGESIZE);
}

TEST_F(ChurnTest, FiveHundredSceneSwitchesLeaveResidentMemoryWhereItWas) {
	const std::function<engine::RefPtr<engine::Scene>()> screens[] = {
			[] { return HelloWorld::createScene(); }, [] { return GameScene::createScene(true); },
			[] { return TutorialScene::createScene(); }, [] { return ScoreScene::createScene(); },
			[] { return CreditScene::createScene(); }, [] { return GameScene::createScene(false); }};
	director().runWithScene(HelloWorld::createScene());
	auto switchTo = [&](int p_index) {
		engine::RefPtr<engine::Scene> next = screens[p_index % 6]();
		if (p_index % 2 == 0) {
			director().replaceScene(next, 0.5f); // through a fade
			frames(35);
		} else {
			director().replaceSceneNow(next);
			frames(5);
		}
	};
	for (int i = 0; i < 60; ++i) {
		switchTo(i); // every cache filled, every picture and font loaded
	}
	const long before = residentBytes();
	for (int i = 60; i < 560; ++i) {
		switchTo(i);
	}
	const long grown = residentBytes() - before;
	ASSERT_TRUE(runningGame()) << "the last switch, to a new game, took place";
	EXPECT_TRUE(newGame);
	std::printf("churn: resident memory %.2f MB before, grown by %.3f MB over 500 switches\n", double(before) / 1e6,
			double(grown) / 1e6);
#if !defined(__SANITIZE_ADDRESS__)
	// (The sanitizer keeps freed memory in quarantine, so only its leak check counts there.)
	EXPECT_LE(grown, 2 * 1024 * 1024);
#endif
}

} // namespace
