#include "engine/render/Label.h"

#include "engine/render/QuadGeometry.h"

namespace engine {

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
    if (_texture && _texture->getReferenceCount() == 1) {
        Size size = TextRenderer::render(_text, _style, _texture->mutableImage());
        if (_texture->image().empty()) {
            _texture = nullptr;
        } else {
            // Texts that change (a score, a row of the board) grow a little now and then: room for half as
            // much again, so that the next ones fit the storage there is.
            std::vector<uint8_t>& pixels = _texture->mutableImage().pixels();
            if (pixels.capacity() < pixels.size() + pixels.size() / 2) pixels.reserve(pixels.size() + pixels.size() / 2);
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

void Label::draw(DrawList& list, const AffineTransform& nodeToScreen) {
    if (!_texture) return;
    float w = static_cast<float>(_texture->getPixelsWide()), h = static_cast<float>(_texture->getPixelsHigh());
    // The picture hangs from the top of the content, one pixel per unit, so text never resamples.
    float top = _contentSize.height;
    list.addQuad(_texture.get(), _blendFunc,
                 makeQuad(nodeToScreen, 0, top - h, w, top, QuadUV(), premultipliedColor(_displayedColor, _displayedOpacity)));
}

}  // namespace engine
