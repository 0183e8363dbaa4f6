#include "lobby/Nickname.h"

#include <cstdint>

namespace {

// Decodes one UTF-8 sequence at text[i]; false for a malformed, overlong or surrogate one.
bool nextCodePoint(const std::string& text, size_t& i, uint32_t& cp) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    size_t length = 0;
    if (lead < 0x80) {
        cp = lead;
        length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        length = 4;
    } else {
        return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += length;
    return true;
}

bool allowedAscii(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
           c == '-' || c == '.';
}

// C1 controls, the no-break and zero-width spaces, direction marks and overrides, word joiners, the byte
// order mark and the private use and non-character planes' odd ends.
bool invisibleOrControl(uint32_t c) {
    return (c >= 0x80 && c <= 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF) || c == 0x3164 ||
           (c >= 0xE0000 && c <= 0xE007F);
}

}  // namespace

bool Nickname::isAllowed(const std::string& name) {
    if (name.empty() || name.size() > kMaxBytes) return false;
    if (name.front() == ' ' || name.back() == ' ') return false;
    for (size_t i = 0; i < name.size();) {
        uint32_t cp = 0;
        if (!nextCodePoint(name, i, cp)) return false;
        if (cp < 0x80 ? !allowedAscii(cp) : invisibleOrControl(cp)) return false;
    }
    return true;
}
