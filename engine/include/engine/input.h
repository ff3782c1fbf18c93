// Input values: one touch at a time (mouse or finger), in screen coordinates with the origin
// at the bottom-left, and key codes. The platform's Back key (Escape on a keyboard) is
// keys::back.
#pragma once

#include "engine/math.h"

namespace engine {

struct Touch {
	Vec2 location;      // where the touch is now
	Vec2 startLocation; // where it went down
};

namespace keys {
inline constexpr int back = 6;
} // namespace keys

} // namespace engine
