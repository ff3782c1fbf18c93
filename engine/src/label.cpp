#include "engine/label.h"

#include "backend.h"
#include "engine/render_context.h"
#include "engine/scene_director.h"
#include "engine/state_writer.h"
#include "font_cache.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

int pixelSize(float p_fontSize) { return std::max(1, int(std::lround(p_fontSize))); }

// A text with a digit: its label is likely to count.
bool showsNumber(std::string_view p_text) {
	return std::any_of(p_text.begin(), p_text.end(), [](char p_c) { return p_c >= '0' && p_c <= '9'; });
}

// Length in bytes of the UTF-8 sequence starting with p_lead (1 for stray bytes).
size_t sequenceLength(unsigned char p_lead) {
	if (p_lead >= 0xF0) return 4;
	if (p_lead >= 0xE0) return 3;
	if (p_lead >= 0xC0) return 2;
	return 1;
}

// The piece of p_text from p_start up to the next p_separator, or to the end.
std::string_view pieceUntil(std::string_view p_text, size_t p_start, char p_separator) {
	const size_t end = p_text.find(p_separator, p_start);
	return p_text.substr(p_start, end == std::string_view::npos ? std::string_view::npos : end - p_start);
}

} // namespace

RefPtr<Label> Label::create(std::string_view p_text, std::string_view p_fontFile, float p_fontSize) {
	RefPtr<Label> label(new Label());
	return label->init(p_text, p_fontFile, p_fontSize) ? label : nullptr;
}

bool Label::init(std::string_view p_text, std::string_view p_fontFile, float p_fontSize) {
	text_.reserve(shortText);
	text_ = p_text;
	fontFile_ = p_fontFile;
	fontSize_ = p_fontSize;
	frameScale_ = SceneDirector::getInstance().getTextScale();
	if (!(frameScale_ > 0) || !std::isfinite(frameScale_)) {
		frameScale_ = 1;
	}
	relayout();
	return true;
}

int Label::getDrawnFontSize() const { return pixelSize(sizedByButton_ ? fontSize_ / frameScale_ : fontSize_); }

void Label::measureOutline() {
	const float width = outlineWidth_ * (sizedByButton_ ? 1.0f : frameScale_);
	outlinePixels_ = outlineWidth_ > 0 ? std::max(1, int(std::lround(std::min(width, 1e6f)))) : 0;
}

void Label::setSizedByButton(bool p_byButton) {
	if (sizedByButton_ != p_byButton) {
		sizedByButton_ = p_byButton;
		relayout();
	}
}

