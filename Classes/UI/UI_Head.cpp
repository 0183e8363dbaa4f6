/*
 * Builds the profile screen from one server answer and keeps its editable part in step with the
 * edit panel. createScene makes the scene; headInit adds the background, the white panel and the
 * back button, then setLabel fills the panel with the picture, the player's data and five value
 * rows. The answer is read during that build and not kept. _nickname, _sex and _age hold the shown
 * state: changeAccountBt hands them to the edit panel and setData replaces them. setData writes to
 * labels that setLabel makes, so headInit has to come first.
 */
#include "UI/UI_Head.h"

#include <algorithm>
#include <new>

#include "UI/LobbyWidgets.h"
#include "UI/UI_AlterPlayer.h"
#include "UI/UI_Button.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Rank.h"
#include "net/SnakeManager.h"
#include "platform/HttpGetImg.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/MenuItemToggle.h"
#include "msg_snakesgame.pb.h"

using engine::Vec2;

namespace {

const engine::Size kPanelSize(1002.f, 632.f);
// A row centred on the panel starts at 1002 / 2 - 914 / 2 = 44, so x 200 inside a row is x 244 on
// the panel. The mode pictures are placed in panel coordinates, the captions in row coordinates.
const engine::Size kRowSize(914.f, 44.f);
constexpr float kFont = 26.f;
constexpr float kBackFromRight = 72.f;
constexpr float kBackY = 67.f;
const Vec2 kEditFromMiddle(256.f, 210.f);
constexpr float kHeadX = 70.f;
constexpr float kFrameAboveEdit = 4.f;
constexpr float kAccountPictureScale = 1.3f;
// The line right of the picture: the sex toggle, the nickname, the age; the totals on the line below.
constexpr float kSexX = 150.f;
constexpr float kNicknameGap = 14.f;
constexpr float kAgeX = 520.f;
constexpr float kTotalsBelow = 52.f;
constexpr float kKillsX = 420.f;
constexpr float kTotalsGap = 40.f;
// The rows: the endless pair from the first y down, the time-limited pair, then the sport row.
constexpr float kEndlessRowY = 100.f;
constexpr float kLimitRowY = -65.f;
constexpr float kSportRowY = -230.f;
constexpr float kRowGap = 5.f;
constexpr float kModePictureX = 160.f;
// The row captions start right of the mode pictures, which overlap the rows' left end.
constexpr float kRowCaptionX = 200.f;
constexpr float kStandingX = 585.f;
constexpr float kValueGap = 5.f;
// Compared as a double: the float nearest to 0.0001 lies slightly below this value and so still
// counts as not ranked.
constexpr double kNotRanked = 0.0001;
constexpr float kPercent = 100.f;

// Numbers of the texts that LobbyWidgets::text looks up. kPlaceBefore and kPlaceAfter stand on
// either side of the place number.
constexpr int kEditText = 76;
constexpr int kMassText = 77;
constexpr int kKillsText = 78;
constexpr int kFirstRowText = 79;
constexpr int kSecondRowText = 80;
constexpr int kStandingCaption = 81;
constexpr int kSportRowText = 82;
constexpr int kYearsText = 51;
constexpr int kNotRankedText = 123;
constexpr int kPlaceBefore = 138;
constexpr int kPlaceAfter = 139;
// Captions in the order of the answer's data and rank lists. Both pairs use the same two captions,
// and the mode picture beside them tells the pairs apart. A larger kRows would still compile, with
// zeros filling the missing entries, so this list, rowY and groupY have to change together with
// it.
constexpr int kRowTexts[UI_Head::kRows] = {kFirstRowText, kSecondRowText, kFirstRowText, kSecondRowText, kSportRowText};
constexpr int kQuitZ = 100;

}  // namespace

// If the profile can't be made or set up, the scene is still returned, just without it.
engine::Scene* UI_Head::createScene(const Snake::RespUserData* resp, UI_Button* buttonBar) {
    engine::Scene* scene = engine::Scene::create();
    UI_Head* profile = UI_Head::create();
    if (profile && profile->headInit(resp, buttonBar)) scene->addChild(profile);
    return scene;
}

int UI_Head::storedAge() { return engine::KeyValueStore::getInstance()->getIntegerForKey(kAgeKey, 0); }

