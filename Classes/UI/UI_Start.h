// The first screen after launch: the maker's logo (2 s), the warning picture (2 s), then the loading screen
// with its progress bar, which opens the lobby connection. Each time the connection opens an updater is
// added (it checks the version and may update); it ends in the final progress run, whose last step starts
// the login: the platform's account login where there is one, else the guest login. The server's login
// answer fills the client manager and replaces this screen with the main menu.
#pragma once

#include <string>

#include "engine/event/KeyCode.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class EventListenerCustom;
class Label;
class Scale9Sprite;
class Scene;
}  // namespace engine

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

namespace Snake {
class RspPresence;
}

class UI_Start : public engine::Layer {
public:
    static constexpr int kLogoTag = 201;
    static constexpr int kWarningTag = 202;
    static constexpr int kLoadingTag = 203;
    static constexpr int kQuitNoticeTag = 999;
    static constexpr int kNoticeZ = 100;
    static constexpr unsigned short kRspPresenceCommand = 1;
    static constexpr const char* kLogoImage = "start_vellLogo.png";
    static constexpr const char* kWarningImage = "warn.png";
    static constexpr const char* kBackgroundImage = "main/background.png";
    static constexpr const char* kBarImage = "start/background.png";
    static constexpr const char* kFillImage = "start/process.png";
    static constexpr const char* kTitleImage = "start/logo.png";
    static constexpr const char* kFillName = "processbar";
    static constexpr const char* kVisitorIdKey = "visitorID";
    static constexpr float kFadeSeconds = 1.f;
    static constexpr float kBarWidth = 500.f;
    static constexpr float kBarHeight = 20.f;
    static constexpr float kBarY = 244.f;
    static constexpr float kLabelY = 50.f;
    static constexpr float kLabelSize = 26.f;
    static constexpr float kTitleY = 477.f;
    static constexpr float kTitleScale = 0.8f;
    // The final run: 15 steps; the fill's divisor keeps the last step just inside the bar.
    static constexpr int kFinalTicks = 15;
    static constexpr float kFinalFillDivisor = 15.01f;
    static constexpr int kGuestAccount = 0;
    static constexpr int kPlatformTextLength = 128;

    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(UI_Start)
    bool init() override;
    void onExit() override;

    void warning();
    void progressBar();
    // One step of the final progress run.
    void progressBarUpdate(float dt);
    void updateProgressBar(int percent);
    void setUpdateInfo(const std::string& text);
    // The guest login: the stored guest id, then the login request.
    void visitorLogin(engine::Ref* sender);
    void onRspPresenceGame(unsigned short id, google::protobuf::Message* message);
    // Everything a login answer tells about the player, into the client manager (and the guest id and
    // the credential into their stores); shared with the settings screen's account switch.
    static void storePresence(Snake::RspPresence& presence);
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);

    int getTickCount() const { return _tickCount; }
    engine::Scale9Sprite* getFill() const { return _fill; }
    engine::Label* getLabel() const { return _label; }

private:
    UI_Start() = default;
    // The last step of the final run: the account login, or the guest login where the platform has none.
    void startLogin();

    int _tickCount = 0;
    engine::Scale9Sprite* _fill = nullptr;
    engine::Label* _label = nullptr;
    engine::Scale9Sprite* _barBackground = nullptr;
    engine::EventListenerCustom* _openListener = nullptr;
};
