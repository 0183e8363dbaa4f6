/*
 * Builds a modal panel over the menu and keeps its choices in one SettingData copy, loaded at
 * construction and saved after every change. The controls are laid out first, then the texts, some
 * of which hang on those controls, and last the pictures. The toggle callbacks update the copy,
 * and for the joystick side also the paired toggle and the picture. Logging out sends requests
 * through the client manager; the answer arrives in a handler that lives only while the panel is
 * on stage, and replaces the whole scene with a new main menu.
 */
#include "UI/UI_Setting.h"

#include <string>

#include "UI/LobbyWidgets.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Start.h"
#include "net/AccountCredential.h"
#include "net/SnakeManager.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/MenuItemToggle.h"
#include "msg_snakesgame.pb.h"

using engine::Vec2;

namespace {


// Positions from here on are in panel coordinates, with the origin at the lower-left corner of the
// 884 by 480 panel, unless they are set on a child of it.
constexpr const char* kPanelImage = "share/bounced/white_bg.png";
constexpr const char* kTitleImage = "share/bounced/top_bg.png";
constexpr float kTitleHeight = 46.f;
constexpr const char* kDividerImage = "share/bounced/cutoffline.png";
const engine::Rect kDividerInsets(0.f, 0.f, 1.f, 5.f);
const engine::Size kDividerSize(1.f, 372.f);
const Vec2 kDividerPos(535.f, 209.f);

// The checked picture is item 0 of each toggle and the unchecked one item 1, so a flag value of 0
// appears as checked.
constexpr const char* kChecked = "share/button/check_btn1.png";
constexpr const char* kUnchecked = "share/button/check_btn2.png";
constexpr float kToggleRowY = 304.f;
constexpr float kMusicToggleX = 72.f;
constexpr float kSoundToggleX = 314.f;
constexpr float kLeftToggleX = 595.f;
constexpr float kRightToggleX = 750.f;
constexpr const char* kCloseImage = "share/button/close_btn1.png";
constexpr const char* kLogoutImage = "share/button/green_btn.png";
constexpr const char* kBindImage = "share/button/red_btn.png";
const Vec2 kLogoutPos(72.f, 50.f);
const Vec2 kBindPos(297.f, 50.f);

constexpr float kTextSize = 25.f;
constexpr float kTitleTextSize = 26.f;
const engine::Color3B kWhite(255, 255, 255);

// Common texts of the panel.
constexpr int kTitleText = 1;
constexpr int kAudioText = 2;
constexpr int kMusicText = 3;
constexpr int kSoundText = 4;
constexpr int kAccountText = 5;
constexpr int kGuestText = 6;
constexpr int kIdText = 7;
constexpr int kLogoutText = 8;
constexpr int kBindText = 9;
constexpr int kControlText = 10;
constexpr int kLeftText = 11;
constexpr int kRightText = 12;
constexpr int kRegisteredText = 113;
constexpr int kPartnerText = 114;
constexpr int kRegisteredAccount = 1;
constexpr int kPartnerAccount = 2;
constexpr int kGuestAccount = 0;

constexpr unsigned short kRspPresence = 1;
constexpr unsigned short kFriendList = 32;

}  // namespace

// Loading here, before init runs, gives setButton and showSide the stored values to start from.
UI_Setting::UI_Setting() : _settings(SettingData::load()) {}

