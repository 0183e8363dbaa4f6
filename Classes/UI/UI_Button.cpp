/*
 * Builds the lobby's controls and opens the screen behind each button. Profile, rank, shop and
 * share take two steps: the button shows a wait notice and sends a request, and the handler
 * registered in onEnter opens the screen when the answer arrives. Mail, friends, rules and
 * settings open at once. The name, money, avatar and badges are nodes made by buttonInit, and the
 * setters update them in place, skipping a node that is null.
 */
#include "UI/UI_Button.h"

#include <cstdio>

#include "UI/LobbyWidgets.h"
#include "UI/UI_Head.h"
#include "UI/UI_Mail.h"
#include "UI/UI_Share.h"
#include "UI/UI_friend.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Rank.h"
#include "UI/UI_Rule.h"
#include "UI/UI_Setting.h"
#include "UI/UI_Shop.h"
#include "net/SnakeManager.h"
#include "platform/HttpGetImg.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpRequest.h"
#include "engine/io/HttpResponse.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "msg_snakesgame.pb.h"

using engine::Vec2;

namespace {

constexpr float kTextSize = 26.f;
const engine::Color3B kTextColor(4, 166, 0);
constexpr float kAvatarScale = 1.3f;

constexpr float kTopRowBelowTop = 70.f;
constexpr float kAvatarX = 80.f;
constexpr float kNickNameX = 130.f;
constexpr float kGoldBoxX = 430.f;
constexpr float kCoinGap = 10.f;
constexpr float kMailFromRight = 200.f;
constexpr float kFriendFromRight = 300.f;
constexpr float kFriendBelowTop = 75.f;
constexpr float kSettingFromRight = 110.f;
constexpr float kSettingBelowTop = 72.f;
constexpr float kShareFromRight = 400.f;
constexpr float kShareBelowTop = 72.f;
constexpr float kBottomRowBelowMiddle = 250.f;
// The badge's centre from the button's top-right corner.
constexpr float kBadgeInsetX = 5.f;
constexpr float kBadgeInsetY = 15.f;

constexpr const char* kAvatarFrame = "main/headbg.png";
constexpr const char* kGoldBox = "main/moneyground.png";
constexpr const char* kCoin = "main/money.png";
constexpr const char* kBadge = "mail/notice.png";

engine::Sprite* badgeOn(engine::Node* button) {
    engine::Sprite* badge = engine::Sprite::create(kBadge);
    // An empty sprite stands in for a missing picture, so callers get a badge they can show and
    // hide without a null test.
    if (!badge) badge = engine::Sprite::create();
    const engine::Size size = button->getContentSize();
    // On a button 80 x 80 the badge's centre lands at (75, 65). As a child of the button it moves
    // along with it.
    badge->setPosition(size.width - kBadgeInsetX, size.height - kBadgeInsetY);
    // Hidden until showNotice turns it on.
    badge->setVisible(false);
    button->addChild(badge, 2);
    return badge;
}

}  // namespace

// Meant to run once per layer, since another call would add a second set of controls on top of the
// first.
void UI_Button::buttonInit() {
    _initUpButton();
    _initRightButton();
    _initDownButton();
    _setting = nullptr;
}

