/*
 * Registers the latest constructed delegate in one static pointer; destroying an older one leaves
 * a newer registration intact.
 */
#include "engine/base/ApplicationDelegate.h"

namespace engine {

ApplicationDelegate* ApplicationDelegate::s_instance = nullptr;

ApplicationDelegate::ApplicationDelegate() { s_instance = this; }

ApplicationDelegate::~ApplicationDelegate() {
    if (s_instance == this) s_instance = nullptr;
}

ApplicationDelegate* ApplicationDelegate::getInstance() { return s_instance; }

}  // namespace engine
