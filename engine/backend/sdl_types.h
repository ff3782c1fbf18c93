// What the backend's opaque handles are made of. Included by backend files only.
#pragma once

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
};

struct DeviceTexture {
	SDL_Texture *texture = nullptr;
	SDL_Renderer *owner = nullptr;
};

// Font is defined in sdl_fonts.cpp, beside its glyph tables.

// p_surface (32-bit ARGB) as PNG bytes in r_png; false with r_error when it cannot be encoded.
bool encodePng(const SDL_Surface *p_surface, std::string &r_png, std::string &r_error);

} // namespace engine::backend
