// Pictures: PNG through libpng's simplified interface, decoded straight into 32-bit ARGB so
// drawing never converts pixel formats. libpng's messages come back as text (it prints nothing),
// so each fault reaches the game's log as one line.
#include "backend.h"
#include "sdl_types.h"
#include "software_blit.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace engine::backend {
namespace {

// Pictures may be decoded on a few threads at once (TextureCache::addImages).
std::atomic<std::uint64_t> g_decodedBytes{0};
std::atomic<bool> g_premultiplied{false};

// The byte order of SDL's packed ARGB8888 on this machine.
constexpr png_uint_32 kPngArgbFormat = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

SDL_Surface *newSurface(int p_width, int p_height) {
	return SDL_CreateRGBSurfaceWithFormat(0, p_width, p_height, 32, SDL_PIXELFORMAT_ARGB8888);
}

uint32_t packed(Color4B p_c) {
	return (uint32_t(p_c.a) << 24) | (uint32_t(p_c.r) << 16) | (uint32_t(p_c.g) << 8) | uint32_t(p_c.b);
}

// Every pixel of p_surface (32-bit ARGB) is opaque.
bool opaqueAll(const SDL_Surface *p_surface) {
	for (int y = 0; y < p_surface->h; ++y) {
		const auto *row = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(p_surface->pixels) + y * p_surface->pitch);
		for (int x = 0; x < p_surface->w; ++x) {
			if (row[x] >> 24 != 0xFF) {
				return false;
			}
		}
	}
	return true;
}

} // namespace

void setPremultipliedPictures(bool p_on) { g_premultiplied = p_on; }
bool premultipliedPictures() { return g_premultiplied; }

Image *madeImage(SDL_Surface *p_surface, std::uint64_t p_decodedBytes) {
	Image *image = new (std::nothrow) Image{p_surface, p_decodedBytes};
	if (!image) {
		SDL_FreeSurface(p_surface);
		return nullptr;
	}
	image->coverage = p_surface->format->BytesPerPixel == 1;
	remadeImage(*image);
	return image;
}

void remadeImage(Image &r_image) {
	SDL_Surface *surface = r_image.surface;
	if (r_image.coverage) {
		r_image.opaque = false;
		r_image.premultiplied = g_premultiplied;
		return;
	}
	r_image.opaque = opaqueAll(surface);
	if (g_premultiplied && !r_image.opaque) {
		premultiply(static_cast<uint32_t *>(surface->pixels), surface->w, surface->h, surface->pitch / 4);
	}
	r_image.premultiplied = g_premultiplied;
}

Image *madePremultipliedImage(SDL_Surface *p_surface) {
	Image *image = new (std::nothrow) Image{p_surface, 0};
	if (!image) {
		SDL_FreeSurface(p_surface);
		return nullptr;
	}
	remadePremultipliedImage(*image);
	return image;
}

void remadePremultipliedImage(Image &r_image) {
	r_image.coverage = false;
	r_image.opaque = opaqueAll(r_image.surface);
	r_image.premultiplied = true;
}

SDL_Surface *straightSurface(const Image &p_image, bool &r_owned) {
	r_owned = false;
	if (!p_image.surface || (!p_image.coverage && (!p_image.premultiplied || p_image.opaque))) {
		return p_image.surface;
	}
	const SDL_Surface *from = p_image.surface;
	SDL_Surface *copy = newSurface(from->w, from->h);
	if (!copy) {
		return nullptr;
	}
	r_owned = true;
	if (p_image.coverage) {
		const Color4B colour = p_image.coverageColor;
		const uint32_t rgb = (uint32_t(colour.r) << 16) | (uint32_t(colour.g) << 8) | colour.b;
		for (int y = 0; y < from->h; ++y) {
			const uint8_t *in = static_cast<const uint8_t *>(from->pixels) + y * from->pitch;
			auto *out = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(copy->pixels) + y * copy->pitch);
			for (int x = 0; x < from->w; ++x) {
				out[x] = in[x] == 0 ? 0 : (uint32_t(in[x]) << 24) | rgb;
			}
		}
		return copy;
	}
	for (int y = 0; y < from->h; ++y) {
		const auto *in = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(from->pixels) + y * from->pitch);
		auto *out = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(copy->pixels) + y * copy->pitch);
		for (int x = 0; x < from->w; ++x) {
			const uint32_t pixel = in[x], a = pixel >> 24;
			auto channel = [&](int p_shift) { return a == 0 ? 0u : std::min(255u, (((pixel >> p_shift) & 0xFF) * 255 + a / 2) / a) << p_shift; };
			out[x] = (a << 24) | channel(16) | channel(8) | channel(0);
		}
	}
	return copy;
}

