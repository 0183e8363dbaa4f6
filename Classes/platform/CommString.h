// One entry of a common-strings file: the text and the number written before it. The number is kept for
// whoever edits the files; lookups go by the entry's position, never by this key.
#pragma once

#include <string>

#include "engine/base/Ref.h"

class CommString : public engine::Ref {
public:
    static CommString* create(const std::string& text, int key);

    void setString(const std::string& text) { _text = text; }
    const std::string& getString() const { return _text; }
    void setKey(int key) { _key = key; }
    int getKey() const { return _key; }

private:
    CommString() = default;

    std::string _text;
    int _key = 0;
};
