/*
 * Decodes PNG and JPEG bytes into premultiplied RGBA pixels, and writes pixels back out as PNG.
 * Loading reads the declared size from the header by hand, checks it against the limits, and only
 * then lets SDL_image decode; the result is converted to one byte order, packed and premultiplied.
 * Saving goes the other way, dividing alpha out again before libpng sees the rows. A load that
 * fails leaves the image's previous contents as they were.
 */
#include "engine/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"

namespace engine {

namespace {

// libpng reports errors by longjmp, so this function keeps no state that the jump could leave half-set.
bool writePNG(FILE* file, const uint8_t* rgba, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Returns 0 when first called; an error in a libpng call below jumps back here with a nonzero
    // value, so this branch releases both structures for all of them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

const uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};

// Bytes are taken most significant first: 0x01 0x02 gives 258. More than 4 would push the first
// ones out of the result.
uint32_t bigEndian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// The size a PNG's header chunk declares; false when the bytes do not start with one.
bool pngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    // 24 bytes cover the 8-byte signature, the chunk's length and type (4 each), then width at 16
    // and height at 20. The outputs are untouched on failure.
    if (size < 24 || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    width = bigEndian(data + 16, 4);
    height = bigEndian(data + 20, 4);
    return true;
}

// The size in a JPEG's start-of-frame segment, found by walking the segments before it.
bool jpegSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    if (size < sizeof kJpegSignature || std::memcmp(data, kJpegSignature, sizeof kJpegSignature) != 0) return false;
    // Starts just past the two-byte start-of-image marker.
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return false;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // segments without a length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // the picture data begins before any size
        const size_t length = bigEndian(data + at + 2, 2);
        // The length includes its own two bytes, so a smaller value is malformed. Refusing it also
        // means each counted segment moves the walk on by at least 4.
        if (length < 2) return false;
        // Frame headers share the range C0 to CF with three markers that carry no size: C4, C8 and
        // CC.
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // After marker and length come one byte of sample precision, two of height and two of
            // width, ending at offset 9; height is stored before width.
            if (length < 7 || at + 9 > size) return false;
            height = bigEndian(data + at + 5, 2);
            width = bigEndian(data + at + 7, 2);
            return true;
        }
        // The marker's two bytes are not part of the length: a segment at 2 with length 16 is
        // followed by one at 20.
        at += 2 + length;
    }
    return false;
}

}  // namespace

// Negative sides become 0, giving an empty image; otherwise the pixels start as transparent black.
Image::Image(int width, int height)
    : _width(width > 0 ? width : 0),
      _height(height > 0 ? height : 0),
      _pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4, 0) {}

void Image::reset(int width, int height) {
    _width = width > 0 ? width : 0;
    _height = height > 0 ? height : 0;
    _pixels.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4, 0);
}

