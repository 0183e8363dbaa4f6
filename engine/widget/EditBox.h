// A single-line text field: a nine-slice background with the text (or, while empty, the placeholder in its
// own colour) drawn inside it, clipped to the box. A tap on the box starts editing: the backend's text input
// is switched on, typed text is appended up to the maximum length (in characters), Backspace removes the
// last character and Enter ends editing as the return key. A tap elsewhere, or another box starting to edit,
// ends editing too. Only one box edits at a time.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace engine {

class EditBoxDelegate;
class Event;
class EventCustom;
class EventListenerCustom;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Label;
class LayerColor;
class Scale9Sprite;
class Touch;

class EditBox : public Node {
public:
    // Which key the phone's keyboard shows for return; the desktop's Enter key plays every kind.
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO };
    // SINGLE_LINE drops line breaks from typed or pasted text; ANY keeps them.
    enum class InputMode { ANY, SINGLE_LINE };

    // `pressedBackground` (optional) shows while a finger is on the box. Null without a background.
    static EditBox* create(const Size& size, Scale9Sprite* normalBackground, Scale9Sprite* pressedBackground = nullptr);
    bool init(const Size& size, Scale9Sprite* normalBackground, Scale9Sprite* pressedBackground);
    ~EditBox() override;

    void setText(const std::string& text);
    const std::string& getText() const { return _text; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return _placeholder; }

    void setFont(const std::string& fontName, float fontSize);
    void setFontName(const std::string& fontName);
    void setFontSize(float fontSize);
    void setFontColor(const Color3B& color) { setFontColor(Color4B(color, 255)); }
    void setFontColor(const Color4B& color);
    void setPlaceholderFont(const std::string& fontName, float fontSize);
    void setPlaceholderFontSize(float fontSize);
    void setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color, 255)); }
    void setPlaceholderFontColor(const Color4B& color);

    // At most this many characters can be typed; 0 or less: no limit. Text set by setText is kept whole.
    void setMaxLength(int maxLength) { _maxLength = maxLength; }
    int getMaxLength() const { return _maxLength; }
    void setReturnType(KeyboardReturnType type) { _returnType = type; }
    KeyboardReturnType getReturnType() const { return _returnType; }
    void setInputMode(InputMode mode) { _inputMode = mode; }
    InputMode getInputMode() const { return _inputMode; }

    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }

    // Starts and ends editing as a tap and the return key do.
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return _editing; }
    // The box being edited, if any.
    static EditBox* getFocusedBox() { return s_focused; }

    // For tests and renderers: the label that shows the text or the placeholder.
    Label* getTextLabel() const { return _label; }
    bool isShowingPlaceholder() const { return _showingPlaceholder; }

    void setContentSize(const Size& size) override;
    void onExit() override;
    void visit(DrawList& list, const AffineTransform& parentToScreen) override;

protected:
    EditBox() = default;

private:
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);
    void onTextInput(EventCustom* event);
    void onKeyPressed(int keyCode);
    void insertText(const std::string& typed);
    void deleteBackward();
    void endEditing(bool byReturnKey);
    bool containsWorldPoint(const Vec2& worldPoint) const;
    void showPressed(bool pressed);
    // Shows the text or the placeholder and places the label and caret.
    void refreshLabel();
    void layoutBackgrounds();

    static EditBox* s_focused;

    Scale9Sprite* _background = nullptr;         // children
    Scale9Sprite* _pressedBackground = nullptr;
    Label* _label = nullptr;
    LayerColor* _caret = nullptr;
    EditBoxDelegate* _delegate = nullptr;        // not owned

    std::string _text;
    std::string _placeholder;
    std::string _fontName;
    float _fontSize = 0.f;
    Color4B _fontColor = Color4B::WHITE;
    std::string _placeholderFontName;
    float _placeholderFontSize = 0.f;
    Color4B _placeholderColor;
    bool _showingPlaceholder = false;

    int _maxLength = 0;
    KeyboardReturnType _returnType = KeyboardReturnType::DEFAULT;
    InputMode _inputMode = InputMode::SINGLE_LINE;
    bool _editing = false;
    bool _pressed = false;

    EventListenerTouchOneByOne* _touchListener = nullptr;
    EventListenerCustom* _textListener = nullptr;
    EventListenerKeyboard* _keyListener = nullptr;
};

}  // namespace engine
