/*
 * Drives the scene director frame by frame, mostly without a window loop, and checks which scene
 * runs, what is drawn, how time advances and when the key-value store reaches the disk. A test
 * puts a scene in place, asks for changes, steps a number of frames and then reads the state;
 * sixty frames make one second. Small scenes, nodes and a recording render context count updates
 * or note what was drawn. The director and the store are singletons, so what one test leaves in
 * them is there for the next.
 */
#include "engine_fixture.h"

#include "engine/action.h"
#include "engine/application.h"
#include "engine/button.h"
#include "engine/key_value_store.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/offscreen_canvas.h"
#include "engine/platform.h"
#include "engine/render_context.h"
#include "engine/sprite.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

using namespace engine;
using engine::testing::EngineTest;
using engine::testing::kFrame;

namespace {

class DirectorTest : public EngineTest {};

struct CountingScene : Scene {
	// Shared by all instances, so a test that expects an exact count needs every scene it made
	// earlier to be gone.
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
	// A plain pointer, so that it does not keep the scene alive: once the test's own reference is
	// dropped, it may be read only while the fade still holds the scene.
	CountingScene *oldScene = first.get();
	first.reset();
	frames(30);
	EXPECT_TRUE(director().isTransitionRunning());
	EXPECT_NE(director().getRunningScene(), second.get()) << "during a fade the running scene is the fade";
	EXPECT_EQ(director().getRunningScene()->getChildByTag(1), nullptr);
	// One frame alone and 30 in the fade. The incoming scene has only the 30, and reaches 61 with
	// the fade's other 30 and one frame after it.
	EXPECT_EQ(oldScene->updates, 31);
	EXPECT_EQ(second->updates, 30);
	frames(30);
	EXPECT_FALSE(director().isTransitionRunning());
	EXPECT_EQ(director().getRunningScene(), second.get());
	EXPECT_EQ(CountingScene::alive, 1);
	frames(1);
	EXPECT_EQ(second->updates, 61);
}

// What preparing makes: a label's picture and a scaled copy. The label.
Label *addTextAndScaledPicture(Scene &r_scene) {
	RefPtr<Label> label = Label::create("Ready", "DejaVuSans.ttf", 40);
	label->setPosition({240, 160});
	r_scene.addChild(label);
	RefPtr<Sprite> grown = Sprite::create("Square64.png");
	grown->setPosition({100, 100});
	grown->setScale(2.5f);
	r_scene.addChild(grown);
	// The local reference ends here; the pointer stays good only as long as the scene keeps its
	// child.
	return label.get();
}

// The incoming scene's text and scaled copies are made while the outgoing scene darkens,
// drawing nothing of it, so that its first frame makes nothing.
TEST_F(DirectorTest, AFadesIncomingSceneIsPreparedUnseenUnderTheFirstHalf) {
	std::unique_ptr<OffscreenCanvas> canvas = OffscreenCanvas::create(480, 320, OffscreenCanvas::Renderer::Software);
	ASSERT_TRUE(canvas);
	// Steps and draws whole frames into the canvas, since preparing needs a context to make
	// pictures for.
	auto drawn = [&](int p_count) {
		for (int i = 0; i < p_count; ++i) {
			director().runFrame(kFrame, &canvas->beginFrame({0, 0, 0, 255}));
			canvas->endFrame();
		}
	};
	RefPtr<Scene> first = runNewScene();
	first->addChild(ColorLayer::create({200, 40, 40, 255}));
	drawn(2);
	// Taken after the first scene has been drawn, so that a later rise comes from the incoming
	// scene.
	const size_t copiesBefore = canvas->cachedCopies();

	RefPtr<Scene> second = Scene::create();
	Label *label = addTextAndScaledPicture(*second);
	// A hidden panel, whose text no draw reaches until the panel opens.
	RefPtr<Layer> panel = Layer::create();
	panel->setVisible(false);
	RefPtr<Label> panelText = Label::create("Closed", "DejaVuSans.ttf", 30);
	panel->addChild(panelText);
	RefPtr<Button> titled = Button::create("Square64.png");
	titled->setTitleFontName("DejaVuSans.ttf");
	titled->setTitleText("Buy");
	panel->addChild(titled);
	second->addChild(panel);
	director().replaceScene(second, 1.0f);
	drawn(20); // a third of a second: still the first scene, darkening
	ASSERT_TRUE(director().isTransitionRunning());
	EXPECT_EQ(label->getPictureCount(), 1u);
	EXPECT_EQ(panelText->getPictureCount(), 0u);
	EXPECT_GT(canvas->cachedCopies(), copiesBefore);
	std::vector<Color4B> pixels;
	canvas->readPixels(pixels);
	for (const Color4B &pixel : pixels) {
		// The first scene is one flat colour under an even darkness, so a single pixel that
		// differs would be something drawn from the incoming scene.
		ASSERT_EQ(std::tie(pixel.r, pixel.g, pixel.b), std::tie(pixels[0].r, pixels[0].g, pixels[0].b));
	}
	EXPECT_GT(pixels[0].r, 40); // the red, darkened, not black

	// 80 frames in all: the fade ends at 60 and the new scene has about 20 alone, in which the
	// hidden panel's text can be made.
	drawn(60);
	EXPECT_FALSE(director().isTransitionRunning());
	// Still one picture: the drawn frames used the prepared one and made no second.
	EXPECT_EQ(label->getPictureCount(), 1u);
	// The hidden panel's text is made once the scene runs alone, the outgoing one gone.
	EXPECT_EQ(panelText->getPictureCount(), 1u);
	EXPECT_EQ(titled->getTitleLabel()->getPictureCount(), 1u);
}

// The first scene has no fade to be prepared under: it is prepared before its first frame,
// unseen, so that the frame draws from what was made.
TEST_F(DirectorTest, TheRunningSceneIsPreparedBeforeItsFirstFrame) {
	std::unique_ptr<OffscreenCanvas> canvas = OffscreenCanvas::create(480, 320, OffscreenCanvas::Renderer::Software);
	ASSERT_TRUE(canvas);
	Label *label = addTextAndScaledPicture(*runNewScene());
	// The canvas is cleared to blue and nothing else should touch it, so the check for pure blue
	// below shows that preparing drew nothing.
	director().prepareRunningScene(canvas->beginFrame({0, 0, 255, 255}));
	canvas->endFrame();
	EXPECT_EQ(label->getPictureCount(), 1u);
	const size_t copies = canvas->cachedCopies();
	EXPECT_GT(copies, 0u);
	std::vector<Color4B> pixels;
	canvas->readPixels(pixels);
	EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](Color4B p_pixel) { return p_pixel.b == 255 && p_pixel.r == 0; }));

	for (int i = 0; i < 2; ++i) {
		director().runFrame(kFrame, &canvas->beginFrame({0, 0, 0, 255}));
		canvas->endFrame();
	}
	EXPECT_EQ(label->getPictureCount(), 1u);
	// An unchanged count means both drawn frames found their scaled copies ready.
	EXPECT_EQ(canvas->cachedCopies(), copies);
}

