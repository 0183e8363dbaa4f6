#include "engine/render/SoftwareRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/RasterThreadPool.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

constexpr int kFixedShift = 16;
constexpr int32_t kFixedOne = 1 << kFixedShift;
// Quads outside these bounds are not drawn, so that every float-to-int conversion below stays in range and
// 16.16 texel positions never overflow while a span steps along: screen positions within 2^24 pixels, texel
// positions at the corners within 2^14 texels, and at most 2^12 texels per pixel.
constexpr float kMaxScreenCoordinate = 16777216.f;
constexpr float kMaxTexelCoordinate = 16384.f;
constexpr float kMaxTexelsPerPixel = 4096.f;

// a * b / 255, rounded, for a and b in 0..255.
inline uint32_t mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

struct Sampler {
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    bool repeatS = false, repeatT = false;
    // Without repeat, samples stay inside the texels the quad shows, so filtering never bleeds in the
    // neighbouring frame of a sheet or the neighbouring slice of a nine-slice picture.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    // Every texel opaque: filtering gives opaque texels, so "over" with a full vertex colour is a copy.
    bool opaque = false;

    int wrapX(int x) const {
        if (repeatS) {
            x %= width;
            return x < 0 ? x + width : x;
        }
        return x < minX ? minX : (x > maxX ? maxX : x);
    }
    int wrapY(int y) const {
        if (repeatT) {
            y %= height;
            return y < 0 ? y + height : y;
        }
        return y < minY ? minY : (y > maxY ? maxY : y);
    }
    const uint8_t* texel(int x, int y) const {
        return pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    }
};

enum class Sampling { None, Nearest, Bilinear };
// "One, one": what a particle file's additive blend becomes with premultiplied pictures.
constexpr BlendFunc kAddBlend{BlendFunc::One, BlendFunc::One};
enum class BlendKind { Premultiplied, Copy, General };

struct TriangleSetup {
    // Attribute planes: value = base + dx * (x - x0) + dy * (y - y0), evaluated at pixel centres.
    float x0 = 0, y0 = 0;
    float s[3] = {}, t[3] = {};              // base, d/dx, d/dy in texels
    float c[4][3] = {};                      // colour channels 0..255
    bool constantColour = true;
    uint32_t colour[4] = {255, 255, 255, 255};
};

inline uint32_t factor(BlendFunc::Factor f, int channel, const uint32_t* src, const uint8_t* dst) {
    switch (f) {
        case BlendFunc::Zero: return 0;
        case BlendFunc::One: return 255;
        case BlendFunc::SrcAlpha: return src[3];
        case BlendFunc::OneMinusSrcAlpha: return 255 - src[3];
        case BlendFunc::DstAlpha: return dst[3];
        case BlendFunc::OneMinusDstAlpha: return 255u - dst[3];
        case BlendFunc::SrcColor: return src[channel];
        case BlendFunc::OneMinusSrcColor: return 255 - src[channel];
        case BlendFunc::DstColor: return dst[channel];
        case BlendFunc::OneMinusDstColor: return 255u - dst[channel];
    }
    return 0;
}

