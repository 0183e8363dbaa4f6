/*
 * Draws a snake-face picture from a user id and keeps it as a PNG file. draw hashes the id, takes
 * the hue, the spots and the look direction from parts of that hash, and paints shapes back to
 * front on a Canvas, which libpng then encodes in memory. Each shape is a function giving the
 * signed distance from a point to its edge, so one fill routine serves them all. ensure calls draw
 * when no usable file exists, and load reads back what ensure stored without drawing anything
 * itself.
 */
#include "http/GuestPortrait.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <png.h>

namespace {

// Components run from 0 to 1; Canvas scales them to bytes when it blends.
struct Rgb {
    float r, g, b;
};

// A well-mixed 32-bit hash, so neighbouring ids get unrelated colours.
uint32_t mix(uint32_t x) {
    // Each step can be undone (a shift-xor, or a multiplication by an odd number modulo 2^32), so
    // two different ids never share a hash. Id 0 stays 0.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Takes h in degrees, not negative, with s and v from 0 to 1; a hue of 360 or more wraps round.
// For h = 90, s = 0.7, v = 0.55: c = 0.385, hp = 1.5 and x = 0.1925, so the second case applies,
// and adding m = 0.165 gives (0.3575, 0.55, 0.165).
Rgb fromHsv(float h, float s, float v) {
    const float c = v * s;
    const float hp = std::fmod(h, 360.f) / 60.f;
    const float x = c * (1.f - std::fabs(std::fmod(hp, 2.f) - 1.f));
    Rgb rgb{0, 0, 0};
    if (hp < 1) rgb = {c, x, 0};
    else if (hp < 2) rgb = {x, c, 0};
    else if (hp < 3) rgb = {0, c, x};
    else if (hp < 4) rgb = {0, x, c};
    else if (hp < 5) rgb = {x, 0, c};
    else rgb = {c, 0, x};
    const float m = v - c;
    return {rgb.r + m, rgb.g + m, rgb.b + m};
}

// Coverage of a pixel by a shape whose signed distance (negative inside) is d: a one-pixel soft edge.
float coverage(float d) { return std::clamp(0.5f - d, 0.f, 1.f); }

// Square RGBA image, rows from the top, fully transparent at first. Colour is stored without being
// multiplied by alpha, which is what PNG expects.
class Canvas {
public:
    explicit Canvas(int size) : _size(size), _rgba(size_t(size) * size * 4, 0) {}

    // Paints colour over every pixel with the coverage shape(x, y) gives (a signed distance).
    template <typename Shape>
    void fill(const Rgb& colour, Shape shape) {
        for (int y = 0; y < _size; ++y) {
            for (int x = 0; x < _size; ++x) {
                // Sampled at the pixel's centre: a distance of -0.5 or less paints it fully, 0.5
                // or more leaves it alone, and 0.2 gives a coverage of 0.3.
                const float a = coverage(shape(x + 0.5f, y + 0.5f));
                if (a <= 0.f) continue;
                uint8_t* p = &_rgba[(size_t(y) * _size + x) * 4];
                const float under = p[3] / 255.f;
                const float outA = a + under * (1.f - a);
                // Dividing by outA keeps edge pixels from darkening. Half coverage of a full
                // channel over an empty pixel gives 127.5 / 0.5 = 255 with alpha 128, while over
                // opaque black it gives 128 with alpha 255.
                auto blend = [&](uint8_t dst, float src) {
                    return static_cast<uint8_t>(
                        std::lround((src * 255.f * a + dst * under * (1.f - a)) / std::max(outA, 1e-6f)));
                };
                p[0] = blend(p[0], colour.r);
                p[1] = blend(p[1], colour.g);
                p[2] = blend(p[2], colour.b);
                p[3] = static_cast<uint8_t>(std::lround(outA * 255.f));
            }
        }
    }

    std::string encode() const {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(_size);
        image.height = static_cast<png_uint_32>(_size);
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t bytes = 0;
        // The first call only measures, the second writes into a buffer of that size. A row stride
        // of 0 tells libpng that the rows are tightly packed, as _rgba holds them.
        if (!png_image_write_get_memory_size(image, bytes, 0, _rgba.data(), 0, nullptr)) return {};
        std::string out(bytes, '\0');
        if (!png_image_write_to_memory(&image, &out[0], &bytes, 0, _rgba.data(), 0, nullptr)) return {};
        out.resize(bytes);
        return out;
    }

private:
    int _size;
    std::vector<uint8_t> _rgba;
};

float circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

}  // namespace

std::string GuestPortrait::draw(int32_t userId) {
    const uint32_t h = mix(static_cast<uint32_t>(userId));
    const float hue = float(h % 360);
    // The remainder is 0 to 19, so saturation runs from 0.55 to 0.74.
    const Rgb body = fromHsv(hue, 0.55f + float((h >> 9) % 20) / 100.f, 0.85f);
    const Rgb rim = fromHsv(hue, 0.7f, 0.55f);
    const Rgb spots = fromHsv(hue + 30.f, 0.45f, 0.95f);
    const Rgb white{1.f, 1.f, 1.f};
    const Rgb pupil{0.1f, 0.1f, 0.12f};
    const Rgb tongue{0.85f, 0.15f, 0.2f};
    // Measures below are in units of a 128-pixel picture, so s scales the whole face if kSize
    // changes.
    const float s = kSize / 128.f;
    const float c = kSize / 2.f;

    Canvas canvas(kSize);
    canvas.fill(rim, [&](float x, float y) { return circle(x, y, c, c, 62 * s); });
    // Painted over the larger rim disc, which leaves a ring 5 units wide showing.
    canvas.fill(body, [&](float x, float y) { return circle(x, y, c, c, 57 * s); });
    // A few scale spots on the crown, placed by the id too.
    for (int i = 0; i < 3; ++i) {
        // Remainders of 0 to 40 become -20 to 20 units sideways, and 0 to 8 become 34 to 42 units
        // above the centre. Spots may overlap.
        const float sx = c + (float(int((h >> (4 * i)) % 41)) - 20.f) * s;
        const float sy = c - (34.f + float(int((h >> (4 * i + 12)) % 9))) * s;
        canvas.fill(spots, [&](float x, float y) { return circle(x, y, sx, sy, 6 * s); });
    }
    // Eyes, looking a little to one side.
    const float look = ((h >> 20) & 1 ? 3.f : -3.f) * s;
    for (float side : {-1.f, 1.f}) {
        const float ex = c + side * 22 * s;
        const float ey = c - 10 * s;
        canvas.fill(white, [&](float x, float y) { return circle(x, y, ex, ey, 14 * s); });
        canvas.fill(pupil, [&](float x, float y) { return circle(x, y, ex + look, ey + 2 * s, 7 * s); });
        canvas.fill(white, [&](float x, float y) { return circle(x, y, ex + look - 2 * s, ey - 1 * s, 2.2f * s); });
    }
    // A smile: the lower rim of a ring.
    canvas.fill(pupil, [&](float x, float y) {
        // Distance to a band 4.4 units thick around a circle of radius 24. Anything higher than 20
        // units below the picture's centre gets a huge distance, so only the bottom arc is
        // painted.
        const float ring = std::fabs(std::hypot(x - c, y - (c + 8 * s)) - 24 * s) - 2.2f * s;
        return y < c + 20 * s ? 1e3f : ring;
    });
    // A forked tongue below the smile.
    canvas.fill(tongue, [&](float x, float y) {
        // max intersects two strips into a box 6 by 16 units, starting where the smile ends; min
        // joins it with the two tips.
        const float stem = std::max(std::fabs(x - c) - 3 * s, std::fabs(y - (c + 40 * s)) - 8 * s);
        const float fork = std::min(circle(x, y, c - 5 * s, c + 49 * s, 3.5f * s), circle(x, y, c + 5 * s, c + 49 * s, 3.5f * s));
        return std::min(stem, fork);
    });
    return canvas.encode();
}

std::string GuestPortrait::fileName(int32_t userId) { return std::to_string(userId) + ".png"; }

bool GuestPortrait::ensure(const std::string& folder, int32_t userId) {
    const std::string path = folder + "/" + fileName(userId);
    struct stat st {};
    // An empty file doesn't count as a picture and is drawn again.
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) return true;
    const std::string png = draw(userId);
    if (png.empty()) return false;
    // In the same folder as the target, so that the rename stays within one file system and
    // replaces the name in one step.
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        // A failed open or write also leaves the stream in a failed state, so this one test covers
        // all three. The file is closed at the end of the block, before the rename.
        if (!out.flush()) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string GuestPortrait::load(const std::string& folder, int32_t userId) {
    std::ifstream in(folder + "/" + fileName(userId), std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
