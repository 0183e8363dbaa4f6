// The small building blocks every lobby screen is made of: picture buttons whose pressed face is the same
// picture at half opacity, nine-slice buttons with a centred caption, system-font labels in the game's font,
// and the swallowing touch listener that keeps a panel's touches from the screen below it.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/widget/MenuItem.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class MenuItemSprite;
class Node;
class Scale9Sprite;
}  // namespace engine

class LobbyWidgets {
public:
    // The pressed face of every lobby button.
    static constexpr uint8_t kPressedOpacity = 125;
    // The inner rectangle of the small rounded nine-slice pictures (panels, rows, title bars).
    static const engine::Rect kPanelInsets;
    // The lobby's two text colours: headings, amounts and chosen tabs in green, hints and plain rows in grey.
    static const engine::Color3B kGreen;
    static const engine::Color3B kGrey;

    // A button showing `image`, pressed as the same picture at kPressedOpacity. A missing picture gives an
    // empty (untappable) face rather than no button, so a screen never loses its layout to an asset.
    static engine::MenuItemSprite* imageButton(const std::string& image, const engine::MenuCallback& callback);
    // imageButton with a white `caption` centred on it.
    static engine::MenuItemSprite* captionButton(const std::string& image, const std::string& caption,
                                                 float fontSize, const engine::MenuCallback& callback);
    // A nine-slice of `image` at `size`, or an empty node of that size when the picture is missing.
    static engine::Node* nineSlice(const std::string& image, const engine::Rect& insets, const engine::Size& size);
    // A nine-slice button of `size` with `caption` centred on it (empty caption: none).
    static engine::MenuItemSprite* sliceButton(const std::string& image, const engine::Rect& insets,
                                               const engine::Size& size, const std::string& caption,
                                               float fontSize, const engine::MenuCallback& callback);
    // The black layer (opacity 125) behind a modal panel: 1280 x 720, or the whole visible area where that is
    // larger, so that a screen of another shape is dimmed edge to edge too.
    static engine::Node* dimLayer();
    // A label in the game's system font.
    static engine::Label* label(const std::string& text, float fontSize, const engine::Color3B& color);
    // Common text n of the interface table.
    static std::string text(int n);
    // A one-by-one listener on `owner` that claims and swallows every touch, raised to fixed priority 1;
    // the caller removes it when the owner leaves.
    static engine::EventListenerTouchOneByOne* swallowTouches(engine::Node* owner);
};
