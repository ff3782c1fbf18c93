#include "sdl_render_context.h"

#include "engine/texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::backend {
namespace {

// Every device texture alive, so a renderer's can be dropped before it is destroyed.
std::vector<DeviceTexture *> &liveDeviceTextures() {
	static std::vector<DeviceTexture *> live;
	return live;
}

constexpr float kEpsilon = 1e-4f;

} // namespace

void forgetDeviceTexture(DeviceTexture *p_texture) { std::erase(liveDeviceTextures(), p_texture); }

void releaseDeviceTextures(SDL_Renderer *p_renderer) {
	for (DeviceTexture *device : liveDeviceTextures()) {
		if (device->owner == p_renderer && device->texture) {
			SDL_DestroyTexture(device->texture);
			device->texture = nullptr;
			device->owner = nullptr;
		}
	}
}

SdlRenderContext::SdlRenderContext(SDL_Renderer *p_renderer) : renderer_(p_renderer) {
	SDL_GetRendererOutputSize(renderer_, &width_, &height_);
}

SdlRenderContext::~SdlRenderContext() = default;

void SdlRenderContext::beginFrame(Color4B p_clear) {
	SDL_GetRendererOutputSize(renderer_, &width_, &height_);
	SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
	SDL_SetRenderDrawColor(renderer_, p_clear.r, p_clear.g, p_clear.b, p_clear.a);
	SDL_RenderClear(renderer_);
	drawCalls_ = 0;
}

Rect SdlRenderContext::viewRect() const { return {{0, 0}, {float(width_), float(height_)}}; }

SDL_Texture *SdlRenderContext::deviceTexture(Texture &p_texture) {
	DeviceTexture *device = p_texture.deviceTexture;
	if (device && device->texture && device->owner == renderer_) {
		return device->texture;
	}
	if (!p_texture.image() || !p_texture.image()->surface) {
		return nullptr;
	}
	if (!device) {
		device = new DeviceTexture{};
		p_texture.deviceTexture = device;
		liveDeviceTextures().push_back(device);
	} else if (device->texture) {
		SDL_DestroyTexture(device->texture);
	}
	device->texture = SDL_CreateTextureFromSurface(renderer_, p_texture.image()->surface);
	device->owner = renderer_;
	if (device->texture) {
		SDL_SetTextureBlendMode(device->texture, SDL_BLENDMODE_BLEND);
		SDL_SetTextureScaleMode(device->texture, SDL_ScaleModeLinear);
	}
	return device->texture;
}

void SdlRenderContext::drawTexture(Texture &p_texture, const Rect &p_source, const Rect &p_local, const Affine &p_world,
		Color4B p_tint) {
	if (p_tint.a == 0 || p_local.size.width <= 0 || p_local.size.height <= 0) {
		return;
	}
	const Vec2 corners[4] = {p_world.apply(p_local.origin), p_world.apply({p_local.origin.x + p_local.size.width, p_local.origin.y}),
			p_world.apply({p_local.origin.x + p_local.size.width, p_local.origin.y + p_local.size.height}),
			p_world.apply({p_local.origin.x, p_local.origin.y + p_local.size.height})};
	float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
	for (const Vec2 &c : corners) {
		minX = std::min(minX, c.x);
		maxX = std::max(maxX, c.x);
		minY = std::min(minY, c.y);
		maxY = std::max(maxY, c.y);
	}
	if (maxX < 0 || maxY < 0 || minX > float(width_) || minY > float(height_)) {
		return;
	}
	SDL_Texture *texture = deviceTexture(p_texture);
	if (!texture) {
		return;
	}
	SDL_SetTextureColorMod(texture, p_tint.r, p_tint.g, p_tint.b);
	SDL_SetTextureAlphaMod(texture, p_tint.a);
	++drawCalls_;

	const float scaleX = std::sqrt(p_world.a * p_world.a + p_world.b * p_world.b);
	const float scaleY = std::sqrt(p_world.c * p_world.c + p_world.d * p_world.d);
	const float orthogonality = p_world.a * p_world.c + p_world.b * p_world.d;
	const float determinant = p_world.a * p_world.d - p_world.b * p_world.c;
	if (scaleX > 0 && scaleY > 0 && std::fabs(orthogonality) <= kEpsilon * scaleX * scaleY && determinant > 0) {
		// Rotation and positive scales only: one blit.
		const double clockwise = std::atan2(-p_world.b, p_world.a) * 180.0 / std::numbers::pi;
		const Vec2 centre = p_world.apply({p_local.origin.x + p_local.size.width / 2, p_local.origin.y + p_local.size.height / 2});
		const float w = p_local.size.width * scaleX;
		const float h = p_local.size.height * scaleY;
		const SDL_FRect destination{centre.x - w / 2, float(height_) - centre.y - h / 2, w, h};
		const SDL_Rect source{int(std::floor(p_source.origin.x)), int(std::floor(p_source.origin.y)),
				std::max(1, int(std::lround(p_source.size.width))), std::max(1, int(std::lround(p_source.size.height)))};
		const bool turned = std::fabs(clockwise) >= 1e-3;
		if (turned) {
			SDL_RenderCopyExF(renderer_, texture, &source, &destination, clockwise, nullptr, SDL_FLIP_NONE);
		} else {
			SDL_RenderCopyF(renderer_, texture, &source, &destination);
		}
		if (recordingOn_) {
			recording_.push_back({turned ? RecordedCall::Kind::CopyEx : RecordedCall::Kind::Copy, texture,
					{p_tint.r, p_tint.g, p_tint.b, p_tint.a}, source, destination, clockwise, {}, {}});
		}
		return;
	}

	// Sheared or mirrored: two textured triangles.
	int tw = 1, th = 1;
	SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
	const float u0 = p_source.origin.x / float(tw), u1 = (p_source.origin.x + p_source.size.width) / float(tw);
	const float v0 = p_source.origin.y / float(th), v1 = (p_source.origin.y + p_source.size.height) / float(th);
	const SDL_Color color{255, 255, 255, 255};
	// Colour and alpha modulation of the texture apply to geometry too.
	SDL_Vertex quad[4] = {{{corners[0].x, float(height_) - corners[0].y}, color, {u0, v1}},
			{{corners[1].x, float(height_) - corners[1].y}, color, {u1, v1}},
			{{corners[2].x, float(height_) - corners[2].y}, color, {u1, v0}},
			{{corners[3].x, float(height_) - corners[3].y}, color, {u0, v0}}};
	static const int order[6] = {0, 1, 2, 0, 2, 3};
	SDL_RenderGeometry(renderer_, texture, quad, 4, order, 6);
	if (recordingOn_) {
		recording_.push_back({RecordedCall::Kind::Geometry, texture, {p_tint.r, p_tint.g, p_tint.b, p_tint.a}, {}, {}, 0,
				std::vector<SDL_Vertex>(quad, quad + 4), std::vector<int>(order, order + 6)});
	}
}

