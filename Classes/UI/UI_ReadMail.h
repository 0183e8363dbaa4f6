// The reading popup of the mail screen. An unread gold mail shows its gold and the collect button (and no
// way out but collecting); every other mail shows its title and body, scrollable, with delete and close.
#pragma once

#include <string>

#include "engine/scene/Layer.h"
#include "engine/widget/TableViewDataSource.h"
#include "engine/widget/TableViewDelegate.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class MenuItemSprite;
class Node;
class Ref;
class TableView;
}  // namespace engine

class UI_Mail;
struct myMail;

class UI_ReadMail : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int kFirstTableTag = 50;
    // Bytes of body text taken to fill one line of the body box.
    static constexpr int kBytesPerLine = 57;
    static constexpr float kLineHeight = 32.f;

    ENGINE_CREATE_FUNC(UI_ReadMail)
    bool readMailInit(myMail* mail, UI_Mail* mailScreen);
    void onExit() override;
    // Empties the popup and builds it for the mail: the gold view or the text view.
    void setMailLayer(myMail* mail);
    // The gold view: an unread gold mail that still carries gold.
    static bool showsGold(const myMail& mail);

    void getMoneyButton(engine::Ref* sender);
    void textReadMail(engine::Ref* sender);
    void closeReadMail(engine::Ref* sender);

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

    // For tests and the host.
    myMail* getMail() const { return mail; }
    bool isGoldView() const { return goldView; }
    engine::Node* getPanel() const { return panel; }
    engine::Label* getTitleLabel() const { return titleLabel; }
    engine::Label* getBodyLabel() const { return bodyLabel; }
    engine::TableView* getTitleTable() const { return titleTable; }
    engine::TableView* getBodyTable() const { return bodyTable; }
    engine::MenuItemSprite* getMainButton() const { return mainButton; }
    engine::MenuItemSprite* getCloseButton() const { return closeButton; }

private:
    UI_ReadMail() = default;
    void buildGoldView();
    void buildTextView();
    // The table's tag, given in the order in which the tables first ask for a row.
    int tagOf(engine::TableView* table);

    myMail* mail = nullptr;
    UI_Mail* mailScreen = nullptr;  // not owned: the popup is the mail screen's child
    bool goldView = false;
    engine::Node* panel = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::Label* bodyLabel = nullptr;
    engine::Node* titleBox = nullptr;
    engine::Node* bodyBox = nullptr;
    engine::TableView* titleTable = nullptr;
    engine::TableView* bodyTable = nullptr;
    engine::MenuItemSprite* mainButton = nullptr;
    engine::MenuItemSprite* closeButton = nullptr;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    int tagCounter = kFirstTableTag;
};
