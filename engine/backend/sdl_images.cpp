// Images over SDL_image: every picture is converted once to 32-bit ARGB so drawing never
// converts pixel formats.
#include "backend.h"
#include "sdl_types.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace engine::backend {
namespace {

void ensureImageLoader() {
	static bool ready = false;
	if (!ready) {
		IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
		ready = true;
	}
}

Image *wrap(SDL_Surface *p_surface) {
	if (!p_surface) {
		return nullptr;
	}
	SDL_Surface *converted = SDL_ConvertSurfaceFormat(p_surface, SDL_PIXELFORMAT_ARGB8888, 0);
	SDL_FreeSurface(p_surface);
	if (!converted) {
		return nullptr;
	}
	return new Image{converted};
}

SDL_Surface *newSurface(int p_width, int p_height) {
	return SDL_CreateRGBSurfaceWithFormat(0, p_width, p_height, 32, SDL_PIXELFORMAT_ARGB8888);
}

uint32_t packed(Color4B p_c) {
	return (uint32_t(p_c.a) << 24) | (uint32_t(p_c.r) << 16) | (uint32_t(p_c.g) << 8) | uint32_t(p_c.b);
}

} // namespace

Image *loadImage(const std::filesystem::path &p_path, std::string &r_error) {
	ensureImageLoader();
	SDL_Surface *surface = IMG_Load(p_path.c_str());
	if (!surface) {
		r_error = IMG_GetError();
		return nullptr;
	}
	// Guard against absurd dimensions in hostile files before converting.
	if (surface->w <= 0 || surface->h <= 0 || surface->w > 16384 || surface->h > 16384) {
		r_error = "picture dimensions out of range";
		SDL_FreeSurface(surface);
		return nullptr;
	}
	Image *image = wrap(surface);
	if (!image) {
		r_error = SDL_GetError();
	}
	return image;
}

Image *createPlaceholderImage() {
	SDL_Surface *surface = newSurface(64, 64);
	if (!surface) {
		return nullptr;
	}
	auto *pixels = static_cast<uint32_t *>(surface->pixels);
	const int pitch = surface->pitch / 4;
	for (int y = 0; y < 64; ++y) {
		for (int x = 0; x < 64; ++x) {
			const bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
			pixels[y * pitch + x] = magenta ? 0xFFFF00FFu : 0xFF000000u;
		}
	}
	return new Image{surface};
}

Image *createWhiteImage() {
	SDL_Surface *surface = newSurface(4, 4);
	if (!surface) {
		return nullptr;
	}
	SDL_FillRect(surface, nullptr, 0xFFFFFFFFu);
	return new Image{surface};
}

Image *createGradientImage(Color4B p_start, Color4B p_end, Vec2 p_direction) {
	const float length = p_direction.length();
	if (!(length > 0) || !std::isfinite(length)) {
		return nullptr;
	}
	const Vec2 v{p_direction.x / length, p_direction.y / length};
	// A thin strip is enough for an axis-aligned gradient; stretching keeps it smooth.
	const bool vertical = std::fabs(v.x) < 1e-6f;
	const bool horizontal = std::fabs(v.y) < 1e-6f;
	const int width = vertical ? 1 : 256;
	const int height = horizontal ? 1 : 256;
	SDL_Surface *surface = newSurface(width, height);
	if (!surface) {
		return nullptr;
	}
	const float reach = std::fabs(v.x) + std::fabs(v.y);
	auto *pixels = static_cast<uint32_t *>(surface->pixels);
	const int pitch = surface->pitch / 4;
	for (int row = 0; row < height; ++row) {
		// Row 0 is the top of the picture; the gradient is defined in y-up space.
		const float py = height == 1 ? 0 : 1.0f - 2.0f * (float(row) + 0.5f) / float(height);
		for (int col = 0; col < width; ++col) {
			const float px = width == 1 ? 0 : 2.0f * (float(col) + 0.5f) / float(width) - 1.0f;
			const float t = std::clamp(0.5f + 0.5f * (px * v.x + py * v.y) / reach, 0.0f, 1.0f);
			auto mix = [t](uint8_t p_a, uint8_t p_b) { return uint8_t(std::lround(float(p_a) + (float(p_b) - float(p_a)) * t)); };
			pixels[row * pitch + col] =
					packed({mix(p_start.r, p_end.r), mix(p_start.g, p_end.g), mix(p_start.b, p_end.b), mix(p_start.a, p_end.a)});
		}
	}
	return new Image{surface};
}

void imageSize(const Image *p_image, int &r_width, int &r_height) {
	r_width = p_image && p_image->surface ? p_image->surface->w : 0;
	r_height = p_image && p_image->surface ? p_image->surface->h : 0;
}

void destroyImage(Image *p_image) {
	if (p_image) {
		SDL_FreeSurface(p_image->surface);
		delete p_image;
	}
}

void forgetDeviceTexture(DeviceTexture *p_texture);

void destroyDeviceTexture(DeviceTexture *p_texture) {
	if (p_texture) {
		forgetDeviceTexture(p_texture);
		if (p_texture->texture) {
			SDL_DestroyTexture(p_texture->texture);
		}
		delete p_texture;
	}
}

} // namespace engine::backend
