/*
 * Runs the shop scene, a scrolling table of skins or effects that can be bought or put on.
 * shopInit loads the catalogue, marks what the player owns, starts countdowns for timed effects
 * and sorts both lists; the two tabs then choose which list the table draws. A touched item goes
 * through isSkinBuy to the server, and onRspAlterUserData applies a successful answer to the item
 * held in chosenId, sorts again and redraws. Indexes refer to the open tab's list, so they mean
 * something only until the next sort or tab change.
 */
#include "UI/UI_Shop.h"

#include <algorithm>
#include <new>

#include "UI/LobbyWidgets.h"
#include "UI/MenuSimple.h"
#include "UI/UI_Button.h"
#include "UI/UI_Notice.h"
#include "game/SnakeCatalogue.h"
#include "net/SnakeManager.h"
#include "engine/base/Clock.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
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

const engine::Rect kItemInsets(15.f, 15.f, 10.f, 10.f);
const engine::Size kItemSize(217.f, 328.f);
const engine::Size kCellSize(1200.f, 350.f);
const engine::Size kTableSize(1200.f, 425.f);
const Vec2 kTablePos(30.f, 100.f);
constexpr float kFirstItemX = 220.f;
constexpr float kItemStep = 250.f;
constexpr float kItemY = 180.f;
const Vec2 kPlatePos(108.f, 45.f);
constexpr float kNameBelowTop = 25.f;
constexpr float kTermRight = 40.f;
constexpr float kTermBelowTop = 60.f;
const engine::Size kTermPadding(14.f, 4.f);
constexpr float kCoinGap = 10.f;
const Vec2 kEffectPreviewPos(108.f, 220.f);
constexpr float kEffectPreviewScale = 2.f;
const Vec2 kSkinPreviewPos(108.f, 178.f);
constexpr float kSkinPreviewScale = 0.88f;
constexpr int kLabelZ = 2;
constexpr int kParticleZ = 1;

constexpr float kNameFont = 26.f;
constexpr float kTermFont = 16.f;
constexpr float kCountdownFont = 12.f;
constexpr float kTitleFont = 36.f;
constexpr float kTabFont = 24.f;

constexpr float kBackFromRight = 72.f;
constexpr float kBackY = 67.f;
const Vec2 kTitleFromTopLeft(60.f, 60.f);
const Vec2 kGoldBoxFromTopLeft(145.f, 62.f);
constexpr float kGoldBoxWiden = 40.f;
// Least distance from the title to the gold box. A title 100 wide starts at 60 and ends at 160, so
// the box moves from 145 to 172; one 60 wide ends at 120 and leaves it at 145.
constexpr float kTitleGap = 12.f;
const Vec2 kGoldCoinPos(18.f, 18.f);
const Vec2 kGoldLabelPos(50.f, 18.f);
constexpr float kHintY = 50.f;
constexpr float kTabY = 580.f;
const engine::Size kTabBackSize(352.f, 51.f);
constexpr float kTabWidth = 174.f;

constexpr int kTitleText = 16;
constexpr int kSkinHintText = 17;
constexpr int kEffectHintText = 143;
constexpr int kSkinTabText = 141;
constexpr int kEffectTabText = 142;
constexpr int kOwnedText = 105;
constexpr int kWornText = 107;
constexpr int kWaitText = 94;
constexpr int kBuyingText = 106;
constexpr int kBoughtText = 90;
constexpr int kBuyFailedText = 92;
constexpr int kWearFailedText = 109;
constexpr int kWornNowText = 108;

constexpr const char* kPlaceholder = "connecting...";
constexpr const char* kBackground = "main/background.png";
constexpr const char* kBackImage = "share/button/back.png";
constexpr int kConfirmZ = 5;
constexpr int kWaitZ = 1;
constexpr int kQuitZ = 100;
constexpr float kCountdownPeriod = 1.f;

}  // namespace

// If the shop cannot be created, the returned scene is empty rather than null. Both arguments may
// be null; buttonBar is kept as a plain pointer and used when a purchase changes the gold, so it
// must outlive the shop.
engine::Scene* UI_Shop::createScene(const Snake::Player* player, UI_Button* buttonBar) {
    engine::Scene* scene = engine::Scene::create();
    UI_Shop* shop = UI_Shop::create();
    if (shop && shop->shopInit(player, buttonBar)) scene->addChild(shop);
    return scene;
}