template <BlendKind Kind>
inline void blendPixel(uint8_t* dst, const uint32_t* src, const BlendFunc& blend) {
    if (Kind == BlendKind::Premultiplied) {
        uint32_t inv = 255 - src[3];
        if (inv == 255) return;
        if (inv == 0) {
            dst[0] = static_cast<uint8_t>(src[0]);
            dst[1] = static_cast<uint8_t>(src[1]);
            dst[2] = static_cast<uint8_t>(src[2]);
            dst[3] = 255;
            return;
        }
        for (int i = 0; i < 4; ++i) {
            uint32_t v = src[i] + mul255(dst[i], inv);
            dst[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    } else if (Kind == BlendKind::Copy) {
        for (int i = 0; i < 4; ++i) dst[i] = static_cast<uint8_t>(src[i]);
    } else {
        uint8_t before[4] = {dst[0], dst[1], dst[2], dst[3]};
        for (int i = 0; i < 4; ++i) {
            uint32_t v = mul255(src[i], factor(blend.src, i, src, before)) +
                         mul255(before[i], factor(blend.dst, i, src, before));
            dst[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
}

template <Sampling Mode, BlendKind Kind>
void drawSpan(uint8_t* row, int xBegin, int xEnd, float py, const TriangleSetup& setup, const Sampler& sampler,
              const BlendFunc& blend) {
    float fx = static_cast<float>(xBegin) + 0.5f - setup.x0;
    float fy = py - setup.y0;
    // Texel coordinates in 16.16 fixed point; bilinear sampling reads around the point half a texel up-left.
    float bias = Mode == Sampling::Bilinear ? 0.5f : 0.f;
    int32_t S = 0, T = 0, dS = 0, dT = 0;
    if (Mode != Sampling::None) {
        S = static_cast<int32_t>(std::floor((setup.s[0] + setup.s[1] * fx + setup.s[2] * fy - bias) * kFixedOne));
        T = static_cast<int32_t>(std::floor((setup.t[0] + setup.t[1] * fx + setup.t[2] * fy - bias) * kFixedOne));
        dS = static_cast<int32_t>(std::lround(setup.s[1] * kFixedOne));
        dT = static_cast<int32_t>(std::lround(setup.t[1] * kFixedOne));
    }
    float colour[4], dColour[4];
    for (int i = 0; i < 4; ++i) {
        colour[i] = setup.c[i][0] + setup.c[i][1] * fx + setup.c[i][2] * fy;
        dColour[i] = setup.c[i][1];
    }
    const bool white = setup.constantColour && setup.colour[0] == 255 && setup.colour[1] == 255 &&
                       setup.colour[2] == 255 && setup.colour[3] == 255;
    uint8_t* dst = row + static_cast<size_t>(xBegin) * 4;
    for (int x = xBegin; x < xEnd; ++x, dst += 4) {
        uint32_t vc[4];
        if (setup.constantColour) {
            vc[0] = setup.colour[0]; vc[1] = setup.colour[1]; vc[2] = setup.colour[2]; vc[3] = setup.colour[3];
        } else {
            for (int i = 0; i < 4; ++i) {
                float v = colour[i];
                vc[i] = v <= 0.f ? 0u : (v >= 255.f ? 255u : static_cast<uint32_t>(v + 0.5f));
                colour[i] += dColour[i];
            }
        }
        uint32_t src[4];
        if (Mode == Sampling::None) {
            src[0] = vc[0]; src[1] = vc[1]; src[2] = vc[2]; src[3] = vc[3];
        } else {
            uint32_t tex[4];
            if (Mode == Sampling::Nearest) {
                const uint8_t* p = sampler.texel(sampler.wrapX(S >> kFixedShift), sampler.wrapY(T >> kFixedShift));
                tex[0] = p[0]; tex[1] = p[1]; tex[2] = p[2]; tex[3] = p[3];
            } else {
                int ix = S >> kFixedShift, iy = T >> kFixedShift;
                uint32_t fxw = static_cast<uint32_t>(S & (kFixedOne - 1)) >> 8;  // 0..255
                uint32_t fyw = static_cast<uint32_t>(T & (kFixedOne - 1)) >> 8;
                int x0 = sampler.wrapX(ix), x1 = sampler.wrapX(ix + 1);
                int y0 = sampler.wrapY(iy), y1 = sampler.wrapY(iy + 1);
                const uint8_t* p00 = sampler.texel(x0, y0);
                const uint8_t* p10 = sampler.texel(x1, y0);
                const uint8_t* p01 = sampler.texel(x0, y1);
                const uint8_t* p11 = sampler.texel(x1, y1);
                uint32_t w00 = (256 - fxw) * (256 - fyw), w10 = fxw * (256 - fyw);
                uint32_t w01 = (256 - fxw) * fyw, w11 = fxw * fyw;
                for (int i = 0; i < 4; ++i)
                    tex[i] = (p00[i] * w00 + p10[i] * w10 + p01[i] * w01 + p11[i] * w11 + 32768) >> 16;
            }
            S += dS;
            T += dT;
            if (white) {
                src[0] = tex[0]; src[1] = tex[1]; src[2] = tex[2]; src[3] = tex[3];
            } else {
                for (int i = 0; i < 4; ++i) src[i] = mul255(tex[i], vc[i]);
            }
        }
        blendPixel<Kind>(dst, src, blend);
    }
}


inline uint32_t loadTexel(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Two channels per 32-bit lane pair (R,B and G,A), the usual way to blend four 8-bit channels at once.
inline uint32_t lerpPacked(uint32_t a, uint32_t b, uint32_t w) {  // w in 0..256
    uint32_t rb = (((a & 0x00ff00ffu) * (256 - w) + (b & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
    uint32_t ga = ((((a >> 8) & 0x00ff00ffu) * (256 - w) + ((b >> 8) & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
    return rb | (ga << 8);
}

// Every channel times s / 255, rounded as mul255 rounds.
inline uint32_t scalePacked(uint32_t c, uint32_t s) {
    uint32_t rb = (c & 0x00ff00ffu) * s + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ga = ((c >> 8) & 0x00ff00ffu) * s + 0x00800080u;
    ga = ((ga + ((ga >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    return rb | (ga << 8);
}

// Each channel times its own channel of the vertex colour / 255, rounded as mul255 rounds; for a grey colour
// the same as scalePacked.
inline uint32_t tintPacked(uint32_t c, const uint32_t colour[4]) {
    return mul255(c & 0xffu, colour[0]) | (mul255(c >> 8 & 0xffu, colour[1]) << 8) |
           (mul255(c >> 16 & 0xffu, colour[2]) << 16) | (mul255(c >> 24, colour[3]) << 24);
}

inline bool isWhite(const uint32_t colour[4]) {
    return colour[0] == 255 && colour[1] == 255 && colour[2] == 255 && colour[3] == 255;
}

#if defined(__SSE2__)
// The horizontal weights of one pixel's texel pair: 256 - w for the left texel's four channels, w for the
// right's, built with three shuffles rather than eight lane inserts.
inline __m128i pairWeights(uint32_t w) {
    const __m128i both = _mm_cvtsi32_si128(static_cast<int>((256 - w) | (w << 16)));
    const __m128i doubled = _mm_unpacklo_epi16(both, both);
    return _mm_unpacklo_epi32(doubled, doubled);
}

inline __m128i loadPair(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// Where an upright span finds each pixel's two texel columns when they are clamped to the quad's texels.
// Where clamping would read one texel twice, the pair is kept inside the range and the whole weight put on
// that texel: the same result as the general loop, from one load per row.
struct ClampedColumns {
    int32_t S, dS;
    int minX, maxX;  // maxX > minX, so a pair always fits
    // The pair's left column, and the right one's weight (0..256); then on to the next pixel.
    int next(uint32_t& wx) {
        int ix = S >> kFixedShift;
        wx = static_cast<uint32_t>(S & (kFixedOne - 1)) >> 8;
        S += dS;
        if (ix < minX) {
            wx = 0;
            return minX;
        }
        if (ix >= maxX) {
            wx = 256;
            return maxX - 1;
        }
        return ix;
    }
    __m128i pair(const uint8_t* row, int ix) const { return loadPair(row + static_cast<ptrdiff_t>(ix) * 4); }
    // Unscaled, the next four pixels read columns ix .. ix + 4 with one weight, when no clamping is in the
    // way: then true, and on past them.
    bool run4(int& ix, uint32_t& wx) {
        ix = S >> kFixedShift;
        if (dS != kFixedOne || ix < minX || ix + 4 > maxX) return false;
        wx = static_cast<uint32_t>(S & (kFixedOne - 1)) >> 8;
        S += 4 * kFixedOne;
        return true;
    }
};

// The same round a repeating texture: the position is kept wrapped to the texture's width as it steps,
// instead of a division per texel, and the last column pairs with the first.
struct WrappedColumns {
    int32_t S, dS;  // S in [0, span)
    int32_t span;   // the width in 16.16
    int width;
    WrappedColumns(int32_t s, int32_t ds, int w) : S(0), dS(ds), span(w << kFixedShift), width(w) {
        S = s % span;
        if (S < 0) S += span;
    }
    int next(uint32_t& wx) {
        int ix = S >> kFixedShift;
        wx = static_cast<uint32_t>(S & (kFixedOne - 1)) >> 8;
        S += dS;
        while (S >= span) S -= span;
        while (S < 0) S += span;
        return ix;
    }
    __m128i pair(const uint8_t* row, int ix) const {
        if (ix + 1 < width) return loadPair(row + static_cast<ptrdiff_t>(ix) * 4);
        return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(loadTexel(row + static_cast<ptrdiff_t>(ix) * 4))),
                                  _mm_cvtsi32_si128(static_cast<int>(loadTexel(row))));
    }
    // As ClampedColumns::run4, when the four do not cross the seam.
    bool run4(int& ix, uint32_t& wx) {
        ix = S >> kFixedShift;
        if (dS != kFixedOne || ix + 4 >= width) return false;
        wx = static_cast<uint32_t>(S & (kFixedOne - 1)) >> 8;
        S += 4 * kFixedOne;
        if (S >= span) S -= span;
        return true;
    }
};

// Bilinear "over" along a span whose texture row does not change (an upright sprite, scaled or not): the two
// texel rows and the vertical weights hold for the whole span, so a pixel costs two loads and a few vector
// operations. The arithmetic is the general loop's, so the pixels are the same.
// With Add, the blend is "one, one" instead (additive effects): the filtered texel is added to the
// destination, each channel saturating, as the general loop adds them.
template <bool Add, class Columns>
void drawUprightBilinearOver(uint8_t* dst, int count, Columns columns, const uint8_t* row0, const uint8_t* row1,
                             uint32_t wy, const uint32_t colour[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i topWeight = _mm_set1_epi16(static_cast<short>(256 - wy));
    const __m128i bottomWeight = _mm_set1_epi16(static_cast<short>(wy));
    // The vertex colour for both pixels' channels; premultiplied, so never above its own alpha.
    const short r = static_cast<short>(colour[0]), g = static_cast<short>(colour[1]);
    const short b = static_cast<short>(colour[2]), a = static_cast<short>(colour[3]);
    const __m128i tint = _mm_set_epi16(a, b, g, r, a, b, g, r);
    const bool white = isWhite(colour);
    const __m128i half = _mm_set1_epi16(128);
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i full = _mm_set1_epi16(255);
    // Added layers pile up (a dozen glows on one pixel), so their filtering rounds where "over" truncates:
    // the sum then stays as bright as the exact general loop makes it.
    const __m128i rounding = _mm_set1_epi16(Add ? 128 : 0);
    int i = 0;
    // Two pixels at a time, one in each half of the registers, with the blend done without branches: an
    // opaque result gives the destination a weight of exactly 0, and a transparent one keeps it by mask.
    for (; i + 1 < count; i += 2, dst += 8) {
        uint32_t wx[2];
        int ix0 = columns.next(wx[0]);
        int ix1 = columns.next(wx[1]);
        const __m128i top = _mm_unpacklo_epi64(columns.pair(row0, ix0), columns.pair(row0, ix1));
        const __m128i bottom = _mm_unpacklo_epi64(columns.pair(row1, ix0), columns.pair(row1, ix1));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(_mm_or_si128(top, bottom), alphaBytes), zero)) == 0xffff)
            continue;  // all eight texels transparent
        __m128i vA = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), topWeight),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), bottomWeight));
        __m128i vB = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), topWeight),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), bottomWeight));
        if (Add) {
            vA = _mm_add_epi16(vA, rounding);
            vB = _mm_add_epi16(vB, rounding);
        }
        vA = _mm_srli_epi16(vA, 8);
        vB = _mm_srli_epi16(vB, 8);
        const __m128i hA = _mm_mullo_epi16(vA, pairWeights(wx[0]));
        const __m128i hB = _mm_mullo_epi16(vB, pairWeights(wx[1]));
        __m128i h = _mm_add_epi16(_mm_unpacklo_epi64(hA, hB), _mm_unpackhi_epi64(hA, hB));
        if (Add) h = _mm_add_epi16(h, rounding);
        h = _mm_srli_epi16(h, 8);
        if (!white) {
            __m128i t = _mm_add_epi16(_mm_mullo_epi16(h, tint), half);
            h = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        }
        if (Add) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_adds_epu8(_mm_packus_epi16(h, zero), loadPair(dst)));
            continue;
        }
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(h, 0xff), 0xff);
        const __m128i d = _mm_unpacklo_epi8(loadPair(dst), zero);
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, alpha)), half);
        __m128i blended = _mm_add_epi16(h, _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8));
        const __m128i keep = _mm_cmpeq_epi16(alpha, zero);
        blended = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, blended));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(blended, zero));
    }
    for (; i < count; ++i, dst += 4) {
        uint32_t wx = 0;
        int ix = columns.next(wx);
        const __m128i top = columns.pair(row0, ix);
        const __m128i bottom = columns.pair(row1, ix);
        const __m128i any = _mm_or_si128(top, bottom);
        if ((static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_or_si128(any, _mm_srli_epi64(any, 32)))) >> 24) == 0) continue;
        __m128i v = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), topWeight),
                                  _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), bottomWeight));
        if (Add) v = _mm_add_epi16(v, rounding);
        v = _mm_srli_epi16(v, 8);
        __m128i h = _mm_mullo_epi16(v, pairWeights(wx));
        h = _mm_add_epi16(h, _mm_srli_si128(h, 8));
        if (Add) h = _mm_add_epi16(h, rounding);
        h = _mm_srli_epi16(h, 8);
        if (!white) {
            __m128i t = _mm_add_epi16(_mm_mullo_epi16(h, tint), half);
            h = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        }
        if (Add) {
            const __m128i sum = _mm_adds_epu8(_mm_packus_epi16(h, zero), _mm_cvtsi32_si128(static_cast<int>(loadTexel(dst))));
            const uint32_t out = static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
            std::memcpy(dst, &out, 4);
            continue;
        }
        uint32_t alpha = static_cast<uint32_t>(_mm_extract_epi16(h, 3));
        if (alpha == 0) continue;
        if (alpha != 255) {
            __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(loadTexel(dst))), zero);
            __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, _mm_set1_epi16(static_cast<short>(255 - alpha))), half);
            h = _mm_add_epi16(h, _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8));
        }
        uint32_t out = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(h, zero)));
        std::memcpy(dst, &out, 4);
    }
}

