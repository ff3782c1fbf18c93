// Texture: a decoded picture, shared by every node that shows it. The pixels stay in memory
// for the texture's lifetime; the drawing backend makes its own copy on the device the first
// time the texture is drawn. A picture that could not be loaded is a visible placeholder
// (a magenta and black checkerboard), so a missing file shows on screen instead of crashing.
// Reference counted; the TextureCache keeps one reference per cached name.
#pragma once

#include "engine/ref.h"

#include <cstdint>
#include <string>

namespace engine {

namespace backend {
struct Image;
struct DeviceTexture;
} // namespace backend

class Texture : public RefCounted {
public:
	// Takes ownership of p_image (which may be null only for a texture of size 0).
	Texture(std::string p_name, backend::Image *p_image, bool p_placeholder);
	~Texture() override;

	const std::string &getName() const { return name_; }
	int getWidth() const { return width_; }
	int getHeight() const { return height_; }
	bool isPlaceholder() const { return placeholder_; }
	// Unique for the life of the process (addresses are reused; ids are not).
	uint64_t getId() const { return id_; }
	backend::Image *image() const { return image_; }
	// Its pixels were drawn again in place (a label's new text, perhaps of a new size): it
	// takes a new id, so that every cache takes it for a new picture, and drops its device copy.
	void redrawn();
	// Its id before it was last redrawn (0 if never), under which caches may drop what they kept.
	uint64_t getPreviousId() const { return previousId_; }
	// The backend's device copy, made on first draw; owned by this texture.
	backend::DeviceTexture *deviceTexture = nullptr;

private:
	std::string name_;
	uint64_t id_;
	uint64_t previousId_ = 0;
	backend::Image *image_;
	int width_ = 0;
	int height_ = 0;
	bool placeholder_;
};

} // namespace engine
