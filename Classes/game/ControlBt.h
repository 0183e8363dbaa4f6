// The on-screen controls of a match: a virtual joystick that sets the steering angle, a speed button held
// to boost, and three power-up buttons (magnet, shield, bullet) with a count badge each. Multi-touch: one
// finger can steer while another boosts. The world polls the angle and the speed flag every frame.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

namespace engine {
class MenuItemToggle;
class Sprite;
class Label;
class Texture2D;
class Touch;
class Event;
class Ref;
}  // namespace engine

class SinglePlayScene;

// One power-up button: a two-faced toggle (0 "off", 1 "on"), its count badge and label, and the count.
struct propertyBt {
    engine::MenuItemToggle* toggle = nullptr;
    engine::Sprite* badge = nullptr;
    engine::Label* label = nullptr;
    int count = 0;
};

class ControlBt : public engine::Layer {
public:
    static constexpr int kButtons = 3;
    static constexpr float kCountFontSize = 24.f;
    // A power-up count's label has room for this many digits: power-ups drop five at a time every 3 s
    // for the whole field, so a thousand of one kind held at once is out of reach.
    static constexpr int kCountDigits = 3;
    // The speed button's face while it is held (the same size as its normal face).
    static constexpr const char* kSpeedHeldImage = "game/speed_down.png";

    // Decodes the faces of the power-up buttons, their badge and the held speed button ahead of a match.
    static void preloadPictures();
    static ControlBt* create(int controlSide, int roomType);
    bool initSelf(int controlSide, int roomType);

    void initBt(const std::string& baseImage, const std::string& knobImage, const engine::Vec2& point);
    void initSpeedBt(const std::string& image, const engine::Vec2& point);
    void initProperty(const std::vector<engine::Vec2>& points, int controlSide);
    void setSingleScene(SinglePlayScene* scene) { _singleScene = scene; }

    float getradian() const { return _radian; }
    bool getSpeed() const { return _speed; }
    void setdir(float x, float y);
    void addProper(int foodCode);
    void propertyBack(engine::Ref* sender, int index);

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);

    engine::Sprite* getJoystick() const { return _joystick; }
    engine::Sprite* getKnob() const { return _knob; }
    engine::Sprite* getSpeedButton() const { return _speedBt; }
    float getJoystickRadius() const { return _radius; }
    const propertyBt& getPropertyBt(int index) const { return _property[static_cast<size_t>(index)]; }
    int getControlSide() const { return _controlSide; }

private:
    ControlBt() = default;
    bool inJoystickHalf(const engine::Vec2& point) const;
    bool onSpeedButton(const engine::Vec2& point) const;
    // Knob follows the finger, clamped to the ring; the angle follows the finger's direction.
    void moveKnob(const engine::Vec2& point);
    void showCount(int index);
    // Sets the speed flag and shows the button's face for it.
    void setSpeedHeld(bool held);

    engine::Sprite* _joystick = nullptr;
    engine::Sprite* _knob = nullptr;
    engine::Sprite* _speedBt = nullptr;
    engine::RefPtr<engine::Texture2D> _speedFace;      // the button's own picture
    engine::RefPtr<engine::Texture2D> _speedHeldFace;  // null when the held face cannot be loaded
    float _radius = 0.f;
    float _radian = 0.f;
    bool _speed = false;
    // The finger that last pressed or slid onto the speed button: the boost ends when it lifts, wherever
    // that is. Meaningful only while the speed flag is set.
    int _speedTouchId = 0;
    std::list<int> _touchIds;
    SinglePlayScene* _singleScene = nullptr;
    int _controlSide = 0;
    int _roomType = 0;
    std::vector<propertyBt> _property;
};
