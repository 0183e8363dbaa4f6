// One object of this template at namespace scope enters one command id into the registry before any
// traffic can arrive.
#pragma once

#include <cstdint>

#include "net/codec/SnakeProtoFactory.h"

template <class T>
class SnakeProtoRegister {
public:
    explicit SnakeProtoRegister(uint16_t id) { SnakeProtoFactory::getInstance()->regProtoMsg(id, &T::default_instance()); }
};
