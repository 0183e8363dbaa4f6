// A plain value wrapped as a reference-counted object, for the places where the engine stores a Ref*
// (a node's user object) and the game wants to keep a number there, such as a food item's value.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

template <class T>
class RefValue : public Ref {
public:
    static RefValue* create(const T& value) {
        auto* object = new (std::nothrow) RefValue(value);
        if (object) object->autorelease();
        return object;
    }
    const T& getValue() const { return _value; }
    void setValue(const T& value) { _value = value; }

private:
    explicit RefValue(const T& value) : _value(value) {}
    T _value;
};

using Integer = RefValue<int>;

}  // namespace engine
