// Fonts and text over SDL_ttf. Sizes are whole pixels (72 dpi points); text is rendered
// blended (anti-aliased) in its final colours, outline first, text on top.
#include "backend.h"
#include "sdl_types.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

namespace engine::backend {
namespace {

bool ensureTtf(std::string &r_error) {
	if (TTF_WasInit() == 0 && TTF_Init() != 0) {
		r_error = TTF_GetError();
		return false;
	}
	return true;
}

SDL_Color sdlColor(Color4B p_c) { return SDL_Color{p_c.r, p_c.g, p_c.b, p_c.a}; }

// Straight-alpha "over" of p_source onto p_target at (p_x, p_y). SDL's own blit would leave
// the colour of half-covered pixels multiplied by their coverage, which darkens text edges
// once the label is blended again on screen.
void composite(SDL_Surface *p_source, SDL_Surface *p_target, int p_x, int p_y) {
	SDL_Surface *source = p_source->format->format == SDL_PIXELFORMAT_ARGB8888
			? p_source
			: SDL_ConvertSurfaceFormat(p_source, SDL_PIXELFORMAT_ARGB8888, 0);
	if (!source) {
		return;
	}
	for (int sy = 0; sy < source->h; ++sy) {
		const int ty = p_y + sy;
		if (ty < 0 || ty >= p_target->h) {
			continue;
		}
		const auto *in = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(source->pixels) + sy * source->pitch);
		auto *out = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(p_target->pixels) + ty * p_target->pitch);
		for (int sx = 0; sx < source->w; ++sx) {
			const int tx = p_x + sx;
			if (tx < 0 || tx >= p_target->w) {
				continue;
			}
			const uint32_t s = in[sx];
			const uint32_t sa = s >> 24;
			if (sa == 0) {
				continue;
			}
			const uint32_t d = out[tx];
			const uint32_t da = d >> 24;
			const uint32_t keep = da * (255 - sa) / 255;
			const uint32_t oa = sa + keep;
			auto channel = [&](int p_shift) {
				const uint32_t sc = (s >> p_shift) & 0xFF;
				const uint32_t dc = (d >> p_shift) & 0xFF;
				return ((sc * sa + dc * keep) / oa) << p_shift;
			};
			out[tx] = (oa << 24) | channel(16) | channel(8) | channel(0);
		}
	}
	if (source != p_source) {
		SDL_FreeSurface(source);
	}
}

} // namespace

Font *openFont(std::shared_ptr<const std::string> p_file, int p_pixelSize, int p_outline, std::string &r_error) {
	if (!p_file || !ensureTtf(r_error)) {
		return nullptr;
	}
	if (p_pixelSize < 1) {
		p_pixelSize = 1;
	}
	SDL_RWops *stream = SDL_RWFromConstMem(p_file->data(), int(p_file->size()));
	TTF_Font *font = stream ? TTF_OpenFontRW(stream, 1, p_pixelSize) : nullptr;
	if (!font) {
		r_error = TTF_GetError();
		return nullptr;
	}
	if (p_outline > 0) {
		TTF_SetFontOutline(font, p_outline);
	}
	return new Font{font, std::move(p_file)};
}

void closeFont(Font *p_font) {
	if (p_font) {
		if (TTF_WasInit() != 0) {
			TTF_CloseFont(p_font->font);
		}
		delete p_font;
	}
}

int fontLineSkip(const Font *p_font) { return p_font ? TTF_FontLineSkip(p_font->font) : 0; }

int measureText(Font *p_font, std::string_view p_utf8) {
	if (!p_font || p_utf8.empty()) {
		return 0;
	}
	const std::string text(p_utf8);
	int width = 0;
	int height = 0;
	if (TTF_SizeUTF8(p_font->font, text.c_str(), &width, &height) != 0) {
		return 0;
	}
	return width;
}

bool fontHasGlyph(Font *p_font, uint32_t p_codePoint) {
	return p_font && TTF_GlyphIsProvided32(p_font->font, p_codePoint) != 0;
}

Image *renderText(Font *p_font, Font *p_outlineFont, const TextLayout &p_layout, Color4B p_textColor,
		Color4B p_outlineColor) {
	if (!p_font || p_layout.lines.empty()) {
		return nullptr;
	}
	const int outline = p_outlineFont ? p_layout.outline : 0;
	const int width = p_layout.width + 2 * outline;
	const int height = int(p_layout.lines.size()) * p_layout.lineSkip + 2 * outline;
	if (width <= 0 || height <= 0) {
		return nullptr;
	}
	SDL_Surface *target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
	if (!target) {
		return nullptr;
	}
	SDL_FillRect(target, nullptr, 0);

	auto blendLine = [&](Font *p_face, const std::string &p_line, Color4B p_color, int p_x, int p_y) {
		if (p_line.empty()) {
			return;
		}
		SDL_Surface *glyphs = TTF_RenderUTF8_Blended(p_face->font, p_line.c_str(), sdlColor(p_color));
		if (!glyphs) {
			return;
		}
		composite(glyphs, target, p_x, p_y);
		SDL_FreeSurface(glyphs);
	};

	for (size_t i = 0; i < p_layout.lines.size(); ++i) {
		int x = 0;
		if (p_layout.align == TextAlign::Center) {
			x = (p_layout.width - p_layout.lineWidths[i]) / 2;
		} else if (p_layout.align == TextAlign::Right) {
			x = p_layout.width - p_layout.lineWidths[i];
		}
		const int y = int(i) * p_layout.lineSkip;
		if (outline > 0) {
			// An outlined face renders each glyph grown by the outline on every side.
			blendLine(p_outlineFont, p_layout.lines[i], p_outlineColor, x, y);
		}
		blendLine(p_font, p_layout.lines[i], p_textColor, x + outline, y + outline);
	}
	return new Image{target};
}

} // namespace engine::backend
