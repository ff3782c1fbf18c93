/*
 * Runs an emitter for two seconds from a seeded random source and checks that equal seeds give
 * equal particles.
 */
#include "engine_fixture.h"

#include "engine/particle_emitter.h"

using namespace engine;
using engine::testing::EngineTest;

namespace {

class ParticleEmitterTest : public EngineTest {};

TEST_F(ParticleEmitterTest, ParticlesFollowTheSeededRandomSource) {
	auto run = [this](uint64_t p_seed) {
		random::seed(p_seed);
		RefPtr<Scene> scene = Scene::create();
		director().replaceSceneNow(scene);
		ParticleSettings settings;
		settings.textureName = "Square64.png";
		settings.angle = -90;
		settings.speed = 200;
		settings.speedVariance = 80;
		settings.positionVariance = {120, 0};
		settings.life = 16;
		// Lives last at least 16 - 8 = 8 seconds, so none ends within the 2 seconds run and the
		// count is simply the number emitted.
		settings.lifeVariance = 8;
		settings.emissionRate = 5;
		RefPtr<ParticleEmitter> emitter = ParticleEmitter::create(settings);
		scene->addChild(emitter);
		frames(120);
		return std::make_pair(emitter->getParticleCount(), emitter->particle(0).position);
	};
	const auto first = run(7);
	const auto again = run(7);
	EXPECT_EQ(first.first, 9) << "5 per second for 2 s, the first after 0.2 s";
	EXPECT_EQ(first.second, again.second);
	EXPECT_LT(first.second.y, 0) << "falling straight down";
	// Straight down adds nothing to x, so only the 120 of position variance can move it.
	EXPECT_LE(std::abs(first.second.x), 120);
}

} // namespace