bool UI_Setting::init() {
    if (!engine::Layer::init()) return false;
    _touchListener = LobbyWidgets::swallowTouches(this);

    addChild(LobbyWidgets::dimLayer());

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    _panel = LobbyWidgets::nineSlice(kPanelImage, LobbyWidgets::kPanelInsets, engine::Size(kPanelWidth, kPanelHeight));
    _panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    _panel->setPosition(visible.width / 2, visible.height / 2);
    addChild(_panel);

    _titleBar = LobbyWidgets::nineSlice(kTitleImage, LobbyWidgets::kPanelInsets, engine::Size(kPanelWidth, kTitleHeight));
    _titleBar->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Centred on the panel's top edge, so half of the bar's 46 units stands above the panel.
    _titleBar->setPosition(kPanelWidth / 2, kPanelHeight);
    _panel->addChild(_titleBar);

    engine::Node* divider = LobbyWidgets::nineSlice(kDividerImage, kDividerInsets, kDividerSize);
    divider->setAnchorPoint(Vec2(0.5f, 0.5f));
    divider->setPosition(kDividerPos);
    _panel->addChild(divider);

    // setButton has to come before setLabel, which reads the sizes of the log-out and bind buttons
    // and attaches captions to them.
    setButton();
    setLabel();
    setSprite();
    return true;
}

void UI_Setting::onEnter() {
    engine::Layer::onEnter();
    // Captures this layer, so onExit must remove it. A login answer that arrives after the panel
    // has closed is therefore not handled here.
    SnakeManager::getInstance()->regMsgHandler(
        kRspPresence, [this](unsigned short id, google::protobuf::Message* message) { onRspPresence(id, message); });
}

void UI_Setting::onExit() {
    SnakeManager::getInstance()->unregMsgHandler(kRspPresence);
    engine::Layer::onExit();
}

// Wraps a member function as the toggle's callback. The two picture items have no callback of
// their own, so a press is reported once, through the toggle.
engine::MenuItemToggle* UI_Setting::makeToggle(void (UI_Setting::*callback)(engine::Ref*), unsigned index, float x) {
    engine::MenuItemToggle* toggle = engine::MenuItemToggle::createWithCallback(
        [this, callback](engine::Ref* sender) { (this->*callback)(sender); },
        LobbyWidgets::imageButton(kChecked, nullptr), LobbyWidgets::imageButton(kUnchecked, nullptr));
    toggle->setSelectedIndex(index);
    // Anchored at the middle of the left edge, so x is where the box begins and the toggles line
    // up with their captions on the same row y.
    toggle->setAnchorPoint(Vec2(0.f, 0.5f));
    toggle->setPosition(x, kToggleRowY);
    return toggle;
}

void UI_Setting::setButton() {
    _musicToggle = makeToggle(&UI_Setting::settingBgMusic, static_cast<unsigned>(_settings.music), kMusicToggleX);
    _soundToggle = makeToggle(&UI_Setting::settingGMMusic, static_cast<unsigned>(_settings.sound), kSoundToggleX);
    _leftToggle = makeToggle(&UI_Setting::settingLeft, static_cast<unsigned>(_settings.controlSide), kLeftToggleX);
    // The inverse of the left toggle's index, so exactly one of the two is checked: side 0 gives
    // indices 0 and 1, side 1 gives 1 and 0.
    _rightToggle = makeToggle(&UI_Setting::settingRight, static_cast<unsigned>(1 - _settings.controlSide), kRightToggleX);

    _closeButton = LobbyWidgets::imageButton(kCloseImage, [this](engine::Ref* sender) { settingClose(sender); });
    // Sits on the panel's top right corner.
    _closeButton->setPosition(kPanelWidth, kPanelHeight);

    _logoutButton = LobbyWidgets::imageButton(kLogoutImage, [this](engine::Ref* sender) { outLoad(sender); });
    _logoutButton->setAnchorPoint(Vec2());
    _logoutButton->setPosition(kLogoutPos);
    _bindButton = LobbyWidgets::imageButton(kBindImage, [this](engine::Ref* sender) { bindId(sender); });
    _bindButton->setAnchorPoint(Vec2());
    _bindButton->setPosition(kBindPos);
    // The account buttons stay hidden: a guest has nothing to log out of, and linking is the platform's.
    _logoutButton->setVisible(false);
    _bindButton->setVisible(false);
    // Besides being hidden, the button that does not fit the account is disabled: log-out for a
    // guest, bind for the others. Making the buttons visible again would leave that choice in
    // force.
    if (SnakeManager::getInstance()->getAccountType() == kGuestAccount)
        _logoutButton->setEnabled(false);
    else
        _bindButton->setEnabled(false);

    engine::Menu* menu = engine::Menu::create(_musicToggle, _soundToggle, _leftToggle, _rightToggle, _closeButton,
                                              _logoutButton, _bindButton);
    menu->setPosition(Vec2());
    _panel->addChild(menu, 1);
}

