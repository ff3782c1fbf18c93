// Review aid for the art and the font: draws pictures and texts the way the game does (SDL's
// renderer with linear filtering, tint multiplying picture and title) into PNG files a person
// can look at. Not run by the build.
//
//   zest_preview fonts OUT.png FONT...            HUD texts at the sizes of the three classes
//   zest_preview sheet DIR OUT.png FONT [WIDTH]   every picture of one class at its own size
//   zest_preview buttons DIR OUT.png FONT W H     button faces tinted as the game tints them
//   zest_preview figure DIR NODEFILE OUT.png H D   a customer's poses at the game's scale
//   zest_preview screens DIR OUT.png FONT W H D    mock-ups of the game's screens
//   zest_preview crop IN.png OUT.png X Y W H [ZOOM]  an enlarged cut-out, for small details

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// As a tint, kWhite changes nothing (c * 255 / 255 = c) and kBlack turns a picture into a black
// silhouette that keeps its transparency.
constexpr SDL_Color kYellow{255, 255, 0, 255};
constexpr SDL_Color kOrange{255, 170, 5, 255};
constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr SDL_Color kBlack{0, 0, 0, 255};
constexpr SDL_Color kGreen{17, 119, 45, 255};
constexpr SDL_Color kRed{255, 0, 0, 255};

// Owns a memory surface and a software renderer that draws straight into it, so no window is
// needed. Every texture made with this renderer must be gone before the Canvas is destroyed, so
// callers declare their textures, or the object caching them, after the Canvas.
struct Canvas {
	SDL_Surface *surface = nullptr;
	SDL_Renderer *renderer = nullptr;

	Canvas(int w, int h) {
		surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
		// A failed surface leaves the renderer null as well, so ok() covers both failures with one
		// test.
		renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
		// SDL's default for lines and fills is to overwrite. Blending is needed for translucent
		// colours such as the contact sheet's frame with alpha 90.
		if (renderer)
			SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
	}
	// The renderer goes first because it still refers to the surface it draws into.
	~Canvas() {
		if (renderer)
			SDL_DestroyRenderer(renderer);
		if (surface)
			SDL_FreeSurface(surface);
	}
	// A copy would share both raw pointers and free them a second time.
	Canvas(const Canvas &) = delete;
	Canvas &operator=(const Canvas &) = delete;

	bool ok() const { return renderer != nullptr; }

	// The game's background: (203, 254, 255) at the top to (139, 222, 255) at the bottom.
	void sky(int y0, int y1) {
		// t runs from 0 in row y0 to 1 in row y1 - 1, and the max() avoids a division by zero for
		// a single row. For rows 0 to 100, row 50 has t = 0.5 and the colour (171, 238, 255).
		for (int y = y0; y < y1; ++y) {
			const float t = float(y - y0) / float(std::max(1, y1 - y0 - 1));
			SDL_SetRenderDrawColor(renderer, Uint8(203 + (139 - 203) * t), Uint8(254 + (222 - 254) * t), 255, 255);
			SDL_RenderDrawLine(renderer, 0, y, surface->w - 1, y);
		}
	}

	void rect(SDL_Rect r, SDL_Color c) {
		SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
		SDL_RenderFillRect(renderer, &r);
	}

	bool save(const std::string &path) {
		// SDL may hold drawing commands in a queue. Presenting flushes them into the surface,
		// which has to happen before its pixels are written out.
		SDL_RenderPresent(renderer);
		if (IMG_SavePNG(surface, path.c_str()) != 0) {
			std::fprintf(stderr, "zest_preview: cannot write %s: %s\n", path.c_str(), IMG_GetError());
			return false;
		}
		return true;
	}
};

// Lets unique_ptr release textures on each early return; it does not call the deleter for a null
// pointer.
struct TextureDeleter {
	void operator()(SDL_Texture *t) const { SDL_DestroyTexture(t); }
};
using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Returns an empty Texture after printing the reason if the load fails. In that case *w and *h are
// left untouched, so callers set them to 0 beforehand.
Texture loadPicture(SDL_Renderer *r, const fs::path &file, int *w, int *h) {
	Texture t(IMG_LoadTexture(r, file.c_str()));
	if (!t) {
		std::fprintf(stderr, "zest_preview: cannot load %s: %s\n", file.c_str(), IMG_GetError());
		return t;
	}
	SDL_QueryTexture(t.get(), nullptr, nullptr, w, h);
	return t;
}

// A label as the game draws it: text colour, optional outline of the given width around it.
Texture renderText(SDL_Renderer *r, const std::string &fontFile, int size, const std::string &text, SDL_Color colour,
		int outline, SDL_Color outlineColour, int *w, int *h) {
	// The font is opened and closed again for each label, which is slow but leaves nothing to
	// share between calls. The size is kept at 1 or more.
	TTF_Font *font = TTF_OpenFont(fontFile.c_str(), std::max(1, size));
	if (!font) {
		std::fprintf(stderr, "zest_preview: cannot open font %s: %s\n", fontFile.c_str(), TTF_GetError());
		return nullptr;
	}
	SDL_Surface *inner = TTF_RenderUTF8_Blended(font, text.c_str(), colour);
	SDL_Surface *result = inner;
	if (inner && outline > 0) {
		// The outline setting stays on the font, so the plain text has to be rendered before this
		// line. The second rendering is the same text grown by the outline width on all sides.
		TTF_SetFontOutline(font, outline);
		SDL_Surface *outer = TTF_RenderUTF8_Blended(font, text.c_str(), outlineColour);
		if (outer) {
			// The outlined surface has an extra margin of that width, so the plain text is shifted
			// by it to sit in the middle. With outline 4, its top-left corner lands at (4, 4).
			SDL_Rect at{outline, outline, inner->w, inner->h};
			// With blending, the transparent pixels around the letters leave the outline below
			// them visible.
			SDL_SetSurfaceBlendMode(inner, SDL_BLENDMODE_BLEND);
			SDL_BlitSurface(inner, nullptr, outer, &at);
			// From here result names the outlined surface, so one surface is left to free at the
			// end. If the outline could not be rendered, result stays the plain text and the label
			// appears without it.
			SDL_FreeSurface(inner);
			result = outer;
		}
	}
	TTF_CloseFont(font);
	if (!result)
		return nullptr;
	Texture t(SDL_CreateTextureFromSurface(r, result));
	*w = result->w;
	*h = result->h;
	SDL_FreeSurface(result);
	return t;
}