// One number carries three meanings. Below 0.0001, zero and negatives included, it is not ranked;
// below 1 it is a fraction, so 0.25 is shown as 25 with a percent sign; from 1 up it is a place,
// so exactly 1 is first place and not 100 percent.
std::string UI_Head::standingText(float rank) {
    const double r = rank;
    if (r < kNotRanked) return LobbyWidgets::text(kNotRankedText);
    if (r > 0 && r < 1) return UI_Rank::floatText(rank * kPercent) + "%";
    return LobbyWidgets::text(kPlaceBefore) + UI_Rank::floatText(rank) + LobbyWidgets::text(kPlaceAfter);
}

// Tries the account's picture first and drops to the skin's when the account type is 0, the file
// is missing, it can't be loaded or the round cut fails. With no skin picture either, an empty
// sprite is returned, because setLabel uses the result without a null test.
engine::Sprite* UI_Head::headPicture() {
    SnakeManager* manager = SnakeManager::getInstance();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string own = files->getWritablePath() + kAccountPicture;
    if (manager->getAccountType() != 0 && files->isFileExist(own)) {
        if (engine::Sprite* picture = engine::Sprite::create(own)) {
            picture->setScale(kAccountPictureScale);
            if (engine::Sprite* cut = HttpGetImg::maskedSprite(picture, false)) return cut;
        }
    }
    engine::Sprite* skin = engine::Sprite::create("account/" + std::to_string(manager->getSkinID()) + ".png");
    return skin ? skin : engine::Sprite::create();
}

// setLabel comes last because it adds its widgets to _panel. The layers stack as background, panel
// 1, back button 2, edit panel 3 and quit notice 100. buttonBar may be null; setData tests it
// before use.
bool UI_Head::headInit(const Snake::RespUserData* resp, UI_Button* buttonBar) {
    _buttonBar = buttonBar;
    LobbyWidgets::swallowTouches(this);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (engine::Sprite* background = engine::Sprite::create("main/background.png")) {
        background->setPosition(visible.width / 2, visible.height / 2);
        addChild(background);
    }
    _panel = LobbyWidgets::nineSlice("account/whitebackground.png", LobbyWidgets::kPanelInsets, kPanelSize);
    _panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    _panel->setPosition(visible.width / 2, visible.height / 2);
    addChild(_panel, 1);

    engine::MenuItemSprite* back = LobbyWidgets::imageButton("share/button/back.png", [this](engine::Ref* s) { headClose(s); });
    back->setPosition(visible.width - kBackFromRight, kBackY);
    engine::Menu* menu = engine::Menu::create(back);
    menu->setPosition(Vec2());
    addChild(menu, 2);

    if (engine::Sprite* title = engine::Sprite::create("account/account.png")) {
        // Anchored at its top right corner and placed at x 1, the title hangs out to the left of
        // the panel and overlaps it by one unit.
        title->setAnchorPoint(Vec2(1.f, 1.f));
        title->setPosition(1.f, kPanelSize.height);
        _panel->addChild(title, 1);
    }
    setLabel(resp);
    return true;
}

