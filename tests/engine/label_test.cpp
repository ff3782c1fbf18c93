#include "engine_fixture.h"

#include "engine/label.h"
#include "engine/offscreen_canvas.h"
#include "engine/render_context.h"
#include "engine/texture.h"

#include "support/allocation_counter.h"

#include <functional>
#include <string>

using namespace engine;
using engine::testing::EngineTest;

namespace {

class LabelTest : public EngineTest {};

TEST_F(LabelTest, ContentSizeCoversEveryLineAndTheOutline) {
	RefPtr<Label> one = Label::create("Day 1 Over", "DejaVuSans.ttf", 20);
	ASSERT_GT(one->getLineHeight(), 0);
	EXPECT_EQ(one->getLineCount(), 1u);
	EXPECT_FLOAT_EQ(one->getContentSize().height, one->getLineHeight());
	const float width = one->getContentSize().width;
	EXPECT_GT(width, 50);

	one->enableOutline({255, 170, 5, 255}, 6);
	EXPECT_FLOAT_EQ(one->getContentSize().width, width + 12);
	EXPECT_FLOAT_EQ(one->getContentSize().height, one->getLineHeight() + 12);

	RefPtr<Label> two = Label::create("first\nsecond line", "DejaVuSans.ttf", 20);
	EXPECT_EQ(two->getLineCount(), 2u);
	EXPECT_FLOAT_EQ(two->getContentSize().height, 2 * two->getLineHeight());
}

// A context that may make for so many questions a frame, as a preparing one whose time runs out.
struct RationedContext : RenderContext {
	mutable int answers = 0;
	int drawn = 0;
	void drawTexture(Texture &, const Rect &, const Rect &, const Affine &, Color4B) override { ++drawn; }
	void drawBatch(Texture &, const BatchVertex *, int) override {}
	void fillRect(const Rect &, const Affine &, Color4B) override {}
	void fillView(Color4B) override {}
	Rect viewRect() const override { return {{0, 0}, {480, 320}}; }
	bool mayMake() const override { return answers-- > 0; }
};

// A large text's glyphs are made over several frames where one frame's time would not do,
// its picture once they are all made, and the same picture as a label makes at once.
TEST_F(LabelTest, ATextsGlyphsAreMadeOverFramesWhereAFramesTimeIsShort) {
	RefPtr<Label> title = Label::create("ZESTORAMA", "DejaVuSans.ttf", 90);
	title->enableOutline({40, 40, 40, 255}, 4);
	RationedContext context;
	int frames = 0;
	while (title->getPictureCount() == 0 && frames < 40) {
		context.answers = 4;
		title->draw(context, Affine::identity());
		++frames;
	}
	EXPECT_GT(frames, 2);
	EXPECT_LT(frames, 40);
	EXPECT_EQ(context.drawn, 1) << "drawn once, when its picture was made";

	RefPtr<Label> atOnce = Label::create("ZESTORAMA", "DejaVuSans.ttf", 90);
	atOnce->enableOutline({40, 40, 40, 255}, 4);
	Texture *made = title->getTextTexture();
	Texture *whole = atOnce->getTextTexture();
	ASSERT_TRUE(made && whole);
	EXPECT_EQ(made->getWidth(), whole->getWidth());
	EXPECT_EQ(made->getHeight(), whole->getHeight());
}

TEST_F(LabelTest, AMaximumLineWidthWrapsAtWordsAndTheWidthIsTheWidestLine) {
	const std::string text = "Donate to charity to gain reputation among the public.";
	RefPtr<Label> label = Label::create(text, "DejaVuSans.ttf", 16);
	const float unwrapped = label->getContentSize().width;
	label->setMaxLineWidth(unwrapped / 2.5f);
	EXPECT_GE(label->getLineCount(), 3u);
	EXPECT_LE(label->getContentSize().width, unwrapped / 2.5f);
	std::string rejoined;
	for (const auto &line : label->getLines()) rejoined += (rejoined.empty() ? "" : " ") + line;
	EXPECT_EQ(rejoined, text) << "wrapping only breaks at spaces";

	// A word longer than the limit on its own is broken, never looped over.
	label->setString("Supercalifragilistic");
	label->setMaxLineWidth(30);
	EXPECT_GT(label->getLineCount(), 2u);
}

TEST_F(LabelTest, AMissingFontIsLoggedOnceAndLeavesAnEmptyLabel) {
	RefPtr<Label> a = Label::create("Play", "NoSuchFont.ttf", 20);
	RefPtr<Label> b = Label::create("Again", "NoSuchFont.ttf", 20);
	EXPECT_EQ(a->getContentSize(), (Size{0, 0}));
	EXPECT_EQ(b->getTextTexture(), nullptr);
	EXPECT_EQ(countLogs("NoSuchFont.ttf"), 1u);
}

TEST_F(LabelTest, TheTextIsMeasuredAndItsPictureMadeAgainOnlyWhenTheTextOrStyleChanges) {
	const Color4B orange{255, 170, 5, 255};
	RefPtr<Label> label = Label::create("75\xC2\xBA" "F", "DejaVuSans.ttf", 20);
	label->enableOutline(orange, 3);
	label->setMaxLineWidth(200);
	label->setAlignment(TextAlignment::Center);
	label->setTextColor(Color4B{255, 255, 255, 255});
	Texture *first = label->getTextTexture();
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->getHeight(), int(label->getContentSize().height));

