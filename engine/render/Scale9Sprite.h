// A nine-slice sprite: the picture is cut by its cap insets into corners (drawn at their own size),
// edges (stretched along the edge only) and a middle (stretched both ways), so that a small rounded
// panel picture can frame any preferred size.
#pragma once

#include <string>

#include "engine/render/DrawList.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace engine {

class Scale9Sprite : public Node {
public:
    // `capInsets`: the middle rectangle in the (untrimmed) picture's top-left-origin pixels; an empty rectangle takes the
    // middle third each way. Null when the picture cannot be loaded.
    static Scale9Sprite* create(const std::string& filename, const Rect& capInsets = Rect());
    // Only part of the picture (`rect`, top-left-origin pixels) is sliced.
    static Scale9Sprite* create(const std::string& filename, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets = Rect());

    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    // The size the slices fill; the same as the content size.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    // The size of the sliced picture itself: untrimmed, as a sheet's frame remembers it; the cap insets are
    // in this picture's pixels.
    Size getOriginalSize() const {
        if (!_frame) return Size();
        const Size& original = _frame->getOriginalSize();
        return original.width > 0 && original.height > 0 ? original : _frame->getRect().size;
    }
    void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    SpriteFrame* getSpriteFrame() const { return _frame.get(); }

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(DrawList& list, const AffineTransform& nodeToScreen) override;

protected:
    Scale9Sprite() = default;

private:
    template <class Init>
    static Scale9Sprite* build(Init init);

    RefPtr<SpriteFrame> _frame;
    Rect _capInsets;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
