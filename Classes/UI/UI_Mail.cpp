/*
 * Shows the player's mails in a table and sends their changes of status to the server. items holds
 * bare pointers to the mails in SnakeManager's list, and the table draws its rows from items, so
 * items has to be up to date before the table reloads. Deleting and collecting work on copies that
 * changeMail sends and queues in pending; onRspAlterUserData takes the oldest entry for an answer
 * and applies it to the real mails if the server agreed. update also rebuilds the list from the
 * manager at a fixed period.
 */
#include "UI/UI_Mail.h"

#include "UI/LobbyWidgets.h"
#include "UI/UI_Button.h"
#include "UI/UI_Notice.h"
#include "UI/UI_ReadMail.h"
#include "net/SnakeManager.h"
#include "engine/event/EventCustom.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/TableView.h"
#include "engine/widget/TableViewCell.h"
#include "msg_snakesgame.pb.h"

using engine::Vec2;

namespace {

const engine::Color3B kRowText(114, 114, 114);
const engine::Size kPanelSize(883.f, 413.f);
constexpr float kPanelAboveMiddle = 37.f;
constexpr float kBackFromRight = 72.f;
constexpr float kBackY = 67.f;
const Vec2 kTitleAt(-25.f, 312.f);
const Vec2 kBulkMenuAt(0.f, -5.f);
// Measured from the panel's left and right edges: delete sits at x 300 and collect at 883 - 300 =
// 583. With the menu's own offset of -5 both are at y -35, below the panel's lower edge.
constexpr float kBulkX = 300.f;
constexpr float kBulkY = -30.f;
constexpr float kBulkFont = 25.f;
constexpr int kDeleteReadText = 35;
constexpr int kCollectAllText = 36;
const engine::Size kTableSize(839.f, 367.f);
const Vec2 kTableAt(23.f, 23.f);
const engine::Size kCellSize(839.f, 96.f);

// The row is 5 lower than its cell and hangs from the cell's top at y 96, which leaves a gap of 5
// between neighbouring rows.
const engine::Size kRowSize(839.f, 91.f);
const Vec2 kRowAt(419.5f, 96.f);
const Vec2 kEnvelopeAt(50.f, 43.f);
const engine::Size kDividerSize(1.f, 75.f);
const engine::Rect kDividerInsets(0.f, 0.f, 1.f, 5.f);
constexpr float kFirstDividerX = 102.f;
// The second divider stands at 839 - 268 = 571, and the read button at 839 - 134 = 705 is the
// middle of the space right of it.
constexpr float kSecondDividerFromRight = 268.f;
constexpr float kTextX = 140.f;
constexpr float kTitleY = 65.f;
constexpr float kBodyY = 26.f;
constexpr float kTitleFont = 26.f;
constexpr float kBodyFont = 22.f;
constexpr float kEllipsisX = 490.f;
constexpr float kReadFromRight = 134.f;
constexpr float kReadFont = 26.f;
constexpr int kReadText = 37;
constexpr int kGoldText = 134;
constexpr int kQuitTag = 999;
constexpr int kQuitZ = 100;

// A row text cut to the row's width at the height of one line; "..." after it when it was longer.
void addRowText(engine::Node* cell, const std::string& text, float fontSize, float y) {
    engine::Label* label = LobbyWidgets::label(text, fontSize, kRowText);
    // The width has to be taken before setDimensions fixes it; afterwards a long text could no
    // longer be told from a short one. A text exactly kTextWidth wide gets no dots.
    const engine::Size natural = label->getContentSize();
    label->setDimensions(UI_Mail::kTextWidth, natural.height);
    label->setAnchorPoint(Vec2(0.f, 0.5f));
    label->setPosition(kTextX, y);
    cell->addChild(label, 1);
    if (natural.width > UI_Mail::kTextWidth) {
        engine::Label* more = LobbyWidgets::label("...", kTitleFont, kRowText);
        more->setAnchorPoint(Vec2(0.f, 0.5f));
        more->setPosition(kEllipsisX, y);
        cell->addChild(more, 1);
    }
}

}  // namespace

engine::Scene* UI_Mail::createScene(UI_Button* buttonBar) {
    engine::Scene* scene = engine::Scene::create();
    UI_Mail* screen = UI_Mail::create();
    if (screen && screen->mailInit(buttonBar)) scene->addChild(screen);
    return scene;
}