// Adds a text to the panel at z 2, above the menu at z 1. With leftAnchored, x is the left edge
// and longer texts grow to the right; otherwise the text is centred on x.
engine::Label* UI_Setting::addText(const std::string& text, float size, const engine::Color3B& color, float x, float y,
                                   bool leftAnchored) {
    engine::Label* label = LobbyWidgets::label(text, size, color);
    if (leftAnchored) label->setAnchorPoint(Vec2(0.f, 0.5f));
    label->setPosition(x, y);
    _panel->addChild(label, 2);
    return label;
}

void UI_Setting::setLabel() {
    engine::Label* title = LobbyWidgets::label(LobbyWidgets::text(kTitleText), kTitleTextSize, kWhite);
    title->setAnchorPoint(Vec2(0.f, 0.5f));
    // Relative to the title bar, whose child it is: 10 from the left and 46 / 2 - 1 = 22 up.
    title->setPosition(10.f, kTitleHeight / 2 - 1);
    _titleBar->addChild(title);

    addText(LobbyWidgets::text(kAudioText), kTextSize, LobbyWidgets::kGreen, 72.f, 380.f, true);
    addText(LobbyWidgets::text(kMusicText), kTextSize, LobbyWidgets::kGrey, 202.f, kToggleRowY, false);
    addText(LobbyWidgets::text(kSoundText), kTextSize, LobbyWidgets::kGrey, 444.f, kToggleRowY, false);

    addText(LobbyWidgets::text(kAccountText), kTextSize, LobbyWidgets::kGreen, 72.f, 214.f, true);
    SnakeManager* manager = SnakeManager::getInstance();
    // Guest is the fallback, so an account type other than 1 or 2 is shown as guest too.
    int typeText = kGuestText;
    if (manager->getAccountType() == kRegisteredAccount) typeText = kRegisteredText;
    if (manager->getAccountType() == kPartnerAccount) typeText = kPartnerText;
    _accountTypeLabel = addText(LobbyWidgets::text(typeText), kTextSize, LobbyWidgets::kGrey, 72.f, 148.f, true);
    addText(LobbyWidgets::text(kIdText), kTextSize, LobbyWidgets::kGrey, 250.f, 148.f, true);
    // Read once while the panel is being built; a later change of the manager's user id does not
    // alter this text.
    _userIdLabel = addText(std::to_string(manager->getUserId()), kTitleTextSize, LobbyWidgets::kGrey, 320.f, 148.f, true);

    // Captions are children of their buttons and centred by the button's own size, so they move
    // and hide together with them.
    for (auto [button, text] : {std::pair{_logoutButton, kLogoutText}, std::pair{_bindButton, kBindText}}) {
        engine::Label* caption = LobbyWidgets::label(LobbyWidgets::text(text), kTextSize, kWhite);
        const engine::Size size = button->getContentSize();
        caption->setPosition(size.width / 2, size.height / 2);
        button->addChild(caption, 1);
    }

    addText(LobbyWidgets::text(kControlText), kTextSize, LobbyWidgets::kGreen, 652.f, 380.f, false);
    addText(LobbyWidgets::text(kLeftText), kTextSize, LobbyWidgets::kGrey, 686.f, kToggleRowY, false);
    addText(LobbyWidgets::text(kRightText), kTextSize, LobbyWidgets::kGrey, 840.f, kToggleRowY, false);
}

