// Building screen quads from local rectangles: every drawing node turns its local, y-up corners into the
// draw list's screen pixels the same way.
#pragma once

#include <algorithm>

#include "engine/base/Geometry.h"
#include "engine/render/DrawList.h"

namespace engine {

// Texture coordinates of the four corners of a picture as shown (top-left, bottom-left, top-right, bottom-right).
struct QuadUV {
    float tlU = 0, tlV = 0, blU = 0, blV = 1, trU = 1, trV = 0, brU = 1, brV = 1;
};

// The local rectangle x0..x1, y0..y1 (y up) through `toScreen`, with one colour on every corner.
inline Quad makeQuad(const AffineTransform& toScreen, float x0, float y0, float x1, float y1, const QuadUV& uv,
                     const Color4B& color) {
    Quad q;
    auto set = [&](Vertex& v, float x, float y, float u, float tv) {
        Vec2 p = toScreen.apply(Vec2(x, y));
        v.x = p.x;
        v.y = p.y;
        v.u = u;
        v.v = tv;
        v.color = color;
    };
    set(q.tl, x0, y1, uv.tlU, uv.tlV);
    set(q.bl, x0, y0, uv.blU, uv.blV);
    set(q.tr, x1, y1, uv.trU, uv.trV);
    set(q.br, x1, y0, uv.brU, uv.brV);
    return q;
}

// Texture coordinates of a rectangle of a texture (top-left-origin pixels), optionally stored turned 90°
// clockwise, with the picture mirrored as asked.
inline QuadUV uvForRect(const Rect& rect, bool rotated, float textureWidth, float textureHeight, bool flipX, bool flipY) {
    QuadUV uv;
    if (textureWidth <= 0 || textureHeight <= 0) return uv;
    if (!rotated) {
        float left = rect.origin.x / textureWidth, right = (rect.origin.x + rect.size.width) / textureWidth;
        float top = rect.origin.y / textureHeight, bottom = (rect.origin.y + rect.size.height) / textureHeight;
        if (flipX) std::swap(left, right);
        if (flipY) std::swap(top, bottom);
        uv = QuadUV{left, top, left, bottom, right, top, right, bottom};
    } else {
        // Stored turned clockwise: the picture's top-left is the stored rectangle's top-right, its bottom-left
        // the stored top-left, and so on round.
        float left = rect.origin.x / textureWidth, right = (rect.origin.x + rect.size.height) / textureWidth;
        float top = rect.origin.y / textureHeight, bottom = (rect.origin.y + rect.size.width) / textureHeight;
        if (flipX) std::swap(top, bottom);
        if (flipY) std::swap(left, right);
        uv = QuadUV{right, top, left, top, right, bottom, left, bottom};
    }
    return uv;
}

// The vertex colour of a node: its displayed colour scaled by its displayed opacity, because textures hold
// premultiplied pixels.
inline Color4B premultipliedColor(const Color3B& color, uint8_t opacity) {
    auto mul = [](uint32_t a, uint32_t b) { uint32_t t = a * b + 128; return static_cast<uint8_t>((t + (t >> 8)) >> 8); };
    return Color4B(mul(color.r, opacity), mul(color.g, opacity), mul(color.b, opacity), opacity);
}

}  // namespace engine
