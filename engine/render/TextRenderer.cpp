/*
 * Measures text and draws it into a premultiplied picture, with wrapping, alignment and an
 * optional outline. render, measure and prepareGlyphs all run layOut, so a measured size is the
 * size that would be drawn. layOut decodes the UTF-8, takes a glyph per character from the font
 * cache, breaks the characters into lines and computes the label size. Only when it has a picture
 * does it go on to blend the glyphs in, outlines first.
 */
#include "engine/render/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/FontCache.h"
#include "engine/render/FontResolver.h"

namespace engine {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// A character with its glyphs looked up. The pointers are borrowed, so they must stay valid until
// layOut has finished drawing.
struct PlacedChar {
    uint32_t codepoint = 0;
    const FontFile* font = nullptr;
    const Glyph* fill = nullptr;
    const Glyph* outline = nullptr;
    float advance = 0.f;
};

// The width must stay equal to the sum of the advances in chars; wrapping and alignment both rely
// on it, so code that moves or drops characters adjusts it too.
struct Line {
    std::vector<PlacedChar> chars;
    float width = 0.f;
};

// A no-break space is not in this list, so it holds its neighbours together when a line wraps.
bool isBreakingSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

void trimTrailingSpaces(Line& line) {
    while (!line.chars.empty() && isBreakingSpace(line.chars.back().codepoint)) {
        line.width -= line.chars.back().advance;
        line.chars.pop_back();
    }
}

// Premultiplied "over" of a coverage bitmap in one colour. Labels are drawn whenever their text changes (a
// score, the rank board's rows each second), so the loop is kept tight: the glyph is clipped to the picture
// once, and a pixel that is still clear, or that the glyph covers fully in an opaque colour, takes the
// source as it is, which is what the blend gives there.
void blitCoverage(Image& out, const Glyph& g, int penX, int baselineY, const Color4B& colour) {
    if (g.coverage.empty()) return;
    // left moves right from the pen and top moves up from the baseline: with a baseline at row 20
    // and a top of 12, the bitmap starts at row 8.
    const int x0 = penX + g.left, y0 = baselineY - g.top;
    // The ranges are in glyph columns and rows, not picture pixels. A glyph 8 wide that starts at
    // x0 = -3 is drawn from its column 3 on.
    const int fromX = std::max(0, -x0), toX = std::min(g.width, out.width() - x0);
    const int fromY = std::max(0, -y0), toY = std::min(g.rows, out.height() - y0);
    if (fromX >= toX || fromY >= toY) return;
    const size_t stride = static_cast<size_t>(out.width()) * 4;
    uint8_t* pixels = out.pixels().data();
    for (int y = fromY; y < toY; ++y) {
        const uint8_t* cov = g.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(g.width);
        uint8_t* row = pixels + static_cast<size_t>(y0 + y) * stride + static_cast<size_t>(x0) * 4;
        for (int x = fromX; x < toX; ++x) {
            const uint32_t c = cov[x];
            if (c == 0) continue;
            // Adding 127 before dividing by 255 rounds to the nearest value. Coverage 128 at
            // colour alpha 128 gives (16384 + 127) / 255 = 64, and a red of 200 is then
            // premultiplied to (12800 + 127) / 255 = 50.
            const uint32_t a = (c * colour.a + 127) / 255;
            const uint8_t src[4] = {static_cast<uint8_t>((colour.r * a + 127) / 255),
                                    static_cast<uint8_t>((colour.g * a + 127) / 255),
                                    static_cast<uint8_t>((colour.b * a + 127) / 255), static_cast<uint8_t>(a)};
            uint8_t* d = row + static_cast<size_t>(x) * 4;
            if (a == 255 || (d[0] | d[1] | d[2] | d[3]) == 0) {
                std::memcpy(d, src, 4);
                continue;
            }
            // Continuing with alpha 64 and red 50 over an opaque red of 200: inv is 191, the old
            // red keeps (38200 + 127) / 255 = 150, and the sum is 200 again.
            const uint32_t inv = 255 - a;
            for (int i = 0; i < 4; ++i) d[i] = static_cast<uint8_t>(std::min<uint32_t>(255, src[i] + (d[i] * inv + 127) / 255));
        }
    }
}

// Glyphs are requested at whole pixel sizes: 15.5 becomes 16, and zero or a negative size becomes
// 1.
int pixelSizeOf(const TextStyle& style) { return std::max(1, static_cast<int>(std::lround(style.fontSize))); }

// Lays the text out and, given a picture, draws it there; the label's size either way.
Size layOut(const std::string& text, const TextStyle& style, Image* out);

}  // namespace