// Draws a text with its top-left corner at (x, y); returns its width.
int drawText(Canvas &c, const std::string &font, int size, const std::string &text, int x, int y, SDL_Color colour,
		int outline = 0, SDL_Color outlineColour = kOrange) {
	// The returned width includes the outline, so a caller can add it to x to place the next text.
	// A failed text returns 0 and draws nothing.
	int w = 0, h = 0;
	Texture t = renderText(c.renderer, font, size, text, colour, outline, outlineColour, &w, &h);
	if (!t)
		return 0;
	SDL_Rect dst{x, y, w, h};
	SDL_RenderCopy(c.renderer, t.get(), nullptr, &dst);
	return w;
}

int fontSamples(const std::string &out, const std::vector<std::string> &fonts) {
	// HUD texts at the "Small", "Medium" and "Large" sizes: h/20, h/14 for h = 320, 720, 1080.
	const std::vector<std::string> texts{"$40.00", "75ºF", "Day 1 Over", "Buy 10", "12"};
	// 320 gives 16 and 23, 720 gives 36 and 51, and 77 is 1080 / 14 rounded.
	const int sizes[] = {16, 23, 36, 51, 77};
	const int rowH = 110;
	// Each font gets 110 * 5 + 40 = 590 rows. The loop below uses 26 for the caption, 406 for the
	// five sizes and 20 as a gap, 452 in all. Adding a size or enlarging one must keep that sum
	// within the reserve.
	Canvas c(2000, int(fonts.size()) * (rowH * 5 + 40) + 20);
	if (!c.ok())
		return 1;
	c.sky(0, c.surface->h);
	int y = 10;
	for (const auto &font : fonts) {
		// The caption uses a fixed font so that the file name stays readable whatever the sample
		// font looks like. If that font is not installed, only the caption is lost and a message
		// is printed.
		drawText(c, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 18, fs::path(font).filename().string(), 10, y,
				kBlack);
		y += 26;
		for (int size : sizes) {
			int x = 10;
			// The two smallest sizes have fixed outlines, because size / 8 would give only 2
			// there. The five sizes get 3, 4, 4, 6 and 9.
			const int outline = size <= 16 ? 3 : size <= 23 ? 4 : size / 8;
			for (const auto &t : texts)
				x += drawText(c, font, size, t, x, y, kYellow, outline) + 30;
			x += drawText(c, font, size, "0  1000", x, y, kBlack) + 30;
			// The white text needs a darker ground than the sky, so the bar is filled first and
			// the text drawn over it.
			c.rect({x, y, 360, size * 3 / 2}, SDL_Color{43, 123, 209, 255});
			drawText(c, font, size, "+10 Reputation", x + 8, y, kWhite);
			y += std::max(size * 2, 30);
		}
		y += 20;
	}
	return c.save(out) ? 0 : 1;
}

// Looks at one directory level and matches the extension exactly, so ".PNG" is passed over.
std::vector<fs::path> picturesIn(const fs::path &dir) {
	std::vector<fs::path> files;
	std::error_code ec;
	// With the error code, a directory that cannot be opened gives an empty loop instead of an
	// exception, and the caller then reports that there are no pictures.
	for (const auto &e : fs::directory_iterator(dir, ec))
		if (e.path().extension() == ".png")
			files.push_back(e.path());
	// Directory order is unspecified. Sorting keeps the sheet the same from run to run, so two
	// sheets can be compared.
	std::sort(files.begin(), files.end());
	return files;
}

// Works in two passes: the first measures all pictures and fixes their places, which gives the
// sheet's height, and the second creates the canvas and draws.
int contactSheet(const fs::path &dir, const std::string &out, const std::string &font, int width) {
	const auto files = picturesIn(dir);
	if (files.empty()) {
		std::fprintf(stderr, "zest_preview: no pictures in %s\n", dir.c_str());
		return 1;
	}
	// Lay the pictures out in rows at their own pixel size; a name strip sits under each one.
	struct Item {
		fs::path file;
		int w, h, x, y;
	};
	const int pad = 12, label = 22;
	std::vector<Item> items;
	{
		// Measuring goes through loadPicture, which needs a renderer, so a one-pixel canvas
		// supplies one. Its textures are dropped right after their size is read.
		Canvas probe(1, 1);
		int x = pad, y = pad, rowH = 0;
		for (const auto &f : files) {
			int w = 0, h = 0;
			if (!loadPicture(probe.renderer, f, &w, &h))
				return 1;
			int nameW = 0;
			if (TTF_Font *labelFont = TTF_OpenFont(font.c_str(), 15)) {
				const std::string name = f.filename().string() + " " + std::to_string(w) + "x" + std::to_string(h);
				TTF_SizeUTF8(labelFont, name.c_str(), &nameW, nullptr);
				TTF_CloseFont(labelFont);
			}
			// A long file name can be wider than a small picture, so the cell takes the wider of
			// the two and names do not run into each other.
			const int cellW = std::max(w, nameW);
			// Starts a new row when the cell and its right margin no longer fit. At width 2048, x
			// = 1500 and a 600 wide cell give 2112, so it wraps. The x > pad test stops an
			// oversized picture at the start of a row from leaving an empty row above it.
			if (x + cellW + pad > width && x > pad) {
				x = pad;
				y += rowH + label + pad;
				rowH = 0;
			}
			items.push_back({f, w, h, x, y});
			x += cellW + pad;
			rowH = std::max(rowH, h);
		}
		width = std::max(width, x);
		// Closes the last row, which no wrap has added yet, so y becomes the height of the sheet.
		y += rowH + label + pad;
		Canvas c(width, y);
		if (!c.ok())
			return 1;
		c.sky(0, y);
		for (const auto &it : items) {
			int w = 0, h = 0;
			// Loaded again because a texture can only be used with the renderer that made it, and
			// the first pass used the probe's.
			Texture t = loadPicture(c.renderer, it.file, &w, &h);
			// A faint frame shows each picture's own bounds.
			SDL_SetRenderDrawColor(c.renderer, 90, 120, 160, 90);
			// The frame lies one pixel outside the picture, so it hides none of the picture's edge
			// pixels.
			SDL_Rect frame{it.x - 1, it.y - 1, w + 2, h + 2};
			SDL_RenderDrawRect(c.renderer, &frame);
			SDL_Rect dst{it.x, it.y, w, h};
			SDL_RenderCopy(c.renderer, t.get(), nullptr, &dst);
			const std::string name = it.file.filename().string() + " " + std::to_string(w) + "x" + std::to_string(h);
			drawText(c, font, 15, name, it.x, it.y + it.h + 3, kBlack);
		}
		return c.save(out) ? 0 : 1;
	}
}

