// Fonts and text over SDL_ttf. Sizes are whole pixels (72 dpi points); text is rendered
// blended (anti-aliased) in its final colours, outline first, text on top.
//
// Labels are measured in steady frames (the money after a sale), and SDL_ttf's own measuring
// shapes every call with HarfBuzz, which allocates. So each font keeps a glyph table (metrics
// from SDL_ttf, filled on first use of each character) and lays out lines from it, placing
// glyphs as SDL_ttf's shaper does: pens in 26.6 fixed point, hinted advances, kerning from the
// font's 'kern' table scaled as the shaper scales it, each glyph at the floor of its pen. Text
// pictures are then composed from glyph images placed by that same layout, so a line's width
// and its picture agree, and both match what TTF_SizeUTF8 and TTF_RenderUTF8_Blended gave.
#include "backend.h"
#include "row_bands.h"
#include "sdl_types.h"
#include "software_blit.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::backend {

namespace {

// What a character needs for layout, from SDL_ttf's metrics of its glyph (without outline).
struct GlyphBox {
	uint32_t index = 0; // glyph index in the font file, for kerning
	int left = 0;       // bitmap box: left and top edges from the pen and baseline, size
	int top = 0;
	int width = 0;
	int rows = 0;
	int advance = 0; // pixels
};

// A glyph's coverage (0–255), trimmed to its ink, and where its top-left pixel lies relative to
// the line's start position (the pen, and the line's top).
struct GlyphImage {
	int dx = 0;
	int dy = 0;
	int width = 0;
	int height = 0;
	std::vector<uint8_t> coverage;
};

} // namespace

struct Font {
	TTF_Font *font = nullptr;
	// The font file, which the faces read glyphs from for as long as they are open.
	std::shared_ptr<const std::string> file;
	int outline = 0;
	int ascent = 0; // without the outline
	int height = 0;
	// A face of its own on the same file, for kerning pairs; null when the shaper kerns nothing.
	FT_Face kerningFace = nullptr;
	int64_t kerningMultiplier = 0; // font units to 26.6, times 2^16
	std::unordered_map<uint32_t, GlyphBox> glyphs;
	std::unordered_map<uint32_t, GlyphImage> images;
	bool digitsReady = false;
	bool numberGlyphsMeasured = false;
	bool asciiMeasured = false;
};

namespace {

bool ensureTtf(std::string &r_error) {
	if (TTF_WasInit() == 0 && TTF_Init() != 0) {
		r_error = TTF_GetError();
		return false;
	}
	return true;
}

// For the kerning faces only; SDL_ttf keeps its own library.
FT_Library freeType() {
	static FT_Library library = [] {
		FT_Library made = nullptr;
		return FT_Init_FreeType(&made) == 0 ? made : nullptr;
	}();
	return library;
}

// SDL_ttf leaves the script unset, and then the shaper positions a font that has GPOS by its
// advances alone, and any other font by its 'kern' table. The table's values are scaled as
// the shaper scales them (through the font's 26.6 size), not as FT_Get_Kerning's rounded
// pixels, so that kerned pairs land on the same pixels as before.
void openKerning(Font &r_font, int p_pixelSize) {
	FT_Library library = freeType();
	FT_Face face = nullptr;
	if (!library || FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte *>(r_font.file->data()),
							FT_Long(r_font.file->size()), 0, &face) != 0) {
		return;
	}
	FT_ULong gposLength = 0;
	const bool hasGpos = FT_Load_Sfnt_Table(face, TTAG_GPOS, 0, nullptr, &gposLength) == 0 && gposLength > 0;
	if (hasGpos || !FT_HAS_KERNING(face) || !FT_IS_SCALABLE(face) || face->units_per_EM == 0 ||
			FT_Set_Char_Size(face, 0, FT_F26Dot6(p_pixelSize) * 64, 0, 0) != 0) {
		FT_Done_Face(face);
		return;
	}
	const uint64_t upem = face->units_per_EM;
	const int64_t scale = int64_t((uint64_t(face->size->metrics.x_scale) * upem + (1u << 15)) >> 16);
	r_font.kerningMultiplier = (scale << 16) / int64_t(upem);
	r_font.kerningFace = face;
}

