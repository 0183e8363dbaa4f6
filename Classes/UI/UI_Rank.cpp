/*
 * Builds the leaderboard screen from one answer and lets the player switch between its lists.
 * createScene creates the layer and hands it the answer; rankInit copies the lines into lists
 * before it builds the ranking bar and the mode toggles. From then on mode, sub and shown hold the
 * choice: selectMode and showRanking change them and reload the table, whose data source methods
 * read lists[shown]. The head pictures outlive the cells that show them, because the lines hold a
 * reference until the destructor runs.
 */
#include "UI/UI_Rank.h"

#include <algorithm>
#include <new>
#include <sstream>

#include "UI/LobbyWidgets.h"
#include "UI/UI_Notice.h"
#include "net/SnakeManager.h"
#include "platform/HttpGetImg.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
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

const engine::Color3B kDimmed(114, 114, 114);
const engine::Size kPanelSize(772.f, 503.f);
const engine::Size kHeaderSize(772.f, 46.f);
const engine::Size kCellSize(772.f, 60.f);
const engine::Size kLineSize(768.f, 58.f);
// Half of kCellSize (772 / 2 = 386, 60 / 2 = 30), so a change of the cell size has to move this
// point too.
const Vec2 kLineCentre(386.f, 30.f);
const engine::Rect kLineInsets(13.f, 13.f, 5.f, 5.f);
const engine::Rect kPanelInsets(5.f, 5.f, 1.f, 1.f);
constexpr float kPanelY = 293.f;
constexpr float kBarAboveHeader = 70.f;
constexpr float kPlaceX = 37.f;
constexpr float kNameCaptionX = 274.f;
constexpr float kValueX = 566.f;
constexpr float kHeadX = 169.f;
constexpr float kHeadScale = 0.6f;
constexpr float kNameX = 225.f;
constexpr float kCaptionFont = 26.f;
constexpr float kPlaceFont = 30.f;
constexpr float kToggleX = 134.f;
constexpr float kToggleY[UI_Rank::kModes] = {516.f, 330.f, 140.f};
// Counted from the toggle's own origin, since the caption is the toggle's child; the negative
// value puts it below the picture.
constexpr float kToggleCaptionY = -25.f;
constexpr float kBackFromRight = 72.f;
constexpr float kBackY = 67.f;
constexpr int kMedals = 3;

constexpr int kPlaceText = 43;
constexpr int kNameText = 44;
constexpr int kFirstValueText = 31;
constexpr int kSecondValueText = 32;
constexpr int kSportValueText = 50;
constexpr int kRankingTexts[UI_Rank::kModes] = {40, 41, 42};
constexpr int kModeTexts[UI_Rank::kModes] = {52, 53, 54};
// The first list of each mode, and its first value caption.
constexpr int kFirstList[UI_Rank::kModes] = {0, 2, 4};
constexpr int kModeValueText[UI_Rank::kModes] = {kFirstValueText, kFirstValueText, kSportValueText};
constexpr int kSportMode = 2;
// The value of sub in the sport mode. It is not added to kFirstList, which already gives list 4,
// the last one.
constexpr int kSportRanking = 2;
constexpr const char* kSelectedFaces[UI_Rank::kModes] = {"rank/endless_select.png", "rank/limit_select.png",
                                                         "rank/sport_select.png"};
constexpr const char* kUnselectedFaces[UI_Rank::kModes] = {"rank/endless_unselect.png", "rank/limit_unselect.png",
                                                           "rank/sport_unselect.png"};
constexpr int kQuitZ = 100;

// Makes one face of a mode toggle. An empty sprite stands in when the picture cannot be created,
// so the toggle still gets both items and the indices 0 and 1 keep their meaning.
engine::MenuItemSprite* face(const char* image) {
    engine::Sprite* picture = engine::Sprite::create(image);
    if (!picture) picture = engine::Sprite::create();
    return engine::MenuItemSprite::create(picture, nullptr);
}

}  // namespace

// The scene is returned even when the layer could not be created; it is then empty. A null answer
// is no such failure: it gives a complete board with empty lists.
engine::Scene* UI_Rank::createScene(const Snake::RespRank* resp) {
    engine::Scene* scene = engine::Scene::create();
    UI_Rank* board = UI_Rank::create();
    if (board && board->rankInit(resp)) scene->addChild(board);
    return scene;
}

// Gives back the one reference that rankInit took for each head. playerRank copies the bare
// pointer without a further retain, so a line dropped from lists elsewhere would have to release
// its head itself.
UI_Rank::~UI_Rank() {
    for (auto& list : lists)
        for (playerRank& line : list)
            if (line.head) line.head->release();
}

