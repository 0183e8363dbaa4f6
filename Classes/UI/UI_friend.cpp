/*
 * Shows three pages in one panel, adding a friend, the friend list and the open requests, each
 * with a tab and a table, of which showPage() makes one visible. This object is the data source
 * and delegate of the three tables and tells them apart by tag. The rows are drawn from the lists
 * held by SnakeManager, so an action sends its request, changes the list on the spot and reloads
 * the table without waiting for an answer. In the delete mode the touched rows are collected in
 * two containers with the same keys, row numbers and the ids behind them, until they are confirmed
 * or cancelled. Friends are added by QR code: the player's own code is drawn from a masked id, and
 * a scanned one is parsed and unmasked the same way.
 */
#include "UI/UI_friend.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "UI/LobbyWidgets.h"
#include "UI/UI_Notice.h"
#include "net/SnakeManager.h"
#include "platform/HttpGetImg.h"
#include "platform/QrEncoder.h"
#include "platform/QrScanBridge.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/MenuItemToggle.h"
#include "engine/widget/TableView.h"
#include "engine/widget/TableViewCell.h"
#include "msg_snakesgame.pb.h"

using engine::Vec2;

namespace {

const engine::Color4B kNameOutline(79, 180, 128, 125);
const engine::Color3B kRowText(114, 114, 114);
const engine::Color3B kHintText(111, 111, 111);
const engine::Color3B kStateColor(101, 101, 101);

const engine::Size kPanelSize(880.f, 480.f);
constexpr float kPanelAboveMiddle = 20.f;
constexpr float kTitleBelowTop = 40.f;
constexpr float kTitleRightX = 2.f;
constexpr float kBackInset = 30.f;

const engine::Size kTabSize(230.f, 50.f);
const engine::Rect kTabInsets(10.f, 10.f, 40.f, 30.f);
constexpr float kTabY = 420.f;
// The centres lie one tab width, 230, apart, so neighbouring tabs touch: the first reaches from 95
// to 325, the second starts at 325.
constexpr float kTabX[UI_friend::kPages] = {210.f, 440.f, 670.f};
// The captions are consecutive texts, 95, 96 and 97, in page order; headSprite() adds the page
// number.
constexpr int kFirstTabText = 95;
constexpr float kTabFont = 24.f;

const engine::Size kAddTableSize(600.f, 202.f);
const Vec2 kAddTableAt(0.f, 85.f);
constexpr int kAddTableZ = 1000;
const engine::Size kListTableSize(1000.f, 280.f);
const Vec2 kListTableAt(0.f, 90.f);
const engine::Size kAddCellSize(410.f, 80.f);
const engine::Size kListCellSize(1000.f, 70.f);

const Vec2 kQrBackgroundAt(680.f, 190.f);
constexpr float kQrNameFont = 24.f;
constexpr float kQrNameRight = 5.f;
constexpr float kQrNameAbove = 20.f;
constexpr int kQrHintText = 98;
constexpr float kQrHintRight = 20.f;
constexpr float kQrHintY = -15.f;
// The code picture shows its middle 90 %: the quiet zone is mostly cut away, the frame gives the margin.
constexpr float kQrCutFraction = 0.05f;
// Width of the code on screen after the edges are cut off; loadQrCode() derives the scale from it,
// whatever size the picture file has.
constexpr float kQrShownWidth = 190.f;
constexpr float kQrRight = 10.f;

const engine::Size kScanRowSize(440.f, 75.f);
const Vec2 kScanRowCentre(270.f, 40.f);
constexpr float kScanIconX = 60.f;
constexpr float kScanTextX = 100.f;
constexpr int kScanText = 99;
constexpr float kScanFont = 26.f;

const engine::Size kRowSize(750.f, 65.f);
constexpr float kRowY = 30.f;
constexpr float kHeadX = 60.f;
constexpr float kHeadScale = 0.6f;
constexpr float kSexX = 110.f;
constexpr float kNameX = 140.f;
constexpr float kNameFont = 26.f;
constexpr float kOnlineX = 600.f;
constexpr float kOnlineTextX = 612.f;
constexpr float kOnlineFont = 20.f;
constexpr int kOnlineText = 135;
constexpr int kOfflineText = 136;
constexpr float kRingX = 700.f;
constexpr int kMaleSex = 1;

const engine::Size kRowButtonSize(90.f, 46.f);
// The rounded ends of the small green and red buttons stay whole when they are stretched.
const engine::Rect kButtonInsets(16.f, 12.f, 62.f, 13.f);
constexpr float kButtonFont = 26.f;
// With buttons 90 wide this one covers 540 to 630 and the accept button 645 to 735, which leaves a
// gap of 15 and stays inside the 750 wide row.
constexpr float kIgnoreX = 585.f;
constexpr float kAcceptX = 690.f;
constexpr int kIgnoreText = 103;
constexpr int kAcceptText = 104;

// The bar hangs below the panel: with the buttons at 50 inside it, their centres lie 50 under the
// panel's lower edge.
const Vec2 kBarAt(0.f, -100.f);
const engine::Size kBarButtonSize(165.f, 45.f);
constexpr float kBarY = 50.f;
// The edit button sits midway between the two buttons that replace it: 280 and 590 are each 155
// away from 435.
constexpr float kEditX = 435.f;
constexpr float kCancelX = 280.f;
constexpr float kConfirmX = 590.f;
constexpr int kEditText = 102;
constexpr int kCancelText = 124;
constexpr int kConfirmText = 125;
constexpr int kRequestSentText = 126;
constexpr int kDeletedText = 127;
constexpr int kNothingMarkedText = 128;

constexpr uint8_t kPressedRow = 125;
constexpr uint8_t kOpaque = 255;
constexpr int kQuitZ = 100;

// The picture of the shown tab, by page; a tab that is not shown uses friend/1.png whatever its
// page.
const char* const kActiveFaces[UI_friend::kPages] = {"friend/2.png", "friend/2.png", "friend/accept.png"};

}  // namespace

