// The engine's check scene: every node kind on one screen (gradient and colour layers,
// tinted and turned sprites, an outlined label, a half-full bar, a titled button, falling
// particles), and a second scene with a customer figure walking across, reached by a fade.
// It runs until the game's own scenes take over, and stays reachable as "scene showcase".
#pragma once

#include "engine/layer.h"
#include "engine/scene.h"

namespace zest {

class ShowcaseScene : public engine::GradientLayer {
public:
	static engine::RefPtr<engine::Scene> createScene();
	static engine::RefPtr<engine::Scene> createWalkScene();
	void update(float p_dt) override;
	void describe(engine::StateWriter &p_writer) const override;

private:
	bool build();
	float elapsed_ = 0;
	bool fadeStarted_ = false;
	int taps_ = 0;
};

} // namespace zest