void UI_Setting::setSprite() {
    for (auto [file, pos] : {std::pair{"setting/music.png", Vec2(46.f, 380.f)},
                             std::pair{"setting/account.png", Vec2(46.f, 218.f)},
                             std::pair{"setting/control.png", Vec2(570.f, 380.f)}}) {
        // An icon that cannot be loaded is just left out, since nothing refers to it later.
        if (engine::Sprite* sprite = engine::Sprite::create(file)) {
            sprite->setPosition(pos);
            _panel->addChild(sprite, 2);
        }
    }
    const Vec2 sidePos(712.f, 152.f);
    _leftPicture = engine::Sprite::create("setting/control_left.png");
    // Unlike the icons, these two are used again by showSide on each change of side, so an empty
    // node replaces a picture that cannot be loaded and the pointers stay valid.
    if (!_leftPicture) _leftPicture = engine::Node::create();
    _rightPicture = engine::Sprite::create("setting/control_right.png");
    if (!_rightPicture) _rightPicture = engine::Node::create();
    for (engine::Node* picture : {_leftPicture, _rightPicture}) {
        // Both pictures share one spot; showSide keeps one of them visible at a time.
        picture->setPosition(sidePos);
        _panel->addChild(picture, 2);
    }
    showSide();
}

void UI_Setting::showSide() {
    _leftPicture->setVisible(_settings.controlSide == 0);
    _rightPicture->setVisible(_settings.controlSide != 0);
}

void UI_Setting::settingBgMusic(engine::Ref*) {
    // Swaps 0 and 1, which relies on the flag being one of the two. The index is not set here
    // because the toggle switches its own picture when pressed; both started from the same value
    // in setButton, so they stay in step.
    _settings.music = 1 - _settings.music;
    _settings.save();
}

void UI_Setting::settingGMMusic(engine::Ref*) {
    _settings.sound = 1 - _settings.sound;
    _settings.save();
}

// The two side toggles act as a radio pair. Both indices are set outright, because pressing the
// side already chosen would otherwise uncheck it and leave neither checked. Pressing left always
// ends with left at 0, right at 1 and side 0, whatever came before.
void UI_Setting::settingLeft(engine::Ref*) {
    _leftToggle->setSelectedIndex(0);
    _rightToggle->setSelectedIndex(1);
    _settings.controlSide = 0;
    _settings.save();
    showSide();
}

void UI_Setting::settingRight(engine::Ref*) {
    _leftToggle->setSelectedIndex(1);
    _rightToggle->setSelectedIndex(0);
    _settings.controlSide = 1;
    _settings.save();
    showSide();
}

void UI_Setting::settingClose(engine::Ref*) {
    // The listener goes first, while the layer is still whole, and the pointer is cleared so that
    // it cannot be used afterwards. Leaving the parent comes last because it may release this
    // object; no member may be touched after it.
    eventDispatcher()->removeEventListener(_touchListener);
    _touchListener = nullptr;
    removeFromParentAndCleanup(true);
}

void UI_Setting::outLoad(engine::Ref*) {
    SnakeManager* manager = SnakeManager::getInstance();
    manager->requestLogout();
    // The stored guest id, or 0 when none is stored, replaces the old account's id before the
    // login request is made. The result comes later in onRspPresence, so the panel has to stay
    // open until then.
    manager->setUserid(engine::KeyValueStore::getInstance()->getIntegerForKey(kVisitorKey, 0));
    manager->requestPresenceGame("");
}

void UI_Setting::onRspPresence(unsigned short, google::protobuf::Message* message) {
    auto* presence = dynamic_cast<Snake::RspPresence*>(message);
    // A null message or one of another type changes nothing, and the panel stays.
    if (!presence) return;
    // The state is stored before the menu is created, so the new scene is built from the new
    // login's data. Any such answer received while the panel is open leads here, not only one that
    // outLoad asked for.
    UI_Start::storePresence(*presence);
    engine::Director::getInstance()->replaceScene(UI_MainMenu::createScene());
}