engine::Scene* UI_friend::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (UI_friend* screen = UI_friend::create()) scene->addChild(screen);
    return scene;
}

// The id is XORed with the manager's mask, and a second XOR with the same mask gives it back: id 5
// with mask 3 is written as 6, and 6 ^ 3 is 5 again. The mask used in onScanText() must therefore
// be equal to the one used here.
std::string UI_friend::addFriendPayload() {
    SnakeManager* manager = SnakeManager::getInstance();
    return std::string(kPayloadPrefix) + std::to_string(manager->getUserId() ^ manager->getFriendIdMask()) +
           kPayloadEnd;
}

// Takes the number between the field name and the end mark, still masked; the caller undoes the
// mask. On failure maskedId is left untouched.
bool UI_friend::readScannedId(const char* text, int& maskedId) {
    if (!text) return false;
    const std::string scanned(text);
    static const std::string kLink = "vellsnake:\\addfriend?";
    static const std::string kField = "fid=";
    // The link may stand anywhere in the text, so something in front of it does no harm.
    if (scanned.find(kLink) == std::string::npos) return false;
    const size_t a = scanned.find(kField);
    const size_t e = scanned.find(kPayloadEnd);
    // The end mark has to come after the field name, otherwise the unsigned length below would
    // wrap round. With the field at 10 its value starts at 14: a mark at 12 is refused here, while
    // one at 14 gives an empty number, which the next test refuses.
    if (a == std::string::npos || e == std::string::npos || e < a + kField.size()) return false;
    // Only a whole decimal number counts: an empty or garbled id must not turn into a request for id 0.
    const std::string digits = scanned.substr(a + kField.size(), e - (a + kField.size()));
    // The minus sign is allowed because the XOR of two ints can be negative.
    if (digits.empty() || digits.find_first_not_of("-0123456789") != std::string::npos) return false;
    // strtol reports an overflow through errno but never resets it, so an old value would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    // The test at end refuses text that passed the character test but is no number, such as 1-2 or
    // a lone minus. The int range matters where long is wider than int: 3000000000 fits a 64-bit
    // long but not the id.
    if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) return false;
    maskedId = static_cast<int>(value);
    return true;
}

