#include "UI/UI_Notice.h"

#include <algorithm>

#include "UI/LobbyWidgets.h"
#include "UI/UI_Sport_Wait.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "msg_snakesgame.pb.h"

using engine::Vec2;

namespace {


constexpr const char* kBoxImage = "notice.png";
// The text box is cut finer than the dialogs: its picture is stretched to a single line.
const engine::Rect kTextBoxInsets(13.f, 13.f, 5.f, 5.f);
const engine::Rect kDialogInsets(15.f, 15.f, 10.f, 10.f);
constexpr float kTextBoxMargin = 20.f;
constexpr float kTextBoxHeight = 48.f;
constexpr float kTextFont = 26.f;

constexpr int kDialogZOrder = 5;
constexpr float kDialogHeight = 300.f;
constexpr float kInvitationMargin = 100.f;
constexpr float kQuestionAboveMiddle = 40.f;

constexpr const char* kYesImage = "share/button/green_btn.png";
constexpr const char* kNoImage = "share/button/grey9btn.png";
constexpr float kButtonWidth = 110.f;
constexpr float kButtonHeight = 50.f;
constexpr float kButtonFont = 26.f;
constexpr uint8_t kPressedOpacity = 125;
constexpr float kButtonY = 80.f;
constexpr float kButtonFromSide = 120.f;

constexpr float kConfirmationWidth = 400.f;
constexpr float kQuitFont = 40.f;
constexpr float kPurchaseFont = 34.f;
constexpr float kPurchaseQuestionY = 190.f;

engine::Node* buttonFace(const std::string& image) {
    engine::Node* face = engine::Scale9Sprite::create(image);
    // Without its picture the button still holds its caption and answers touches.
    if (!face) face = engine::Node::create();
    face->setContentSize(engine::Size(kButtonWidth, kButtonHeight));
    return face;
}

}  // namespace

bool UI_Notice::init() {
    if (!engine::Layer::init()) return false;
    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    _touchListener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    _touchListener->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    engine::EventDispatcher* dispatcher = eventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    dispatcher->setPriority(_touchListener, 1);
    return true;
}

void UI_Notice::onExit() {
    if (_touchListener) eventDispatcher()->removeEventListener(_touchListener);
    _touchListener = nullptr;
    engine::Layer::onExit();
}

void UI_Notice::setSwallowTouches(bool swallow) {
    if (!_touchListener) return;
    _touchListener->setSwallowTouches(swallow);
    // A listener that claims no touch lets each one go on to the screen below.
    if (swallow)
        _touchListener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    else
        _touchListener->onTouchBegan = [](engine::Touch*, engine::Event*) { return false; };
}

bool UI_Notice::isSwallowTouches() const { return _touchListener && _touchListener->isSwallowTouches(); }

void UI_Notice::addDimLayer() {
    addChild(LobbyWidgets::dimLayer());
}

engine::Node* UI_Notice::addBox(const engine::Rect& insets, const engine::Size& size, int zOrder) {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::Node* box = engine::Scale9Sprite::create(kBoxImage, insets);
    if (!box) box = engine::Node::create();
    box->setContentSize(size);
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setPosition(visible.width / 2, visible.height / 2);
    addChild(box, zOrder);
    _box = box;
    return box;
}

engine::Label* UI_Notice::makeText(const std::string& text, float fontSize) {
    engine::Label* label =
        engine::Label::createWithSystemFont(text, SnakeManager::getInstance()->getFonts(), fontSize);
    label->setColor(LobbyWidgets::kGrey);
    return label;
}

engine::MenuItem* UI_Notice::makeButton(const std::string& image, int captionText,
                                        const std::function<void()>& pressed) {
    engine::Node* normal = buttonFace(image);
    engine::Node* selected = buttonFace(image);
    selected->setOpacity(kPressedOpacity);
    engine::MenuItem* item =
        engine::MenuItemSprite::create(normal, selected, [pressed](engine::Ref*) { pressed(); });
    engine::Label* caption = engine::Label::createWithSystemFont(CommStr::getCommStr()->getStr(captionText, 0),
                                                                 SnakeManager::getInstance()->getFonts(), kButtonFont);
    caption->setPosition(kButtonWidth / 2, kButtonHeight / 2);
    item->addChild(caption);
    return item;
}

bool UI_Notice::noticeInit(int type, const std::string& text) {
    if (type == kDimmedText) addDimLayer();
    _text = makeText(text, kTextFont);
    const engine::Size textSize = _text->getContentSize();
    engine::Node* box = addBox(kTextBoxInsets, engine::Size(textSize.width + kTextBoxMargin, kTextBoxHeight), 0);
    _text->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
    box->addChild(_text);
    if (type == kSelfClosingText) scheduleOnce(&UI_Notice::deleteNotice, kSelfCloseDelay);
    return true;
}

