#include "engine/render/Scale9Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/QuadGeometry.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

template <class Init>
Scale9Sprite* Scale9Sprite::build(Init init) {
    Scale9Sprite* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (!texture) return nullptr;
    return createWithSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                                                   static_cast<float>(texture->getPixelsHigh()))),
                                 capInsets);
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (!texture) return nullptr;
    return createWithSpriteFrame(SpriteFrame::create(texture, rect), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return nullptr;
    return build([&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("Scale9Sprite: no sprite frame named %s", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSpriteFrame(frame, capInsets);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return;
    _frame = frame;
    setContentSize(frame->getRect().size);
    setCapInsets(capInsets);
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    Size size = getOriginalSize();
    Rect insets = capInsets;
    if (insets.size.width <= 0 && insets.size.height <= 0 && insets.origin.x <= 0 && insets.origin.y <= 0)
        insets = Rect(size.width / 3.f, size.height / 3.f, size.width / 3.f, size.height / 3.f);
    // Insets that reach past the picture are clamped to it rather than sampling outside the frame.
    float x0 = std::max(0.f, std::min(insets.minX(), size.width));
    float y0 = std::max(0.f, std::min(insets.minY(), size.height));
    float x1 = std::max(x0, std::min(insets.maxX(), size.width));
    float y1 = std::max(y0, std::min(insets.maxY(), size.height));
    _capInsets = Rect(x0, y0, x1 - x0, y1 - y0);
}

void Scale9Sprite::draw(DrawList& list, const AffineTransform& nodeToScreen) {
    if (!_frame || !_frame->getTexture()) return;
    Texture2D* texture = _frame->getTexture();
    const Rect& frameRect = _frame->getRect();
    const bool rotated = _frame->isRotated();
    const float texW = static_cast<float>(texture->getPixelsWide()), texH = static_cast<float>(texture->getPixelsHigh());
    const Size source = frameRect.size;

    // Source cuts, in picture pixels from the top-left: columns sx[0..3], rows sy[0..3].
    float sx[4] = {0, _capInsets.minX(), _capInsets.maxX(), source.width};
    float sy[4] = {0, _capInsets.minY(), _capInsets.maxY(), source.height};
    // Destination cuts in local space (y up): the corners keep their size unless the node is smaller than
    // the two corners together, when they shrink in proportion.
    const Size& size = _contentSize;
    float left = sx[1], right = source.width - sx[2];
    float top = sy[1], bottom = source.height - sy[2];
    float kx = left + right > size.width && left + right > 0 ? size.width / (left + right) : 1.f;
    float ky = top + bottom > size.height && top + bottom > 0 ? size.height / (top + bottom) : 1.f;
    float dx[4] = {0, left * kx, size.width - right * kx, size.width};
    float dyTop[4] = {size.height, size.height - top * ky, bottom * ky, 0};  // local y of source rows sy[]

    const Color4B color = premultipliedColor(_displayedColor, _displayedOpacity);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            float w = sx[col + 1] - sx[col], h = sy[row + 1] - sy[row];
            if (w <= 0 || h <= 0 || dx[col + 1] <= dx[col] || dyTop[row] <= dyTop[row + 1]) continue;
            // The slice's place in the texture: straight, or turned with the stored frame.
            Rect slice;
            if (!rotated) {
                slice = Rect(frameRect.origin.x + sx[col], frameRect.origin.y + sy[row], w, h);
            } else {
                slice = Rect(frameRect.origin.x + (source.height - sy[row + 1]), frameRect.origin.y + sx[col], w, h);
            }
            QuadUV uv = uvForRect(slice, rotated, texW, texH, false, false);
            list.addQuad(texture, _blendFunc, makeQuad(nodeToScreen, dx[col], dyTop[row + 1], dx[col + 1], dyTop[row], uv, color));
        }
    }
}

}  // namespace engine
