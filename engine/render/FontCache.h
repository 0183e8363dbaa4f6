// FreeType faces and rendered glyphs, kept for the life of the process: labels rebuild their pictures only
// when their text or style changes, and then the glyphs they need are usually here already.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/render/FontResolver.h"

namespace engine {

struct Glyph {
    int width = 0, rows = 0;   // coverage bitmap size
    int left = 0, top = 0;     // bitmap's offset from the pen: right and up, pixels
    float advance = 0.f;       // pen advance, pixels
    std::vector<uint8_t> coverage;  // rows of `width` bytes, 0..255
};

struct FontMetrics {
    float ascender = 0.f;   // above the baseline, pixels
    float descender = 0.f;  // below the baseline, pixels (positive)
    float lineHeight = 0.f;
};

class FontCache {
public:
    static FontCache& getInstance();
    ~FontCache();

    // False when the file is not a font FreeType can read.
    bool metrics(const FontFile& font, int pixelSize, FontMetrics& out);
    // The glyph for a character, or for its outline grown by `outline` pixels; null when the font cannot be read.
    const Glyph* glyph(const FontFile& font, int pixelSize, uint32_t codepoint, int outline = 0);

    // Glyphs rendered and kept so far, over every face: what a text met for the first time adds to.
    size_t glyphCount() const;
    // Drops every face and glyph; the next texts load them again (tests; memory pressure).
    void clear();

private:
    FontCache() = default;
    struct Face;
    Face* face(const FontFile& font, int pixelSize);

    void* _library = nullptr;  // FT_Library
    bool _libraryFailed = false;
    // Transparent, so that a look-up does not copy the path.
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<Face>, std::less<>> _faces;
};

}  // namespace engine
