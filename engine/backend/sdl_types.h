// What the backend's opaque handles are made of. Included by backend files only.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

namespace engine::backend {

struct Image {
	SDL_Surface *surface = nullptr;
};

struct DeviceTexture {
	SDL_Texture *texture = nullptr;
	SDL_Renderer *owner = nullptr;
};

// Font is defined in sdl_fonts.cpp, beside its glyph tables.

} // namespace engine::backend
