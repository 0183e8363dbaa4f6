// A decoded picture in memory: premultiplied RGBA rows, top row first. Decoding goes through SDL_image
// (PNG, JPEG); saving writes straight-alpha PNG through libpng. Premultiplied storage lets the software
// rasteriser and render-texture reads blend exactly as the fixed-function factors say.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image {
public:
    Image() = default;
    Image(int width, int height);  // transparent black

    // Decodes PNG or JPEG bytes; false (and a log line naming `what`) when the bytes are not a picture.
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