// The same filtering for an opaque texture under a full vertex colour: every result is opaque, so "over"
// leaves nothing of the destination and the filtered texel is stored as it is (the blend above would give
// exactly it).
template <class Columns>
void drawUprightBilinearCopy(uint8_t* dst, int count, Columns columns, const uint8_t* row0, const uint8_t* row1,
                             uint32_t wy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i topWeight = _mm_set1_epi16(static_cast<short>(256 - wy));
    const __m128i bottomWeight = _mm_set1_epi16(static_cast<short>(wy));
    int i = 0;
    // One pixel: its two columns' vertical blends, then the horizontal one.
    auto onePixel = [&](uint8_t* out) {
        uint32_t weight = 0;
        int column = columns.next(weight);
        const __m128i top = columns.pair(row0, column);
        const __m128i bottom = columns.pair(row1, column);
        __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), topWeight),
                                                 _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), bottomWeight)), 8);
        __m128i h = _mm_mullo_epi16(v, pairWeights(weight));
        h = _mm_srli_epi16(_mm_add_epi16(h, _mm_srli_si128(h, 8)), 8);
        uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(h, zero)));
        std::memcpy(out, &packed, 4);
    };
    // A picture at its own size (the field's background): four pixels from five texel columns at a time,
    // the vertical blend of each column done once, with the same arithmetic; a pixel at a time where the
    // four would cross a seam or a clamped edge.
    int ix = 0;
    uint32_t wx = 0;
    while (i < count && columns.dS == kFixedOne) {
        if (i + 3 >= count || !columns.run4(ix, wx)) {
            onePixel(dst);
            ++i;
            dst += 4;
            continue;
        }
        auto vertical = [&](__m128i top, __m128i bottom) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, topWeight), _mm_mullo_epi16(bottom, bottomWeight)), 8);
        };
        const __m128i left0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + static_cast<ptrdiff_t>(ix) * 4));
        const __m128i left1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + static_cast<ptrdiff_t>(ix) * 4));
        const __m128i right0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + static_cast<ptrdiff_t>(ix) * 4 + 4));
        const __m128i right1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + static_cast<ptrdiff_t>(ix) * 4 + 4));
        const __m128i leftWeight = _mm_set1_epi16(static_cast<short>(256 - wx));
        const __m128i rightWeight = _mm_set1_epi16(static_cast<short>(wx));
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(vertical(_mm_unpacklo_epi8(left0, zero), _mm_unpacklo_epi8(left1, zero)), leftWeight),
                          _mm_mullo_epi16(vertical(_mm_unpacklo_epi8(right0, zero), _mm_unpacklo_epi8(right1, zero)), rightWeight)),
            8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(vertical(_mm_unpackhi_epi8(left0, zero), _mm_unpackhi_epi8(left1, zero)), leftWeight),
                          _mm_mullo_epi16(vertical(_mm_unpackhi_epi8(right0, zero), _mm_unpackhi_epi8(right1, zero)), rightWeight)),
            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
        i += 4;
        dst += 16;
    }
    for (; i + 1 < count; i += 2, dst += 8) {
        uint32_t wx[2];
        int ix0 = columns.next(wx[0]);
        int ix1 = columns.next(wx[1]);
        const __m128i top = _mm_unpacklo_epi64(columns.pair(row0, ix0), columns.pair(row0, ix1));
        const __m128i bottom = _mm_unpacklo_epi64(columns.pair(row1, ix0), columns.pair(row1, ix1));
        const __m128i vA = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), topWeight),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), bottomWeight)), 8);
        const __m128i vB = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), topWeight),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), bottomWeight)), 8);
        const __m128i hA = _mm_mullo_epi16(vA, pairWeights(wx[0]));
        const __m128i hB = _mm_mullo_epi16(vB, pairWeights(wx[1]));
        const __m128i h = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(hA, hB), _mm_unpackhi_epi64(hA, hB)), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(h, zero));
    }
    for (; i < count; ++i, dst += 4) onePixel(dst);
}
#endif

