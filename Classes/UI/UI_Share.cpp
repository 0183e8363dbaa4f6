/*
 * Builds a panel that shows two gold counts and the player's share link, and puts an invitation on
 * the clipboard. init takes the counts from the server's answer and derives link and invitation
 * from the page setting and the player's own id; then setButton and setLabel build the widgets.
 * Between onEnter and onExit the panel is registered for the server's change answers, and
 * rspAddOneCoin raises money, counts and labels together. One link label serves the scrolling
 * table and is moved into the cell the table asks for.
 */
#include "UI/UI_Share.h"

#include <tuple>
#include <utility>

#include "UI/LobbyWidgets.h"
#include "UI/UI_Button.h"
#include "UI/UI_friend.h"
#include "net/SnakeManager.h"
#include "platform/PhoneUtils.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/TableView.h"
#include "engine/widget/TableViewCell.h"
#include "msg_snakesgame.pb.h"

using engine::Vec2;

namespace {

const engine::Color3B kInk(51, 51, 51);
const engine::Size kPanelSize(884.f, 480.f);
const engine::Size kTopBarSize(884.f, 46.f);
const engine::Size kDividerSize(1.f, 372.f);
const engine::Rect kDividerInsets(0.f, 0.f, 1.f, 5.f);
const Vec2 kDividerAt(593.f, 209.f);
constexpr float kCornerInset = 5.f;
constexpr float kRightColumnFromRight = 144.f;
constexpr float kShareButtonY = 87.f;
constexpr float kCopyButtonY = 150.f;
constexpr float kFont = 26.f;
constexpr float kSmallFont = 20.f;
constexpr int kHeadingText = 18;
constexpr int kRewardsText = 19;
constexpr int kInviteText = 20;
constexpr int kFirstHintText = 21;
constexpr int kSecondHintText = 23;
constexpr int kLinkCaptionText = 25;
constexpr int kTotalText = 26;
constexpr int kTodayText = 27;
constexpr int kCopyText = 28;
constexpr int kShareText = 29;
constexpr float kHeadingX = 10.f;
// Names with FromTopLeft or BelowTop count down from the panel's top edge, plain At positions
// count up from its bottom. The coin's 95 thus lands at y 480 - 95 = 385, about level with the
// rewards line given directly as 380.
const Vec2 kCoinFromTopLeft(75.f, 95.f);
const Vec2 kRewardsAt(125.f, 380.f);
const Vec2 kInviteFromTopLeft(68.f, 165.f);
// Placed by the middle of their left edge, the two hint boxes fill y 243 to 303 and y 174 to 234,
// which leaves 9 units between them.
const engine::Size kHintBox(470.f, 60.f);
const Vec2 kFirstHintFromTopLeft(68.f, 207.f);
const Vec2 kSecondHintAt(68.f, 204.f);
const Vec2 kLinkCaptionAt(68.f, 125.f);
const engine::Size kStripSize(463.f, 33.f);
const Vec2 kStripAt(68.f, 87.f);
constexpr float kLinkX = 20.f;
constexpr float kLinkAboveMiddle = 5.f;
constexpr float kLinkRowExtra = 40.f;
constexpr float kTotalCaptionBelowTop = 95.f;
constexpr float kTotalBoxBelowTop = 137.f;
constexpr float kTodayCaptionBelowTop = 189.f;
constexpr float kTodayBoxBelowTop = 228.f;
const engine::Size kAmountBoxSize(177.f, 38.f);

// A static inside the function is built on first use, so the page can be set or read without
// depending on the order in which globals are constructed.
std::string& sharePage() {
    static std::string page = UI_Share::kDefaultSharePage;
    return page;
}

}  // namespace

// Trailing slashes go because kSharePath starts with its own: "host:80//" is stored as "host:80".
// Links built earlier keep the page they were made with.
void UI_Share::setSharePage(const std::string& schemeHostPort) {
    std::string page = schemeHostPort;
    while (!page.empty() && page.back() == '/') page.pop_back();
    sharePage() = page;
}

const std::string& UI_Share::getSharePage() { return sharePage(); }

// User id 42 gives the page followed by /dizad?appid=6701&uid=42.
std::string UI_Share::shareLinkFor(int userId) { return sharePage() + kSharePath + std::to_string(userId); }

std::string UI_Share::invitationText(const std::string& link, const std::string& friendPayload) {
    return std::string("我发现了一款有毒的贪吃蛇游戏，可一起联网对战哦! 邀请你一起来玩!") + link +
           "复制此条消息文本打开游戏，可自动添加好友哦!" + "[" + friendPayload + "]";
}

