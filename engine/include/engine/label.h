// Label: TrueType text. Font file and size (pixels), text colour, an optional outline drawn
// beneath the text, a maximum line width that wraps the text at word boundaries, and the
// horizontal alignment of lines; lines are laid out from the top. The content size is that
// of the whole text (widest line and all lines, plus the outline on each side); the line
// height is the font's line skip. Setting a value the label already has does nothing; the
// text is measured again only when the text, font, outline width or maximum width changes,
// and its picture is made again (when next drawn) only when the text or its style changes.
// A missing font is logged once and the label stays empty. Changing the text allocates
// nothing once the font has seen its characters and the label has held as many lines: texts
// of up to shortText bytes fit the room made with the label, longer ones may allocate (the
// HUD rewrites its numbers in steady frames). The picture itself is made when next drawn (not by
// a context preparing whose time is spent: RenderContext::mayMake), in
// the pixels of the label's last picture when it fits there (a picture is made with room for a
// quarter more width) and nothing else holds that one: then it allocates nothing either.
//
// Sizes and the frame: one picture size serves a whole size class, so texts follow the
// stage's ratio to the class's reference frame (SceneDirector::getTextScale, read when the
// label is made). A plain label's font size is a fraction of the frame already; its outline
// width, a fixed number of pixels at the reference frame, is multiplied by the ratio. A
// button's title (sized in its button's units) is the other way round: the button's fit to a
// fraction of the frame already scales it, so its font size, a fraction of the frame too, is
// divided by the ratio and its outline kept. Both are exact at the reference frame and in
// proportion to the stage elsewhere. Fonts and outlines are drawn in whole pixels: a size is
// rounded to the nearest pixel, and an outline that is not off never falls below one.
#pragma once

#include "engine/node.h"
#include "engine/texture.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace backend {
struct Font;
} // namespace backend

enum class TextAlignment { Left, Center, Right };

class Label : public Node {
public:
	static constexpr size_t shortText = 63;

	static RefPtr<Label> create(std::string_view p_text, std::string_view p_fontFile, float p_fontSize);
	const char *typeName() const override { return "Label"; }

	void setString(std::string_view p_text);
	const std::string &getString() const { return text_; }
	void setFont(std::string_view p_fontFile, float p_fontSize);
	const std::string &getFontFile() const { return fontFile_; }
	// As set; getDrawnFontSize is the pixel size the text is drawn at, in the label's units.
	float getFontSize() const { return fontSize_; }
	int getDrawnFontSize() const;
	void setTextColor(Color4B p_color);
	Color4B getTextColor() const { return textColor_; }
	// Width in pixels at the reference frame; 0 switches the outline off.
	void enableOutline(Color4B p_color, float p_width);
	float getOutlineWidth() const { return outlineWidth_; }
	// The outline's width as drawn, whole pixels in the label's units.
	int getDrawnOutlineWidth() const { return outlinePixels_; }
	// A button's title: sized in its button's units (see above).
	void setSizedByButton(bool p_byButton);
	bool isSizedByButton() const { return sizedByButton_; }
	Color4B getOutlineColor() const { return outlineColor_; }
	// 0 means no wrapping.
	void setMaxLineWidth(float p_width);
	float getMaxLineWidth() const { return maxLineWidth_; }
	void setAlignment(TextAlignment p_alignment);
	TextAlignment getAlignment() const { return alignment_; }
	float getLineHeight() const { return float(lineHeight_); }
	size_t getLineCount() const { return lineCount_; }
	// Valid until the text or the measures change.
	std::span<const std::string> getLines() const { return {lines_.data(), lineCount_}; }
	// How many times the text was laid out and measured, and its picture made, since the
	// label was created: what a check for needless work looks at.
	unsigned getLayoutCount() const { return layouts_; }
	unsigned getPictureCount() const { return pictures_; }

	// The rendered text, made now if the text or style changed; null for an empty label.
	Texture *getTextTexture();
	// Draws the text with p_world and the given tint (buttons tint their titles).
	void drawText(RenderContext &p_context, const Affine &p_world, Color4B p_tint);
	void draw(RenderContext &p_context, const Affine &p_world) override;
	void prepareDrawing(RenderContext &p_context) override;
	void describe(StateWriter &p_writer) const override;

protected:
	Label() = default;
	bool init(std::string_view p_text, std::string_view p_fontFile, float p_fontSize);

private:
	// p_newText: the text changed (a number whose text changes is counting).
	void relayout(bool p_newText = false);
	void wrapParagraph(backend::Font *p_font, std::string_view p_paragraph);
	void breakWord(backend::Font *p_font, std::string_view p_word, size_t &r_line);
	// Empties the next line slot and returns its index.
	size_t startLine();
	void measureOutline();
	// Makes the text's glyph pictures while p_context may make; whether all are made and the
	// text's picture may be made too.
	bool makeGlyphs(RenderContext &p_context);

	std::string text_;
	std::string fontFile_;
	float fontSize_ = 12;
	Color4B textColor_{255, 255, 255, 255};
	Color4B outlineColor_{0, 0, 0, 255};
	float outlineWidth_ = 0;
	int outlinePixels_ = 0;
	float frameScale_ = 1;
	bool sizedByButton_ = false;
	float maxLineWidth_ = 0;
	TextAlignment alignment_ = TextAlignment::Left;
	int lineHeight_ = 0;
	// Slots are reused (not freed) from one layout to the next, so their room stays; the first
	// lineCount_ are the lines.
	std::vector<std::string> lines_;
	size_t lineCount_ = 0;
	std::vector<int> lineWidths_;
	int textWidth_ = 0;
	RefPtr<Texture> texture_;
	bool textureStale_ = true;
	unsigned layouts_ = 0;
	unsigned pictures_ = 0;
};

} // namespace engine