// The name holds the user id, so players who share a device get a code file each.
std::string UI_friend::qrCodeFile() {
    return engine::FileUtils::getInstance()->getWritablePath() +
           std::to_string(SnakeManager::getInstance()->getUserId()) + ".png";
}

// Only sends. Callers that accept, refuse or delete change the local lists themselves, and they
// must read the id before they move or erase the entry.
void UI_friend::sendFriendMsg(int friendid, int opt) {
    Snake::ReqFriendOper msg;
    msg.set_userid(SnakeManager::getInstance()->getUserId());
    msg.set_friendid(friendid);
    msg.set_opt(static_cast<Snake::OPT>(opt));
    SnakeManager::getInstance()->sendRequest(kFriendOperId, msg);
}

// The order matters: the page nodes come before the content and tables placed on them, and the
// tables before showPage(), which reloads one of them.
bool UI_friend::init() {
    if (!engine::Layer::init()) return false;
    LobbyWidgets::swallowTouches(this);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (engine::Sprite* background = engine::Sprite::create("main/background.png")) {
        background->setAnchorPoint(Vec2(0.f, 0.f));
        background->setPosition(0.f, 0.f);
        addChild(background);
    }
    panel = LobbyWidgets::nineSlice("account/whitebackground.png", LobbyWidgets::kPanelInsets, kPanelSize);
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(visible.width / 2, visible.height / 2 + kPanelAboveMiddle);
    addChild(panel, 1);
    if (engine::Sprite* title = engine::Sprite::create("friend/addfriend.png")) {
        title->setAnchorPoint(Vec2(1.f, 1.f));
        title->setPosition(kTitleRightX, kPanelSize.height - kTitleBelowTop);
        panel->addChild(title, 1);
    }

    engine::MenuItemSprite* back =
        LobbyWidgets::imageButton("share/button/back.png", [this](engine::Ref* s) { backtohome(s); });
    back->setAnchorPoint(Vec2(1.f, 0.f));
    back->setPosition(visible.width - kBackInset, kBackInset);
    engine::Menu* backMenu = engine::Menu::create(back);
    backMenu->setPosition(Vec2());
    addChild(backMenu, 2);

    const engine::MenuCallback calls[kPages] = {[this](engine::Ref* s) { addfriendfun(s); },
                                                [this](engine::Ref* s) { friendlistfun(s); },
                                                [this](engine::Ref* s) { friendrequestfun(s); }};
    engine::Menu* tabMenu = engine::Menu::create();
    tabMenu->setPosition(Vec2());
    panel->addChild(tabMenu, 2);
    for (int n = 0; n < kPages; ++n) {
        // The two faces have no callback of their own; the toggle around them carries the page's
        // call. Index 0 is the plain face and index 1 the active one, which is what showPage()
        // selects by.
        auto face = [n](int active) {
            return engine::MenuItemSprite::create(headSprite(active, n), nullptr);
        };
        tabs[n] = engine::MenuItemToggle::createWithCallback(calls[n], face(0), face(1));
        tabs[n]->setPosition(kTabX[n], kTabY);
        tabMenu->addChild(tabs[n]);
    }

    for (int n = 0; n < kPages; ++n) {
        pages[n] = engine::Node::create();
        panel->addChild(pages[n], 1);
    }
    addfriendf(pages[kAddPage]);
    addTable = engine::TableView::create(this, kAddTableSize);
    addTable->setTag(kAddTableTag);
    pages[kAddPage]->addChild(addTable, kAddTableZ);
    addTable->setPosition(kAddTableAt);
    friendlistf();
    friendTable = engine::TableView::create(this, kListTableSize);
    // showPage() finds a table by adding the page number to kAddTableTag, so the three tags must
    // be consecutive and in page order.
    friendTable->setTag(kFriendTableTag);
    friendTable->setPosition(kListTableAt);
    pages[kFriendPage]->addChild(friendTable);
    requestTable = engine::TableView::create(this, kListTableSize);
    requestTable->setTag(kRequestTableTag);
    requestTable->setPosition(kListTableAt);
    pages[kRequestPage]->addChild(requestTable);
    // Rows are filled from the top, so index 0 of a list is the uppermost row.
    for (engine::TableView* table : {addTable, friendTable, requestTable}) {
        table->setDirection(engine::TableView::Direction::VERTICAL);
        table->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
        table->setDelegate(this);
    }

    // The first showing reloads like any tab change does.
    page = -1;
    showPage(kAddPage);
    return true;
}

