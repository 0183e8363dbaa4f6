// Draws a draw list into a premultiplied RGBA picture on the CPU, with the same arithmetic as
// fixed-function blending: result = src * S + dst * D per channel, src = texel * vertex colour. Render
// textures use it in every backend, because factors such as destination alpha are not available to
// every renderer, and the offscreen backend uses it for whole frames.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"

namespace engine {

class SoftwareRasterizer {
public:
    // Fills the picture with a straight-alpha colour (stored premultiplied).
    static void clear(Image& target, const Color4B& color);
    // Draws every batch in order. Vertices are in the target's pixels, y down. A large picture is drawn in
    // bands of rows shared by a few threads; every pixel comes out the same as drawn on one.
    static void draw(Image& target, const DrawList& list);
    // clear() then draw(), with each band cleared just before it is drawn, while its rows are in cache.
    static void clearAndDraw(Image& target, const Color4B& clearColor, const DrawList& list);
    static void drawQuad(Image& target, const Quad& quad, const Texture2D* texture, const BlendFunc& blend,
                         const Rect* clip);
};

}  // namespace engine
