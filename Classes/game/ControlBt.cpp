/*
 * Turns finger touches into a steering angle and a boost flag for others to poll, and keeps the
 * counts of held power-ups. create runs initSelf, which registers the touch listener and builds
 * the power-up buttons; initBt, initSpeedBt and initProperty then supply or place the rest, and
 * the touch code skips the joystick and speed button until they exist. Touches are converted to
 * layer coordinates and sorted by screen half and distance to the speed button, with _touchIds
 * limiting moves and lifts to touches whose start was seen here. addProper and propertyBack change
 * a count and redraw it through showCount.
 */
#include "game/ControlBt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "SinglePlayScene.h"
#include "engine/base/Clock.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchAllAtOnce.h"
#include "engine/event/Touch.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemImage.h"
#include "engine/widget/MenuItemToggle.h"
#include "game/SingleMap.h"
#include "net/SnakeManager.h"

using engine::Vec2;

namespace {

constexpr float kKnobScale = 0.8f;
constexpr uint8_t kKnobOpacity = 125;
const char* const kBadgeImage = "game/notice.png";
constexpr int kToggleOff = 0;
constexpr int kToggleOn = 1;
// Button index -> the protocol's property type: magnet, shield, bullet.
constexpr int kPropertyType[ControlBt::kButtons] = {game::kPropMagnet, game::kPropShield, game::kPropBullet};

// The result indexes _property and must follow the order of kPropertyType and of the numbered
// pictures. Any code other than magnet or bullet lands on 1, the shield button.
int buttonOfFoodCode(int code) { return code == game::kMagnetFood ? 0 : code == game::kBulletFood ? 2 : 1; }

// The picture of a power-up button's face: "game/bt<i>.png" when on, "game/unbt<i>.png" when off.
std::string buttonPicture(int button, bool on) { return (on ? "game/bt" : "game/unbt") + std::to_string(button) + ".png"; }

// One face of a power-up toggle; a picture that cannot be loaded still leaves a working (empty) button.
engine::MenuItem* buttonFace(const std::string& image) {
    if (engine::MenuItem* item = engine::MenuItemImage::create(image, image)) return item;
    return engine::MenuItemSprite::create(engine::Sprite::create(), engine::Sprite::create());
}

}  // namespace

void ControlBt::preloadPictures() {
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    for (int i = 0; i < kButtons; ++i) {
        textures.addImage(buttonPicture(i, false));
        textures.addImage(buttonPicture(i, true));
    }
    textures.addImage(kBadgeImage);
    textures.addImage(kSpeedHeldImage);
}

// The layer is handed over autoreleased, so the caller has to add it to a parent or retain it. A
// failed initSelf deletes it and gives null.
ControlBt* ControlBt::create(int controlSide, int roomType) {
    auto* layer = new (std::nothrow) ControlBt();
    if (layer && layer->initSelf(controlSide, roomType)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Must succeed before addProper, propertyBack or initProperty is used, because it fills _property.
bool ControlBt::initSelf(int controlSide, int roomType) {
    if (!engine::Layer::init()) return false;
    // The srand48 state is shared by the whole process, so this restarts the sequence for every
    // other user of that generator too.
    srand48(static_cast<long>(engine::Clock::timeOfDay().microseconds));
    // Gives getradian a heading to report before the first touch or setdir.
    _radian = static_cast<float>(game::unitRandom() * game::kPi);
    _controlSide = controlSide;
    _roomType = roomType;

    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesBegan(t, e); };
    listener->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesMoved(t, e); };
    listener->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesEnded(t, e); };
    // A touch the system takes away ends like a lifted finger, so no boost or knob stays stuck.
    listener->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t, engine::Event* e) {
        onTouchesEnded(t, e);
    };
    // The callbacks capture this as a raw pointer, so the listener is tied to this node and must
    // not outlive it.
    eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    _property.resize(kButtons);
    for (int i = 0; i < kButtons; ++i) {
        // The off face goes first and the on face second, matching kToggleOff and kToggleOn. The
        // callback captures the index, which is the button's place in _property.
        auto* toggle = engine::MenuItemToggle::createWithCallback(
            [this, i](engine::Ref* sender) { propertyBack(sender, i); },
            buttonFace(buttonPicture(i, false)), buttonFace(buttonPicture(i, true)));
        auto* menu = engine::Menu::create(toggle);
        // With the menu at the origin, the points later given to initProperty act as layer
        // coordinates.
        menu->setPosition(Vec2(0, 0));
        addChild(menu);

        engine::Sprite* badge = engine::Sprite::create(kBadgeImage);
        if (!badge) badge = engine::Sprite::create();
        engine::Label* label =
            engine::Label::createWithSystemFont("0", SnakeManager::getInstance()->getFonts(), kCountFontSize);
        engine::Size badgeSize = badge->getContentSize();
        label->reserveForDigits(kCountDigits);
        label->setPosition(Vec2(badgeSize.width / 2, badgeSize.height / 2));
        badge->addChild(label);
        badge->setVisible(false);
        toggle->addChild(badge, 1);

        _property[static_cast<size_t>(i)] = propertyBt{toggle, badge, label, 0};
    }
    return true;
}

