/*
 * Builds a text field out of backgrounds, a label and a caret, and edits its UTF-8 text from
 * touch, text and key events. A touch released inside the box opens editing; typed text and
 * Backspace then change _text, refreshLabel places the label and caret again, and the delegate is
 * told. Each box listens for text and keys, but acts on them only while it is being edited;
 * s_focused points to that box, so opening one closes the other. Every way out of editing except
 * destruction passes through endEditing.
 */
#include "engine/widget/EditBox.h"

#include <algorithm>
#include <cmath>

#include "engine/event/EventCustom.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/KeyCode.h"
#include "engine/event/Touch.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/widget/EditBoxDelegate.h"

namespace engine {

namespace {
constexpr float kTextPadding = 8.f;        // between the box's left edge and the text
constexpr float kCaretWidth = 2.f;
constexpr float kCaretHeightFraction = 0.7f;  // of the box's height
constexpr float kCaretBlinkSeconds = 0.5f;
constexpr const char* kDefaultFontName = "Arial";
constexpr float kDefaultFontSize = 20.f;
const Color4B kDefaultPlaceholderColor(166, 166, 166, 255);
constexpr const char* kCaretBlinkKey = "EditBox.caret";
constexpr int kBackgroundZ = -2;
constexpr int kLabelZ = 1;
constexpr int kCaretZ = 2;

// In UTF-8, bytes of the form 10xxxxxx continue a character begun earlier, and the others start
// one. So "aé" is three bytes but two characters.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t countCharacters(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

// The first `characters` whole UTF-8 characters of the text.
std::string firstCharacters(const std::string& text, size_t characters) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isContinuationByte(text[i])) {
            // Cuts before the first byte of the next character, so a multi-byte character is kept
            // whole or left out; a count of 0 stops at the first byte and gives an empty string.
            if (seen == characters) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}
}  // namespace

EditBox* EditBox::s_focused = nullptr;

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalBackground, Scale9Sprite* pressedBackground) {
    EditBox* box = new (std::nothrow) EditBox();
    if (box && box->init(size, normalBackground, pressedBackground)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

bool EditBox::init(const Size& size, Scale9Sprite* normalBackground, Scale9Sprite* pressedBackground) {
    if (!normalBackground) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _background = normalBackground;
    addChild(_background, kBackgroundZ);
    if (pressedBackground) {
        _pressedBackground = pressedBackground;
        _pressedBackground->setVisible(false);
        addChild(_pressedBackground, kBackgroundZ);
    }
    _fontName = _placeholderFontName = kDefaultFontName;
    _fontSize = _placeholderFontSize = kDefaultFontSize;
    _placeholderColor = kDefaultPlaceholderColor;

    _label = Label::create();
    _label->setAnchorPoint(Vec2(0.f, 0.5f));
    addChild(_label, kLabelZ);
    _caret = LayerColor::create(Color4B::WHITE, kCaretWidth, size.height * kCaretHeightFraction);
    _caret->setVisible(false);
    addChild(_caret, kCaretZ);
    // The first full layout: it needs the label and the caret made above, because refreshLabel
    // moves the caret without testing it.
    setContentSize(size);

    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);

    _textListener = EventListenerCustom::create(Director::kEventTextInput, [this](EventCustom* e) { onTextInput(e); });
    eventDispatcher()->addEventListenerWithSceneGraphPriority(_textListener, this);

    _keyListener = EventListenerKeyboard::create();
    _keyListener->onKeyPressed = [this](KeyCode code, Event*) { onKeyPressed(static_cast<int>(code)); };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(_keyListener, this);
    return true;
}

EditBox::~EditBox() {
    // Clears s_focused so that it does not point to a destroyed box, and ends the backend's text
    // input. The delegate is not called from here.
    if (s_focused == this) {
        s_focused = nullptr;
        if (Backend* backend = Director::getInstance()->getBackend()) backend->stopTextInput();
    }
}

// ---- Look -----------------------------------------------------------------------------------------------

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    layoutBackgrounds();
    refreshLabel();
}

void EditBox::layoutBackgrounds() {
    for (Scale9Sprite* background : {_background, _pressedBackground}) {
        if (!background) continue;
        background->setAnchorPoint(Vec2());
        background->setPosition(Vec2());
        background->setPreferredSize(_contentSize);
    }
    if (_caret) _caret->setContentSize(Size(kCaretWidth, _contentSize.height * kCaretHeightFraction));
}