// Balances the retain in shopInit for countdowns still in the list; deadlineupdate has already
// released those that ran out.
UI_Shop::~UI_Shop() {
    for (LeftTimeLabel& left : leftTimes)
        if (left.label) left.label->release();
}

int64_t UI_Shop::now() { return engine::Clock::timeOfDay().seconds; }

// The steps depend on one another: parseJson fills the lists that the ownership pass and the sort
// read, and skinCallback at the end needs the table, the hint label and both tabs. A null player
// gives an empty owned set, the skin known to SnakeManager and -1 as the effect.
bool UI_Shop::shopInit(const Snake::Player* player, UI_Button* bar) {
    buttonBar = bar;
    LobbyWidgets::swallowTouches(this);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    owned.clear();
    parseJson();
    const int effectCount = static_cast<int>(effects.size());
    if (player) {
        for (const Snake::Article& article : player->article()) {
            owned.insert(article.articleid());
            // An article gets a countdown if it has an expiry time and its id lies in the effect
            // range. With 5 effects, kFirstEffectId to kFirstEffectId + 4 pass, while a lower id
            // gives a negative k. Articles outside the range are still owned, just without a
            // countdown.
            const int k = article.articleid() - kFirstEffectId;
            if (article.has_exceed_time() && k >= 0 && k < effectCount) {
                LeftTimeLabel left;
                left.articleid = article.articleid();
                left.exceedTime = static_cast<int32_t>(article.exceed_time());
                leftTimes.push_back(left);
            }
        }
    }
    const int64_t t = now();
    // Articles past their time leave the owned set before ArticleSort runs, so the first table
    // drawn already has them right. A remainder of exactly 0 still counts as owned.
    for (auto it = leftTimes.begin(); it != leftTimes.end();) {
        const int64_t left = static_cast<int64_t>(it->exceedTime) - t;
        if (left < 0) {
            owned.erase(it->articleid);
            it = leftTimes.erase(it);
            continue;
        }
        it->label = LobbyWidgets::label(countdownText(left), kCountdownFont, engine::Color3B::WHITE);
        // A countdown label moves from row to row as the table is rebuilt and can be without a
        // parent in between, so the list holds a reference of its own.
        it->label->retain();
        ++it;
    }
    curSkin = player ? player->curskin() : SnakeManager::getInstance()->getSkinID();
    curEffect = player && player->has_curvision() ? player->curvision() : -1;
    ArticleSort();

    // The frames must be in the cache before the first reloadData, since setSkin finds skin
    // pictures by frame name.
    if (!plistFile.empty()) engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(plistFile);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        background->setPosition(visible.width / 2, visible.height / 2);
        addChild(background);
    }

    tableView = engine::TableView::create(this, kTableSize);
    tableView->setDirection(engine::TableView::Direction::VERTICAL);
    tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    tableView->setDelegate(this);
    tableView->setPosition(kTablePos);
    addChild(tableView, 1);

    setButton();
    addTabs();
    skinCallback(nullptr);
    return true;
}

// Copies the shared catalogue into the shop's own lists, which can then be sorted and marked
// without touching it. If only the effects are missing, the skins stay and the effects tab has no
// rows.
void UI_Shop::parseJson() {
    skins.clear();
    effects.clear();
    const SnakeCatalogue& catalogue = SnakeCatalogue::shared();
    // Without the skin catalogue the shop has nothing to show under either tab.
    if (!catalogue.skinsLoaded()) return;
    plistFile = catalogue.shopPlist();
    for (const SnakeCatalogue::Skin& entry : catalogue.skins()) {
        shopSave skin;
        skin.id = entry.id;
        skin.price = entry.price;
        skin.name = entry.name;
        skin.chinesename = entry.chinesename;
        skins.push_back(skin);
    }
    if (!catalogue.effectsLoaded()) return;
    for (const SnakeCatalogue::Effect& entry : catalogue.effectList()) {
        Effect effect;
        effect.id = entry.id;
        effect.price = entry.price;
        effect.name = entry.name;
        effect.snakeid = entry.snakeid;
        effect.name2 = entry.name2;
        effect.limitDays = entry.limitDays;
        effects.push_back(effect);
    }
}

