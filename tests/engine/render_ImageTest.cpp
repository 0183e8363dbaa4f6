// Decoding pictures that arrive with resource updates: only PNG and JPEG, told by their signatures, and
// never more pixels than the budget, whatever a header asks for.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"

using engine::Image;
using testsupport::EngineTest;

namespace {

std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

std::string bigEndian32(uint32_t v) { return bytesOf({int(v >> 24), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)}); }

// A one-pixel BMP: a format the game never ships, which a guessing decoder reads happily.
std::string tinyBmp() {
    std::string bmp = "BM" + bytesOf({58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0});
    bmp += bytesOf({40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0});
    bmp += bytesOf({0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    bmp += bytesOf({0, 0, 255, 0});  // one red pixel, padded to four bytes
    return bmp;
}

// Just a PNG signature and header chunk declaring w x h.
std::string pngHeader(uint32_t w, uint32_t h) {
    return bytesOf({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}) + "IHDR" + bigEndian32(w) + bigEndian32(h) +
           bytesOf({8, 6, 0, 0, 0, 0, 0, 0, 0});
}

// A JPEG start, an application segment, then a start-of-frame segment declaring w x h.
std::string jpegHeader(uint16_t w, uint16_t h) {
    return bytesOf({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F', 0xFF, 0xC0, 0, 11, 8, h >> 8, h & 0xFF, w >> 8, w & 0xFF, 1, 1,
                    0x11, 0});
}

bool decode(const std::string& bytes, Image& image) {
    return image.initWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "map_01.png");
}

std::string pngFile(const std::string& path, int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    EXPECT_TRUE(Image::saveStraightRGBAToPNG(path, rgba.data(), w, h));
    bool ok = false;
    std::vector<uint8_t> data = engine::FileUtils::getInstance()->getDataFromFile(path, &ok);
    return std::string(data.begin(), data.end());
}

}  // namespace

TEST_F(EngineTest, PicturesOfOtherFormatsAreRefusedByTheirSignature) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a BMP named .png", tinyBmp()},
        {"a portable pixmap", "P6\n1 1\n255\n" + bytesOf({255, 0, 0})},
        {"a GIF header", "GIF89a" + bytesOf({1, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B})},
        {"text", "this is not a picture"},
        {"a PNG signature cut short", pngHeader(1, 1).substr(0, 12)},
        {"a JPEG without a frame header", bytesOf({0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness->clearLog();
        Image image;
        EXPECT_FALSE(decode(c.bytes, image));
        EXPECT_TRUE(image.empty());
        EXPECT_EQ(harness->logCount("map_01.png"), 1u) << "the log names the file";
    }
}

TEST_F(EngineTest, PicturesAboveThePixelBudgetAreRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"PNG header asking for 2^31 x 2^31", pngHeader(0x7FFFFFFF, 0x7FFFFFFF)},
        {"PNG header asking for 20000 x 20000", pngHeader(20000, 20000)},
        {"JPEG header asking for 65535 x 65535", jpegHeader(65535, 65535)},
        {"PNG header with no pixels", pngHeader(0, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness->clearLog();
        Image image;
        EXPECT_FALSE(decode(c.bytes, image));
        EXPECT_EQ(harness->logCount("pixels"), 1u);
    }
}

TEST_F(EngineTest, ValidPicturesBeyondTheBudgetAreRefusedAndThoseWithinItLoad) {
    const std::string dir = harness->writablePath();
    Image image;
    // Cheap to make, and a real PNG: one row longer than any side may be.
    EXPECT_FALSE(decode(pngFile(dir + "wide.png", Image::kMaxSide + 1, 1), image));
    EXPECT_TRUE(harness->logContains("more than"));
    // One row more than the budget's square.
    EXPECT_FALSE(decode(pngFile(dir + "big.png", 4096, 4097), image));

    ASSERT_TRUE(decode(pngFile(dir + "small.png", 3, 2), image));
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.height(), 2);
    bool ok = false;
    std::vector<uint8_t> jpeg =
        engine::FileUtils::getInstance()->getDataFromFile(testsupport::EngineHarness::resourcesPath() + "/rule/rule1.jpg", &ok);
    ASSERT_TRUE(ok);
    Image photo;
    ASSERT_TRUE(photo.initWithBytes(jpeg.data(), jpeg.size(), "rule1.jpg"));
    EXPECT_FALSE(photo.empty());
}
