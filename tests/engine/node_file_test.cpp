/*
 * Checks how a figure, a tree of sprites with a timeline that moves them, is built from JSON text
 * and played. The fixture points FilePaths at the test data and keeps a running scene. The
 * playback tests load a figure, add it to that scene, run its timeline as an action, step time
 * with frames() and compare the pose with numbers worked out from the keyframes. Bad input still
 * has to yield a figure and a timeline, so it is judged by the parts and animations that came
 * through and by the lines gathered in logs. Tests that write files use their own folder in the
 * temporary directory.
 */
#include "engine_fixture.h"

#include "engine/node_file.h"
#include "engine/sprite.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace engine;
using engine::testing::EngineTest;

namespace {

// Walker.csb: body (Box100x50, z 1) holding head (Square64, z 2), and arm (White8, z 0) on the
// figure root. Walk is frames 1–4 and Cup 5–8 at 24 fps, so a frame of 1/60 s moves 0.4 frame.
// The arm's keyframes turn it 15, -20, (0), 20, (55), 90, (80, 70), 60 over frames 0–8 and raise
// it from y 40 to 60 between frames 3 and 5; the head rises from y 50 (frame 2) to 60 (frame 4)
// while fading from 200 to 100.
class NodeFileTest : public EngineTest {
protected:
	// The base set-up comes first, then the paths are pointed at the fixtures. Both folders are
	// needed: a figure is found in "figures" by its bare name, and the pictures its parts name are
	// found in "pictures".
	void SetUp() override {
		EngineTest::SetUp();
		FilePaths::getInstance().setAssetRoot(ZEST_TEST_FIXTURES);
		FilePaths::getInstance().setSearchPaths({"figures", "pictures"});
		scene = runNewScene();
	}

	// Loads p_name and runs its timeline on it inside the running scene.
	NodeFile::Loaded runFigure(std::string_view p_name) {
		// The figure joins the running scene so that frames() steps its actions. Running the
		// timeline as an action does not start an animation by itself: a test still has to call
		// play(), or the timeline stays stopped at frame 0.
		NodeFile::Loaded loaded = NodeFile::load(p_name);
		scene->addChild(loaded.figure);
		loaded.figure->runAction(loaded.timeline);
		return loaded;
	}

	// Walks down from the figure's root, one name between slashes at a time. For "body/head" the
	// first round takes characters 0 to 3 and moves start to 5; the second finds no slash, so
	// std::min puts the end at 9, takes "head", and start becomes 10, which ends the loop. An
	// unknown name gives null and stops the walk. The pointer owns nothing, so p_loaded has to
	// outlive it.
	static Node *part(const NodeFile::Loaded &p_loaded, std::string_view p_path) {
		Node *node = p_loaded.figure.get();
		for (size_t start = 0; node && start <= p_path.size();) {
			const size_t slash = std::min(p_path.find('/', start), p_path.size());
			node = node->getChildByName(p_path.substr(start, slash - start));
			start = slash + 1;
		}
		return node;
	}