// resp may be null; the counts then start at 0 and the panel still opens. A false result means the
// base layer failed and nothing was built.
bool UI_Share::init(const Snake::RspShareAward* resp) {
    if (!engine::Layer::init()) return false;
    touchListener = LobbyWidgets::swallowTouches(this);
    addChild(LobbyWidgets::dimLayer());

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    panel = LobbyWidgets::nineSlice("share/bounced/white_bg.png", LobbyWidgets::kPanelInsets, kPanelSize);
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    addChild(panel, 1);
    topBar = LobbyWidgets::nineSlice("share/bounced/top_bg.png", LobbyWidgets::kPanelInsets, kTopBarSize);
    topBar->setAnchorPoint(Vec2(0.f, 1.f));
    topBar->setPosition(0.f, kPanelSize.height);
    panel->addChild(topBar, 1);
    engine::Node* divider = LobbyWidgets::nineSlice("share/bounced/cutoffline.png", kDividerInsets, kDividerSize);
    divider->setAnchorPoint(Vec2(0.5f, 0.5f));
    divider->setPosition(kDividerAt);
    panel->addChild(divider, 1);

    totalgold = resp ? resp->totalgold() : 0;
    todaygold = resp ? resp->todaygold() : 0;
    // The link and the counts above have to be set before setLabel, which writes them into its
    // labels; inviteText is first read when the copy button is tapped.
    shareLink = shareLinkFor(SnakeManager::getInstance()->getUserId());
    inviteText = invitationText(shareLink, UI_friend::addFriendPayload());
    setButton();
    setLabel();
    return true;
}

void UI_Share::setButton() {
    const float column = kPanelSize.width - kRightColumnFromRight;
    closeButton = LobbyWidgets::imageButton("share/button/close_btn1.png", [this](engine::Ref* s) { settingClose(s); });
    closeButton->setPosition(kPanelSize.width - kCornerInset, kPanelSize.height - kCornerInset);
    // The platform's share sheet is not part of this system: the button is there, without an action.
    shareButton = LobbyWidgets::captionButton("share/button/green_btn.png", LobbyWidgets::text(kShareText), kFont, nullptr);
    shareButton->setPosition(column, kShareButtonY);
    copyButton = LobbyWidgets::captionButton("share/button/green_btn.png", LobbyWidgets::text(kCopyText), kFont,
                                             [this](engine::Ref* s) { copyLink(s); });
    copyButton->setPosition(column, kCopyButtonY);
    engine::Menu* menu = engine::Menu::create(closeButton, shareButton, copyButton);
    // With the menu at the panel's origin, the button positions are plain panel coordinates, such
    // as x 884 - 144 = 740 for the right column.
    menu->setPosition(Vec2());
    panel->addChild(menu, 3);
}

engine::Label* UI_Share::amountBox(const Vec2& at, const engine::Size& size, int value) {
    engine::Node* box = LobbyWidgets::nineSlice("share/text.png", LobbyWidgets::kPanelInsets, size);
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setPosition(at);
    panel->addChild(box, 1);
    engine::Label* amount = LobbyWidgets::label(std::to_string(value), kFont, kInk);
    amount->setPosition(size.width / 2, size.height / 2);
    box->addChild(amount, 1);
    return amount;
}

void UI_Share::setLabel() {
    const float top = kPanelSize.height;
    auto add = [this](engine::Node* parent, int text, float size, const engine::Color3B& color, const Vec2& at) {
        engine::Label* label = LobbyWidgets::label(LobbyWidgets::text(text), size, color);
        label->setAnchorPoint(Vec2(0.f, 0.5f));
        label->setPosition(at);
        parent->addChild(label, 1);
        return label;
    };
    add(topBar, kHeadingText, kFont, engine::Color3B::WHITE, Vec2(kHeadingX, kTopBarSize.height / 2 - 1));
    if (engine::Sprite* coin = engine::Sprite::create("main/money.png")) {
        coin->setPosition(kCoinFromTopLeft.x, top - kCoinFromTopLeft.y);
        panel->addChild(coin, 1);
    }
    add(panel, kRewardsText, kFont, LobbyWidgets::kGreen, kRewardsAt);
    add(panel, kInviteText, kFont, LobbyWidgets::kGreen, Vec2(kInviteFromTopLeft.x, top - kInviteFromTopLeft.y));
    for (auto [text, at] : {std::pair<int, Vec2>{kFirstHintText, Vec2(kFirstHintFromTopLeft.x, top - kFirstHintFromTopLeft.y)},
                            std::pair<int, Vec2>{kSecondHintText, kSecondHintAt}}) {
        engine::Label* hint = add(panel, text, kSmallFont, LobbyWidgets::kGrey, at);
        hint->setDimensions(kHintBox.width, kHintBox.height);
        // Centred in its box, so that a hint of one line and one of two sit alike under their heading.
        hint->setVerticalAlignment(engine::TextVAlignment::CENTER);
    }
    add(panel, kLinkCaptionText, kSmallFont, LobbyWidgets::kGreen, kLinkCaptionAt);

    engine::Node* strip = LobbyWidgets::nineSlice("share/text.png", LobbyWidgets::kPanelInsets, kStripSize);
    strip->setAnchorPoint(Vec2(0.f, 0.5f));
    strip->setPosition(kStripAt);
    panel->addChild(strip, 1);
    linkLabel = LobbyWidgets::label(shareLink, kSmallFont, kInk);
    linkLabel->setAnchorPoint(Vec2(0.f, 0.5f));
    // Parked on the strip until the row takes it.
    linkLabel->setVisible(false);
    strip->addChild(linkLabel);
    linkTable = engine::TableView::create(this, kStripSize);
    linkTable->setDirection(engine::TableView::Direction::HORIZONTAL);
    linkTable->setDelegate(this);
    linkTable->setPosition(Vec2());
    strip->addChild(linkTable, 1);
    // The link label exists by now, so the reload can measure it for the row's size and move it
    // from the strip into its cell.
    linkTable->reloadData(false);

    const float column = kPanelSize.width - kRightColumnFromRight;
    // The flag picks both the starting count and the field that keeps the label, which
    // rspAddOneCoin later rewrites. Captions sit at y 385 and 291, their boxes at 343 and 252.
    for (auto [text, captionY, boxY, total] :
         {std::tuple<int, float, float, bool>{kTotalText, kTotalCaptionBelowTop, kTotalBoxBelowTop, true},
          std::tuple<int, float, float, bool>{kTodayText, kTodayCaptionBelowTop, kTodayBoxBelowTop, false}}) {
        engine::Label* caption = LobbyWidgets::label(LobbyWidgets::text(text), kFont, LobbyWidgets::kGreen);
        caption->setPosition(column, top - captionY);
        panel->addChild(caption, 1);
        engine::Label* amount = amountBox(Vec2(column, top - boxY), kAmountBoxSize, total ? totalgold : todaygold);
        (total ? totalLabel : todayLabel) = amount;
    }
}

