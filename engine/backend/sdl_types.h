// What the backend's opaque handles are made of. Included by backend files only.
#pragma once

#include "engine/math.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>

namespace engine::backend {

struct Image {
	SDL_Surface *surface = nullptr;
	// Counted in decodedPictureBytes() while the image lives; 0 for images made in memory.
	std::uint64_t decodedBytes = 0;
	// Its colours multiplied by its alpha (premultipliedPictures() held when it was made), as
	// the software renderer draws them: it draws this picture itself, without a copy.
	bool premultiplied = false;
	// Every pixel's alpha is 255.
	bool opaque = false;
	// Bytes its surface's pixels can hold: a text picture is drawn again in them when its
	// label's new text fits (0: never).
	std::size_t capacity = 0;
	// Text in one colour is kept as its coverage alone, a byte a pixel (an 8-bit surface): it
	// shows coverageColor (opaque) at each pixel's coverage. A quarter of the memory of its
	// colours, and the software renderer blends the colour through it without a copy.
	bool coverage = false;
	Color4B coverageColor{255, 255, 255, 255};
};

// An image of p_surface (32-bit ARGB, straight alpha; the image takes it, and frees it when
// there is no memory for the image: null then), premultiplied in place when
// premultipliedPictures() holds; an 8-bit surface is coverage (its colour set by the caller).
Image *madeImage(SDL_Surface *p_surface, std::uint64_t p_decodedBytes);
// The same for an image whose surface was drawn again (straight alpha).
void remadeImage(Image &r_image);
// The same for a surface whose colours were drawn premultiplied already (only where
// premultipliedPictures() holds).
Image *madePremultipliedImage(SDL_Surface *p_surface);
void remadePremultipliedImage(Image &r_image);

// A straight-alpha surface of p_image for SDL's renderers: the image's own surface, or a copy
// of it (r_owned: the caller frees it) when its colours are premultiplied or it is coverage;
// null when there is no memory for one.
SDL_Surface *straightSurface(const Image &p_image, bool &r_owned);

struct DeviceTexture {
	SDL_Texture *texture = nullptr;
	SDL_Renderer *owner = nullptr;
};

// Font is defined in sdl_fonts.cpp, beside its glyph tables.

// p_surface (32-bit ARGB) as PNG bytes in r_png; false with r_error when it cannot be encoded.
bool encodePng(const SDL_Surface *p_surface, std::string &r_png, std::string &r_error);

} // namespace engine::backend