void UI_friend::onExit() {
    // A scan answered after the screen has gone must not reach it.
    QrScanBridge::getInst()->forget(this);
    engine::Layer::onExit();
}

engine::Node* UI_friend::headSprite(int active, int n) {
    const char* image = active ? kActiveFaces[n] : "friend/1.png";
    engine::Node* face = LobbyWidgets::nineSlice(image, kTabInsets, kTabSize);
    engine::Label* caption = LobbyWidgets::label(LobbyWidgets::text(kFirstTabText + n), kTabFont,
                                                 active ? engine::Color3B::WHITE : LobbyWidgets::kGreen);
    caption->setPosition(kTabSize.width / 2, kTabSize.height / 2);
    face->addChild(caption, 1);
    return face;
}

// An unknown tag gives null, which showPage() does not test; it may be called only with the page
// numbers 0 to 2.
engine::TableView* UI_friend::getTable(int tag) const {
    switch (tag) {
        case kAddTableTag: return addTable;
        case kFriendTableTag: return friendTable;
        case kRequestTableTag: return requestTable;
        default: return nullptr;
    }
}

// Null before init() has created the pages. The bar is looked up by tag each time because
// setBottomBar() replaces the node.
engine::Node* UI_friend::getBottomBar() const {
    return pages[kFriendPage] ? pages[kFriendPage]->getChildByTag(kBottomBarTag) : nullptr;
}

// Touching a toggle has already switched its face, so the faces are set here for all tabs, not
// just the two that change. That keeps exactly one tab active.
void UI_friend::showPage(int n) {
    if (page == n) {
        // The touch stepped the shown tab's face; it is put back.
        tabs[n]->setSelectedIndex(1);
        return;
    }
    // Reloading at each change of page brings in what happened to the list while its page was
    // hidden, such as a friend who was just moved over from the requests.
    getTable(kAddTableTag + n)->reloadData(false);
    for (int i = 0; i < kPages; ++i) {
        tabs[i]->setSelectedIndex(i == n ? 1 : 0);
        pages[i]->setVisible(i == n);
    }
    page = n;
}

void UI_friend::addfriendfun(engine::Ref*) { showPage(kAddPage); }
void UI_friend::friendlistfun(engine::Ref*) { showPage(kFriendPage); }
void UI_friend::friendrequestfun(engine::Ref*) { showPage(kRequestPage); }

// Goes back to the scene beneath this one, so the screen has to be pushed and must not replace the
// scene before it.
void UI_friend::backtohome(engine::Ref*) { engine::Director::getInstance()->popScene(); }

// Uses the code file of an earlier run if it loads as a picture, otherwise writes a new one.
// Returns null when neither works.
engine::Sprite* UI_friend::loadQrCode() {
    const std::string file = qrCodeFile();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    engine::Texture2D* texture = files->isFileExist(file) ? cache.addImage(file) : nullptr;
    if (!texture) {
        // Missing, or left broken by an earlier run: written beside the final name and moved over it, so that
        // an interrupted write never leaves a broken code to be reused.
        cache.removeTextureForKey(file);
        const std::string part = file + ".part";
        QrEncoder encoder;
        // The encoder returns 0 on success, and the rename is tried only then. Failure of either
        // step ends in the same branch, which removes the partial file.
        if (encoder.PaxQrencMain(addFriendPayload().c_str(), part.c_str()) != 0 ||
            std::rename(part.c_str(), file.c_str()) != 0) {
            std::remove(part.c_str());
            engine::log("cannot write the QR code %s", file.c_str());
            return nullptr;
        }
        texture = cache.addImage(file);
    }
    if (!texture) return nullptr;
    const engine::Size size = texture->getContentSize();
    // A picture of 200 by 200 keeps the 180 by 180 from (10, 10), and the scale becomes 190 / 180,
    // about 1.06.
    const engine::Rect kept(size.width * kQrCutFraction, size.height * kQrCutFraction,
                            size.width * (1 - 2 * kQrCutFraction), size.height * (1 - 2 * kQrCutFraction));
    engine::Sprite* code = engine::Sprite::createWithTexture(texture, kept);
    if (code && kept.size.width > 0) code->setScale(kQrShownWidth / kept.size.width);
    return code;
}

