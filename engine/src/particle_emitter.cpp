/*
 * Simulates a fixed pool of particles and draws them as textured quads in one batch. Setup sizes
 * the particle and vertex arrays from the clamped settings, then each update first emits and then
 * ages and moves the particles. Live ones occupy the first count_ slots, a range that emission,
 * removal and drawing all rely on. Drawing changes no particle; it only rebuilds the vertices.
 */
#include "engine/particle_emitter.h"

#include "engine/random.h"
#include "engine/state_writer.h"
#include "engine/texture_cache.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kRadiansPerDegree = float(std::numbers::pi / 180.0);

// Takes one random draw even at zero variance, so adding or reordering calls shifts the numbers
// later ones receive.
float vary(float p_value, float p_variance) { return p_value + p_variance * random::minusOneToOne(); }

float unit(float p_value) { return std::clamp(p_value, 0.0f, 1.0f); }

Color4F varyColor(const Color4F &p_value, const Color4F &p_variance) {
	const float r = unit(vary(p_value.r, p_variance.r));
	const float g = unit(vary(p_value.g, p_variance.g));
	const float b = unit(vary(p_value.b, p_variance.b));
	const float a = unit(vary(p_value.a, p_variance.a));
	return {r, g, b, a};
}

// Clamps first because summed colour steps can drift just outside 0 to 1, and 256 would wrap to 0
// in the cast. It rounds to nearest: 0.5 gives 127.5, stored as 128.
uint8_t byte(float p_unit) { return uint8_t(std::lround(unit(p_unit) * 255.0f)); }

} // namespace

RefPtr<ParticleEmitter> ParticleEmitter::create(const ParticleSettings &p_settings) {
	RefPtr<ParticleEmitter> emitter(new ParticleEmitter());
	return emitter->init(p_settings) ? emitter : nullptr;
}

// A negative capacity becomes 0, which leaves an emitter that never emits. Without a texture it
// still simulates, but draw returns early.
bool ParticleEmitter::init(const ParticleSettings &p_settings) {
	settings_ = p_settings;
	settings_.capacity = std::clamp(settings_.capacity, 0, 100000);
	particles_.resize(size_t(settings_.capacity));
	vertices_.resize(size_t(settings_.capacity) * 4);
	if (!settings_.textureName.empty()) {
		texture_ = TextureCache::getInstance().addImage(settings_.textureName);
	}
	scheduleUpdate();
	return true;
}

// The caller must ensure count_ is below capacity, as the slot is taken unchecked. Slots are
// reused, so every field that update or draw reads has to be set here.
void ParticleEmitter::emitOne() {
	Particle &p = particles_[size_t(count_++)];
	const ParticleSettings &s = settings_;
	p.position = {vary(0, s.positionVariance.x), vary(0, s.positionVariance.y)};
	p.timeToLive = std::max(0.0f, vary(s.life, s.lifeVariance));
	// Keeps the per-second rates below finite when the lifetime is 0; such a particle is removed
	// in the same update, before it can be drawn.
	const float life = std::max(p.timeToLive, 1e-6f);

	const Color4F start = varyColor(s.startColor, s.startColorVariance);
	const Color4F end = varyColor(s.endColor, s.endColorVariance);
	p.color = start;
	p.colorDelta = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life, (end.a - start.a) / life};

	const float startSize = std::max(0.0f, vary(s.startSize, s.startSizeVariance));
	const float endSize = std::max(0.0f, vary(s.endSize, s.endSizeVariance));
	p.size = startSize;
	p.sizeDelta = (endSize - startSize) / life;

	const float startSpin = vary(s.startSpin, s.startSpinVariance);
	const float endSpin = vary(s.endSpin, s.endSpinVariance);
	p.rotation = startSpin;
	p.rotationDelta = (endSpin - startSpin) / life;

	const float angle = vary(s.angle, s.angleVariance) * kRadiansPerDegree;
	const float speed = vary(s.speed, s.speedVariance);
	p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
	p.radialAcceleration = vary(s.radialAcceleration, s.radialAccelerationVariance);
	p.tangentialAcceleration = vary(s.tangentialAcceleration, s.tangentialAccelerationVariance);
}

