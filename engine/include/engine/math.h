// Plain value types shared by the whole engine: points, sizes, rectangles, colours and the
// 2D affine transform of a node. Coordinates have their origin at the bottom-left, y up;
// rotations are in degrees and positive turns clockwise on screen.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
	float x = 0;
	float y = 0;

	constexpr Vec2() = default;
	constexpr Vec2(float p_x, float p_y) : x(p_x), y(p_y) {}
	constexpr Vec2 operator+(Vec2 p_o) const { return {x + p_o.x, y + p_o.y}; }
	constexpr Vec2 operator-(Vec2 p_o) const { return {x - p_o.x, y - p_o.y}; }
	constexpr Vec2 operator*(float p_s) const { return {x * p_s, y * p_s}; }
	constexpr Vec2 &operator+=(Vec2 p_o) { x += p_o.x; y += p_o.y; return *this; }
	constexpr bool operator==(const Vec2 &) const = default;
	float length() const { return std::sqrt(x * x + y * y); }
};

struct Size {
	float width = 0;
	float height = 0;

	constexpr Size() = default;
	constexpr Size(float p_w, float p_h) : width(p_w), height(p_h) {}
	constexpr bool operator==(const Size &) const = default;
};

struct Rect {
	Vec2 origin;
	Size size;

	constexpr bool contains(Vec2 p_p) const {
		return p_p.x >= origin.x && p_p.x <= origin.x + size.width && p_p.y >= origin.y &&
				p_p.y <= origin.y + size.height;
	}
	constexpr bool intersects(const Rect &p_o) const {
		return origin.x < p_o.origin.x + p_o.size.width && p_o.origin.x < origin.x + size.width &&
				origin.y < p_o.origin.y + p_o.size.height && p_o.origin.y < origin.y + size.height;
	}
};

// The axis-aligned box around p_count points.
inline Rect boundingBox(const Vec2 *p_points, int p_count) {
	float minX = p_points[0].x, maxX = p_points[0].x, minY = p_points[0].y, maxY = p_points[0].y;
	for (int i = 1; i < p_count; ++i) {
		minX = std::fmin(minX, p_points[i].x);
		maxX = std::fmax(maxX, p_points[i].x);
		minY = std::fmin(minY, p_points[i].y);
		maxY = std::fmax(maxY, p_points[i].y);
	}
	return {{minX, minY}, {maxX - minX, maxY - minY}};
}

struct Color3B {
	uint8_t r = 255;
	uint8_t g = 255;
	uint8_t b = 255;
	constexpr bool operator==(const Color3B &) const = default;
};

struct Color4B {
	uint8_t r = 255;
	uint8_t g = 255;
	uint8_t b = 255;
	uint8_t a = 255;
	constexpr bool operator==(const Color4B &) const = default;
};

// Colour with float channels in [0, 1]; particle colours are specified this way.
struct Color4F {
	float r = 1;
	float g = 1;
	float b = 1;
	float a = 1;
};

namespace colors {
inline constexpr Color3B white{255, 255, 255};
inline constexpr Color3B black{0, 0, 0};
} // namespace colors

// Affine map p' = (a·x + c·y + tx, b·x + d·y + ty).
struct Affine {
	float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

	static constexpr Affine identity() { return {}; }
	// this ∘ p_o: apply p_o first, then this.
	constexpr Affine operator*(const Affine &p_o) const {
		return {a * p_o.a + c * p_o.b, b * p_o.a + d * p_o.b, a * p_o.c + c * p_o.d, b * p_o.c + d * p_o.d,
				a * p_o.tx + c * p_o.ty + tx, b * p_o.tx + d * p_o.ty + ty};
	}
	constexpr Vec2 apply(Vec2 p_p) const { return {a * p_p.x + c * p_p.y + tx, b * p_p.x + d * p_p.y + ty}; }
	Affine inverse() const {
		const float det = a * d - b * c;
		if (det == 0 || !std::isfinite(det)) {
			return {0, 0, 0, 0, 0, 0};
		}
		const float inv = 1.0f / det;
		return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
	}
	bool invertible() const { return a * d - b * c != 0; }
};

// Where the corners of p_rect land under p_world, in the order bottom-left, bottom-right,
// top-right, top-left (so consecutive corners share an edge).
inline void transformedCorners(const Rect &p_rect, const Affine &p_world, Vec2 r_corners[4]) {
	const float x0 = p_rect.origin.x, y0 = p_rect.origin.y;
	const float x1 = x0 + p_rect.size.width, y1 = y0 + p_rect.size.height;
	r_corners[0] = p_world.apply({x0, y0});
	r_corners[1] = p_world.apply({x1, y0});
	r_corners[2] = p_world.apply({x1, y1});
	r_corners[3] = p_world.apply({x0, y1});
}

} // namespace engine