// The parameter is the page's node and hides the member of the same name, which is the number of
// the shown page.
void UI_friend::addfriendf(engine::Node* page) {
    engine::Node* background = engine::Sprite::create("friend/qrcode_bg.png");
    // If the picture is missing an empty node takes its place, so that the name, hint and code
    // still have a parent; its size is zero and they are then placed around its origin.
    if (!background) background = engine::Node::create();
    background->setPosition(kQrBackgroundAt);
    page->addChild(background);
    const engine::Size size = background->getContentSize();

    engine::Label* name = LobbyWidgets::label(SnakeManager::getInstance()->getNickName(), kQrNameFont, LobbyWidgets::kGreen);
    name->enableOutline(kNameOutline, 1);
    name->setPosition(size.width / 2 + kQrNameRight, size.height + kQrNameAbove);
    background->addChild(name, 1);
    engine::Label* hint = LobbyWidgets::label(LobbyWidgets::text(kQrHintText), kQrNameFont, kHintText);
    hint->setPosition(size.width / 2 + kQrHintRight, kQrHintY);
    background->addChild(hint, 1);

    qrSprite = loadQrCode();
    // Without a code the page still works: the name, the hint and the scan row are shown.
    if (qrSprite) {
        qrSprite->setPosition(size.width / 2 + kQrRight, size.height / 2);
        background->addChild(qrSprite, 1);
    }
}

void UI_friend::friendlistf() { setBottomBar(false); }

// Builds the bar anew for the wanted mode. The old one is removed by its tag first, so the page
// has one bar at a time. The deleting flag is not touched here; the callers set it themselves.
void UI_friend::setBottomBar(bool deleteBar) {
    engine::Node* friendPage = pages[kFriendPage];
    friendPage->removeChildByTag(kBottomBarTag);
    engine::Menu* bar = engine::Menu::create();
    if (deleteBar) {
        engine::MenuItemSprite* cancel =
            LobbyWidgets::sliceButton("friend/accept.png", kButtonInsets, kBarButtonSize,
                                      LobbyWidgets::text(kCancelText), kButtonFont,
                                      [this](engine::Ref* s) { cancelDeleteFriend(s); });
        cancel->setPosition(kCancelX, kBarY);
        engine::MenuItemSprite* confirm =
            LobbyWidgets::sliceButton("friend/ignore.png", kButtonInsets, kBarButtonSize,
                                      LobbyWidgets::text(kConfirmText), kButtonFont,
                                      [this](engine::Ref* s) { deleteFriendOK(s); });
        confirm->setPosition(kConfirmX, kBarY);
        bar->addChild(cancel);
        bar->addChild(confirm);
    } else {
        engine::MenuItemSprite* edit =
            LobbyWidgets::sliceButton("friend/ignore.png", kButtonInsets, kBarButtonSize,
                                      LobbyWidgets::text(kEditText), kButtonFont,
                                      [this](engine::Ref* s) { deleteFriendcall(s); });
        edit->setPosition(kEditX, kBarY);
        bar->addChild(edit);
    }
    bar->setPosition(kBarAt);
    friendPage->addChild(bar, 1, kBottomBarTag);
}

void UI_friend::deleteFriendcall(engine::Ref*) {
    setBottomBar(true);
    // The flag has to be set before the reload, because tableCellAtIndex() reads it to decide
    // whether a row gets its ring.
    deleting = true;
    friendTable->reloadData();
}

// Leaves the delete mode without sending anything. Both mark containers are emptied together, so
// that no old mark shows up when the mode is entered again.
void UI_friend::cancelDeleteFriend(engine::Ref*) {
    marked.clear();
    markedIds.clear();
    setBottomBar(false);
    deleting = false;
    friendTable->reloadData();
}

