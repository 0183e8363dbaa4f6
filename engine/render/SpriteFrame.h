// One picture in a texture: the rectangle it occupies (top-left-origin pixels, its unrotated size), whether
// it is stored turned 90° clockwise, and how the trimmed picture sits in its untrimmed size.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    ENGINE_CREATE_FUNC(SpriteFrame)

    // `rect`: where the picture is in the texture, its width and height as shown (the stored rectangle is
    // height wide and width high when `rotated`). `offset`: the trimmed picture's centre from the untrimmed
    // centre, y up. `originalSize`: the untrimmed size.
    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);
    bool init(Texture2D* texture, const Rect& rect) { return init(texture, rect, false, Vec2(), rect.size); }

    Texture2D* getTexture() const { return _texture.get(); }
    const Rect& getRect() const { return _rect; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }

protected:
    SpriteFrame() = default;

private:
    RefPtr<Texture2D> _texture;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace engine