// Draws a button picture scaled to a displayed width, tinted, with a title whose font size is in
// the button's own units (so it scales with the button), centred on it.
void drawButton(Canvas &c, SDL_Texture *face, int pw, int ph, float displayedW, int cx, int cy, SDL_Color tint,
		const std::string &font, float titleSize, const std::string &title, SDL_Color titleColour) {
	// Both the face and the finished title are multiplied by this factor. A 400 wide picture shown
	// at 100 gives 0.25, so a title rendered at size 40 appears as if at size 10.
	const float scale = displayedW / float(pw);
	SDL_SetTextureColorMod(face, tint.r, tint.g, tint.b);
	SDL_Rect dst{int(cx - pw * scale / 2), int(cy - ph * scale / 2), int(pw * scale), int(ph * scale)};
	SDL_RenderCopy(c.renderer, face, nullptr, &dst);
	// The colour modulation stays on the texture and callers pass the same face with several
	// tints, so it is put back to neutral after each use.
	SDL_SetTextureColorMod(face, 255, 255, 255);
	if (title.empty())
		return;
	// The title is tinted by multiplying its colour beforehand, which matches what the modulation
	// does to the face. A red title (255, 0, 0) on a button tinted (17, 119, 45) becomes (17, 0,
	// 0), almost black.
	const SDL_Color colour{Uint8(titleColour.r * tint.r / 255), Uint8(titleColour.g * tint.g / 255),
			Uint8(titleColour.b * tint.b / 255), 255};
	int tw = 0, th = 0;
	Texture t = renderText(c.renderer, font, int(titleSize + 0.5f), title, colour, 0, kBlack, &tw, &th);
	if (!t)
		return;
	SDL_Rect tdst{int(cx - tw * scale / 2), int(cy - th * scale / 2), int(tw * scale), int(th * scale)};
	SDL_RenderCopy(c.renderer, t.get(), nullptr, &tdst);
}

int buttonSheet(const fs::path &dir, const std::string &out, const std::string &font, int W, int H) {
	Canvas c(W, H);
	if (!c.ok())
		return 1;
	c.sky(0, H);
	int pw = 0, ph = 0, qw = 0, qh = 0, bw = 0, bh = 0, cw = 0, ch = 0, sw = 0, sh = 0, ew = 0, eh = 0;
	Texture price = loadPicture(c.renderer, dir / "Button2.png", &pw, &ph);
	Texture priceDown = loadPicture(c.renderer, dir / "ButtonClicked2.png", &qw, &qh);
	Texture large = loadPicture(c.renderer, dir / "Button.png", &bw, &bh);
	Texture largeDown = loadPicture(c.renderer, dir / "ButtonClicked.png", &cw, &ch);
	Texture panel = loadPicture(c.renderer, dir / "PopUp2.png", &ew, &eh);
	Texture sound = loadPicture(c.renderer, dir / "soundOn.png", &sw, &sh);
	// Tested after all six loads, so one run names each picture that could not be loaded.
	if (!price || !priceDown || !large || !largeDown || !panel || !sound)
		return 1;
	const float w = float(W), h = float(H);
	// A panel behind the lower half, as the shops show their price buttons.
	SDL_Rect pr{int(0.035f * w), int(0.45f * h), int(0.93f * w), int(0.93f * w * eh / ew)};
	// Drawn before the buttons, because later drawing covers earlier drawing.
	SDL_RenderCopy(c.renderer, panel.get(), nullptr, &pr);
	const SDL_Color tints[] = {kWhite, kGreen, kRed};
	for (int i = 0; i < 3; ++i) {
		// One column per tint, centred at 0.2, 0.5 and 0.8 of the width: 200, 500 and 800 for W =
		// 1000.
		const int x = int(w * (0.2f + 0.3f * i));
		drawButton(c, price.get(), pw, ph, 0.3f * w, x, int(0.12f * h), tints[i], font, w / 14, "$25.00", kRed);
		drawButton(c, priceDown.get(), qw, qh, 0.3f * w, x, int(0.27f * h), tints[i], font, w / 14, "$25.00", kRed);
		// This width is a share of the panel, which is itself 0.93 of the screen, while the
		// "Continue" button below takes its share of the full screen. For W = 1000 they are about
		// 209 and 225 pixels wide.
		drawButton(
				c, price.get(), pw, ph, 0.225f * 0.93f * w, x, int(0.55f * h), tints[i], font, w / 14, "$10.00", kRed);
		drawButton(c, price.get(), pw, ph, 0.225f * w, x, int(0.7f * h), tints[i], font, w / 14, "Continue", kGreen);
		// "Play": font size = the button's own displayed height.
		const float playW = 0.25f * w;
		drawButton(c, large.get(), bw, bh, playW, x, int(0.86f * h), tints[i], font, playW * bh / bw, "Play", kWhite);
	}
	drawButton(c, largeDown.get(), cw, ch, 0.3f * w, int(0.2f * w), int(0.39f * h), kWhite, font, w / 18, "High Scores",
			kWhite);
	drawButton(c, large.get(), bw, bh, 0.3f * w, int(0.5f * w), int(0.39f * h), kWhite, font, w / 18, "High Scores",
			kWhite);
	// The black tint shows the icon as a silhouette. An empty title makes drawButton return before
	// it reaches the font size of 0.
	drawButton(c, sound.get(), sw, sh, 0.0625f * w, int(0.8f * w), int(0.39f * h), kBlack, font, 0, "", kWhite);
	return c.save(out) ? 0 : 1;
}

