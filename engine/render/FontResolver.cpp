/*
 * Maps a font name to a file and, for each character, to the font that should draw it. family()
 * does the costly work once per name: it resolves a named file if there is one, asks fontconfig
 * for a sorted fallback list and keeps both. fontFor() then searches that list and remembers its
 * choice per character. References handed out point into maps that are never erased from, so they
 * last as long as the resolver.
 */
#include "engine/render/FontResolver.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include "engine/base/Log.h"
#include "engine/render/ResourceReader.h"

namespace engine {

namespace {

// The suffixes are lower case and only the name is folded, so "Round.TTF" counts as a file while
// "Arial" is treated as a family.
bool looksLikeFontFile(const std::string& name) {
    auto endsWith = [&](const char* suffix) {
        size_t n = std::char_traits<char>::length(suffix);
        if (name.size() < n) return false;
        for (size_t i = 0; i < n; ++i) {
            char c = name[name.size() - n + i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != suffix[i]) return false;
        }
        return true;
    };
    return endsWith(".ttf") || endsWith(".otf") || endsWith(".ttc");
}

bool isFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "fonts/Round Hand.ttf" asks for the family "Round Hand" when the file itself is missing.
std::string familyFromFileName(const std::string& name) {
    size_t slash = name.find_last_of('/');
    std::string stem = slash == std::string::npos ? name : name.substr(slash + 1);
    // Only the last extension is cut: "a.b.ttf" gives "a.b".
    size_t dot = stem.find_last_of('.');
    return dot == std::string::npos ? stem : stem.substr(0, dot);
}

}  // namespace

FontResolver& FontResolver::getInstance() {
    static FontResolver resolver;
    return resolver;
}

FontResolver::~FontResolver() {
    // The candidates' character sets live inside the sorted font set, so they are not released
    // separately.
    for (auto& entry : _families) {
        if (entry.second.sorted) FcFontSetDestroy(static_cast<FcFontSet*>(entry.second.sorted));
        if (entry.second.primaryCharset) FcCharSetDestroy(static_cast<FcCharSet*>(entry.second.primaryCharset));
    }
}

FontResolver::Family& FontResolver::family(const std::string& fontName) {
    auto found = _families.find(fontName);
    if (found != _families.end()) return found->second;
    if (!_initialised) {
        FcInit();
        _initialised = true;
    }
    Family& fam = _families[fontName];

    std::string familyName = fontName;
    if (looksLikeFontFile(fontName)) {
        std::string path = ResourceReader::fullPath(fontName);
        if (isFile(path)) {
            fam.primary = FontFile{path, 0};
            fam.primaryIsFile = true;
            int count = 0;
            FcBlanks* blanks = nullptr;
            FcPattern* query = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, blanks, &count);
            if (query) {
                FcCharSet* charset = nullptr;
                // The character set found here belongs to the query pattern; the copy is what
                // survives destroying it.
                if (FcPatternGetCharSet(query, FC_CHARSET, 0, &charset) == FcResultMatch && charset)
                    fam.primaryCharset = FcCharSetCopy(charset);
                FcPatternDestroy(query);
            }
        } else {
            log("font file %s not found, using a system font", fontName.c_str());
        }
        // Done even when the file exists, so that the fallbacks for characters it lacks are chosen
        // by its family name.
        familyName = familyFromFileName(fontName);
    }

    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(familyName.c_str()));
    if (!pattern) pattern = FcPatternCreate();
    // Both substitutions have to come before the sort: they add the configured aliases and fill in
    // the defaults that matching relies on.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcCharSet* coverage = nullptr;
    // FcFalse keeps the list untrimmed, including fonts that add no new characters. The combined
    // coverage is not needed and is released at once.
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, &coverage, &result);
    if (coverage) FcCharSetDestroy(coverage);
    FcPatternDestroy(pattern);
    // Must outlive the candidates, whose charset pointers lead into it.
    fam.sorted = sorted;
    if (sorted) {
        for (int i = 0; i < sorted->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            // An entry without a file cannot be opened later, so it is left out; one without an
            // index keeps face 0.
            if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
            FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
            Candidate candidate;
            candidate.file = FontFile{reinterpret_cast<const char*>(file), index};
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch)
                candidate.charset = charset;
            fam.candidates.push_back(candidate);
        }
    }
    // A font file that was found stays primary; otherwise the best match takes the place, and with
    // no match the path stays empty.
    if (!fam.primaryIsFile && !fam.candidates.empty()) fam.primary = fam.candidates.front().file;
    if (fam.primary.path.empty()) log("no font found for \"%s\"", fontName.c_str());
    return fam;
}

const FontFile& FontResolver::primaryFont(const std::string& fontName) { return family(fontName).primary; }

const FontFile& FontResolver::fontFor(const std::string& fontName, uint32_t codepoint) {
    Family& fam = family(fontName);
    auto cached = fam.byCodepoint.find(codepoint);
    if (cached != fam.byCodepoint.end()) return cached->second;
    FontFile chosen = fam.primary;
    // For a family name this is false on purpose: the primary is the first candidate, so the loop
    // tests it first anyway.
    bool primaryHasIt = fam.primaryIsFile
                            ? (fam.primaryCharset && FcCharSetHasChar(static_cast<FcCharSet*>(fam.primaryCharset), codepoint))
                            : false;
    if (!primaryHasIt) {
        for (const Candidate& candidate : fam.candidates) {
            if (candidate.charset && FcCharSetHasChar(static_cast<FcCharSet*>(candidate.charset), codepoint)) {
                chosen = candidate.file;
                break;
            }
        }
    }
    // A character no font holds is cached with the primary font, so the whole list is not walked
    // again for it.
    return fam.byCodepoint[codepoint] = chosen;
}

}  // namespace engine
