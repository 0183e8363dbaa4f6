// Lays out and draws the text of a system-font label into a picture: lines broken at '\n' and, inside a
// fixed width, at the last space or (for text without spaces, such as Chinese) before the first character
// that does not fit; each character drawn by the first font that has it; lines aligned in the box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/Image.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TextStyle {
    std::string fontName;
    float fontSize = 12.f;
    Size dimensions;  // 0 width: one line per '\n'; 0 height: as high as the lines
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
    Color4B textColor = Color4B::WHITE;
    Color4B outlineColor = Color4B::BLACK;
    int outlineSize = 0;  // pixels; 0 draws no outline

    bool operator==(const TextStyle& o) const {
        return fontName == o.fontName && fontSize == o.fontSize && dimensions == o.dimensions &&
               hAlignment == o.hAlignment && vAlignment == o.vAlignment && textColor == o.textColor &&
               outlineColor == o.outlineColor && outlineSize == o.outlineSize;
    }
    bool operator!=(const TextStyle& o) const { return !(*this == o); }
};

class TextRenderer {
public:
    // UTF-8 to code points; a malformed sequence becomes U+FFFD and decoding goes on.
    static std::vector<uint32_t> decodeUTF8(const std::string& text);
    // The same into `out`, which keeps its storage.
    static void decodeUTF8(const std::string& text, std::vector<uint32_t>& out);

    // Draws `text` into `out` (premultiplied, one pixel per unit) and returns the label's size in units.
    // An empty text gives an empty picture and the fixed dimensions (or zero).
    static Size render(const std::string& text, const TextStyle& style, Image& out);
    // The size `render` would give, without drawing; the picture is ceil(width) x ceil(height) pixels.
    static Size measure(const std::string& text, const TextStyle& style);
    // Renders ahead the glyphs of every character of `text` in the style's font, size and outline (and
    // finds the font of each), so that a later text made of them draws without rendering a glyph.
    static void prepareGlyphs(const std::string& text, const TextStyle& style);
};

}  // namespace engine