// The worn test comes first, so a worn id gets kWorn even when it is not in the owned set. Both
// lists then run from the highest state to the lowest. The call moves entries, so an index taken
// before it may name another item afterwards.
void UI_Shop::ArticleSort() {
    auto stateOf = [this](int id, int worn) { return id == worn ? kWorn : (isOnstage(id) ? kOwned : kNotOwned); };
    for (shopSave& skin : skins) skin.state = stateOf(skin.id, curSkin);
    for (Effect& effect : effects) effect.state = stateOf(effect.id, curEffect);
    std::sort(skins.begin(), skins.end(), [](const shopSave& a, const shopSave& b) { return a.state > b.state; });
    std::sort(effects.begin(), effects.end(), [](const Effect& a, const Effect& b) { return a.state > b.state; });
}

// Each unit is taken from what the larger ones leave over: 93784 seconds are 1 day, the 7384 left
// hold 2 hours, the 184 left hold 3 minutes, and 4 seconds remain. Expects 0 or more; shopInit and
// deadlineupdate drop expired entries before calling.
std::string UI_Shop::countdownText(int64_t r) {
    return "还剩" + std::to_string(r / 86400) + "天" + std::to_string((r % 86400) / 3600) + "小时" +
           std::to_string((r % 3600) / 60) + "分钟" + std::to_string(r % 60) + "秒";
}

void UI_Shop::setButton() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::MenuItemSprite* back = LobbyWidgets::imageButton(kBackImage, [this](engine::Ref* s) { shopClose(s); });
    back->setPosition(visible.width - kBackFromRight, kBackY);
    engine::Menu* menu = engine::Menu::create(back);
    menu->setPosition(Vec2());
    addChild(menu, 2);

    engine::Label* title = LobbyWidgets::label(LobbyWidgets::text(kTitleText), kTitleFont, LobbyWidgets::kGreen);
    title->setAnchorPoint(Vec2(0.f, 1.f));
    title->setPosition(kTitleFromTopLeft.x, visible.height - kTitleFromTopLeft.y);
    addChild(title, 2);

    engine::Size boxSize(0.f, 0.f);
    // Loaded just to measure: the box takes the image's own size plus kGoldBoxWiden. Without the
    // image it is 40 wide and has no height.
    if (engine::Sprite* plain = engine::Sprite::create("shop/text_bg1.png")) boxSize = plain->getContentSize();
    boxSize.width += kGoldBoxWiden;
    engine::Node* box = LobbyWidgets::nineSlice("shop/text_bg1.png", LobbyWidgets::kPanelInsets, boxSize);
    box->setAnchorPoint(Vec2(0.f, 1.f));
    // A title longer than the room before the gold box pushes the box along rather than under it.
    const float boxX = std::max(kGoldBoxFromTopLeft.x, title->getBoundingBox().maxX() + kTitleGap);
    box->setPosition(boxX, visible.height - kGoldBoxFromTopLeft.y);
    addChild(box, 2);
    if (engine::Sprite* coin = engine::Sprite::create("shop/coin1.png")) {
        coin->setPosition(kGoldCoinPos);
        box->addChild(coin);
    }
    goldLabel = LobbyWidgets::label(std::to_string(SnakeManager::getInstance()->getMoney()), kNameFont, LobbyWidgets::kGreen);
    goldLabel->setAnchorPoint(Vec2(0.f, 0.5f));
    goldLabel->setPosition(kGoldLabelPos);
    box->addChild(goldLabel, 1);

    hintLabel = LobbyWidgets::label("", kNameFont, LobbyWidgets::kGreen);
    hintLabel->setAnchorPoint(Vec2(0.5f, 0.f));
    hintLabel->setPosition(visible.width / 2, kHintY);
    addChild(hintLabel, 2);
}

// One number selects one of four faces: 0 and 1 belong to the skins tab, 2 and 3 to the effects
// tab, and odd numbers are the inactive look. So 3 is the effects tab while closed, with a green
// caption.
engine::Node* UI_Shop::shopMenuitemSp(int n) {
    const bool inactive = n % 2 == 1;
    engine::Sprite* face = engine::Sprite::create(inactive ? "rank/ranktype1.png" : "rank/rankgreen1.png");
    if (!face) {
        face = engine::Sprite::create();
        face->setContentSize(engine::Size(kTabWidth, kTabBackSize.height));
    }
    engine::Label* caption = LobbyWidgets::label(LobbyWidgets::text(n < 2 ? kSkinTabText : kEffectTabText), kTabFont,
                                                 inactive ? LobbyWidgets::kGreen : engine::Color3B::WHITE);
    const engine::Size size = face->getContentSize();
    caption->setPosition(size.width / 2, size.height / 2);
    face->addChild(caption);
    return face;
}