// Draws a customer node file the way the game shows it on a frame of height H (16:9): standing,
// walking and carrying the cup, a row of frames on the stand's floor, at the game's customer scale.
int figureSheet(const fs::path &dir, const std::string &nodeFile, const std::string &out, int H, double divisor) {
	std::ifstream in(dir / nodeFile);
	// With exceptions switched off, bad JSON gives a discarded value. A file that cannot be opened
	// reads as empty input and ends up the same way.
	const auto node = nlohmann::json::parse(in, nullptr, false);
	if (node.is_discarded() || !node.contains("parts")) {
		std::fprintf(stderr, "zest_preview: cannot read %s\n", (dir / nodeFile).c_str());
		return 1;
	}
	const int W = H * 16 / 9;
	const std::vector<int> frames{0, 1, 5, 9, 13, 17, 21, 25, 31, 37, 43};
	// Only half of the frame's height is drawn, with the floor along the bottom edge, while the
	// scale below is still worked out from the full H.
	Canvas c(W, H / 2);
	if (!c.ok())
		return 1;
	c.sky(0, H / 2);
	int bw = 0, bh = 0, fw = 0, fh = 0;
	Texture bar = loadPicture(c.renderer, dir / "TimeBarOutline.png", &bw, &bh);
	Texture floor = loadPicture(c.renderer, dir / "StandFloor.png", &fw, &fh);
	if (!bar || !floor)
		return 1;
	const double floorH = fh * double(W) / fw;
	// Height left between the floor and the lower edge of the time bar, whose centre is at 0.7 * H
	// and whose width is 0.75 * W. With H = 720, a 960x48 bar and a 1280x180 floor this is 504 -
	// 24 - 180 = 300, and a divisor of 500 then gives a scale of about 0.416. Mock::figure()
	// repeats this calculation, so change both together.
	const double freeH = 0.7 * H - 0.5 * bh * (0.75 * W / bw) - floorH;
	const double scale = freeH * 0.99 / divisor * 0.7;
	SDL_Rect fr{0, int(H / 2 - floorH), W, int(floorH)};
	SDL_RenderCopy(c.renderer, floor.get(), nullptr, &fr);
	// Keeps each picture for all poses. A failed load is stored as well, so its message appears
	// once and the part is skipped afterwards.
	std::map<std::string, std::pair<Texture, SDL_Point>> pictures;
	for (std::size_t n = 0; n < frames.size(); ++n) {
		const int frame = frames[n];
		// Splits the width into equal slots and puts each figure in the middle of its slot. With W
		// = 1100 and 11 frames the first two stand at 50 and 150.
		const double ox = W * (n + 0.5) / frames.size(), oy = H / 2 - floorH * 0.23; // feet at 0.77 of the floor
		// One part as it looks in one pose. Positions are in the node's own units with y pointing
		// up, and the anchor is a fraction of the picture measured from its bottom-left corner.
		struct Drawn {
			int z;
			std::size_t order;
			std::string image;
			double x, y, ax, ay, rot, sx, sy, opacity;
		};
		std::vector<Drawn> drawn;
		std::size_t order = 0;
		for (const auto &p : node["parts"]) {
			// Position, anchor and scale have no fallback, so each part in the node file has to
			// supply them. The values read through value() may be missing.
			Drawn d{p.value("z", 0), order++, p.value("image", ""), p["position"][0], p["position"][1], p["anchor"][0],
					p["anchor"][1], p.value("rotation", 0.0), p["scale"][0], p["scale"][1], p.value("opacity", 255.0)};
			for (const auto &t : node["timeline"]["tracks"]) {
				if (t["part"] != p["name"])
					continue;
				// Only a keyframe with exactly this number counts; nothing is interpolated. On a
				// frame without a key the part keeps its base values, so the list of frames should
				// name frames that have keys.
				for (const auto &k : t["keyframes"])
					if (k["frame"] == frame) {
						d.x = k["position"][0];
						d.y = k["position"][1];
						d.rot = k.value("rotation", d.rot);
						d.opacity = k.value("opacity", d.opacity);
					}
			}
			drawn.push_back(d);
		}
		// Low z is painted first. The sort is stable, so parts with equal z keep their order in
		// the file, the later one on top.
		std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn &a, const Drawn &b) { return a.z < b.z; });
		for (const auto &d : drawn) {
			auto it = pictures.find(d.image);
			if (it == pictures.end()) {
				int w = 0, h = 0;
				Texture t = loadPicture(c.renderer, dir / d.image, &w, &h);
				it = pictures.emplace(d.image, std::make_pair(std::move(t), SDL_Point{w, h})).first;
			}
			SDL_Texture *t = it->second.first.get();
			if (!t)
				continue;
			const double dw = it->second.second.x * d.sx * scale, dh = it->second.second.y * d.sy * scale;
			// Node y grows upwards and screen y downwards, hence the minus sign.
			const double sx = ox + d.x * scale, sy = oy - d.y * scale;
			// The anchor point has to land on (sx, sy). As ay counts from the bottom, the top edge
			// is (1 - ay) * dh above it: with ay = 0 the picture stands on the point, with ay = 1
			// it hangs from it.
			SDL_FRect dst{float(sx - d.ax * dw), float(sy - (1 - d.ay) * dh), float(dw), float(dh)};
			// Given relative to the rectangle's corner, this is the anchor again, so a part turns
			// about its joint and not about its middle.
			SDL_FPoint centre{float(d.ax * dw), float((1 - d.ay) * dh)};
			// Set before every draw because the poses share the cached texture, so a value left
			// from another pose would otherwise carry over.
			SDL_SetTextureAlphaMod(t, Uint8(d.opacity));
			SDL_RenderCopyExF(c.renderer, t, nullptr, &dst, d.rot, &centre, SDL_FLIP_NONE);
		}
	}
	return c.save(out) ? 0 : 1;
}

// A rough mock-up of the game's screens from the layout the game uses (areas, HUD, a panel, the
// menu), so the art can be judged in place: six screens of W x H on one sheet.
class Mock {
public:
	Mock(Canvas &c, fs::path dir, std::string font, int W, int H)
		: c_(c), dir_(std::move(dir)), font_(std::move(font)), w_(W), h_(H) {}

