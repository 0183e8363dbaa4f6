#include "platform/CommString.h"

#include <new>

CommString* CommString::create(const std::string& text, int key) {
    auto* entry = new (std::nothrow) CommString();
    if (!entry) return nullptr;
    entry->_text = text;
    entry->_key = key;
    entry->autorelease();
    return entry;
}
