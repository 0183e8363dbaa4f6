// The software rasteriser: a large picture is drawn in bands of rows on the shared thread pool and must come
// out byte for byte as the same quads drawn one by one over the whole picture; the pool runs every job once;
// filtering along upright spans blends the right texels at repeat seams and clamped edges.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/RasterThreadPool.h"
#include "engine/render/SoftwareRasterizer.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// Large enough to be split into bands; an odd height so the last band is a short one.
constexpr int kWidth = 613;
constexpr int kHeight = 421;

// A 64 x 64 premultiplied picture with a colour ramp: opaque out to its edges, so that a row lost at a
// quad's border shows, with a soft transparent hole in the middle for the skipping of empty texels.
RefPtr<Texture2D> rampTexture(bool repeat) {
    RefPtr<Texture2D> texture = Texture2D::create(64, 64);
    // Owned by the returned pointer alone: the pool's reference goes now, as the end of a frame drops it.
    AutoreleasePool::getInstance().clear();
    std::vector<uint8_t>& px = texture->mutableImage().pixels();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float d = std::hypot(x - 31.5f, y - 31.5f);
            int a = d < 10.f ? 0 : (d < 16.f ? static_cast<int>((d - 10.f) * 42.f) : 255);
            uint8_t* p = &px[static_cast<size_t>((y * 64 + x) * 4)];
            p[0] = static_cast<uint8_t>((x * 4) * a / 255);
            p[1] = static_cast<uint8_t>((y * 4) * a / 255);
            p[2] = static_cast<uint8_t>(128 * a / 255);
            p[3] = static_cast<uint8_t>(a);
        }
    Texture2D::TexParams params;
    params.repeatS = params.repeatT = repeat;
    texture->setTexParameters(params);
    texture->pixelsChanged();
    return texture;
}

// A quad of side `size` centred at (cx, cy), turned by `angle`, showing [u0, u1] x [v0, v1] of the texture.
Quad turnedQuad(float cx, float cy, float size, float angle, float u0, float v0, float u1, float v1, Color4B color) {
    float c = std::cos(angle) * size / 2, s = std::sin(angle) * size / 2;
    auto corner = [&](float kx, float ky, float u, float v) {
        Vertex vertex;
        vertex.x = cx + kx * c - ky * s;
        vertex.y = cy + kx * s + ky * c;
        vertex.u = u;
        vertex.v = v;
        vertex.color = color;
        return vertex;
    };
    return Quad{corner(-1, -1, u0, v0), corner(-1, 1, u0, v1), corner(1, -1, u1, v0), corner(1, 1, u1, v1)};
}

// Every path of the rasteriser at once, with many quads crossing band borders.
DrawList busyList(Texture2D* ramp, Texture2D* tile) {
    DrawList list;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(-40.f, kWidth + 40.f), y(-40.f, kHeight + 40.f), size(4.f, 120.f),
        angle(0.f, 6.2832f), unit(0.f, 1.f);
    const BlendFunc blends[] = {BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::ADDITIVE, BlendFunc::DISABLE,
                                BlendFunc{BlendFunc::DstAlpha, BlendFunc::Zero}, BlendFunc::ALPHA_NON_PREMULTIPLIED};
    Quad backdrop = turnedQuad(kWidth / 2.f, kHeight / 2.f, 900.f, 0.f, 0, 0, 1, 1, Color4B(20, 30, 40, 200));
    list.addQuad(nullptr, BlendFunc::ALPHA_PREMULTIPLIED, backdrop);
    for (int i = 0; i < 600; ++i) {
        const BlendFunc& blend = i % 9 == 0 ? blends[(i / 9) % 5] : BlendFunc::ALPHA_PREMULTIPLIED;
        uint8_t grey = static_cast<uint8_t>(i % 4 == 0 ? 255 : 60 + i % 190);
        Color4B color = i % 6 == 0 ? Color4B(200, 90, 40, 220) : Color4B(grey, grey, grey, grey);
        // Upright and unscaled on whole pixels (the nearest path), upright and scaled, or turned.
        float a = i % 3 == 0 ? 0.f : (i % 3 == 1 ? 0.f : angle(random));
        float side = i % 3 == 0 ? 64.f : size(random);
        float cx = i % 3 == 0 ? std::floor(x(random)) : x(random), cy = i % 3 == 0 ? std::floor(y(random)) : y(random);
        if (i % 25 == 0) list.pushClip(Rect(x(random), y(random), 150.f, 90.f));
        Texture2D* texture = i % 17 == 0 ? nullptr : (i % 11 == 0 ? tile : ramp);
        float u1 = texture == tile ? 3.5f : 1.f;
        Quad quad = turnedQuad(cx, cy, side, a, 0.f, 0.f, u1, u1, color);
        if (i % 13 == 0) quad.br.x += 9.f;  // not a parallelogram: drawn as two triangles
        if (i % 10 == 0) quad.tr.color = Color4B(0, 255, 0, 255);  // colour varying across the quad
        list.addQuad(texture, blend, quad);
        if (i % 25 == 3) list.popClip();
    }
    return list;
}