void UI_friend::deleteFriendOK(engine::Ref*) {
    if (marked.empty()) {
        notice(LobbyWidgets::text(kNothingMarkedText));
    } else {
        auto& friends = SnakeManager::getInstance()->getFriends();
        // Works by the ids noted when the rows were touched, because row numbers shift with each
        // erase. With rows 1 and 3 marked, erasing row 1 turns row 3 into row 2, but its id still
        // finds the right friend.
        for (const auto& entry : markedIds) {
            const int friendId = entry.second;
            auto found = std::find_if(friends.begin(), friends.end(),
                                      [friendId](const std::unique_ptr<friendmsg>& f) { return f->friendid == friendId; });
            // A friend the server has removed meanwhile needs no request.
            if (found == friends.end()) continue;
            sendFriendMsg(friendId, OPT_DELETE);
            friends.erase(found);
        }
        notice(LobbyWidgets::text(kDeletedText));
    }
    // The delete mode ends here even if nothing was marked; the notice is then the only effect.
    deleting = false;
    marked.clear();
    markedIds.clear();
    setBottomBar(false);
    friendTable->reloadData();
}

// The entry changes owner: it is moved from the requests to the end of the friends. The friend
// table is not reloaded here, since showPage() does so when its tab is opened.
void UI_friend::AcceptFriendRuq(int row) {
    SnakeManager* manager = SnakeManager::getInstance();
    auto& requests = manager->getRequests();
    // The row number was fixed when the button was built and the list may have become shorter
    // since, so it is checked before use.
    if (row < 0 || row >= static_cast<int>(requests.size())) return;
    // The id is read before the move, which leaves a null pointer in the requests; the erase then
    // removes that empty slot.
    sendFriendMsg(requests[row]->friendid, OPT_AGREE);
    manager->getFriends().push_back(std::move(requests[row]));
    requests.erase(requests.begin() + row);
    requestTable->reloadData();
}

void UI_friend::IgnoreFriendRuq(int row) {
    auto& requests = SnakeManager::getInstance()->getRequests();
    if (row < 0 || row >= static_cast<int>(requests.size())) return;
    sendFriendMsg(requests[row]->friendid, OPT_REFUSE);
    // Erasing destroys the entry, so the request that needs its id is sent first.
    requests.erase(requests.begin() + row);
    requestTable->reloadData();
}

// The scanner gets a static function plus this as plain user data. Its answer may come much later,
// which is why onExit() tells the bridge to forget this pointer.
void UI_friend::openScanner() { QrScanBridge::getInst()->openZxing(&UI_friend::ScanQrcodeCallBack, this); }

void UI_friend::ScanQrcodeCallBack(int, const char* text, QrScanBridge*, void* screen) {
    if (auto* friends = static_cast<UI_friend*>(screen)) friends->onScanText(text);
}

// Text that readScannedId() refuses, a null text included, ends in a notice and sends nothing.
void UI_friend::onScanText(const char* text) {
    int maskedId = 0;
    if (!readScannedId(text, maskedId)) {
        notice(kWrongCodeText);
        return;
    }
    // Undoes the mask of addFriendPayload(). No local list changes here, unlike when a request is
    // accepted.
    sendFriendMsg(maskedId ^ SnakeManager::getInstance()->getFriendIdMask(), OPT_ADD);
    notice(LobbyWidgets::text(kRequestSentText));
}

void UI_friend::notice(const std::string& text) {
    UI_Notice* box = UI_Notice::create();
    box->noticeInit(UI_Notice::kSelfClosingText, text);
    addChild(box, kNoticeZ);
}

// Back does not return to the previous screen; it opens the quit notice, unless one is already up.
void UI_friend::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KeyCode::Back || getChildByTag(kQuitTag)) return;
    UI_Notice* quit = UI_Notice::create();
    quit->noticeBack();
    addChild(quit, kQuitZ, kQuitTag);
}