void UI_Shop::addTabs() {
    // Serves for its width and is not added to the scene; the tabs meet at the middle of the
    // background picture, or of the screen if there is none.
    engine::Sprite* background = engine::Sprite::create(kBackground);
    const float x = background ? background->getContentSize().width / 2
                               : engine::Director::getInstance()->getVisibleSize().width / 2;
    engine::Node* back = LobbyWidgets::nineSlice("friend/accept.png", LobbyWidgets::kPanelInsets, kTabBackSize);
    back->setAnchorPoint(Vec2(0.5f, 0.5f));
    back->setPosition(x, kTabY);
    addChild(back, 1);

    auto face = [this](int n) { return engine::MenuItemSprite::create(shopMenuitemSp(n), shopMenuitemSp(n)); };
    // In both toggles index 0 is the inactive face and index 1 the active one; skinCallback and
    // effectCallback rely on this order.
    skinTab = engine::MenuItemToggle::createWithCallback([this](engine::Ref* s) { skinCallback(s); }, face(1), face(0));
    skinTab->setAnchorPoint(Vec2(1.f, 0.5f));
    skinTab->setPosition(x, kTabY);
    effectTab = engine::MenuItemToggle::createWithCallback([this](engine::Ref* s) { effectCallback(s); }, face(3), face(2));
    effectTab->setAnchorPoint(Vec2(0.f, 0.5f));
    // The half turn set below swings the tab round its left edge, anchored at x + 174, so a face
    // 174 wide reaches back to x, where the skins tab ends.
    effectTab->setPosition(x + kTabWidth, kTabY);
    // The effects tab is the skins tab's picture turned round; its captions are turned back upright.
    effectTab->setRotation(180.f);
    // Goes from sub item to face to caption, so the caption must stay a direct child of the face
    // that shopMenuitemSp returns.
    for (engine::MenuItem* sub : effectTab->getSubItems())
        for (engine::Node* child : sub->getChildren())
            for (engine::Node* caption : child->getChildren()) caption->setRotation(180.f);
    engine::Menu* menu = engine::Menu::create(skinTab, effectTab);
    menu->setPosition(Vec2());
    addChild(menu, 2);
}

void UI_Shop::skinCallback(engine::Ref*) {
    if (tab != kSkinTab) {
        skinTab->setSelectedIndex(1);
        effectTab->setSelectedIndex(0);
        // Set before the reload, because the table's callbacks ask tab which list to draw.
        tab = kSkinTab;
        tableView->reloadData(false);
        hintLabel->setString(LobbyWidgets::text(kSkinHintText));
    } else {
        // A tap on the open tab turns its toggle too, so the active face is put back and the table
        // is left as it is.
        skinTab->setSelectedIndex(1);
    }
}

void UI_Shop::effectCallback(engine::Ref*) {
    if (tab != kEffectTab) {
        effectTab->setSelectedIndex(1);
        skinTab->setSelectedIndex(0);
        tab = kEffectTab;
        tableView->reloadData(false);
        hintLabel->setString(LobbyWidgets::text(kEffectHintText));
    } else {
        effectTab->setSelectedIndex(1);
    }
}

// The handler and the timer both call into this object, so onExit has to undo both.
void UI_Shop::onEnter() {
    engine::Layer::onEnter();
    SnakeManager::getInstance()->regMsgHandler(
        kAlterUserDataId, [this](unsigned short id, google::protobuf::Message* m) { onRspAlterUserData(id, m); });
    schedule(&UI_Shop::deadlineupdate, kCountdownPeriod);
}

void UI_Shop::onExit() {
    SnakeManager::getInstance()->unregMsgHandler(kAlterUserDataId);
    unschedule(&UI_Shop::deadlineupdate);
    engine::Layer::onExit();
}