// The reference: each quad on its own over the whole picture, in the list's order.
Image drawnQuadByQuad(const DrawList& list, const Color4B& clear) {
    Image image(kWidth, kHeight);
    SoftwareRasterizer::clear(image, clear);
    for (const DrawBatch& batch : list.batches()) {
        const Rect* clip = batch.clip >= 0 ? &list.clips()[static_cast<size_t>(batch.clip)] : nullptr;
        for (size_t i = 0; i < batch.quadCount; ++i)
            SoftwareRasterizer::drawQuad(image, list.quads()[batch.firstQuad + i], batch.texture, batch.blend, clip);
    }
    return image;
}

class RasterizerBandsTest : public ::testing::Test {
protected:
    void TearDown() override { RasterThreadPool::shared().setThreadCount(_defaultThreads); }
    int _defaultThreads = RasterThreadPool::shared().threadCount();
};

TEST_F(RasterizerBandsTest, BandedFrameEqualsTheQuadsDrawnOneByOne) {
    RefPtr<Texture2D> ramp = rampTexture(false), tile = rampTexture(true);
    DrawList list = busyList(ramp.get(), tile.get());
    const Color4B clear(40, 0, 70, 255);
    Image reference = drawnQuadByQuad(list, clear);
    DrawList backdropOnly;
    backdropOnly.addQuad(list.batches()[0].texture, list.batches()[0].blend, list.quads()[0]);
    Image backdrop = drawnQuadByQuad(backdropOnly, clear);
    size_t covered = 0;
    for (size_t i = 0; i < reference.pixels().size(); i += 4)
        covered += std::memcmp(&reference.pixels()[i], &backdrop.pixels()[i], 4) != 0 ? 1 : 0;
    ASSERT_GT(covered, reference.pixels().size() / 4 / 2) << "the quads really cover most of the picture";

    for (int threads : {1, 2, 3, RasterThreadPool::kMaxThreads}) {
        SCOPED_TRACE(threads);
        RasterThreadPool::shared().setThreadCount(threads);
        Image banded(kWidth, kHeight);
        SoftwareRasterizer::clearAndDraw(banded, clear, list);
        EXPECT_TRUE(banded.pixels() == reference.pixels()) << "clearAndDraw";
        Image separate(kWidth, kHeight);
        SoftwareRasterizer::clear(separate, clear);
        SoftwareRasterizer::draw(separate, list);
        EXPECT_TRUE(separate.pixels() == reference.pixels()) << "clear, then draw";
    }
}

// An opaque picture (every texel at full alpha) of `height` rows, of which the first 64 hold a colour
// pattern; the rows below are transparent, so that only a picture of exactly 64 rows is opaque.
RefPtr<Texture2D> patternTexture(int height) {
    RefPtr<Texture2D> texture = Texture2D::create(64, height);
    AutoreleasePool::getInstance().clear();  // owned by the returned pointer alone, as after a frame
    std::vector<uint8_t>& px = texture->mutableImage().pixels();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * 64 + x) * 4)];
            p[0] = static_cast<uint8_t>(x * 4);
            p[1] = static_cast<uint8_t>((x * y) % 256);
            p[2] = static_cast<uint8_t>(255 - y * 3);
            p[3] = 255;
        }
    texture->pixelsChanged();
    return texture;
}