// Saturating per-channel sum, the "one, one" blend.
inline uint32_t addPacked(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t v = ((a >> shift) & 0xffu) + ((b >> shift) & 0xffu);
        out |= (v > 255 ? 255u : v) << shift;
    }
    return out;
}

// The common case, premultiplied "over" with one vertex colour (white, an opacity or a tint): packed
// arithmetic, and transparent texels skipped. With Add, "one, one" (additive effects) the same way.
template <Sampling Mode, bool Repeat, bool Add = false>
void drawSpanOver(uint8_t* row, int xBegin, int xEnd, float py, const TriangleSetup& setup, const Sampler& sampler,
                  const BlendFunc&) {
    float fx = static_cast<float>(xBegin) + 0.5f - setup.x0;
    float fy = py - setup.y0;
    const uint32_t* const colour = setup.colour;
    const bool white = isWhite(colour);
    int32_t S = 0, T = 0, dS = 0, dT = 0;
    if (Mode != Sampling::None) {
        float bias = Mode == Sampling::Bilinear ? 0.5f : 0.f;
        S = static_cast<int32_t>(std::floor((setup.s[0] + setup.s[1] * fx + setup.s[2] * fy - bias) * kFixedOne));
        T = static_cast<int32_t>(std::floor((setup.t[0] + setup.t[1] * fx + setup.t[2] * fy - bias) * kFixedOne));
        dS = static_cast<int32_t>(std::lround(setup.s[1] * kFixedOne));
        dT = static_cast<int32_t>(std::lround(setup.t[1] * kFixedOne));
    }
    // Locals, so the loop keeps them in registers.
    const uint8_t* const pixels = sampler.pixels;
    const int width = sampler.width, height = sampler.height;
    const int minX = sampler.minX, maxX = sampler.maxX, minY = sampler.minY, maxY = sampler.maxY;
    auto wrapX = [&](int x) {
        if (Repeat) return sampler.wrapX(x);
        return x < minX ? minX : (x > maxX ? maxX : x);
    };
    auto wrapY = [&](int y) {
        if (Repeat) return sampler.wrapY(y);
        return y < minY ? minY : (y > maxY ? maxY : y);
    };
    auto texel = [&](int x, int y) { return loadTexel(pixels + (static_cast<ptrdiff_t>(y) * width + x) * 4); };
    (void)height;
    // Pairs of neighbouring texels can be loaded together wherever the clamped range is at least two wide.
    const bool pairs = !Repeat && maxX > minX;
    (void)pairs;
#if defined(__SSE2__)
    // Upright spans, clamped or repeating across, take the fast loop (a texture of 32768 texels or more
    // across would overflow its wrapped 16.16 position, and takes the general one).
    const bool wrapAcross = Repeat && sampler.repeatS;
    if (Mode == Sampling::Bilinear && dT == 0 && (wrapAcross ? width < 32768 : maxX > minX)) {
        const int iy = T >> kFixedShift;
        const uint8_t* row0 = pixels + static_cast<ptrdiff_t>(wrapY(iy)) * width * 4;
        const uint8_t* row1 = pixels + static_cast<ptrdiff_t>(wrapY(iy + 1)) * width * 4;
        const uint32_t wy = static_cast<uint32_t>(T & (kFixedOne - 1)) >> 8;
        uint8_t* first = row + static_cast<size_t>(xBegin) * 4;
        const bool copy = !Add && sampler.opaque && white;
        if (wrapAcross) {
            WrappedColumns columns(S, dS, width);
            const int count = xEnd - xBegin;
            if (copy && dS == kFixedOne && count > width) {
                // A repeating picture at its own size (the field): pixel i + width reads the same texels with
                // the same weights as pixel i, so the span is its first `width` pixels over and over.
                drawUprightBilinearCopy(first, width, columns, row0, row1, wy);
                for (int done = width; done < count;) {
                    const int n = std::min(done, count - done);  // a whole number of repeats, never overlapping
                    std::memcpy(first + static_cast<size_t>(done) * 4, first, static_cast<size_t>(n) * 4);
                    done += n;
                }
            } else if (copy) {
                drawUprightBilinearCopy(first, count, columns, row0, row1, wy);
            } else {
                drawUprightBilinearOver<Add>(first, count, columns, row0, row1, wy, colour);
            }
        } else {
            ClampedColumns columns{S, dS, minX, maxX};
            if (copy) drawUprightBilinearCopy(first, xEnd - xBegin, columns, row0, row1, wy);
            else drawUprightBilinearOver<Add>(first, xEnd - xBegin, columns, row0, row1, wy, colour);
        }
        return;
    }
#endif
    const uint32_t flat = static_cast<uint32_t>(setup.colour[0]) | (static_cast<uint32_t>(setup.colour[1]) << 8) |
                          (static_cast<uint32_t>(setup.colour[2]) << 16) | (static_cast<uint32_t>(setup.colour[3]) << 24);
    uint8_t* dst = row + static_cast<size_t>(xBegin) * 4;
    for (int x = xBegin; x < xEnd; ++x, dst += 4) {
        uint32_t src;
        if (Mode == Sampling::None) {
            src = flat;
        } else {
            if (Mode == Sampling::Nearest) {
                src = texel(wrapX(S >> kFixedShift), wrapY(T >> kFixedShift));
            } else {
                int ix = S >> kFixedShift, iy = T >> kFixedShift;
                uint32_t wx = static_cast<uint32_t>(S & (kFixedOne - 1)) >> 8;
                uint32_t wy = static_cast<uint32_t>(T & (kFixedOne - 1)) >> 8;
                int y0 = wrapY(iy), y1 = wrapY(iy + 1);
#if defined(__SSE2__)
                // The four texels widened to 16 bits: the vertical then the horizontal blend, then the
                // vertex opacity, in a handful of vector operations.
                __m128i top, bottom;
                if (pairs) {
                    // Each row's two texels in one load. Where clamping would read one texel twice, the
                    // pair is moved inside the range and the whole weight put on that texel: same result.
                    if (ix < minX) {
                        ix = minX;
                        wx = 0;
                    } else if (ix >= maxX) {
                        ix = maxX - 1;
                        wx = 256;
                    }
                    top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + (static_cast<ptrdiff_t>(y0) * width + ix) * 4));
                    bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + (static_cast<ptrdiff_t>(y1) * width + ix) * 4));
                } else {
                    int x0 = wrapX(ix), x1 = wrapX(ix + 1);
                    top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(texel(x0, y0))),
                                             _mm_cvtsi32_si128(static_cast<int>(texel(x1, y0))));
                    bottom = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(texel(x0, y1))),
                                                _mm_cvtsi32_si128(static_cast<int>(texel(x1, y1))));
                }
                const __m128i any = _mm_or_si128(top, bottom);
                if ((static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_or_si128(any, _mm_srli_epi64(any, 32)))) >> 24) == 0) {
                    S += dS;  // all four transparent: nothing to add
                    T += dT;
                    continue;
                }
                const __m128i zero = _mm_setzero_si128();
                __m128i a = _mm_unpacklo_epi8(top, zero);
                __m128i b = _mm_unpacklo_epi8(bottom, zero);
                // Added layers round as the upright loop's do.
                const __m128i rounding = _mm_set1_epi16(Add ? 128 : 0);
                __m128i v = _mm_add_epi16(_mm_mullo_epi16(a, _mm_set1_epi16(static_cast<short>(256 - wy))),
                                          _mm_mullo_epi16(b, _mm_set1_epi16(static_cast<short>(wy))));
                if (Add) v = _mm_add_epi16(v, rounding);
                v = _mm_srli_epi16(v, 8);
                __m128i h = _mm_mullo_epi16(v, pairWeights(wx));
                h = _mm_add_epi16(h, _mm_srli_si128(h, 8));
                if (Add) h = _mm_add_epi16(h, rounding);
                h = _mm_srli_epi16(h, 8);
                if (!white) {
                    const __m128i tint = _mm_set_epi16(0, 0, 0, 0, static_cast<short>(colour[3]), static_cast<short>(colour[2]),
                                                       static_cast<short>(colour[1]), static_cast<short>(colour[0]));
                    __m128i t = _mm_add_epi16(_mm_mullo_epi16(h, tint), _mm_set1_epi16(128));
                    h = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
                }
                S += dS;
                T += dT;
                if (Add) {
                    const __m128i sum = _mm_adds_epu8(_mm_packus_epi16(h, zero), _mm_cvtsi32_si128(static_cast<int>(loadTexel(dst))));
                    const uint32_t out = static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
                    std::memcpy(dst, &out, 4);
                    continue;
                }
                uint32_t alpha = static_cast<uint32_t>(_mm_extract_epi16(h, 3));
                if (alpha == 0) continue;
                if (alpha != 255) {
                    __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(loadTexel(dst))), zero);
                    __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, _mm_set1_epi16(static_cast<short>(255 - alpha))),
                                              _mm_set1_epi16(128));
                    h = _mm_add_epi16(h, _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8));
                }
                uint32_t out = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(h, zero)));
                std::memcpy(dst, &out, 4);
                continue;