// 26.6 kerning between two glyphs.
int kerning(const Font &p_font, uint32_t p_left, uint32_t p_right) {
	FT_Vector delta{0, 0};
	if (!p_font.kerningFace || FT_Get_Kerning(p_font.kerningFace, p_left, p_right, FT_KERNING_UNSCALED, &delta) != 0) {
		return 0;
	}
	return int((int64_t(delta.x) * p_font.kerningMultiplier + 32768) >> 16);
}

const GlyphBox &glyphBox(Font &p_font, uint32_t p_codePoint) {
	if (auto found = p_font.glyphs.find(p_codePoint); found != p_font.glyphs.end()) {
		return found->second;
	}
	GlyphBox box;
	box.index = uint32_t(std::max(0, TTF_GlyphIsProvided32(p_font.font, p_codePoint)));
	int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
	if (TTF_GlyphMetrics32(p_font.font, p_codePoint, &minX, &maxX, &minY, &maxY, &advance) == 0) {
		// The metrics include the outline on the right and top; the box is that of the glyph.
		box.left = minX;
		box.width = maxX - 2 * p_font.outline - minX;
		box.top = maxY - 2 * p_font.outline;
		box.rows = box.top - minY;
		box.advance = advance;
	}
	return p_font.glyphs.emplace(p_codePoint, box).first->second;
}

void measureGlyphs(Font &r_font, uint32_t p_first, uint32_t p_last) {
	r_font.glyphs.reserve(128);
	for (uint32_t codePoint = p_first; codePoint <= p_last; ++codePoint) {
		glyphBox(r_font, codePoint);
	}
}

// The next code point of p_text from r_at; a malformed sequence reads as U+FFFD, one byte long.
uint32_t nextCodePoint(std::string_view p_text, size_t &r_at) {
	const auto lead = static_cast<unsigned char>(p_text[r_at]);
	if (lead < 0x80) {
		++r_at;
		return lead;
	}
	const size_t length = lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
	if (length == 0 || length > p_text.size() - r_at) {
		++r_at;
		return 0xFFFD;
	}
	uint32_t codePoint = lead & (0x7F >> length);
	for (size_t i = 1; i < length; ++i) {
		const auto next = static_cast<unsigned char>(p_text[r_at + i]);
		if ((next & 0xC0) != 0x80) {
			++r_at;
			return 0xFFFD;
		}
		codePoint = (codePoint << 6) | (next & 0x3F);
	}
	r_at += length;
	return codePoint;
}

// Where a line's glyphs go in its own picture, as SDL_ttf sizes it: width and height of the
// picture, and the start position that keeps glyphs reaching left of the pen or above the
// ascent inside it.
struct LineBox {
	int width = 0;
	int height = 0;
	int xStart = 0;
	int yStart = 0;
};

// Lays out one line, calling p_place(code point, pen in whole pixels) for each glyph in order.
template <typename Place>
LineBox layOutLine(Font &p_font, std::string_view p_utf8, Place &&p_place) {
	int pen = 0; // 26.6
	int minX = 0, maxX = 0, minY = 0, maxY = p_font.height;
	uint32_t previous = 0;
	bool first = true;
	for (size_t at = 0; at < p_utf8.size();) {
		const uint32_t codePoint = nextCodePoint(p_utf8, at);
		const GlyphBox &box = glyphBox(p_font, codePoint);
		if (!first) {
			pen += kerning(p_font, previous, box.index);
		}
		first = false;
		previous = box.index;
		const int x = (pen & -64) / 64;
		p_place(codePoint, x);
		minX = std::min(minX, x + box.left);
		maxX = std::max(maxX, x + box.left + box.width);
		minY = std::min(minY, p_font.ascent - box.top);
		maxY = std::max(maxY, p_font.ascent - box.top + box.rows);
		pen += box.advance * 64;
	}
	maxX = std::max(maxX, (pen & -64) / 64);
	LineBox line;
	line.width = maxX - minX;
	if (line.width != 0) {
		line.width += 2 * p_font.outline;
	}
	line.height = maxY - minY + 2 * p_font.outline;
	line.xStart = -minX + p_font.outline;
	line.yStart = -minY + p_font.outline;
	return line;
}