// A texture known to be opaque is copied where it would have been blended: the same quads from the same
// texels, once from an opaque picture and once from a twin with a transparent part it never shows, give the
// same pixels over a busy background.
TEST_F(RasterizerBandsTest, AnOpaqueTextureIsCopiedWithTheBlendedResult) {
    RefPtr<Texture2D> opaque = patternTexture(64), twin = patternTexture(128);
    ASSERT_TRUE(opaque->isOpaque());
    ASSERT_FALSE(twin->isOpaque());
    RefPtr<Texture2D> ramp = rampTexture(false), tile = rampTexture(true);
    DrawList background = busyList(ramp.get(), tile.get());
    std::mt19937 random(9);
    std::uniform_real_distribution<float> x(-40.f, kWidth + 40.f), y(-40.f, kHeight + 40.f), size(3.f, 300.f),
        angle(0.f, 6.2832f);
    DrawList fromOpaque = background, fromTwin = background;
    for (int i = 0; i < 300; ++i) {
        float a = i % 4 == 3 ? angle(random) : 0.f;  // mostly upright: the copying loop
        float cx = x(random), cy = y(random), side = i % 4 == 1 ? 64.f : size(random);  // some at the picture's size
        Color4B color = i % 5 == 4 ? Color4B(120, 120, 120, 120) : Color4B(255, 255, 255, 255);
        fromOpaque.addQuad(opaque.get(), BlendFunc::ALPHA_PREMULTIPLIED, turnedQuad(cx, cy, side, a, 0, 0, 1, 1, color));
        fromTwin.addQuad(twin.get(), BlendFunc::ALPHA_PREMULTIPLIED, turnedQuad(cx, cy, side, a, 0, 0, 1, 0.5f, color));
    }
    const Color4B clear(10, 20, 30, 255);
    for (int threads : {1, RasterThreadPool::kMaxThreads}) {
        SCOPED_TRACE(threads);
        RasterThreadPool::shared().setThreadCount(threads);
        Image copied(kWidth, kHeight), blended(kWidth, kHeight);
        SoftwareRasterizer::clearAndDraw(copied, clear, fromOpaque);
        SoftwareRasterizer::clearAndDraw(blended, clear, fromTwin);
        EXPECT_TRUE(copied.pixels() == blended.pixels());
    }
}

// A repeating opaque picture at its own size, across many seams, comes out as the same tiles laid side by
// side in one wide picture.
TEST(RasterizerOpaqueTest, ARepeatingOpaquePictureMatchesItsTilesLaidOut) {
    RefPtr<Texture2D> tile = patternTexture(64);
    Texture2D::TexParams repeat;
    repeat.repeatS = repeat.repeatT = true;
    tile->setTexParameters(repeat);
    constexpr int kTiles = 12;
    RefPtr<Texture2D> laidOut = Texture2D::create(64 * kTiles, 64);
    AutoreleasePool::getInstance().clear();
    for (int y = 0; y < 64; ++y)
        for (int t = 0; t < kTiles; ++t)
            std::memcpy(&laidOut->mutableImage().pixels()[static_cast<size_t>((y * 64 * kTiles + t * 64) * 4)],
                        &tile->image().pixels()[static_cast<size_t>(y * 64 * 4)], 64 * 4);
    laidOut->pixelsChanged();
    ASSERT_TRUE(tile->isOpaque());
    ASSERT_TRUE(laidOut->isOpaque());
    for (float offset : {-7.3f, -0.5f, -20.75f, -63.01f}) {
        SCOPED_TRACE(offset);
        // Wider than the picture on both sides, so that no pixel meets the laid-out picture's clamped edge.
        float x0 = offset, x1 = offset + 700.f, y0 = 3.6f, y1 = 67.6f;
        auto upright = [&](float u1) {
            Quad q;
            Vertex* corners[4] = {&q.tl, &q.bl, &q.tr, &q.br};
            const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1}, us[4] = {0.f, 0.f, u1, u1}, vs[4] = {0, 1, 0, 1};
            for (int k = 0; k < 4; ++k) {
                corners[k]->x = xs[k];
                corners[k]->y = ys[k];
                corners[k]->u = us[k];
                corners[k]->v = vs[k];
                corners[k]->color = Color4B(255, 255, 255, 255);
            }
            return q;
        };
        Image repeated(kWidth, 80), reference(kWidth, 80);
        SoftwareRasterizer::clear(repeated, Color4B(0, 0, 0, 255));
        SoftwareRasterizer::clear(reference, Color4B(0, 0, 0, 255));
        SoftwareRasterizer::drawQuad(repeated, upright(700.f / 64.f), tile.get(), BlendFunc::ALPHA_PREMULTIPLIED, nullptr);
        SoftwareRasterizer::drawQuad(reference, upright(700.f / (64.f * kTiles)), laidOut.get(),
                                     BlendFunc::ALPHA_PREMULTIPLIED, nullptr);
        // The rows where the repeating picture wraps vertically are left out: the laid-out one clamps there.
        const size_t stride = static_cast<size_t>(kWidth) * 4;
        for (int row = 5; row <= 66; ++row) {
            EXPECT_EQ(std::memcmp(&repeated.pixels()[stride * static_cast<size_t>(row)],
                                  &reference.pixels()[stride * static_cast<size_t>(row)], stride), 0)
                << "row " << row;
        }
    }
}

