/*
 * Plays the launch screens as a chain in which the end of one step starts the next: init() fades
 * the logo, its last action calls warning(), and that picture's last action calls progressBar(),
 * which builds the bar and only then connects. Once the connection is open, progressBarUpdate()
 * counts the final run up to its last tick and starts the login. The login answer comes back
 * through the handler registered in init(), is stored in the SnakeManager singleton and leads to
 * the main menu. The bar, fill and label pointers are set only between progressBar() and that last
 * tick, so code that touches them tests for null first.
 */
#include "UI/UI_Start.h"

#include <vector>

#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "engine/base/Log.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "msg_snakesgame.pb.h"
#include "net/AccountCredential.h"
#include "net/SnakeManager.h"
#include "platform/AccountLogin.h"
#include "update/UpdataLayer.h"

namespace {

constexpr int kOpenListenerPriority = 1;
// The one mail type whose data value is copied in storePresence(); mails of other types get 0
// there.
constexpr int kGoldMail = 1;
const engine::Color3B kLabelColor(0, 191, 255);

// The account login's completion: the text is the player's id at the account provider (possibly empty);
// its code is not needed.
void onAccountLogin(int, const char* result, void*) { SnakeManager::getInstance()->requestPresenceGame(result); }

}  // namespace

// When the layer cannot be created the caller still gets a scene, but an empty one.
engine::Scene* UI_Start::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (UI_Start* layer = UI_Start::create()) scene->addChild(layer);
    return scene;
}

bool UI_Start::init() {
    if (!engine::Layer::init()) return false;
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    // The logo is a child of this white layer, so warning() clears both by removing the one tag.
    auto* white = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255));
    addChild(white, 0, kLogoTag);
    if (engine::Sprite* logo = engine::Sprite::create(kLogoImage)) {
        const engine::Size size = white->getContentSize();
        logo->setPosition(size.width / 2, size.height / 2);
        logo->setOpacity(0);
        white->addChild(logo);
        // One second in and one second out, then warning(). That call removes the white layer
        // together with the logo this sequence runs on, so it has to stay the last action.
        logo->runAction(engine::Sequence::create(engine::FadeIn::create(kFadeSeconds),
                                                 engine::FadeOut::create(kFadeSeconds),
                                                 engine::CallFunc::create([this] { warning(); })));
    } else {
        // Without the picture the screen still moves on after the same time.
        runAction(engine::Sequence::create(engine::DelayTime::create(2 * kFadeSeconds),
                                           engine::CallFunc::create([this] { warning(); })));
    }

    // Every time the lobby connection opens during start-up, a version check.
    _openListener = engine::EventListenerCustom::create(SnakeManager::kOpenEvent, [this](engine::EventCustom*) {
        if (UpdataLayer* updater = UpdataLayer::create()) addChild(updater);
    });
    // A listener with a fixed priority is not tied to a node, so it does not go away with this
    // layer; the pointer is kept so that onExit() can remove it.
    eventDispatcher()->addEventListenerWithFixedPriority(_openListener, kOpenListenerPriority);

    // The handler captures this, so it may stay registered only as long as the screen is shown;
    // onExit() takes it back under the same command number.
    SnakeManager::getInstance()->regMsgHandler(
        kRspPresenceCommand,
        [this](unsigned short id, google::protobuf::Message* message) { onRspPresenceGame(id, message); });
    return true;
}

// Takes back what init() registered outside the scene graph: the message handler and the open
// listener both hold this and would otherwise call into a destroyed screen. Clearing the pointer
// makes a second exit skip the removal.
void UI_Start::onExit() {
    engine::Layer::onExit();
    SnakeManager::getInstance()->unregMsgHandler(kRspPresenceCommand);
    unscheduleUpdate();
    if (_openListener) eventDispatcher()->removeEventListener(_openListener);
    _openListener = nullptr;
}

