// An off-screen target: nodes drawn between begin() and end() land in its texture instead of the screen.
// The drawing is done by the software rasteriser in every backend, so blend factors such as destination
// alpha (which cut a picture to the shape of a frame) give exact pixels everywhere. As on GPU render
// targets, the texture holds its rows bottom first: shown plainly it is upside down, and the sprite that
// shows it (getSprite) is flipped vertically.
#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

class RenderTexture : public Node {
public:
    // A transparent target of w × h pixels (one pixel per unit); null for a size that is not positive.
    static RenderTexture* create(int width, int height);

    // Starts collecting drawing; begin() keeps what the texture holds, beginWithClear fills it first
    // (components 0..1, straight alpha).
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Draws `node` and its children into the target, placed by its own position, anchor, scale and rotation
    // (and its parent's placement, when it has a parent) with the target's lower-left corner at the origin.
    void drawNode(Node* node);
    // Rasterises what was collected into the texture.
    void end();
    void clear(float r, float g, float b, float a);

    Texture2D* getTexture() const { return _texture.get(); }
    // A sprite showing the texture (flipped vertically, so it looks upright); it is this node's child.
    Sprite* getSprite() const { return _sprite; }

protected:
    RenderTexture() = default;
    bool init(int width, int height);

private:
    RefPtr<Texture2D> _texture;
    Sprite* _sprite = nullptr;  // child, retained by the node tree
    DrawList _pending;
    bool _collecting = false;
};

}  // namespace engine
