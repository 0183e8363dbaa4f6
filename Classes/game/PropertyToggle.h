// A two-faced button for the power-up buttons: face 0 "off", face 1 "on". A tap that begins and ends on it
// flips the face and calls back, as a toggle menu item does; the touch is swallowed, so it never reaches the
// joystick or the speed button.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class Sprite;
class Touch;
}  // namespace engine

class PropertyToggle : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static PropertyToggle* create(const std::string& offImage, const std::string& onImage, Callback callback);
    bool init(const std::string& offImage, const std::string& onImage, Callback callback);

    void setSelectedIndex(int index);
    int getSelectedIndex() const { return _selected; }
    // What a tap does: flip the face, then call back.
    void activate();
    bool containsTouch(const engine::Touch* touch) const;

private:
    PropertyToggle() = default;

    engine::Sprite* _faces[2] = {nullptr, nullptr};
    int _selected = 0;
    Callback _callback;
};