void Label::setString(std::string_view p_text) {
	if (text_ != p_text) {
		text_ = p_text;
		relayout(true);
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

void Label::enableOutline(Color4B p_color, float p_width) {
	const float width = std::isfinite(p_width) ? std::max(0.0f, p_width) : 0.0f;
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

size_t Label::startLine() {
	if (lineCount_ == lines_.size()) {
		lines_.emplace_back().reserve(shortText);
	}
	lines_[lineCount_].clear();
	return lineCount_++;
}

void Label::relayout(bool p_newText) {
	++layouts_;
	textureStale_ = true;
	lineCount_ = 0;
	lineWidths_.clear();
	textWidth_ = 0;
	measureOutline();
	backend::Font *font = FontCache::getInstance().get(fontFile_, getDrawnFontSize());
	lineHeight_ = backend::fontLineSkip(font);
	if (!font || text_.empty()) {
		setContentSize({0, 0});
		return;
	}
	// A counting number's glyphs are measured now, once, so that its next texts allocate
	// nothing, drawn or not. A number only laid out, in a screen's build, leaves them to its
	// preparing (the game screen's dozen counters cost its build 1.3 ms at 4K).
	if (p_newText && showsNumber(text_)) {
		backend::measureNumberGlyphs(font);
	}
	const std::string_view text = text_;
	for (size_t start = 0; start <= text.size();) {
		const std::string_view paragraph = pieceUntil(text, start, '\n');
		if (maxLineWidth_ <= 0) {
			lines_[startLine()].assign(paragraph);
		} else {
			wrapParagraph(font, paragraph);
		}
		start += paragraph.size() + 1;
	}
	for (size_t i = 0; i < lineCount_; ++i) {
		const int width = backend::measureText(font, lines_[i]);
		lineWidths_.push_back(width);
		textWidth_ = std::max(textWidth_, width);
	}
	setContentSize({float(textWidth_ + 2 * outlinePixels_), float(int(lineCount_) * lineHeight_ + 2 * outlinePixels_)});
}

// Words go on a line, joined by single spaces, while the line fits; each try is measured on the
// line itself and taken back when too wide, so wrapping makes no strings.
void Label::wrapParagraph(backend::Font *p_font, std::string_view p_paragraph) {
	size_t line = startLine();
	for (size_t wordStart = 0; wordStart <= p_paragraph.size();) {
		const std::string_view word = pieceUntil(p_paragraph, wordStart, ' ');
		wordStart += word.size() + 1;
		if (!word.empty()) {
			std::string &current = lines_[line];
			const size_t kept = current.size();
			if (kept > 0) {
				current += ' ';
			}
			current += word;
			if (float(backend::measureText(p_font, current)) > maxLineWidth_) {
				current.resize(kept);
				if (kept > 0) {
					line = startLine();
				}
				if (float(backend::measureText(p_font, word)) > maxLineWidth_) {
					breakWord(p_font, word, line);
				} else {
					lines_[line].assign(word);
				}
			}
		}
	}
}

// Splits a word that is wider than the maximum on its own into pieces that fit (at least one
// character each, so progress is always made), starting on the empty line r_line and leaving
// r_line at the last piece.
void Label::breakWord(backend::Font *p_font, std::string_view p_word, size_t &r_line) {
	for (size_t i = 0; i < p_word.size();) {
		const size_t length = std::min(sequenceLength(static_cast<unsigned char>(p_word[i])), p_word.size() - i);
		const std::string_view character = p_word.substr(i, length);
		std::string &piece = lines_[r_line];
		const size_t kept = piece.size();
		piece += character;
		if (kept > 0 && float(backend::measureText(p_font, piece)) > maxLineWidth_) {
			piece.resize(kept);
			r_line = startLine();
			lines_[r_line].assign(character);
		}
		i += length;
	}
}

Texture *Label::getTextTexture() {
	if (textureStale_) {
		textureStale_ = false;
		// The picture is drawn again in place when nothing else holds it (a recording of the
		// frame may), so that a new text allocates nothing.
		RefPtr<Texture> previous = std::move(texture_);
		backend::Image *reusable = previous && previous->referenceCount() == 1 ? previous->image() : nullptr;
		backend::Font *font = FontCache::getInstance().get(fontFile_, getDrawnFontSize());
		if (font && lineCount_ > 0) {
			backend::measurePrintableAscii(font);
			backend::Font *outlineFont =
					outlinePixels_ > 0 ? FontCache::getInstance().get(fontFile_, getDrawnFontSize(), outlinePixels_) : nullptr;
			if (showsNumber(text_)) {
				backend::prepareDigits(font);
				backend::prepareDigits(outlineFont);
			}
			backend::TextLayout layout{getLines(), lineWidths_, textWidth_, lineHeight_, outlinePixels_,
					alignment_ == TextAlignment::Center ? backend::TextAlign::Center
					: alignment_ == TextAlignment::Right ? backend::TextAlign::Right
														 : backend::TextAlign::Left};
			++pictures_;
			backend::Image *image = backend::renderText(font, outlineFont, layout, textColor_, outlineColor_, reusable);
			if (image && image == reusable) {
				previous->redrawn();
				texture_ = std::move(previous);
			} else if (image) {
				texture_ = RefPtr<Texture>(new Texture("(text)", image, false));
			}
		}
	}
	return texture_.get();
}

bool Label::makeGlyphs(RenderContext &p_context) {
	if (!p_context.mayMake()) {
		return false;
	}
	FontCache &fonts = FontCache::getInstance();
	backend::Font *faces[] = {fonts.get(fontFile_, getDrawnFontSize()),
			outlinePixels_ > 0 ? fonts.get(fontFile_, getDrawnFontSize(), outlinePixels_) : nullptr};
	if (showsNumber(text_)) {
		backend::measureNumberGlyphs(faces[0]);
	}
	const auto goOn = [&] { return p_context.mayMake(); };
	for (backend::Font *face : faces) {
		for (const std::string &line : getLines()) {
			if (!backend::prepareGlyphImages(face, line, goOn)) {
				return false;
			}
		}
		// A number's digits too, which its picture would otherwise make all at once (a 4K
		// outlined score's cost a frame 1.5 ms).
		if (showsNumber(text_) && !backend::prepareGlyphImages(face, "0123456789", goOn)) {
			return false;
		}
	}
	return p_context.mayMake();
}

void Label::drawText(RenderContext &p_context, const Affine &p_world, Color4B p_tint) {
	// While preparing, a large text's glyphs may take more than one frame's time.
	if (textureStale_ && !makeGlyphs(p_context)) {
		return;
	}
	Texture *texture = getTextTexture();
	if (!texture || p_tint.a == 0) {
		return;
	}
	const Rect source{{0, 0}, {float(texture->getWidth()), float(texture->getHeight())}};
	p_context.drawTexture(*texture, source, {{0, 0}, getContentSize()}, p_world, p_tint);
}

void Label::prepareDrawing(RenderContext &p_context) {
	if (textureStale_ && makeGlyphs(p_context)) {
		getTextTexture();
	}
}

void Label::draw(RenderContext &p_context, const Affine &p_world) {
	const Color3B tint = getColor();
	drawText(p_context, p_world, {tint.r, tint.g, tint.b, getOpacity()});
}

void Label::describe(StateWriter &p_writer) const {
	p_writer.field("text", text_);
	p_writer.field("fontSize", double(getDrawnFontSize()));
	p_writer.field("outline", double(outlinePixels_));
}

} // namespace engine