// Preparing with no time left makes nothing and says so; with time, it makes the picture and
// writes nothing.
TEST_F(DirectorTest, APreparingContextMakesPicturesOnlyWhileItHasTime) {
	std::unique_ptr<OffscreenCanvas> canvas = OffscreenCanvas::create(64, 64, OffscreenCanvas::Renderer::Software);
	ASSERT_TRUE(canvas);
	RefPtr<Label> label = Label::create("Ready", "DejaVuSans.ttf", 20);
	RenderContext &context = canvas->beginFrame({0, 0, 255, 255});
	// No time at all: the draw must leave its work undone, and endPreparing reports that with
	// false.
	ASSERT_TRUE(context.beginPreparing(0));
	label->draw(context, Affine::identity());
	EXPECT_FALSE(context.endPreparing());
	EXPECT_EQ(label->getPictureCount(), 0u);
	// The same label again, now with time: what the first pass left undone is made here, and true
	// says nothing remains.
	ASSERT_TRUE(context.beginPreparing(10));
	label->draw(context, Affine::identity());
	EXPECT_TRUE(context.endPreparing());
	EXPECT_EQ(label->getPictureCount(), 1u);
	canvas->endFrame();
	std::vector<Color4B> pixels;
	canvas->readPixels(pixels);
	EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](Color4B p_pixel) { return p_pixel.b == 255 && p_pixel.r == 0; }));
}

TEST_F(DirectorTest, ALaterRequestDuringAFadeWins) {
	RefPtr<Scene> first = runNewScene();
	RefPtr<Scene> second = Scene::create();
	RefPtr<Scene> third = Scene::create();
	director().replaceScene(second, 1.0f);
	frames(10);
	director().replaceScene(third, 1.0f);
	// Longer than two whole one-second fades, so whichever way the requests were combined, the
	// last one is over.
	frames(200);
	EXPECT_EQ(director().getRunningScene(), third.get());
	EXPECT_FALSE(second->isRunning());
	EXPECT_FALSE(first->isRunning());
	EXPECT_EQ(second->referenceCount(), 1u) << "only the test still holds the dropped scene";
}

// What a frame shows: the marker of the scene drawn, and the black laid over it.
struct ScreenRecorder : RenderContext {
	// Set by MarkedScene::draw. With a fresh recorder for each frame, '-' means no marked scene
	// was drawn, and a black of 0 means nothing was laid over the view.
	char shown = '-';
	int black = 0;
	void drawTexture(Texture &, const Rect &, const Rect &, const Affine &, Color4B) override {}
	void drawBatch(Texture &, const BatchVertex *, int) override {}
	void fillRect(const Rect &, const Affine &, Color4B) override {}
	void fillView(Color4B p_color) override { black = p_color.a; }
	Rect viewRect() const override { return {{0, 0}, {480, 320}}; }
};