// Works out the remainder from the clock on each tick, so late ticks do not add up to an error.
// Dropping an entry gives up the list's reference; a label still shown in a row lives on through
// its parent.
void UI_Shop::deadlineupdate(float) {
    const int64_t t = now();
    for (auto it = leftTimes.begin(); it != leftTimes.end();) {
        const int64_t left = static_cast<int64_t>(it->exceedTime) - t;
        if (left < 0) {
            // The row keeps showing the item until it is rebuilt; from now on it is not owned.
            owned.erase(it->articleid);
            if (it->label) it->label->release();
            it = leftTimes.erase(it);
            continue;
        }
        it->label->setString(countdownText(left));
        ++it;
    }
}

int UI_Shop::itemCount() const {
    return static_cast<int>(tab == kSkinTab ? skins.size() : effects.size());
}

int UI_Shop::itemId(int index) const { return tab == kSkinTab ? skins[index].id : effects[index].id; }

int UI_Shop::itemState(int index) const { return tab == kSkinTab ? skins[index].state : effects[index].state; }

std::string UI_Shop::getSkinName(int index) const {
    return tab == kSkinTab ? skins[index].chinesename : effects[index].name2;
}

// Searches the open tab's list by id, since sorting moves the entries, and gives 0 for an id that
// is not in it.
int UI_Shop::priceOf(int id) const {
    if (tab == kSkinTab) {
        for (const shopSave& skin : skins)
            if (skin.id == id) return skin.price;
    } else {
        for (const Effect& effect : effects)
            if (effect.id == id) return effect.price;
    }
    return 0;
}

// The result points into leftTimes and is good only until the list changes, so use it at once.
// Null means that the item has no running countdown.
LeftTimeLabel* UI_Shop::leftTimeOf(int id) {
    for (LeftTimeLabel& left : leftTimes)
        if (left.articleid == id) return &left;
    return nullptr;
}

engine::Size UI_Shop::cellSizeForTable(engine::TableView*) { return kCellSize; }

// Rounds up, so one item past a full row gets a row of its own and an empty list gives none.
ssize_t UI_Shop::numberOfCellsInTableView(engine::TableView*) {
    return (itemCount() + kItemsPerRow - 1) / kItemsPerRow;
}


// A reused cell is emptied first, which also takes out any countdown label; buildItem puts that in
// again where it belongs. The menu has to stay the cell's first child, as itemButton looks for
// items there. The last row stops at the end of the list.
engine::TableViewCell* UI_Shop::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (cell) {
        cell->removeAllChildrenWithCleanup(true);
    } else {
        cell = engine::TableViewCell::create();
    }
    MenuSimple* menu = MenuSimple::create(false);
    menu->setClipNode(table);
    menu->setAllowRetouch(true);
    menu->setPosition(Vec2());
    cell->addChild(menu);
    const int first = static_cast<int>(idx) * kItemsPerRow;
    for (int k = 0; k < kItemsPerRow && first + k < itemCount(); ++k) buildItem(menu, first + k, k);
    return cell;
}

