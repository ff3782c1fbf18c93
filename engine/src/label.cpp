#include "engine/label.h"

#include "backend.h"
#include "engine/render_context.h"
#include "engine/state_writer.h"
#include "font_cache.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

int pixelSize(float p_fontSize) { return std::max(1, int(std::lround(p_fontSize))); }

// Length in bytes of the UTF-8 sequence starting with p_lead (1 for stray bytes).
size_t sequenceLength(unsigned char p_lead) {
	if (p_lead >= 0xF0) return 4;
	if (p_lead >= 0xE0) return 3;
	if (p_lead >= 0xC0) return 2;
	return 1;
}

// Splits a word that is wider than p_max on its own into pieces that fit (at least one
// character each, so progress is always made).
void breakWord(backend::Font *p_font, const std::string &p_word, float p_max, std::vector<std::string> &r_lines,
		std::string &r_current) {
	std::string piece;
	for (size_t i = 0; i < p_word.size();) {
		const size_t length = std::min(sequenceLength(static_cast<unsigned char>(p_word[i])), p_word.size() - i);
		std::string candidate = piece + p_word.substr(i, length);
		if (!piece.empty() && float(backend::measureText(p_font, candidate)) > p_max) {
			r_lines.push_back(piece);
			piece = p_word.substr(i, length);
		} else {
			piece = std::move(candidate);
		}
		i += length;
	}
	r_current = piece;
}

} // namespace

RefPtr<Label> Label::create(std::string_view p_text, std::string_view p_fontFile, float p_fontSize) {
	RefPtr<Label> label(new Label());
	return label->init(p_text, p_fontFile, p_fontSize) ? label : nullptr;
}

bool Label::init(std::string_view p_text, std::string_view p_fontFile, float p_fontSize) {
	text_ = p_text;
	fontFile_ = p_fontFile;
	fontSize_ = p_fontSize;
	relayout();
	return true;
}

void Label::setString(std::string_view p_text) {
	if (text_ != p_text) {
		text_ = p_text;
		relayout();
	}
}

void Label::setFont(std::string_view p_fontFile, float p_fontSize) {
	if (fontFile_ != p_fontFile || fontSize_ != p_fontSize) {
		fontFile_ = p_fontFile;
		fontSize_ = p_fontSize;
		relayout();
	}
}

void Label::setTextColor(Color4B p_color) {
	if (!(textColor_ == p_color)) {
		textColor_ = p_color;
		textureStale_ = true;
	}
}

void Label::enableOutline(Color4B p_color, int p_width) {
	const int width = std::max(0, p_width);
	if (!(outlineColor_ == p_color)) {
		outlineColor_ = p_color;
		textureStale_ = true;
	}
	// Only the width changes the measures.
	if (outlineWidth_ != width) {
		outlineWidth_ = width;
		relayout();
	}
}

void Label::setMaxLineWidth(float p_width) {
	const float width = std::max(0.0f, p_width);
	if (maxLineWidth_ != width) {
		maxLineWidth_ = width;
		relayout();
	}
}

void Label::setAlignment(TextAlignment p_alignment) {
	if (alignment_ != p_alignment) {
		alignment_ = p_alignment;
		textureStale_ = true;
	}
}

void Label::relayout() {
	++layouts_;
	textureStale_ = true;
	lines_.clear();
	lineWidths_.clear();
	textWidth_ = 0;
	backend::Font *font = FontCache::getInstance().get(fontFile_, pixelSize(fontSize_));
	lineHeight_ = backend::fontLineSkip(font);
	if (!font || text_.empty()) {
		setContentSize({0, 0});
		return;
	}
	size_t start = 0;
	while (start <= text_.size()) {
		size_t end = text_.find('\n', start);
		if (end == std::string::npos) {
			end = text_.size();
		}
		const std::string paragraph = text_.substr(start, end - start);
		if (maxLineWidth_ <= 0) {
			lines_.push_back(paragraph);
		} else {
			std::string current;
			size_t wordStart = 0;
			while (wordStart <= paragraph.size()) {
				size_t wordEnd = paragraph.find(' ', wordStart);
				if (wordEnd == std::string::npos) {
					wordEnd = paragraph.size();
				}
				const std::string word = paragraph.substr(wordStart, wordEnd - wordStart);
				if (!word.empty()) {
					std::string candidate = current.empty() ? word : current + " " + word;
					if (float(backend::measureText(font, candidate)) <= maxLineWidth_) {
						current = std::move(candidate);
					} else {
						if (!current.empty()) {
							lines_.push_back(current);
							current.clear();
						}
						if (float(backend::measureText(font, word)) > maxLineWidth_) {
							breakWord(font, word, maxLineWidth_, lines_, current);
						} else {
							current = word;
						}
					}
				}
				wordStart = wordEnd + 1;
			}
			lines_.push_back(current);
		}
		start = end + 1;
	}
	for (const auto &line : lines_) {
		const int width = backend::measureText(font, line);
		lineWidths_.push_back(width);
		textWidth_ = std::max(textWidth_, width);
	}
	setContentSize({float(textWidth_ + 2 * outlineWidth_), float(int(lines_.size()) * lineHeight_ + 2 * outlineWidth_)});
}

Texture *Label::getTextTexture() {
	if (textureStale_) {
		textureStale_ = false;
		texture_.reset();
		backend::Font *font = FontCache::getInstance().get(fontFile_, pixelSize(fontSize_));
		if (font && !lines_.empty()) {
			backend::Font *outlineFont =
					outlineWidth_ > 0 ? FontCache::getInstance().get(fontFile_, pixelSize(fontSize_), outlineWidth_) : nullptr;
			backend::TextLayout layout{lines_, lineWidths_, textWidth_, lineHeight_, outlineWidth_,
					alignment_ == TextAlignment::Center ? backend::TextAlign::Center
					: alignment_ == TextAlignment::Right ? backend::TextAlign::Right
														 : backend::TextAlign::Left};
			++pictures_;
			if (backend::Image *image = backend::renderText(font, outlineFont, layout, textColor_, outlineColor_)) {
				texture_ = RefPtr<Texture>(new Texture("(text)", image, false));
			}
		}
	}
	return texture_.get();
}

void Label::drawText(RenderContext &p_context, const Affine &p_world, Color4B p_tint) {
	Texture *texture = getTextTexture();
	if (!texture || p_tint.a == 0) {
		return;
	}
	const Rect source{{0, 0}, {float(texture->getWidth()), float(texture->getHeight())}};
	p_context.drawTexture(*texture, source, {{0, 0}, getContentSize()}, p_world, p_tint);
}

void Label::draw(RenderContext &p_context, const Affine &p_world) {
	const Color3B tint = getColor();
	drawText(p_context, p_world, {tint.r, tint.g, tint.b, getOpacity()});
}

void Label::describe(StateWriter &p_writer) const { p_writer.field("text", text_); }

} // namespace engine
