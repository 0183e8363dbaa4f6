/*
 * Nodes drawn between begin() and end() are only gathered as quads in _pending; end() rasterises
 * them into the texture in one pass. While _collecting is set, a clear() still writes the pixels
 * at once, so it lands beneath everything gathered so far. Both clear() and end() follow their
 * pixel writes with pixelsChanged() on the texture.
 */
#include "engine/render/RenderTexture.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/SoftwareRasterizer.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    RenderTexture* target = new (std::nothrow) RenderTexture();
    if (target && target->init(width, height)) {
        target->autorelease();
        return target;
    }
    // Also reached with null when the allocation failed, where delete does nothing.
    delete target;
    return nullptr;
}

bool RenderTexture::init(int width, int height) {
    if (width <= 0 || height <= 0 || !Node::init()) return false;
    Texture2D* texture = Texture2D::create(width, height);
    if (!texture) return false;
    _texture = texture;
    _sprite = Sprite::createWithTexture(texture);
    if (!_sprite) return false;
    _sprite->setFlippedY(true);
    _sprite->setAnchorPoint(Vec2(0, 0));
    addChild(_sprite);
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    return true;
}

void RenderTexture::begin() {
    if (_collecting) log("RenderTexture: begin() while already begun; the earlier drawing is dropped");
    _pending.clear();
    _collecting = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    clear(r, g, b, a);
    begin();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Clamps before scaling, so the cast cannot wrap: 0.5 gives 127.5 and rounds to 128, while 1.5
    // gives 255.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::max(0.f, std::min(1.f, v)) * 255.f)); };
    SoftwareRasterizer::clear(_texture->mutableImage(), Color4B(byte(r), byte(g), byte(b), byte(a)));
    _texture->pixelsChanged();
}

void RenderTexture::drawNode(Node* node) {
    if (!node) return;
    if (!_collecting) {
        log("RenderTexture: drawNode() outside begin()/end() is ignored");
        return;
    }
    // Design units map one to one onto texture rows counted from the bottom, as a GPU target stores them:
    // no y flip, which is what leaves the texture upside down.
    AffineTransform parentToTarget = node->getParent() ? node->getParent()->getNodeToWorldTransform()
                                                       : AffineTransform::identity();
    // Adds the node's quads after those already pending, so later nodes are drawn over earlier
    // ones.
    node->visit(_pending, parentToTarget);
}

void RenderTexture::end() {
    // Without a matching begin() the texture stays untouched.
    if (!_collecting) return;
    _collecting = false;
    SoftwareRasterizer::draw(_texture->mutableImage(), _pending);
    _texture->pixelsChanged();
    _pending.clear();
}

}  // namespace engine
