/*
 * Describes a slow, straight fall of lemons and hangs two emitters with those settings on a node,
 * which then holds the references to them.
 */
#include "lemon_rain.h"

namespace zest {

engine::ParticleSettings lemonRainSettings(float p_width) {
	engine::ParticleSettings rain;
	rain.capacity = 100;
	rain.textureName = "Lemon.png";
	rain.duration = -1;
	rain.gravity = {0, 0};
	rain.angle = -90;
	rain.angleVariance = 0;
	rain.speed = 200;
	rain.speedVariance = 80;
	rain.radialAcceleration = rain.radialAccelerationVariance = 0;
	rain.tangentialAcceleration = rain.tangentialAccelerationVariance = 0;
	// Each emitter spreads a quarter of the width to either side, so the one at 0.25 covers 0 to
	// 0.5 and the one at 0.75 the rest.
	rain.positionVariance = {0.25f * p_width, 0};
	rain.life = 16;
	rain.lifeVariance = 8;
	rain.startSpin = rain.endSpin = 0;
	rain.startSpinVariance = rain.endSpinVariance = 180;
	// Given as 255 per channel, which the emitter holds to full; alpha one half.
	rain.startColor = rain.endColor = {255, 255, 255, 0.5f};
	rain.startColorVariance = rain.endColorVariance = {0, 0, 0, 0};
	rain.startSize = rain.endSize = 60;
	rain.startSizeVariance = rain.endSizeVariance = 40;
	// At 5 a second and a mean life of 16 seconds about 80 lemons are alive, under the capacity of
	// 100.
	rain.emissionRate = 5;
	return rain;
}

void addLemonRain(engine::Node &p_parent, float p_width, float p_height) {
	for (float fraction : {0.25f, 0.75f}) {
		engine::RefPtr<engine::ParticleEmitter> emitter = engine::ParticleEmitter::create(lemonRainSettings(p_width));
		emitter->setPosition(fraction * p_width, p_height);
		p_parent.addChild(emitter, 0);
	}
}

} // namespace zest