bool Image::initWithBytes(const uint8_t* data, size_t size, const std::string& what) {
    if (!data || size == 0) {
        log("Image: %s is empty", what.c_str());
        return false;
    }
    // Only the formats the game ships, told by their signature, and only after the size the header declares
    // is known to fit the budget: a decoder left to guess the format, or trusting a header, will allocate
    // whatever a downloaded file asks for.
    uint32_t width = 0, height = 0;
    const bool png = pngSize(data, size, width, height);
    if (!png && !jpegSize(data, size, width, height)) {
        log("Image: %s is neither a PNG nor a JPEG picture", what.c_str());
        return false;
    }
    // The product is taken in 64 bits, since 70000 x 70000 would wrap in 32. Zero sides are
    // refused here as well.
    if (width == 0 || height == 0 || width > uint32_t(kMaxSide) || height > uint32_t(kMaxSide) ||
        uint64_t(width) * height > uint64_t(kMaxPixels)) {
        log("Image: %s declares %u x %u pixels, more than the %d pixels a picture may have", what.c_str(), width, height,
            kMaxPixels);
        return false;
    }
    // SDL takes the length as an int, so a larger size would not survive the cast below.
    if (size > size_t(INT_MAX)) {
        log("Image: %s is too large a file", what.c_str());
        return false;
    }
    // The stream reads straight from data without copying it, so the bytes must stay in place
    // until it is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    // The decoder is picked by the signature already checked, and does not close the stream
    // itself.
    SDL_Surface* loaded = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    // The limits were applied to the header's numbers, so a picture that decodes to another size
    // has not been held to them.
    if (loaded && (uint32_t(loaded->w) != width || uint32_t(loaded->h) != height)) {
        SDL_FreeSurface(loaded);
        log("Image: %s decodes to another size than its header says", what.c_str());
        return false;
    }
    if (!loaded) {
        log("Image: %s is not a picture (%s)", what.c_str(), IMG_GetError());
        return false;
    }
    // RGBA32 is R,G,B,A in byte order whatever the machine's endianness.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        log("Image: %s cannot be converted (%s)", what.c_str(), SDL_GetError());
        return false;
    }
    std::vector<uint8_t> rows(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Surface rows may be padded to pitch bytes; the copy keeps only the w * 4 that hold
        // pixels, as the premultiplying step expects packed rows.
        const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(src, src + rgba->w * 4, rows.begin() + static_cast<ptrdiff_t>(y) * rgba->w * 4);
    }
    SDL_UnlockSurface(rgba);
    int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    initWithStraightRGBA(rows.data(), w, h);
    return true;
}

// Expects width * height * 4 packed bytes and sides that are not negative. The input must not be
// this image's own buffer, which the resize may move.
void Image::initWithStraightRGBA(const uint8_t* rgba, int width, int height) {
    _width = width;
    _height = height;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    _pixels.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = rgba + i * 4;
        uint8_t* d = _pixels.data() + i * 4;
        unsigned a = s[3];
        // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. Alpha 0 wipes
        // the colour to 0.
        d[0] = static_cast<uint8_t>((s[0] * a + 127) / 255);
        d[1] = static_cast<uint8_t>((s[1] * a + 127) / 255);
        d[2] = static_cast<uint8_t>((s[2] * a + 127) / 255);
        d[3] = static_cast<uint8_t>(a);
    }
}

std::vector<uint8_t> Image::straightRGBA() const {
    std::vector<uint8_t> out(_pixels.size());
    for (size_t i = 0; i + 3 < _pixels.size(); i += 4) {
        unsigned a = _pixels[i + 3];
        for (int c = 0; c < 3; ++c) {
            // Undoes the premultiplying, with rounding. Precision is lost on the way: 200 at alpha
            // 128 was stored as 100 and returns as 199. Alpha 0 gives black, which also avoids
            // dividing by zero.
            unsigned v = a ? (_pixels[i + c] * 255u + a / 2) / a : 0u;
            // A colour above its alpha would exceed a byte: 200 at alpha 100 works out to 510 and
            // is held at 255.
            out[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
        out[i + 3] = static_cast<uint8_t>(a);
    }
    return out;
}

bool Image::saveToPNG(const std::string& path) const {
    // PNG defines its colours as not multiplied by alpha, so the stored form cannot be written
    // directly.
    std::vector<uint8_t> straight = straightRGBA();
    return saveStraightRGBAToPNG(path, straight.data(), _width, _height);
}

bool Image::saveStraightRGBAToPNG(const std::string& path, const uint8_t* rgba, int width, int height) {
    if (width <= 0 || height <= 0 || !rgba) {
        log("Image: nothing to save to %s", path.c_str());
        return false;
    }
    // Write to a sibling file and rename, so a failed write never leaves half a picture under the name.
    std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        log("Image: cannot write %s", path.c_str());
        return false;
    }
    bool ok = writePNG(file, rgba, width, height);
    // Closing flushes the last buffered bytes, so a full disk may show up only here; it counts as
    // a failed write.
    if (std::fclose(file) != 0) ok = false;
    // The rename is reached only after a complete write. When either step fails, the partial file
    // is removed and a picture already under the name stays.
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        log("Image: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