	struct Case {
		const char *what;
		std::function<void(Label &)> set;
		int measures;
		int pictures;
	};
	// In order: each change leaves the label with the values the next cases repeat.
	const Case cases[] = {
			{"same text", [](Label &p_l) { p_l.setString("75\xC2\xBA" "F"); }, 0, 0},
			{"same font", [](Label &p_l) { p_l.setFont("DejaVuSans.ttf", 20); }, 0, 0},
			{"same outline", [&](Label &p_l) { p_l.enableOutline(orange, 3); }, 0, 0},
			{"same maximum width", [](Label &p_l) { p_l.setMaxLineWidth(200); }, 0, 0},
			{"same alignment", [](Label &p_l) { p_l.setAlignment(TextAlignment::Center); }, 0, 0},
			{"same colour", [](Label &p_l) { p_l.setTextColor(Color4B{255, 255, 255, 255}); }, 0, 0},
			{"new text", [](Label &p_l) { p_l.setString("80\xC2\xBA" "F"); }, 1, 1},
			{"new font size", [](Label &p_l) { p_l.setFont("DejaVuSans.ttf", 24); }, 1, 1},
			{"new outline width", [&](Label &p_l) { p_l.enableOutline(orange, 4); }, 1, 1},
			{"new outline colour", [](Label &p_l) { p_l.enableOutline({0, 0, 0, 255}, 4); }, 0, 1},
			{"new maximum width", [](Label &p_l) { p_l.setMaxLineWidth(300); }, 1, 1},
			{"new alignment", [](Label &p_l) { p_l.setAlignment(TextAlignment::Right); }, 0, 1},
			{"new colour", [](Label &p_l) { p_l.setTextColor({255, 255, 0, 255}); }, 0, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const unsigned measuredBefore = label->getLayoutCount();
		const unsigned madeBefore = label->getPictureCount();
		c.set(*label);
		EXPECT_NE(label->getTextTexture(), nullptr);
		label->getTextTexture(); // asking again makes nothing
		EXPECT_EQ(label->getLayoutCount() - measuredBefore, unsigned(c.measures));
		EXPECT_EQ(label->getPictureCount() - madeBefore, unsigned(c.pictures));
	}
}

TEST_F(LabelTest, ANewShortTextAllocatesNothingOnceTheLabelIsWarm) {
	RefPtr<Label> money = Label::create("$40.25", "DejaVuSans.ttf", 20);
	money->enableOutline({255, 170, 5, 255}, 3);
	RefPtr<Label> wrapped = Label::create("", "DejaVuSans.ttf", 16);
	wrapped->setMaxLineWidth(160);
	wrapped->setAlignment(TextAlignment::Center);
	const char *const texts[] = {"$39.75", "199", "5 days left", "Lemons: 10, Sugar: 11",
			"Ice: 9 \xC2\xBA\nLemons:", "Sixty-three bytes of text, wrapped at words onto a few lines..."};
	// Warm: the characters have been seen, and each label has held as many lines as it will (the
	// wrapping label as many as any of the texts takes in this font).
	money->setString("$40.25 \xC2\xBA\n$40.25");
	wrapped->setString("Lemons: 6, Sugar: 9\nIce: 10 \xC2\xBA Supercalifragilisticexpialidocious, $1.00 the cup");
	for (const char *text : texts) {
		RefPtr<Label> probe = Label::create(text, "DejaVuSans.ttf", 16);
		probe->setMaxLineWidth(160);
		ASSERT_GE(wrapped->getLineCount(), probe->getLineCount()) << text;
	}
	money->getTextTexture();
	wrapped->getTextTexture();
	struct Measured {
		Size money;
		Size wrapped;
		size_t lines;
	};
	Measured measured[std::size(texts)];
	zest::testing::startCountingAllocations();
	for (size_t i = 0; i < std::size(texts); ++i) {
		money->setString(texts[i]);
		wrapped->setString(texts[i]);
		measured[i] = {money->getContentSize(), wrapped->getContentSize(), wrapped->getLineCount()};
	}
	EXPECT_EQ(zest::testing::stopCountingAllocations(), 0);

	// The same measures as a label that meets each text afresh, and pictures of that size.
	for (size_t i = 0; i < std::size(texts); ++i) {
		SCOPED_TRACE(texts[i]);
		RefPtr<Label> fresh = Label::create(texts[i], "DejaVuSans.ttf", 20);
		fresh->enableOutline({0, 0, 0, 255}, 3);
		EXPECT_EQ(measured[i].money, fresh->getContentSize());
		RefPtr<Label> freshWrapped = Label::create(texts[i], "DejaVuSans.ttf", 16);
		freshWrapped->setMaxLineWidth(160);
		EXPECT_EQ(measured[i].wrapped, freshWrapped->getContentSize());
		EXPECT_EQ(measured[i].lines, freshWrapped->getLineCount());
		ASSERT_NE(fresh->getTextTexture(), nullptr);
		EXPECT_EQ(fresh->getTextTexture()->getWidth(), int(fresh->getContentSize().width));
		EXPECT_EQ(fresh->getTextTexture()->getHeight(), int(fresh->getContentSize().height));
	}
}

} // namespace

