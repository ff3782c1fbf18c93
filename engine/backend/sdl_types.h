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

struct Font {
	TTF_Font *font = nullptr;
};

} // namespace engine::backend
