// Plain value types of the engine: points, sizes, rectangles, colours and 2-D affine transforms.
// World and design coordinates have y pointing up, as the scene graph expects; screens and pictures
// have y pointing down, and only the backends and texture loaders convert between the two.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Compares components exactly, with no tolerance, so two positions that differ by a rounding
    // error are unequal, and a NaN component makes a vector unequal even to itself.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, so a range test can compare this with the squared radius: (3, 4)
    // gives 25 here and 5 from length().
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float distanceSquared(const Vec2& o) const { return (*this - o).lengthSquared(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // The zero vector has no direction and comes back as (0, 0) instead of being divided by zero;
    // (3, 4) becomes (0.6, 0.8).
    Vec2 normalized() const {
        float l = length();
        return l > 0.f ? Vec2(x / l, y / l) : Vec2();
    }
    // Angle of the vector in radians, counter-clockwise from +x.
    float angle() const { return std::atan2(y, x); }
    // The unit vector at that angle, the reverse of angle(): pi/2 gives about (0, 1), with a tiny
    // rounding error in x.
    static Vec2 forAngle(float radians) { return {std::cos(radians), std::sin(radians)}; }
};

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

// The far edges are derived from origin and size, so the tests below rely on a size that is not
// negative: with a negative width maxX() lies left of minX() and containsPoint() is false for
// every point.
struct Rect {
    Vec2 origin;  // the lower-left corner in y-up space
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }
    // All four edges belong to the rectangle: (0, 0, 10, 10) contains (10, 10), and a point on an
    // edge shared by two neighbours is in both.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Looks for a gap on either axis and negates the result. The comparisons are strict, so
    // touching counts: (0, 0, 10, 10) and (10, 0, 5, 5) intersect, since 10 < 10 is false.
    constexpr bool intersectsRect(const Rect& r) const {
        return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE, GRAY;
};

// Opaque white by default, so a colour that was never set leaves nothing transparent.
struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE, BLACK, TRANSPARENT;
};

// The constants are defined after the classes because a class is still incomplete inside its own
// body; inline lets each source file that includes this header share one definition.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
// Its colour channels are zero as well, so it does not equal Color4B(Color3B::WHITE, 0), although
// both have zero alpha.
inline constexpr Color4B Color4B::TRANSPARENT{0, 0, 0, 0};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
    // The defaults form the identity, which identity() and inverted() rely on when they return {}.
    // The braced lists below fill the fields in this order, so reordering them would silently
    // change every result.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr AffineTransform identity() { return {}; }
    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The transform that applies `first` and then this one.
    constexpr AffineTransform operator*(const AffineTransform& first) const {
        // Order matters. With T moving by (10, 0) and S scaling by 2, T * S takes (1, 0) to (12,
        // 0), while S * T takes it to (22, 0).
        return {a * first.a + c * first.b,   b * first.a + d * first.b,
                a * first.c + c * first.d,   b * first.c + d * first.d,
                a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }
    // The axis-aligned bounds of the rectangle (0, 0)-(size) once transformed: all four corners count, so a
    // rotated or flipped rectangle is still covered.
    Rect boundsOf(const Size& size) const {
        const Vec2 corners[4] = {apply(Vec2(0.f, 0.f)), apply(Vec2(size.width, 0.f)), apply(Vec2(0.f, size.height)),
                                 apply(Vec2(size.width, size.height))};
        // Starting from a real corner rather than from zero keeps the origin out of the bounds of
        // a translated rectangle. For a 4 by 2 size turned by 90 degrees (a=0, b=1, c=-1, d=0) the
        // corners span x from -2 to 0 and y from 0 to 4, giving Rect(-2, 0, 2, 4).
        float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (const Vec2& c : corners) {
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
        return Rect(minX, minY, maxX - minX, maxY - minY);
    }
    AffineTransform inverted() const {
        float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0 on one axis, has no inverse;
        // the identity is returned, and the caller cannot tell it from a real result.
        if (det == 0.f) return {};
        float inv = 1.f / det;
        // The translation is carried back through the inverted matrix. For scale 2 and tx 10, det
        // is 4, a becomes 0.5 and tx becomes -5, so 12 maps back to 1.
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
};

}  // namespace engine