namespace {

// A label whose new text fits the picture it has draws it there: nothing is allocated for it,
// in the label or in either renderer, and the frame shows what a label made for that text shows.
TEST_F(LabelTest, ANewTextIsDrawnInTheLabelsPictureAsAFreshLabelWouldDrawIt) {
	for (const auto renderer : {OffscreenCanvas::Renderer::Software, OffscreenCanvas::Renderer::SdlSoftware}) {
		SCOPED_TRACE(renderer == OffscreenCanvas::Renderer::Software ? "software" : "SDL");
		RefPtr<Scene> scene = runNewScene();
		std::unique_ptr<OffscreenCanvas> canvas = OffscreenCanvas::create(240, 80, renderer);
		ASSERT_TRUE(canvas);
		auto drawn = [&](Label &p_label) {
			p_label.setPosition(120, 40);
			scene->addChild(&p_label);
			director().drawFrame(canvas->beginFrame({40, 90, 160, 255}));
			canvas->endFrame();
			std::vector<Color4B> pixels;
			canvas->readPixels(pixels);
			p_label.removeFromParent();
			return pixels;
		};
		auto styled = [](std::string_view p_text) {
			RefPtr<Label> label = Label::create(p_text, "DejaVuSans.ttf", 20);
			label->enableOutline({255, 170, 5, 255}, 3);
			label->setColor({250, 250, 200});
			return label;
		};
		RefPtr<Label> money = styled("$1,234.56");
		drawn(*money);
		Texture *picture = money->getTextTexture();
		for (const char *text : {"$9.75", "$12.50", "$999.99"}) {
			SCOPED_TRACE(text);
			money->setString(text);
			const uint64_t before = picture->getId();
			zest::testing::startCountingAllocations();
			money->getTextTexture();
			EXPECT_EQ(zest::testing::stopCountingAllocations(), 0);
			EXPECT_EQ(money->getTextTexture(), picture);
			EXPECT_NE(picture->getId(), before); // a new picture to every cache
			const std::vector<Color4B> shown = drawn(*money);
			EXPECT_EQ(shown, drawn(*styled(text)));
		}
		// A picture that something else holds (a recorded frame) is not drawn over.
		RefPtr<Texture> held(money->getTextTexture());
		money->setString("$1.00");
		EXPECT_NE(money->getTextTexture(), held.get());
		EXPECT_EQ(drawn(*money), drawn(*styled("$1.00")));
	}
}

} // namespace
