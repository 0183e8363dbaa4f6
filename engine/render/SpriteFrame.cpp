/*
 * Stores a frame's values as given; init fails only when there is no texture to cut from.
 */
#include "engine/render/SpriteFrame.h"

namespace engine {

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize) {
    if (!texture) return false;
    _texture = texture;
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    _originalSize = originalSize;
    return true;
}

}  // namespace engine
