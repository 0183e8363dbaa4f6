/*
 * Fills a texture from a picture, a size or encoded bytes, and raises the version whenever pixels
 * or sampling change. The opacity scan and a backend's copy are both judged against that version.
 * A failed load returns before touching the old pixels.
 */
#include "engine/render/Texture2D.h"

namespace engine {

Texture2D::~Texture2D() {
    if (_handleOwner) _handleOwner->textureDestroyed(this, _handle);
}

bool Texture2D::init(const Image& image) { return initWithImage(image); }

bool Texture2D::init(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    _image = Image(width, height);
    pixelsChanged();
    return true;
}

bool Texture2D::initWithImage(const Image& image) {
    if (image.empty()) return false;
    _image = image;
    pixelsChanged();
    return true;
}

bool Texture2D::initWithData(const uint8_t* data, size_t size) {
    Image image;
    if (!image.initWithBytes(data, size, "texture data")) return false;
    _image = std::move(image);
    pixelsChanged();
    return true;
}

bool Texture2D::isOpaque() const {
    // Versions start at 1 and this stamp at 0, so the first call scans. The scan repeats only
    // after a bump, including one from setTexParameters().
    if (_opaqueVersion != _version) {
        const std::vector<uint8_t>& pixels = _image.pixels();
        bool opaque = !pixels.empty();
        // Alpha is the fourth byte of each pixel, so this reads bytes 3, 7, 11 and stops at the
        // first below 255.
        for (size_t i = 3; opaque && i < pixels.size(); i += 4) opaque = pixels[i] == 255;
        _opaque = opaque;
        _opaqueVersion = _version;
    }
    return _opaque;
}

void Texture2D::setTexParameters(const TexParams& params) {
    if (_params == params) return;
    _params = params;
    // Backends bake the sampling into their copy, so a change of parameters is a change of what they hold.
    pixelsChanged();
}

void Texture2D::setAntiAliasTexParameters() {
    TexParams p = _params;
    p.linear = true;
    setTexParameters(p);
}

void Texture2D::setAliasTexParameters() {
    TexParams p = _params;
    p.linear = false;
    setTexParameters(p);
}

void Texture2D::setBackendHandle(TextureHandleOwner* owner, void* handle, uint64_t version) {
    // Only a different owner is told; an owner replacing its own handle gets no call.
    if (_handleOwner && _handleOwner != owner) _handleOwner->textureDestroyed(this, _handle);
    _handleOwner = owner;
    _handle = handle;
    _handleVersion = version;
}

void Texture2D::clearBackendHandle() {
    _handleOwner = nullptr;
    _handle = nullptr;
    _handleVersion = 0;
}

}  // namespace engine
