// A text label in a system font. The text is laid out and drawn into a texture only when the text or the
// style changes (setting the same text again costs nothing); each frame then draws one quad. The text
// colour and outline are baked into the picture; the node's colour and opacity tint it as a sprite's do.
#pragma once

#include <string>

#include "engine/render/DrawList.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

class Label : public Node {
public:
    // `font`: a family name resolved through fontconfig ("Arial") or a font file through the search paths.
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size(),
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* create();

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }

    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return _style.fontName; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return _style.fontSize; }

    // A fixed box: lines break inside its width (at spaces, or anywhere in text without spaces) and text
    // beyond its height is cut off. Zero width or height: that side follows the text.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _style.dimensions; }
    void setWidth(float width) { setDimensions(width, _style.dimensions.height); }
    void setHorizontalAlignment(TextHAlignment alignment);
    void setVerticalAlignment(TextVAlignment alignment);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return _style.hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _style.vAlignment; }

    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _style.textColor; }
    // An outline of `size` pixels around every glyph; the label grows by it on each side.
    void enableOutline(const Color4B& color, int size = 1);
    void disableOutline();

    // Room in the picture's storage for `text` in the current style, and its glyphs rendered, so that
    // showing it later (a row of the board, a counter) draws into the storage there is. A label with no
    // picture yet (an empty text) gets its storage with its first text.
    void reserveFor(const std::string& text);
    // The same for every whole number of up to `digits` digits (a score, a counter).
    void reserveForDigits(int digits);

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    // The picture of the current text (null for an empty text), for tests and render targets.
    Texture2D* getTexture() const { return _texture.get(); }
    // How many times the picture was rebuilt; the rebuild happens only on a change of text or style.
    unsigned getRenderCount() const { return _renderCount; }

    void draw(DrawList& list, const AffineTransform& nodeToScreen) override;

protected:
    Label() = default;
    bool init() override;

private:
    void rebuild();

    std::string _text;
    TextStyle _style;
    RefPtr<Texture2D> _texture;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    unsigned _renderCount = 0;
};

}  // namespace engine