// resp may be null: the nickname then comes from SnakeManager, the sex is 0, and totals, values
// and ranks are 0. The age is read from the device in either case, not from the answer.
void UI_Head::setLabel(const Snake::RespUserData* resp) {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    _nickname = resp ? resp->player().nickname() : SnakeManager::getInstance()->getNickName();
    // Any nonzero sex becomes 1, since the number is used as the index of a toggle with two faces.
    _sex = resp && resp->player().sex() ? 1 : 0;
    _age = storedAge();

    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(Vec2());
    _panel->addChild(menu, 2);
    _editButton = LobbyWidgets::imageButton("share/button/red_btn.png", [this](engine::Ref* s) { changeAccountBt(s); });
    _editButton->setPosition(visible.width / 2 + kEditFromMiddle.x, visible.height / 2 + kEditFromMiddle.y);
    engine::Label* editCaption = LobbyWidgets::label(LobbyWidgets::text(kEditText), kFont, engine::Color3B::WHITE);
    editCaption->setPosition(_editButton->getContentSize().width / 2, _editButton->getContentSize().height / 2);
    _editButton->addChild(editCaption, 1);
    menu->addChild(_editButton);
    // The upper part of the panel hangs from this edge: the picture and the sex toggle start at
    // it, the frame 4 above it and the totals 52 below it. Moving the edit button moves them too.
    const float top = _editButton->getBoundingBox().maxY();

    if (engine::Sprite* frame = engine::Sprite::create("main/headbg.png")) {
        frame->setAnchorPoint(Vec2(0.5f, 1.f));
        frame->setPosition(kHeadX, top + kFrameAboveEdit);
        _panel->addChild(frame, 1);
    }
    engine::Sprite* picture = headPicture();
    picture->setAnchorPoint(Vec2(0.5f, 1.f));
    picture->setPosition(kHeadX, top);
    _panel->addChild(picture, 1);

    // A missing image gives an empty face instead of a null one, so the toggle still has two items
    // to select from.
    auto face = [](const char* image) {
        engine::Sprite* s = engine::Sprite::create(image);
        return engine::MenuItemSprite::create(s ? s : engine::Sprite::create(), nullptr);
    };
    // The order of the faces fixes the meaning of _sex: index 0 is the woman's sign, 1 the man's.
    _sexToggle = engine::MenuItemToggle::createWithCallback([this](engine::Ref* s) { sexSelect(s); },
                                                            face("account/woman.png"), face("account/man.png"));
    _sexToggle->setAnchorPoint(Vec2(0.f, 1.f));
    _sexToggle->setPosition(kSexX, top);
    _sexToggle->setSelectedIndex(static_cast<unsigned int>(_sex));
    menu->addChild(_sexToggle);

    const float nameX = kSexX + _sexToggle->getContentSize().width + kNicknameGap;
    // The nickname's line is centred on the sex sign.
    const float lineTop = top - (_sexToggle->getContentSize().height - kFont) / 2 + 4.f;
    // With a sex sign 40 high, lineTop is top - (40 - 26) / 2 + 4 = top - 3.
    _nicknameLabel = LobbyWidgets::label(_nickname, kFont, LobbyWidgets::kGreen);
    _nicknameLabel->setAnchorPoint(Vec2(0.f, 1.f));
    _nicknameLabel->setPosition(nameX, lineTop);
    _panel->addChild(_nicknameLabel, 1);
    _ageLabel = LobbyWidgets::label(std::to_string(_age) + LobbyWidgets::text(kYearsText), kFont, LobbyWidgets::kGreen);
    _ageLabel->setAnchorPoint(Vec2(0.f, 1.f));
    _ageLabel->setPosition(kAgeX, lineTop);
    _panel->addChild(_ageLabel, 1);

    const float totalsTop = top - kTotalsBelow;
    engine::Label* mass = LobbyWidgets::label(
        LobbyWidgets::text(kMassText) + std::to_string(resp ? resp->totalmess() : 0), kFont, LobbyWidgets::kGrey);
    mass->setAnchorPoint(Vec2(0.f, 1.f));
    mass->setPosition(kSexX, totalsTop);
    _panel->addChild(mass, 1);
    engine::Label* kills = LobbyWidgets::label(
        LobbyWidgets::text(kKillsText) + std::to_string(resp ? resp->totalkill() : 0), kFont, LobbyWidgets::kGrey);
    kills->setAnchorPoint(Vec2(0.f, 1.f));
    // Kills start at x 420 unless the mass text reaches too far: if it ends at 350 they stay at
    // 420, if it ends at 400 they move to 440. The mass label has to be placed before its box is
    // read here.
    kills->setPosition(std::max(kKillsX, mass->getBoundingBox().maxX() + kTotalsGap), totalsTop);
    _panel->addChild(kills, 1);

    // The panel's middle is at 316 and a row step is 44 + 5 = 49, so the rows are centred at y
    // 416, 367, 251, 202 and 86.
    const float middleY = kPanelSize.height / 2;
    const float rowStep = kRowSize.height + kRowGap;
    const float rowY[kRows] = {middleY + kEndlessRowY, middleY + kEndlessRowY - rowStep, middleY + kLimitRowY,
                               middleY + kLimitRowY - rowStep, middleY + kSportRowY};
    for (int i = 0; i < kRows; ++i) {
        engine::Node* row = LobbyWidgets::nineSlice("account/greybackground.png", LobbyWidgets::kPanelInsets, kRowSize);
        row->setAnchorPoint(Vec2(0.5f, 0.5f));
        row->setPosition(kPanelSize.width / 2, rowY[i]);
        _panel->addChild(row);
        const float y = kRowSize.height / 2;
        // The answer's lists may be shorter than the five rows. A missing value is shown as 0, and
        // a missing rank of 0 turns into the not-ranked text.
        const float value = resp && i < resp->data_size() ? resp->data(i) : 0.f;
        const float rank = resp && i < resp->rank_size() ? resp->rank(i) : 0.f;
        engine::Label* caption = LobbyWidgets::label(LobbyWidgets::text(kRowTexts[i]), kFont, LobbyWidgets::kGrey);
        caption->setAnchorPoint(Vec2(0.f, 0.5f));
        caption->setPosition(kRowCaptionX, y);
        row->addChild(caption);
        engine::Label* data = LobbyWidgets::label(UI_Rank::floatText(value), kFont, LobbyWidgets::kGrey);
        data->setAnchorPoint(Vec2(0.f, 0.5f));
        // The value follows the caption's right edge, so texts of other lengths need no new
        // constants. It relies on the caption having its anchor and position already.
        data->setPosition(caption->getBoundingBox().maxX() + kValueGap, y);
        row->addChild(data);
        engine::Label* standingCaption = LobbyWidgets::label(LobbyWidgets::text(kStandingCaption), kFont, LobbyWidgets::kGrey);
        standingCaption->setAnchorPoint(Vec2(0.f, 0.5f));
        standingCaption->setPosition(kStandingX, y);
        row->addChild(standingCaption);
        engine::Label* standing = LobbyWidgets::label(standingText(rank), kFont, LobbyWidgets::kGrey);
        standing->setAnchorPoint(Vec2(0.f, 0.5f));
        standing->setPosition(standingCaption->getBoundingBox().maxX() + kValueGap, y);
        row->addChild(standing);
    }
    const char* modePictures[] = {"account/endlessmodle.png", "account/limitmodle.png", "account/sportmodle.png"};
    // A pair's picture sits halfway between its two rows, at 391.5 and 226.5; the sport picture is
    // level with its single row at 86.
    const float groupY[] = {(rowY[0] + rowY[1]) / 2, (rowY[2] + rowY[3]) / 2, rowY[4]};
    for (int g = 0; g < 3; ++g) {
        if (engine::Sprite* picture = engine::Sprite::create(modePictures[g])) {
            picture->setPosition(kModePictureX, groupY[g]);
            _panel->addChild(picture, 1);
        }
    }
}