void UI_Shop::buildItem(engine::Node* menu, int index, int k) {
    const int id = itemId(index);
    const bool isOwned = isOnstage(id);
    const bool wornNow = isOwned && isWorn(id);
    const bool effectTabShown = tab == kEffectTab;
    const char* image = effectTabShown ? (wornNow ? "shop/effect_bg2.png" : "shop/effect_bg.png")
                                       : (wornNow ? "shop/skin_bg2.png" : "shop/skin_bg.png");
    engine::Node* normal = LobbyWidgets::nineSlice(image, kItemInsets, kItemSize);
    engine::Node* pressed = LobbyWidgets::nineSlice(image, kItemInsets, kItemSize);
    pressed->setOpacity(LobbyWidgets::kPressedOpacity);
    // The callback holds the id and not the index, because the lists may be sorted again while the
    // card is on screen. The same id becomes the tag by which itemButton finds the card.
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, pressed, [this, id](engine::Ref*) { isSkinBuy(id); });
    item->setPosition(kFirstItemX + kItemStep * k, kItemY);
    item->setTag(id);
    menu->addChild(item);

    engine::Node* plate = engine::Sprite::create(wornNow ? "shop/text_bg3.png" : "shop/text_bg2.png");
    if (!plate) plate = engine::Node::create();
    plate->setPosition(kPlatePos);
    item->addChild(plate, 1);
    const engine::Size plateSize = plate->getContentSize();

    engine::Label* name = LobbyWidgets::label(getSkinName(index), kNameFont, LobbyWidgets::kGreen);
    name->setAnchorPoint(Vec2(0.5f, 1.f));
    name->setPosition(kItemSize.width / 2, kItemSize.height - kNameBelowTop);
    item->addChild(name, kLabelZ);

    if (effectTabShown && !isOwned) {
        engine::Label* term = LobbyWidgets::label(effects[index].limitDays, kTermFont, engine::Color3B::WHITE);
        // White on the light card needs a tag behind it to be read; the tag hangs just under the name.
        const engine::Size tagSize(term->getContentSize().width + kTermPadding.width,
                                   term->getContentSize().height + kTermPadding.height);
        // The name's top is at 303, so a name 30 tall ends at 273 and a tag 20 high is centred at
        // 263, below the fixed 328 - 60 = 268. With a name 20 tall the tag could sit at 273, and
        // the fixed 268 wins.
        const float nameBottom = name->getBoundingBox().minY();
        const Vec2 at(kItemSize.width / 2 + kTermRight,
                      std::min(kItemSize.height - kTermBelowTop, nameBottom - tagSize.height / 2));
        engine::Node* tag = LobbyWidgets::nineSlice("shop/text_bg2.png", LobbyWidgets::kPanelInsets, tagSize);
        tag->setAnchorPoint(Vec2(0.5f, 0.5f));
        tag->setPosition(at);
        item->addChild(tag, kLabelZ);
        term->setPosition(at);
        item->addChild(term, kLabelZ);
    }
    if (isOwned) {
        engine::Label* mark = LobbyWidgets::label(LobbyWidgets::text(wornNow ? kWornText : kOwnedText), kNameFont,
                                                  engine::Color3B::WHITE);
        mark->setPosition(plateSize.width / 2, plateSize.height / 2);
        plate->addChild(mark);
        // A timed effect shows its countdown instead of the owned or worn text; the emptied mark
        // still gives the position. The label may hang on an older plate, so it is detached,
        // without cleanup, before it is added here.
        LeftTimeLabel* left = effectTabShown ? leftTimeOf(id) : nullptr;
        if (left && left->label) {
            mark->setString("");
            left->label->removeFromParentAndCleanup(false);
            left->label->setPosition(mark->getPosition());
            plate->addChild(left->label, 1);
        }
    } else {
        if (engine::Sprite* coin = engine::Sprite::create("shop/coin2.png")) {
            coin->setAnchorPoint(Vec2(0.f, 0.5f));
            coin->setPosition(plateSize.width / 2 + kCoinGap, plateSize.height / 2);
            plate->addChild(coin);
        }
        const int price = tab == kSkinTab ? skins[index].price : effects[index].price;
        engine::Label* priceLabel = LobbyWidgets::label(std::to_string(price), kNameFont, engine::Color3B::WHITE);
        // The price ends at the plate's middle and the coin starts 10 to the right of it, so
        // longer prices grow to the left.
        priceLabel->setAnchorPoint(Vec2(1.f, 0.5f));
        priceLabel->setPosition(plateSize.width / 2, plateSize.height / 2);
        plate->addChild(priceLabel);
    }
    setSkin(item, index);
}

// An effect appears as particles over a picture of the skin that its snakeid names. That skin is
// searched by id, as sorting changes positions; if none matches, the card keeps its particles and
// goes without a picture.
void UI_Shop::setSkin(engine::Node* item, int index) {
    int skinId = 0;
    if (tab == kEffectTab) {
        const Effect& effect = effects[index];
        if (engine::ParticleSystem* particles = engine::ParticleSystem::create(effect.name)) {
            particles->setPosition(kEffectPreviewPos);
            particles->setScale(kEffectPreviewScale);
            item->addChild(particles, kParticleZ);
        }
        skinId = effect.snakeid;
    } else {
        skinId = skins[index].id;
    }
    const shopSave* skin = nullptr;
    for (const shopSave& s : skins)
        if (s.id == skinId) skin = &s;
    if (!skin) return;
    if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(skin->name)) {
        picture->setPosition(kSkinPreviewPos);
        picture->setScale(kSkinPreviewScale);
        item->addChild(picture);
    }
}

