// The one list of things to draw in a frame. The scene graph fills it while it is visited, in painter's
// order, with every vertex already in screen pixels (y down); a backend then renders it. Consecutive quads
// that share texture, blend function and clip rectangle form one batch, so a thousand food sprites from one
// sheet cost one batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Texture2D;

// Source and destination factors, as in fixed-function blending: result = src*S + dst*D.
struct BlendFunc {
    enum Factor : uint8_t { Zero, One, SrcAlpha, OneMinusSrcAlpha, DstAlpha, OneMinusDstAlpha, SrcColor,
                            OneMinusSrcColor, DstColor, OneMinusDstColor };
    Factor src = One;
    Factor dst = OneMinusSrcAlpha;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static const BlendFunc ALPHA_PREMULTIPLIED;      // textures are stored premultiplied
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
    static const BlendFunc DISABLE;                  // (one, zero): overwrite
};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFunc::One, BlendFunc::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFunc::SrcAlpha, BlendFunc::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ADDITIVE{BlendFunc::SrcAlpha, BlendFunc::One};
inline constexpr BlendFunc BlendFunc::DISABLE{BlendFunc::One, BlendFunc::Zero};

struct Vertex {
    float x = 0.f, y = 0.f;  // screen pixels, y down
    float u = 0.f, v = 0.f;  // texture coordinates, 0..1 across the whole texture (may exceed 1 to repeat)
    Color4B color;           // modulates the texel; premultiplied by the node's opacity
};

// Corners in the order top-left, bottom-left, top-right, bottom-right of the picture.
struct Quad {
    Vertex tl, bl, tr, br;
};

struct DrawBatch {
    Texture2D* texture = nullptr;  // null draws the vertex colour alone (colour layers)
    BlendFunc blend;
    int clip = -1;                 // index into clips(), or -1 for none
    size_t firstQuad = 0;
    size_t quadCount = 0;
};

class DrawList {
public:
    void clear() {
        _quads.clear();
        _batches.clear();
        _clips.clear();
        _clipStack.clear();
    }

    void addQuad(Texture2D* texture, const BlendFunc& blend, const Quad& quad) {
        int clip = _clipStack.empty() ? -1 : _clipStack.back();
        if (_batches.empty() || _batches.back().texture != texture || _batches.back().blend != blend ||
            _batches.back().clip != clip) {
            _batches.push_back(DrawBatch{texture, blend, clip, _quads.size(), 0});
        }
        _quads.push_back(quad);
        ++_batches.back().quadCount;
    }

    // Clips everything added until the matching popClip to a screen rectangle (pixels, y down,
    // origin = top-left corner), intersected with any clip already in force.
    void pushClip(const Rect& screenRect) {
        Rect r = screenRect;
        if (!_clipStack.empty()) {
            const Rect& outer = _clips[static_cast<size_t>(_clipStack.back())];
            float x0 = r.minX() > outer.minX() ? r.minX() : outer.minX();
            float y0 = r.minY() > outer.minY() ? r.minY() : outer.minY();
            float x1 = r.maxX() < outer.maxX() ? r.maxX() : outer.maxX();
            float y1 = r.maxY() < outer.maxY() ? r.maxY() : outer.maxY();
            r = Rect(x0, y0, x1 > x0 ? x1 - x0 : 0.f, y1 > y0 ? y1 - y0 : 0.f);
        }
        _clips.push_back(r);
        _clipStack.push_back(static_cast<int>(_clips.size() - 1));
    }
    void popClip() {
        if (!_clipStack.empty()) _clipStack.pop_back();
    }

    const std::vector<Quad>& quads() const { return _quads; }
    const std::vector<DrawBatch>& batches() const { return _batches; }
    const std::vector<Rect>& clips() const { return _clips; }

private:
    std::vector<Quad> _quads;
    std::vector<DrawBatch> _batches;
    std::vector<Rect> _clips;
    std::vector<int> _clipStack;
};

}  // namespace engine