#else
                int x0 = wrapX(ix), x1 = wrapX(ix + 1);
                uint32_t top = lerpPacked(texel(x0, y0), texel(x1, y0), wx);
                uint32_t bottom = lerpPacked(texel(x0, y1), texel(x1, y1), wx);
                src = lerpPacked(top, bottom, wy);
                if (!white) src = tintPacked(src, colour);
#endif
            }
            S += dS;
            T += dT;
            if (Mode == Sampling::Nearest && !white) src = tintPacked(src, colour);
        }
        if (Add) {
            const uint32_t out = addPacked(src, loadTexel(dst));
            std::memcpy(dst, &out, 4);
            continue;
        }
        uint32_t alpha = src >> 24;
        if (alpha == 0) continue;
        if (alpha == 255) {
            std::memcpy(dst, &src, 4);
            continue;
        }
        uint32_t out = src + scalePacked(loadTexel(dst), 255 - alpha);
        std::memcpy(dst, &out, 4);
    }
}

using SpanFunction = void (*)(uint8_t*, int, int, float, const TriangleSetup&, const Sampler&, const BlendFunc&);

template <Sampling Mode>
SpanFunction spanFor(BlendKind kind) {
    switch (kind) {
        case BlendKind::Premultiplied: return &drawSpan<Mode, BlendKind::Premultiplied>;
        case BlendKind::Copy: return &drawSpan<Mode, BlendKind::Copy>;
        case BlendKind::General: break;
    }
    return &drawSpan<Mode, BlendKind::General>;
}

struct Edge {
    double a = 0, b = 0, c = 0;  // inside where a*x + b*y + c >= 0 (or > 0 on exclusive edges)
    bool inclusive = false;
};

Edge makeEdge(const Vertex& p, const Vertex& q, double orientation) {
    Edge e;
    e.a = -(static_cast<double>(q.y) - p.y) * orientation;
    e.b = (static_cast<double>(q.x) - p.x) * orientation;
    // The constant comes from the same endpoint whichever way the edge is walked, so the two triangles that
    // share an edge compute exactly opposite functions for it.
    const Vertex& base = (p.x < q.x || (p.x == q.x && p.y < q.y)) ? p : q;
    e.c = -(e.a * base.x + e.b * base.y);
    // Top-left rule: a pixel centre exactly on an edge belongs to the triangle on the edge's right or below,
    // so two triangles sharing an edge never both draw (or both miss) a pixel.
    e.inclusive = e.a > 0 || (e.a == 0 && e.b > 0);
    return e;
}

void planeFor(float a0, float a1, float a2, const Vertex& p0, const Vertex& p1, const Vertex& p2, float det,
              float out[3]) {
    out[0] = a0;
    out[1] = ((a1 - a0) * (p2.y - p0.y) - (a2 - a0) * (p1.y - p0.y)) / det;
    out[2] = ((a2 - a0) * (p1.x - p0.x) - (a1 - a0) * (p2.x - p0.x)) / det;
}