// Stores the text as it is: the length limit and the delegate's change call belong to typed text,
// in insertText.
void EditBox::setText(const std::string& text) {
    _text = text;
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    _placeholder = text;
    refreshLabel();
}

void EditBox::setFont(const std::string& fontName, float fontSize) {
    _fontName = fontName;
    _fontSize = fontSize;
    refreshLabel();
}

void EditBox::setFontName(const std::string& fontName) { setFont(fontName, _fontSize); }
void EditBox::setFontSize(float fontSize) { setFont(_fontName, fontSize); }

void EditBox::setFontColor(const Color4B& color) {
    _fontColor = color;
    if (_caret) _caret->setColor(Color3B(color.r, color.g, color.b));
    refreshLabel();
}

void EditBox::setPlaceholderFont(const std::string& fontName, float fontSize) {
    _placeholderFontName = fontName;
    _placeholderFontSize = fontSize;
    refreshLabel();
}

void EditBox::setPlaceholderFontSize(float fontSize) { setPlaceholderFont(_placeholderFontName, fontSize); }

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    _placeholderColor = color;
    refreshLabel();
}

void EditBox::refreshLabel() {
    if (!_label) return;
    _showingPlaceholder = _text.empty();
    if (_showingPlaceholder) {
        _label->setSystemFontName(_placeholderFontName);
        _label->setSystemFontSize(_placeholderFontSize);
        _label->setTextColor(_placeholderColor);
        _label->setString(_placeholder);
    } else {
        _label->setSystemFontName(_fontName);
        _label->setSystemFontSize(_fontSize);
        _label->setTextColor(_fontColor);
        _label->setString(_text);
    }
    // The placeholder counts as width 0, so the caret stands where the first typed character will
    // appear.
    float textWidth = _showingPlaceholder ? 0.f : _label->getContentSize().width;
    // While editing a text longer than the box, its end (where typing happens) stays in view.
    float x = kTextPadding;
    // In a box 200 wide, a text 250 wide gets x = min(8, 200 - 8 - 2 - 250) = -60, which puts the
    // caret at 190 and leaves room for its width and the padding. A short text stays at the
    // padding.
    if (_editing) x = std::min(kTextPadding, _contentSize.width - kTextPadding - kCaretWidth - textWidth);
    _label->setPosition(Vec2(x, _contentSize.height * 0.5f));
    _caret->setPosition(Vec2(x + textWidth, _contentSize.height * (1.f - kCaretHeightFraction) * 0.5f));
}

void EditBox::showPressed(bool pressed) {
    _pressed = pressed;
    if (!_pressedBackground) return;
    _pressedBackground->setVisible(pressed);
    _background->setVisible(!pressed);
}

