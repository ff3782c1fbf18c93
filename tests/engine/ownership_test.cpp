/*
 * Checks when scenes, nodes and listeners are destroyed if they leave the tree while their own
 * action, update or listener is still running. The tracked types count themselves up in their
 * constructors and down in their destructors, and the tests compare those counts after letting
 * frames run. Before counting, a test gives up its own RefPtrs, by a closing brace or reset(), so
 * that only the engine's references can keep an object alive. The counters are static and shared
 * between tests, so each tracked object has to be gone before the next count begins.
 */
#include "engine_fixture.h"

#include "engine/action.h"
#include "engine/button.h"
#include "engine/sprite.h"

#include <functional>
#include <string>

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

struct TrackedButton : Button {
	static inline int alive = 0;
	TrackedButton() {
		++alive;
		// Made with new rather than Button::create(), so the constructor has to call init()
		// itself.
		init("Box100x50.png", "", "");
	}
	~TrackedButton() override { --alive; }
};

TEST_F(OwnershipTest, ANodeThatRemovesItselfInItsOwnCallBackDiesAfterTheCall) {
	RefPtr<Scene> scene = runNewScene();
	bool touchedAfterRemoval = false;
	{
		RefPtr<Tracked> node(new Tracked());
		scene->addChild(node);
		// The closure takes a raw pointer: a RefPtr inside the node's own action would keep the
		// node alive and hide what is being tested.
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
			// Removal comes first, so that setRotation() writes to the node after the tree has let
			// go of it.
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
		// Both ways of changing scene are used in one call, so the scene that holds the button is
		// replaced while the button's listener is still running.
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

TEST_F(OwnershipTest, ANodeThatRemovesItselfMidSequenceDiesWhenTheSequenceEnds) {
	struct Case {
		const char *what;
		std::function<void(Scene &p_scene, Node &p_sibling)> then;
	};
	const Case cases[] = {
			{"nothing else", [](Scene &, Node &) {}},
			{"removes a sibling stepped later", [](Scene &, Node &p_sibling) { p_sibling.removeFromParent(); }},
			{"empties the scene", [](Scene &p_scene, Node &) { p_scene.removeAllChildren(); }},
			{"asks for another scene", [](Scene &, Node &) { SceneDirector::getInstance().replaceScene(Scene::create(), 0); }},
			{"replaces the scene at once",
					[](Scene &, Node &) { SceneDirector::getInstance().replaceSceneNow(Scene::create()); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		RefPtr<Scene> scene(new TrackedScene());
		director().replaceSceneNow(scene);
		bool ran = false;
		{
			RefPtr<Tracked> node(new Tracked());
			RefPtr<Tracked> sibling(new Tracked());
			scene->addChild(node);
			scene->addChild(sibling);
			// Keeps the sibling stepped in the same frames as the node, so that removing it from
			// the call-back changes what is left to step.
			sibling->runAction(MoveBy::create(1.0, {10, 0}));
			Tracked *raw = node.get();
			Scene *rawScene = scene.get();
			// The move takes 0.1 s, about 6 frames at 60 a second, so the removal and the
			// call-back fall within the 10 frames run below. The last move would need another
			// second, so a node that is gone by then did not wait for it.
			node->runAction(Sequence::create({MoveTo::create(0.1, {5, 5}), RemoveSelf::create(),
					CallBack::create([c, raw, rawScene, sibling = sibling.get(), &ran] {
						c.then(*rawScene, *sibling);
						raw->setPosition(1, 1);
						ran = true;
					}),
					MoveBy::create(1.0, {0, 10})}));
		}
		scene.reset();
		frames(10);
		EXPECT_TRUE(ran);
		EXPECT_EQ(Tracked::alive, std::string(c.what) == "nothing else" ? 1 : 0)
				<< "only a sibling still in the running scene lives on";
		// In the first case the sibling and its scene are still running; replacing the scene lets
		// them go, so the next case starts from zero.
		director().replaceSceneNow(Scene::create());
		EXPECT_EQ(Tracked::alive, 0);
		EXPECT_EQ(TrackedScene::alive, 0);
	}
}

// Each listener captures a RefPtr to the node that owns it, a cycle that reference counting alone
// can't free. The counts reach zero only if leaving the tree drops the listeners, and for children
// of the removed holder too.
TEST_F(OwnershipTest, ListenersThatHoldTheirOwnNodeLetItGoWhenItLeavesTheTree) {
	enum class Leave { RemovedFromParent, SceneReplaced, SceneFadedOut };
	for (Leave leave : {Leave::RemovedFromParent, Leave::SceneReplaced, Leave::SceneFadedOut}) {
		SCOPED_TRACE(int(leave));
		RefPtr<Scene> scene(new TrackedScene());
		director().replaceSceneNow(scene);
		RefPtr<Node> holder = Node::create();
		scene->addChild(holder);
		{
			RefPtr<Tracked> node(new Tracked());
			node->addKeyListener([node](int) { node->setVisible(true); });
			node->addTouchListener({[node](const Touch &) { return node->isVisible(); }, nullptr, nullptr, nullptr, true});
			RefPtr<TrackedButton> button(new TrackedButton());
			button->addTouchEventListener([button](Button *, TouchPhase) { button->setVisible(true); });
			holder->addChild(node);
			holder->addChild(button);
		}
		scene.reset();
		frames(1);
		// Shows that the cycles do keep both nodes alive while they are in the tree, so the zeros
		// below come from leaving it.
		ASSERT_EQ(Tracked::alive + TrackedButton::alive, 2);
		if (leave == Leave::RemovedFromParent) {
			holder->removeFromParent();
		} else {
			director().replaceScene(Scene::create(), leave == Leave::SceneFadedOut ? 0.5f : 0.0f);
		}
		holder.reset();
		// 60 frames are about a second, enough for the 0.5 s fade to finish and release the old
		// scene.
		frames(60);
		EXPECT_EQ(Tracked::alive, 0);
		EXPECT_EQ(TrackedButton::alive, 0);
		// After RemovedFromParent the tracked scene is still the running one, so it must be
		// replaced before it is counted.
		director().replaceSceneNow(Scene::create());
		EXPECT_EQ(TrackedScene::alive, 0);
	}
}

TEST_F(OwnershipTest, AListenerThatTakesItsOwnNodeOutOfTheTreeFinishesSafely) {
	RefPtr<Scene> scene = runNewScene();
	int finished = 0;
	{
		RefPtr<Button> button = Button::create("Box100x50.png");
		button->setPosition(240, 160);
		button->addTouchEventListener([button, &finished](Button *p_button, TouchPhase p_phase) {
			if (p_phase != TouchPhase::Ended) return;
			p_button->removeFromParent();
			button->setVisible(false); // its own capture is still there
			// Adds 1 only if the listener is already gone from the button while its call is still
			// running; the other two listeners do the same, which makes 3.
			finished += !p_button->hasTouchEventListener();
		});
		scene->addChild(button);
		RefPtr<Node> keyed = Node::create();
		keyed->addKeyListener([keyed, &finished](int) {
			SceneDirector::getInstance().replaceSceneNow(Scene::create());
			keyed->setVisible(false);
			finished += keyed->getKeyListeners().empty();
		});
		scene->addChild(keyed);
		RefPtr<Node> node = Node::create();
		node->addTouchListener({[](const Touch &) { return true; }, nullptr,
				[node, &finished](const Touch &) {
					node->removeFromParent();
					node->setVisible(false);
					finished += node->getTouchListeners().empty();
				},
				nullptr, true});
		scene->addChild(node);
	}
	tap({240, 160}); // the button
	tap({10, 10});   // the node's touch listener
	// The key comes last because its listener replaces the scene that the two taps need.
	director().input().keyReleased(keys::back);
	frames(1);
	EXPECT_EQ(finished, 3);
}

TEST_F(OwnershipTest, ACallBackThatDropsTheLastReferenceToItsOwnClosureIsSafe) {
	RefPtr<Scene> scene = runNewScene();
	RefPtr<Node> node = Node::create();
	scene->addChild(node);
	auto payload = std::make_shared<int>(7);
	int seen = 0;
	node->runAction(CallBack::create([node = node.get(), payload, &seen] {
		node->stopAllActions();
		node->removeFromParent();
		// The test gives up its own payload below, so this closure holds the last reference to the
		// 7. Reading it after stopAllActions() works only if the closure outlives the action's
		// removal.
		seen = *payload;
	}));
	payload.reset();
	node.reset();
	frames(2);
	EXPECT_EQ(seen, 7);
}

} // namespace
