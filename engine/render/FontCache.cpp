/*
 * Loads font faces through FreeType and turns characters into 8-bit coverage bitmaps, keeping both
 * so that each is made once. A request first passes through face(), which opens the file at one
 * pixel size or returns the remembered result, and then looks in that face's own glyph map.
 * Failures are stored like successes, so a bad font or character costs one attempt. Returned glyph
 * pointers stay good until clear().
 */
#include "engine/render/FontCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

struct FontCache::Face {
    FT_Face face = nullptr;  // null when the file could not be opened (remembered, so it is tried once)
    FT_Stroker stroker = nullptr;
    FontMetrics metrics;
    std::map<std::pair<uint32_t, int>, Glyph> glyphs;

    // Faces and strokers belong to the FreeType library object, so they must be released while it
    // still exists.
    ~Face() {
        if (stroker) FT_Stroker_Done(stroker);
        if (face) FT_Done_Face(face);
    }
};

FontCache& FontCache::getInstance() {
    static FontCache cache;
    return cache;
}

FontCache::~FontCache() {
    // Members are destroyed only after this body has run, so the faces are dropped by hand before
    // the library goes.
    _faces.clear();
    if (_library) FT_Done_FreeType(static_cast<FT_Library>(_library));
}

FontCache::Face* FontCache::face(const FontFile& font, int pixelSize) {
    if (font.path.empty() || pixelSize <= 0) return nullptr;
    auto found = _faces.find(std::tie(font.path, font.index, pixelSize));
    if (found != _faces.end()) return found->second->face ? found->second.get() : nullptr;
    if (!_library && !_libraryFailed) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) {
            _libraryFailed = true;
            log("FreeType cannot start: labels draw nothing");
        }
        _library = library;
    }
    auto entry = std::make_unique<Face>();
    Face* result = nullptr;
    if (_library && FT_New_Face(static_cast<FT_Library>(_library), font.path.c_str(), font.index, &entry->face) == 0) {
        // A font made only of bitmaps may refuse an arbitrary size; its first built-in size is
        // taken instead, so the metrics below can differ from pixelSize.
        if (FT_Set_Pixel_Sizes(entry->face, 0, static_cast<FT_UInt>(pixelSize)) != 0 && entry->face->num_fixed_sizes > 0)
            FT_Select_Size(entry->face, 0);
        const FT_Size_Metrics& m = entry->face->size->metrics;
        // FreeType counts in 1/64 pixel: 1216 becomes 19. Its descender is negative below the
        // baseline, so -320 is flipped to 5.
        entry->metrics.ascender = static_cast<float>(m.ascender) / 64.f;
        entry->metrics.descender = static_cast<float>(-m.descender) / 64.f;
        entry->metrics.lineHeight = static_cast<float>(m.height) / 64.f;
        if (entry->metrics.lineHeight <= 0.f)
            entry->metrics.lineHeight = entry->metrics.ascender + entry->metrics.descender;
        FT_Stroker_New(static_cast<FT_Library>(_library), &entry->stroker);
        result = entry.get();
    } else {
        entry->face = nullptr;
        log("cannot read font %s", font.path.c_str());
    }
    // Stored even when opening failed: the null face inside makes later calls return null without
    // touching the file or logging again.
    _faces[std::make_tuple(font.path, font.index, pixelSize)] = std::move(entry);
    return result;
}

bool FontCache::metrics(const FontFile& font, int pixelSize, FontMetrics& out) {
    Face* f = face(font, pixelSize);
    if (!f) return false;
    out = f->metrics;
    return true;
}

size_t FontCache::glyphCount() const {
    size_t count = 0;
    for (const auto& entry : _faces) count += entry.second->glyphs.size();
    return count;
}

void FontCache::clear() { _faces.clear(); }

const Glyph* FontCache::glyph(const FontFile& font, int pixelSize, uint32_t codepoint, int outline) {
    Face* f = face(font, pixelSize);
    if (!f) return nullptr;
    auto key = std::make_pair(codepoint, outline);
    auto found = f->glyphs.find(key);
    if (found != f->glyphs.end()) return &found->second;

    // Inserted before loading, so a character that fails is remembered as an empty glyph. Map
    // nodes never move, which keeps earlier pointers valid as more glyphs arrive.
    Glyph& g = f->glyphs[key];
    FT_UInt index = FT_Get_Char_Index(f->face, codepoint);
    // Outlines are preferred because only they can be stroked; embedded bitmaps are accepted on
    // the second try.
    if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 &&
        FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT) != 0)
        return &g;  // an empty glyph: the character takes no room rather than failing the whole text
    // Read before stroking, so an outlined glyph advances exactly as far as the plain one and the
    // two line up.
    g.advance = static_cast<float>(f->face->glyph->advance.x) / 64.f;
    FT_Glyph image = nullptr;
    if (FT_Get_Glyph(f->face->glyph, &image) != 0) return &g;
    if (outline > 0 && image->format == FT_GLYPH_FORMAT_OUTLINE && f->stroker) {
        // The radius is in 1/64 pixel too: an outline of 2 gives 128.
        FT_Stroker_Set(f->stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        FT_Glyph_StrokeBorder(&image, f->stroker, 0, 1);
    }
    // The final 1 frees the source image and puts the bitmap in its place; on failure the source
    // remains, so the release below is right either way.
    if (FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(image);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        g.left = bitmapGlyph->left;
        g.top = bitmapGlyph->top;
        g.width = static_cast<int>(bitmap.width);
        g.rows = static_cast<int>(bitmap.rows);
        g.coverage.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows), 0);
        for (int y = 0; y < g.rows; ++y) {
            // Source rows may be padded, so they are stepped by pitch, while the copy is packed to
            // width bytes.
            const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            uint8_t* dst = g.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(g.width);
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // One bit per pixel, highest bit first: x = 10 reads byte 1 with mask 0x20.
                for (int x = 0; x < g.width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            } else {
                std::memcpy(dst, src, static_cast<size_t>(g.width));
            }
        }
    }
    FT_Done_Glyph(image);
    return &g;
}

}  // namespace engine
