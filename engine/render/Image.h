// A decoded picture in memory: premultiplied RGBA rows, top row first. Decoding goes through SDL_image,
// for PNG and JPEG only, told apart by their signatures; saving writes straight-alpha PNG through libpng. Premultiplied storage lets the software
// rasteriser and render-texture reads blend exactly as the fixed-function factors say.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image {
public:
    // The most pixels a decoded picture may have (64 MB of pixels), and the longest side: far above any
    // picture of the game, far below what a hostile header can ask for.
    static constexpr int kMaxPixels = 4096 * 4096;
    static constexpr int kMaxSide = 16384;

    Image() = default;
    Image(int width, int height);  // transparent black

    // Decodes PNG or JPEG bytes; false (and a log line naming `what`) when the bytes are neither, or declare
    // more than kMaxPixels, or do not decode.
    bool initWithBytes(const uint8_t* data, size_t size, const std::string& what = "image");
    // Takes straight-alpha RGBA rows (top row first) and premultiplies them.
    void initWithStraightRGBA(const uint8_t* rgba, int width, int height);

    // Writes the picture as a straight-alpha RGBA PNG; false with a log line when the file cannot be written.
    bool saveToPNG(const std::string& path) const;
    // Writes straight-alpha rows (as read back from a screen) as a PNG.
    static bool saveStraightRGBAToPNG(const std::string& path, const uint8_t* rgba, int width, int height);

    // Makes this a transparent black picture of that size, in the storage it already has where that suffices.
    void reset(int width, int height);

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _width == 0 || _height == 0; }
    // Premultiplied RGBA, 4 bytes per pixel, rows of width * 4 bytes, top row first.
    const std::vector<uint8_t>& pixels() const { return _pixels; }
    std::vector<uint8_t>& pixels() { return _pixels; }

    // The straight-alpha copy of the pixels (what a PNG stores).
    std::vector<uint8_t> straightRGBA() const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _pixels;
};

}  // namespace engine
