// The share panel over the lobby: the gold sharing has earned in total and today, the player's share link
// in a strip that scrolls sideways, and the invitation text that carries the add-friend link. The copy
// button puts the invitation on the system clipboard. The panel also hears the one-gold share reward.
#pragma once

#include <string>

#include "engine/scene/Layer.h"
#include "engine/widget/TableViewDataSource.h"
#include "engine/widget/TableViewDelegate.h"

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class MenuItemSprite;
class Node;
class Ref;
class TableView;
}  // namespace engine

namespace Snake {
class RspShareAward;
}

class UI_Share : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int kAlterUserDataId = 20;
    static constexpr int kAddCoinId = 47;
    static constexpr int kRewardCoins = 1;
    // Path and query of the share page; the own user id in decimal follows.
    static constexpr const char* kSharePath = "/dizad?appid=6701&uid=";
    static constexpr const char* kDefaultSharePage = "http://127.0.0.1:21080";

    // The scheme, host and port of the share page ("http://host:port", no trailing "/"): a process-wide
    // setting, so that the host sets it before any panel exists.
    static void setSharePage(const std::string& schemeHostPort);
    static const std::string& getSharePage();
    // The page of the logged-in player.
    static std::string shareLinkFor(int userId);
    // The invitation text for a share link and the friend code it carries (UI_friend::addFriendPayload).
    static std::string invitationText(const std::string& shareLink, const std::string& friendPayload);

    ENGINE_CREATE_FUNC(UI_Share)
    bool init(const Snake::RspShareAward* resp);
    // The reward's answers reach the panel while it is on screen, in place of any other handler of them.
    void onEnter() override;
    void onExit() override;

    void setButton();
    void setLabel();
    void settingClose(engine::Ref* sender);
    // Copies the invitation text to the system clipboard.
    void copyLink(engine::Ref* sender);
    void reqAddOneCoin();
    void rspAddOneCoin(unsigned short id, google::protobuf::Message* message);

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView*) override { return 1; }
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

    // For tests and the host.
    int getTotalGold() const { return totalgold; }
    int getTodayGold() const { return todaygold; }
    const std::string& getShareLink() const { return shareLink; }
    const std::string& getInviteText() const { return inviteText; }
    engine::Node* getPanel() const { return panel; }
    engine::Label* getTotalLabel() const { return totalLabel; }
    engine::Label* getTodayLabel() const { return todayLabel; }
    engine::Label* getLinkLabel() const { return linkLabel; }
    engine::TableView* getLinkTable() const { return linkTable; }
    engine::MenuItemSprite* getCloseButton() const { return closeButton; }
    engine::MenuItemSprite* getCopyButton() const { return copyButton; }
    engine::MenuItemSprite* getShareButton() const { return shareButton; }

private:
    UI_Share() = default;
    // A "share/text.png" box of `size` with `value` at its centre, centred at `at` on the panel.
    engine::Label* amountBox(const engine::Vec2& at, const engine::Size& size, int value);

    int totalgold = 0;
    int todaygold = 0;
    std::string shareLink;
    std::string inviteText;
    engine::Node* panel = nullptr;
    engine::Node* topBar = nullptr;
    engine::Label* linkLabel = nullptr;
    engine::Label* totalLabel = nullptr;
    engine::Label* todayLabel = nullptr;
    engine::TableView* linkTable = nullptr;
    engine::MenuItemSprite* closeButton = nullptr;
    engine::MenuItemSprite* copyButton = nullptr;
    engine::MenuItemSprite* shareButton = nullptr;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
};
