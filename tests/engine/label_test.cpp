#include "engine_fixture.h"

#include "engine/label.h"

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

TEST_F(LabelTest, TheTextPictureIsRemadeOnlyWhenTheTextOrStyleChanges) {
	RefPtr<Label> label = Label::create("75\xC2\xBA" "F", "DejaVuSans.ttf", 20);
	Texture *first = label->getTextTexture();
	ASSERT_NE(first, nullptr);
	label->setString("75\xC2\xBA" "F");
	EXPECT_EQ(label->getTextTexture(), first);
	EXPECT_EQ(first->getHeight(), int(label->getContentSize().height));
	label->setTextColor({255, 255, 0, 255});
	EXPECT_NE(label->getTextTexture(), nullptr);
}

} // namespace
