#include "engine/render/Scale9Sprite.h"

#include <algorithm>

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
    setContentSize(getOriginalSize());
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
    // The insets are in the untrimmed picture; a sheet may keep only its non-transparent part, `trimmed`,
    // whose top-left sits at (left, top) in the untrimmed picture (the frame's offset is y up).
    const Size source = getOriginalSize();
    const Size trimmed = frameRect.size;
    const float left = (source.width - trimmed.width) / 2.f + _frame->getOffset().x;
    const float top = (source.height - trimmed.height) / 2.f - _frame->getOffset().y;

    // Source cuts, in untrimmed picture pixels from the top-left: columns sx[0..3], rows sy[0..3].
    float sx[4] = {0, _capInsets.minX(), _capInsets.maxX(), source.width};
    float sy[4] = {0, _capInsets.minY(), _capInsets.maxY(), source.height};
    // Destination cuts in local space (y up): the corners keep their size unless the node is smaller than
    // the two corners together, when they shrink in proportion.
    const Size& size = _contentSize;
    float capLeft = sx[1], capRight = source.width - sx[2];
    float capTop = sy[1], capBottom = source.height - sy[2];
    float kx = capLeft + capRight > size.width && capLeft + capRight > 0 ? size.width / (capLeft + capRight) : 1.f;
    float ky = capTop + capBottom > size.height && capTop + capBottom > 0 ? size.height / (capTop + capBottom) : 1.f;
    float dx[4] = {0, capLeft * kx, size.width - capRight * kx, size.width};
    float dyTop[4] = {size.height, size.height - capTop * ky, capBottom * ky, 0};  // local y of source rows sy[]

    const Color4B color = premultipliedColor(_displayedColor, _displayedOpacity);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (sx[col + 1] <= sx[col] || sy[row + 1] <= sy[row] || dx[col + 1] <= dx[col] || dyTop[row] <= dyTop[row + 1])
                continue;
            // The part of the slice the trimmed picture covers; the rest of it is transparent anyway.
            float a0 = std::max(sx[col], left), a1 = std::min(sx[col + 1], left + trimmed.width);
            float b0 = std::max(sy[row], top), b1 = std::min(sy[row + 1], top + trimmed.height);
            if (a1 <= a0 || b1 <= b0) continue;
            // That part's place in the slice's destination, which scales the slice evenly.
            float scaleX = (dx[col + 1] - dx[col]) / (sx[col + 1] - sx[col]);
            float scaleY = (dyTop[row] - dyTop[row + 1]) / (sy[row + 1] - sy[row]);
            float x0 = dx[col] + (a0 - sx[col]) * scaleX, x1 = dx[col] + (a1 - sx[col]) * scaleX;
            float yTop = dyTop[row] - (b0 - sy[row]) * scaleY, yBottom = dyTop[row] - (b1 - sy[row]) * scaleY;
            // Its place in the texture: straight, or turned with the stored frame.
            float w = a1 - a0, h = b1 - b0, u = a0 - left, v = b0 - top;
            Rect slice;
            if (!rotated) {
                slice = Rect(frameRect.origin.x + u, frameRect.origin.y + v, w, h);
            } else {
                slice = Rect(frameRect.origin.x + (trimmed.height - (v + h)), frameRect.origin.y + u, w, h);
            }
            QuadUV uv = uvForRect(slice, rotated, texW, texH, false, false);
            list.addQuad(texture, _blendFunc, makeQuad(nodeToScreen, x0, yBottom, x1, yTop, uv, color));
        }
    }
}

}  // namespace engine