engine::Size UI_friend::cellSizeForTable(engine::TableView* table) {
    return table->getTag() == kAddTableTag ? kAddCellSize : kListCellSize;
}

ssize_t UI_friend::numberOfCellsInTableView(engine::TableView* table) {
    SnakeManager* manager = SnakeManager::getInstance();
    switch (table->getTag()) {
        // The add page's table has one fixed row, which serves as the scan button.
        case kAddTableTag: return 1;
        case kFriendTableTag: return static_cast<ssize_t>(manager->getFriends().size());
        case kRequestTableTag: return static_cast<ssize_t>(manager->getRequests().size());
        default: return 0;
    }
}

// The face is chosen in steps: picture bytes if there are any, else the numbered picture unless
// the number is -1, else the default. Bytes that cannot be decoded go straight to the default,
// without trying the number.
void UI_friend::addPerson(engine::Node* row, const friendmsg& person) {
    const float y = kRowSize.height / 2;
    engine::Sprite* head = nullptr;
    if (!person.portrait.empty()) head = HttpGetImg::maskedSpriteFromBytes(person.portrait);
    else if (person.portraitid != -1) head = engine::Sprite::create("account/" + std::to_string(person.portraitid) + ".png");
    // Bytes that are no picture, or a number without a picture, show the default face.
    if (!head) head = engine::Sprite::create(HttpGetImg::kMaskImage);
    // Even the default picture can be missing; the row is then shown without a face.
    if (head) {
        head->setScale(kHeadScale);
        head->setPosition(kHeadX, y);
        row->addChild(head, 1);
    }
    // Only the value 1 gives the male sign; any other value shows the female one.
    if (engine::Sprite* sex = engine::Sprite::create(person.sex == kMaleSex ? "friend/male.png" : "friend/female.png")) {
        sex->setPosition(kSexX, y);
        row->addChild(sex, 1);
    }
    engine::Label* name = LobbyWidgets::label(person.name, kNameFont, kRowText);
    name->setAnchorPoint(Vec2(0.f, 0.5f));
    name->setPosition(kNameX, y);
    row->addChild(name, 1);
}

