#include "engine/scene/CallFunc.h"

#include <new>

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new (std::nothrow) CallFunc();
    if (!action) return nullptr;
    action->_function = std::move(function);
    action->autorelease();
    return action;
}

void CallFunc::update(float t) {
    if (!_function) return;
    // Held by a local: the function may stop this action and with it drop the last reference to it.
    RefPtr<CallFunc> self(this);
    auto function = _function;
    function();
}

}  // namespace engine
