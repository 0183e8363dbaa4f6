/*
 * Draws one rectangle of a texture as a single quad in the draw list. The create functions end in
 * build, which runs an init on a fresh sprite and hands it out only if that succeeds. Changes of
 * rectangle, frame or picture go through the three-argument setTextureRect, which sets the content
 * size and then has updateOffset work out where the quad sits. draw uses that stored offset as it
 * is, so a change to the trim offset, a flip or either size must be followed by updateOffset.
 */
#include "engine/render/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/QuadGeometry.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

Rect wholeTexture(const Texture2D* texture) {
    return texture ? Rect(0, 0, static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()))
                   : Rect();
}

}  // namespace

// Until autorelease is called nothing else owns the sprite, so a failed init deletes it directly;
// deleting null is harmless when the allocation itself failed. Once a sprite has been returned,
// the caller must not delete it.
template <class Init>
Sprite* Sprite::build(Init init) {
    Sprite* sprite = new (std::nothrow) Sprite();
    if (sprite && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::create() {
    return build([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (!texture) return nullptr;
    return createWithTexture(texture);
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (!texture) return nullptr;
    return createWithTexture(texture, rect);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, wholeTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    return build([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return build([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame named %s", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!init()) return false;
    // Assigned directly, because setTexture on a sprite with nothing to show would first pick the
    // whole picture.
    _texture = texture;
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    // Worked out before the assignment, while the old texture is still known. A sprite with a 0 by
    // 0 rectangle that is given a 64 by 32 picture shows (0, 0, 64, 32); one already showing a 20
    // by 20 part keeps that rectangle.
    bool hadNothing = !_texture || (_rect.size.width == 0 && _rect.size.height == 0);
    _texture = texture;
    if (hadNothing && texture) setTextureRect(wholeTexture(texture));
}

void Sprite::setTexture(const std::string& filename) { setTexture(TextureCache::getInstance().addImage(filename)); }

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rect = rect;
    _rectRotated = rotated;
    // Must come before updateOffset, which measures the margins from the content size.
    setContentSize(untrimmedSize);
    updateOffset();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    _texture = frame->getTexture();
    // Stored before setTextureRect, whose call to updateOffset reads it.
    _unflippedOffset = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame named %s", frameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (!_texture) return nullptr;
    // The offset goes in unflipped, so this sprite's flips do not become part of the frame.
    return SpriteFrame::create(_texture.get(), _rect, _rectRotated, _unflippedOffset, _contentSize);
}

void Sprite::setPictureOf(const Sprite& other) {
    // Flips and blend function stay this sprite's own.
    _texture = other._texture;
    _unflippedOffset = other._unflippedOffset;
    setTextureRect(other._rect, other._rectRotated, other._contentSize);
}

void Sprite::setFlippedX(bool flipped) {
    if (_flippedX == flipped) return;
    _flippedX = flipped;
    updateOffset();
}

void Sprite::setFlippedY(bool flipped) {
    if (_flippedY == flipped) return;
    _flippedY = flipped;
    updateOffset();
}

void Sprite::updateOffset() {
    // A trimmed picture mirrors about the untrimmed centre, so its offset mirrors with it.
    Vec2 offset(_flippedX ? -_unflippedOffset.x : _unflippedOffset.x, _flippedY ? -_unflippedOffset.y : _unflippedOffset.y);
    // Turns a centre-to-centre offset into a lower-left corner. For content 100 by 80, a picture
    // of 60 by 40 and an offset of (10, -5), the corner is (10 + 20, -5 + 20) = (30, 15); flipped
    // in x it is (-10 + 20, 15) = (10, 15).
    _offsetPosition = Vec2(offset.x + (_contentSize.width - _rect.size.width) * 0.5f,
                           offset.y + (_contentSize.height - _rect.size.height) * 0.5f);
}

void Sprite::draw(DrawList& list, const AffineTransform& nodeToScreen) {
    if (!_texture || _rect.size.width <= 0 || _rect.size.height <= 0) return;
    // Flips are handed to the texture coordinates, while the quad's corner already carries the
    // mirrored offset.
    QuadUV uv = uvForRect(_rect, _rectRotated, static_cast<float>(_texture->getPixelsWide()),
                          static_cast<float>(_texture->getPixelsHigh()), _flippedX, _flippedY);
    Quad quad = makeQuad(nodeToScreen, _offsetPosition.x, _offsetPosition.y, _offsetPosition.x + _rect.size.width,
                         _offsetPosition.y + _rect.size.height, uv, premultipliedColor(_displayedColor, _displayedOpacity));
    list.addQuad(_texture.get(), _blendFunc, quad);
}

}  // namespace engine