void ControlBt::initBt(const std::string& baseImage, const std::string& knobImage, const Vec2& point) {
    _joystick = engine::Sprite::create(baseImage);
    if (!_joystick) _joystick = engine::Sprite::create();
    _joystick->setPosition(point);
    // Half the base picture's width is the farthest the knob may travel from the centre.
    _radius = _joystick->getContentSize().width / 2;
    _knob = engine::Sprite::create(knobImage);
    if (!_knob) _knob = engine::Sprite::create();
    _knob->setPosition(point);
    _knob->setScale(kKnobScale);
    _knob->setOpacity(kKnobOpacity);
    addChild(_joystick);
    // Added after the base so that the knob is drawn over it. Both are children of the layer, so
    // their positions compare directly with converted touch points.
    addChild(_knob);
}

void ControlBt::initSpeedBt(const std::string& image, const Vec2& point) {
    _speedBt = engine::Sprite::create(image);
    if (!_speedBt) _speedBt = engine::Sprite::create();
    _speedBt->setPosition(point);
    addChild(_speedBt);
    // Kept in a counted reference because the sprite lets go of this picture while it shows the
    // held face.
    _speedFace = _speedBt->getTexture();
    _speedHeldFace = engine::TextureCache::getInstance().addImage(kSpeedHeldImage);
    // The button's size is its reach for a finger, so a held face of another size is not used.
    if (!_speedFace || !_speedHeldFace || _speedHeldFace->getContentSize() != _speedFace->getContentSize())
        _speedHeldFace = nullptr;
    setSpeedHeld(_speed);
}

void ControlBt::setSpeedHeld(bool held) {
    // The flag is set before the early return, so boosting works even without a held face or a
    // button sprite.
    _speed = held;
    if (!_speedBt || !_speedFace || !_speedHeldFace) return;
    engine::Texture2D* face = held ? _speedHeldFace.get() : _speedFace.get();
    if (_speedBt->getTexture() != face) _speedBt->setTexture(face);
}

// Points pair with buttons by index; surplus points are ignored, and buttons without a point stay
// where they are.
void ControlBt::initProperty(const std::vector<Vec2>& points, int controlSide) {
    for (size_t i = 0; i < _property.size() && i < points.size(); ++i) {
        engine::MenuItemToggle* toggle = _property[i].toggle;
        toggle->setPosition(points[i]);
        engine::Size size = toggle->getContentSize();
        // Badge positions are relative to the toggle, its parent. For a 100 x 90 toggle a nonzero
        // controlSide gives (125, 70), any other gives (10, 45).
        _property[i].badge->setPosition(controlSide != 0 ? Vec2(size.width + 25, size.height - 20) : Vec2(10, 45));
    }
}

// Changes the angle only; the knob stays put. For example (0, 1) gives pi/2.
void ControlBt::setdir(float x, float y) { _radian = std::atan2(y, x); }

bool ControlBt::inJoystickHalf(const Vec2& point) const {
    float half = engine::Director::getInstance()->getVisibleSize().width / 2;
    // The comparisons are strict, so a point exactly on the middle line belongs to the joystick on
    // neither setting.
    return _controlSide != 0 ? point.x > half : point.x < half;
}

bool ControlBt::onSpeedButton(const Vec2& point) const {
    // A circular test, using the bounding box so that the button's scale counts.
    return _speedBt && point.distance(_speedBt->getPosition()) < _speedBt->getBoundingBox().size.width / 2;
}

