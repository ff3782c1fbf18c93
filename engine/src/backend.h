// The engine's private view of its platform backend (engine/backend/, the only place that
// includes SDL): decoded images, fonts and text rendering. Drawing, windows, events and
// sound have their own interfaces. Every function logs nothing; callers decide what to say.
#pragma once

#include "engine/math.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::backend {

struct Image;
struct DeviceTexture;
struct Font;

// Images ---------------------------------------------------------------------------------
// Whether pictures made from now on (decoded, gradients, text) are premultiplied: the
// platform says so when it draws in software, before it loads anything, so that the software
// renderer keeps one copy of each picture, made on the thread that decodes it. Off until set.
void setPremultipliedPictures(bool p_on);
bool premultipliedPictures();
// Decodes the PNG in p_bytes; nothing else is read as a picture, whatever its name. Null with
// r_error on failure. r_warning gets what the decoder noted about a picture it still decoded.
// The caller checks the size the header claims first: this allocates width × height × 4 bytes.
Image *decodePng(std::string_view p_bytes, std::string &r_error, std::string &r_warning);
// Readies a helper thread for decodePng; false where memory is too short for it to report a
// failure, and the thread must decode nothing: SDL keeps each thread's error in storage it
// makes on the thread's first error, and a thread whose first error is running out of memory
// recurses until its stack is gone.
bool readyDecodingThread();
// Gives back what SDL keeps for the helper thread, before it ends.
void endDecodingThread();
// Bytes held by the decoded pictures alive now (not placeholders, text or gradients).
std::uint64_t decodedPictureBytes();
// A 64 × 64 magenta and black checkerboard.
Image *createPlaceholderImage();
// A small opaque-white image; tinted and stretched it draws any solid colour.
Image *createWhiteImage();
// Colours interpolated along p_direction (start colour where the vector comes from).
Image *createGradientImage(Color4B p_start, Color4B p_end, Vec2 p_direction);
void imageSize(const Image *p_image, int &r_width, int &r_height);
// A large image's memory is given back later, by freeLetGoImages, a small one's at once. Main
// thread only (textures destroy their images).
void destroyImage(Image *p_image);
// Gives back the memory of large images destroyed earlier, for about p_seconds (one image at
// least): the director calls it once a frame, the platform with no limit when it ends.
void freeLetGoImages(double p_seconds);
size_t letGoImagesWaiting();
void destroyDeviceTexture(DeviceTexture *p_texture);

// Fonts ------------------------------------------------------------------------------------
// p_outline > 0 opens the face for drawing outlines of that width. Sizes and outlines are
// whole pixels, as SDL_ttf takes them; labels round fractional ones before they ask. The face
// reads p_file (the font file's bytes) as long as it is open, and keeps it alive.
Font *openFont(std::shared_ptr<const std::string> p_file, int p_pixelSize, int p_outline, std::string &r_error);
void closeFont(Font *p_font);
// Distance between baselines of consecutive lines, in pixels.
int fontLineSkip(const Font *p_font);
// Width in pixels of one line of UTF-8 text, as renderText lays it out. Allocates nothing once
// the font has seen the line's characters, so a label may be measured in any frame.
int measureText(Font *p_font, std::string_view p_utf8);
bool fontHasGlyph(Font *p_font, uint32_t p_codePoint);

enum class TextAlign { Left, Center, Right };

// Views of the label's own lines; they live as long as the call.
struct TextLayout {
	std::span<const std::string> lines;
	std::span<const int> lineWidths;
	int width = 0;   // widest line, without outline
	int lineSkip = 0;
	int outline = 0;
	TextAlign align = TextAlign::Left;
};

// Measure glyphs now, once each, so that a later text in a steady frame finds them measured
// (measuring a glyph for the first time allocates): the glyphs a number is made of (the space,
// the digits and ASCII's signs), for a text that counts; all of printable ASCII (a font without
// an outline), for a font that shows a picture. Other glyphs are measured as texts need them.
// Not when a font is opened: a screen's build opens many fonts, most showing a few words.
void measureNumberGlyphs(Font *p_font);
void measurePrintableAscii(Font *p_font);
// Makes the pictures of p_text's glyphs that are not made yet, one at a time while p_goOn()
// holds, so that a large text's glyphs (a title at 4K) are made over several frames' preparing;
// true when every one is made.
bool prepareGlyphImages(Font *p_font, std::string_view p_text, const std::function<bool()> &p_goOn);
// Makes the pictures of the ten digits now, once: a counter (the money, the stock) shows a
// digit for the first time in a steady frame, where rendering it would allocate.
void prepareDigits(Font *p_font);

// Renders the laid-out lines into one image of (width + 2·outline) × (lines·lineSkip + 2·outline):
// the outline (if any) in p_outlineColor beneath the text in p_textColor; text without an
// outline is kept as its coverage alone (a byte a pixel: Image::coverage). With p_into (an
// image that renderText made), the text is drawn in its pixels when it fits there, and
// p_into is returned; otherwise a new image, with room for a somewhat wider text.
Image *renderText(Font *p_font, Font *p_outlineFont, const TextLayout &p_layout, Color4B p_textColor,
		Color4B p_outlineColor, Image *p_into = nullptr);

// Files ------------------------------------------------------------------------------------
// Where files live in memory (the browser), copies them to lasting storage after a file was
// replaced; elsewhere the disk keeps them and this is not called.
void persistFiles();

} // namespace engine::backend