// The handler captures this, so the registration must not outlive the panel; onExit is its
// counterpart.
void UI_Share::onEnter() {
    engine::Layer::onEnter();
    SnakeManager::getInstance()->regMsgHandler(
        kAlterUserDataId, [this](unsigned short id, google::protobuf::Message* m) { rspAddOneCoin(id, m); });
}

void UI_Share::onExit() {
    // No answer may reach a closed panel.
    SnakeManager::getInstance()->unregMsgHandler(kAlterUserDataId);
    eventDispatcher()->removeEventListener(touchListener);
    touchListener = nullptr;
    engine::Layer::onExit();
}

// Leaving the scene (onExit) takes the touch listener away.
void UI_Share::settingClose(engine::Ref*) { removeFromParentAndCleanup(true); }

void UI_Share::copyLink(engine::Ref*) { PhoneUtils::copyToClipboard(inviteText); }

// Changes nothing in the panel; money and counts move once rspAddOneCoin gets the server's
// agreement.
void UI_Share::reqAddOneCoin() {
    Snake::AddCoin msg;
    msg.set_userid(SnakeManager::getInstance()->getUserId());
    msg.set_coin(kRewardCoins);
    SnakeManager::getInstance()->sendRequest(kAddCoinId, msg);
}

// Drops whatever is not a successful answer carrying kAddCoinId, including a null or differently
// typed message. The sum added is the constant kRewardCoins, not a figure from the answer: money
// 100, total 5 and today 2 become 101, 6 and 3.
void UI_Share::rspAddOneCoin(unsigned short, google::protobuf::Message* message) {
    auto* answer = dynamic_cast<Snake::RspAlterUserData*>(message);
    if (!answer || !answer->succ() || !answer->has_id() || answer->id() != kAddCoinId) return;
    SnakeManager* manager = SnakeManager::getInstance();
    manager->setMoney(manager->getMoney() + kRewardCoins);
    // Takes effect when the panel hangs directly under a UI_Button; with another parent, or none,
    // the cast gives null and the step is skipped.
    if (auto* bar = dynamic_cast<UI_Button*>(getParent())) bar->setMoney(manager->getMoney());
    totalgold += kRewardCoins;
    todaygold += kRewardCoins;
    totalLabel->setString(std::to_string(totalgold));
    todayLabel->setString(std::to_string(todaygold));
}

// The row grows with the link: a link 500 wide gives a row of 540 in a strip of 463, which leaves
// 77 to scroll. Without a label the row is 40 by 0.
engine::Size UI_Share::cellSizeForTable(engine::TableView*) {
    const engine::Size size = linkLabel ? linkLabel->getContentSize() : engine::Size();
    return engine::Size(size.width + kLinkRowExtra, size.height);
}

engine::TableViewCell* UI_Share::tableCellAtIndex(engine::TableView* table, ssize_t) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    if (!linkLabel) return cell;
    if (linkLabel->getParent() != cell) {
        // The extra reference keeps the label alive between its two parents; without it, leaving
        // the old one could free it.
        linkLabel->retain();
        linkLabel->removeFromParentAndCleanup(false);
        cell->addChild(linkLabel);
        linkLabel->release();
    }
    linkLabel->setVisible(true);
    linkLabel->setPosition(kLinkX, cellSizeForTable(table).height / 2 + kLinkAboveMiddle);
    return cell;
}