// Updates the fields along with the labels, because the fields fill the edit panel the next time
// it opens and sexSelect restores the toggle from _sex. Neither the age on the device nor the
// manager's nickname is written here.
void UI_Head::setData(const std::string& nickname, int sex, int age) {
    _nickname = nickname;
    _sex = sex ? 1 : 0;
    _age = age;
    _nicknameLabel->setString(nickname);
    _sexToggle->setSelectedIndex(static_cast<unsigned int>(_sex));
    _ageLabel->setString(std::to_string(age) + LobbyWidgets::text(kYearsText));
    if (_buttonBar) _buttonBar->setNickName(nickname);
}

void UI_Head::changeAccountBt(engine::Ref*) {
    UI_AlterPlayer* panel = UI_AlterPlayer::create();
    // The age goes before the sex here, while setData takes the sex before the age. Both are ints,
    // so a swap would compile unnoticed.
    if (panel && panel->alterPlayerInit(_nickname, _age, _sex, this)) addChild(panel, 3);
}

// The sex is changed in the edit panel only; a touch here puts the toggle back.
void UI_Head::sexSelect(engine::Ref*) { _sexToggle->setSelectedIndex(static_cast<unsigned int>(_sex)); }

// Uncovers the scene this one was pushed over, where the button bar lives.
void UI_Head::headClose(engine::Ref*) { engine::Director::getInstance()->popScene(); }

void UI_Head::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    // The tag marks an open quit notice, so pressing Back again does not stack a second one.
    if (keyCode != engine::KeyCode::Back || getChildByTag(kQuitTag)) return;
    UI_Notice* quit = UI_Notice::create();
    quit->noticeBack();
    addChild(quit, kQuitZ, kQuitTag);
}