// Back asks whether to quit instead of leaving at once. The notice is added under a fixed tag, and
// while a child with that tag exists further presses add no second one.
void UI_Start::onKeyReleased(engine::KeyCode keyCode, engine::Event* event) {
    if (keyCode != engine::KeyCode::Back) return;
    if (event) event->stopPropagation();
    if (getChildByTag(kQuitNoticeTag)) return;
    UI_Notice* notice = UI_Notice::create();
    notice->noticeBack();
    addChild(notice, kNoticeZ, kQuitNoticeTag);
}

void UI_Start::warning() {
    removeChildByTag(kLogoTag);
    engine::Sprite* warn = engine::Sprite::create(kWarningImage);
    // Without the picture there is no substitute delay as there is for the logo: the loading
    // screen comes up at once.
    if (!warn) {
        progressBar();
        return;
    }
    warn->setAnchorPoint(engine::Vec2(0, 0));
    warn->setOpacity(0);
    addChild(warn, 0, kWarningTag);
    warn->runAction(engine::Sequence::create(engine::FadeIn::create(kFadeSeconds),
                                             engine::FadeOut::create(kFadeSeconds),
                                             engine::CallFunc::create([this] { progressBar(); })));
}

void UI_Start::progressBar() {
    removeChildByTag(kWarningTag);
    engine::Sprite* background = engine::Sprite::create(kBackgroundImage);
    // The bar and the title are children of the background and placed by its width, so a missing
    // picture is replaced by an empty sprite as large as the window.
    if (!background) {
        engine::log("UI_Start: %s is missing", kBackgroundImage);
        background = engine::Sprite::create();
        background->setContentSize(engine::Director::getInstance()->getWinSize());
    }
    background->setAnchorPoint(engine::Vec2(0, 0));
    addChild(background, 0, kLoadingTag);
    const float width = background->getContentSize().width;

    _barBackground = engine::Scale9Sprite::create(kBarImage);
    // The fill and the label hang on the bar. If the bar's picture is missing all three pointers
    // stay null, and the final run still counts its ticks and reaches the login without showing
    // them.
    if (_barBackground) {
        _barBackground->setContentSize(engine::Size(kBarWidth, kBarHeight));
        _barBackground->setPosition(width * 0.5f, kBarY);
        background->addChild(_barBackground);

        _fill = engine::Scale9Sprite::create(kFillImage);
        if (_fill) {
            // The fill starts with no width and is anchored at its lower left corner, so that
            // later widths make it grow to the right.
            _fill->setContentSize(engine::Size(0, kBarHeight));
            _fill->setAnchorPoint(engine::Vec2(0, 0));
            _fill->setName(kFillName);
            _barBackground->addChild(_fill);
        }
        _label = engine::Label::createWithSystemFont("0%", SnakeManager::getInstance()->getFonts(), kLabelSize);
        _label->setColor(kLabelColor);
        _label->setPosition(_barBackground->getContentSize().width * 0.5f, kLabelY);
        _barBackground->addChild(_label);
    }
    if (engine::Sprite* title = engine::Sprite::create(kTitleImage)) {
        title->setPosition(width * 0.5f, kTitleY);
        title->setScale(kTitleScale);
        background->addChild(title);
    }
    // Connecting comes last, so that the bar and label are already built when the open event adds
    // an updater.
    SnakeManager::getInstance()->connectServer();
}

// The percentage is an integer division, the width a float one. Tick 7 gives 700 / 15 = 46 % and 7
// * 500 / 15.01 = about 233; tick 15 gives 100 % and about 499.7 of the 500 wide bar.
void UI_Start::progressBarUpdate(float) {
    ++_tickCount;
    // Calls beyond the last tick do nothing, so the login below is started only once.
    if (_tickCount > kFinalTicks) return;
    if (_label) _label->setString(std::to_string(_tickCount * 100 / kFinalTicks) + "%");
    if (_fill) _fill->setContentSize(engine::Size(_tickCount * kBarWidth / kFinalFillDivisor, kBarHeight));
    if (_tickCount != kFinalTicks) return;
    // Removing the bar takes its children, the fill and the label, with it. The pointers are
    // cleared so that a later updateProgressBar() or setUpdateInfo() skips them.
    if (_barBackground) _barBackground->removeFromParent();
    _barBackground = nullptr;
    _fill = nullptr;
    _label = nullptr;
    startLogin();
}