struct MarkedScene : Scene {
	char mark;
	explicit MarkedScene(char p_mark) : mark(p_mark) {}
	// The cast holds only when the context is a ScreenRecorder, so these scenes must be drawn
	// through drawFrame with one; the test passes runFrame no context.
	void draw(RenderContext &p_context, const Affine &) override { static_cast<ScreenRecorder &>(p_context).shown = mark; }
};

TEST_F(DirectorTest, ALaterRequestDuringAFadeGoesOnFromTheDarknessReached) {
	struct Case {
		const char *what;
		int framesBefore; // into a 1 s fade from A to B; 15 and 45 are both half dark
		char next;
		float seconds;
		const char *shownInTurn; // the scenes on screen, each once in the order they appear
		int framesAfter;         // until the fade ends
	};
	// The new fade starts at the darkness reached, at its own pace. In the first case a 2 s fade
	// takes 60 frames each way: from half dark, 30 to black and 60 to clear make 90. In the
	// second, a 1 s fade takes 15 and 30, so 45. Going back to the scene on screen only lifts the
	// darkness, 15 frames at 30 for the whole way.
	const Case cases[] = {
			{"towards a third scene, first half", 15, 'C', 2.0f, "AC", 90},
			{"towards a third scene, second half", 45, 'C', 1.0f, "ABC", 45},
			{"towards the scene fading in", 15, 'B', 2.0f, "AB", 90},
			{"back to the scene on screen", 15, 'A', 1.0f, "A", 15},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		RefPtr<MarkedScene> scenes[3] = {RefPtr<MarkedScene>(new MarkedScene('A')),
				RefPtr<MarkedScene>(new MarkedScene('B')), RefPtr<MarkedScene>(new MarkedScene('C'))};
		// Puts A in place at once, without a fade, so that each case starts from a clear screen
		// whatever the last one left running.
		director().replaceSceneNow(scenes[0]);
		director().replaceScene(scenes[1], 1.0f);
		std::string shownInTurn;
		int lastBlack = 0;
		int biggestStep = 0;
		auto frame = [&] {
			director().runFrame(kFrame, nullptr);
			// A new recorder each frame, so that no darkness or marker is carried over from the
			// frame before.
			ScreenRecorder screen;
			director().drawFrame(screen);
			if (shownInTurn.empty() || shownInTurn.back() != screen.shown) shownInTurn += screen.shown;
			biggestStep = std::max(biggestStep, std::abs(screen.black - lastBlack));
			lastBlack = screen.black;
		};
		for (int i = 0; i < c.framesBefore; ++i) frame();
		// 15 of the 30 frames to black give 255 / 2, about 128; at 45 frames the darkness has come
		// back down to the same value.
		EXPECT_NEAR(lastBlack, 128, 5);
		director().replaceScene(scenes[c.next - 'A'], c.seconds);
		int framesAfter = 0;
		// The count is capped so that a fade that never ends fails the checks below and does not
		// hang the test.
		do {
			frame();
			++framesAfter;
		} while (director().isTransitionRunning() && framesAfter < 1000);
		EXPECT_EQ(shownInTurn, c.shownInTurn);
		// A 1 s fade changes by 255 / 30 = 8.5 a frame, at most 9 when rounded. Starting the later
		// fade from clear or from black would show here as a step of about 128.
		EXPECT_LE(biggestStep, 9) << "no jump in the darkness";
		EXPECT_EQ(lastBlack, 0);
		EXPECT_NEAR(framesAfter, c.framesAfter, 1) << "the later request's length from where the darkness was";
		EXPECT_EQ(director().getRunningScene(), scenes[c.next - 'A'].get());
		// The scene asked for last is the only one left running; the one faded out and the one
		// passed over have both been stopped.
		for (const auto &scene : scenes) {
			EXPECT_EQ(scene->isRunning(), scene->mark == c.next) << scene->mark;
		}
	}
}

TEST_F(DirectorTest, TwoRequestsInOneFrameKeepTheLater) {
	runNewScene();
	RefPtr<Scene> second = Scene::create();
	RefPtr<Scene> third = Scene::create();
	director().replaceScene(second, 0);
	director().replaceScene(third, 0);
	// A request with no fade still waits for the next frame, so the second scene is replaced
	// before it ever runs.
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
	// Six frames of 1/60 s at 60 units a second give 6; the 100 frames after the stop add nothing.
	EXPECT_NEAR(node->getPositionX(), 6, 1e-3);
	director().startAnimation();
	// If these 0.2 s counted, the node would move 12 further; the first frame after a restart has
	// a delta of zero.
	director().runFrame(0.2f, nullptr);
	EXPECT_NEAR(node->getPositionX(), 6, 1e-3);
	EXPECT_EQ(director().getLastDelta(), 0.0f);
	director().runFrame(5.0f, nullptr);
	EXPECT_FLOAT_EQ(director().getLastDelta(), 0.25f) << "long frames are capped";
}