// A convex polygon (a triangle, or a parallelogram whose attributes are affine across it) whose attributes
// are the plane through its first three corners.
void drawPolygon(Image& target, const Vertex* const* corners, int cornerCount, const Sampler* sampler, bool linear,
                 const BlendFunc& blend, int clipX0, int clipY0, int clipX1, int clipY1) {
    const Vertex& p0 = *corners[0];
    const Vertex& p1 = *corners[1];
    const Vertex& p2 = *corners[2];
    float det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (det == 0.f || !std::isfinite(det)) return;
    auto finitePlane = [](const float plane[3]) {
        return std::isfinite(plane[0]) && std::isfinite(plane[1]) && std::isfinite(plane[2]);
    };
    double orientation = det > 0 ? 1.0 : -1.0;
    Edge edges[4];
    for (int i = 0; i < cornerCount; ++i) edges[i] = makeEdge(*corners[i], *corners[(i + 1) % cornerCount], orientation);

    TriangleSetup setup;
    setup.x0 = p0.x;
    setup.y0 = p0.y;
    const Vertex* v[3] = {&p0, &p1, &p2};
    setup.constantColour = p0.color == p1.color && p0.color == p2.color;
    setup.colour[0] = p0.color.r; setup.colour[1] = p0.color.g; setup.colour[2] = p0.color.b; setup.colour[3] = p0.color.a;
    auto channel = [](const Color4B& c, int i) { return static_cast<float>(i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a); };
    for (int i = 0; i < 4; ++i) {
        planeFor(channel(v[0]->color, i), channel(v[1]->color, i), channel(v[2]->color, i), p0, p1, p2, det, setup.c[i]);
        if (!finitePlane(setup.c[i])) return;
    }

    Sampling mode = Sampling::None;
    if (sampler) {
        float w = static_cast<float>(sampler->width), h = static_cast<float>(sampler->height);
        planeFor(p0.u * w, p1.u * w, p2.u * w, p0, p1, p2, det, setup.s);
        planeFor(p0.v * h, p1.v * h, p2.v * h, p0, p1, p2, det, setup.t);
        // A sliver so thin that one pixel crosses thousands of texels shows nothing worth the overflow risk.
        auto steep = [](const float plane[3]) {
            return !(std::fabs(plane[1]) <= kMaxTexelsPerPixel && std::fabs(plane[2]) <= kMaxTexelsPerPixel);
        };
        if (steep(setup.s) || steep(setup.t)) return;
        mode = linear ? Sampling::Bilinear : Sampling::Nearest;
        // One texel per pixel on texel centres: bilinear would read exactly the nearest texel, so skip its cost.
        auto near = [](float a, float b) { return std::fabs(a - b) < 1e-4f; };
        if (mode == Sampling::Bilinear && near(std::fabs(setup.s[1]), 1.f) && near(setup.s[2], 0.f) &&
            near(setup.t[1], 0.f) && near(std::fabs(setup.t[2]), 1.f)) {
            float sc = setup.s[0] + setup.s[1] * (std::floor(p0.x) + 0.5f - p0.x) + setup.s[2] * (std::floor(p0.y) + 0.5f - p0.y);
            float tc = setup.t[0] + setup.t[1] * (std::floor(p0.x) + 0.5f - p0.x) + setup.t[2] * (std::floor(p0.y) + 0.5f - p0.y);
            float sf = sc - std::floor(sc), tf = tc - std::floor(tc);
            if (near(sf, 0.5f) && near(tf, 0.5f)) mode = Sampling::Nearest;
        }
    }
    BlendKind kind = BlendKind::General;
    if (blend == BlendFunc::ALPHA_PREMULTIPLIED) kind = BlendKind::Premultiplied;
    else if (blend == BlendFunc::DISABLE) kind = BlendKind::Copy;
    SpanFunction span = mode == Sampling::None      ? spanFor<Sampling::None>(kind)
                        : mode == Sampling::Nearest ? spanFor<Sampling::Nearest>(kind)
                                                    : spanFor<Sampling::Bilinear>(kind);
    // One premultiplied vertex colour (no channel above its alpha, as every tint and opacity gives): a
    // transparent texel then stays transparent, which the packed loops rely on when they skip it.
    const bool premultipliedColour = setup.colour[0] <= setup.colour[3] && setup.colour[1] <= setup.colour[3] &&
                                     setup.colour[2] <= setup.colour[3];
    if (kind == BlendKind::Premultiplied && setup.constantColour && (premultipliedColour || mode == Sampling::None)) {
        bool repeat = sampler && (sampler->repeatS || sampler->repeatT);
        if (mode == Sampling::None) span = &drawSpanOver<Sampling::None, false>;
        else if (mode == Sampling::Nearest) span = repeat ? &drawSpanOver<Sampling::Nearest, true> : &drawSpanOver<Sampling::Nearest, false>;
        else span = repeat ? &drawSpanOver<Sampling::Bilinear, true> : &drawSpanOver<Sampling::Bilinear, false>;
    } else if (kind == BlendKind::General && blend == kAddBlend && setup.constantColour) {
        // Additive effects: no destination factor to read, so the same packed loops with a saturating add.
        bool repeat = sampler && (sampler->repeatS || sampler->repeatT);
        if (mode == Sampling::None) span = &drawSpanOver<Sampling::None, false, true>;
        else if (mode == Sampling::Nearest) span = repeat ? &drawSpanOver<Sampling::Nearest, true, true> : &drawSpanOver<Sampling::Nearest, false, true>;
        else span = repeat ? &drawSpanOver<Sampling::Bilinear, true, true> : &drawSpanOver<Sampling::Bilinear, false, true>;
    }

    float minY = p0.y, maxY = p0.y, minX = p0.x, maxX = p0.x;
    for (int i = 1; i < cornerCount; ++i) {
        minY = std::min(minY, corners[i]->y);
        maxY = std::max(maxY, corners[i]->y);
        minX = std::min(minX, corners[i]->x);
        maxX = std::max(maxX, corners[i]->x);
    }
    int yBegin = std::max(clipY0, static_cast<int>(std::ceil(minY - 0.5f)));
    int yEnd = std::min(clipY1, static_cast<int>(std::ceil(maxY - 0.5f)) + 1);
    int xLimit0 = std::max(clipX0, static_cast<int>(std::floor(minX)) - 1);
    int xLimit1 = std::min(clipX1, static_cast<int>(std::ceil(maxX)) + 1);
    const size_t stride = static_cast<size_t>(target.width()) * 4;
    // A vertical edge (b == 0) crosses every row at the same x, so its limit is worked out once; the others
    // row by row. Upright sprites then cost no edge arithmetic per row beyond their top and bottom.
    double fixedLo = xLimit0, fixedHi = xLimit1;
    Edge sloped[4];
    int slopedCount = 0;
    for (int k = 0; k < cornerCount; ++k) {
        const Edge& e = edges[k];
        if (e.a == 0 || e.b != 0) {
            sloped[slopedCount++] = e;
            continue;
        }
        double t = -e.c / e.a;
        if (e.a > 0) fixedLo = std::max(fixedLo, e.inclusive ? std::ceil(t - 0.5) : std::floor(t - 0.5) + 1);
        else fixedHi = std::min(fixedHi, (e.inclusive ? std::floor(t - 0.5) : std::ceil(t - 0.5) - 1) + 1);
    }
    for (int y = yBegin; y < yEnd; ++y) {
        double py = y + 0.5;
        double lo = fixedLo, hi = fixedHi;  // pixel indices [lo, hi)
        bool empty = false;
        for (int k = 0; k < slopedCount; ++k) {
            const Edge& e = sloped[k];
            double rest = e.b * py + e.c;
            if (e.a == 0) {
                if (rest < 0 || (rest == 0 && !e.inclusive)) { empty = true; break; }
                continue;
            }
            double t = -rest / e.a;  // edge crossing, in x
            if (e.a > 0) {
                double first = e.inclusive ? std::ceil(t - 0.5) : std::floor(t - 0.5) + 1;
                lo = std::max(lo, first);
            } else {
                double last = e.inclusive ? std::floor(t - 0.5) : std::ceil(t - 0.5) - 1;
                hi = std::min(hi, last + 1);
            }
        }
        if (empty || lo >= hi) continue;
        span(target.pixels().data() + stride * static_cast<size_t>(y), static_cast<int>(lo), static_cast<int>(hi),
             static_cast<float>(py), setup, sampler ? *sampler : Sampler(), blend);
    }
}