void EditBox::visit(DrawList& list, const AffineTransform& parentToScreen) {
    if (!_visible) return;
    AffineTransform toScreen = parentToScreen * getNodeToParentTransform();
    Vec2 a = toScreen.apply(Vec2(0.f, 0.f));
    Vec2 b = toScreen.apply(Vec2(_contentSize.width, _contentSize.height));
    // Clips the children to the box, since a long text is wider than it. min and fabs keep the
    // rectangle's size from going negative when the transform mirrors the box.
    list.pushClip(Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
    Node::visit(list, parentToScreen);
    list.popClip();
}

// ---- Editing --------------------------------------------------------------------------------------------

void EditBox::openKeyboard() {
    if (_editing) return;
    // The other box ends first, so its delegate hears of the end before this one's hears of the
    // beginning, and its stopTextInput comes before the startTextInput below.
    if (s_focused && s_focused != this) s_focused->closeKeyboard();
    RefPtr<EditBox> keepAlive(this);
    _editing = true;
    s_focused = this;
    if (Backend* backend = Director::getInstance()->getBackend()) backend->startTextInput();
    _caret->setVisible(true);
    schedule([this](float) { _caret->setVisible(!_caret->isVisible()); }, kCaretBlinkSeconds, kCaretBlinkKey);
    refreshLabel();
    if (_delegate) _delegate->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() { endEditing(false); }

void EditBox::endEditing(bool byReturnKey) {
    if (!_editing) return;
    // Holds a reference for the length of the call, so that a delegate that drops the box's last
    // other owner does not destroy it while this method still runs.
    RefPtr<EditBox> keepAlive(this);
    // Cleared before the delegate is called, so that a closeKeyboard from inside the call-back
    // returns at once instead of reporting the end twice.
    _editing = false;
    if (s_focused == this) {
        s_focused = nullptr;
        if (Backend* backend = Director::getInstance()->getBackend()) backend->stopTextInput();
    }
    if (isScheduled(kCaretBlinkKey)) unschedule(kCaretBlinkKey);
    _caret->setVisible(false);
    refreshLabel();
    if (_delegate) _delegate->editBoxEditingDidEnd(this);
    // Comes after the end call, and only for Enter; _delegate is read again because the first call
    // may have changed it.
    if (byReturnKey && _delegate) _delegate->editBoxReturn(this);
}

void EditBox::insertText(const std::string& typed) {
    std::string text;
    text.reserve(typed.size());
    for (char c : typed) {
        bool lineBreak = c == '\n' || c == '\r';
        // Line breaks are dropped only in single-line mode, other control characters below 0x20,
        // such as a tab, in every mode. The cast matters: where char is signed, the bytes of a
        // multi-byte character are negative and would be dropped as well.
        if (lineBreak ? _inputMode == InputMode::SINGLE_LINE : static_cast<unsigned char>(c) < 0x20) continue;
        text.push_back(c);
    }
    if (_maxLength > 0) {
        size_t have = countCharacters(_text);
        // Characters are counted, not bytes: with a limit of 5 and 3 characters present, "abcd" is
        // cut to "ab". setText can leave more than the limit, and the comparison keeps the
        // unsigned subtraction from wrapping to a huge number.
        size_t room = have >= static_cast<size_t>(_maxLength) ? 0 : static_cast<size_t>(_maxLength) - have;
        text = firstCharacters(text, room);
    }
    if (text.empty()) return;
    _text += text;
    refreshLabel();
    if (_delegate) _delegate->editBoxTextChanged(this, _text);
}

void EditBox::deleteBackward() {
    if (_text.empty()) return;
    // Steps back over the continuation bytes, then erases from the first byte of the last
    // character: for "aé", three bytes, end goes from 3 to 2 and the erase starts at 1.
    size_t end = _text.size();
    while (end > 0 && isContinuationByte(_text[end - 1])) --end;
    _text.erase(end > 0 ? end - 1 : 0);
    refreshLabel();
    if (_delegate) _delegate->editBoxTextChanged(this, _text);
}

void EditBox::onTextInput(EventCustom* event) {
    if (!_editing || !event->getUserData()) return;
    insertText(*static_cast<const std::string*>(event->getUserData()));
}

void EditBox::onKeyPressed(int keyCode) {
    if (!_editing) return;
    if (keyCode == static_cast<int>(KeyCode::Backspace)) {
        deleteBackward();
    } else if (keyCode == static_cast<int>(KeyCode::Enter)) {
        endEditing(true);
    }
}

// ---- Touches --------------------------------------------------------------------------------------------

bool EditBox::containsWorldPoint(const Vec2& worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0.f, 0.f, _contentSize.width, _contentSize.height).containsPoint(local);
}

bool EditBox::onTouchBegan(Touch* touch, Event* event) {
    // Each ancestor is asked too, since a box whose own flag is set may still be under a hidden
    // parent.
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    if (!containsWorldPoint(touch->getLocation())) {
        // A tap elsewhere ends editing but stays free for whatever is under it.
        if (_editing) closeKeyboard();
        return false;
    }
    showPressed(true);
    return true;
}

void EditBox::onTouchEnded(Touch* touch, Event* event) {
    showPressed(false);
    if (containsWorldPoint(touch->getLocation())) openKeyboard();
}

void EditBox::onTouchCancelled(Touch* touch, Event* event) { showPressed(false); }

void EditBox::onExit() {
    // A box that leaves the scene in mid-touch would otherwise come back looking pressed;
    // closeKeyboard does nothing when the box is not being edited.
    showPressed(false);
    closeKeyboard();
    Node::onExit();
}

}  // namespace engine