TEST_F(DirectorTest, AStoreWriteIsOnDiskWhenItsFrameEnds) {
	const std::filesystem::path folder = std::filesystem::path(ZEST_TEST_ASSET_ROOT) / "director-store";
	// A file left by an earlier run would defeat the check that nothing is written before the
	// frame ends.
	std::filesystem::remove_all(folder);
	KeyValueStore &store = KeyValueStore::getInstance();
	store.open(folder);
	runNewScene();
	store.setInteger("playAudio", 2);
	EXPECT_FALSE(std::filesystem::exists(store.filePath()));
	frames(1);
	std::ifstream file(store.filePath());
	// The extra parentheses around the first iterator keep this from being read as the declaration
	// of a function.
	const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	EXPECT_NE(text.find("\"playAudio\""), std::string::npos);
	EXPECT_FALSE(store.hasUnsavedChanges());
	// The store outlives the test, so its values are cleared and that is flushed too.
	store.clear();
	store.flush();
}

TEST_F(DirectorTest, ASaveOfSeveralFlushesInAFrameReachesTheDiskOnceWhenTheFrameEnds) {
	const std::filesystem::path folder = std::filesystem::path(ZEST_TEST_ASSET_ROOT) / "director-save";
	std::filesystem::remove_all(folder);
	KeyValueStore &store = KeyValueStore::getInstance();
	store.open(folder);
	RefPtr<Scene> scene = runNewScene();
	// Starts as true so that the test also fails if the callback never runs.
	bool onDiskDuringTheFrame = true;
	scene->runAction(CallBack::create([&] {
		store.setInteger("day", 2);
		store.flush();
		// Looked at between the two flushes, when a flush that wrote at once would have put the
		// day on disk without the lemons.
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

TEST_F(DirectorTest, EndingFinishesTheFrameFlushesTheStoreAndReturnsFromTheLoop) {
	// Ends on its third frame, then writes the store; the one updated after it writes too.
	struct Ender : Node {
		int frame = 0;
		int drawnOnFrame = 0;
		void update(float) override {
			++frame;
			if (frame == 3 || frame == 300) { // the second is only there so that a fault cannot hang the test
				SceneDirector::getInstance().end();
				// Written after end() was called, so it reaches the disk only if the ending frame
				// goes on to its store flush.
				KeyValueStore::getInstance().setInteger("endedOnFrame", frame);
			}
		}
		void draw(RenderContext &, const Affine &) override { drawnOnFrame = frame; }
	};
	// Added and scheduled after the Ender, so on the ending frame its update comes once isEnding()
	// is already true; its value in the file shows that the remaining updates still ran.
	struct Later : Node {
		void update(float) override {
			if (SceneDirector::getInstance().isEnding()) KeyValueStore::getInstance().setBool("laterUpdateRan", true);
		}
	};
	struct Game : Application {
		// Held here as well as by the scene, so that drawnOnFrame can be read after the loop has
		// returned.
		RefPtr<Ender> ender{new Ender()};
		bool applicationDidFinishLaunching() override {
			RefPtr<Scene> scene = Scene::create();
			ender->setContentSize({10, 10});
			ender->setPosition(100, 100);
			scene->addChild(ender);
			ender->scheduleUpdate();
			RefPtr<Later> later(new Later());
			scene->addChild(later);
			later->scheduleUpdate();
			SceneDirector::getInstance().runWithScene(scene);
			return true;
		}
		void applicationDidEnterBackground() override {}
		void applicationWillEnterForeground() override {}
	} game;
	ASSERT_TRUE(Platform::getInstance().start(platformOptions(), game));

	// Returns once the director has ended. Were the first end() ignored, the loop would go on to
	// frame 300 and the frame count below would show it.
	Platform::getInstance().run();
	EXPECT_EQ(director().getFrameCount(), 3u);
	EXPECT_EQ(game.ender->drawnOnFrame, 3) << "the ending frame is drawn";
	KeyValueStore &store = KeyValueStore::getInstance();
	EXPECT_FALSE(store.hasUnsavedChanges());
	std::ifstream file(store.filePath());
	const nlohmann::json saved = nlohmann::json::parse(file, nullptr, false);
	EXPECT_EQ(saved["endedOnFrame"]["value"], 3) << saved;
	EXPECT_EQ(saved["laterUpdateRan"]["value"], true) << saved;
	store.clear();
	Platform::getInstance().shutdown();
}

} // namespace