	// Shared by a test's figures, and held here so that tests can add figures to it after SetUp.
	RefPtr<Scene> scene;
};

// What Walker.csb should show at one moment. The arm and the head have keyframes at different
// frames, so checking both catches a timeline that moves one track and forgets the other.
struct WalkerPose {
	int frame;
	float armRotation;
	float armY;
	float headY;
	int headOpacity;
};

// Compares the timeline's frame and the two animated parts with p_pose. It fits Walker figures
// alone, because it follows the names "arm" and "body"/"head" without testing for null.
// Interpolated floats get a small tolerance, while the frame and the opacity must match exactly.
// p_when is added to each failure message, since one test calls this many times.
void expectPose(const NodeFile::Loaded &p_loaded, const WalkerPose &p_pose, const char *p_when) {
	SCOPED_TRACE(p_when);
	Node *arm = p_loaded.figure->getChildByName("arm");
	Node *head = p_loaded.figure->getChildByName("body")->getChildByName("head");
	EXPECT_EQ(p_loaded.timeline->getCurrentFrame(), p_pose.frame);
	EXPECT_NEAR(arm->getRotation(), p_pose.armRotation, 1e-3);
	EXPECT_NEAR(arm->getPositionY(), p_pose.armY, 1e-3);
	EXPECT_NEAR(head->getPositionY(), p_pose.headY, 1e-3);
	EXPECT_EQ(head->getOpacity(), p_pose.headOpacity);
}

// Counts everything below p_node at any depth, but not p_node itself. Walker gives 3, body, head
// and arm, although its root has 2 direct children.
size_t countParts(const Node &p_node) {
	size_t count = 0;
	for (const auto &child : p_node.getChildren()) {
		count += 1 + countParts(*child);
	}
	return count;
}

// The timeline is neither run nor played here, so what is seen is the state that load() itself
// leaves: the parts' own values, overridden by the tracks' values for frame 0.
TEST_F(NodeFileTest, LoadingBuildsOneSpritePerPartNestedPlacedAndPosedAtFrameZero) {
	NodeFile::Loaded walker = NodeFile::load("Walker.csb");
	ASSERT_TRUE(walker.figure);
	ASSERT_TRUE(walker.timeline);
	// With no content size and a zero anchor the root adds no offset of its own, so the top parts'
	// positions count from the figure's position.
	EXPECT_EQ(walker.figure->getAnchorPoint(), Vec2(0, 0));
	EXPECT_EQ(walker.figure->getContentSize(), Size(0, 0));
	ASSERT_EQ(walker.figure->getChildrenCount(), 2u);
	EXPECT_EQ(countParts(*walker.figure), 3u);

	auto *body = dynamic_cast<Sprite *>(part(walker, "body"));
	auto *head = dynamic_cast<Sprite *>(part(walker, "body/head"));
	auto *arm = dynamic_cast<Sprite *>(part(walker, "arm"));
	ASSERT_TRUE(body && head && arm);
	EXPECT_EQ(body->getImageName(), "Box100x50.png");
	EXPECT_EQ(body->getContentSize(), Size(100, 50));
	EXPECT_EQ(head->getImageName(), "Square64.png");
	EXPECT_EQ(body->getZOrder(), 1);
	EXPECT_EQ(head->getZOrder(), 2);
	EXPECT_EQ(arm->getZOrder(), 0);
	// Drawn by z, not by the order of the file.
	EXPECT_EQ(walker.figure->getChildren().front().get(), arm);

	EXPECT_EQ(body->getPosition(), Vec2(0, 20));
	EXPECT_EQ(body->getAnchorPoint(), Vec2(0.5f, 0));
	EXPECT_EQ(body->getOpacity(), 255);
	// Frame 0 from the arm's track, not its base rotation 0; the rest from the part.
	EXPECT_FLOAT_EQ(arm->getRotation(), 15);
	EXPECT_EQ(arm->getPosition(), Vec2(-30, 40));
	EXPECT_FLOAT_EQ(arm->getScaleX(), 2);
	EXPECT_FLOAT_EQ(arm->getScaleY(), 3);
	EXPECT_EQ(arm->getAnchorPoint(), Vec2(0.5f, 1));
	// Before its first keyframe (frame 2) the head holds it; keyframes without rotation keep 10.
	EXPECT_EQ(head->getPosition(), Vec2(50, 50));
	EXPECT_FLOAT_EQ(head->getRotation(), 10);
	EXPECT_EQ(head->getOpacity(), 200);

	EXPECT_FLOAT_EQ(walker.timeline->getFramesPerSecond(), 24);
	EXPECT_EQ(walker.timeline->animationNames(), (std::vector<std::string>{"Walk", "Cup"}));
	EXPECT_TRUE(walker.timeline->hasAnimation("Cup"));
	// Animation names are matched with their case, so "walk" is not "Walk".
	EXPECT_FALSE(walker.timeline->hasAnimation("walk"));
	EXPECT_FALSE(walker.timeline->isPlaying());
	EXPECT_EQ(walker.timeline->getCurrentFrame(), 0);
	EXPECT_EQ(walker.timeline->getCurrentAnimation(), "");
	EXPECT_TRUE(logs.empty()) << logs.front();
}

// Steps through Walk and checks the pose at chosen moments. The timeline shows whole frames: time
// gathers at 0.4 frame a step, and the pose changes when a full frame has been reached. Three
// steps make 1.2, so frame 2 shows and 0.2 is carried on.
TEST_F(NodeFileTest, PlayingWalkInterpolatesBetweenKeyframesAndLoopsAtItsEnd) {
	NodeFile::Loaded walker = runFigure("Walker.csb");
	walker.timeline->play("Walk", true);
	EXPECT_TRUE(walker.timeline->isPlaying());
	EXPECT_EQ(walker.timeline->getCurrentAnimation(), "Walk");
	// Frames of 1/60 s stepped so far, and the pose they show.
	const struct {
		// Counted from play(), not from the row before, so the rows have to stay in rising order.
		int frames;
		WalkerPose pose;
	} steps[] = {
		{0, {1, -20, 40, 50, 200}},  // the first frame shows at once
		{2, {1, -20, 40, 50, 200}},  // 0.8 frame: not yet the next
		{3, {2, 0, 40, 50, 200}},    // between the arm's keyframes 1 and 3
		{5, {3, 20, 40, 55, 150}},   // between the head's keyframes 2 and 4
		{8, {4, 55, 50, 60, 100}},   // the arm half way to frame 5, which is outside Walk
		{10, {1, -20, 40, 50, 200}}, // past the end: back to the start
		{13, {2, 0, 40, 50, 200}},
		{610, {1, -20, 40, 50, 200}}, // 244 frames on: whole loops
	};
	int stepped = 0;
	for (const auto &step : steps) {
		// Steps just the difference to the row before: going from the row with 5 to the one with 8
		// runs 3 more frames.
		frames(step.frames - stepped);
		stepped = step.frames;
		expectPose(walker, step.pose, ("after " + std::to_string(step.frames) + " frames").c_str());
	}
	EXPECT_TRUE(walker.timeline->isPlaying());
	// Looping goes on inside the one timeline action; a new round does not add another.
	EXPECT_EQ(walker.figure->getNumberOfRunningActions(), 1u);
}

// Five steps bring Walk to frame 3. Playing Cup then has to show its first frame, 5, before any
// further step. Three steps (1.2 frames) lead to frame 6, and seven more make 4.0 frames since the
// start, which passes the last frame, 8, and returns to 5.
TEST_F(NodeFileTest, PlayingCupSwitchesAtOnceAndWithoutLoopHoldsItsLastFrame) {
	NodeFile::Loaded walker = runFigure("Walker.csb");
	walker.timeline->play("Walk", true);
	frames(5);
	walker.timeline->play("Cup", true);
	EXPECT_EQ(walker.timeline->getCurrentAnimation(), "Cup");
	expectPose(walker, {5, 90, 60, 60, 100}, "Cup starts");
	frames(3);
	expectPose(walker, {6, 80, 60 - 20.0f / 3, 60, 100}, "one frame into Cup");
	frames(7);
	expectPose(walker, {5, 90, 60, 60, 100}, "Cup looped");

	walker.timeline->play("Cup", false);
	// Sixty steps are 24 timeline frames, far more than Cup has, so this shows that it neither
	// wraps nor runs past frame 8.
	frames(60);
	expectPose(walker, {8, 60, 40, 60, 100}, "Cup once, long after");
	EXPECT_FALSE(walker.timeline->isPlaying());
}

// Jumping to a frame keeps the current animation, which is why resume() later has something to go
// on with. The frame may lie outside that animation, as 0 and 7 do for Walk.
TEST_F(NodeFileTest, GotoFrameAndPauseShowsThatFrameAndStaysThere) {
	NodeFile::Loaded walker = runFigure("Walker.csb");
	walker.timeline->play("Walk", true);
	frames(8);
	walker.timeline->gotoFrameAndPause(0);
	expectPose(walker, {0, 15, 40, 50, 200}, "at once");
	frames(60);
	expectPose(walker, {0, 15, 40, 50, 200}, "a second later");
	EXPECT_FALSE(walker.timeline->isPlaying());
	EXPECT_EQ(walker.timeline->getCurrentAnimation(), "Walk");

	walker.timeline->gotoFrameAndPause(7);
	expectPose(walker, {7, 70, 40 + 20.0f / 3, 60, 100}, "a frame outside Walk");
	walker.timeline->resume();
	// 1.2 frames make one whole step. From frame 7 that step lands beyond Walk's last frame, 4,
	// and so goes back to its first. The result is therefore 1 and not 2.
	frames(3);
	expectPose(walker, {1, -20, 40, 50, 200}, "resumed: Walk from its start");
	// A frame below zero is held to 0.
	walker.timeline->gotoFrameAndPause(-4);
	EXPECT_EQ(walker.timeline->getCurrentFrame(), 0);
}

// Pausing the timeline itself clears isPlaying() but keeps the animation, the frame and the part
// of a frame already gathered.
TEST_F(NodeFileTest, PauseAndResumeHaltTheTimelineAndGoOnWhereItStood) {
	NodeFile::Loaded walker = runFigure("Walker.csb");
	walker.timeline->resume();
	EXPECT_FALSE(walker.timeline->isPlaying()) << "nothing played yet, nothing to resume";

	walker.timeline->play("Walk", true);
	frames(3);
	walker.timeline->pause();
	EXPECT_FALSE(walker.timeline->isPlaying());
	frames(30);
	expectPose(walker, {2, 0, 40, 50, 200}, "paused");
	walker.timeline->resume();
	EXPECT_TRUE(walker.timeline->isPlaying());
	// 0.2 frame was left over when it paused: 1.2 more makes one whole frame.
	frames(3);
	expectPose(walker, {3, 20, 40, 55, 150}, "resumed");
}

// Here the node stops stepping its actions, while the timeline is not told. It stays in its
// playing state throughout and goes on as soon as the node resumes.
TEST_F(NodeFileTest, PausingTheFigureNodeHaltsItsTimeline) {
	NodeFile::Loaded walker = runFigure("Walker.csb");
	walker.timeline->play("Walk", true);
	frames(3);
	walker.figure->pause();
	frames(30);
	expectPose(walker, {2, 0, 40, 50, 200}, "figure paused");
	EXPECT_TRUE(walker.timeline->isPlaying());
	walker.figure->resume();
	frames(3);
	expectPose(walker, {3, 20, 40, 55, 150}, "figure resumed");
}

// A failed play() must leave the animation, the frame and the time already gathered as they were,
// and the log line has to name both the animation and the file.
TEST_F(NodeFileTest, AnUnknownAnimationLogsOnceAndChangesNothing) {
	NodeFile::Loaded walker = runFigure("Walker.csb");
	walker.timeline->play("Walk", true);
	frames(3);
	walker.timeline->play("Run", true);
	ASSERT_EQ(logs.size(), 1u);
	EXPECT_NE(logs[0].find("'Run'"), std::string::npos) << logs[0];
	EXPECT_NE(logs[0].find("Walker.csb"), std::string::npos) << logs[0];
	EXPECT_EQ(walker.timeline->getCurrentAnimation(), "Walk");
	expectPose(walker, {2, 0, 40, 50, 200}, "after the unknown name");
	// Three steps left 0.2 frame over; two more add 0.8, which makes exactly the one frame needed
	// to reach 3. Had the failed play() thrown the remainder away, frame 2 would still be showing.
	frames(2);
	expectPose(walker, {3, 20, 40, 55, 150}, "still walking");
	// Every customer is a new figure of the same file: the name was said once for all of them.
	walker.timeline->play("Run", true);
	NodeFile::load("Walker.csb").timeline->play("Run", true);
	EXPECT_EQ(logs.size(), 1u);
}

TEST_F(NodeFileTest, AFileThatCannotBeOpenedGivesAnEmptyFigureAndOneLogLine) {
	// The second name leads to a file that exists, yet it has to fail like a missing one, because
	// it holds folders and is not a bare name.
	for (const char *name : {"Nobody.csb", "../figures/Walker.csb", ""}) {
		SCOPED_TRACE(name);
		logs.clear();
		NodeFile::Loaded loaded = NodeFile::load(name);
		ASSERT_TRUE(loaded.figure);
		ASSERT_TRUE(loaded.timeline);
		EXPECT_EQ(loaded.figure->getChildrenCount(), 0u);
		EXPECT_TRUE(loaded.timeline->animationNames().empty());
		ASSERT_EQ(logs.size(), 1u);
		EXPECT_NE(logs[0].find(std::string("'") + name + "'"), std::string::npos) << logs[0];
	}
	// A figure missing for one customer is missing for all: said once, and its animations once each.
	logs.clear();
	// The loop above has already reported the missing file, so nothing more is said about it after
	// the clear. The one line left is for the unknown animation, shared by all three figures.
	for (int customer = 0; customer < 3; ++customer) {
		NodeFile::load("Nobody.csb").timeline->play("Walk", true);
	}
	EXPECT_EQ(logs.size(), 1u) << ::testing::PrintToString(logs);
}

// A text with the given parts and timeline members around them.
std::string figureText(std::string_view p_parts, std::string_view p_timeline = "") {
	// Supplies a valid format and version, so that a case goes wrong through the parts or the
	// timeline it passes in. Without timeline text the member is left out altogether, not written
	// as an empty object.
	std::string text = R"({"format": "zestorama-node", "version": 1, "parts": [)" + std::string(p_parts) + "]";
	if (!p_timeline.empty()) {
		text += R"(, "timeline": {)" + std::string(p_timeline) + "}";
	}
	return text + "}";
}

// Joins p_count copies with commas and adds none at the end, so the result can stand between the
// brackets of a JSON array.
std::string repeated(std::string_view p_item, size_t p_count) {
	std::string text;
	for (size_t i = 0; i < p_count; ++i) {
		text += (i ? "," : "") + std::string(p_item);
	}
	return text;
}

TEST_F(NodeFileTest, AHostileFileIsRefusedWithAnEmptyFigureAndOneLogLine) {
	const std::string part = R"({"name": "a", "image": "Square64.png"})";
	std::string manyParts;
	// The loop includes 256, so it makes 257 parts. Their names differ, which leaves the count as
	// the one thing wrong with them.
	for (int i = 0; i <= 256; ++i) {
		manyParts += (i ? "," : "") + std::string(R"({"name": "p)") + std::to_string(i) + R"("})";
	}
	const std::string deep = std::string(33, '[') + std::string(33, ']');
	// Faults that cost the whole file. The text cut at 40 characters ends just before the
	// version's value. The repeated animations, tracks and keyframes are copies of one another, so
	// the limits apply to the entries listed, not to the distinct ones. Spaces after the closing
	// brace are valid JSON, so the last case fails by its size alone.
	const struct {
		const char *what;
		std::string text;
	} cases[] = {
		{"empty", ""},
		{"not JSON", "figure"},
		{"cut short", figureText(part).substr(0, 40)},
		{"an array", "[" + figureText(part) + "]"},
		{"a number", "42"},
		{"no format", R"({"version": 1, "parts": []})"},
		{"another format", R"({"format": "zestorama-save", "version": 1, "parts": []})"},
		{"format of a wrong type", R"({"format": ["zestorama-node"], "version": 1, "parts": []})"},
		{"no version", R"({"format": "zestorama-node", "parts": []})"},
		{"a later version", R"({"format": "zestorama-node", "version": 2, "parts": []})"},
		{"version as text", R"({"format": "zestorama-node", "version": "1", "parts": []})"},
		{"no parts", R"({"format": "zestorama-node", "version": 1})"},
		{"parts of a wrong type", R"({"format": "zestorama-node", "version": 1, "parts": {"a": {}}})"},
		{"a number too large for a double", figureText(R"({"name": "a", "rotation": 1e400})")},
		{"a name that is not UTF-8", figureText("{\"name\": \"\xff\xfe\"}")},
		{"257 parts", figureText(manyParts)},
		{"257 animations", figureText(part, R"("fps": 24, "animations": [)" +
				repeated(R"({"name": "A", "start": 0, "end": 1})", 257) + "]")},
		{"257 tracks", figureText(part, R"("fps": 24, "tracks": [)" + repeated(R"({"part": "a"})", 257) + "]")},
		{"10001 keyframes in a track", figureText(part, R"("fps": 24, "tracks": [{"part": "a", "keyframes": [)" +
				repeated(R"({"frame": 1})", 10001) + "]}]")},
		{"nested 33 deep", figureText(part, R"("fps": 24, "extra": )" + deep)},
		{"over 1 MiB", figureText(part) + std::string(NodeFile::kMaxFileBytes, ' ')},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		logs.clear();
		NodeFile::Loaded loaded = NodeFile::loadFromText(c.text, "Hostile.csb");
		ASSERT_TRUE(loaded.figure);
		ASSERT_TRUE(loaded.timeline);
		EXPECT_EQ(loaded.figure->getChildrenCount(), 0u);
		EXPECT_TRUE(loaded.timeline->animationNames().empty());
		// One line for the whole file: a refusal does not also list the problems inside it.
		ASSERT_EQ(logs.size(), 1u);
		EXPECT_NE(logs[0].find("'Hostile.csb' refused"), std::string::npos) << logs[0];
	}
}

// Faults that cost one element, or the timeline, but not the file. Each case keeps one usable part
// "a", and the log may not say "refused", the word that marks a file given up as a whole.
TEST_F(NodeFileTest, AHostileElementIsSkippedWithALogLineAndTheRestLoads) {
	const std::string a = R"({"name": "a", "image": "Square64.png", "rotation": 5})";
	// The animations array is left open on purpose: a case either adds more entries to it or
	// closes it with a bracket before going on.
	const std::string walk = R"("fps": 24, "animations": [{"name": "Walk", "start": 0, "end": 3})";
	// Part "a" turned to 30 at frame 0 by the one good keyframe.
	auto track = [&](std::string_view p_tracks) { return figureText(a, walk + R"(], "tracks": [)" + std::string(p_tracks) + "]"); };
	const std::string good = R"({"part": "a", "keyframes": [{"frame": 0, "rotation": 30}]})";
	// The counts tell what survived. rotationOfA tells where the angle came from: 5 is the part's
	// own value, so no keyframe was taken, and 30 comes from the good keyframe. The rejected
	// values are 99, so a wrong choice shows. Among duplicates the first one wins, for parts,
	// tracks and keyframes alike.
	const struct {
		const char *what;
		std::string text;
		size_t parts;
		size_t animations;
		float rotationOfA;
	} cases[] = {
		{"a part that is no object", figureText("1, \"b\", null, " + a), 1, 0, 5},
		{"a part without a name", figureText(R"({"image": "Square64.png"}, {"name": ""}, {"name": 7}, )" + a), 1, 0, 5},
		{"a name used twice", figureText(a + R"(, {"name": "a", "rotation": 99})"), 1, 0, 5},
		{"a parent that comes later", figureText(R"({"name": "b", "parent": "a"}, )" + a), 1, 0, 5},
		{"a part its own parent", figureText(a + R"(, {"name": "b", "parent": "b"})"), 1, 0, 5},
		{"a parent cycle", figureText(R"({"name": "b", "parent": "c"}, {"name": "c", "parent": "b"}, )" + a), 1, 0, 5},
		{"the child of a skipped part", figureText(R"({"name": "b", "parent": 3}, {"name": "c", "parent": "b"}, )" + a), 1, 0, 5},
		{"an unknown picture", figureText(R"({"name": "a", "image": "Nowhere.png", "rotation": 5})"), 1, 0, 5},
		{"a timeline that is no object", R"({"format": "zestorama-node", "version": 1, "parts": [)" + a + R"(], "timeline": [24]})", 1, 0, 5},
		{"fps 0", figureText(a, R"("fps": 0, "animations": [{"name": "Walk", "start": 0, "end": 3}])"), 1, 0, 5},
		{"fps below 0", figureText(a, R"("fps": -24, "animations": [{"name": "Walk", "start": 0, "end": 3}])"), 1, 0, 5},
		{"fps absurdly large", figureText(a, R"("fps": 1e300, "animations": [{"name": "Walk", "start": 0, "end": 3}])"), 1, 0, 5},
		{"fps as text", figureText(a, R"("fps": "24", "animations": [{"name": "Walk", "start": 0, "end": 3}])"), 1, 0, 5},
		{"no fps", figureText(a, R"("animations": [{"name": "Walk", "start": 0, "end": 3}])"), 1, 0, 5},
		{"animations of a wrong type", figureText(a, R"("fps": 24, "animations": {"Walk": [0, 3]})"), 1, 0, 5},
		{"bad animations", figureText(a, walk + R"(, 3, {"start": 0, "end": 1}, {"name": "Walk", "start": 0, "end": 9},
				{"name": "Back", "start": 5, "end": 4}, {"name": "Neg", "start": -1, "end": 4},
				{"name": "Half", "start": 0.5, "end": 4}, {"name": "Far", "start": 0, "end": 1e12},
				{"name": "Text", "start": "0", "end": 4}, {"name": "Open", "start": 0}])"), 1, 1, 5},
		{"tracks of a wrong type", figureText(a, walk + R"(], "tracks": {"a": []})"), 1, 1, 5},
		{"a track that is no object", track("[], " + good), 1, 1, 30},
		{"a track for an unknown part", track(R"({"part": "z", "keyframes": [{"frame": 0}]}, {"part": 1}, )" + good), 1, 1, 30},
		{"a second track for a part", track(good + R"(, {"part": "a", "keyframes": [{"frame": 0, "rotation": 99}]})"), 1, 1, 30},
		{"keyframes of a wrong type", track(R"({"part": "a", "keyframes": {"0": {}}})"), 1, 1, 5},
		{"bad keyframes", track(R"({"part": "a", "keyframes": [1, {"rotation": 99}, {"frame": -1, "rotation": 99},
				{"frame": 0.5, "rotation": 99}, {"frame": "0", "rotation": 99}, {"frame": 1e300, "rotation": 99},
				{"frame": 0, "rotation": 30}, {"frame": 0, "rotation": 99}]})"), 1, 1, 30},
		{"a track left without keyframes", track(R"({"part": "a", "keyframes": [{"frame": -3}]})"), 1, 1, 5},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		logs.clear();
		NodeFile::Loaded loaded = NodeFile::loadFromText(c.text, "Hostile.csb");
		ASSERT_TRUE(loaded.figure);
		ASSERT_TRUE(loaded.timeline);
		EXPECT_EQ(countParts(*loaded.figure), c.parts);
		EXPECT_EQ(loaded.timeline->animationNames().size(), c.animations);
		EXPECT_FALSE(logs.empty());
		for (const auto &line : logs) {
			EXPECT_EQ(line.find("refused"), std::string::npos) << line;
		}
		if (Node *partA = loaded.figure->getChildByName("a")) {
			EXPECT_FLOAT_EQ(partA->getRotation(), c.rotationOfA);
		}
		// Whatever loaded must step without harm.
		scene->addChild(loaded.figure);
		loaded.figure->runAction(loaded.timeline);
		// Twenty steps at 24 fps are 8 timeline frames, which is two full rounds of Walk's frames
		// 0 to 3, so the wrap is run as well.
		for (const auto &name : loaded.timeline->animationNames()) {
			loaded.timeline->play(name, true);
			frames(20);
		}
		// The scene is shared by the cases, so the figure is taken out before the next one is
		// added and stepped.
		loaded.figure->removeFromParent();
	}
}

// Two different repairs: a value of the wrong type is replaced by the default, while a number that
// is too large or too small is moved to the nearest limit. Pairs are held number by number, so b's
// position [-1e12, 3] keeps its 3.
TEST_F(NodeFileTest, AFieldOfAWrongTypeTakesItsDefaultAndANumberOutOfRangeIsHeld) {
	NodeFile::Loaded loaded = NodeFile::loadFromText(figureText(
			R"({"name": "a", "image": 5, "position": "here", "anchor": [1], "z": "top", "rotation": 1e300,
			    "scale": [1e9, -1e9], "opacity": 1000},
			   {"name": "b", "image": "Square64.png", "position": [-1e12, 3], "anchor": [0, 500], "z": -1e30,
			    "opacity": -4, "rotation": [90]})",
			R"("fps": 24, "tracks": [{"part": "b", "keyframes": [{"frame": 0, "opacity": 300, "position": [1, "y"], "scale": 2}]}])"),
			"Clamped.csb");
	Node *a = loaded.figure->getChildByName("a");
	Node *b = loaded.figure->getChildByName("b");
	ASSERT_TRUE(a && b);
	EXPECT_EQ(a->getContentSize(), Size(0, 0)) << "no picture name: an empty sprite";
	EXPECT_EQ(a->getPosition(), Vec2(0, 0));
	// The anchor in the text has one number instead of two, so the whole pair falls back to the
	// centre.
	EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));
	EXPECT_EQ(a->getZOrder(), 0);
	EXPECT_FLOAT_EQ(a->getRotation(), 100000);
	EXPECT_FLOAT_EQ(a->getScaleX(), 1000);
	EXPECT_FLOAT_EQ(a->getScaleY(), -1000);
	EXPECT_EQ(a->getOpacity(), 255);
	EXPECT_EQ(b->getAnchorPoint(), Vec2(0, 100));
	EXPECT_EQ(b->getZOrder(), -100000);
	EXPECT_FLOAT_EQ(b->getRotation(), 0);
	// The keyframe's bad position and scale leave the part's own; its opacity is held to 255.
	EXPECT_EQ(b->getPosition(), Vec2(-100000, 3));
	EXPECT_FLOAT_EQ(b->getScaleX(), 1);
	EXPECT_EQ(b->getOpacity(), 255);
	// A lower bound, not an exact count, so the wording and grouping of the messages may change
	// without breaking the test.
	EXPECT_GE(countLogs("Clamped.csb"), 10u);
}

