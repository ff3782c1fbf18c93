// ProgressBar: a picture of which only the left `percent` is shown, measured in the bar's
// own space before rotation (a bar turned 270° fills upwards). percent is held to 0–100.
#pragma once

#include "engine/node.h"
#include "engine/texture.h"

#include <string_view>

namespace engine {

class ProgressBar : public Node {
public:
	static RefPtr<ProgressBar> create(std::string_view p_imageName);
	const char *typeName() const override { return "ProgressBar"; }

	void setPercent(float p_percent);
	float getPercent() const { return percent_; }
	const std::string &getImageName() const;

	void draw(RenderContext &p_context, const Affine &p_world) override;
	void describe(StateWriter &p_writer) const override;

protected:
	ProgressBar() = default;
	bool init(std::string_view p_imageName);

private:
	RefPtr<Texture> texture_;
	float percent_ = 100;
};

} // namespace engine
