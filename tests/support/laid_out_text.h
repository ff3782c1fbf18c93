// Lines in the game's title font, plain and outlined, measured and laid out as a label lays
// them out for backend::renderText. The fonts are closed with it.
#pragma once

#include "backend.h"
#include "support/built_assets.h"
#include "support/font_bytes.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zest::testing {

struct LaidOutText {
	LaidOutText(int p_pixelSize, int p_outline, std::vector<std::string> p_lines) : lines(std::move(p_lines)) {
		const auto bytes = fontBytes(builtAssets() / "fonts" / "HoboStd.ttf");
		font = engine::backend::openFont(bytes, p_pixelSize, 0, error);
		outlined = engine::backend::openFont(bytes, p_pixelSize, p_outline, error);
		for (const std::string &line : lines) {
			widths.push_back(font ? engine::backend::measureText(font, line) : 0);
		}
		outline = p_outline;
	}
	~LaidOutText() {
		engine::backend::closeFont(font);
		engine::backend::closeFont(outlined);
	}
	LaidOutText(const LaidOutText &) = delete;
	LaidOutText &operator=(const LaidOutText &) = delete;

	// Centred, p_lineSkip apart (closer than the font's own skip puts one line's outline and
	// tall glyphs on the next line's rows).
	engine::backend::TextLayout layout(int p_lineSkip) const {
		return {lines, widths, widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end()), p_lineSkip, outline,
				engine::backend::TextAlign::Center};
	}

	engine::backend::Font *font = nullptr;
	engine::backend::Font *outlined = nullptr;
	std::string error;
	std::vector<std::string> lines;
	std::vector<int> widths;
	int outline = 0;
};

} // namespace zest::testing
