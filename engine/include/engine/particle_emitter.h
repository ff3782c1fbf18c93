// ParticleEmitter: a gravity-mode particle system. Particles start at the emitter (plus a
// random offset within the position variance), fly off at an angle and speed, are pulled
// by gravity and by radial and tangential accelerations, and change size, spin and colour
// from their start to their end values over their life. Every "variance" widens a value
// by a uniform random amount in [-variance, +variance], drawn from the engine's random
// source. Particles live in the emitter's own space and are drawn in one batch.
// Storage for `capacity` particles is made once; stepping and drawing allocate nothing.
#pragma once

#include "engine/node.h"
#include "engine/render_context.h"
#include "engine/texture.h"

#include <string>
#include <vector>

namespace engine {

struct ParticleSettings {
	int capacity = 100;
	std::string textureName;
	float duration = -1; // seconds of emission; -1 emits for ever
	Vec2 gravity;
	float angle = 0, angleVariance = 0; // degrees, counter-clockwise from +x
	float speed = 0, speedVariance = 0;
	float radialAcceleration = 0, radialAccelerationVariance = 0;
	float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
	Vec2 positionVariance;
	float life = 1, lifeVariance = 0; // seconds
	float startSpin = 0, startSpinVariance = 0; // degrees
	float endSpin = 0, endSpinVariance = 0;
	Color4F startColor, startColorVariance{0, 0, 0, 0};
	Color4F endColor, endColorVariance{0, 0, 0, 0};
	float startSize = 10, startSizeVariance = 0; // pixels
	float endSize = 10, endSizeVariance = 0;
	float emissionRate = 10; // particles per second
};

class ParticleEmitter : public Node {
public:
	static RefPtr<ParticleEmitter> create(const ParticleSettings &p_settings);
	const char *typeName() const override { return "ParticleEmitter"; }

	const ParticleSettings &getSettings() const { return settings_; }
	int getParticleCount() const { return count_; }
	bool isActive() const { return active_; }
	void stopSystem() { active_ = false; }

	void update(float p_dt) override;
	void draw(RenderContext &p_context, const Affine &p_world) override;
	void describe(StateWriter &p_writer) const override;

	struct Particle {
		Vec2 position;
		Vec2 velocity;
		float radialAcceleration, tangentialAcceleration;
		Color4F color, colorDelta;
		float size, sizeDelta;
		float rotation, rotationDelta;
		float timeToLive;
	};
	const Particle &particle(int p_index) const { return particles_[size_t(p_index)]; }

protected:
	ParticleEmitter() = default;
	bool init(const ParticleSettings &p_settings);

private:
	void emitOne();

	ParticleSettings settings_;
	RefPtr<Texture> texture_;
	std::vector<Particle> particles_;
	std::vector<BatchVertex> vertices_;
	int count_ = 0;
	float emitCounter_ = 0;
	float elapsed_ = 0;
	bool active_ = true;
};

} // namespace engine
