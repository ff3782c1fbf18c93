#include "engine_fixture.h"

#include "engine/action.h"
#include "engine/key_value_store.h"

#include <fstream>
#include <iterator>

using namespace engine;
using engine::testing::EngineTest;
using engine::testing::kFrame;

namespace {

class DirectorTest : public EngineTest {};

struct CountingScene : Scene {
	static inline int alive = 0;
	int updates = 0;
	CountingScene() { ++alive; scheduleUpdate(); }
	~CountingScene() override { --alive; }
	void update(float) override { ++updates; }
};

TEST_F(DirectorTest, AFadeStepsBothScenesAndReleasesTheOldOneWhenItEnds) {
	RefPtr<CountingScene> first(new CountingScene());
	RefPtr<CountingScene> second(new CountingScene());
	director().runWithScene(first);
	frames(1);
	director().replaceScene(second, 1.0f);
	CountingScene *oldScene = first.get();
	first.reset();
	frames(30);
	EXPECT_TRUE(director().isTransitionRunning());
	EXPECT_NE(director().getRunningScene(), second.get()) << "during a fade the running scene is the fade";
	EXPECT_EQ(director().getRunningScene()->getChildByTag(1), nullptr);
	EXPECT_EQ(oldScene->updates, 31);
	EXPECT_EQ(second->updates, 30);
	frames(30);
	EXPECT_FALSE(director().isTransitionRunning());
	EXPECT_EQ(director().getRunningScene(), second.get());
	EXPECT_EQ(CountingScene::alive, 1);
	frames(1);
	EXPECT_EQ(second->updates, 61);
}

TEST_F(DirectorTest, ALaterRequestDuringAFadeWins) {
	RefPtr<Scene> first = runNewScene();
	RefPtr<Scene> second = Scene::create();
	RefPtr<Scene> third = Scene::create();
	director().replaceScene(second, 1.0f);
	frames(10);
	director().replaceScene(third, 1.0f);
	frames(200);
	EXPECT_EQ(director().getRunningScene(), third.get());
	EXPECT_FALSE(second->isRunning());
	EXPECT_FALSE(first->isRunning());
	EXPECT_EQ(second->referenceCount(), 1u) << "only the test still holds the dropped scene";
}

TEST_F(DirectorTest, TwoRequestsInOneFrameKeepTheLater) {
	runNewScene();
	RefPtr<Scene> second = Scene::create();
	RefPtr<Scene> third = Scene::create();
	director().replaceScene(second, 0);
	director().replaceScene(third, 0);
	frames(1);
	EXPECT_EQ(director().getRunningScene(), third.get());
	EXPECT_FALSE(second->isRunning());
}

TEST_F(DirectorTest, StoppingTheLoopFreezesTimeAndTheNextFrameAfterRestartHasNoDuration) {
	RefPtr<Scene> scene = runNewScene();
	RefPtr<Node> node = Node::create();
	scene->addChild(node);
	node->runAction(MoveBy::create(1.0, {60, 0}));
	frames(6);
	director().stopAnimation();
	frames(100);
	EXPECT_NEAR(node->getPositionX(), 6, 1e-3);
	director().startAnimation();
	director().runFrame(0.2f, nullptr);
	EXPECT_NEAR(node->getPositionX(), 6, 1e-3);
	EXPECT_EQ(director().getLastDelta(), 0.0f);
	director().runFrame(5.0f, nullptr);
	EXPECT_FLOAT_EQ(director().getLastDelta(), 0.25f) << "long frames are capped";
}

TEST_F(DirectorTest, AStoreWriteIsOnDiskWhenItsFrameEnds) {
	const std::filesystem::path folder = std::filesystem::path(ZEST_TEST_ASSET_ROOT) / "director-store";
	std::filesystem::remove_all(folder);
	KeyValueStore &store = KeyValueStore::getInstance();
	store.open(folder);
	runNewScene();
	store.setInteger("playAudio", 2);
	EXPECT_FALSE(std::filesystem::exists(store.filePath()));
	frames(1);
	std::ifstream file(store.filePath());
	const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	EXPECT_NE(text.find("\"playAudio\""), std::string::npos);
	EXPECT_FALSE(store.hasUnsavedChanges());
	store.clear();
	store.flush();
}

TEST_F(DirectorTest, ASaveOfSeveralFlushesInAFrameReachesTheDiskOnceWhenTheFrameEnds) {
	const std::filesystem::path folder = std::filesystem::path(ZEST_TEST_ASSET_ROOT) / "director-save";
	std::filesystem::remove_all(folder);
	KeyValueStore &store = KeyValueStore::getInstance();
	store.open(folder);
	RefPtr<Scene> scene = runNewScene();
	bool onDiskDuringTheFrame = true;
	scene->runAction(CallBack::create([&] {
		store.setInteger("day", 2);
		store.flush();
		onDiskDuringTheFrame = std::filesystem::exists(store.filePath());
		store.setInteger("lemons", 2);
		store.flush();
	}));
	frames(1);
	EXPECT_FALSE(onDiskDuringTheFrame) << "the first half of the save was written alone";
	std::ifstream file(store.filePath());
	const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	EXPECT_NE(text.find("\"lemons\""), std::string::npos);
	EXPECT_FALSE(store.hasUnsavedChanges());
	EXPECT_FALSE(store.isInFrame());
	store.clear();
	store.flush();
}

TEST_F(DirectorTest, EndingFinishesTheFrame) {
	runNewScene();
	director().end();
	EXPECT_TRUE(director().isEnding());
}

} // namespace
