#include "engine_fixture.h"

#include "engine/action.h"
#include "engine/button.h"
#include "engine/sprite.h"

using namespace engine;
using engine::testing::EngineTest;

namespace {

class OwnershipTest : public EngineTest {};

// Counts live instances, so a test can tell when destruction really happened.
struct Tracked : Node {
	static inline int alive = 0;
	Tracked() { ++alive; }
	~Tracked() override { --alive; }
};

struct TrackedScene : Scene {
	static inline int alive = 0;
	TrackedScene() { ++alive; }
	~TrackedScene() override { --alive; }
};

TEST_F(OwnershipTest, ANodeThatRemovesItselfInItsOwnCallBackDiesAfterTheCall) {
	RefPtr<Scene> scene = runNewScene();
	bool touchedAfterRemoval = false;
	{
		RefPtr<Tracked> node(new Tracked());
		scene->addChild(node);
		Tracked *raw = node.get();
		node->runAction(CallBack::create([raw, &touchedAfterRemoval] {
			raw->removeFromParent();
			// Still alive here: the scheduler holds a reference until the call returns.
			raw->setPosition(1, 1);
			touchedAfterRemoval = Tracked::alive == 1;
		}));
	}
	EXPECT_EQ(Tracked::alive, 1);
	frames(1);
	EXPECT_TRUE(touchedAfterRemoval);
	EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(OwnershipTest, ANodeThatRemovesItselfInItsOwnUpdateDiesAfterTheUpdate) {
	struct SelfRemover : Tracked {
		void update(float) override {
			removeFromParent();
			setRotation(10);
		}
	};
	RefPtr<Scene> scene = runNewScene();
	{
		RefPtr<SelfRemover> node(new SelfRemover());
		scene->addChild(node);
		node->scheduleUpdate();
	}
	frames(2);
	EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(OwnershipTest, ASceneReplacedFromInsideAButtonCallBackIsReleasedSafely) {
	RefPtr<Scene> first(new TrackedScene());
	director().runWithScene(first);
	RefPtr<Button> button = Button::create("Box100x50.png");
	button->setPosition(240, 160);
	first->addChild(button);
	button->addTouchEventListener([&](Button *p_button, TouchPhase p_phase) {
		if (p_phase != TouchPhase::Ended) return;
		director().replaceScene(Scene::create(), 0);
		director().replaceSceneNow(Scene::create());
		p_button->setVisible(false); // the button is still alive during its own call-back
	});
	button.reset();
	first.reset();
	tap({240, 160});
	frames(2);
	EXPECT_EQ(TrackedScene::alive, 0);
	EXPECT_NE(director().getRunningScene(), nullptr);
}

TEST_F(OwnershipTest, ACallBackThatDropsTheLastReferenceToItsOwnClosureIsSafe) {
	RefPtr<Scene> scene = runNewScene();
	RefPtr<Node> node = Node::create();
	scene->addChild(node);
	auto payload = std::make_shared<int>(7);
	node->runAction(CallBack::create([node = node.get(), payload] {
		node->stopAllActions();
		node->removeFromParent();
		EXPECT_EQ(*payload, 7);
	}));
	payload.reset();
	node.reset();
	frames(2);
}

} // namespace