// 12.5 gives "12.5" and 3 gives "3"; from seven digits before the point on the exponent form
// appears, so 1234567 gives "1.23457e+06".
std::string UI_Rank::floatText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Picture bytes win over a picture number, and a number such as 7 leads to "account/7.png". A null
// portrait, or one with neither field, gets the mask image. The result can be null when the
// picture cannot be made, so callers have to check it.
engine::Sprite* UI_Rank::headPicture(const Snake::UserPortrait* portrait) {
    if (portrait && portrait->has_portrait()) return HttpGetImg::maskedSpriteFromBytes(portrait->portrait());
    if (portrait && portrait->has_portraitid())
        return engine::Sprite::create("account/" + std::to_string(portrait->portraitid()) + ".png");
    return engine::Sprite::create(HttpGetImg::kMaskImage);
}

bool UI_Rank::rankInit(const Snake::RespRank* resp) {
    LobbyWidgets::swallowTouches(this);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (engine::Sprite* background = engine::Sprite::create("main/background.png")) {
        background->setPosition(visible.width / 2, visible.height / 2);
        addChild(background);
    }
    setButton();

    engine::Node* panel = LobbyWidgets::nineSlice("rank/mail_background.png", kPanelInsets, kPanelSize);
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(visible.width / 2, kPanelY);
    addChild(panel, 1);
    // The header stands exactly on the panel's upper edge: 293 + 251.5 + 23 = 567.5. The ranking
    // bar further down is placed from the same value, at 637.5.
    const float headerY = kPanelY + kPanelSize.height / 2 + kHeaderSize.height / 2;
    engine::Node* header = LobbyWidgets::nineSlice("rank/mail_top.png", kPanelInsets, kHeaderSize);
    header->setAnchorPoint(Vec2(0.5f, 0.5f));
    header->setPosition(visible.width / 2, headerY);
    addChild(header, 1);
    const int headerTexts[] = {kPlaceText, kNameText, kFirstValueText};
    const float headerX[] = {kPlaceX, kNameCaptionX, kValueX};
    for (int i = 0; i < 3; ++i) {
        engine::Label* caption = LobbyWidgets::label(LobbyWidgets::text(headerTexts[i]), kCaptionFont,
                                                     engine::Color3B::WHITE);
        caption->setPosition(headerX[i], kHeaderSize.height / 2);
        header->addChild(caption);
        // Only the third caption is kept, because its text changes with the mode and the ranking.
        if (i == 2) valueCaption = caption;
    }

    tableView = engine::TableView::create(this, kPanelSize);
    tableView->setDirection(engine::TableView::Direction::VERTICAL);
    tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    tableView->setDelegate(this);
    tableView->setPosition(Vec2());
    panel->addChild(tableView);

    if (resp) {
        // Ranking k of the answer becomes lists[k]: 0 and 1 belong to the first mode, 2 and 3 to
        // the second, 4 to the sport mode. Rankings beyond the fifth are ignored, and missing ones
        // leave their lists empty.
        for (int k = 0; k < resp->rank_size() && k < kLists; ++k) {
            const Snake::Rank& rank = resp->rank(k);
            // A malformed answer with shorter repeated fields gives as many lines as every field can fill.
            const int count = std::min({rank.username_size(), rank.data_size(), rank.userid_size()});
            // Ten names, ten values and eight ids give eight lines. Portraits do not limit the
            // count; a line without one gets the default face.
            for (int i = 0; i < count; ++i) {
                playerRank line;
                line.name = rank.username(i);
                line.data = rank.data(i);
                line.userid = rank.userid(i);
                line.head = headPicture(i < rank.portrait_size() ? &rank.portrait(i) : nullptr);
                // A head has no parent while its line is scrolled out of view or its list is not
                // shown. This reference keeps it alive through those times.
                if (line.head) line.head->retain();
                lists[k].push_back(line);
            }
        }
    }
    // The table was created while the lists were still empty, so it has to count its rows again
    // now.
    tableView->reloadData(false);

    engine::Sprite* bar = engine::Sprite::create("rank/ranktype3.png");
    if (!bar) bar = engine::Sprite::create();
    bar->setPosition(visible.width / 2, headerY + kBarAboveHeader);
    addChild(bar, 1);
    const engine::Size barSize = bar->getContentSize();
    const engine::MenuCallback calls[kModes] = {[this](engine::Ref* s) { rankModle1call(s); },
                                                [this](engine::Ref* s) { rankModle2call(s); },
                                                [this](engine::Ref* s) { rankModle3call(s); }};
    const char* images[kModes] = {"rank/ranktype1.png", "rank/ranktype2.png", "rank/ranktype1.png"};
    engine::Menu* barMenu = engine::Menu::create();
    barMenu->setPosition(Vec2());
    bar->addChild(barMenu);
    for (int i = 0; i < kModes; ++i) {
        // The centres of three equal parts of the bar: a bar 600 wide gives 100, 300 and 500.
        const Vec2 at(barSize.width * (2 * i + 1) / 6, barSize.height / 2);
        rankingButtons[i] = LobbyWidgets::imageButton(images[i], calls[i]);
        rankingButtons[i]->setPosition(at);
        // The third button uses the picture of the first, turned by half a circle for the opposite
        // end of the bar.
        if (i == 2) rankingButtons[i]->setRotation(180.f);
        barMenu->addChild(rankingButtons[i]);
        rankingCaptions[i] = LobbyWidgets::label(LobbyWidgets::text(kRankingTexts[i]), kCaptionFont, LobbyWidgets::kGreen);
        rankingCaptions[i]->setPosition(at);
        // The caption belongs to the bar and not to the button, so it stays readable when
        // changeMode or showRanking hides the button.
        bar->addChild(rankingCaptions[i], 1);
    }

    const engine::MenuCallback modeCalls[kModes] = {[this](engine::Ref* s) { rankType1call(s); },
                                                    [this](engine::Ref* s) { rankType2call(s); },
                                                    [this](engine::Ref* s) { rankType3call(s); }};
    engine::Menu* modeMenu = engine::Menu::create();
    modeMenu->setPosition(Vec2());
    addChild(modeMenu, 1);
    // Fills selection from mode before the loop below reads it for the faces of the toggles.
    changType();
    for (int m = 0; m < kModes; ++m) {
        modeToggles[m] = engine::MenuItemToggle::createWithCallback(modeCalls[m], face(kSelectedFaces[m]),
                                                                     face(kUnselectedFaces[m]));
        modeToggles[m]->setPosition(kToggleX, kToggleY[m]);
        modeToggles[m]->setSelectedIndex(selection[m]);
        modeMenu->addChild(modeToggles[m]);
        engine::Label* caption = LobbyWidgets::label(LobbyWidgets::text(kModeTexts[m]), kCaptionFont, LobbyWidgets::kGrey);
        caption->setPosition(modeToggles[m]->getContentSize().width / 2, kToggleCaptionY);
        modeToggles[m]->addChild(caption, 1);
    }
    // Comes after the bar is complete, because it uses the ranking buttons and captions without
    // checking them.
    changeMode();
    return true;
}

