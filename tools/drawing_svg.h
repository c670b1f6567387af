#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/drawing_picture.h"

namespace korvidex {

// The shape of a picture pixel in vector files: as the 320 x 200 screen shows it on a 4:3
// monitor (1.2 times as tall as wide), or square.
enum class PixelShape : uint8_t { Screen, Square };
inline constexpr double kScreenPixelAspect = 1.2;  // height over width

// The picture as a standalone SVG document: one path of rectangles a colour over the
// background, drawn with crisp edges, one user unit a pixel (stretched to the pixel shape),
// a `<title>`, and each text run as invisible `<text>` over its cells, so that the text can
// be searched and selected. It refers to nothing outside itself.
std::string DrawingSvg(const DrawingPicture& picture, PixelShape shape, std::string_view title);

// Text with &, <, >, " and ' written as XML entities.
std::string XmlEscaped(std::string_view text);
// "#rrggbb".
std::string HexColour(Rgb colour);
// A number with at most three decimals and no needless digits: "240", "220.8".
std::string ShortNumber(double value);

}  // namespace korvidex
