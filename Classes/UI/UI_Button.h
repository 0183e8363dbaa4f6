// The button bar over the main menu: the player's avatar, nickname and gold along the top, the mail,
// friends and settings buttons at the top right, and the rules, rank and shop buttons along the bottom.
// The avatar, the rank and the shop buttons ask the server first and open their screen (profile, rank board,
// shop) on its answer, with a wait notice up meanwhile that keeps every other button from being pressed.
// The mail and friends buttons push their screens at once; the share button asks the server for the share
// totals first and opens the share panel over the bar on the answer.
#pragma once

#include <string>

#include "engine/scene/Layer.h"

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

namespace engine {
class HttpClient;
class HttpResponse;
class Label;
class MenuItemSprite;
class Node;
class Ref;
class Scene;
class Sprite;
}  // namespace engine

class UI_Setting;

class UI_Button : public engine::Layer {
public:
    // Types of showNotice.
    static constexpr int kFriendBadge = 1;
    static constexpr int kMailBadge = 2;
    // The request tag of the player's picture download.
    static constexpr int kAvatarRequestTag = 100;
    static constexpr const char* kAvatarFile = "wechatHeadImg.jpg";
    static constexpr int kSettingZ = 2;
    static constexpr int kRuleSceneTag = 201;
    // The wait notice while a screen's data is asked for.
    static constexpr int kWaitTag = 400;
    static constexpr int kWaitZ = 1;
    static constexpr int kWaitText = 94;
    static constexpr int kRankCount = 50;
    // Article id -1 asks only for the player record.
    static constexpr int kPlayerRecordOnly = -1;
    static constexpr int kRankAnswerId = 16;
    static constexpr int kUserDataAnswerId = 18;
    static constexpr int kPlayerAnswerId = 23;
    static constexpr int kShareAnswerId = 44;
    static constexpr int kShareZ = 2;

    ENGINE_CREATE_FUNC(UI_Button)
    void buttonInit();
    void onEnter() override;
    void onExit() override;

    void setNickName(const std::string& name);
    void setMoney(int money);
    // Type kFriendBadge or kMailBadge, shown or hidden; other types are ignored.
    void showNotice(int type, bool visible);

    // The downloaded (or cached) picture becomes the avatar, cut round.
    void setHeadImg(engine::Sprite* avatar);
    // The worn skin's picture as the avatar.
    void setOrignalHeadImg();
    engine::Sprite* maskedSprite(engine::Sprite* avatar);
    void onHttpRequestRptImg(engine::HttpClient* client, engine::HttpResponse* response);

    void settingButton(engine::Ref* sender);
    void ruleButton(engine::Ref* sender);
    void headButton(engine::Ref* sender);
    void rankButton(engine::Ref* sender);
    void shopButton(engine::Ref* sender);
    void mailButton(engine::Ref* sender);
    void friendBt(engine::Ref* sender);
    void shareButton(engine::Ref* sender);

    // The answers that open the screens; any other message type is ignored.
    void onRspRank(unsigned short id, google::protobuf::Message* message);
    void onRspUserData(unsigned short id, google::protobuf::Message* message);
    void onRspPlayerData(unsigned short id, google::protobuf::Message* message);
    void onRspShareAward(unsigned short id, google::protobuf::Message* message);

    // For tests and the host.
    engine::Label* getNickNameLabel() const { return _nickName; }
    engine::Label* getMoneyLabel() const { return _money; }
    engine::MenuItemSprite* getHeadButton() const { return _headButton; }
    engine::Sprite* getMailBadge() const { return _mailBadge; }
    engine::Sprite* getFriendBadge() const { return _friendBadge; }
    engine::MenuItemSprite* getSettingItem() const { return _settingItem; }
    engine::MenuItemSprite* getRuleItem() const { return _ruleItem; }
    engine::MenuItemSprite* getRankItem() const { return _rankItem; }
    engine::MenuItemSprite* getShopItem() const { return _shopItem; }
    engine::MenuItemSprite* getMailItem() const { return _mailItem; }
    engine::MenuItemSprite* getFriendItem() const { return _friendItem; }
    engine::MenuItemSprite* getShareItem() const { return _shareItem; }
    UI_Setting* getSettingLayer() const { return _setting; }

private:
    UI_Button() = default;
    void _initUpButton();
    void _initRightButton();
    void _initDownButton();
    // The avatar's two faces from one picture: normal, and pressed at half opacity.
    void setHeadFaces(engine::Node* normal, engine::Node* pressed);
    void showWait();
    // Takes the wait notice down; the pushed screen gets this scene tag.
    void pushScreen(engine::Scene* scene, int tag);

    engine::Label* _nickName = nullptr;
    engine::Label* _money = nullptr;
    engine::MenuItemSprite* _headButton = nullptr;
    engine::Sprite* _mailBadge = nullptr;
    engine::Sprite* _friendBadge = nullptr;
    UI_Setting* _setting = nullptr;
    engine::MenuItemSprite* _settingItem = nullptr;
    engine::MenuItemSprite* _ruleItem = nullptr;
    engine::MenuItemSprite* _rankItem = nullptr;
    engine::MenuItemSprite* _shopItem = nullptr;
    engine::MenuItemSprite* _mailItem = nullptr;
    engine::MenuItemSprite* _friendItem = nullptr;
    engine::MenuItemSprite* _shareItem = nullptr;
};