// All 200 parts lack a name, which makes 200 problems. The first 16 get a line each and the other
// 184 are summed up in one more, 17 in all.
TEST_F(NodeFileTest, AFileFullOfProblemsCannotFloodTheLog) {
	NodeFile::Loaded loaded = NodeFile::loadFromText(figureText(repeated(R"({"image": "Square64.png"})", 200)), "Noisy.csb");
	EXPECT_EQ(loaded.figure->getChildrenCount(), 0u);
	EXPECT_LE(logs.size(), 17u);
	EXPECT_EQ(countLogs("184 more problems"), 1u);
}

TEST_F(NodeFileTest, AFileIsReadOnceAndEveryLoadBuildsItsOwnNodesFromIt) {
	const std::filesystem::path root = std::filesystem::temp_directory_path() / "zest-node-file-kept";
	// Clears what an interrupted earlier run may have left behind.
	std::filesystem::remove_all(root);
	std::filesystem::create_directories(root / "figures");
	// The stream is a temporary, so the file is closed and complete at the end of this statement,
	// before anything loads it. The name used twice makes reading the file log one line, which
	// lets the test count the reads.
	std::ofstream(root / "figures" / "Kept.csb") << figureText(R"({"name": "a"}, {"name": "a"})",
			R"("fps": 10, "animations": [{"name": "Walk", "start": 0, "end": 1}], "tracks": [{"part": "a", "keyframes": [{"frame": 0, "position": [0, 0]}, {"frame": 1, "position": [10, 0]}]}])");
	FilePaths::getInstance().setAssetRoot(root);
	FilePaths::getInstance().setSearchPaths({"figures"});
	logs.clear();
	NodeFile::Loaded first = runFigure("Kept.csb");
	EXPECT_EQ(countLogs("Kept.csb"), 1u) << "the repeated name";
	// A rewritten file is not read again while the game runs.
	std::ofstream(root / "figures" / "Kept.csb") << "not a figure";
	NodeFile::Loaded second = runFigure("Kept.csb");
	EXPECT_EQ(countLogs("Kept.csb"), 1u);
	ASSERT_EQ(second.figure->getChildrenCount(), 1u);
	ASSERT_NE(first.figure->getChildByName("a"), second.figure->getChildByName("a"));
	first.timeline->play("Walk", true);
	// Six steps are 0.1 s, one frame at 10 fps, so the first figure reaches the keyframe at x 10.
	// The second was never played and has to stay at 0, although both come from the same kept
	// content.
	frames(6);
	EXPECT_NEAR(first.figure->getChildByName("a")->getPositionX(), 10, 1e-4);
	EXPECT_NEAR(second.figure->getChildByName("a")->getPositionX(), 0, 1e-4) << "each timeline moves its own parts";
	std::filesystem::remove_all(root);
}