	// A light handle with its own scale. The texture belongs to cache_, so copies can be scaled
	// differently and still share one picture, but none may outlive the Mock.
	struct Sprite {
		SDL_Texture *t = nullptr;
		double pw = 0, ph = 0, sx = 1, sy = 1;
		double dw() const { return pw * sx; }
		double dh() const { return ph * sy; }
	};

	// Loads a picture on first use and then answers from the cache. A failed load is cached too,
	// with a null texture and size 0, so it is reported once and draw() skips it.
	Sprite get(const std::string &name) {
		auto it = cache_.find(name);
		if (it == cache_.end()) {
			int w = 0, h = 0;
			Texture t = loadPicture(c_.renderer, dir_ / name, &w, &h);
			it = cache_.emplace(name, std::make_tuple(std::move(t), w, h)).first;
		}
		Sprite s;
		s.t = std::get<0>(it->second).get();
		s.pw = std::get<1>(it->second);
		s.ph = std::get<2>(it->second);
		return s;
	}
	// Scales both axes alike, so the proportions stay: a 200x100 picture fitted to 50 becomes
	// 50x25. It works on a copy, and the caller's sprite is unchanged.
	static Sprite fitW(Sprite s, double w) {
		s.sx = s.sy = w / s.pw;
		return s;
	}
	static Sprite fitH(Sprite s, double h) {
		s.sx = s.sy = h / s.ph;
		return s;
	}

	// Draws at (x, y), origin bottom-left of the current screen, y up; anchor fractions y up.
	void draw(const Sprite &s, double x, double y, double ax = 0.5, double ay = 0.5, double rot = 0,
			SDL_Color tint = kWhite, double percent = 100) {
		if (!s.t)
			return;
		const double dw = s.dw(), dh = s.dh();
		// Turns the upward y into a screen row. With h_ = 600, y = 100, a height of 50 and ay = 0,
		// the top is at row 450 and the bottom at 500, which is 100 above the screen's lower edge.
		const double left = ox_ + x - ax * dw, top = oy_ + (h_ - y) - (1 - ay) * dh;
		// The source and the target are cut by the same share from the right, so a partly filled
		// bar is shortened and not squeezed. At 60 percent, 120 of 200 columns remain.
		SDL_Rect src{0, 0, int(s.pw * percent / 100.0 + 0.5), int(s.ph)};
		SDL_FRect dst{float(left), float(top), float(dw * percent / 100.0), float(dh)};
		// Uses the full width even when the bar is cut, so a partial bar turns about the same
		// point as its complete outline. At 180 degrees the remaining part lies at the right end,
		// at 270 at the bottom.
		SDL_FPoint centre{float(ax * dw), float((1 - ay) * dh)};
		SDL_SetTextureColorMod(s.t, tint.r, tint.g, tint.b);
		SDL_RenderCopyExF(c_.renderer, s.t, &src, &dst, rot, &centre, SDL_FLIP_NONE);
		SDL_SetTextureColorMod(s.t, 255, 255, 255);
	}

	// A centred label; returns its content width.
	double text(const std::string &t, bool ttf, double size, double x, double y, SDL_Color colour, int outline = 0) {
		(void)ttf;
		int tw = 0, th = 0;
		Texture tex = renderText(c_.renderer, font_, int(size + 0.5), t, colour, outline, kOrange, &tw, &th);
		if (!tex)
			return 0;
		SDL_FRect dst{float(ox_ + x - tw / 2.0), float(oy_ + h_ - y - th / 2.0), float(tw), float(th)};
		SDL_RenderCopyF(c_.renderer, tex.get(), nullptr, &dst);
		return tw;
	}

	void button(const std::string &pic, double fitWidth, double x, double y, const std::string &title, double titleSize,
			SDL_Color titleColour, SDL_Color tint) {
		const Sprite b = fitW(get(pic), fitWidth);
		draw(b, x, y, 0.5, 0.5, 0, tint);
		int tw = 0, th = 0;
		const SDL_Color col{Uint8(titleColour.r * tint.r / 255), Uint8(titleColour.g * tint.g / 255),
				Uint8(titleColour.b * tint.b / 255), 255};
		Texture tex = renderText(c_.renderer, font_, int(titleSize + 0.5), title, col, 0, kBlack, &tw, &th);
		if (!tex)
			return;
		// The title is shrunk or enlarged by the button's own scale, as in drawButton(), so
		// titleSize is in the picture's units and not in screen pixels.
		SDL_FRect dst{float(ox_ + x - tw * b.sx / 2), float(oy_ + h_ - y - th * b.sy / 2), float(tw * b.sx),
				float(th * b.sy)};
		SDL_RenderCopyF(c_.renderer, tex.get(), nullptr, &dst);
	}

	// Has to be called before anything is drawn on a screen: it sets the origin the other methods
	// add, and it paints the sky over the whole cell. The clip keeps art that sticks out from
	// spilling into a neighbour. For 1280x720 screens, screen(2, 1) starts at (2560, 720).
	void screen(int col, int row) {
		ox_ = col * w_;
		oy_ = row * h_;
		SDL_Rect clip{ox_, oy_, w_, h_};
		SDL_RenderSetClipRect(c_.renderer, &clip);
		for (int y = 0; y < h_; ++y) {
			const float t = float(y) / float(h_ - 1);
			SDL_SetRenderDrawColor(c_.renderer, Uint8(203 + (139 - 203) * t), Uint8(254 + (222 - 254) * t), 255, 255);
			SDL_RenderDrawLine(c_.renderer, ox_, oy_ + y, ox_ + w_ - 1, oy_ + y);
		}
	}

	// Free height between the floor and the time bar, as the game measures it.
	double barY() const { return 0.7 * h_; }
	double barHalf() { return fitW(get("TimeBarOutline.png"), 0.75 * w_).dh() / 2; }
	double floorH(const char *floor) { return fitW(get(floor), w_).dh(); }

