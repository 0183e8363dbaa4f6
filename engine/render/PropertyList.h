// XML property lists, as sprite-frame sheets and particle files are written: a tree of dictionaries,
// arrays, strings, numbers and booleans. Parsed with pugixml; a malformed file yields an error, never a
// partly-filled tree.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

struct PlistValue {
    enum class Type { None, String, Integer, Real, Boolean, Array, Dict, Data, Date };
    Type type = Type::None;
    std::string text;  // String, Data (as written), Date
    double number = 0;  // Integer, Real, Boolean (0 or 1)
    std::vector<PlistValue> array;
    std::map<std::string, PlistValue> dict;

    bool isDict() const { return type == Type::Dict; }
    bool isNumber() const { return type == Type::Integer || type == Type::Real || type == Type::Boolean; }
    // The value under `key` of a dictionary, or null.
    const PlistValue* find(const std::string& key) const;
    // Numbers read from numbers or from numeric strings; `fallback` when absent, not numeric or not finite.
    double numberFor(const std::string& key, double fallback) const;
    std::string stringFor(const std::string& key, const std::string& fallback = std::string()) const;
    bool boolFor(const std::string& key, bool fallback) const;
};

class PropertyList {
public:
    // Parses an XML property list; false with a reason in `error` when the text is not one.
    static bool parse(const std::string& xml, PlistValue& root, std::string& error);

    // "{x,y}" as written in sheets; false when the text is not two finite numbers in braces. An <integer>
    // or <real> that is not a finite number makes parse fail.
    static bool parsePoint(const std::string& text, Vec2& out);
    static bool parseSize(const std::string& text, Size& out);
    // "{{x,y},{w,h}}"; the origin is stored as written (top-left-origin pixels in sheets).
    static bool parseRect(const std::string& text, Rect& out);
};

}  // namespace engine
