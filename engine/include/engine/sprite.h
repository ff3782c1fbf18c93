// Sprite: a node that shows one picture. Its content size is the picture's pixel size;
// a missing picture shows the placeholder (64 × 64). A sprite made without a picture
// (create(), or an empty name) is a plain container: content size 0 until it is given
// one, nothing drawn, no placeholder and no log line (customers use that).
#pragma once

#include "engine/node.h"
#include "engine/texture.h"

#include <string_view>

namespace engine {

class Sprite : public Node {
public:
	static RefPtr<Sprite> create();
	static RefPtr<Sprite> create(std::string_view p_imageName);
	const char *typeName() const override { return "Sprite"; }

	// Shows another picture; the content size follows it, the scale does not change. An
	// empty name drops the picture and keeps the content size.
	void setTexture(std::string_view p_imageName);
	Texture *getTexture() const { return texture_.get(); }
	const std::string &getImageName() const;

	void draw(RenderContext &p_context, const Affine &p_world) override;
	void describe(StateWriter &p_writer) const override;

protected:
	Sprite() = default;
	bool init(std::string_view p_imageName);

private:
	RefPtr<Texture> texture_;
};

} // namespace engine