void UI_Rank::setButton() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::MenuItemSprite* back = LobbyWidgets::imageButton("share/button/back.png", [this](engine::Ref* s) { rankClose(s); });
    back->setPosition(visible.width - kBackFromRight, kBackY);
    engine::Menu* menu = engine::Menu::create(back);
    menu->setPosition(Vec2());
    addChild(menu, 2);
}

// Face 0 of a toggle is the selected picture and face 1 the unselected one. With mode 1 the
// selection becomes 1, 0, 1.
void UI_Rank::changType() {
    for (int m = 0; m < kModes; ++m) selection[m] = m == mode ? 0 : 1;
}

// Sets the bar to the state a mode starts in: the sport mode has its third part chosen, the other
// modes their first. It does not look at sub, so it fits only where sub has just been set to that
// start value, as in selectMode.
void UI_Rank::changeMode() {
    if (mode == kSportMode) {
        rankingCaptions[0]->setColor(kDimmed);
        rankingCaptions[1]->setColor(kDimmed);
        rankingCaptions[2]->setColor(engine::Color3B::WHITE);
        rankingButtons[2]->setVisible(false);
        rankingButtons[0]->setVisible(true);
        rankingButtons[1]->setVisible(true);
    } else {
        rankingCaptions[2]->setColor(kDimmed);
        rankingCaptions[0]->setColor(engine::Color3B::WHITE);
        rankingCaptions[1]->setColor(LobbyWidgets::kGreen);
        rankingButtons[0]->setVisible(false);
        rankingButtons[1]->setVisible(true);
        rankingButtons[2]->setVisible(true);
    }
}

// Goes to the first ranking of mode m. The members are set first, because changType and changeMode
// read mode, and the reload reads shown. Choosing the mode that is already active leaves the
// ranking and the table as they are.
void UI_Rank::selectMode(int m) {
    if (mode != m) {
        valueCaption->setString(LobbyWidgets::text(kModeValueText[m]));
        mode = m;
        sub = m == kSportMode ? kSportRanking : 0;
        shown = kFirstList[m];
        changType();
        changeMode();
        tableView->reloadData(false);
    }
    // A touch on the active toggle stepped its face; it is put back.
    for (int i = 0; i < kModes; ++i) modeToggles[i]->setSelectedIndex(selection[i]);
}