// A band that an opaque quad covers from side to side starts at that quad and is not cleared; bands it
// does not cover, or covers only in part, are drawn in full. Quads wholly off the picture are dropped.
TEST_F(RasterizerBandsTest, BandsHiddenByAnOpaqueQuadComeOutAsIfClearedAndDrawnInFull) {
    RefPtr<Texture2D> opaque = patternTexture(64), ramp = rampTexture(false), tile = rampTexture(true);
    const Color4B white(255, 255, 255, 255);
    auto upright = [&](float x0, float y0, float x1, float y1, float u1) {
        Quad q = turnedQuad((x0 + x1) / 2, (y0 + y1) / 2, 1.f, 0.f, 0, 0, u1, u1, white);
        q.tl.x = q.bl.x = x0;
        q.tr.x = q.br.x = x1;
        q.tl.y = q.tr.y = y0;
        q.bl.y = q.br.y = y1;
        return q;
    };
    struct Case {
        const char* what;
        Quad cover;
        const Texture2D* texture;
        BlendFunc blend;
    };
    const Case cases[] = {
        {"the whole picture, repeating", upright(-3.4f, -2.2f, kWidth + 5.1f, kHeight + 0.3f, 9.f), tile.get(),
         BlendFunc::ALPHA_PREMULTIPLIED},
        {"an opaque texture over the middle rows", upright(-0.5f, 70.3f, kWidth + 0.5f, 300.7f, 1.f), opaque.get(),
         BlendFunc::ALPHA_PREMULTIPLIED},
        {"a texture with holes, blending off", upright(0.f, 33.f, kWidth, 200.f, 1.f), ramp.get(), BlendFunc::DISABLE},
        {"a colour", upright(0.f, 0.f, kWidth, 150.5f, 1.f), nullptr, BlendFunc::ALPHA_PREMULTIPLIED},
        {"one pixel short of the width", upright(1.f, 0.f, kWidth, kHeight, 1.f), opaque.get(),
         BlendFunc::ALPHA_PREMULTIPLIED},
    };
    std::mt19937 random(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList below = busyList(ramp.get(), tile.get());
        DrawList list;
        for (size_t b = 0; b < below.batches().size() && b < 8; ++b) {
            const DrawBatch& batch = below.batches()[b];
            for (size_t i = 0; i < batch.quadCount; ++i)
                list.addQuad(batch.texture, batch.blend, below.quads()[batch.firstQuad + i]);
        }
        list.addQuad(const_cast<Texture2D*>(c.texture), c.blend, c.cover);
        // Drawn on top, and off the picture on every side.
        for (int i = 0; i < 40; ++i) {
            float cx = static_cast<float>(random() % (kWidth + 400)) - 200.f;
            float cy = static_cast<float>(random() % (kHeight + 400)) - 200.f;
            list.addQuad(ramp.get(), BlendFunc::ALPHA_PREMULTIPLIED, turnedQuad(cx, cy, 40.f, 0.3f, 0, 0, 1, 1, white));
        }
        list.addQuad(ramp.get(), BlendFunc::ALPHA_PREMULTIPLIED, upright(-90.f, 10.f, -2.5f, 50.f, 1.f));
        list.addQuad(ramp.get(), BlendFunc::ALPHA_PREMULTIPLIED, upright(10.f, kHeight + 1.6f, 90.f, kHeight + 50.f, 1.f));
        const Color4B clear(200, 0, 100, 255);
        Image reference = drawnQuadByQuad(list, clear);
        for (int threads : {1, 3}) {
            SCOPED_TRACE(threads);
            RasterThreadPool::shared().setThreadCount(threads);
            Image banded(kWidth, kHeight);
            SoftwareRasterizer::clearAndDraw(banded, clear, list);
            EXPECT_TRUE(banded.pixels() == reference.pixels());
        }
    }
}