// The glyph's picture, rendered alone by SDL_ttf and placed the way SDL_ttf places it alone.
const GlyphImage &glyphImage(Font &p_font, uint32_t p_codePoint) {
	if (auto found = p_font.images.find(p_codePoint); found != p_font.images.end()) {
		return found->second;
	}
	GlyphImage image;
	SDL_Surface *alone = TTF_RenderGlyph32_Blended(p_font.font, p_codePoint, SDL_Color{255, 255, 255, 255});
	SDL_Surface *pixels = alone && alone->format->format != SDL_PIXELFORMAT_ARGB8888
			? SDL_ConvertSurfaceFormat(alone, SDL_PIXELFORMAT_ARGB8888, 0)
			: alone;
	if (pixels) {
		const GlyphBox &box = glyphBox(p_font, p_codePoint);
		auto alpha = [&](int p_x, int p_y) {
			return uint8_t(reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(pixels->pixels) + p_y * pixels->pitch)[p_x] >> 24);
		};
		int x0 = pixels->w, y0 = pixels->h, x1 = 0, y1 = 0;
		for (int y = 0; y < pixels->h; ++y) {
			for (int x = 0; x < pixels->w; ++x) {
				if (alpha(x, y) != 0) {
					x0 = std::min(x0, x);
					y0 = std::min(y0, y);
					x1 = std::max(x1, x + 1);
					y1 = std::max(y1, y + 1);
				}
			}
		}
		if (x0 < x1) {
			// Alone, the glyph's pen is at 0 and the line box starts at its own start position.
			image.dx = x0 - (-std::min(0, box.left) + p_font.outline);
			image.dy = y0 - (-std::min(0, p_font.ascent - box.top) + p_font.outline);
			image.width = x1 - x0;
			image.height = y1 - y0;
			image.coverage.resize(size_t(image.width) * size_t(image.height));
			for (int y = 0; y < image.height; ++y) {
				for (int x = 0; x < image.width; ++x) {
					image.coverage[size_t(y) * size_t(image.width) + size_t(x)] = alpha(x0 + x, y0 + y);
				}
			}
		}
	}
	if (pixels != alone) {
		SDL_FreeSurface(pixels);
	}
	if (alone) {
		SDL_FreeSurface(alone);
	}
	return p_font.images.emplace(p_codePoint, std::move(image)).first->second;
}

// A glyph of a laid-out line, at its place in the line's box.
struct PlacedGlyph {
	const GlyphImage *image;
	int left;
	int top;
};

// A line in one face (the outline's or the text's) at its place in the picture, its glyphs
// [firstGlyph, firstGlyph + glyphs) of the picture's.
struct PlacedLine {
	LineBox box;
	int x;
	int y;
	uint8_t alpha;
	Color4B colour;
	size_t firstGlyph;
	size_t glyphs;
};

// Rows [p_top, p_bottom) of a line's coverage in its own box: overlapping glyphs keep the
// larger bits of each, as in SDL_ttf's blended lines (they OR the alphas).
void lineCoverage(const PlacedLine &p_line, const PlacedGlyph *p_glyphs, int p_top, int p_bottom, std::vector<uint8_t> &r_coverage) {
	const int width = p_line.box.width;
	r_coverage.assign(size_t(width) * size_t(p_bottom - p_top), 0);
	for (size_t g = 0; g < p_line.glyphs; ++g) {
		const PlacedGlyph &glyph = p_glyphs[p_line.firstGlyph + g];
		const GlyphImage &image = *glyph.image;
		const int left = glyph.left, top = glyph.top;
		for (int y = std::max(0, p_top - top); y < image.height && top + y < p_bottom; ++y) {
			const uint8_t *in = image.coverage.data() + size_t(y) * size_t(image.width);
			uint8_t *out = r_coverage.data() + size_t(top + y - p_top) * size_t(width);
			const int x0 = std::max(0, -left), x1 = std::min(image.width, width - left);
			if (p_line.alpha == 255) {
				for (int x = x0; x < x1; ++x) {
					out[left + x] |= in[x];
				}
				continue;
			}
			for (int x = x0; x < x1; ++x) {
				const uint32_t value = p_line.alpha * uint32_t(in[x]);
				out[left + x] |= uint8_t((value + 1 + (value >> 8)) >> 8); // value / 255, as SDL_ttf rounds
			}
		}
	}
}

