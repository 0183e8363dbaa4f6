/*
 * Shows one mail in a popup and passes the player's decision on to the mail screen. readMailInit
 * stores the screen and calls setMailLayer, which empties the popup and builds either the gold
 * view or the text view. In the text view two tables with one row each do the scrolling, and this
 * class is their data source: the labels are made first, and the tables then take them into their
 * cells. The collect and delete buttons send a changed copy of the mail to changeMail, while close
 * only removes the popup.
 */
#include "UI/UI_ReadMail.h"

#include "UI/LobbyWidgets.h"
#include "UI/UI_Mail.h"
#include "UI/UI_Rank.h"
#include "net/SnakeManager.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/TableView.h"
#include "engine/widget/TableViewCell.h"

using engine::Vec2;

namespace {

// The amount on the gold plate, in the coins' own amber.
const engine::Color3B kGoldText(214, 130, 30);
const engine::Size kPanelSize(679.f, 383.f);
const engine::Size kBarSize(679.f, 46.f);
constexpr float kFont = 26.f;
constexpr float kHeadingX = 10.f;
constexpr int kHeadingText = 115;
constexpr int kGiftHeadingText = 119;
constexpr int kGoldUnitText = 120;
constexpr int kCollectText = 111;
constexpr int kTitleCaptionText = 116;
constexpr int kBodyCaptionText = 117;
constexpr int kDeleteText = 118;
// The amount ends and the unit begins at this distance left of the plate's centre.
constexpr float kAmountLeftOfCentre = 13.f;
constexpr float kAmountY = 30.f;
constexpr float kButtonY = 47.f;
const Vec2 kTitleCaptionAt(75.f, 290.f);
const Vec2 kBodyCaptionAt(75.f, 240.f);
const engine::Size kTitleBoxSize(236.f, 40.f);
const Vec2 kTitleBoxAt(125.f, 290.f);
const engine::Size kBodyBoxSize(519.f, 161.f);
const Vec2 kBodyBoxAt(125.f, 255.f);
constexpr float kTitleRowExtra = 10.f;
constexpr float kTitleX = 10.f;
constexpr float kBodyMargin = 15.f;
constexpr float kBodyRowExtra = 10.f;
constexpr float kBodyX = 10.f;
constexpr float kBodyFromRowTop = 8.f;

}  // namespace

// All three conditions must hold. A gold mail whose status is no longer unread, or whose amount is
// 0, therefore opens in the text view.
bool UI_ReadMail::showsGold(const myMail& mail) {
    return mail.data > 0 && mail.mailtype == UI_Mail::kGoldMail && mail.mailstatus == UI_Mail::Mail_UnRead;
}

// The mail is kept as a pointer and read again when a button is pressed, so it must outlive its
// display here. With a null mail the popup stays empty but still swallows touches.
bool UI_ReadMail::readMailInit(myMail* shown, UI_Mail* screen) {
    mailScreen = screen;
    touchListener = LobbyWidgets::swallowTouches(this);
    setMailLayer(shown);
    return true;
}

// Ends the swallowing of touches when the popup leaves the screen, and forgets the listener so
// that the pointer does not outlast it.
void UI_ReadMail::onExit() {
    eventDispatcher()->removeEventListener(touchListener);
    touchListener = nullptr;
    engine::Layer::onExit();
}

void UI_ReadMail::setMailLayer(myMail* shown) {
    removeAllChildrenWithCleanup(true);
    mail = shown;
    // These nodes were children of the popup and went with the removal above. The pointers are
    // cleared before the rebuild because the table callbacks and the getters use them, and
    // closeButton stays null in the gold view.
    titleLabel = bodyLabel = nullptr;
    titleBox = bodyBox = nullptr;
    titleTable = bodyTable = nullptr;
    mainButton = closeButton = nullptr;
    tagCounter = kFirstTableTag;
    if (!mail) return;

    addChild(LobbyWidgets::dimLayer());
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    panel = LobbyWidgets::nineSlice("share/bounced/white_bg.png", LobbyWidgets::kPanelInsets, kPanelSize);
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    addChild(panel, 1);
    engine::Node* bar = LobbyWidgets::nineSlice("share/bounced/top_bg.png", LobbyWidgets::kPanelInsets, kBarSize);
    // Hangs from the panel's upper left corner, covering the heights from 337 to 383.
    bar->setAnchorPoint(Vec2(0.f, 1.f));
    bar->setPosition(0.f, kPanelSize.height);
    panel->addChild(bar, 1);
    goldView = showsGold(*mail);
    engine::Label* heading = LobbyWidgets::label(LobbyWidgets::text(goldView ? kGiftHeadingText : kHeadingText), kFont,
                                                 engine::Color3B::WHITE);
    heading->setAnchorPoint(Vec2(0.f, 0.5f));
    heading->setPosition(kHeadingX, kBarSize.height / 2 - 1);
    bar->addChild(heading, 1);
    if (goldView) buildGoldView();
    else buildTextView();
}