// The order matters: setButton adds to panel, the table reads items while it loads, and update
// reloads tableView, so scheduling comes after all three exist. bar may be null and is tested
// wherever it is used.
bool UI_Mail::mailInit(UI_Button* bar) {
    buttonBar = bar;
    LobbyWidgets::swallowTouches(this);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (engine::Sprite* background = engine::Sprite::create("main/background.png")) {
        background->setPosition(visible.width / 2, visible.height / 2);
        addChild(background);
    }
    panel = LobbyWidgets::nineSlice("account/whitebackground.png", LobbyWidgets::kPanelInsets, kPanelSize);
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(visible.width / 2, visible.height / 2 + kPanelAboveMiddle);
    addChild(panel, 1);
    setButton();

    auto& all = SnakeManager::getInstance()->getAllMail();
    items.clear();
    for (auto& mail : all) items.push_back(mail.get());
    tableView = engine::TableView::create(this, kTableSize);
    tableView->setDirection(engine::TableView::Direction::VERTICAL);
    tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    tableView->setDelegate(this);
    tableView->setPosition(kTableAt);
    panel->addChild(tableView, 1);
    tableView->reloadData(false);
    mailEmpty();
    scheduleUpdate();
    return true;
}

void UI_Mail::setButton() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::MenuItemSprite* back =
        LobbyWidgets::imageButton("share/button/back.png", [this](engine::Ref* s) { mailClose(s); });
    back->setPosition(visible.width - kBackFromRight, kBackY);
    engine::Menu* backMenu = engine::Menu::create(back);
    backMenu->setPosition(Vec2());
    addChild(backMenu, 2);

    if (engine::Sprite* title = engine::Sprite::create("mail/mail1.png")) {
        title->setPosition(kTitleAt);
        panel->addChild(title, 2);
    }
    deleteButton = LobbyWidgets::captionButton("share/button/red_btn.png", LobbyWidgets::text(kDeleteReadText),
                                               kBulkFont, [this](engine::Ref* s) { deleteMail(s); });
    deleteButton->setPosition(kBulkX, kBulkY);
    collectButton = LobbyWidgets::captionButton("share/button/green_btn.png", LobbyWidgets::text(kCollectAllText),
                                                kBulkFont, [this](engine::Ref* s) { totalMail(s); });
    collectButton->setPosition(kPanelSize.width - kBulkX, kBulkY);
    engine::Menu* bulk = engine::Menu::create(deleteButton, collectButton);
    bulk->setPosition(kBulkMenuAt);
    panel->addChild(bulk, 1);
}

// Registered on entering and taken back in onExit, because both callbacks hold this and must not
// be called once the screen has gone.
void UI_Mail::onEnter() {
    engine::Layer::onEnter();
    SnakeManager::getInstance()->regMsgHandler(
        kAlterUserDataId, [this](unsigned short id, google::protobuf::Message* m) { onRspAlterUserData(id, m); });
    // The answers of changes still waiting went with a lost connection; none of them will come.
    closeListener = eventDispatcher()->addCustomEventListener(SnakeManager::kCloseEvent,
                                                              [this](engine::EventCustom*) { pending.clear(); });
}

void UI_Mail::onExit() {
    SnakeManager::getInstance()->unregMsgHandler(kAlterUserDataId);
    eventDispatcher()->removeEventListener(closeListener);
    closeListener = nullptr;
    engine::Layer::onExit();
}

// The timer is tested before dt is added, so the reload comes on the frame after the one that
// reached the period.
void UI_Mail::update(float dt) {
    if (refreshTimer >= kRefreshPeriod) {
        refreshTimer = 0.f;
        reloadMail();
        mailEmpty();
    }
    refreshTimer += dt;
}

// Null when no popup is open. The popup is found by its tag and not kept in a field, so there is
// no pointer to clear when it closes.
UI_ReadMail* UI_Mail::getReadMail() const { return dynamic_cast<UI_ReadMail*>(getChildByTag(kPopupTag)); }

// ids and statuses run in parallel, one entry per change. The whole list takes one place in
// pending, because the answer is matched by order alone and not by mail id. An empty list that
// gets sent takes a place too, so that its answer isn't taken for a later request's.
void UI_Mail::changeMail(const std::vector<myMail>& list) {
    std::vector<int> ids;
    std::vector<int> statuses;
    for (const myMail& change : list) {
        ids.push_back(change.mailid);
        statuses.push_back(change.mailstatus);
    }
    // A request that never left (no connection) gets no answer: nothing waits for one.
    if (SnakeManager::getInstance()->regReqMailStatus(ids, statuses)) pending.push_back(list);
}

// Builds items anew from the manager's list, which brings in mails added since the last reload.
// The table has to follow at once, as its row count and rows come from items.
void UI_Mail::reloadMail() {
    items.clear();
    for (auto& mail : SnakeManager::getInstance()->getAllMail()) items.push_back(mail.get());
    tableView->reloadData();
}