// Filtering along one row, where the fast loops for upright quads work: a 4 x 2 grey ramp (40, 80, 120,
// 200 across) drawn over x = 10.5 .. 18.5, sampled half a texel up-left of each pixel centre. Each pixel is
// the two texels either side of its sample, weighted in 256ths; the texels beyond a repeating texture's edge
// are those of its other side, and a clamped quad never reads texels outside the part it shows.
TEST(RasterizerFilteringTest, UprightSpansBlendNeighbouringTexelsAcrossSeamsAndEdges) {
    RefPtr<Texture2D> ramp = Texture2D::create(4, 2);
    AutoreleasePool::getInstance().clear();  // owned by `ramp` alone, as after the end of a frame
    const uint8_t greys[4] = {40, 80, 120, 200};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = &ramp->mutableImage().pixels()[static_cast<size_t>((y * 4 + x) * 4)];
            p[0] = p[1] = p[2] = greys[x];
            p[3] = 255;
        }
    struct Case {
        const char* what;
        bool repeat;
        float u0, u1;
        int expected[7];  // pixels x = 11 .. 17
    };
    const Case cases[] = {
        {"repeating, a texel a pixel, over the seam at x = 14", true, 0.f, 2.f, {60, 100, 160, 120, 60, 100, 160}},
        {"repeating and mirrored", true, 2.f, 0.f, {160, 100, 60, 120, 160, 100, 60}},
        {"clamped to texels 1 and 2", false, 0.25f, 0.75f, {80, 80, 90, 100, 110, 120, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture2D::TexParams params;
        params.repeatS = params.repeatT = c.repeat;
        ramp->setTexParameters(params);
        Quad quad;
        Vertex* corners[4] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
        const float xs[4] = {10.5f, 10.5f, 18.5f, 18.5f}, ys[4] = {0.f, 2.f, 0.f, 2.f};
        const float us[4] = {c.u0, c.u0, c.u1, c.u1}, vs[4] = {0.f, 1.f, 0.f, 1.f};
        for (int k = 0; k < 4; ++k) {
            corners[k]->x = xs[k];
            corners[k]->y = ys[k];
            corners[k]->u = us[k];
            corners[k]->v = vs[k];
            corners[k]->color = Color4B(255, 255, 255, 255);
        }
        Image image(24, 2);
        SoftwareRasterizer::clear(image, Color4B(0, 0, 0, 255));
        SoftwareRasterizer::drawQuad(image, quad, ramp.get(), BlendFunc::ALPHA_PREMULTIPLIED, nullptr);
        for (int row = 0; row < 2; ++row)
            for (int x = 11; x <= 17; ++x) {
                const uint8_t* p = &image.pixels()[static_cast<size_t>((row * 24 + x) * 4)];
                EXPECT_EQ(p[0], c.expected[x - 11]) << "x " << x << ", row " << row;
                EXPECT_EQ(p[3], 255);
            }
    }
}

// One vertex colour on a picture of one texel colour, so that filtering cannot change a value: upright and
// turned quads, tinted "over" and "one, one" (what a particle file's additive blend becomes), each pixel is
// either the background untouched or exactly texel x colour blended onto it. A glow of alpha 0 still adds its
// colour: "one, one" never looks at alpha.
TEST(RasterizerBlendTest, OneColourQuadsTintAndAddWithTheBlendArithmetic) {
    RefPtr<Texture2D> flat = Texture2D::create(16, 16);
    AutoreleasePool::getInstance().clear();  // owned by `flat` alone, as after the end of a frame
    const uint8_t texel[4] = {60, 120, 180, 200};  // premultiplied: no channel above alpha
    for (size_t i = 0; i < flat->mutableImage().pixels().size(); i += 4)
        std::memcpy(&flat->mutableImage().pixels()[i], texel, 4);
    Texture2D::TexParams linear;
    linear.linear = true;
    flat->setTexParameters(linear);
    flat->pixelsChanged();
    auto mul = [](uint32_t a, uint32_t b) {
        uint32_t t = a * b + 128;
        return (t + (t >> 8)) >> 8;
    };
    const uint8_t background[4] = {90, 40, 200, 255};
    struct Case {
        const char* what;
        float angle;
        BlendFunc blend;
        Color4B colour;
    };
    const BlendFunc add{BlendFunc::One, BlendFunc::One};
    const Case cases[] = {
        {"upright, tinted over", 0.f, BlendFunc::ALPHA_PREMULTIPLIED, Color4B(200, 100, 50, 220)},
        {"turned, tinted over", 0.6f, BlendFunc::ALPHA_PREMULTIPLIED, Color4B(200, 100, 50, 220)},
        {"upright, added", 0.f, add, Color4B(255, 128, 64, 255)},
        {"turned, added", 0.6f, add, Color4B(255, 128, 64, 255)},
        {"upright, added with alpha 0", 0.f, add, Color4B(200, 100, 50, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image(64, 64);
        SoftwareRasterizer::clear(image, Color4B(background[0], background[1], background[2], background[3]));
        // 37 pixels across 16 texels: scaled, so the two-pixel loops and their one-pixel tail both run.
        Quad quad = turnedQuad(31.3f, 30.7f, 37.f, c.angle, 0.f, 0.f, 1.f, 1.f, c.colour);
        SoftwareRasterizer::drawQuad(image, quad, flat.get(), c.blend, nullptr);
        const uint32_t colour[4] = {c.colour.r, c.colour.g, c.colour.b, c.colour.a};
        uint8_t drawn[4];
        for (int i = 0; i < 4; ++i) {
            uint32_t src = mul(texel[i], colour[i]);
            uint32_t v = c.blend == add ? src + background[i] : src + mul(background[i], 255 - mul(texel[3], colour[3]));
            drawn[i] = static_cast<uint8_t>(std::min(v, 255u));
        }
        int inside = 0, other = 0;
        for (size_t i = 0; i < image.pixels().size(); i += 4) {
            const uint8_t* p = &image.pixels()[i];
            if (std::memcmp(p, drawn, 4) == 0) ++inside;
            else if (std::memcmp(p, background, 4) != 0) ++other;
        }
        EXPECT_GT(inside, 900) << "about 37 x 37 pixels drawn";
        EXPECT_EQ(other, 0) << "every pixel the background or the blended texel";
    }
}

// Quads no picture should hold, as runaway particles or broken files could make them: each is skipped (or
// drawn where it is sane) without a float-to-int conversion out of range or an overflowing texel step, which
// the sanitizer run of the suite reports.
TEST(RasterizerLimitsTest, QuadsBeyondEveryRangeAreSkippedAndLeaveThePictureAlone) {
    RefPtr<Texture2D> ramp = rampTexture(false);
    RefPtr<Texture2D> tile = rampTexture(true);
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        const char* name;
        Quad quad;
        Texture2D* texture;
    };
    const Color4B white(255, 255, 255, 255);
    Quad sliver = turnedQuad(20, 20, 10, 0, 0, 0, 1, 1, white);
    sliver.tr.x = sliver.tl.x + 1e-4f;  // a needle: thousands of texels per pixel across it
    sliver.br.x = sliver.bl.x + 1e-4f;
    sliver.br.y += 3.f;
    const Case cases[] = {
        {"NaN corner", turnedQuad(nan, 20, 10, 0, 0, 0, 1, 1, white), ramp.get()},
        {"infinite size", turnedQuad(20, 20, inf, 0, 0, 0, 1, 1, white), ramp.get()},
        {"size 1e18, finite but beyond int", turnedQuad(20, 20, 1e18f, 0, 0, 0, 1, 1, white), nullptr},
        {"size 1e10 textured", turnedQuad(20, 20, 1e10f, 0.3f, 0, 0, 1, 1, white), ramp.get()},
        {"far away", turnedQuad(3e9f, -3e9f, 100, 0, 0, 0, 1, 1, white), ramp.get()},
        {"texture coordinates beyond 16.16", turnedQuad(20, 20, 30, 0, 0, 0, 1e6f, 1e6f, white), tile.get()},
        {"NaN texture coordinate", turnedQuad(20, 20, 30, 0, nan, 0, 1, 1, white), ramp.get()},
        {"needle", sliver, tile.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(40, 40);
        SoftwareRasterizer::clear(image, Color4B(1, 2, 3, 255));
        const std::vector<uint8_t> before = image.pixels();
        SoftwareRasterizer::drawQuad(image, c.quad, c.texture, BlendFunc::ALPHA_PREMULTIPLIED, nullptr);
        const Rect nanClip(nan, 0, 10, 10);
        SoftwareRasterizer::drawQuad(image, turnedQuad(20, 20, 10, 0, 0, 0, 1, 1, white), ramp.get(),
                                     BlendFunc::ALPHA_PREMULTIPLIED, &nanClip);
        EXPECT_TRUE(image.pixels() == before) << "nothing drawn";
    }
}

TEST(RasterThreadPoolTest, EveryJobRunsExactlyOnceWhateverTheThreadCount) {
    RasterThreadPool pool;
    struct Case { int threads; int jobs; };
    const Case cases[] = {{1, 5}, {2, 1}, {2, 2}, {4, 3}, {4, 23}, {8, 1}, {8, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.threads << " threads, " << c.jobs << " jobs");
        pool.setThreadCount(c.threads);
        EXPECT_EQ(pool.threadCount(), c.threads);
        // Many runs back to back: a worker late for one run must never run a job of it, or of the next, twice.
        for (int round = 0; round < 200; ++round) {
            std::vector<std::atomic<int>> runs(static_cast<size_t>(c.jobs));
            pool.run(c.jobs, [&](int job) { runs[static_cast<size_t>(job)].fetch_add(1); });
            int wrong = 0;
            for (const std::atomic<int>& r : runs) wrong += r.load() == 1 ? 0 : 1;
            ASSERT_EQ(wrong, 0) << "round " << round;
        }
    }
    pool.setThreadCount(0);
    EXPECT_EQ(pool.threadCount(), 1) << "at least the caller";
    pool.setThreadCount(100);
    EXPECT_EQ(pool.threadCount(), RasterThreadPool::kMaxThreads);
}

// A process pinned to fewer CPUs than the machine has (taskset, a container's quota) starts no more
// threads than it may run at once.
TEST(RasterThreadPoolTest, TheDefaultCountFollowsTheCpusThisProcessMayUse) {
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof(original), &original), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original)) allowed.push_back(cpu);
    ASSERT_FALSE(allowed.empty());
    for (size_t count : {size_t{1}, size_t{2}, size_t{3}}) {
        if (count > allowed.size()) break;
        SCOPED_TRACE(count);
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (size_t i = 0; i < count; ++i) CPU_SET(allowed[i], &narrowed);
        ASSERT_EQ(sched_setaffinity(0, sizeof(narrowed), &narrowed), 0);
        EXPECT_EQ(RasterThreadPool::defaultThreadCount(), static_cast<int>(count));
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof(original), &original), 0);
    EXPECT_EQ(RasterThreadPool::defaultThreadCount(),
              std::min(static_cast<int>(allowed.size()), RasterThreadPool::kMaxThreads));
}

}  // namespace