void ControlBt::moveKnob(const Vec2& point) {
    if (!_joystick || !_knob) return;
    Vec2 base = _joystick->getPosition();
    Vec2 d = point - base;
    float r = d.length();
    // With radius 60, base (100, 100) and a touch at (220, 100), d is (120, 0) and r is 120, so
    // the knob stops at (160, 100) and the angle is 0. Division by r happens only when r exceeds
    // the radius, so it is never by zero.
    _knob->setPosition(r > _radius ? base + d * (_radius / r) : point);
    // A touch exactly on the centre has no direction; the previous angle stays in force.
    if (r > 0.f) _radian = std::atan2(d.y / r, d.x / r);
}

void ControlBt::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    for (engine::Touch* touch : touches) {
        Vec2 point = convertToNodeSpace(touch->getLocation());
        _touchIds.push_back(touch->getId());
        if (inJoystickHalf(point)) moveKnob(point);
        // Tested independently of the joystick half, so a button placed in that half still reacts
        // to a press.
        if (onSpeedButton(point)) {
            setSpeedHeld(true);
            _speedTouchId = touch->getId();
        }
    }
}

void ControlBt::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    bool joystickMoved = false;
    for (engine::Touch* touch : touches) {
        if (std::find(_touchIds.begin(), _touchIds.end(), touch->getId()) == _touchIds.end()) continue;
        Vec2 point = convertToNodeSpace(touch->getLocation());
        if (inJoystickHalf(point)) {
            moveKnob(point);
            joystickMoved = true;
        } else {
            // Sliding onto the button starts the boost and sliding off stops it, without lifting
            // the finger.
            setSpeedHeld(onSpeedButton(point));
            if (_speed) _speedTouchId = touch->getId();
        }
    }
    if (!joystickMoved && _knob && _joystick) _knob->setPosition(_joystick->getPosition());
}

void ControlBt::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    for (engine::Touch* touch : touches) {
        auto found = std::find(_touchIds.begin(), _touchIds.end(), touch->getId());
        if (found == _touchIds.end()) continue;
        Vec2 point = convertToNodeSpace(touch->getLocation());
        if (inJoystickHalf(point)) {
            // Only the picture returns to the centre; _radian keeps the last direction.
            if (_knob && _joystick) _knob->setPosition(_joystick->getPosition());
        } else if (onSpeedButton(point)) {
            setSpeedHeld(false);
        }
        // The boosting finger may have slid onto the joystick half, or off the button with no move reported,
        // before it lifted: it no longer holds the button either way, even while another finger steers.
        if (_speed && touch->getId() == _speedTouchId) setSpeedHeld(false);
        // Erased last, by the iterator found above; later events with this id are ignored until it
        // begins again.
        _touchIds.erase(found);
    }
}

void ControlBt::showCount(int index) {
    propertyBt& button = _property[static_cast<size_t>(index)];
    button.label->setString(std::to_string(button.count));
    // The face is derived from the count, overriding whatever the toggle showed before.
    button.toggle->setSelectedIndex(button.count > 0 ? kToggleOn : kToggleOff);
    button.badge->setVisible(button.count > 0);
}

void ControlBt::addProper(int foodCode) {
    int index = buttonOfFoodCode(foodCode);
    ++_property[static_cast<size_t>(index)].count;
    showCount(index);
}

void ControlBt::propertyBack(engine::Ref*, int index) {
    if (index < 0 || index >= kButtons) return;
    propertyBt& button = _property[static_cast<size_t>(index)];
    if (button.count == 0) {
        // A tap with nothing to use must not leave the on face showing.
        button.toggle->setSelectedIndex(kToggleOff);
        return;
    }
    int type = kPropertyType[index];
    if (_roomType != 0) {
        if (_singleScene && _singleScene->getMap())
            _singleScene->getMap()->useProper(SnakeManager::getInstance()->getUserId(), type);
    } else {
        // Online the server uses it; its effect comes back with the next broadcasts.
        SnakeManager::getInstance()->regReqUseProper(type);
    }
    // The count drops at once, without waiting for a server reply. From 2, one use shows "1" with
    // the on face; the next reaches 0, which hides the badge and shows the off face.
    --button.count;
    showCount(index);
}
