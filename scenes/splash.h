// Splash: the first screen of every start. The splash picture on a plain blue ground for three
// seconds, then a fade to the main menu. While it is built it loads the game's pictures into the
// texture cache and preloads the music, so the screens after it find them ready. Taps and the
// Back key do nothing here. Made by createScene; owned by its scene.
#pragma once

#include "engine/layer.h"
#include "engine/scene.h"

#include <vector>

namespace zest {

// The pictures the splash loads, in the order it loads them.
extern const char *const kPreloadedPictures[42];
// Every picture the splash decodes: those, then the thoughts', the customers' figures' and the
// bubbles' toggle, so that neither the game screen's build nor its customers decode any.
std::vector<const char *> splashPictures();

class Splash : public engine::ColorLayer {
public:
	static engine::RefPtr<engine::Scene> createScene();
	static engine::RefPtr<Splash> create();
	~Splash() override;
	const char *typeName() const override { return "Splash"; }
	void update(float p_dt) override;
	void describe(engine::StateWriter &p_writer) const override;

	// Seconds shown; 1000 once the hand-over to the menu has started.
	float splashTimer = 0;

private:
	Splash();
	bool build();

	float w = 0;
	float h = 0;
};

} // namespace zest