void UI_Button::_initUpButton() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float y = visible.height - kTopRowBelowTop;

    if (engine::Sprite* frame = engine::Sprite::create(kAvatarFrame)) {
        frame->setPosition(kAvatarX, y);
        addChild(frame);
    }
    // The mask picture serves as a first face until setHeadImg or setOrignalHeadImg puts a real
    // one in its place.
    _headButton = LobbyWidgets::imageButton(HttpGetImg::kMaskImage, [this](engine::Ref* s) { headButton(s); });
    _headButton->setPosition(kAvatarX, y);

    _nickName = LobbyWidgets::label(SnakeManager::getInstance()->getNickName(), kTextSize, kTextColor);
    // Anchored at its left edge, so a longer name grows to the right, away from the avatar.
    _nickName->setAnchorPoint(Vec2(0.f, 0.5f));
    _nickName->setPosition(kNickNameX, y);
    addChild(_nickName, 1);

    engine::Node* box = engine::Sprite::create(kGoldBox);
    // The coin and the amount are children of this box, so an empty node takes its place when the
    // picture is missing.
    if (!box) box = engine::Node::create();
    box->setPosition(kGoldBoxX, y);
    addChild(box);
    const engine::Size boxSize = box->getContentSize();
    float coinWidth = 0.f;
    if (engine::Sprite* coin = engine::Sprite::create(kCoin)) {
        coinWidth = coin->getContentSize().width;
        coin->setPosition(coinWidth / 2, boxSize.height / 2);
        box->addChild(coin);
    }
    _money = LobbyWidgets::label(std::to_string(SnakeManager::getInstance()->getMoney()), kTextSize, kTextColor);
    _money->setAnchorPoint(Vec2(0.f, 0.5f));
    // With a coin 40 wide, the coin is centred at 20 and the amount starts at 50; without the coin
    // picture the amount starts at 10.
    _money->setPosition(coinWidth + kCoinGap, boxSize.height / 2);
    box->addChild(_money, 1);

    engine::Menu* menu = engine::Menu::create(_headButton);
    menu->setPosition(Vec2());
    addChild(menu, 1);
}

void UI_Button::_initRightButton() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Positions are measured back from the right edge. At a width of 1280 the share button is at
    // 880, friends at 980, mail at 1080 and settings at 1170.
    const float w = visible.width;
    const float h = visible.height;

    _mailItem = LobbyWidgets::imageButton("main/mail.png", [this](engine::Ref* s) { mailButton(s); });
    _mailItem->setPosition(w - kMailFromRight, h - kTopRowBelowTop);
    _mailBadge = badgeOn(_mailItem);
    _friendItem = LobbyWidgets::imageButton("friend/friend.png", [this](engine::Ref* s) { friendBt(s); });
    _friendItem->setPosition(w - kFriendFromRight, h - kFriendBelowTop);
    _friendBadge = badgeOn(_friendItem);
    _shareItem = LobbyWidgets::imageButton("main/share.png", [this](engine::Ref* s) { shareButton(s); });
    _shareItem->setPosition(w - kShareFromRight, h - kShareBelowTop);

    _settingItem = LobbyWidgets::imageButton("main/setting.png", [this](engine::Ref* sender) { settingButton(sender); });
    _settingItem->setPosition(w - kSettingFromRight, h - kSettingBelowTop);

    engine::Menu* menu = engine::Menu::create(_shareItem, _friendItem, _mailItem, _settingItem);
    menu->setPosition(Vec2());
    addChild(menu, 1);
}

void UI_Button::_initDownButton() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    // Measured from the middle of the screen: at a height of 720 the row lies at 360 - 250 = 110.
    // The buttons stand at the quarters of the width, so 320, 640 and 960 when it is 1280.
    const float y = visible.height / 2 - kBottomRowBelowMiddle;

    _ruleItem = LobbyWidgets::imageButton("main/rule.png", [this](engine::Ref* sender) { ruleButton(sender); });
    _ruleItem->setPosition(w / 4, y);
    _rankItem = LobbyWidgets::imageButton("main/rank.png", [this](engine::Ref* s) { rankButton(s); });
    _rankItem->setPosition(w / 2, y);
    _shopItem = LobbyWidgets::imageButton("main/shop.png", [this](engine::Ref* s) { shopButton(s); });
    _shopItem->setPosition(3 * w / 4, y);

    engine::Menu* menu = engine::Menu::create(_ruleItem, _rankItem, _shopItem);
    menu->setPosition(Vec2());
    addChild(menu, 1);
}

void UI_Button::setNickName(const std::string& name) {
    if (_nickName) _nickName->setString(name);
}

void UI_Button::setMoney(int money) {
    if (_money) _money->setString(std::to_string(money));
}

// A type that is neither kFriendBadge nor kMailBadge changes nothing.
void UI_Button::showNotice(int type, bool visible) {
    if (type == kFriendBadge && _friendBadge) _friendBadge->setVisible(visible);
    if (type == kMailBadge && _mailBadge) _mailBadge->setVisible(visible);
}