engine::TableViewCell* UI_friend::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    // A recycled cell still carries the row it showed before, so it is emptied and filled from
    // scratch.
    if (cell) cell->removeAllChildrenWithCleanup(true);
    else cell = engine::TableViewCell::create();
    SnakeManager* manager = SnakeManager::getInstance();
    const int row = static_cast<int>(idx);

    if (table->getTag() == kAddTableTag) {
        engine::Node* picture = LobbyWidgets::nineSlice("friend/1.png", kTabInsets, kScanRowSize);
        picture->setAnchorPoint(Vec2(0.5f, 0.5f));
        picture->setPosition(kScanRowCentre);
        // tableCellHighlight() and tableCellUnhighlight() find the row's picture by this tag.
        cell->addChild(picture, 0, kRowPictureTag);
        if (engine::Sprite* icon = engine::Sprite::create("friend/scan.png")) {
            icon->setPosition(kScanIconX, kScanRowSize.height / 2);
            picture->addChild(icon, 1);
        }
        engine::Label* caption = LobbyWidgets::label(LobbyWidgets::text(kScanText), kScanFont, kRowText);
        caption->setAnchorPoint(Vec2(0.f, 0.5f));
        caption->setPosition(kScanTextX, kScanRowSize.height / 2);
        picture->addChild(caption, 1);
        return cell;
    }

    const bool friendRow = table->getTag() == kFriendTableTag;
    const auto& list = friendRow ? manager->getFriends() : manager->getRequests();
    // The list can shrink between the count and this call; the row then comes back as an empty
    // cell.
    if (row < 0 || row >= static_cast<int>(list.size())) return cell;
    const friendmsg& person = *list[static_cast<size_t>(row)];
    engine::Node* background = LobbyWidgets::nineSlice("friend/1.png", kTabInsets, kRowSize);
    background->setAnchorPoint(Vec2(0.5f, 0.5f));
    background->setPosition(kPanelSize.width / 2, kRowY);
    cell->addChild(background, 0, kRowPictureTag);
    addPerson(background, person);
    const float y = kRowSize.height / 2;

    if (friendRow) {
        if (engine::Sprite* sign = engine::Sprite::create(person.online ? "friend/online.png" : "friend/offline.png")) {
            sign->setPosition(kOnlineX, y);
            background->addChild(sign, 1);
        }
        engine::Label* state =
            LobbyWidgets::label(LobbyWidgets::text(person.online ? kOnlineText : kOfflineText), kOnlineFont, kStateColor);
        state->setAnchorPoint(Vec2(0.f, 0.5f));
        state->setPosition(kOnlineTextX, y);
        background->addChild(state, 1);
        if (deleting) {
            if (engine::Sprite* ring = engine::Sprite::create("friend/circle.png")) {
                ring->setPosition(kRingX, y);
                background->addChild(ring, 1);
                // Marks are looked up by row number, so the dot is right only while the rows keep
                // their order. The dot is a child of the ring and is not shown without it.
                if (marked.count(row)) {
                    if (engine::Sprite* dot = engine::Sprite::create("friend/circle_on.png")) {
                        const engine::Size ringSize = ring->getContentSize();
                        dot->setPosition(ringSize.width / 2, ringSize.height / 2);
                        ring->addChild(dot);
                    }
                }
            }
        }
        return cell;
    }

    // Both buttons capture the row number of this build. Accepting or ignoring shifts the later
    // rows, and the reload that follows rebuilds the cells with the new numbers.
    engine::MenuItemSprite* ignore = LobbyWidgets::sliceButton(
        "friend/ignore.png", kButtonInsets, kRowButtonSize, LobbyWidgets::text(kIgnoreText), kButtonFont,
        [this, row](engine::Ref*) { IgnoreFriendRuq(row); });
    ignore->setPosition(kIgnoreX, y);
    engine::MenuItemSprite* accept = LobbyWidgets::sliceButton(
        "friend/accept.png", kButtonInsets, kRowButtonSize, LobbyWidgets::text(kAcceptText), kButtonFont,
        [this, row](engine::Ref*) { AcceptFriendRuq(row); });
    accept->setPosition(kAcceptX, y);
    engine::Menu* buttons = engine::Menu::create(ignore, accept);
    // With the menu at the origin, the button positions count from the row's lower left corner.
    buttons->setPosition(Vec2());
    background->addChild(buttons, 1);
    return cell;
}

// A touch on the scan row opens the scanner, and one on a friend counts only in the delete mode.
// Request rows ignore it, because they have their own buttons.
void UI_friend::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    if (table->getTag() == kAddTableTag) {
        openScanner();
        return;
    }
    if (table->getTag() != kFriendTableTag || !deleting) return;
    const int row = static_cast<int>(cell->getIdx());
    // erase() returns how many entries it removed, so a marked row is unmarked by the test itself
    // and an unmarked one falls through to be marked.
    if (marked.erase(row)) {
        markedIds.erase(row);
    } else {
        const auto& friends = SnakeManager::getInstance()->getFriends();
        if (row < 0 || row >= static_cast<int>(friends.size())) return;
        marked.insert(row);
        // The id is noted now, while row and friend still belong together; deleteFriendOK() relies
        // on it and not on the row.
        markedIds[row] = friends[static_cast<size_t>(row)]->friendid;
    }
    // The dots are drawn while a cell is built, so the change shows only after a reload.
    friendTable->reloadData();
}

// Only the scan row reacts to being pressed, by turning about half transparent (125 of 255).
void UI_friend::tableCellHighlight(engine::TableView* table, engine::TableViewCell* cell) {
    if (table->getTag() != kAddTableTag) return;
    if (engine::Node* picture = cell->getChildByTag(kRowPictureTag)) picture->setOpacity(kPressedRow);
}

// Restores full opacity when the press ends; without it the scan row would stay faded.
void UI_friend::tableCellUnhighlight(engine::TableView* table, engine::TableViewCell* cell) {
    if (table->getTag() != kAddTableTag) return;
    if (engine::Node* picture = cell->getChildByTag(kRowPictureTag)) picture->setOpacity(kOpaque);
}