void UI_ReadMail::buildGoldView() {
    // Without the picture the plate and the amount are left out, but the collect button below is
    // still built, so the gold can be collected.
    if (engine::Sprite* money = engine::Sprite::create("mail/money.png")) {
        money->setPosition(kPanelSize.width / 2, kPanelSize.height / 2);
        panel->addChild(money, 1);
        const float centre = money->getContentSize().width / 2;
        engine::Label* amount = LobbyWidgets::label(UI_Rank::floatText(mail->data), kFont, kGoldText);
        // The amount is anchored at its right edge and the unit at its left edge, both at the same
        // x. They meet there however many digits the amount has.
        amount->setAnchorPoint(Vec2(1.f, 0.5f));
        amount->setPosition(centre - kAmountLeftOfCentre, kAmountY);
        money->addChild(amount, 1);
        engine::Label* unit = LobbyWidgets::label(LobbyWidgets::text(kGoldUnitText), kFont, kGoldText);
        unit->setAnchorPoint(Vec2(0.f, 0.5f));
        unit->setPosition(centre - kAmountLeftOfCentre, kAmountY);
        money->addChild(unit, 1);
    }
    mainButton = LobbyWidgets::captionButton("share/button/green_btn.png", LobbyWidgets::text(kCollectText), kFont,
                                             [this](engine::Ref* s) { getMoneyButton(s); });
    mainButton->setPosition(kPanelSize.width / 2, kButtonY);
    engine::Menu* menu = engine::Menu::create(mainButton);
    menu->setPosition(Vec2());
    panel->addChild(menu, 2);
}

// The order matters: reloadData asks for the row sizes, which come from the labels, so the labels
// with their final dimensions must exist before the tables.
void UI_ReadMail::buildTextView() {
    engine::Label* titleCaption = LobbyWidgets::label(LobbyWidgets::text(kTitleCaptionText), kFont, LobbyWidgets::kGreen);
    titleCaption->setPosition(kTitleCaptionAt);
    panel->addChild(titleCaption, 1);
    engine::Label* bodyCaption = LobbyWidgets::label(LobbyWidgets::text(kBodyCaptionText), kFont, LobbyWidgets::kGreen);
    bodyCaption->setPosition(kBodyCaptionAt);
    panel->addChild(bodyCaption, 1);

    titleBox = LobbyWidgets::nineSlice("share/text.png", LobbyWidgets::kPanelInsets, kTitleBoxSize);
    titleBox->setAnchorPoint(Vec2(0.f, 0.5f));
    titleBox->setPosition(kTitleBoxAt);
    panel->addChild(titleBox, 1);
    bodyBox = LobbyWidgets::nineSlice("share/text.png", LobbyWidgets::kPanelInsets, kBodyBoxSize);
    bodyBox->setAnchorPoint(Vec2(0.f, 1.f));
    bodyBox->setPosition(kBodyBoxAt);
    panel->addChild(bodyBox, 1);

    // The labels live in the rows; the popup keeps one reference to each while it shows them.
    titleLabel = LobbyWidgets::label(mail->mailtitle, kFont, LobbyWidgets::kGrey);
    titleLabel->setAnchorPoint(Vec2(0.f, 0.5f));
    bodyLabel = LobbyWidgets::label(mail->mailvalue, kFont, LobbyWidgets::kGrey);
    bodyLabel->setAnchorPoint(Vec2(0.f, 1.f));
    // Estimates the height from bytes, not characters, and rounds up by one line. An empty body
    // gets 1 line; 300 bytes give 300 / 57 + 1 = 6 lines, or 192 units, which is more than the
    // box's 161 and so scrolls.
    const int lines = static_cast<int>(mail->mailvalue.size()) / kBytesPerLine + 1;
    bodyLabel->setDimensions(kBodyBoxSize.width - kBodyMargin, static_cast<float>(lines) * kLineHeight);
    // Kept by the popup's own nodes: the labels are parked on the boxes until a row takes them.
    titleBox->addChild(titleLabel);
    titleLabel->setVisible(false);
    bodyBox->addChild(bodyLabel);
    bodyLabel->setVisible(false);

    titleTable = engine::TableView::create(this, kTitleBoxSize);
    titleTable->setDirection(engine::TableView::Direction::HORIZONTAL);
    titleTable->setDelegate(this);
    titleTable->setPosition(Vec2());
    titleBox->addChild(titleTable, 1);
    // Has to follow the assignment to titleTable: the callbacks tell the tables apart by that
    // pointer and would give an empty size before it is set. The same holds for bodyTable.
    titleTable->reloadData(false);
    bodyTable = engine::TableView::create(this, kBodyBoxSize);
    bodyTable->setDirection(engine::TableView::Direction::VERTICAL);
    bodyTable->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    bodyTable->setDelegate(this);
    bodyTable->setPosition(Vec2());
    bodyBox->addChild(bodyTable, 1);
    bodyTable->reloadData(false);

    mainButton = LobbyWidgets::captionButton("share/button/green_btn.png", LobbyWidgets::text(kDeleteText), kFont,
                                             [this](engine::Ref* s) { textReadMail(s); });
    mainButton->setPosition(kPanelSize.width / 2, kButtonY);
    closeButton = LobbyWidgets::imageButton("share/button/close_btn1.png", [this](engine::Ref* s) { closeReadMail(s); });
    closeButton->setPosition(kPanelSize.width, kPanelSize.height);
    engine::Menu* menu = engine::Menu::create(mainButton, closeButton);
    menu->setPosition(Vec2());
    panel->addChild(menu, 2);
}

