// Finds font files for system-font labels through fontconfig. A label names a font by family ("Arial") or by
// file ("fonts/round.ttf"); the chosen font may lack some characters of a text (Chinese in a Latin family),
// so every character is matched on its own against fontconfig's ordered list of fonts for that name, and the
// first font whose character set holds it draws it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct FontFile {
    std::string path;
    int index = 0;  // face index within a collection file
    bool operator==(const FontFile& o) const { return path == o.path && index == o.index; }
    bool operator<(const FontFile& o) const { return path < o.path || (path == o.path && index < o.index); }
};

class FontResolver {
public:
    static FontResolver& getInstance();

    // The font that should draw `codepoint` for a label asking for `fontName`: the named font when it holds the
    // character, else the first fallback that does, else the named font (which then draws its missing glyph).
    // Empty path only when fontconfig knows no font at all.
    const FontFile& fontFor(const std::string& fontName, uint32_t codepoint);
    // The font a name resolves to before any per-character fallback (it sets the line metrics).
    const FontFile& primaryFont(const std::string& fontName);

    ~FontResolver();

private:
    FontResolver() = default;

    struct Candidate {
        FontFile file;
        void* charset = nullptr;  // FcCharSet*, owned by `sorted`
    };
    struct Family {
        FontFile primary;
        bool primaryIsFile = false;    // the name was a font file: it comes first whatever fontconfig says
        void* primaryCharset = nullptr;  // FcCharSet* for a file font, owned here
        std::vector<Candidate> candidates;
        void* sorted = nullptr;        // FcFontSet*, owned here
        std::map<uint32_t, FontFile> byCodepoint;
    };

    Family& family(const std::string& fontName);
    std::map<std::string, Family> _families;
    bool _initialised = false;
};

}  // namespace engine
