// The settings panel the button bar opens over the main menu: background music and sound effects on or
// off, the joystick's side, and the account (its type, the user id, log out and log in again as the
// stored guest). The three choices live in one integer of the key-value store, "settingData", whose
// hundreds digit is music off, tens digit sound effects off and units digit the joystick on the right; the
// play scenes read it when a match starts, so the panel itself changes no sound.
#pragma once

#include "SinglePlayScene.h"
#include "engine/scene/Layer.h"

namespace google::protobuf {
class Message;
}
namespace engine {
class EventListenerTouchOneByOne;
class Label;
class MenuItemSprite;
class MenuItemToggle;
class Node;
class Ref;
}  // namespace engine

class UI_Setting : public engine::Layer {
public:
    static constexpr const char* kVisitorKey = "visitorID";
    static constexpr float kPanelWidth = 884.f;
    static constexpr float kPanelHeight = 480.f;

    ENGINE_CREATE_FUNC(UI_Setting)
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void settingBgMusic(engine::Ref* sender);
    void settingGMMusic(engine::Ref* sender);
    void settingLeft(engine::Ref* sender);
    void settingRight(engine::Ref* sender);
    void settingClose(engine::Ref* sender);
    // Logs out and logs in again as the guest whose id the store keeps.
    void outLoad(engine::Ref* sender);
    // Linking the guest to an account is offered by the platform's login, not here.
    void bindId(engine::Ref* sender) {}
    // The login answer after outLoad: the client state is filled and a new main menu shown.
    void onRspPresence(unsigned short id, google::protobuf::Message* message);

    // For tests.
    engine::Node* getPanel() const { return _panel; }
    engine::MenuItemToggle* getMusicToggle() const { return _musicToggle; }
    engine::MenuItemToggle* getSoundToggle() const { return _soundToggle; }
    engine::MenuItemToggle* getLeftToggle() const { return _leftToggle; }
    engine::MenuItemToggle* getRightToggle() const { return _rightToggle; }
    engine::Node* getLeftPicture() const { return _leftPicture; }
    engine::Node* getRightPicture() const { return _rightPicture; }
    engine::Label* getAccountTypeLabel() const { return _accountTypeLabel; }
    engine::Label* getUserIdLabel() const { return _userIdLabel; }
    engine::MenuItemSprite* getCloseButton() const { return _closeButton; }

private:
    UI_Setting();
    void setButton();
    void setLabel();
    void setSprite();
    engine::MenuItemToggle* makeToggle(void (UI_Setting::*callback)(engine::Ref*), unsigned index, float x);
    engine::Label* addText(const std::string& text, float size, const engine::Color3B& color, float x, float y,
                           bool leftAnchored);
    void showSide();

    // The three flags as the panel was opened with them, then as the player switches them.
    SettingData _settings;
    engine::Node* _panel = nullptr;
    engine::Node* _titleBar = nullptr;
    engine::MenuItemToggle* _musicToggle = nullptr;
    engine::MenuItemToggle* _soundToggle = nullptr;
    engine::MenuItemToggle* _leftToggle = nullptr;
    engine::MenuItemToggle* _rightToggle = nullptr;
    engine::Node* _leftPicture = nullptr;
    engine::Node* _rightPicture = nullptr;
    engine::Label* _accountTypeLabel = nullptr;
    engine::Label* _userIdLabel = nullptr;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
    engine::MenuItemSprite* _closeButton = nullptr;
    engine::MenuItemSprite* _logoutButton = nullptr;
    engine::MenuItemSprite* _bindButton = nullptr;
};
