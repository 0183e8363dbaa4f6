/*
 * Turns the text of an XML property list into a tree of PlistValue, answers typed lookups on that
 * tree, and reads the points, sizes and rectangles that are written as strings. parse() loads the
 * document, takes the first element under plist and hands it to parseNode(), which calls itself
 * for the values of a dict or array. A failure at any depth goes straight back up as false with
 * the reason in `error`, and the caller's root is assigned only once the whole tree is built.
 * Lookups report no errors: a missing key or an unsuitable type gives the fallback.
 */
#include "engine/render/PropertyList.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Reads `count` numbers, with braces, commas, spaces and tabs as separators. It stops at the last
// number wanted, after which only closing braces and spaces may follow: with a count of 2, "{3,4}"
// passes, "{3}" has too few, and "{{1,2},{3,4}}" fails at the comma after the first pair. On
// failure `out` may already hold some numbers, so callers pass a local array.
bool readNumbers(const std::string& text, float* out, int count) {
    int found = 0;
    const char* p = text.c_str();
    while (*p && found < count) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            double v = std::strtod(p, &end);
            // "-nan", "1e99": numbers to strtod, but no position or size can be one.
            if (end == p || !std::isfinite(static_cast<float>(v))) return false;
            out[found++] = static_cast<float>(v);
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t') {
            ++p;
        } else {
            return false;
        }
    }
    while (*p == '}' || *p == ' ') ++p;
    return found == count && *p == '\0';
}

// `out` must arrive freshly constructed, since only the fields its type uses are set; after a
// failure it may hold part of a tree. The top element has depth 0, so depth 64 is still read and
// 65 is refused.
bool parseNode(const pugi::xml_node& node, PlistValue& out, std::string& error, int depth) {
    // A file nested deeper than any sheet or particle file is refused rather than allowed to exhaust the stack.
    if (depth > 64) {
        error = "nesting too deep";
        return false;
    }
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) {
        out.type = PlistValue::Type::Dict;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "key") != 0) {
                error = std::string("a dict entry without a key before <") + child.name() + ">";
                return false;
            }
            std::string key = child.text().get();
            pugi::xml_node value = child.next_sibling();
            while (value && value.type() != pugi::node_element) value = value.next_sibling();
            if (!value) {
                error = "key \"" + key + "\" has no value";
                return false;
            }
            PlistValue parsed;
            if (!parseNode(value, parsed, error, depth + 1)) return false;
            // A key that appears twice keeps its last value.
            out.dict[key] = std::move(parsed);
            // The value is used up here, so the loop steps on from it to the next key; otherwise
            // it would be met again as an entry without a key.
            child = value;
        }
    } else if (std::strcmp(name, "array") == 0) {
        out.type = PlistValue::Type::Array;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            PlistValue parsed;
            if (!parseNode(child, parsed, error, depth + 1)) return false;
            out.array.push_back(std::move(parsed));
        }
    } else if (std::strcmp(name, "string") == 0) {
        out.type = PlistValue::Type::String;
        out.text = node.text().get();
    } else if (std::strcmp(name, "integer") == 0 || std::strcmp(name, "real") == 0) {
        out.type = name[0] == 'i' ? PlistValue::Type::Integer : PlistValue::Type::Real;
        const char* text = node.text().get();
        char* end = nullptr;
        out.number = std::strtod(text, &end);
        // An empty element fails here too: strtod finds no number in the empty string and leaves
        // `end` at its start.
        if (end == text || !std::isfinite(out.number)) {
            error = std::string("<") + name + "> \"" + text + "\" is not a finite number";
            return false;
        }
    } else if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        out.type = PlistValue::Type::Boolean;
        out.number = name[0] == 't' ? 1 : 0;
    } else if (std::strcmp(name, "data") == 0 || std::strcmp(name, "date") == 0) {
        out.type = std::strcmp(name, "data") == 0 ? PlistValue::Type::Data : PlistValue::Type::Date;
        out.text = node.text().get();
    } else {
        error = std::string("unknown element <") + name + ">";
        return false;
    }
    return true;
}

}  // namespace

const PlistValue* PlistValue::find(const std::string& key) const {
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

// Booleans count as numbers, 0 or 1. In a string a leading number is enough, so "12px" gives 12.
double PlistValue::numberFor(const std::string& key, double fallback) const {
    const PlistValue* v = find(key);
    if (!v) return fallback;
    if (v->isNumber()) return v->number;
    if (v->type == Type::String) {
        char* end = nullptr;
        double n = std::strtod(v->text.c_str(), &end);
        if (end != v->text.c_str() && std::isfinite(n)) return n;
    }
    return fallback;
}

std::string PlistValue::stringFor(const std::string& key, const std::string& fallback) const {
    const PlistValue* v = find(key);
    return v && v->type == Type::String ? v->text : fallback;
}

// A string is true only in these three exact spellings; another one, such as "yes", is false
// rather than the fallback. The fallback is for an absent key or a type that is neither number nor
// string.
bool PlistValue::boolFor(const std::string& key, bool fallback) const {
    const PlistValue* v = find(key);
    if (!v) return fallback;
    if (v->isNumber()) return v->number != 0;
    if (v->type == Type::String) return v->text == "true" || v->text == "1" || v->text == "YES";
    return fallback;
}

bool PropertyList::parse(const std::string& xml, PlistValue& root, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
    if (!result) {
        error = std::string("not XML: ") + result.description();
        return false;
    }
    pugi::xml_node plist = doc.child("plist");
    if (!plist) {
        error = "no <plist> element";
        return false;
    }
    pugi::xml_node top = plist.first_child();
    while (top && top.type() != pugi::node_element) top = top.next_sibling();
    if (!top) {
        error = "empty <plist>";
        return false;
    }
    PlistValue parsed;
    if (!parseNode(top, parsed, error, 0)) return false;
    root = std::move(parsed);
    return true;
}

// `out` is written only on success, so a caller's default survives text that doesn't parse;
// parseSize() and parseRect() keep the same rule.
bool PropertyList::parsePoint(const std::string& text, Vec2& out) {
    float v[2];
    if (!readNumbers(text, v, 2)) return false;
    out = Vec2(v[0], v[1]);
    return true;
}

bool PropertyList::parseSize(const std::string& text, Size& out) {
    float v[2];
    if (!readNumbers(text, v, 2)) return false;
    out = Size(v[0], v[1]);
    return true;
}

bool PropertyList::parseRect(const std::string& text, Rect& out) {
    float v[4];
    if (!readNumbers(text, v, 4)) return false;
    out = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

}  // namespace engine
