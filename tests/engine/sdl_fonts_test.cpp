// The text backend lays out and draws lines itself (so that measuring allocates nothing); what
// it gives must be what SDL_ttf gives, width for width and pixel for pixel, or labels would
// change size and look on screen.
#include "backend.h"
#include "sdl_types.h"

#include "support/built_assets.h"
#include "support/font_bytes.h"
#include "support/laid_out_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace engine;

// DejaVu has GPOS (laid out by advances alone); the game's own font has a 'kern' table (kerned).
const std::string kFonts[] = {ZEST_TEST_FONT, ZEST_TEST_BOLD_FONT,
		(zest::testing::builtAssets() / "fonts" / "HoboStd.ttf").string()};
const char *const kTexts[] = {"$40.25", "Water Tree", "AVAWAY Ta To LT.", "75\xC2\xBA" "F", "Lemons: 6",
		"+25 Reputation", "Would you like to continue your old game?", "jf\xE2\x80\x94" "fix\xFF" "T"};

// Text in one colour is kept as its coverage, a byte a pixel.
uint8_t alphaAt(const SDL_Surface *p_surface, int p_x, int p_y) {
	if (p_surface->format->BytesPerPixel == 1) {
		return static_cast<const uint8_t *>(p_surface->pixels)[p_y * p_surface->pitch + p_x];
	}
	return uint8_t(reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(p_surface->pixels) + p_y * p_surface->pitch)[p_x] >> 24);
}

TEST(SdlFontsTest, LinesAreMeasuredAndDrawnAsSdlTtfMeasuresAndDrawsThem) {
	for (const std::string &file : kFonts) {
		if (!std::filesystem::exists(file)) {
			ADD_FAILURE() << file << " is missing: scripts/setup installs it, and the build makes the game's";
			continue;
		}
		const auto bytes = zest::testing::fontBytes(file);
		for (int size : {9, 17, 24, 40, 71}) {
			for (int outline : {0, 2, 5}) {
				std::string error;
				backend::Font *ours = backend::openFont(bytes, size, outline, error);
				ASSERT_NE(ours, nullptr) << error;
				TTF_Font *theirs = TTF_OpenFont(file.c_str(), size);
				ASSERT_NE(theirs, nullptr);
				TTF_SetFontOutline(theirs, outline);
				for (const char *text : kTexts) {
					for (uint8_t alpha : {uint8_t(255), uint8_t(128)}) {
						SCOPED_TRACE(std::string(file) + " size " + std::to_string(size) + " outline " +
								std::to_string(outline) + " alpha " + std::to_string(alpha) + ": " + text);
						int width = 0, height = 0;
						ASSERT_EQ(TTF_SizeUTF8(theirs, text, &width, &height), 0);
						ASSERT_EQ(backend::measureText(ours, text), width);

						const std::string line = text;
						const int lineWidth = width;
						backend::TextLayout layout{{&line, 1}, {&lineWidth, 1}, width, height, 0, backend::TextAlign::Left};
						backend::Image *drawn = backend::renderText(ours, nullptr, layout, {255, 255, 255, alpha}, {});
						SDL_Surface *expected = TTF_RenderUTF8_Blended(theirs, text, SDL_Color{255, 255, 255, alpha});
						ASSERT_TRUE(drawn && expected);
						ASSERT_EQ(drawn->surface->w, expected->w);
						ASSERT_EQ(drawn->surface->h, expected->h);
						int differing = 0;
						for (int y = 0; y < expected->h; ++y) {
							for (int x = 0; x < expected->w; ++x) {
								differing += alphaAt(drawn->surface, x, y) != alphaAt(expected, x, y);
							}
						}
						EXPECT_EQ(differing, 0);
						SDL_FreeSurface(expected);
						backend::destroyImage(drawn);
					}
				}
				TTF_CloseFont(theirs);
				backend::closeFont(ours);
			}
		}
	}
}

// The software renderer's outlined text is drawn in premultiplied colours straight away: it
// must be the straight-alpha text premultiplied (to two units: the straight colours are cut
// down twice where text meets its outline), whether the picture is new or drawn again in an
// old one's pixels.
TEST(SdlFontsTest, OutlinedTextDrawnPremultipliedIsTheStraightTextPremultiplied) {
	const zest::testing::LaidOutText lines(40, 3, {"Lemonade: $1.25", "Wjg AVA"});
	ASSERT_TRUE(lines.font && lines.outlined) << lines.error;
	backend::Font *font = lines.font, *outlined = lines.outlined;
	// Lines closer than the font's own skip, so that one line's outline falls on the other's text.
	const backend::TextLayout layout = lines.layout(backend::fontLineSkip(font) * 3 / 4);
	const Color4B text{250, 220, 40, 255}, outline{90, 30, 160, 200};
	const bool wasPremultiplied = backend::premultipliedPictures();
	backend::setPremultipliedPictures(false);
	backend::Image *straight = backend::renderText(font, outlined, layout, text, outline);
	backend::setPremultipliedPictures(true);
	backend::Image *made = backend::renderText(font, outlined, layout, text, outline);
	backend::Image *old = backend::renderText(font, outlined, layout, {0, 0, 0, 255}, {255, 255, 255, 255});
	backend::Image *remade = backend::renderText(font, outlined, layout, text, outline, old);
	backend::setPremultipliedPictures(wasPremultiplied);
	ASSERT_TRUE(straight && made && remade);
	EXPECT_EQ(remade, old);
	for (const backend::Image *image : {made, remade}) {
		ASSERT_TRUE(image->premultiplied && !image->coverage);
		ASSERT_EQ(image->surface->w, straight->surface->w);
		ASSERT_EQ(image->surface->h, straight->surface->h);
		int worst = 0, inked = 0;
		for (int y = 0; y < straight->surface->h; ++y) {
			const auto *want = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(straight->surface->pixels) + y * straight->surface->pitch);
			const auto *got = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(image->surface->pixels) + y * image->surface->pitch);
			for (int x = 0; x < straight->surface->w; ++x) {
				const uint32_t a = want[x] >> 24;
				inked += a > 0;
				for (int shift : {24, 16, 8, 0}) {
					const int channel = int((want[x] >> shift) & 0xFF);
					const int expected = shift == 24 ? channel : (channel * int(a) + 127) / 255;
					worst = std::max(worst, std::abs(expected - int((got[x] >> shift) & 0xFF)));
				}
			}
		}
		EXPECT_GT(inked, 1000);
		EXPECT_LE(worst, 2);
	}
	for (backend::Image *image : {straight, made, remade}) {
		backend::destroyImage(image);
	}
}

} // namespace
