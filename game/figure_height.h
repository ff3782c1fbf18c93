// How tall the customer's figure is in its node file's own units: in the "Large" pictures, and in
// the "Medium" and "Small" ones. It is the divisor of the customer's scale, so that a figure
// stands the same share of the screen in every class. The asset build reads the two numbers
// from this file and draws the figures to them: they are written here only.
#pragma once

namespace zest {

inline constexpr double kLargeFigureHeight = 1450.94;
inline constexpr double kFigureHeight = 718.75;

// The figure's height on a stage more than 768 pixels high (the "Large" pictures) or not.
constexpr double figureHeight(bool p_largeScreen) { return p_largeScreen ? kLargeFigureHeight : kFigureHeight; }

} // namespace zest
