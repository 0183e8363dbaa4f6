/*
 * Builds the panel that edits nickname, age and sex, and carries a change through to the saved
 * profile. alterPlayerInit has to run first, since it creates the boxes and toggles the other
 * methods use. While the panel is on stage, the callbacks registered in onEnter bring in the
 * server's answer and the text dialog's answer. A save starts in chengeData, which checks the
 * boxes and sends the request, and ends in onRspAlterUserData, which stores the new values on
 * success.
 */
#include "UI/UI_AlterPlayer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "UI/LobbyWidgets.h"
#include "UI/UI_Head.h"
#include "UI/UI_Notice.h"
#include "net/SnakeManager.h"
#include "engine/bridge/Bridge.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/widget/EditBox.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/MenuItemToggle.h"
#include "msg_snakesgame.pb.h"

using engine::Vec2;

namespace {

const engine::Size kPanelSize(598.f, 385.f);
const engine::Size kBoxSize(235.f, 39.f);
constexpr float kFont = 26.f;
const Vec2 kHeadPos(95.f, 220.f);
constexpr float kBoxX = 380.f;
constexpr float kNicknameY = 260.f;
constexpr float kAgeY = 195.f;
constexpr float kSexY = 120.f;
constexpr float kCaptionLeftOfBox = 100.f;
constexpr float kSaveRightOfBox = 90.f;
constexpr float kManX = 300.f;
constexpr float kWomanX = 440.f;
constexpr float kToggleCaptionGap = 30.f;
constexpr float kCloseInset = 12.f;
constexpr float kNoticeSeconds = 1.f;

constexpr int kNameText = 83;
constexpr int kAgeText = 84;
constexpr int kSexText = 85;
constexpr int kManText = 87;
constexpr int kWomanText = 88;
constexpr int kSavedText = 91;
constexpr int kRefusedText = 93;
constexpr int kWaitText = 94;
constexpr int kTooLongText = 137;
constexpr const char* kPlaceholder = "connecting...";
constexpr int kNoticeZ = 1;
// The dialog's arguments for the nickname and the age box; their meaning belongs to the dialog.
constexpr int kNicknameInput[3] = {1, 10, 0};
constexpr int kAgeInput[3] = {0, 2, 0};

// A box's text as a decimal integer: leading digits only, 0 when there are none, held within int.
int decimal(const std::string& text) {
    errno = 0;
    // strtol skips leading blanks and stops at the first character that is no digit: "12ab" gives
    // 12 and "ab" gives 0. A leading minus is accepted, so "-5" gives -5, which is why chengeData
    // tests for a negative age.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Where long is wider than int, a long run of digits can exceed int, so the value is clamped
    // before the cast.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Index 0 shows check_btn1.png and index 1 shows check_btn2.png; the callers give index 0 to the
// chosen sex and 1 to the other.
engine::MenuItemToggle* checkToggle(const engine::MenuCallback& callback, unsigned int index) {
    auto face = [](const char* image) {
        // A missing picture is replaced by an empty sprite, so the toggle still gets both of its
        // faces.
        engine::Sprite* s = engine::Sprite::create(image);
        return engine::MenuItemSprite::create(s ? s : engine::Sprite::create(), nullptr);
    };
    engine::MenuItemToggle* toggle = engine::MenuItemToggle::createWithCallback(
        callback, face("share/button/check_btn1.png"), face("share/button/check_btn2.png"));
    toggle->setSelectedIndex(index);
    return toggle;
}

}  // namespace

bool UI_AlterPlayer::alterPlayerInit(const std::string& nickname, int age, int sex, UI_Head* profile) {
    _nickname = nickname;
    // Any non-zero value becomes 1, which stands for man, and 0 for woman. setEditLabel computes a
    // toggle index as 1 - sex, so a value such as 5 would otherwise turn into an index out of
    // range.
    _sex = sex ? 1 : 0;
    _profile = profile;
    _touchListener = LobbyWidgets::swallowTouches(this);
    addChild(LobbyWidgets::dimLayer());
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    _panel = LobbyWidgets::nineSlice("share/bounced/white_bg.png", LobbyWidgets::kPanelInsets, kPanelSize);
    _panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    _panel->setPosition(visible.width / 2, visible.height / 2);
    addChild(_panel, 1);
    setButton();
    setEditLabel(age, _sex);
    if (!_nicknameBox || !_ageBox) return false;
    _nicknameBox->setText(nickname);
    return true;
}

void UI_AlterPlayer::onEnter() {
    engine::Layer::onEnter();
    SnakeManager::getInstance()->regMsgHandler(
        kAlterUserDataId, [this](unsigned short id, google::protobuf::Message* m) { onRspAlterUserData(id, m); });
    _inputHandle = engine::Bridge::getInstance()->registerMessageCallback(
        [this](int messageId, const char* status, const char* result) {
            if (messageId != kInputMessageId) return;
            // Both strings may be null. A null status becomes code 0, which is not
            // kInputConfirmed, so editBoxCb ignores that answer.
            editBoxCb(status ? decimal(status) : 0, result ? result : "");
        });
}

// Both callbacks captured `this`, so they have to be unregistered before the panel can be
// destroyed; anything added to onEnter needs its counterpart here.
void UI_AlterPlayer::onExit() {
    engine::Bridge::getInstance()->unregisterMessageCallback(_inputHandle);
    _inputHandle = 0;
    SnakeManager::getInstance()->unregMsgHandler(kAlterUserDataId);
    engine::Layer::onExit();
}

void UI_AlterPlayer::setButton() {
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(Vec2());
    _panel->addChild(menu, 2);
    engine::MenuItemSprite* close =
        LobbyWidgets::imageButton("share/button/close_btn2.png", [this](engine::Ref* s) { alterClose(s); });
    // The button's position is (586, 373), 12 points in from the panel's top-right corner. The
    // menu itself stands at zero, so item positions are panel coordinates.
    close->setPosition(kPanelSize.width - kCloseInset, kPanelSize.height - kCloseInset);
    menu->addChild(close);

    if (engine::Sprite* frame = engine::Sprite::create("main/headbg.png")) {
        frame->setPosition(kHeadPos);
        _panel->addChild(frame, 1);
    }
    engine::Sprite* picture = UI_Head::headPicture();
    engine::MenuItemSprite* head = engine::MenuItemSprite::create(picture, nullptr, [this](engine::Ref* s) { changeHead(s); });
    head->setPosition(kHeadPos);
    menu->addChild(head);
}

// `sex` must be 0 or 1 here. When a box cannot be made, the method returns early with the toggles
// not created, and alterPlayerInit reports the failure.
void UI_AlterPlayer::setEditLabel(int age, int sex) {
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(Vec2());
    _panel->addChild(menu, 2);
    auto box = [this](const char* name, float y, int caption) {
        engine::Scale9Sprite* back = engine::Scale9Sprite::create("account/inputdata.png", LobbyWidgets::kPanelInsets);
        engine::EditBox* edit = back ? engine::EditBox::create(kBoxSize, back) : nullptr;
        // Without its picture the panel cannot take text; alterPlayerInit then fails.
        if (!edit) return edit;
        // The name ties the box to the text dialog: editBoxEditingDidBegin sends it along, and
        // editBoxCb uses it to find the box the answer belongs to.
        edit->setName(name);
        edit->setFont(SnakeManager::getInstance()->getFonts(), kFont);
        edit->setFontColor(LobbyWidgets::kGrey);
        edit->setInputMode(engine::EditBox::InputMode::SINGLE_LINE);
        edit->setReturnType(engine::EditBox::KeyboardReturnType::DONE);
        edit->setMaxLength(kMaxBoxChars);
        edit->setDelegate(this);
        edit->setPosition(kBoxX, y);
        _panel->addChild(edit, 1);
        engine::Label* label = LobbyWidgets::label(LobbyWidgets::text(caption), kFont, LobbyWidgets::kGreen);
        label->setAnchorPoint(Vec2(0.f, 0.5f));
        // The caption's left edge lies at 380 - 117.5 - 100 = 162.5; the left-middle anchor lines
        // the captions up whatever their length.
        label->setPosition(kBoxX - kBoxSize.width / 2 - kCaptionLeftOfBox, y);
        _panel->addChild(label, 1);
        return edit;
    };
    _nicknameBox = box(kNicknameBox, kNicknameY, kNameText);
    _ageBox = box(kAgeBox, kAgeY, kAgeText);
    if (!_nicknameBox || !_ageBox) return;
    engine::MenuItemSprite* save = LobbyWidgets::imageButton("account/change.png", [this](engine::Ref* s) { chengeData(s); });
    save->setPosition(kBoxX + kBoxSize.width / 2 + kSaveRightOfBox / 2, kNicknameY);
    menu->addChild(save);
    // No field keeps the age: the box is its sole holder, and it is parsed again when saving.
    _ageBox->setText(std::to_string(age));

    engine::Label* sexCaption = LobbyWidgets::label(LobbyWidgets::text(kSexText), kFont, LobbyWidgets::kGreen);
    sexCaption->setAnchorPoint(Vec2(0.f, 0.5f));
    sexCaption->setPosition(kBoxX - kBoxSize.width / 2 - kCaptionLeftOfBox, kSexY);
    _panel->addChild(sexCaption, 1);
    // With sex 1 the man toggle gets index 0 and the woman toggle index 1; with sex 0 it is the
    // other way round.
    _manToggle = checkToggle([this](engine::Ref* s) { settingMan(s); }, static_cast<unsigned int>(1 - sex));
    _manToggle->setPosition(kManX, kSexY);
    _womanToggle = checkToggle([this](engine::Ref* s) { settingWoman(s); }, static_cast<unsigned int>(sex));
    _womanToggle->setPosition(kWomanX, kSexY);
    menu->addChild(_manToggle);
    menu->addChild(_womanToggle);
    const int captions[] = {kManText, kWomanText};
    const float xs[] = {kManX, kWomanX};
    for (int i = 0; i < 2; ++i) {
        engine::Label* label = LobbyWidgets::label(LobbyWidgets::text(captions[i]), kFont, LobbyWidgets::kGreen);
        label->setAnchorPoint(Vec2(0.f, 0.5f));
        label->setPosition(xs[i] + kToggleCaptionGap, kSexY);
        _panel->addChild(label, 1);
    }
}

// Both indexes are set outright, so the pair ends with one chosen and one not, whatever the tap
// did to the toggle, even when the chosen one is tapped again. Nothing is sent until the player
// saves.
void UI_AlterPlayer::settingMan(engine::Ref*) {
    _sex = 1;
    _manToggle->setSelectedIndex(0);
    _womanToggle->setSelectedIndex(1);
}

void UI_AlterPlayer::settingWoman(engine::Ref*) {
    _sex = 0;
    _manToggle->setSelectedIndex(1);
    _womanToggle->setSelectedIndex(0);
}

void UI_AlterPlayer::changeHead(engine::Ref*) {}

void UI_AlterPlayer::alterClose(engine::Ref*) {
    // The listener has to be removed by hand, or it would go on swallowing the screen's touches
    // after the panel is gone. Clearing the pointer keeps it from being removed twice.
    if (_touchListener) {
        eventDispatcher()->removeEventListener(_touchListener);
        _touchListener = nullptr;
    }
    removeFromParentAndCleanup(true);
}

// Replaces a notice that has the same tag, so repeated taps do not pile notices up. The wait and
// the result notice use different tags and can be removed independently.
void UI_AlterPlayer::showNotice(int tag, int type, int text) {
    removeChildByTag(tag);
    UI_Notice* notice = UI_Notice::create();
    notice->noticeInit(type, kPlaceholder);
    notice->setNoticeString(LobbyWidgets::text(text));
    addChild(notice, kNoticeZ, tag);
}

// Runs one second after a result was shown. The wait notice has its own tag and stays until the
// answer comes.
void UI_AlterPlayer::deleteNotice(float) { removeChildByTag(kResultTag); }

void UI_AlterPlayer::chengeData(engine::Ref*) {
    const int age = decimal(_ageBox->getText());
    if (age < 0) {
        showNotice(kResultTag, UI_Notice::kPlainText, kRefusedText);
        scheduleOnce(&UI_AlterPlayer::deleteNotice, kNoticeSeconds);
        return;
    }
    const std::string& nickname = _nicknameBox->getText();
    // size() counts bytes: four characters of three bytes each make 12 and pass, five make 15 and
    // are refused.
    if (nickname.size() <= kMaxNicknameBytes) {
        // Remembers the name that was sent, because that is the one to store on success, even if
        // the box has been edited in the meantime.
        _nickname = nickname;
        showNotice(kWaitTag, UI_Notice::kPlainText, kWaitText);
        SnakeManager::getInstance()->regReqAlterUserData(_nickname, _sex);
    } else {
        showNotice(kResultTag, UI_Notice::kSelfClosingText, kTooLongText);
    }
}

void UI_AlterPlayer::onRspAlterUserData(unsigned short, google::protobuf::Message* message) {
    auto* answer = dynamic_cast<Snake::RspAlterUserData*>(message);
    if (!answer) return;
    removeChildByTag(kWaitTag);
    if (answer->succ()) {
        showNotice(kResultTag, UI_Notice::kPlainText, kSavedText);
        const int age = decimal(_ageBox->getText());
        // The request carries no age, so it is written to the device's own store here, once the
        // server has accepted the rest.
        engine::KeyValueStore::getInstance()->setIntegerForKey(UI_Head::kAgeKey, age);
        if (_profile) _profile->setData(_nickname, _sex, age);
        SnakeManager::getInstance()->setNickname(_nickname);
        SnakeManager::getInstance()->setSex(_sex);
    } else {
        // A refusal leaves the stored age, the profile and SnakeManager untouched. The boxes keep
        // what was typed, so the player can correct it and try again.
        showNotice(kResultTag, UI_Notice::kPlainText, kRefusedText);
    }
    scheduleOnce(&UI_AlterPlayer::deleteNotice, kNoticeSeconds);
}

void UI_AlterPlayer::editBoxEditingDidBegin(engine::EditBox* editBox) {
    const bool nickname = editBox->getName() == kNicknameBox;
    const int* args = nickname ? kNicknameInput : kAgeInput;
    // On the desktop nothing answers to this name and the box takes the typing itself.
    engine::Bridge* bridge = engine::Bridge::getInstance();
    if (!bridge->hasStaticMethod(kInputClass, kInputMethod, kInputSignature)) return;
    // The dialog takes the typing; the box only shows what it answers.
    editBox->closeKeyboard();
    // The order and types of the arguments must match kInputSignature: two strings, then three
    // ints.
    bridge->callStaticVoidMethod(kInputClass, kInputMethod, kInputSignature,
                                 {editBox->getName(), editBox->getText(), args[0], args[1], args[2]});
}

void UI_AlterPlayer::editBoxCb(int code, const std::string& text) {
    if (code != kInputConfirmed) return;
    // Splits at the first bar, so a bar inside the typed text survives: "0|a|b" puts "a|b" into
    // the nickname box. An answer without a bar is dropped, and a name other than kNicknameBox
    // goes to the age box.
    const size_t bar = text.find('|');
    if (bar == std::string::npos) return;
    const std::string value = text.substr(bar + 1);
    if (text.compare(0, bar, kNicknameBox) == 0)
        _nicknameBox->setText(value);
    else
        _ageBox->setText(value);
}