// Straight-alpha "over" of p_color with the given coverage onto p_target at (p_x, p_y). SDL's
// own blit would leave the colour of half-covered pixels multiplied by their coverage, which
// darkens text edges once the label is blended again on screen.
void composite(const std::vector<uint8_t> &p_coverage, const LineBox &p_box, Color4B p_color, SDL_Surface *p_target,
		int p_x, int p_y) {
	const uint32_t colour = (uint32_t(p_color.r) << 16) | (uint32_t(p_color.g) << 8) | p_color.b;
	for (int sy = 0; sy < p_box.height; ++sy) {
		const int ty = p_y + sy;
		if (ty < 0 || ty >= p_target->h) {
			continue;
		}
		const uint8_t *in = p_coverage.data() + size_t(sy) * size_t(p_box.width);
		auto *out = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(p_target->pixels) + ty * p_target->pitch);
		for (int sx = 0; sx < p_box.width; ++sx) {
			const int tx = p_x + sx;
			if (tx < 0 || tx >= p_target->w) {
				continue;
			}
			const uint32_t sa = in[sx];
			if (sa == 0) {
				continue;
			}
			const uint32_t d = out[tx];
			const uint32_t da = d >> 24;
			if (da == 0 || sa == 255) {
				// Nothing beneath, or nothing of it left: the colour at the coverage.
				out[tx] = (sa << 24) | colour;
				continue;
			}
			const uint32_t keep = da * (255 - sa) / 255;
			const uint32_t oa = sa + keep;
			auto channel = [&](uint32_t p_source, int p_shift) {
				const uint32_t dc = (d >> p_shift) & 0xFF;
				return ((p_source * sa + dc * keep) / oa) << p_shift;
			};
			out[tx] = (oa << 24) | channel(p_color.r, 16) | channel(p_color.g, 8) | channel(p_color.b, 0);
		}
	}
}

// A surface whose pixels are not cleared: SDL clears a new one's, on the main thread, which
// for a 4K title touched its fresh pages one by one before the text's rows, in bands, did.
// The surface owns them as SDL's own surfaces do (SDL_FreeSurface frees them).
SDL_Surface *unclearedSurface(int p_width, int p_height, int p_pixelBytes, uint32_t p_format) {
	const int pitch = (p_width * p_pixelBytes + 3) & ~3;
	void *pixels = SDL_SIMDAlloc(size_t(pitch) * size_t(p_height));
	if (!pixels) {
		return nullptr;
	}
	SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, p_width, p_height, p_pixelBytes * 8, pitch, p_format);
	if (!surface) {
		SDL_SIMDFree(pixels);
		return nullptr;
	}
	surface->flags = (surface->flags & ~Uint32(SDL_PREALLOC)) | SDL_SIMD_ALIGNED;
	return surface;
}

// The same for premultiplied colours: the frame's own OVER through the line's coverage.
void compositePremultiplied(const std::vector<uint8_t> &p_coverage, const LineBox &p_box, Color4B p_color,
		SDL_Surface *p_target, int p_x, int p_y) {
	const int x0 = std::max(0, p_x), y0 = std::max(0, p_y);
	const PixelBox box{x0, y0, std::min(p_target->w, p_x + p_box.width), std::min(p_target->h, p_y + p_box.height)};
	if (box.x0 >= box.x1 || box.y0 >= box.y1) {
		return;
	}
	const BlitTarget into{static_cast<uint32_t *>(p_target->pixels), p_target->pitch / 4, p_target->w, p_target->h};
	const uint8_t *first = p_coverage.data() + size_t(y0 - p_y) * size_t(p_box.width) + size_t(x0 - p_x);
	// The colour's own alpha is in the coverage already.
	const uint32_t opaque = 0xFF000000u | (uint32_t(p_color.r) << 16) | (uint32_t(p_color.g) << 8) | p_color.b;
	fillCovered(into, box, opaque, first, p_box.width);
}

