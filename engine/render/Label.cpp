#include "engine/render/Label.h"

#include <cmath>

#include "engine/render/QuadGeometry.h"

namespace engine {

namespace {
// Texts that change (a score, a row of the board) grow a little now and then: a picture's storage has
// room for half as much again, so that the next ones fit the storage there is.
size_t withRoomToGrow(size_t bytes) { return bytes + bytes / 2; }
}  // namespace

Label* Label::create() {
    Label* label = new (std::nothrow) Label();
    if (label && label->init()) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = create();
    if (!label) return nullptr;
    TextStyle style = label->_style;
    style.fontName = font;
    style.fontSize = fontSize;
    style.dimensions = dimensions;
    style.hAlignment = hAlignment;
    style.vAlignment = vAlignment;
    label->_text = text;
    label->_style = style;
    label->rebuild();
    return label;
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    rebuild();
}

void Label::setSystemFontName(const std::string& font) {
    if (font == _style.fontName) return;
    _style.fontName = font;
    rebuild();
}

void Label::setSystemFontSize(float size) {
    if (size == _style.fontSize) return;
    _style.fontSize = size;
    rebuild();
}

void Label::setDimensions(float width, float height) {
    Size d(width > 0 ? width : 0.f, height > 0 ? height : 0.f);
    if (d == _style.dimensions) return;
    _style.dimensions = d;
    rebuild();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) { setAlignment(alignment, _style.vAlignment); }
void Label::setVerticalAlignment(TextVAlignment alignment) { setAlignment(_style.hAlignment, alignment); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == _style.hAlignment && v == _style.vAlignment) return;
    _style.hAlignment = h;
    _style.vAlignment = v;
    rebuild();
}

void Label::setTextColor(const Color4B& color) {
    if (color == _style.textColor) return;
    _style.textColor = color;
    rebuild();
}

void Label::enableOutline(const Color4B& color, int size) {
    if (size < 0) size = 0;
    if (color == _style.outlineColor && size == _style.outlineSize) return;
    _style.outlineColor = color;
    _style.outlineSize = size;
    rebuild();
}

void Label::disableOutline() { enableOutline(_style.outlineColor, 0); }

void Label::rebuild() {
    ++_renderCount;
    // A texture no one else holds any more (no draw list, no sprite) is drawn into again, in its own storage.
    // One still held elsewhere (a draw list; the frame's pool, on a new label's first frame) is left to its
    // holders, and the text drawn into a new one with the room the old one had, reserved room included.
    if (_texture && _texture->getReferenceCount() != 1) {
        const size_t room = _texture->image().pixels().capacity();
        _texture = Texture2D::create();
        if (_texture) _texture->mutableImage().pixels().reserve(room);
    }
    if (_texture) {
        Size size = TextRenderer::render(_text, _style, _texture->mutableImage());
        if (_texture->image().empty()) {
            _texture = nullptr;
        } else {
            std::vector<uint8_t>& pixels = _texture->mutableImage().pixels();
            if (pixels.capacity() < withRoomToGrow(pixels.size())) pixels.reserve(withRoomToGrow(pixels.size()));
            _texture->pixelsChanged();
        }
        setContentSize(size);
        return;
    }
    Image picture;
    Size size = TextRenderer::render(_text, _style, picture);
    _texture = picture.empty() ? nullptr : Texture2D::create(picture);
    setContentSize(size);
}

void Label::reserveFor(const std::string& text) {
    // Measuring renders the glyphs too. Whoever else holds the picture (a new label's is in the frame's
    // pool too) sees the same pixels: only their storage grows. Drawing reads them when it draws, not now.
    Size size = TextRenderer::measure(text, _style);
    if (!_texture) return;
    size_t bytes = static_cast<size_t>(std::ceil(size.width)) * static_cast<size_t>(std::ceil(size.height)) * 4;
    std::vector<uint8_t>& pixels = _texture->mutableImage().pixels();
    if (pixels.capacity() < withRoomToGrow(bytes)) pixels.reserve(withRoomToGrow(bytes));
}

void Label::reserveForDigits(int digits) {
    // No number of that many digits is wider than the widest digit written that many times.
    for (char digit = '0'; digit <= '9'; ++digit) reserveFor(std::string(static_cast<size_t>(digits), digit));
}

void Label::draw(DrawList& list, const AffineTransform& nodeToScreen) {
    if (!_texture) return;
    float w = static_cast<float>(_texture->getPixelsWide()), h = static_cast<float>(_texture->getPixelsHigh());
    // The picture hangs from the top of the content, one pixel per unit, so text never resamples.
    float top = _contentSize.height;
    list.addQuad(_texture.get(), _blendFunc,
                 makeQuad(nodeToScreen, 0, top - h, w, top, QuadUV(), premultipliedColor(_displayedColor, _displayedOpacity)));
}

}  // namespace engine