void SdlRenderContext::drawBatch(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount) {
	if (p_quadCount <= 0) {
		return;
	}
	SDL_Texture *texture = deviceTexture(p_texture);
	if (!texture) {
		return;
	}
	SDL_SetTextureColorMod(texture, 255, 255, 255);
	SDL_SetTextureAlphaMod(texture, 255);
	const size_t vertexCount = size_t(p_quadCount) * 4;
	if (vertices_.size() < vertexCount) {
		vertices_.resize(vertexCount);
		indices_.resize(size_t(p_quadCount) * 6);
		for (int q = 0; q < p_quadCount; ++q) {
			const int base = q * 4;
			const int at = q * 6;
			indices_[size_t(at)] = base;
			indices_[size_t(at + 1)] = base + 1;
			indices_[size_t(at + 2)] = base + 2;
			indices_[size_t(at + 3)] = base;
			indices_[size_t(at + 4)] = base + 2;
			indices_[size_t(at + 5)] = base + 3;
		}
	}
	for (size_t i = 0; i < vertexCount; ++i) {
		const BatchVertex &in = p_vertices[i];
		vertices_[i] = {{in.position.x, float(height_) - in.position.y}, {in.color.r, in.color.g, in.color.b, in.color.a},
				{in.uv.x, in.uv.y}};
	}
	++drawCalls_;
	SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertexCount), indices_.data(), p_quadCount * 6);
	if (recordingOn_) {
		recording_.push_back({RecordedCall::Kind::Geometry, texture, {255, 255, 255, 255}, {}, {}, 0,
				std::vector<SDL_Vertex>(vertices_.begin(), vertices_.begin() + std::ptrdiff_t(vertexCount)),
				std::vector<int>(indices_.begin(), indices_.begin() + std::ptrdiff_t(p_quadCount) * 6)});
	}
}

void SdlRenderContext::fillView(Color4B p_color) {
	SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
	SDL_SetRenderDrawColor(renderer_, p_color.r, p_color.g, p_color.b, p_color.a);
	SDL_RenderFillRect(renderer_, nullptr);
	++drawCalls_;
	if (recordingOn_) {
		recording_.push_back({RecordedCall::Kind::Fill, nullptr, {p_color.r, p_color.g, p_color.b, p_color.a}, {}, {}, 0, {}, {}});
	}
}

void SdlRenderContext::startRecording() {
	recording_.clear();
	recordingOn_ = true;
}

void SdlRenderContext::stopRecording() { recordingOn_ = false; }

double SdlRenderContext::replayRecording(int p_times) {
	const Uint64 start = SDL_GetPerformanceCounter();
	for (int i = 0; i < p_times; ++i) {
		SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
		SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
		SDL_RenderClear(renderer_);
		for (const RecordedCall &call : recording_) {
			switch (call.kind) {
				case RecordedCall::Kind::Copy:
					SDL_SetTextureColorMod(call.texture, call.modulation.r, call.modulation.g, call.modulation.b);
					SDL_SetTextureAlphaMod(call.texture, call.modulation.a);
					SDL_RenderCopyF(renderer_, call.texture, &call.source, &call.destination);
					break;
				case RecordedCall::Kind::CopyEx:
					SDL_SetTextureColorMod(call.texture, call.modulation.r, call.modulation.g, call.modulation.b);
					SDL_SetTextureAlphaMod(call.texture, call.modulation.a);
					SDL_RenderCopyExF(renderer_, call.texture, &call.source, &call.destination, call.angle, nullptr, SDL_FLIP_NONE);
					break;
				case RecordedCall::Kind::Geometry:
					SDL_SetTextureColorMod(call.texture, call.modulation.r, call.modulation.g, call.modulation.b);
					SDL_SetTextureAlphaMod(call.texture, call.modulation.a);
					SDL_RenderGeometry(renderer_, call.texture, call.vertices.data(), int(call.vertices.size()), call.indices.data(),
							int(call.indices.size()));
					break;
				case RecordedCall::Kind::Fill:
					SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
					SDL_SetRenderDrawColor(renderer_, call.modulation.r, call.modulation.g, call.modulation.b, call.modulation.a);
					SDL_RenderFillRect(renderer_, nullptr);
					break;
			}
		}
		SDL_RenderFlush(renderer_);
	}
	return double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
}

} // namespace engine::backend