std::vector<uint32_t> TextRenderer::decodeUTF8(const std::string& text) {
    std::vector<uint32_t> out;
    decodeUTF8(text, out);
    return out;
}

void TextRenderer::decodeUTF8(const std::string& text, std::vector<uint32_t>& out) {
    out.clear();
    // A code point takes at least one byte, so the byte count is always enough room.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int extra = 0;
        uint32_t cp = 0, smallest = 0;
        // The lead byte gives the number of continuation bytes and the top bits of the value. E2
        // 82 AC starts with 2, becomes 0x82 and ends as 0x20AC. smallest is the lowest value that
        // needs this length.
        if ((c >> 5) == 0x6) { extra = 1; cp = c & 0x1F; smallest = 0x80; }
        else if ((c >> 4) == 0xE) { extra = 2; cp = c & 0x0F; smallest = 0x800; }
        else if ((c >> 3) == 0x1E) { extra = 3; cp = c & 0x07; smallest = 0x10000; }
        // A broken sequence becomes one replacement character for its lead byte and the continuation bytes
        // that did arrive, as text decoders conventionally do.
        int seen = 0;
        bool ok = extra > 0;
        for (int k = 1; ok && k <= extra; ++k) {
            size_t at = i + static_cast<size_t>(k);
            // Past the end of the text a zero stands in; it is not a continuation byte, so a
            // cut-off sequence ends as a broken one.
            uint8_t cc = at < text.size() ? static_cast<uint8_t>(text[at]) : 0;
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            ++seen;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Also refuses overlong forms, values beyond Unicode and surrogates. C0 AF decodes to
        // 0x2F, which is below 0x80, so both bytes together become one replacement.
        if (!ok || cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            // Always moves on by at least one byte, so the loop ends. In E2 82 41 the first two
            // bytes give one replacement and 41 is then read as "A".
            i += ok ? static_cast<size_t>(extra) + 1 : static_cast<size_t>(seen) + 1;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
}

Size TextRenderer::render(const std::string& text, const TextStyle& style, Image& out) {
    return layOut(text, style, &out);
}

Size TextRenderer::measure(const std::string& text, const TextStyle& style) { return layOut(text, style, nullptr); }

// Laying a text out renders (and caches) the glyph of every character, in fill and outline.
void TextRenderer::prepareGlyphs(const std::string& text, const TextStyle& style) { layOut(text, style, nullptr); }

namespace {

Size layOut(const std::string& text, const TextStyle& style, Image* picture) {
    const int pixelSize = pixelSizeOf(style);
    const int outline = std::max(0, style.outlineSize);
    FontResolver& resolver = FontResolver::getInstance();
    FontCache& cache = FontCache::getInstance();

    FontMetrics metrics;
    const FontFile& primary = resolver.primaryFont(style.fontName);
    // The primary font's metrics set the spacing of all lines, even where a character comes from
    // another font. Without metrics they are estimated: size 20 gives an ascender of 16, a
    // descender of 4 and a line height of 24.
    if (!cache.metrics(primary, pixelSize, metrics)) {
        metrics.ascender = static_cast<float>(pixelSize) * 0.8f;
        metrics.descender = static_cast<float>(pixelSize) * 0.2f;
        metrics.lineHeight = static_cast<float>(pixelSize) * 1.2f;
    }
    const float lineHeight = std::ceil(metrics.lineHeight);
    // The outline needs room on both sides: a width of 200 with an outline of 2 leaves 196 for
    // text. Zero means no wrapping.
    const float maxWidth = style.dimensions.width > 0 ? style.dimensions.width - 2.f * outline : 0.f;

    // Lines, broken greedily. The first line and the decoded text keep their storage from one text to the
    // next, so that a label showing a changing number draws without allocating.
    thread_local std::vector<Line> lines;
    thread_local std::vector<uint32_t> codepoints;
    // Drops every line but the first, so there is always at least one line and no glyph pointer
    // from an earlier text is used.
    lines.resize(1);
    lines[0].chars.clear();
    lines[0].width = 0.f;
    TextRenderer::decodeUTF8(text, codepoints);
    for (uint32_t cp : codepoints) {
        if (cp == '\r') continue;
        if (cp == '\n') {
            lines.emplace_back();
            continue;
        }
        PlacedChar pc;
        pc.codepoint = cp;
        pc.font = &resolver.fontFor(style.fontName, cp);
        pc.fill = cache.glyph(*pc.font, pixelSize, cp);
        if (outline > 0) pc.outline = cache.glyph(*pc.font, pixelSize, cp, outline);
        // The outline glyph does not affect the advance, so both drawing passes place a character
        // at the same pen position. Without a fill glyph the character takes no width.
        pc.advance = pc.fill ? pc.fill->advance : 0.f;
        Line* line = &lines.back();
        // A space never starts a new line; it may run past the edge and is trimmed later. A line's
        // first character is accepted however wide it is, which avoids empty lines.
        if (maxWidth > 0 && !line->chars.empty() && line->width + pc.advance > maxWidth && !isBreakingSpace(cp)) {
            // Break after the last space when there is one; otherwise before this character.
            size_t breakAt = line->chars.size();
            // Stops before index 0, because breaking after a leading space would leave a blank
            // line. With advances of 10 and a limit of 40, adding "d" to "ab c" breaks after the
            // space: "c" moves down, "ab" remains with width 20, and "d" joins "c".
            for (size_t k = line->chars.size(); k-- > 1;) {
                if (isBreakingSpace(line->chars[k].codepoint)) {
                    breakAt = k + 1;
                    break;
                }
            }
            Line next;
            next.chars.assign(line->chars.begin() + static_cast<ptrdiff_t>(breakAt), line->chars.end());
            for (const PlacedChar& moved : next.chars) next.width += moved.advance;
            line->chars.resize(breakAt);
            line->width -= next.width;
            trimTrailingSpaces(*line);
            lines.push_back(std::move(next));
            line = &lines.back();
        }
        line->chars.push_back(pc);
        line->width += pc.advance;
    }
    // Without wrapping, trailing spaces stay and count towards the width.
    if (maxWidth > 0)
        for (Line& line : lines) trimTrailingSpaces(line);

    bool anyInk = false;
    float widest = 0.f;
    for (const Line& line : lines) {
        widest = std::max(widest, line.width);
        // Any remaining character counts here, even a space.
        if (!line.chars.empty()) anyInk = true;
    }
    const float textHeight = lineHeight * static_cast<float>(lines.size());
    Size size(style.dimensions.width > 0 ? style.dimensions.width : std::ceil(widest) + 2.f * outline,
              style.dimensions.height > 0 ? style.dimensions.height : textHeight + 2.f * outline);
    if (!anyInk) {
        if (picture) picture->reset(0, 0);
        // With nothing to draw, a fixed dimension still gives the label its size; otherwise the
        // size is zero.
        return style.dimensions.width > 0 || style.dimensions.height > 0 ? size : Size();
    }
    if (!picture) return size;
    Image& out = *picture;
    out.reset(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)));

    float top = static_cast<float>(outline);
    float boxHeight = size.height - 2.f * outline;
    // Text taller than the box starts above it, and blitCoverage clips what falls outside the
    // picture. The floor keeps the start on a whole pixel when the outline and box height are
    // whole.
    if (style.vAlignment == TextVAlignment::CENTER) top += std::floor((boxHeight - textHeight) * 0.5f);
    else if (style.vAlignment == TextVAlignment::BOTTOM) top += boxHeight - textHeight;
    const float boxWidth = size.width - 2.f * outline;

    // Pass 0 draws every outline and pass 1 every fill, so one character's outline cannot cover
    // its neighbour's fill. Without an outline only pass 1 runs.
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
        for (size_t li = 0; li < lines.size(); ++li) {
            const Line& line = lines[li];
            float x = static_cast<float>(outline);
            if (style.hAlignment == TextHAlignment::CENTER) x += std::floor((boxWidth - line.width) * 0.5f);
            else if (style.hAlignment == TextHAlignment::RIGHT) x += boxWidth - line.width;
            int baseline = static_cast<int>(std::lround(top + lineHeight * static_cast<float>(li) + metrics.ascender));
            for (const PlacedChar& pc : line.chars) {
                const Glyph* g = pass == 0 ? pc.outline : pc.fill;
                // Only the drawn position is rounded while x keeps its fraction, so errors do not
                // add up: advances of 7.4 from 0 put the pens at 0, 7, 15 and 22.
                if (g) blitCoverage(out, *g, static_cast<int>(std::lround(x)), baseline,
                                    pass == 0 ? style.outlineColor : style.textColor);
                x += pc.advance;
            }
        }
    }
    return size;
}

}  // namespace

}  // namespace engine