// Can be called after any reload: the tag shows whether the picture is already up, so it is added
// once and removed when the first mail arrives.
void UI_Mail::mailEmpty() {
    engine::Node* empty = panel->getChildByTag(kEmptyTag);
    if (items.empty() && !empty) {
        if (engine::Sprite* picture = engine::Sprite::create("mail/mail_empty.png")) {
            picture->setPosition(kPanelSize.width / 2, kPanelSize.height / 2);
            panel->addChild(picture, 1, kEmptyTag);
        }
    } else if (!items.empty() && empty) {
        panel->removeChild(empty, true);
    }
}

void UI_Mail::mailStatus(int row) {
    // The row number was fixed when the cell was built and the list may have shrunk since, so it
    // is checked again here. An open popup blocks a second one.
    if (row < 0 || row >= static_cast<int>(items.size()) || getReadMail()) return;
    myMail* mail = items[static_cast<size_t>(row)];
    UI_ReadMail* popup = UI_ReadMail::create();
    if (!popup) return;
    // An unread gold mail stays unread until its gold is collected.
    if (!(mail->data > 0 && mail->mailstatus == Mail_UnRead)) {
        // The mail is marked here without waiting for the answer, unlike deleting and collecting.
        // A mail with gold 0 is marked read and sent; an unread one with gold 50 skips this and
        // opens unchanged. The row's dot follows at the next table reload.
        mail->mailstatus = Mail_Readed;
        changeMail({*mail});
    }
    popup->readMailInit(mail, this);
    addChild(popup, kPopupZ, kPopupTag);
}

// Unread mails are left out, which also keeps unread mails with uncollected gold.
void UI_Mail::deleteMail(engine::Ref*) {
    std::vector<myMail> changes;
    for (myMail* mail : items) {
        if (mail->mailstatus == Mail_UnRead) continue;
        // The status is set on a copy, so the mail stays in the list as it was if the server
        // refuses or the connection is lost.
        myMail copy = *mail;
        copy.mailstatus = Mail_Delete;
        changes.push_back(copy);
    }
    changeMail(changes);
}

void UI_Mail::totalMail(engine::Ref*) {
    std::vector<myMail> changes;
    for (myMail* mail : items) {
        if (!(mail->data > 0)) continue;
        // The copy keeps its gold, because onRspAlterUserData credits the amount carried by the
        // change.
        myMail copy = *mail;
        copy.mailstatus = Mail_Readed;
        changes.push_back(copy);
    }
    changeMail(changes);
}

// Called once per credited mail, so collecting three mails adds three sums and shows three
// notices. The total is cut to whole gold: 100 and 2.5 make 102. The manager and the bar get the
// same number, so they agree.
void UI_Mail::addGold(float gold) {
    SnakeManager* manager = SnakeManager::getInstance();
    const int money = static_cast<int>(static_cast<float>(manager->getMoney()) + gold);
    manager->setMoney(money);
    if (buttonBar) buttonBar->setMoney(money);
    UI_Notice* notice = UI_Notice::create();
    notice->noticeInit(UI_Notice::kSelfClosingText, LobbyWidgets::text(kGoldText));
    addChild(notice, kGoldNoticeZ);
}

void UI_Mail::onRspAlterUserData(unsigned short, google::protobuf::Message* message) {
    // Another message type gives null here and leaves the queue untouched.
    auto* answer = dynamic_cast<Snake::RspAlterUserData*>(message);
    // An answer with nothing waiting belongs to no change of this screen.
    if (!answer || pending.empty()) return;
    // The entry leaves the queue before the result is looked at. A refused change has used up its
    // answer too, and leaving it would pair the next answer with the wrong request.
    std::vector<myMail> confirmed = std::move(pending.front());
    pending.pop_front();
    if (!answer->succ()) return;

    auto& all = SnakeManager::getInstance()->getAllMail();
    for (myMail& change : confirmed) {
        // i moves on only when the mail stays. After an erase the next mail has slid into the same
        // place: with A, B, C and B erased at 1, C is now at 1.
        for (size_t i = 0; i < items.size();) {
            myMail* mail = items[i];
            if (mail->mailid != change.mailid) {
                ++i;
                continue;
            }
            UI_ReadMail* popup = getReadMail();
            const bool shown = popup && popup->getMail() == mail;
            if (change.mailstatus == Mail_Delete) {
                // The popup points at the mail: it goes first.
                if (shown) popup->closeReadMail(nullptr);
                // The bare pointer goes before the manager's entry that owns the mail, so items
                // isn't left pointing at a mail that has gone.
                items.erase(items.begin() + static_cast<long>(i));
                for (auto it = all.begin(); it != all.end(); ++it) {
                    if (it->get() == mail) {
                        all.erase(it);
                        // The erased iterator can't be advanced any more, so the loop has to end
                        // here.
                        break;
                    }
                }
                continue;
            }
            // The gold is credited by the first confirmed change that finds the mail still carrying it, so a
            // second change queued for the same mail (collect-all after collect) cannot credit it again.
            const bool credited = change.data > 0 && mail->data > 0;
            if (credited) {
                addGold(change.data);
                // Cleared so that the assignment below empties the mail: one credited with 50 ends
                // up carrying 0.
                change.data = 0.f;
            }
            mail->mailstatus = change.mailstatus;
            mail->data = change.data;
            // Comes after the status and gold are written, so the popup is handed the mail in its
            // new state.
            if (credited && shown) popup->setMailLayer(mail);
            ++i;
        }
    }
    // The table is reloaded right here, so the periodic reload starts counting again from zero.
    refreshTimer = 0.f;
    tableView->reloadData();
    mailEmpty();
}