// What is kept for a name holds for the search paths and asset root it was found with. The same
// name must give another figure, or none, once either of them changes.
TEST_F(NodeFileTest, ANameIsLookedForAgainWhenTheSearchPathsChange) {
	const std::filesystem::path root = std::filesystem::temp_directory_path() / "zest-node-file-paths";
	std::filesystem::remove_all(root);
	for (const char *folder : {"one", "two", "none"}) {
		std::filesystem::create_directories(root / folder);
	}
	std::ofstream(root / "one" / "Moved.csb") << figureText(R"({"name": "inOne"})");
	std::ofstream(root / "two" / "Moved.csb") << figureText(R"({"name": "inTwo"})");
	FilePaths::getInstance().setAssetRoot(root);
	FilePaths::getInstance().setSearchPaths({"one"});
	EXPECT_TRUE(NodeFile::load("Moved.csb").figure->getChildByName("inOne"));
	// Both folders hold the file, so the order decides: "two" is now asked first.
	FilePaths::getInstance().setSearchPaths({"two", "one"});
	EXPECT_TRUE(NodeFile::load("Moved.csb").figure->getChildByName("inTwo"));
	logs.clear();
	FilePaths::getInstance().setSearchPaths({"none"});
	EXPECT_EQ(NodeFile::load("Moved.csb").figure->getChildrenCount(), 0u);
	EXPECT_EQ(countLogs("not found"), 1u);
	// The search path is "one" again, which worked before, but below the new root there is no such
	// folder. A figure kept from the first load must not come back.
	FilePaths::getInstance().setAssetRoot(root / "none");
	FilePaths::getInstance().setSearchPaths({"one"});
	EXPECT_EQ(NodeFile::load("Moved.csb").figure->getChildrenCount(), 0u) << "the root changed too";
	std::filesystem::remove_all(root);
}