	void hud() {
		const double w = w_, h = h_;
		const Sprite lemon = fitH(get("Lemon.png"), h / 16), ice = fitH(get("IcePile.png"), h / 16);
		draw(lemon, 0.71 * w, 0.91 * h);
		draw(ice, 0.71 * w, 0.81 * h);
		text("$40.00", false, h / 14, 0.5 * w, 0.92 * h, kYellow, 4);
		// Each amount is placed from the right edge of its icon, and the next icon follows from
		// the amount's position, so a change of icon width shifts the rest of the row.
		const double lx = 0.71 * w + lemon.dw() / 2 + 2 * h / 40, ix = 0.71 * w + ice.dw() / 2 + 2 * h / 40;
		text("12", false, h / 20, lx, 0.91 * h, kYellow, 3);
		text("30", false, h / 20, ix, 0.81 * h, kYellow, 3);
		const Sprite sugar = fitH(get("Sugar.png"), h / 16), cup = fitH(get("Cup.png"), h / 16);
		const double sx = lx + 2 * h / 40 + sugar.dw() / 2, cx = ix + 2 * h / 40 + cup.dw() / 2;
		draw(sugar, sx, 0.91 * h);
		draw(cup, cx, 0.81 * h);
		text("8", false, h / 20, sx + sugar.dw() / 2 + h / 40, 0.91 * h, kYellow, 3);
		text("45", false, h / 20, cx + cup.dw() / 2 + 2 * h / 40, 0.81 * h, kYellow, 3);
		// The string is split because a hex escape takes in all hex digits that follow it, and F
		// is one of them.
		text("75\xC2\xBA"
			 "F",
				false, h / 14, 0.08 * w, 0.77 * h, kYellow, 3);
		const Sprite bar = fitW(get("TimeBar.png"), 0.75 * w), barOut = fitW(get("TimeBarOutline.png"), 0.75 * w);
		// The filling comes first and the outline over it, both turned by 180 degrees, so the 60
		// percent shown sits at the right end.
		draw(bar, 0.5 * w, 0.7 * h, 0.5, 0.5, 180, kWhite, 60);
		draw(barOut, 0.5 * w, 0.7 * h, 0.5, 0.5, 180);
		Sprite rep = fitW(get("ReputationBar.png"), 0.17 * w), repOut = get("ReputationBarOutline.png");
		// The outline takes the filling's horizontal scale, while both heights are forced to 0.075
		// of the screen. The two axes therefore scale differently here, unlike after fitW().
		repOut.sx = rep.sx;
		repOut.sy = 0.075 * h / repOut.ph;
		rep.sy = 0.075 * h / rep.ph;
		draw(rep, 0.5 * w, 0.82 * h, 0.5, 0.5, 0, kWhite, 40);
		draw(repOut, 0.5 * w, 0.82 * h);
		text("0", false, w / 32, 0.5 * w - repOut.dw() / 2 - w / 320 - w / 90, 0.82 * h, kBlack);
		text("1000", false, w / 32, 0.5 * w + repOut.dw() / 2 + w / 320 + w / 28, 0.82 * h, kBlack);
		draw(fitW(get("StandButton.png"), 0.07 * w), 0.28 * w, 0.926 * h);
		draw(fitW(get("IceButton.png"), 0.07 * w), 0.2 * w, 0.926 * h);
		draw(fitW(get("LemonButton.png"), 0.07 * w), 0.2 * w, 0.794 * h);
		draw(fitW(get("ManagerButton.png"), 0.07 * w), 0.28 * w, 0.794 * h);
		draw(fitW(get("SettingsGear.png"), 0.08 * w), 0.08 * w, 0.9 * h);
	}

	void figure(const std::string &file, int frame, double x, double y, double divisor) {
		std::ifstream in(dir_ / file);
		const auto node = nlohmann::json::parse(in, nullptr, false);
		if (node.is_discarded())
			return;
		const double free = barY() - barHalf() - floorH("StandFloor.png");
		const double scale = free * 0.99 / divisor * 0.7;
		std::vector<std::pair<int, nlohmann::json>> parts;
		for (const auto &p : node["parts"]) {
			// Works on a copy of the part and lays every key of the matching keyframe over it.
			// figureSheet() takes over only position, rotation and opacity, so a keyframe with
			// other keys, such as scale, counts here alone.
			nlohmann::json q = p;
			for (const auto &t : node["timeline"]["tracks"])
				if (t["part"] == p["name"])
					for (const auto &k : t["keyframes"])
						if (k["frame"] == frame)
							for (auto it = k.begin(); it != k.end(); ++it)
								q[it.key()] = it.value();
			parts.emplace_back(q.value("z", 0), q);
		}
		std::stable_sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
		for (const auto &[z, q] : parts) {
			// Only an opacity of 0 has an effect here, by leaving the part out.
			if (q.value("opacity", 255) == 0)
				continue;
			Sprite s = get(q["image"]);
			s.sx = q["scale"][0].get<double>() * scale;
			s.sy = q["scale"][1].get<double>() * scale;
			draw(s, x + q["position"][0].get<double>() * scale, y + q["position"][1].get<double>() * scale,
					q["anchor"][0], q["anchor"][1], q.value("rotation", 0.0));
		}
	}

	void iceArea() {
		const double w = w_, h = h_;
		const Sprite floor = fitW(get("IceFloor.png"), w);
		draw(floor, 0.5 * w, floor.dh() / 2);
		const Sprite m = fitH(get("IceMountainHappy.png"), (barY() - barHalf() - floor.dh()) * 0.98);
		draw(m, 0.8 * w, floor.dh(), 0.5, 0);
		draw(fitH(get("Penguin.png"), 0.35 * h), 0.55 * w, floor.dh() * 0.98, 0.5, 0);
		// The captions are centred 0.4 of the way into a strip 7/24 of the screen wide, and the
		// buttons start 0.3 of that strip further right. For w = 1200 this gives 140 for the
		// captions and 140 + 105 + 135 = 380 for the button centres.
		const double hx = 7 * w / 24 * 0.4;
		text("30 Hits", true, w / 24, hx, 0.55 * h, kBlack);
		text("10 Hits", true, w / 24, hx, 0.38 * h, kBlack);
		const double bw = 0.225 * w;
		button("Button2.png", bw, hx + 7 * w / 24 * 0.3 + bw / 2, 0.55 * h, "$10.00", w / 14, kRed, kGreen);
		button("Button2.png", bw, hx + 7 * w / 24 * 0.3 + bw / 2, 0.38 * h, "$4.00", w / 14, kRed, kRed);
		text("27", true, w / 24, 0.8 * w, floor.dh() + m.dh() * 0.11, kWhite);
	}

