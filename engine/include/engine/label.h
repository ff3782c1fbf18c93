// Label: TrueType text. Font file and size (pixels), text colour, an optional outline drawn
// beneath the text, a maximum line width that wraps the text at word boundaries, and the
// horizontal alignment of lines; lines are laid out from the top. The content size is that
// of the whole text (widest line and all lines, plus the outline on each side); the line
// height is the font's line skip. Setting a value the label already has does nothing; the
// text is measured again only when the text, font, outline width or maximum width changes,
// and its picture is made again (when next drawn) only when the text or its style changes.
// A missing font is logged once and the label stays empty.
#pragma once

#include "engine/node.h"
#include "engine/texture.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextAlignment { Left, Center, Right };

class Label : public Node {
public:
	static RefPtr<Label> create(std::string_view p_text, std::string_view p_fontFile, float p_fontSize);
	const char *typeName() const override { return "Label"; }

	void setString(std::string_view p_text);
	const std::string &getString() const { return text_; }
	void setFont(std::string_view p_fontFile, float p_fontSize);
	const std::string &getFontFile() const { return fontFile_; }
	float getFontSize() const { return fontSize_; }
	void setTextColor(Color4B p_color);
	Color4B getTextColor() const { return textColor_; }
	// Width in pixels; 0 switches the outline off.
	void enableOutline(Color4B p_color, int p_width);
	int getOutlineWidth() const { return outlineWidth_; }
	Color4B getOutlineColor() const { return outlineColor_; }
	// 0 means no wrapping.
	void setMaxLineWidth(float p_width);
	float getMaxLineWidth() const { return maxLineWidth_; }
	void setAlignment(TextAlignment p_alignment);
	TextAlignment getAlignment() const { return alignment_; }
	float getLineHeight() const { return float(lineHeight_); }
	size_t getLineCount() const { return lines_.size(); }
	const std::vector<std::string> &getLines() const { return lines_; }
	// How many times the text was laid out and measured, and its picture made, since the
	// label was created: what a check for needless work looks at.
	unsigned getLayoutCount() const { return layouts_; }
	unsigned getPictureCount() const { return pictures_; }

	// The rendered text, made now if the text or style changed; null for an empty label.
	Texture *getTextTexture();
	// Draws the text with p_world and the given tint (buttons tint their titles).
	void drawText(RenderContext &p_context, const Affine &p_world, Color4B p_tint);
	void draw(RenderContext &p_context, const Affine &p_world) override;
	void describe(StateWriter &p_writer) const override;

protected:
	Label() = default;
	bool init(std::string_view p_text, std::string_view p_fontFile, float p_fontSize);

private:
	void relayout();

	std::string text_;
	std::string fontFile_;
	float fontSize_ = 12;
	Color4B textColor_{255, 255, 255, 255};
	Color4B outlineColor_{0, 0, 0, 255};
	int outlineWidth_ = 0;
	float maxLineWidth_ = 0;
	TextAlignment alignment_ = TextAlignment::Left;
	int lineHeight_ = 0;
	std::vector<std::string> lines_;
	std::vector<int> lineWidths_;
	int textWidth_ = 0;
	RefPtr<Texture> texture_;
	bool textureStale_ = true;
	unsigned layouts_ = 0;
	unsigned pictures_ = 0;
};

} // namespace engine
