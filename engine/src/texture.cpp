/*
 * Owns an image and its device texture, destroying both at the end, and numbers textures from one
 * rising counter.
 */
#include "engine/texture.h"

#include "backend.h"

namespace engine {

namespace {
uint64_t g_nextId = 1;
}

Texture::Texture(std::string p_name, backend::Image *p_image, bool p_placeholder) :
		name_(std::move(p_name)), id_(g_nextId++), image_(p_image), placeholder_(p_placeholder) {
	if (image_) {
		backend::imageSize(image_, width_, height_);
	}
}

void Texture::redrawn() {
	// Kept before id_ takes the next number.
	previousId_ = id_;
	id_ = g_nextId++;
	backend::imageSize(image_, width_, height_);
	if (deviceTexture) {
		backend::destroyDeviceTexture(deviceTexture);
		// Cleared so that the destructor does not destroy it a second time.
		deviceTexture = nullptr;
	}
}

Texture::~Texture() {
	if (deviceTexture) {
		backend::destroyDeviceTexture(deviceTexture);
	}
	if (image_) {
		backend::destroyImage(image_);
	}
}

} // namespace engine