	void standArea(double divisor) {
		const double w = w_;
		const Sprite floor = fitW(get("StandFloor.png"), w);
		draw(floor, 0.5 * w, floor.dh() / 2);
		const Sprite st = fitH(get("Stand.png"), (barY() - barHalf() - floor.dh()) * 0.98);
		// Slightly below the floor's top edge, so the stand is on the floor and not balanced on
		// its rim.
		const double sy = floor.dh() * 0.95;
		draw(st, 0.5 * w, sy, 0.5, 0);
		// The bar is drawn turned by 270 degrees, so its fitted width becomes its height on
		// screen: half the height of the stand.
		const Sprite bar = fitW(get("LemonadeBar.png"), st.dh() * 0.5),
					 out = fitW(get("LemonadeBarOutline.png"), st.dh() * 0.5);
		const double bx = 0.5 * w - st.dw() * 0.51 - bar.dw() * 0.5, by = sy + st.dh() * 0.5;
		draw(bar, bx, by, 0.5, 0.5, 270, kWhite, 70);
		draw(out, bx, by, 0.5, 0.5, 270);
		// figure() parses these files as JSON, whatever their extension. They are drawn after the
		// stand and so appear in front of it.
		figure("NodeLeft.csb", 0, 0.475 * w, floor.dh() * 0.77, divisor);
		figure("NodeRight2.csb", 9, 0.2 * w, floor.dh() * 0.77, divisor);
		figure("NodeLeft3.csb", 31, 0.85 * w, floor.dh() * 0.77, divisor);
	}

	void lemonArea() {
		const double w = w_, h = h_;
		const Sprite floor = fitW(get("LemonFloor.png"), w);
		draw(floor, 0.5 * w, floor.dh() / 2);
		const double c[] = {0.175, 0.5, 0.825}, g[] = {0.02, 0.01, 0.01};
		// Places of the lemons as fractions of the tree's width and height from its bottom-left
		// corner, with one rotation each. The first tree shows all five, the second only those
		// with even index, three in all.
		const double px[] = {0.3, 0.42, 0.54, 0.66, 0.78}, py[] = {0.86, 0.7, 0.86, 0.7, 0.86},
					 rot[] = {45, 60, -75, 235, 150};
		button("Button2.png", 0.3 * w, c[2] * w, 0.4 * h, "$25.00", w / 14, kRed, kRed);
		for (int k = 0; k < 2; ++k) {
			const Sprite t = fitH(get("Tree1.png"), (barY() - barHalf()) * 0.96);
			const double ty = g[k] * h + t.dh() / 2;
			draw(t, c[k] * w, ty);
			const Sprite lemon = fitW(get("Lemon.png"), t.dw() / 4.5);
			for (int i = 0; i < 5; ++i)
				if (k == 0 || i % 2 == 0)
					draw(lemon, c[k] * w - t.dw() / 2 + t.dw() * px[i], ty - t.dh() / 2 + t.dh() * py[i], 0.5, 0.5,
							rot[i]);
		}
	}

	void manageArea() {
		const double w = w_;
		const Sprite floor = fitW(get("ManagerFloor.png"), w);
		draw(floor, 0.5 * w, floor.dh() / 2);
		draw(fitW(get("Manager.png"), 0.3 * w), 0.5 * w, floor.dh() * 0.85, 0.5, 0);
		draw(fitW(get("SugarSource.png"), 0.32 * w), 0.18 * w, floor.dh() * 0.75, 0.5, 0);
		draw(fitW(get("WishingFountain.png"), 0.28 * w), 0.82 * w, floor.dh() * 0.6, 0.5, 0);
	}

	void adPanel() {
		const double w = w_, h = h_;
		const Sprite bg = fitW(get("PopUp2.png"), 0.93 * w);
		draw(bg, 0.5 * w, 0.5 * h);
		const Sprite exit = fitW(get("Exit.png"), 0.075 * w);
		// The centre sits 0.75 of the icon's size in from the panel's right and top edges, which
		// leaves a quarter of the icon as margin. For an 80 pixel wide icon that is 20 pixels.
		draw(exit, 0.5 * w + bg.dw() / 2 - exit.dw() * 0.75, 0.5 * h + bg.dh() / 2 - exit.dh() * 0.75);
		const char *caps[] = {"Flyers", "Internet", "TV"};
		const char *pics[] = {"BigFlyer.png", "Internet.png", "TV.png"};
		const double fits[] = {0.18, 0.25, 0.25};
		const char *prices[] = {"$15.00", "$30.00", "$45.00"};
		for (int i = 0; i < 3; ++i) {
			const double x = (0.2 + 0.3 * i) * w;
			text(caps[i], false, w / 16, x, 0.73 * h, kWhite);
			draw(fitW(get(pics[i]), fits[i] * w), x, 0.5 * h);
			if (i == 1)
				text("3 days left", false, w / 20, x, 0.25 * h, kWhite);
			else
				button("Button2.png", 0.225 * bg.dw(), x, 0.25 * h, prices[i], w / 14, kRed, i == 0 ? kGreen : kRed);
		}
	}