// Works on a copy, so the mail shown here keeps its unread status as far as this method goes. The
// call to changeMail comes last, and nothing after it touches the popup.
void UI_ReadMail::getMoneyButton(engine::Ref*) {
    if (!mail || !mailScreen) return;
    myMail copy = *mail;
    copy.mailstatus = UI_Mail::Mail_Got;
    mailScreen->changeMail({copy});
}

// The same path as collecting, with the delete status in the copy.
void UI_ReadMail::textReadMail(engine::Ref*) {
    if (!mail || !mailScreen) return;
    myMail copy = *mail;
    copy.mailstatus = UI_Mail::Mail_Delete;
    mailScreen->changeMail({copy});
}

// Leaves the mail as it is. The removal may destroy the popup, so no member may be used after it.
void UI_ReadMail::closeReadMail(engine::Ref*) { removeFromParentAndCleanup(true); }

// A tag below 50 counts as not yet given. The first table to ask gets 50 and the second 51;
// setMailLayer starts the count again for the new tables.
int UI_ReadMail::tagOf(engine::TableView* table) {
    if (table->getTag() < kFirstTableTag) table->setTag(tagCounter++);
    return table->getTag();
}

// The title row is wider than its label by the label's left offset: 300 of text gives a row of
// 310, with the label ending at its edge. The body row adds height instead, 96 giving 106.
engine::Size UI_ReadMail::cellSizeForTable(engine::TableView* table) {
    tagOf(table);
    if (table == titleTable && titleLabel) {
        const engine::Size size = titleLabel->getContentSize();
        return engine::Size(size.width + kTitleRowExtra, size.height);
    }
    if (table == bodyTable && bodyLabel) {
        const engine::Size size = bodyLabel->getContentSize();
        return engine::Size(size.width, size.height + kBodyRowExtra);
    }
    return engine::Size();
}

// The whole text is one row; scrolling comes from a row larger than its box.
ssize_t UI_ReadMail::numberOfCellsInTableView(engine::TableView* table) {
    tagOf(table);
    return 1;
}

// Moves the table's single label into the cell instead of making a new one. A recycled cell is not
// emptied, because it may already hold that label.
engine::TableViewCell* UI_ReadMail::tableCellAtIndex(engine::TableView* table, ssize_t) {
    tagOf(table);
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    engine::Label* label = table == titleTable ? titleLabel : bodyLabel;
    if (!label) return cell;
    if (label->getParent() != cell) {
        // Leaving the old parent could drop the last reference and destroy the label, so one is
        // held until the cell has taken it.
        label->retain();
        label->removeFromParentAndCleanup(false);
        cell->addChild(label);
        label->release();
    }
    label->setVisible(true);
    const engine::Size row = cellSizeForTable(table);
    // The title is centred in height, while the body hangs from its upper edge: in a row of 106 a
    // label 96 high reaches from 98 down to 2.
    if (label == titleLabel) label->setPosition(kTitleX, row.height / 2);
    else label->setPosition(kBodyX, row.height - kBodyFromRowTop);
    return cell;
}