// The game's own figures, when the asset build has made them.
TEST_F(NodeFileTest, TheGamesFiguresLoadWithWalkAndCup) {
	ASSERT_TRUE(zest::testing::builtAsset("Medium/NodeLeft.csb"));
	ASSERT_TRUE(zest::testing::builtAsset("Medium/NodeRight.csb"));
	FilePaths::getInstance().setAssetRoot(zest::testing::builtAssets());
	FilePaths::getInstance().setSearchPaths({"Medium"});
	for (const char *name : {"NodeLeft.csb", "NodeRight.csb"}) {
		SCOPED_TRACE(name);
		logs.clear();
		NodeFile::Loaded loaded = runFigure(name);
		EXPECT_GT(loaded.figure->getChildrenCount(), 0u);
		EXPECT_TRUE(loaded.timeline->hasAnimation("Walk"));
		EXPECT_TRUE(loaded.timeline->hasAnimation("Cup"));
		EXPECT_GT(loaded.timeline->getFramesPerSecond(), 0);
		for (const char *animation : {"Walk", "Cup"}) {
			// Cup is started while Walk is still looping, so the switch between the two is covered
			// as well. Both loop, so they must still be playing after half a second.
			loaded.timeline->play(animation, true);
			frames(30);
			EXPECT_TRUE(loaded.timeline->isPlaying());
		}
		// The figures must load and play without a single complaint, which also covers the
		// pictures their parts name.
		EXPECT_TRUE(logs.empty()) << logs.front();
	}
}

} // namespace