	void menu() {
		const double w = w_, h = h_;
		text("ZESTORAMA", false, w / 12, 0.5 * w, h * 10.5 / 12, kYellow, 6);
		const Sprite b = fitW(get("Button.png"), 0.25 * w);
		// The first row of buttons hangs below the title by a multiple of the title's size: 137.5
		// pixels for w = 1200, where the title has size 100.
		const double y = h * 10.5 / 12 - 1.1 * (w / 12) * 1.25;
		button("Button.png", 0.25 * w, 0.3 * w, y, "Play", b.dh(), kWhite, kWhite);
		button("Button.png", 0.25 * w, 0.7 * w, y, "Tutorial", b.dh(), kWhite, kWhite);
		const Sprite b3 = fitW(get("Button.png"), 0.3 * w);
		button("Button.png", 0.3 * w, 0.3 * w, y - 1.2 * b3.dh(), "High Scores", w / 18, kWhite, kWhite);
		button("Button.png", 0.3 * w, 0.7 * w, y - 1.2 * b3.dh(), "Credits", 0.75 * b3.dh(), kWhite, kWhite);
		// Only the horizontal scale is changed, so the floor spans the screen but keeps the
		// picture's own height.
		Sprite floor = get("StandFloor.png");
		floor.sx = w / floor.pw;
		draw(floor, 0.5 * w, floor.dh() / 2);
		const Sprite v = fitW(get("soundOn.png"), w * 0.0625);
		draw(v, w - 1.1 * v.dw(), h - 1.1 * v.dh(), 0.5, 0.5, 0, kBlack);
		const Sprite lemon = get("Lemon.png");
		Sprite l1 = lemon, l2 = lemon;
		// These two lemons have fixed widths of 60 and 90 pixels, so they look smaller in relation
		// to a larger screen.
		l1.sx = l1.sy = 60 / lemon.pw;
		l2.sx = l2.sy = 90 / lemon.pw;
		draw(l1, 0.12 * w, 0.45 * h, 0.5, 0.5, 30);
		draw(l2, 0.85 * w, 0.35 * h, 0.5, 0.5, -50);
	}

private:
	// Held by reference: the Canvas has to outlive this object, because the textures in cache_
	// belong to its renderer.
	Canvas &c_;
	fs::path dir_;
	std::string font_;
	// ox_ and oy_ are the top-left corner of the current screen on the sheet, set by screen().
	int w_, h_, ox_ = 0, oy_ = 0;
	std::map<std::string, std::tuple<Texture, int, int>> cache_;
};

int mockScreens(const fs::path &dir, const std::string &out, const std::string &font, int W, int H, double divisor) {
	// Three columns by two rows of full-size screens.
	Canvas c(3 * W, 2 * H);
	if (!c.ok())
		return 1;
	// Declared after the canvas and so destroyed before it, which releases the cached textures
	// while their renderer still exists.
	Mock m(c, dir, font, W, H);
	m.screen(0, 0);
	m.iceArea();
	m.hud();
	m.screen(1, 0);
	m.standArea(divisor);
	m.hud();
	m.screen(2, 0);
	m.lemonArea();
	m.hud();
	m.screen(0, 1);
	m.manageArea();
	m.hud();
	m.screen(1, 1);
	// The same area is drawn a second time, now as the background the panel opens over.
	m.manageArea();
	m.hud();
	m.adPanel();
	m.screen(2, 1);
	m.menu();
	SDL_RenderSetClipRect(c.renderer, nullptr);
	return c.save(out) ? 0 : 1;
}

// Cuts a region out of a PNG and enlarges it without smoothing, for looking at small text.
int crop(const std::string &in, const std::string &out, SDL_Rect r, int zoom) {
	SDL_Surface *src = IMG_Load(in.c_str());
	if (!src) {
		std::fprintf(stderr, "zest_preview: cannot load %s: %s\n", in.c_str(), IMG_GetError());
		return 1;
	}
	Canvas c(r.w * zoom, r.h * zoom);
	// SDL reads this hint when a texture is created, so it has to come before the next line. It
	// replaces the "linear" set in main().
	SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
	Texture t(SDL_CreateTextureFromSurface(c.renderer, src));
	SDL_FreeSurface(src);
	// Without a target rectangle the cut-out fills the whole canvas: 40x20 pixels at zoom 4 become
	// 160x80.
	SDL_RenderCopy(c.renderer, t.get(), &r, nullptr);
	return c.save(out) ? 0 : 1;
}

int usage() {
	std::fprintf(stderr, "usage: zest_preview fonts OUT.png FONT...\n"
						 "       zest_preview sheet DIR OUT.png FONT [WIDTH]\n"
						 "       zest_preview buttons DIR OUT.png FONT W H\n"
						 "       zest_preview figure DIR NODEFILE OUT.png H DIVISOR\n"
						 "       zest_preview screens DIR OUT.png FONT W H DIVISOR\n"
						 "       zest_preview crop IN.png OUT.png X Y W H [ZOOM]\n");
	// 2 stands for a wrong command line, while the modes return 1 for a failure and 0 for success.
	return 2;
}

} // namespace

int main(int argc, char **argv) {
	// Guarantees that argv[1] and argv[2] exist before they are read below.
	if (argc < 3)
		return usage();
	// Has to come before any texture is created, because each texture takes its filtering from the
	// hint at that moment.
	SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
	// Passing 0 starts no SDL subsystem, so the tool also runs on a machine without a display.
	// IMG_Init returns the formats it has ready, hence the test of the PNG bit.
	if (SDL_Init(0) != 0 || TTF_Init() != 0 || (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
		std::fprintf(stderr, "zest_preview: SDL start-up failed: %s\n", SDL_GetError());
		return 1;
	}
	const std::string mode = argv[1];
	// Each mode is tested together with its smallest argument count, so a known mode with too few
	// arguments also ends in usage(). Numbers go through atoi and atof, which turn text that is
	// not a number into 0.
	int rc = 2;
	if (mode == "fonts" && argc >= 4)
		rc = fontSamples(argv[2], std::vector<std::string>(argv + 3, argv + argc));
	else if (mode == "sheet" && argc >= 5)
		rc = contactSheet(argv[2], argv[3], argv[4], argc >= 6 ? std::atoi(argv[5]) : 2048);
	else if (mode == "buttons" && argc >= 7)
		rc = buttonSheet(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]));
	else if (mode == "figure" && argc >= 7)
		rc = figureSheet(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atof(argv[6]));
	else if (mode == "screens" && argc >= 8)
		rc = mockScreens(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]), std::atof(argv[7]));
	else if (mode == "crop" && argc >= 8)
		rc = crop(argv[2], argv[3], {std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7])},
				argc >= 9 ? std::atoi(argv[8]) : 2);
	else
		rc = usage();
	// The mode functions have returned by now, so their canvases, textures and fonts are released
	// before the libraries shut down.
	IMG_Quit();
	TTF_Quit();
	SDL_Quit();
	return rc;
}
