// The one modal message layer of the game. A caller creates it, fills it with a layout and adds it to a
// layer of its own, usually under a fixed tag so that it can find and remove it later. While it is on
// screen it swallows every touch that reaches it first, so the screen below is operated only through the
// notice's own buttons.
//
// Text box types: 0 dims the screen behind the box, 1 is the box alone, 2 is the box alone and removes
// itself one second after it was filled.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class MenuItem;
class Node;
class Ref;
}  // namespace engine

class UI_Notice : public engine::Layer {
public:
    static constexpr int kDimmedText = 0;
    static constexpr int kPlainText = 1;
    static constexpr int kSelfClosingText = 2;
    // How long a type-2 notice stays up.
    static constexpr float kSelfCloseDelay = 1.0f;

    static constexpr int kYesText = 111;
    static constexpr int kNoText = 112;
    static constexpr int kInvitationText = 145;
    static constexpr int kQuitText = 57;
    static constexpr int kPurchaseText = 110;
    static constexpr int kSportSceneTag = 10;

    ENGINE_CREATE_FUNC(UI_Notice)
    // Installs the touch-swallowing listener; the layouts add the rest.
    bool init() override;
    void onExit() override;

    // The text box: type 0 dimmed, 1 plain, 2 self-closing after one second. Always true.
    bool noticeInit(int type, const std::string& text);
    // Replaces the text of the text box; the box keeps its size.
    void setNoticeString(const std::string& text);
    // The sport invitation from the friend with this id: the friend's name and the invitation sentence,
    // with yes and no.
    void noticeSportWait(int friendId);
    // The quit confirmation of the Back key: yes (on the left) ends the application.
    void noticeBack();
    // The shop's purchase confirmation: yes (on the right) runs `purchase` (the shop's skinBuy), then the
    // notice goes either way.
    void noticeShopBtInit(const std::function<void()>& purchase);

    void yesButton(engine::Ref* sender);
    void noButton(engine::Ref* sender);
    void yesBackButton(engine::Ref* sender);
    void noBackButton(engine::Ref* sender);

    void yesSportButton(engine::Ref* sender, int friendId);
    void noSportButton(engine::Ref* sender, int friendId);
    // Removes the notice from its parent, with cleanup.
    void deleteNotice(float dt);

    // A notice that only informs may let touches through to the screen below (swallowing is the default).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;

    engine::Label* getTextLabel() const { return _text; }
    // The framed box of the layout, for the callers that place more in it; null before a layout.
    engine::Node* getBox() const { return _box; }

protected:
    UI_Notice() = default;

    // The black layer behind dimmed layouts.
    void addDimLayer();
    // "notice.png" framed to size, centred on the visible area.
    engine::Node* addBox(const engine::Rect& insets, const engine::Size& size, int zOrder);
    engine::Label* makeText(const std::string& text, float fontSize);
    // A 110 x 50 nine-slice button with its pressed copy and a centred caption.
    engine::MenuItem* makeButton(const std::string& image, int captionText, const std::function<void()>& pressed);

private:
    // The 400 x 300 box of the quit and purchase confirmations, with yes and no at their x positions.
    void addConfirmation(float yesX, float noX, const std::function<void()>& yes, const std::function<void()>& no);

    engine::Label* _text = nullptr;
    std::function<void()> _purchase;
    engine::Node* _box = nullptr;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
};