// Fills rows [y0, y1) with one premultiplied pixel.
void fillRows(Image& target, const Color4B& color, int y0, int y1) {
    const uint32_t pixel = mul255(color.r, color.a) | (mul255(color.g, color.a) << 8) | (mul255(color.b, color.a) << 16) |
                           (static_cast<uint32_t>(color.a) << 24);
    const size_t width = static_cast<size_t>(target.width());
    uint8_t* begin = target.pixels().data() + width * 4 * static_cast<size_t>(y0);
    const size_t count = width * static_cast<size_t>(y1 - y0);
    if ((pixel & 0xffu) == (pixel >> 8 & 0xffu) && (pixel & 0xffu) == (pixel >> 16 & 0xffu) && (pixel & 0xffu) == pixel >> 24) {
        std::memset(begin, static_cast<int>(pixel & 0xffu), count * 4);
        return;
    }
    // The first row pixel by pixel, the others copied from it a row at a time.
    for (size_t x = 0; x < width; ++x) std::memcpy(begin + x * 4, &pixel, 4);
    for (size_t i = width; i < count; i += width) std::memcpy(begin + i * 4, begin, width * 4);
}

// Draws the quad's pixels in rows [rowBegin, rowEnd) only.
void drawQuadRows(Image& target, const Quad& quad, const Texture2D* texture, bool opaqueTexture, const BlendFunc& blend,
                  const Rect* clip, int rowBegin, int rowEnd) {
    int x0 = 0, y0 = rowBegin, x1 = target.width(), y1 = rowEnd;
    auto inRange = [](float v, float limit) { return std::fabs(v) <= limit; };  // false for NaN
    if (clip && !(inRange(clip->minX(), kMaxScreenCoordinate) && inRange(clip->maxX(), kMaxScreenCoordinate) &&
                  inRange(clip->minY(), kMaxScreenCoordinate) && inRange(clip->maxY(), kMaxScreenCoordinate)))
        return;
    if (clip) {
        x0 = std::max(x0, static_cast<int>(std::lround(clip->minX())));
        y0 = std::max(y0, static_cast<int>(std::lround(clip->minY())));
        x1 = std::min(x1, static_cast<int>(std::lround(clip->maxX())));
        y1 = std::min(y1, static_cast<int>(std::lround(clip->maxY())));
    }
    if (x0 >= x1 || y0 >= y1) return;
    // Rows outside the quad's height: nothing to set up (a band of a frame sees most quads only this way).
    float top = std::min(std::min(quad.tl.y, quad.bl.y), std::min(quad.tr.y, quad.br.y));
    float bottom = std::max(std::max(quad.tl.y, quad.bl.y), std::max(quad.tr.y, quad.br.y));
    if (!(bottom + 0.5f >= static_cast<float>(y0) && top - 0.5f <= static_cast<float>(y1))) return;
    for (const Vertex* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
        if (!inRange(v->x, kMaxScreenCoordinate) || !inRange(v->y, kMaxScreenCoordinate)) return;
        if (texture && (!inRange(v->u * static_cast<float>(texture->getPixelsWide()), kMaxTexelCoordinate) ||
                        !inRange(v->v * static_cast<float>(texture->getPixelsHigh()), kMaxTexelCoordinate)))
            return;
    }
    Sampler sampler;
    const Sampler* samplerPtr = nullptr;
    bool linear = false;
    if (texture && !texture->image().empty()) {
        const Texture2D::TexParams& params = texture->getTexParameters();
        sampler.pixels = texture->image().pixels().data();
        sampler.width = texture->getPixelsWide();
        sampler.height = texture->getPixelsHigh();
        sampler.repeatS = params.repeatS;
        sampler.repeatT = params.repeatT;
        sampler.opaque = opaqueTexture;
        auto texelRange = [](float a, float b, float c, float d, int size, int& lo, int& hi) {
            float mn = std::min({a, b, c, d}) * static_cast<float>(size), mx = std::max({a, b, c, d}) * static_cast<float>(size);
            lo = std::max(0, std::min(size - 1, static_cast<int>(std::floor(mn + 1e-3f))));
            hi = std::max(lo, std::min(size - 1, static_cast<int>(std::ceil(mx - 1e-3f)) - 1));
        };
        texelRange(quad.tl.u, quad.bl.u, quad.tr.u, quad.br.u, sampler.width, sampler.minX, sampler.maxX);
        texelRange(quad.tl.v, quad.bl.v, quad.tr.v, quad.br.v, sampler.height, sampler.minY, sampler.maxY);
        samplerPtr = &sampler;
        linear = params.linear;
    } else if (texture) {
        return;  // a texture without pixels draws nothing, as an unloaded picture would
    }
    // Sprites are parallelograms with texture coordinates and colour affine across them: one polygon then
    // does the work of two triangles. Anything else is split along its diagonal.
    auto close = [](float a, float b, float eps) { return std::fabs(a - b) <= eps; };
    bool parallelogram = close(quad.tl.x + quad.br.x, quad.bl.x + quad.tr.x, 1e-3f) &&
                         close(quad.tl.y + quad.br.y, quad.bl.y + quad.tr.y, 1e-3f) &&
                         close(quad.tl.u + quad.br.u, quad.bl.u + quad.tr.u, 1e-6f) &&
                         close(quad.tl.v + quad.br.v, quad.bl.v + quad.tr.v, 1e-6f) && quad.tl.color == quad.bl.color &&
                         quad.tl.color == quad.tr.color && quad.tl.color == quad.br.color;
    if (parallelogram) {
        const Vertex* loop[4] = {&quad.tl, &quad.bl, &quad.br, &quad.tr};
        drawPolygon(target, loop, 4, samplerPtr, linear, blend, x0, y0, x1, y1);
        return;
    }
    const Vertex* first[3] = {&quad.tl, &quad.bl, &quad.tr};
    const Vertex* second[3] = {&quad.tr, &quad.bl, &quad.br};
    drawPolygon(target, first, 3, samplerPtr, linear, blend, x0, y0, x1, y1);
    drawPolygon(target, second, 3, samplerPtr, linear, blend, x0, y0, x1, y1);
}