engine::Sprite* UI_Button::maskedSprite(engine::Sprite* avatar) { return HttpGetImg::maskedSprite(avatar, false); }

// Takes two separate nodes, because a node can have just one parent and the pressed one is dimmed.
// If either is null the button keeps both of its old faces, so a picture that failed to load
// cannot leave it half changed.
void UI_Button::setHeadFaces(engine::Node* normal, engine::Node* pressed) {
    if (!_headButton || !normal || !pressed) return;
    pressed->setOpacity(LobbyWidgets::kPressedOpacity);
    _headButton->setNormalImage(normal);
    _headButton->setSelectedImage(pressed);
    // Keeps the button's size in step with its new face, which may differ from the old one.
    _headButton->setContentSize(normal->getContentSize());
}

void UI_Button::setHeadImg(engine::Sprite* avatar) {
    if (!avatar || !_headButton) return;
    // Fitted to the frame's width first, so that a picture of any size fills the round cut, then enlarged so
    // that the frame's own edge never shows around it.
    float fit = 1.f;
    if (engine::Sprite* frame = engine::Sprite::create(HttpGetImg::kMaskImage)) {
        const float width = avatar->getContentSize().width;
        // The test avoids a division by zero for a picture without width; the factor then stays 1.
        if (width > 0) fit = frame->getContentSize().width / width;
    }
    // For a frame 100 wide and an avatar 200 wide, fit is 0.5 and the scale 0.65, so the avatar is
    // drawn 130 wide. The one factor applies to both axes, which keeps its proportions.
    avatar->setScale(kAvatarScale * fit);
    setHeadFaces(maskedSprite(avatar), maskedSprite(avatar));
}

void UI_Button::setOrignalHeadImg() {
    if (!_headButton) return;
    // Skin 3 gives "account/3.png". When there is no such picture, setHeadFaces gets null and
    // leaves the present avatar alone.
    const std::string file = "account/" + std::to_string(SnakeManager::getInstance()->getSkinID()) + ".png";
    setHeadFaces(engine::Sprite::create(file), engine::Sprite::create(file));
}

