// Turns a text into a black-and-white PNG picture of its QR symbol: libqrencode finds the symbol, libpng
// writes it one bit per pixel. Failures write one line to standard error and leave no file, or an
// incomplete one, at the path.
#pragma once

#include <qrencode.h>

class QrEncoder {
public:
    static constexpr int kModuleSize = 8;
    static constexpr int kMargin = 2;
    static constexpr int kDpi = 72;
    // PNG stores resolution per metre.
    static constexpr double kInchesPerMetre = 39.37007874015748;

    QrEncoder();

    // Encodes the whole zero-terminated text into a PNG at `path` ("-": standard output), overwriting it,
    // with a quiet zone of kMargin modules. 0 on success, -1 on failure.
    int PaxQrencMain(const char* text, const char* path);
    // Encode and write with the current options.
    int qrencode(const unsigned char* data, int length, const char* path);
    // The symbol, or null on failure (errno tells why); the caller frees it with QRcode_free.
    QRcode* encode(const unsigned char* data, int length);
    int writePNG(const QRcode* symbol, const char* path);

    int getMargin() const { return margin; }

private:
    bool casesensitive;  // lower-case letters are encoded in 8-bit mode, not upper-cased
    bool eightbit;       // false: the string encoder chooses the mode per segment
    int version;         // 0: the smallest version that fits
    int size;            // pixels per module
    int margin;          // quiet zone in modules; -1 until PaxQrencMain sets it
    int dpi;
    bool micro;
    QRecLevel level;
    QRencodeMode hint;
};