void ParticleEmitter::update(float p_dt) {
	if (active_ && settings_.emissionRate > 0) {
		const float interval = 1.0f / settings_.emissionRate;
		emitCounter_ += p_dt;
		// At 10 particles a second the interval is 0.1, so a step of 0.25 emits two and carries
		// 0.05 over to the next update.
		while (count_ < settings_.capacity && emitCounter_ > interval) {
			emitOne();
			emitCounter_ -= interval;
		}
		// With the pool full the backlog is dropped, not saved up for a burst later.
		if (count_ >= settings_.capacity) {
			emitCounter_ = std::min(emitCounter_, interval);
		}
		elapsed_ += p_dt;
		// A negative duration never stops emission. Once it stops, existing particles still live
		// out their time.
		if (settings_.duration >= 0 && elapsed_ > settings_.duration) {
			active_ = false;
		}
	}

	for (int i = 0; i < count_;) {
		Particle &p = particles_[size_t(i)];
		p.timeToLive -= p_dt;
		if (p.timeToLive <= 0) {
			// Keep the pool dense: the last live particle takes this slot.
			particles_[size_t(i)] = particles_[size_t(count_ - 1)];
			--count_;
			// The index stays put so the particle moved into this slot is aged in this pass too.
			continue;
		}
		Vec2 radial;
		const float distance = p.position.length();
		// At the emitter's origin there is no outward direction, and dividing by zero would spread
		// NaN into the position.
		if (distance > 0) {
			radial = {p.position.x / distance, p.position.y / distance};
		}
		// The outward direction turned a quarter counterclockwise: (1, 0) becomes (0, 1).
		const Vec2 tangential = Vec2{-radial.y, radial.x} * p.tangentialAcceleration;
		const Vec2 acceleration = radial * p.radialAcceleration + tangential + settings_.gravity;
		p.velocity += acceleration * p_dt;
		// Uses the velocity just updated, so swapping these two lines would change the paths.
		p.position += p.velocity * p_dt;
		p.color.r += p.colorDelta.r * p_dt;
		p.color.g += p.colorDelta.g * p_dt;
		p.color.b += p.colorDelta.b * p_dt;
		p.color.a += p.colorDelta.a * p_dt;
		p.size = std::max(0.0f, p.size + p.sizeDelta * p_dt);
		p.rotation += p.rotationDelta * p_dt;
		++i;
	}
}

void ParticleEmitter::draw(RenderContext &p_context, const Affine &p_world) {
	if (!texture_ || count_ == 0 || getOpacity() == 0) {
		return;
	}
	const Color3B tint = getColor();
	const float opacity = float(getOpacity()) / 255.0f;
	int quads = 0;
	for (int i = 0; i < count_; ++i) {
		const Particle &p = particles_[size_t(i)];
		const float half = p.size * 0.5f;
		const float radians = p.rotation * kRadiansPerDegree;
		const float cosine = std::cos(radians);
		const float sine = std::sin(radians);
		const Color4B color{byte(p.color.r * float(tint.r) / 255.0f), byte(p.color.g * float(tint.g) / 255.0f),
				byte(p.color.b * float(tint.b) / 255.0f), byte(p.color.a * opacity)};
		if (color.a == 0) {
			continue;
		}
		// Corners bottom-left, bottom-right, top-right, top-left, turned clockwise.
		const Vec2 corners[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
		const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
		for (int k = 0; k < 4; ++k) {
			const Vec2 turned{corners[k].x * cosine + corners[k].y * sine, -corners[k].x * sine + corners[k].y * cosine};
			// Indexed by quads rather than i, so skipped transparent particles leave no gaps in
			// the batch.
			vertices_[size_t(quads * 4 + k)] = {p_world.apply(p.position + turned), uvs[k], color};
		}
		++quads;
	}
	if (quads > 0) {
		p_context.drawBatch(*texture_, vertices_.data(), quads);
	}
}

void ParticleEmitter::describe(StateWriter &p_writer) const {
	if (texture_) {
		p_writer.field("image", texture_->getName());
	}
	p_writer.field("particles", double(count_));
}

} // namespace engine