// The coverage of p_coverage's line "over" the coverage already in p_target (8-bit) at
// (p_x, p_y): lines of one colour that overlap (a tall glyph over the next line's) add up as
// the colours would.
void compositeCoverage(const std::vector<uint8_t> &p_coverage, const LineBox &p_box, SDL_Surface *p_target, int p_x,
		int p_y) {
	const int x0 = std::max(0, -p_x), x1 = std::min(p_box.width, p_target->w - p_x);
	for (int sy = std::max(0, -p_y); sy < p_box.height && p_y + sy < p_target->h; ++sy) {
		const uint8_t *in = p_coverage.data() + size_t(sy) * size_t(p_box.width);
		uint8_t *out = static_cast<uint8_t *>(p_target->pixels) + (p_y + sy) * p_target->pitch + p_x;
		for (int sx = x0; sx < x1; ++sx) {
			const uint32_t sa = in[sx], da = out[sx];
			out[sx] = uint8_t(sa + da * (255 - sa) / 255);
		}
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
	Font *opened = new Font{};
	opened->font = font;
	opened->file = std::move(p_file);
	opened->outline = TTF_GetFontOutline(font);
	opened->ascent = TTF_FontAscent(font) - 2 * opened->outline;
	opened->height = TTF_FontHeight(font);
	openKerning(*opened, p_pixelSize);
	return opened;
}

void measureNumberGlyphs(Font *p_font) {
	if (p_font && !p_font->numberGlyphsMeasured) {
		p_font->numberGlyphsMeasured = true;
		measureGlyphs(*p_font, 0x20, 0x40);
	}
}

void measurePrintableAscii(Font *p_font) {
	if (p_font && !p_font->asciiMeasured && p_font->outline == 0) {
		p_font->asciiMeasured = p_font->numberGlyphsMeasured = true;
		measureGlyphs(*p_font, 0x20, 0x7E);
	}
}

bool prepareGlyphImages(Font *p_font, std::string_view p_text, const std::function<bool()> &p_goOn) {
	if (!p_font) {
		return true;
	}
	for (size_t at = 0; at < p_text.size();) {
		const uint32_t codePoint = nextCodePoint(p_text, at);
		if (p_font->images.find(codePoint) == p_font->images.end()) {
			if (!p_goOn()) {
				return false;
			}
			glyphImage(*p_font, codePoint);
		}
	}
	return true;
}

void prepareDigits(Font *p_font) {
	if (!p_font || p_font->digitsReady) {
		return;
	}
	p_font->digitsReady = true;
	p_font->images.reserve(64);
	for (uint32_t digit = '0'; digit <= '9'; ++digit) {
		glyphBox(*p_font, digit);
		glyphImage(*p_font, digit);
	}
}

void closeFont(Font *p_font) {
	if (p_font) {
		if (TTF_WasInit() != 0) {
			TTF_CloseFont(p_font->font);
		}
		if (p_font->kerningFace) {
			FT_Done_Face(p_font->kerningFace);
		}
		delete p_font;
	}
}

int fontLineSkip(const Font *p_font) { return p_font ? TTF_FontLineSkip(p_font->font) : 0; }

int measureText(Font *p_font, std::string_view p_utf8) {
	if (!p_font || p_utf8.empty()) {
		return 0;
	}
	return layOutLine(*p_font, p_utf8, [](uint32_t, int) {}).width;
}

bool fontHasGlyph(Font *p_font, uint32_t p_codePoint) {
	return p_font && TTF_GlyphIsProvided32(p_font->font, p_codePoint) != 0;
}

namespace {
RowBands *g_textBands = nullptr;
}

void drawTextInBands(RowBands *p_bands) { g_textBands = p_bands; }
RowBands *textBands() { return g_textBands; }

Image *renderText(Font *p_font, Font *p_outlineFont, const TextLayout &p_layout, Color4B p_textColor,
		Color4B p_outlineColor, Image *p_into) {
	if (!p_font || p_layout.lines.empty()) {
		return nullptr;
	}
	const int outline = p_outlineFont ? p_layout.outline : 0;
	const int width = p_layout.width + 2 * outline;
	const int height = int(p_layout.lines.size()) * p_layout.lineSkip + 2 * outline;
	if (width <= 0 || height <= 0) {
		return nullptr;
	}
	// Text in one colour keeps its coverage alone: a byte a pixel instead of four.
	const bool oneColour = outline == 0;
	// For the software renderer, outlined text is drawn in its colours premultiplied, as the
	// frame blends them: the straight colours' division a pixel, and a pass to premultiply
	// them, cost a 4K title about 2 ms.
	const bool premultiplied = premultipliedPictures();
	const int pixelBytes = oneColour ? 1 : 4;
	const size_t bytes = size_t(width) * size_t(height) * size_t(pixelBytes);
	const bool reuse = p_into && p_into->surface && p_into->coverage == oneColour && p_into->capacity >= bytes;
	SDL_Surface *target = reuse ? p_into->surface : nullptr;
	if (!reuse) {
		// A line gets room for a quarter more width (a number that gains a digit) within one
		// allocation; wrapped text (a description) seldom changes, and is large.
		const int room = p_layout.lines.size() == 1 ? width / 4 + 4 : 0;
		target = unclearedSurface(width + room, height, pixelBytes, oneColour ? SDL_PIXELFORMAT_INDEX8 : SDL_PIXELFORMAT_ARGB8888);
		if (!target) {
			return nullptr;
		}
	}
	const size_t capacity = reuse ? p_into->capacity : size_t(target->pitch) * size_t(target->h);
	// Rows packed at the text's own width, as every consumer of a picture expects.
	target->w = width;
	target->h = height;
	target->pitch = width * pixelBytes;
	SDL_SetClipRect(target, nullptr);

	// The lines are laid out and their glyphs made here, on the main thread; their rows are then
	// drawn from what was laid out, each by itself, in bands where the text is large. Lines are
	// drawn in order (a tall glyph over the next line's), each outline beneath its text.
	static std::vector<PlacedGlyph> glyphs;
	static std::vector<PlacedLine> lines;
	glyphs.clear();
	lines.clear();
	auto placeLine = [&](Font *p_face, const std::string &p_line, Color4B p_color, int p_x, int p_y) {
		if (p_line.empty()) {
			return;
		}
		const LineBox box = layOutLine(*p_face, p_line, [](uint32_t, int) {});
		if (box.width == 0) {
			return;
		}
		const size_t first = glyphs.size();
		layOutLine(*p_face, p_line, [&](uint32_t p_codePoint, int p_pen) {
			const GlyphImage &image = glyphImage(*p_face, p_codePoint);
			glyphs.push_back({&image, box.xStart + p_pen + image.dx, box.yStart + image.dy});
		});
		// SDL_ttf draws a colour whose alpha is 0 opaque.
		lines.push_back({box, p_x, p_y, p_color.a == 0 ? uint8_t(255) : p_color.a, p_color, first, glyphs.size() - first});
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
			placeLine(p_outlineFont, p_layout.lines[i], p_outlineColor, x, y);
		}
		placeLine(p_font, p_layout.lines[i], p_textColor, x + outline, y + outline);
	}
	struct Rows {
		SDL_Surface *target;
		bool oneColour;
		bool premultiplied;
	} rows{target, oneColour, premultiplied};
	auto drawRows = [](void *p_rows, int p_top, int p_bottom) {
		const Rows &with = *static_cast<const Rows *>(p_rows);
		SDL_Surface *into = with.target;
		std::fill_n(static_cast<uint8_t *>(into->pixels) + ptrdiff_t(p_top) * into->pitch,
				size_t(p_bottom - p_top) * size_t(into->pitch), uint8_t(0));
		// Each thread's own room for a line's rows, kept for the next text.
		thread_local std::vector<uint8_t> coverage;
		for (const PlacedLine &line : lines) {
			const int top = std::max(p_top, line.y), bottom = std::min(p_bottom, line.y + line.box.height);
			if (top >= bottom) {
				continue;
			}
			lineCoverage(line, glyphs.data(), top - line.y, bottom - line.y, coverage);
			LineBox part = line.box;
			part.height = bottom - top;
			if (with.oneColour) {
				compositeCoverage(coverage, part, into, line.x, top);
			} else if (with.premultiplied) {
				compositePremultiplied(coverage, part, line.colour, into, line.x, top);
			} else {
				composite(coverage, part, line.colour, into, line.x, top);
			}
		}
	};
	if (RowBands *bands = textBands(); bands && int64_t(width) * height >= kLeastBandedPixels) {
		bands->run(drawRows, &rows, 0, height);
	} else {
		drawRows(&rows, 0, height);
	}
	const Color4B colour{p_textColor.r, p_textColor.g, p_textColor.b, 255};
	if (reuse) {
		p_into->coverageColor = colour;
		if (premultiplied && !oneColour) {
			remadePremultipliedImage(*p_into);
		} else {
			remadeImage(*p_into);
		}
		return p_into;
	}
	Image *image = premultiplied && !oneColour ? madePremultipliedImage(target) : madeImage(target, 0);
	if (image) {
		image->coverageColor = colour;
		image->capacity = capacity;
	}
	return image;
}

} // namespace engine::backend
