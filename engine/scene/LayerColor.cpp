/*
 * Draws one untextured quad over the content rectangle. The init() overloads fill in defaults and
 * end in the last one, which goes through Layer::init().
 */
#include "engine/scene/LayerColor.h"

#include "engine/scene/Director.h"

namespace engine {

bool LayerColor::init() { return init(Color4B(0, 0, 0, 0)); }

bool LayerColor::init(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return init(color, win.width, win.height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Replaces the full design size that Layer::init() has just set.
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(DrawList& list, const AffineTransform& nodeToScreen) {
    // Includes the parent's opacity if it cascades. At 128 a channel of 200 goes out as 200 * 128
    // / 255 = 100.
    uint8_t alpha = _displayedOpacity;
    if (alpha == 0) return;
    // Vertex colours are premultiplied, like every texel the backends blend.
    Color4B color(static_cast<uint8_t>(_displayedColor.r * alpha / 255),
                  static_cast<uint8_t>(_displayedColor.g * alpha / 255),
                  static_cast<uint8_t>(_displayedColor.b * alpha / 255), alpha);
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    auto corner = [&](float x, float y) {
        Vec2 p = nodeToScreen.apply(Vec2(x, y));
        Vertex v;
        v.x = p.x;
        v.y = p.y;
        v.u = x > 0.f ? 1.f : 0.f;
        // v runs down while y runs up, so the top corners get v 0.
        v.v = y > 0.f ? 0.f : 1.f;
        v.color = color;
        return v;
    };
    // Order: top left, bottom left, top right, bottom right.
    Quad quad{corner(0.f, h), corner(0.f, 0.f), corner(w, h), corner(w, 0.f)};
    list.addQuad(nullptr, _blendFunc, quad);
}

}  // namespace engine
