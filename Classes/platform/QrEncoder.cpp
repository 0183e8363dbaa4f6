#include "platform/QrEncoder.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct SymbolFree {
    void operator()(QRcode* symbol) const { QRcode_free(symbol); }
};

}  // namespace

QrEncoder::QrEncoder()
    : casesensitive(true),
      eightbit(false),
      version(0),
      size(kModuleSize),
      margin(-1),
      dpi(kDpi),
      micro(false),
      level(QR_ECLEVEL_L),
      hint(QR_MODE_8) {}

int QrEncoder::PaxQrencMain(const char* text, const char* path) {
    margin = kMargin;
    if (!text || !path) {
        std::fprintf(stderr, "Failed to encode the input data: %s\n", std::strerror(EINVAL));
        return -1;
    }
    return qrencode(reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)), path);
}

QRcode* QrEncoder::encode(const unsigned char* data, int length) {
    if (micro) {
        return eightbit ? QRcode_encodeDataMQR(length, data, version, level)
                        : QRcode_encodeStringMQR(reinterpret_cast<const char*>(data), version, level, hint,
                                                 casesensitive ? 1 : 0);
    }
    return eightbit ? QRcode_encodeData(length, data, version, level)
                    : QRcode_encodeString(reinterpret_cast<const char*>(data), version, level, hint,
                                          casesensitive ? 1 : 0);
}

int QrEncoder::qrencode(const unsigned char* data, int length, const char* path) {
    std::unique_ptr<QRcode, SymbolFree> symbol(encode(data, length));
    if (!symbol) {
        std::fprintf(stderr, "Failed to encode the input data: %s\n", std::strerror(errno));
        return -1;
    }
    return writePNG(symbol.get(), path);
}

int QrEncoder::writePNG(const QRcode* symbol, const char* path) {
    // A margin left unset counts as none rather than shrinking the picture.
    const int quiet = margin < 0 ? 0 : margin;
    const int realwidth = (symbol->width + quiet * 2) * size;
    const size_t rowBytes = static_cast<size_t>(realwidth + 7) / 8;
    unsigned char* row = static_cast<unsigned char*>(std::malloc(rowBytes));
    if (!row) {
        std::fprintf(stderr, "Failed to allocate memory.\n");
        return -1;
    }

    const bool toStdout = std::strcmp(path, "-") == 0;
    FILE* fp = toStdout ? stdout : std::fopen(path, "wb");
    if (!fp) {
        std::fprintf(stderr, "Failed to create file: %s: %s\n", path, std::strerror(errno));
        std::free(row);
        return -1;
    }
    // False when the last buffered bytes could not be written (a full disk shows only here).
    auto closeFile = [&] { return toStdout ? std::fflush(fp) == 0 : std::fclose(fp) == 0; };

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        std::fprintf(stderr, "Failed to initialize PNG writer.\n");
        closeFile();
        std::free(row);
        return -1;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        std::fprintf(stderr, "Failed to initialize PNG write.\n");
        png_destroy_write_struct(&png, nullptr);
        closeFile();
        std::free(row);
        return -1;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "Failed to write PNG image.\n");
        closeFile();
        std::free(row);
        return -1;
    }

    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(realwidth), static_cast<png_uint_32>(realwidth), 1,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const auto perMetre = static_cast<png_uint_32>(dpi * kInchesPerMetre);
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);

    // Bits are 1 for white: a row starts all white and dark modules clear their pixels.
    std::memset(row, 0xff, rowBytes);
    for (int y = 0; y < quiet * size; ++y) png_write_row(png, row);

    const unsigned char* module = symbol->data;
    for (int y = 0; y < symbol->width; ++y) {
        std::memset(row, 0xff, rowBytes);
        int x = quiet * size;
        for (int m = 0; m < symbol->width; ++m, ++module) {
            for (int p = 0; p < size; ++p, ++x) {
                if (*module & 1) row[x / 8] &= static_cast<unsigned char>(~(0x80 >> (x % 8)));
            }
        }
        for (int r = 0; r < size; ++r) png_write_row(png, row);
    }

    std::memset(row, 0xff, rowBytes);
    for (int y = 0; y < quiet * size; ++y) png_write_row(png, row);

    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::free(row);
    if (!closeFile()) {
        std::fprintf(stderr, "Failed to write PNG image.\n");
        return -1;
    }
    return 0;
}
