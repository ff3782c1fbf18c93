/*
 * Steps actions on nodes of a running scene frame by frame and checks positions, parents and
 * call-backs against hand-worked values. The fixture puts one node in a new scene, a test gives it
 * actions, and advancing frames moves time on. Most expectations rest on a frame of 1/60 s, so 60
 * frames are one second; tests that need a particular remainder pass their own step. The tests
 * also pin down order within a frame: actions first, then updates.
 */
#include "engine_fixture.h"

#include "engine/action.h"
#include "engine/sprite.h"

#include <functional>

using namespace engine;
using engine::testing::EngineTest;
using engine::testing::kFrame;

namespace {

class ActionTest : public EngineTest {
protected:
	// The base set-up comes first because the scene is run on the engine it prepares. The node has
	// to be in the running scene, since nodes out of the tree are not stepped.
	void SetUp() override {
		EngineTest::SetUp();
		scene = runNewScene();
		node = Node::create();
		scene->addChild(node);
	}
	RefPtr<Scene> scene;
	RefPtr<Node> node;
};

TEST_F(ActionTest, ACallBackAfterAMoveFiresOnTheFrameThatCrossesItsEnd) {
	int firedOnFrame = -1;
	int frame = 0;
	// The call-back captures `frame` by reference, so it stores the number of the frame being run
	// when it fires, not the value at creation.
	node->runAction(Sequence::create({MoveBy::create(2.0, {120, 0}), CallBack::create([&] { firedOnFrame = frame; })}));
	// The bound of 130 ends the loop if the call-back never fires; firedOnFrame then stays -1 and
	// the check fails.
	for (frame = 1; frame <= 130 && firedOnFrame < 0; ++frame) {
		director().runFrame(kFrame, nullptr);
	}
	// 120 frames of 1/60 s make exactly 2.0 s (elapsed time is kept in double precision).
	EXPECT_EQ(firedOnFrame, 120);
	EXPECT_FLOAT_EQ(node->getPositionX(), 120);
}

TEST_F(ActionTest, TimeLeftOverByAStepFlowsIntoTheNext) {
	node->runAction(Sequence::create({MoveBy::create(0.5, {10, 0}), MoveBy::create(1.0, {0, 100})}));
	frames(1, 0.25f);
	frames(1, 0.25f); // first step ends exactly
	EXPECT_FLOAT_EQ(node->getPositionX(), 10);
	EXPECT_FLOAT_EQ(node->getPositionY(), 0);
	// 0.2 + 0.25 = 0.45 s of a 1 s move over 100 gives y = 45. Two more quarters make 0.95 s and
	// 95, and the last would make 1.2 s, which must stop at 100.
	frames(1, 0.2f);
	frames(1, 0.25f); // 0.45 s into the second step
	EXPECT_NEAR(node->getPositionY(), 45, 1e-3);
	frames(2, 0.25f);
	EXPECT_NEAR(node->getPositionY(), 95, 1e-3);
	frames(1, 0.25f); // 0.2 s past its end: lands exactly
	EXPECT_FLOAT_EQ(node->getPositionY(), 100);
	EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ConcurrentMoveBysAddUp) {
	node->runAction(MoveBy::create(1.0, {100, 0}));
	// Half of the first move is done (x = 50) when the second starts, so they overlap for 30
	// frames. Both must add their own change to the current position; one that wrote start plus
	// progress would wipe out the other's share.
	frames(30);
	node->runAction(MoveBy::create(1.0, {100, 50}));
	frames(90);
	EXPECT_NEAR(node->getPositionX(), 200, 1e-3);
	EXPECT_NEAR(node->getPositionY(), 50, 1e-3);
}

TEST_F(ActionTest, ToActionsStartFromTheValueWhenTheyBeginAndLandExactly) {
	node->setOpacity(0);
	node->setScale(0.01f);
	node->runAction(Sequence::create({Delay::create(0.5), MoveTo::create(0.5, {100, 100})}));
	// Both scalings take 0.22 s in all and are over within the first 15 frames (0.25 s). The fade
	// ends at frame 45, so the exact values at the end also show that nothing drifts afterwards.
	node->runAction(Sequence::create({ScaleTo::create(0.2, 1.1f), ScaleTo::create(0.02, 1.0f)}));
	node->runAction(FadeTo::create(0.75, 255));
	frames(15);
	node->setPosition(50, 0); // moved before the move-to begins: it starts from here
	frames(15);
	EXPECT_FLOAT_EQ(node->getPositionX(), 50);
	// The move-to began at (50, 0) when the delay ran out at frame 30. A quarter second later it
	// is half way to (100, 100), at (75, 50).
	frames(15);
	EXPECT_NEAR(node->getPositionX(), 75, 0.01);
	EXPECT_NEAR(node->getPositionY(), 50, 0.01);
	frames(15);
	EXPECT_EQ(node->getPosition(), (Vec2{100, 100}));
	EXPECT_EQ(node->getScaleX(), 1.0f);
	EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(ActionTest, PausingHaltsActionsAndUpdatesAndResumingContinues) {
	node->runAction(MoveBy::create(2.0, {200, 0}));
	frames(60);
	EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
	node->pause();
	// Five seconds pass while paused, more than the whole move lasts. Were that time counted, the
	// node would jump to 200 on resuming instead of going on from 100.
	frames(300);
	EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
	node->resume();
	frames(30);
	EXPECT_NEAR(node->getPositionX(), 150, 1e-3);
	frames(30);
	EXPECT_FLOAT_EQ(node->getPositionX(), 200);
}

TEST_F(ActionTest, RemoveSelfEndsTheNodesOtherActions) {
	bool laterCallBack = false;
	node->runAction(MoveBy::create(5.0, {500, 0}));
	node->runAction(Sequence::create({Delay::create(3.0), CallBack::create([&] { laterCallBack = true; })}));
	node->runAction(Sequence::create({Delay::create(1.0), RemoveSelf::create()}));
	// The raw pointer stays valid after the removal because the fixture's `node` still holds a
	// reference.
	Node *raw = node.get();
	frames(60);
	EXPECT_EQ(raw->getParent(), nullptr);
	EXPECT_EQ(raw->getNumberOfRunningActions(), 0u);
	const float stoppedAt = raw->getPositionX();
	// Four more seconds carry the clock past the 3 s delay, so a surviving sequence would have
	// made its call.
	frames(240);
	EXPECT_FALSE(laterCallBack);
	EXPECT_FLOAT_EQ(raw->getPositionX(), stoppedAt);
}

TEST_F(ActionTest, StepsAfterARemoveSelfStillRunInThatFrameFlatOrNested) {
	struct Case {
		const char *what;
		std::function<RefPtr<Action>(std::function<void()>)> build;
	};
	// Each form reaches remove-self on the frame that crosses 0.5 s, with 1/120 s left over.
	const Case cases[] = {
			{"flat", [](auto p_call) {
				 return Sequence::create({MoveTo::create(0.5, {50, 0}), RemoveSelf::create(), CallBack::create(p_call),
						 MoveBy::create(1.0, {0, 120})});
			 }},
			{"remove-self nested, call-back outside", [](auto p_call) {
				 return Sequence::create({Sequence::create({MoveTo::create(0.5, {50, 0}), RemoveSelf::create()}),
						 CallBack::create(p_call), MoveBy::create(1.0, {0, 120})});
			 }},
			{"both nested deeper", [](auto p_call) {
				 return Sequence::create({MoveTo::create(0.5, {50, 0}),
						 Sequence::create({Sequence::create({RemoveSelf::create()}), CallBack::create(p_call)}),
						 Sequence::create({MoveBy::create(1.0, {0, 120})})});
			 }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		RefPtr<Node> target = Node::create();
		scene->addChild(target);
		int calls = 0;
		// Starts as the scene, so a null afterwards can only come from a call-back that ran and
		// found no parent.
		Node *parentAtCall = scene.get();
		// The lambda captures `target` by reference, not as a counted copy, so the action adds
		// nothing to the reference count checked at the end.
		target->runAction(c.build([&] {
			++calls;
			parentAtCall = target->getParent();
		}));
		frames(29);
		EXPECT_EQ(target->getParent(), scene.get());
		// 29/60 + 1/40 = 0.50833 s, which is 1/120 s past the first move's end. At 120 units a
		// second that remainder moves the node up by 1.
		frames(1, 1.0f / 40.0f);
		EXPECT_EQ(calls, 1);
		EXPECT_EQ(parentAtCall, nullptr) << "the call-back runs after the removal";
		EXPECT_EQ(target->getParent(), nullptr);
		EXPECT_NEAR(target->getPositionY(), 1, 1e-3) << "the move after it took the time left over";
		frames(60);
		EXPECT_EQ(calls, 1);
		EXPECT_NEAR(target->getPositionY(), 1, 1e-3) << "a node out of the tree is not stepped";
		EXPECT_EQ(target->getNumberOfRunningActions(), 0u);
		EXPECT_EQ(target->referenceCount(), 1u) << "the node holds nothing that holds it";
	}
}

TEST_F(ActionTest, APlainRemovalStillEndsTheSequenceItRunsIn) {
	int calls = 0;
	// Unlike RemoveSelf, a removal made inside a call-back stops the sequence, so the second
	// call-back is not reached even with another frame to run in.
	node->runAction(Sequence::create({CallBack::create([&] { node->removeFromParent(); }),
			CallBack::create([&] { ++calls; })}));
	frames(2);
	EXPECT_EQ(node->getParent(), nullptr);
	EXPECT_EQ(calls, 0);
}

TEST_F(ActionTest, ActionsStartedFromACallBackBeginWithTheNextFrame) {
	RefPtr<Node> other = Node::create();
	scene->addChild(other);
	node->runAction(CallBack::create([&] { other->runAction(MoveBy::create(1.0, {0, 60})); }));
	// Having an action already running puts `other` among the nodes stepped this frame. The new
	// move must still wait: y is 0 after the first frame and 60/60 = 1 after the second.
	other->runAction(MoveBy::create(10.0, {10, 0})); // ticking already, and stepped after `node`
	frames(1);
	EXPECT_FLOAT_EQ(other->getPositionY(), 0);
	frames(1);
	EXPECT_NEAR(other->getPositionY(), 1, 1e-4);
}

TEST_F(ActionTest, UpdatesRunAfterAllActionsWithTheFrameTime) {
	// Adds up the time passed to update and notes where the watched node was at that moment.
	// `watched` is not owned and has to be set before the first frame, as update reads it
	// unchecked.
	struct Counter : Node {
		float total = 0;
		float seenX = -1;
		Node *watched = nullptr;
		void update(float p_dt) override {
			total += p_dt;
			seenX = watched->getPositionX();
		}
	};
	RefPtr<Counter> counter(new Counter());
	counter->watched = node.get();
	scene->addChild(counter);
	counter->scheduleUpdate();
	node->runAction(MoveBy::create(1.0, {60, 0}));
	frames(1);
	EXPECT_NEAR(counter->seenX, 1, 1e-4) << "the update sees this frame's action step";
	frames(59);
	EXPECT_NEAR(counter->total, 1.0f, 1e-4);
	counter->pause();
	frames(10);
	EXPECT_NEAR(counter->total, 1.0f, 1e-4);
}

} // namespace