// Rows per band: a band of a wide frame stays in one core's cache while every quad of the list crosses it,
// and there are enough bands for the threads to share a frame evenly.
constexpr int kBandRows = 32;
// Below this many pixels a picture (a small render texture, a test's screen) is drawn on the caller alone:
// handing it to other threads would cost more than it saves.
constexpr size_t kMinBandedPixels = 256 * 256;

// A quad of the list that may touch the target, with what the bands need to know of it.
struct QuadJob {
    const Quad* quad;
    const Texture2D* texture;
    const BlendFunc* blend;
    const Rect* clip;
    float top, bottom;  // rows it spans, in pixels
    bool opaqueTexture;
    // Hides everything below it across the whole width, so that a band it spans needs neither the clear
    // nor the quads before it.
    bool coversRows;
};

// Whether every pixel centre of [0, width) x [top, bottom] is drawn by the quad with a result that does not
// depend on the destination: an upright rectangle over the whole width, of one colour, opaque after
// texturing (or drawn with blending off), unclipped or clipped to nothing smaller than the target.
bool hidesWhatIsBelow(const Quad& q, const Texture2D* texture, bool opaqueTexture, const BlendFunc& blend,
                      const Rect* clip, int width, int height, float minX, float maxX) {
    const bool upright = (q.tl.x == q.bl.x && q.tr.x == q.br.x && q.tl.y == q.tr.y && q.bl.y == q.br.y) ||
                         (q.tl.x == q.tr.x && q.bl.x == q.br.x && q.tl.y == q.bl.y && q.tr.y == q.br.y);
    if (!upright || !(minX <= 0.f && maxX >= static_cast<float>(width))) return false;
    if (!(q.tl.color == q.bl.color && q.tl.color == q.tr.color && q.tl.color == q.br.color)) return false;
    if (clip && !(std::lround(clip->minX()) <= 0 && std::lround(clip->minY()) <= 0 &&
                  std::lround(clip->maxX()) >= width && std::lround(clip->maxY()) >= height))
        return false;
    if (texture && texture->image().empty()) return false;  // draws nothing
    if (blend == BlendFunc::DISABLE) return true;
    if (blend != BlendFunc::ALPHA_PREMULTIPLIED || q.tl.color.a != 255) return false;
    return !texture || opaqueTexture;
}

// Per thread, so that two threads drawing at once never share it; kept from frame to frame.
thread_local std::vector<QuadJob> t_jobs;

// Clears (when asked) and draws the list, band by band, on the shared pool. Quads that cannot touch the
// target are dropped once here rather than by every band, and a band that an opaque quad covers starts at
// that quad, without its clear.
void drawBanded(Image& target, const DrawList& list, const Color4B* clearColor) {
    if (target.empty()) return;
    const int width = target.width();
    const int height = target.height();
    std::vector<QuadJob>& jobs = t_jobs;
    jobs.clear();
    const std::vector<Quad>& quads = list.quads();
    for (const DrawBatch& batch : list.batches()) {
        const Rect* clip = batch.clip >= 0 ? &list.clips()[static_cast<size_t>(batch.clip)] : nullptr;
        // The texture's opacity is worked out here, on the calling thread, never by the bands.
        const bool opaqueTexture = batch.texture && batch.texture->isOpaque();
        // Where drawing may reach, a pixel wider than the quad on every side; NaN corners keep the quad.
        float left = 0.f, top = 0.f, right = static_cast<float>(width), bottom = static_cast<float>(height);
        if (clip) {
            left = std::max(left, static_cast<float>(std::lround(clip->minX())));
            top = std::max(top, static_cast<float>(std::lround(clip->minY())));
            right = std::min(right, static_cast<float>(std::lround(clip->maxX())));
            bottom = std::min(bottom, static_cast<float>(std::lround(clip->maxY())));
            if (left >= right || top >= bottom) continue;
        }
        for (size_t i = 0; i < batch.quadCount; ++i) {
            const Quad& q = quads[batch.firstQuad + i];
            float minX = std::min(std::min(q.tl.x, q.bl.x), std::min(q.tr.x, q.br.x));
            float maxX = std::max(std::max(q.tl.x, q.bl.x), std::max(q.tr.x, q.br.x));
            float minY = std::min(std::min(q.tl.y, q.bl.y), std::min(q.tr.y, q.br.y));
            float maxY = std::max(std::max(q.tl.y, q.bl.y), std::max(q.tr.y, q.br.y));
            if (maxX + 1.f < left || minX - 1.f > right || maxY + 1.f < top || minY - 1.f > bottom) continue;
            bool covers = hidesWhatIsBelow(q, batch.texture, opaqueTexture, batch.blend, clip, width, height, minX, maxX);
            jobs.push_back(QuadJob{&q, batch.texture, &batch.blend, clip, minY, maxY, opaqueTexture, covers});
        }
    }

    const bool banded = static_cast<size_t>(width) * static_cast<size_t>(height) >= kMinBandedPixels;
    const int bandRows = banded ? kBandRows : height;
    const int bands = (height + bandRows - 1) / bandRows;
    RasterThreadPool::shared().run(bands, [&](int band) {
        int y0 = band * bandRows, y1 = std::min(height, y0 + bandRows);
        // Pixel centres y0 + 0.5 .. y1 - 0.5 lie strictly inside a quad spanning [y0, y1].
        size_t first = jobs.size();
        while (first > 0) {
            const QuadJob& job = jobs[first - 1];
            if (job.coversRows && job.top <= static_cast<float>(y0) && job.bottom >= static_cast<float>(y1)) break;
            --first;
        }
        if (first > 0) {
            --first;
        } else if (clearColor) {
            fillRows(target, *clearColor, y0, y1);
        }
        for (size_t i = first; i < jobs.size(); ++i) {
            const QuadJob& job = jobs[i];
            drawQuadRows(target, *job.quad, job.texture, job.opaqueTexture, *job.blend, job.clip, y0, y1);
        }
    });
}

}  // namespace

void SoftwareRasterizer::clear(Image& target, const Color4B& color) {
    if (!target.empty()) fillRows(target, color, 0, target.height());
}

void SoftwareRasterizer::drawQuad(Image& target, const Quad& quad, const Texture2D* texture, const BlendFunc& blend,
                                  const Rect* clip) {
    drawQuadRows(target, quad, texture, texture && texture->isOpaque(), blend, clip, 0, target.height());
}

void SoftwareRasterizer::draw(Image& target, const DrawList& list) { drawBanded(target, list, nullptr); }

void SoftwareRasterizer::clearAndDraw(Image& target, const Color4B& clearColor, const DrawList& list) {
    drawBanded(target, list, &clearColor);
}

}  // namespace engine