void UI_Rank::rankType1call(engine::Ref*) { selectMode(0); }
void UI_Rank::rankType2call(engine::Ref*) { selectMode(1); }
void UI_Rank::rankType3call(engine::Ref*) { selectMode(kSportMode); }

// Switches between the two rankings of the first two modes; the sport mode has a single list, so
// it returns at once there. In mode 1, ranking 1 shows list 2 + 1 = 3. The colours and hidden
// buttons must agree with what changeMode sets for ranking 0.
void UI_Rank::showRanking(int subRanking) {
    if (mode == kSportMode || sub == subRanking) return;
    shown = kFirstList[mode] + subRanking;
    valueCaption->setString(LobbyWidgets::text(subRanking == 0 ? kFirstValueText : kSecondValueText));
    sub = subRanking;
    rankingCaptions[0]->setColor(subRanking == 0 ? engine::Color3B::WHITE : LobbyWidgets::kGreen);
    rankingCaptions[1]->setColor(subRanking == 0 ? LobbyWidgets::kGreen : engine::Color3B::WHITE);
    tableView->reloadData(false);
    // The hidden button is the chosen ranking: the bar's own picture shows through.
    rankingButtons[0]->setVisible(subRanking != 0);
    rankingButtons[1]->setVisible(subRanking == 0);
}

void UI_Rank::rankModle1call(engine::Ref*) { showRanking(0); }
void UI_Rank::rankModle2call(engine::Ref*) { showRanking(1); }
void UI_Rank::rankModle3call(engine::Ref*) {}

void UI_Rank::rankClose(engine::Ref*) { engine::Director::getInstance()->popScene(); }

// The tag tells whether a quit notice is already up, so pressing Back again does not stack a
// second one. kQuitZ puts the notice above the board's own children, which use orders up to 2.
void UI_Rank::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KeyCode::Back || getChildByTag(kQuitTag)) return;
    UI_Notice* quit = UI_Notice::create();
    quit->noticeBack();
    addChild(quit, kQuitZ, kQuitTag);
}

engine::Size UI_Rank::cellSizeForTable(engine::TableView*) { return kCellSize; }

// This count keeps the index in tableCellAtIndex within the list. It depends on shown, so each
// change of shown needs a reload before the table asks for rows again.
ssize_t UI_Rank::numberOfCellsInTableView(engine::TableView*) { return static_cast<ssize_t>(lists[shown].size()); }

// Builds the row anew each time. A recycled cell is emptied first, since it may still carry the
// plate, texts and head of another line; that head survives through the reference its line holds.
engine::TableViewCell* UI_Rank::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (cell) {
        cell->removeAllChildrenWithCleanup(true);
    } else {
        cell = engine::TableViewCell::create();
    }
    const playerRank& line = lists[shown][static_cast<size_t>(idx)];
    const bool own = line.userid == SnakeManager::getInstance()->getUserId();
    engine::Node* background =
        LobbyWidgets::nineSlice(own ? "rank/myrank.png" : "share/bounced/white_bg.png", kLineInsets, kLineSize);
    background->setAnchorPoint(Vec2(0.5f, 0.5f));
    background->setPosition(kLineCentre);
    cell->addChild(background);
    const float y = kLineCentre.y;

    engine::Node* place = nullptr;
    // idx counts from 0, so the first three rows look for "rank/1.png" to "rank/3.png". If such a
    // picture cannot be made, the place is written as a number, as in the rows below.
    if (idx < kMedals) place = engine::Sprite::create("rank/" + std::to_string(idx + 1) + ".png");
    if (!place) place = LobbyWidgets::label(std::to_string(idx + 1), kPlaceFont, LobbyWidgets::kGrey);
    place->setPosition(kPlaceX, y);
    cell->addChild(place, 1);

    if (line.head) {
        // The same sprite may still hang in another cell after a reload or a scroll, and a node
        // can have only one parent. It is moved without cleanup because it is used again.
        line.head->removeFromParentAndCleanup(false);
        line.head->setScale(kHeadScale);
        line.head->setPosition(kHeadX, y);
        cell->addChild(line.head, 1);
    }
    engine::Label* name = LobbyWidgets::label(line.name, kCaptionFont, LobbyWidgets::kGrey);
    // Anchored at the left edge, so names of different lengths begin at the same x.
    name->setAnchorPoint(Vec2(0.f, 0.5f));
    name->setPosition(kNameX, y);
    cell->addChild(name, 1);
    engine::Label* value = LobbyWidgets::label(floatText(line.data), kCaptionFont, LobbyWidgets::kGrey);
    value->setPosition(kValueX, y);
    cell->addChild(value, 1);
    return cell;
}
