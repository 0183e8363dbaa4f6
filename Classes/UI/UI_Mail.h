// The mail screen: the player's mails in a list, newest first, each opened in a reading popup where its
// gold is collected or the mail deleted; two bulk buttons delete every read mail and collect all gold.
// Every change goes to the server as a mail status request, and is applied here only when the server
// confirms it (the one exception: opening a mail that is not an unread gold mail marks it read at once).
//
// Changes may follow each other faster than the server answers (opening two mails in a row). Each is sent
// at once and queued in `pending`; the lobby connection delivers answers in the order of the requests, so
// each answer confirms the oldest change still waiting. A lost lobby connection takes the answers of what
// it carried with it, so the queue is emptied when the connection closes.
#pragma once

#include <deque>
#include <vector>

#include "engine/event/KeyCode.h"
#include "engine/scene/Layer.h"
#include "engine/widget/TableViewDataSource.h"
#include "engine/widget/TableViewDelegate.h"

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

namespace engine {
class Event;
class EventListenerCustom;
class MenuItemSprite;
class Node;
class Ref;
class Scene;
class TableView;
}  // namespace engine

class UI_Button;
class UI_ReadMail;
struct myMail;

class UI_Mail : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int kSceneTag = 102;
    static constexpr int kPopupTag = 999;
    static constexpr int kPopupZ = 10;
    static constexpr int kEmptyTag = -10;
    static constexpr int kGoldNoticeZ = 20;
    static constexpr int kAlterUserDataId = 20;
    static constexpr float kRefreshPeriod = 4.0f;
    static constexpr float kTextWidth = 350.f;
    // Mail statuses.
    static constexpr int Mail_UnRead = 0;
    static constexpr int Mail_Readed = 1;
    static constexpr int Mail_Got = 2;
    static constexpr int Mail_Delete = 3;
    static constexpr int kGoldMail = 1;

    static engine::Scene* createScene(UI_Button* buttonBar);
    ENGINE_CREATE_FUNC(UI_Mail)
    bool mailInit(UI_Button* buttonBar);
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Sends the changes (copies carrying the new status) and queues them until the server answers.
    void changeMail(const std::vector<myMail>& list);
    void reloadMail();
    void mailEmpty();
    void mailStatus(int row);
    void deleteMail(engine::Ref* sender);
    void totalMail(engine::Ref* sender);
    void mailClose(engine::Ref* sender);
    void onRspAlterUserData(unsigned short id, google::protobuf::Message* message);
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

    // For tests and the host.
    const std::vector<myMail*>& getItems() const { return items; }
    const std::deque<std::vector<myMail>>& getPending() const { return pending; }
    float getRefreshTimer() const { return refreshTimer; }
    engine::TableView* getTable() const { return tableView; }
    engine::Node* getPanel() const { return panel; }
    // The open reading popup, or null.
    UI_ReadMail* getReadMail() const;
    engine::MenuItemSprite* getDeleteButton() const { return deleteButton; }
    engine::MenuItemSprite* getCollectButton() const { return collectButton; }

private:
    UI_Mail() = default;
    void setButton();
    // Credits a confirmed mail's gold to the player, once.
    void addGold(float gold);

    std::vector<myMail*> items;
    std::deque<std::vector<myMail>> pending;
    float refreshTimer = 0.f;
    engine::Node* panel = nullptr;
    engine::TableView* tableView = nullptr;
    engine::MenuItemSprite* deleteButton = nullptr;
    engine::MenuItemSprite* collectButton = nullptr;
    UI_Button* buttonBar = nullptr;  // not owned: the bar lives under the mail screen's scene
    engine::EventListenerCustom* closeListener = nullptr;
};
