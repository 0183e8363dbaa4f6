/*
 * Draws frames on the CPU into one image, which open() allocates, render() overwrites and
 * readPixels() copies out. Before open() and after close() the image is empty, so rendering does
 * nothing and reading returns false.
 */
#include "engine/backend/offscreen/OffscreenBackend.h"

#include "engine/render/SoftwareRasterizer.h"
#include "engine/render/Texture2D.h"

namespace engine {

bool OffscreenBackend::open(int width, int height, const std::string& title) {
    if (width <= 0 || height <= 0) return false;
    _frame = Image(width, height);
    return true;
}

void OffscreenBackend::close() { _frame = Image(); }

Size OffscreenBackend::screenSize() const {
    return Size(static_cast<float>(_frame.width()), static_cast<float>(_frame.height()));
}

void OffscreenBackend::render(const DrawList& list, const Color4B& clearColor) {
    if (_frame.empty()) return;
    SoftwareRasterizer::clearAndDraw(_frame, clearColor, list);
}

bool OffscreenBackend::renderToTexture(Texture2D* target, const DrawList& list, const Color4B& clearColor) {
    if (!target || target->image().empty()) return false;
    SoftwareRasterizer::clearAndDraw(target->mutableImage(), clearColor, list);
    // Comes after the drawing, so that whoever keeps a copy of the texture learns of the finished
    // pixels.
    target->pixelsChanged();
    return true;
}

bool OffscreenBackend::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (_frame.empty()) return false;
    // The frame is premultiplied, while the interface promises straight alpha.
    rgba = _frame.straightRGBA();
    width = _frame.width();
    height = _frame.height();
    return true;
}

}  // namespace engine