void UI_Mail::mailClose(engine::Ref*) {
    // The bar's badge is set from what is still unread at the moment of leaving, so mails read
    // here no longer count.
    if (buttonBar) buttonBar->showNotice(UI_Button::kMailBadge, SnakeManager::getInstance()->hasUnreadMail());
    engine::Director::getInstance()->popScene();
}

void UI_Mail::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    // One quit notice at a time, found by its tag; it lies over the mail popup's layer only
    // through its z order, so kQuitZ has to stay the higher number.
    if (keyCode != engine::KeyCode::Back || getChildByTag(kQuitTag)) return;
    UI_Notice* quit = UI_Notice::create();
    quit->noticeBack();
    addChild(quit, kQuitZ, kQuitTag);
}

engine::Size UI_Mail::cellSizeForTable(engine::TableView*) { return kCellSize; }

ssize_t UI_Mail::numberOfCellsInTableView(engine::TableView*) { return static_cast<ssize_t>(items.size()); }

// A reused cell still carries another row's widgets, so it is emptied and built afresh. An index
// outside items returns the blank cell instead of reading past the end.
engine::TableViewCell* UI_Mail::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (cell) cell->removeAllChildrenWithCleanup(true);
    else cell = engine::TableViewCell::create();
    if (idx < 0 || idx >= static_cast<ssize_t>(items.size())) return cell;
    const myMail& mail = *items[static_cast<size_t>(idx)];

    engine::Node* background = LobbyWidgets::nineSlice("mail/background.png", LobbyWidgets::kPanelInsets, kRowSize);
    background->setAnchorPoint(Vec2(0.5f, 1.f));
    background->setPosition(kRowAt);
    cell->addChild(background);
    const float middle = kRowAt.y - kRowSize.height / 2;

    if (engine::Sprite* envelope = engine::Sprite::create("mail/mail.png")) {
        envelope->setPosition(kEnvelopeAt);
        cell->addChild(envelope, 1);
        if (engine::Sprite* dot = engine::Sprite::create("mail/notice.png")) {
            // Centred on the envelope's lower right corner, and hidden unless the mail is unread.
            dot->setPosition(envelope->getContentSize().width, 0.f);
            dot->setVisible(mail.mailstatus == Mail_UnRead);
            envelope->addChild(dot, 1);
        }
    }
    for (float x : {kFirstDividerX, kCellSize.width - kSecondDividerFromRight}) {
        engine::Node* divider = LobbyWidgets::nineSlice("share/bounced/cutoffline.png", kDividerInsets, kDividerSize);
        divider->setAnchorPoint(Vec2(0.5f, 0.5f));
        divider->setPosition(x, middle);
        cell->addChild(divider, 1);
    }
    addRowText(cell, mail.mailtitle, kTitleFont, kTitleY);
    addRowText(cell, mail.mailvalue, kBodyFont, kBodyY);

    // The button remembers the row number and not the mail, since a mail may be deleted while its
    // cell is still on show; mailStatus looks the mail up at the touch.
    const int row = static_cast<int>(idx);
    engine::MenuItemSprite* read = LobbyWidgets::captionButton(
        "share/button/green_btn.png", LobbyWidgets::text(kReadText), kReadFont, [this, row](engine::Ref*) { mailStatus(row); });
    read->setPosition(kCellSize.width - kReadFromRight, kCellSize.height / 2);
    engine::Menu* menu = engine::Menu::create(read);
    menu->setPosition(Vec2());
    cell->addChild(menu, 1);
    return cell;
}