// Looks through the rows the table has a cell for, so null can also mean that the item's row has
// none at the moment.
engine::MenuItemSprite* UI_Shop::itemButton(int id) const {
    const ssize_t rows = (itemCount() + kItemsPerRow - 1) / kItemsPerRow;
    for (ssize_t r = 0; r < rows; ++r) {
        engine::TableViewCell* cell = tableView->cellAtIndex(r);
        if (!cell || cell->getChildren().empty()) continue;
        if (auto* item = dynamic_cast<engine::MenuItemSprite*>(cell->getChildren()[0]->getChildByTag(id))) return item;
    }
    return nullptr;
}

// The tag allows one such notice at a time: the old one goes before the next is added, and
// onRspAlterUserData puts the result in its place under the same tag.
void UI_Shop::showWait(int text) {
    removeChildByTag(kWaitTag);
    UI_Notice* wait = UI_Notice::create();
    wait->noticeInit(UI_Notice::kPlainText, kPlaceholder);
    wait->setNoticeString(LobbyWidgets::text(text));
    addChild(wait, kWaitZ, kWaitTag);
}

// One request serves both to buy and to put on: an item not owned asks for confirmation first, an
// owned one is sent at once. The scroll offset is saved because a successful answer rebuilds the
// table.
void UI_Shop::isSkinBuy(int id) {
    chosenId = id;
    savedOffset = tableView->getContentOffset();
    if (!isOnstage(id)) {
        UI_Notice* confirm = UI_Notice::create();
        confirm->noticeShopBtInit([this] { skinBuy(); });
        addChild(confirm, kConfirmZ);
        return;
    }
    showWait(kWaitText);
    SnakeManager::getInstance()->regReqBuyArticle(id);
}

void UI_Shop::skinBuy() {
    showWait(kBuyingText);
    SnakeManager::getInstance()->regReqBuyArticle(chosenId);
}

void UI_Shop::onRspAlterUserData(unsigned short, google::protobuf::Message* message) {
    auto* answer = dynamic_cast<Snake::RspAlterUserData*>(message);
    // Before any item was touched there is nothing the answer could be about.
    if (!answer || chosenId == kNothingChosen) return;
    removeChildByTag(kWaitTag);
    UI_Notice* notice = UI_Notice::create();
    notice->noticeInit(UI_Notice::kSelfClosingText, kPlaceholder);
    addChild(notice, kWaitZ, kWaitTag);
    // Read before the owned set changes, since this alone tells a purchase from putting an item
    // on. A refused request changes the notice and nothing else.
    const bool wasOwned = isOnstage(chosenId);
    if (!answer->succ()) {
        notice->setNoticeString(LobbyWidgets::text(wasOwned ? kWearFailedText : kBuyFailedText));
        return;
    }
    SnakeManager* manager = SnakeManager::getInstance();
    if (wasOwned) {
        // Ids below the skin count are taken as skins, the others as effects: with 10 skins, 9 is
        // a skin and 10 an effect. Skin ids therefore have to run from 0 without gaps.
        if (chosenId >= 0 && chosenId < static_cast<int>(skins.size())) {
            curSkin = chosenId;
            manager->setSkinID(chosenId);
        } else {
            curEffect = chosenId;
            manager->setEffect(chosenId);
        }
        notice->setNoticeString(LobbyWidgets::text(kWornNowText));
    } else {
        // The new balance is worked out here, not read from the answer: 500 gold less a price of
        // 120 leaves 380, which goes to the manager, the shop's label and, if there is one, the
        // button bar.
        const int gold = manager->getMoney() - priceOf(chosenId);
        manager->setMoney(gold);
        goldLabel->setString(std::to_string(gold));
        if (buttonBar) buttonBar->setMoney(gold);
        owned.insert(chosenId);
        notice->setNoticeString(LobbyWidgets::text(kBoughtText));
    }
    ArticleSort();
    tableView->reloadData();
    // Has to follow the reload, which may move the view. The player returns to the scroll position
    // saved in isSkinBuy, though sorting may have moved the item itself.
    tableView->setContentOffset(savedOffset, false);
}

// Returns to the scene beneath, so the shop has to be pushed onto the director rather than replace
// the running scene.
void UI_Shop::shopClose(engine::Ref*) { engine::Director::getInstance()->popScene(); }

void UI_Shop::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    // A quit notice already open is found by its tag, so pressing Back again does not stack a
    // second one.
    if (keyCode != engine::KeyCode::Back || getChildByTag(kQuitTag)) return;
    UI_Notice* quit = UI_Notice::create();
    quit->noticeBack();
    addChild(quit, kQuitZ, kQuitTag);
}