void UI_Button::onHttpRequestRptImg(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    engine::HttpRequest* request = response->getHttpRequest();
    if (request && !request->getTag().empty()) engine::log("%s completed", request->getTag().c_str());
    // A failed download is logged and the current avatar stays.
    if (!response->isSucceed()) {
        engine::log("response failed");
        engine::log("error buffer: %s", response->getErrorBuffer());
        return;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The file name is fixed, so a new download overwrites the last one instead of adding another
    // file.
    const std::string path = files->getWritablePath() + kAvatarFile;
    const std::vector<char>* body = response->getResponseData();
    // Returning here leaves the texture cache and the avatar untouched when the file could not be
    // written.
    if (!files->writeDataToFile(body->data(), body->size(), path)) {
        engine::log("cannot write %s", path.c_str());
        return;
    }
    // The file was replaced: a picture cached under its name is out of date.
    engine::TextureCache::getInstance().removeTextureForKey(path);
    // A body that is not a picture leaves the avatar as it was.
    setHeadImg(engine::Sprite::create(path));
}

void UI_Button::settingButton(engine::Ref*) {
    _setting = UI_Setting::create();
    if (_setting) addChild(_setting, kSettingZ);
}

void UI_Button::ruleButton(engine::Ref*) {
    engine::Scene* scene = UI_Rule::createScene();
    scene->setTag(kRuleSceneTag);
    engine::Director::getInstance()->pushScene(scene);
}

// Registers on every entry, not once in buttonInit, because onExit drops the handlers whenever the
// layer leaves the stage, for instance under a pushed scene.
void UI_Button::onEnter() {
    engine::Layer::onEnter();
    SnakeManager* manager = SnakeManager::getInstance();
    manager->regMsgHandler(kRankAnswerId, [this](unsigned short id, google::protobuf::Message* m) { onRspRank(id, m); });
    manager->regMsgHandler(kUserDataAnswerId,
                           [this](unsigned short id, google::protobuf::Message* m) { onRspUserData(id, m); });
    manager->regMsgHandler(kPlayerAnswerId,
                           [this](unsigned short id, google::protobuf::Message* m) { onRspPlayerData(id, m); });
    manager->regMsgHandler(kShareAnswerId,
                           [this](unsigned short id, google::protobuf::Message* m) { onRspShareAward(id, m); });
}

void UI_Button::onExit() {
    SnakeManager* manager = SnakeManager::getInstance();
    // This list has to match the registrations in onEnter: the handlers captured `this`, and one
    // left behind could be called after the layer is gone.
    for (unsigned short id : {kRankAnswerId, kUserDataAnswerId, kPlayerAnswerId, kShareAnswerId})
        manager->unregMsgHandler(id);
    engine::Layer::onExit();
}

void UI_Button::showWait() {
    // Removing the old notice first leaves a single one however often the buttons are tapped.
    removeChildByTag(kWaitTag);
    UI_Notice* wait = UI_Notice::create();
    wait->noticeInit(UI_Notice::kPlainText, "connecting...");
    wait->setNoticeString(LobbyWidgets::text(kWaitText));
    addChild(wait, kWaitZ, kWaitTag);
}

// The answer arrives under kUserDataAnswerId, and onRspUserData then opens the profile.
void UI_Button::headButton(engine::Ref*) {
    showWait();
    SnakeManager::getInstance()->requestUserData();
}

void UI_Button::rankButton(engine::Ref*) {
    showWait();
    SnakeManager::getInstance()->requestRank(kRankCount);
}

// The shop screen is built from the player's record, so this asks for it with kPlayerRecordOnly;
// onRspPlayerData opens the shop when the record comes.
void UI_Button::shopButton(engine::Ref*) {
    showWait();
    SnakeManager::getInstance()->regReqBuyArticle(kPlayerRecordOnly);
}

// Mail needs no answer from the server first, so no wait notice is shown.
void UI_Button::mailButton(engine::Ref*) { pushScreen(UI_Mail::createScene(this), UI_Mail::kSceneTag); }

void UI_Button::friendBt(engine::Ref*) { engine::Director::getInstance()->pushScene(UI_friend::createScene()); }

void UI_Button::shareButton(engine::Ref*) {
    showWait();
    SnakeManager::getInstance()->regReqShareAward();
}

void UI_Button::pushScreen(engine::Scene* scene, int tag) {
    // The notice is a child of this layer, not of the new scene; left in place, it would still be
    // there when the player comes back. `scene` must not be null.
    removeChildByTag(kWaitTag);
    scene->setTag(tag);
    engine::Director::getInstance()->pushScene(scene);
}

void UI_Button::onRspRank(unsigned short, google::protobuf::Message* message) {
    // The cast gives null for a null message or one of another type; then no screen opens and the
    // wait notice stays up. The profile and shop handlers work the same way.
    auto* answer = dynamic_cast<Snake::RespRank*>(message);
    if (answer) pushScreen(UI_Rank::createScene(answer), UI_Rank::kSceneTag);
}

void UI_Button::onRspUserData(unsigned short, google::protobuf::Message* message) {
    auto* answer = dynamic_cast<Snake::RespUserData*>(message);
    if (answer) pushScreen(UI_Head::createScene(answer, this), UI_Head::kSceneTag);
}

void UI_Button::onRspShareAward(unsigned short, google::protobuf::Message* message) {
    auto* answer = dynamic_cast<Snake::RspShareAward*>(message);
    if (!answer) return;
    // The share panel is a child of this layer and not a pushed scene, so pushScreen is not
    // involved and the wait notice has to be removed here. That happens even when the panel cannot
    // be created.
    removeChildByTag(kWaitTag);
    if (UI_Share* panel = UI_Share::create(answer)) addChild(panel, kShareZ);
}

void UI_Button::onRspPlayerData(unsigned short, google::protobuf::Message* message) {
    auto* answer = dynamic_cast<Snake::Player*>(message);
    if (answer) pushScreen(UI_Shop::createScene(answer, this), UI_Shop::kSceneTag);
}
