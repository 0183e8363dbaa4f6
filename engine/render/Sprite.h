// A node that draws a rectangle of a texture: a whole picture, a frame of a sheet, or any rectangle of a
// texture (repeating when the texture repeats and the rectangle is larger than the picture). Its content
// size is the untrimmed size of what it shows; a trimmed frame is drawn at its place inside that size.
#pragma once

#include <string>

#include "engine/render/DrawList.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite : public Node {
public:
    // An empty sprite: nothing to draw until it is given a texture or frame.
    static Sprite* create();
    // A picture file through the search paths; null when it cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    // `rect` in top-left-origin pixels of the texture.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame of a sheet already in the sprite-frame cache; null when no loaded sheet has it.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Keeps the current rectangle when the texture changes, unless it was empty (then: the whole picture).
    virtual void setTexture(Texture2D* texture);
    // Also accepts a file name, loaded through the texture cache.
    void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return _texture.get(); }

    // Shows `rect` of the texture; the content size becomes the rectangle's size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }

    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    // A frame made of what the sprite shows now.
    SpriteFrame* getSpriteFrame() const;
    // Shows what `other` shows (texture, rectangle, trim offset, untrimmed size), as setting its sprite
    // frame would, without making a frame object.
    void setPictureOf(const Sprite& other);

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(DrawList& list, const AffineTransform& nodeToScreen) override;

protected:
    Sprite() = default;
    void updateOffset();

private:
    // Allocates, runs `init` on the new sprite and autoreleases it; null when init fails.
    template <class Init>
    static Sprite* build(Init init);

protected:

    RefPtr<Texture2D> _texture;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _unflippedOffset;  // the trimmed picture's centre from the content's centre, y up
    Vec2 _offsetPosition;   // lower-left corner of the drawn rectangle in local space
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