Image *decodePng(std::string_view p_bytes, std::string &r_error, std::string &r_warning) {
	png_image image {};
	image.version = PNG_IMAGE_VERSION;
	if (png_image_begin_read_from_memory(&image, p_bytes.data(), p_bytes.size()) == 0) {
		r_error = image.message;
		png_image_free(&image);
		return nullptr;
	}
	image.format = kPngArgbFormat;
	SDL_Surface *surface = image.width > 0 && image.height > 0 && image.width <= 0x7FFF'FFFF && image.height <= 0x7FFF'FFFF
			? SDL_CreateRGBSurfaceWithFormat(0, int(image.width), int(image.height), 32, SDL_PIXELFORMAT_ARGB8888)
			: nullptr;
	if (!surface) {
		png_image_free(&image);
		r_error = "no memory for " + std::to_string(image.width) + " × " + std::to_string(image.height) + " pixels";
		return nullptr;
	}
	if (png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr) == 0) {
		r_error = image.message;
		png_image_free(&image);
		SDL_FreeSurface(surface);
		return nullptr;
	}
	if ((image.warning_or_error & PNG_IMAGE_WARNING) != 0) {
		r_warning = image.message;
	}
	png_image_free(&image);
	const std::uint64_t bytes = std::uint64_t(surface->pitch) * std::uint64_t(surface->h);
	// Without the picture, or counted for a picture that never was, if this fails.
	Image *decoded = madeImage(surface, bytes);
	if (!decoded) {
		r_error = "out of memory";
		return nullptr;
	}
	g_decodedBytes += bytes;
	return decoded;
}

bool readyDecodingThread() {
	// Room for SDL's error storage, tried first where a failure is only a false.
	void *room = std::malloc(4096);
	if (!room) {
		return false;
	}
	std::free(room);
	SDL_ClearError();
	return true;
}

void endDecodingThread() { SDL_TLSCleanup(); }

std::uint64_t decodedPictureBytes() { return g_decodedBytes; }

bool encodePng(const SDL_Surface *p_surface, std::string &r_png, std::string &r_error) {
	if (!p_surface || p_surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
		r_error = "not a 32-bit ARGB picture";
		return false;
	}
	png_image image {};
	image.version = PNG_IMAGE_VERSION;
	image.width = png_uint_32(p_surface->w);
	image.height = png_uint_32(p_surface->h);
	image.format = kPngArgbFormat;
	png_alloc_size_t size = 0;
	// Measured first, then written into a buffer of that size.
	if (png_image_write_to_memory(&image, nullptr, &size, 0, p_surface->pixels, p_surface->pitch, nullptr) == 0) {
		r_error = image.message;
		png_image_free(&image);
		return false;
	}
	r_png.resize(size);
	const bool written =
			png_image_write_to_memory(&image, r_png.data(), &size, 0, p_surface->pixels, p_surface->pitch, nullptr) != 0;
	if (!written) {
		r_error = image.message;
	}
	r_png.resize(written ? size : 0);
	png_image_free(&image);
	return written;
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
	return madeImage(surface, 0);
}

Image *createWhiteImage() {
	SDL_Surface *surface = newSurface(4, 4);
	if (!surface) {
		return nullptr;
	}
	SDL_FillRect(surface, nullptr, 0xFFFFFFFFu);
	return madeImage(surface, 0);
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
	return madeImage(surface, 0);
}

void imageSize(const Image *p_image, int &r_width, int &r_height) {
	r_width = p_image && p_image->surface ? p_image->surface->w : 0;
	r_height = p_image && p_image->surface ? p_image->surface->h : 0;
}

namespace {

// Large pictures let go, their memory given back a few at a time (freeLetGoImages): the game
// screen let go at the end of its fade freed its 66 label pictures at 3840x2160 (32 MB) in one
// frame, 5.5 ms of giving pages back.
constexpr size_t kFreedLaterBytes = size_t(256) << 10;
constexpr size_t kMostWaiting = 1024;

// Main thread only, as textures are. Never destroyed: pictures are let go during static
// destruction too (the texture cache's).
std::vector<SDL_Surface *> &letGoSurfaces() {
	static auto *surfaces = new std::vector<SDL_Surface *>();
	return *surfaces;
}

} // namespace

void destroyImage(Image *p_image) {
	if (!p_image) {
		return;
	}
	g_decodedBytes -= p_image->decodedBytes;
	SDL_Surface *surface = p_image->surface;
	delete p_image;
	std::vector<SDL_Surface *> &waiting = letGoSurfaces();
	if (surface && size_t(surface->pitch) * size_t(surface->h) >= kFreedLaterBytes && waiting.size() < kMostWaiting) {
		try {
			// Room for all at once, so that letting go allocates once a run.
			waiting.reserve(kMostWaiting);
			waiting.push_back(surface);
			return;
		} catch (const std::bad_alloc &) {
		}
	}
	SDL_FreeSurface(surface);
}

void freeLetGoImages(double p_seconds) {
	std::vector<SDL_Surface *> &waiting = letGoSurfaces();
	if (waiting.empty()) {
		return;
	}
	const auto start = std::chrono::steady_clock::now();
	// At least one a call, so that they are all freed within a few frames whatever they cost.
	while (!waiting.empty()) {
		SDL_FreeSurface(waiting.back());
		waiting.pop_back();
		if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= p_seconds) {
			break;
		}
	}
}

size_t letGoImagesWaiting() { return letGoSurfaces().size(); }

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
