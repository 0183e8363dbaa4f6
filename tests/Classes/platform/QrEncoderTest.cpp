// The QR picture writer against two readers that share nothing with it: libpng reads the file back (size,
// bit depth, resolution, the modules pixel by pixel, the quiet zone) and the stock zbarimg decoder reads
// the code. Failures leave a line on standard error and no picture.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/QrEncoder.h"

namespace {

struct SymbolFree {
    void operator()(QRcode* symbol) const { QRcode_free(symbol); }
};

// A greyscale picture as libpng hands it over: one byte per pixel (0 black, 255 white).
struct ReadPng {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_uint_32 resX = 0, resY = 0;
    int resUnit = -1;
    std::vector<std::vector<uint8_t>> rows;
    bool white(int x, int y) const { return rows[static_cast<size_t>(y)][static_cast<size_t>(x)] != 0; }
};

ReadPng readPng(const std::string& path) {
    ReadPng out;
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(fp);
        out.ok = false;
        return out;
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colorType, &out.interlace, nullptr, nullptr);
    png_get_pHYs(png, info, &out.resX, &out.resY, &out.resUnit);
    // Unpacked to a byte per pixel, 1-bit values scaled to 0 / 255.
    if (out.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_read_update_info(png, info);
    out.rows.assign(out.height, std::vector<uint8_t>(png_get_rowbytes(png, info)));
    for (auto& row : out.rows) png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(fp);
    out.ok = true;
    return out;
}

std::string runCapture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool haveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The add-friend payload of an id as the friends screen writes it.
const char* const kPayload = "vellsnake:\\addfriend?fid=1513917880&";
// A shorter one, 29 bytes: it needs a version 2 symbol, 25 modules wide.
const char* const kShortPayload = "vellsnake:\\addfriend?fid=123&";

class QrEncoderTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"qr-encoder"};
};

TEST_F(QrEncoderTest, TheMarginIsSetByTheMainEntryOnly) {
    QrEncoder encoder;
    EXPECT_EQ(encoder.getMargin(), -1);
    ASSERT_EQ(encoder.PaxQrencMain(kPayload, dir.file("a.png").c_str()), 0);
    EXPECT_EQ(encoder.getMargin(), QrEncoder::kMargin);
}

TEST_F(QrEncoderTest, ATwentyFiveModuleSymbolIsA232PixelSquareWithSixteenWhitePixelsOnEverySide) {
    QrEncoder encoder;
    std::unique_ptr<QRcode, SymbolFree> symbol(
        encoder.encode(reinterpret_cast<const unsigned char*>(kShortPayload), static_cast<int>(std::strlen(kShortPayload))));
    ASSERT_NE(symbol, nullptr);
    ASSERT_EQ(symbol->width, 25) << "the payload was chosen to need a version 2 symbol";

    const std::string path = dir.file("code.png");
    ASSERT_EQ(encoder.PaxQrencMain(kShortPayload, path.c_str()), 0);
    const ReadPng png = readPng(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 232u);
    EXPECT_EQ(png.height, 232u);
    EXPECT_EQ(png.bitDepth, 1);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
    // 72 dpi in pixels per metre, truncated.
    EXPECT_EQ(png.resX, 2834u);
    EXPECT_EQ(png.resY, 2834u);
    EXPECT_EQ(png.resUnit, PNG_RESOLUTION_METER);

    const int quiet = 16;
    const int side = static_cast<int>(png.width);
    for (int i = 0; i < side; ++i) {
        for (int d = 0; d < quiet; ++d) {
            ASSERT_TRUE(png.white(i, d)) << "top, x " << i;
            ASSERT_TRUE(png.white(i, side - 1 - d)) << "bottom, x " << i;
            ASSERT_TRUE(png.white(d, i)) << "left, y " << i;
            ASSERT_TRUE(png.white(side - 1 - d, i)) << "right, y " << i;
        }
    }
    // The finder pattern's corner modules are dark: the quiet zone ends exactly at 16.
    EXPECT_FALSE(png.white(quiet, quiet));
    EXPECT_FALSE(png.white(side - 1 - quiet, quiet));
    // Every pixel of the symbol area is its module's colour.
    for (int y = 0; y < 25 * 8; ++y) {
        for (int x = 0; x < 25 * 8; ++x) {
            const bool dark = symbol->data[(y / 8) * 25 + x / 8] & 1;
            ASSERT_EQ(png.white(quiet + x, quiet + y), !dark) << "pixel " << x << "," << y;
        }
    }
}

TEST_F(QrEncoderTest, ZbarimgReadsThePayloadBack) {
    if (!haveProgram("zbarimg")) GTEST_SKIP() << "zbarimg (package zbar-tools) is not installed";
    struct Case {
        const char* text;
    };
    const Case cases[] = {{kPayload}, {kShortPayload}, {"vellsnake:\\addfriend?fid=-7&"}, {"Mixed Case and digits 0123456789"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = dir.file("peer" + std::to_string(n++) + ".png");
        QrEncoder encoder;
        ASSERT_EQ(encoder.PaxQrencMain(c.text, path.c_str()), 0);
        EXPECT_EQ(runCapture("zbarimg --raw -q '" + path + "' 2>/dev/null"), std::string(c.text) + "\n");
    }
}

TEST_F(QrEncoderTest, AnExistingFileIsOverwritten) {
    const std::string path = dir.file("old.png");
    {
        FILE* fp = std::fopen(path.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        std::fputs("not a picture, and longer than nothing", fp);
        std::fclose(fp);
    }
    QrEncoder encoder;
    ASSERT_EQ(encoder.PaxQrencMain(kPayload, path.c_str()), 0);
    EXPECT_TRUE(readPng(path).ok);
}

TEST_F(QrEncoderTest, FailuresWriteOneLineAndNoPicture) {
    // Longer than the largest symbol holds.
    const std::string tooLong(8000, 'x');
    struct Case {
        const char* name;
        std::string text;
        std::string path;
        std::string line;  // how the line on standard error starts
    };
    const Case cases[] = {
        {"text too long", tooLong, dir.file("long.png"), "Failed to encode the input data: "},
        {"no such directory", kPayload, dir.file("missing/code.png"), "Failed to create file: " + dir.file("missing/code.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QrEncoder encoder;
        testing::internal::CaptureStderr();
        const int result = encoder.PaxQrencMain(c.text.c_str(), c.path.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, -1);
        EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(std::filesystem::exists(c.path));
    }
}

}  // namespace
