// Large pictures let go give their memory back over the next frames, not all in the frame that
// lets them go (a screen's label pictures at the end of its fade); small ones at once.
#include "backend.h"
#include "sdl_types.h"

#include "support/font_bytes.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace {

using namespace engine;

backend::Image *textPicture(backend::Font *p_font, const std::string &p_text) {
	const int width = backend::measureText(p_font, p_text);
	const backend::TextLayout layout{{&p_text, 1}, {&width, 1}, width, backend::fontLineSkip(p_font), 0, backend::TextAlign::Left};
	return backend::renderText(p_font, nullptr, layout, {255, 255, 255, 255}, {});
}

TEST(LetGoImagesTest, LargePicturesAreFreedAFewAtATimeAndSmallOnesAtOnce) {
	const auto bytes = zest::testing::fontBytes(ZEST_TEST_FONT);
	std::string error;
	backend::Font *large = backend::openFont(bytes, 400, 0, error);
	backend::Font *small = backend::openFont(bytes, 12, 0, error);
	ASSERT_TRUE(large && small) << error;
	backend::freeLetGoImages(std::numeric_limits<double>::infinity());

	for (int i = 0; i < 3; ++i) {
		backend::Image *picture = textPicture(large, "Let go");
		ASSERT_TRUE(picture);
		ASSERT_GE(size_t(picture->surface->pitch) * size_t(picture->surface->h), size_t(256) << 10);
		backend::destroyImage(picture);
	}
	backend::destroyImage(textPicture(small, "Let go"));
	EXPECT_EQ(backend::letGoImagesWaiting(), 3u);
	// No time left: one, so that every picture is freed within a few frames.
	backend::freeLetGoImages(0);
	EXPECT_EQ(backend::letGoImagesWaiting(), 2u);
	backend::freeLetGoImages(std::numeric_limits<double>::infinity());
	EXPECT_EQ(backend::letGoImagesWaiting(), 0u);
	backend::closeFont(large);
	backend::closeFont(small);
}

} // namespace