void UI_Start::startLogin() {
    char className[kPlatformTextLength] = {0};
    char methodName[kPlatformTextLength] = {0};
    // The buffers are zeroed and their length is passed as one less, 127 of 128, which leaves room
    // for the closing zero byte.
    if (AccountLogin::needLogin3rdAccont(className, kPlatformTextLength - 1, methodName, kPlatformTextLength - 1)) {
        // The completion is a free function without user data: it goes to the manager and not to
        // this object, so it does not depend on this screen still being there.
        AccountLogin::login3rdAccount(className, methodName, onAccountLogin, nullptr);
        return;
    }
    // No account login on this platform (the desktop): the player plays as a guest.
    visitorLogin(nullptr);
}

// The value is not clamped, so callers pass 0 to 100; 40 gives a width of 40 * 500 / 100 = 200.
// Before the bar is built and after the final run the call has no effect.
void UI_Start::updateProgressBar(int percent) {
    if (_fill) _fill->setContentSize(engine::Size(percent * kBarWidth / 100, kBarHeight));
}

void UI_Start::setUpdateInfo(const std::string& text) {
    if (_label) _label->setString(text);
}

// A device with no stored guest id logs in with id 0. The id in the answer is written back by
// storePresence(), so the next start finds it under the same key.
void UI_Start::visitorLogin(engine::Ref*) {
    SnakeManager* manager = SnakeManager::getInstance();
    manager->setUserid(engine::KeyValueStore::getInstance()->getIntegerForKey(kVisitorIdKey, 0));
    manager->requestPresenceGame("");
}

// The message is not const because the friend list inside it is handed on as a mutable message.
void UI_Start::storePresence(Snake::RspPresence& presence) {
    SnakeManager* manager = SnakeManager::getInstance();
    const Snake::Player& player = presence.player();
    manager->setUserid(player.userid());
    manager->setNickname(player.nickname());
    manager->setMoney(player.money());
    manager->setSex(player.sex());
    manager->setPortraitUrl(player.portraiturl());
    manager->setAccountType(player.accounttype());
    // An answer without a password leaves the stored credential as it was.
    if (presence.has_password()) AccountCredential::store(presence.password());
    // Only a guest's id is remembered; an account login leaves the stored guest id alone, so a
    // later guest login still finds it.
    if (player.accounttype() == kGuestAccount)
        engine::KeyValueStore::getInstance()->setIntegerForKey(kVisitorIdKey, player.userid());
    manager->setSkinID(player.curskin());
    manager->setEffect(player.curvision());
    std::vector<myMail> mails;
    for (const Snake::Mail& mail : presence.mail().mail()) {
        myMail copy;
        copy.mailid = mail.mailid();
        copy.mailtype = mail.mailtype();
        copy.mailtitle = mail.mailtitle();
        copy.mailvalue = mail.mailvalue();
        copy.mailstatus = mail.mailstatus();
        copy.data = mail.mailtype() == kGoldMail && mail.has_data() ? mail.data() : 0.f;
        mails.push_back(copy);
    }
    manager->setMyMail(mails);
    // The list goes through the manager's own handler under the friend list command, as if it had
    // arrived as a separate message.
    if (presence.has_frid()) manager->onFriendList(SnakeManager::CmdRspFridList, presence.mutable_frid());
}

void UI_Start::onRspPresenceGame(unsigned short, google::protobuf::Message* message) {
    // A null message or one of another type gives null here and is dropped, leaving the screen
    // waiting.
    auto* presence = dynamic_cast<Snake::RspPresence*>(message);
    if (!presence) return;
    // The player's data is stored before the menu is created, so the menu can already read it from
    // the manager while it is being built.
    storePresence(*presence);
    engine::Scene* menu = UI_MainMenu::createScene();
    menu->setTag(UI_MainMenu::kMenuSceneTag);
    engine::Director::getInstance()->replaceScene(menu);
}