void UI_Notice::setNoticeString(const std::string& text) {
    if (_text) _text->setString(text);
}

void UI_Notice::noticeSportWait(int friendId) {
    std::string text;
    for (const auto& entry : SnakeManager::getInstance()->getFriends()) {
        if (entry->friendid == friendId) text += entry->name;
    }
    text += CommStr::getCommStr()->getStr(kInvitationText, 0);
    _text = makeText(text, kTextFont);
    // A short name would make the box narrower than its two buttons, which would then overlap.
    const float width = std::max(_text->getContentSize().width + kInvitationMargin, kConfirmationWidth);
    engine::Node* box = addBox(kDialogInsets, engine::Size(width, kDialogHeight), kDialogZOrder);
    _text->setPosition(width / 2, kDialogHeight / 2 + kQuestionAboveMiddle);
    box->addChild(_text);

    engine::MenuItem* yes = makeButton(kYesImage, kYesText, [this, friendId] { yesSportButton(this, friendId); });
    yes->setPosition(kButtonFromSide, kButtonY);
    engine::MenuItem* no = makeButton(kNoImage, kNoText, [this, friendId] { noSportButton(this, friendId); });
    no->setPosition(width - kButtonFromSide, kButtonY);
    engine::Menu* menu = engine::Menu::create(yes, no);
    menu->setPosition(Vec2());
    box->addChild(menu);
}

void UI_Notice::yesSportButton(engine::Ref*, int friendId) {
    // The room is entered first, so that its handlers are in place before the server answers the acceptance.
    // The new scene replaces this notice's scene on the next frame.
    engine::Scene* room = UI_Sport_Wait::CreateScene();
    room->setTag(kSportSceneTag);
    engine::Director::getInstance()->replaceScene(room);
    SnakeManager::getInstance()->ReqInviteFrid(friendId, Snake::ReqInvAgree);
}

void UI_Notice::noSportButton(engine::Ref*, int friendId) {
    SnakeManager::getInstance()->ReqInviteFrid(friendId, Snake::ReqInvRefuse);
    deleteNotice(0.f);
}

void UI_Notice::addConfirmation(float yesX, float noX, const std::function<void()>& yes,
                                const std::function<void()>& no) {
    engine::Node* box = addBox(kDialogInsets, engine::Size(kConfirmationWidth, kDialogHeight), kDialogZOrder);
    engine::MenuItem* yesItem = makeButton(kYesImage, kYesText, yes);
    yesItem->setPosition(yesX, kButtonY);
    engine::MenuItem* noItem = makeButton(kNoImage, kNoText, no);
    noItem->setPosition(noX, kButtonY);
    engine::Menu* menu = engine::Menu::create(yesItem, noItem);
    menu->setPosition(Vec2());
    box->addChild(menu, 1);
}

void UI_Notice::noticeBack() {
    addConfirmation(kButtonFromSide, kConfirmationWidth - kButtonFromSide, [this] { yesBackButton(this); },
                    [this] { noBackButton(this); });
    _text = makeText(CommStr::getCommStr()->getStr(kQuitText, 0), kQuitFont);
    _text->setPosition(kConfirmationWidth / 2, kDialogHeight / 2 + kQuestionAboveMiddle);
    _box->addChild(_text);
}

void UI_Notice::noticeShopBtInit(const std::function<void()>& purchase) {
    _purchase = purchase;
    addDimLayer();
    addConfirmation(kConfirmationWidth - kButtonFromSide, kButtonFromSide, [this] { yesButton(this); },
                    [this] { noButton(this); });
    _text = makeText(CommStr::getCommStr()->getStr(kPurchaseText, 0), kPurchaseFont);
    _text->setPosition(kConfirmationWidth / 2, kPurchaseQuestionY);
    _box->addChild(_text);
}

void UI_Notice::yesButton(engine::Ref*) {
    // The purchase may replace screens; the notice is taken down after it, with this object kept alive.
    engine::RefPtr<UI_Notice> self(this);
    if (_purchase) _purchase();
    deleteNotice(0.f);
}

void UI_Notice::noButton(engine::Ref*) { deleteNotice(0.f); }

void UI_Notice::yesBackButton(engine::Ref*) { engine::Director::getInstance()->end(); }

void UI_Notice::noBackButton(engine::Ref*) { deleteNotice(0.f); }

void UI_Notice::deleteNotice(float) { removeFromParentAndCleanup(true); }
