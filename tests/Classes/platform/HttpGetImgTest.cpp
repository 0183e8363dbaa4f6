// Cutting a picture to the round frame: the result has the frame's size whatever the picture's, shows the
// picture where the frame is opaque and nothing where it is transparent, and keeps the picture's own scale
// when asked to (the frame then shows where the picture does not reach).
#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "platform/HttpGetImg.h"

namespace {

// A sprite of one opaque colour.
engine::Sprite* solid(int width, int height) {
    engine::Image image(width, height);
    std::vector<uint8_t>& pixels = image.pixels();
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 255;  // red, premultiplied by a full alpha
        pixels[i + 3] = 255;
    }
    auto* texture = engine::Texture2D::create(image);
    return engine::Sprite::createWithTexture(texture);
}

struct Pixel {
    uint8_t r, a;
};
Pixel at(engine::Sprite* sprite, int x, int y) {
    const engine::Image& image = sprite->getTexture()->image();
    const size_t i = (static_cast<size_t>(y) * image.width() + x) * 4;
    return {image.pixels()[i], image.pixels()[i + 3]};
}

class HttpGetImgTest : public testsupport::EngineTest {};

TEST_F(HttpGetImgTest, APictureOfAnySizeIsCutToTheFrame) {
    engine::Texture2D* frame = engine::TextureCache::getInstance().addImage(HttpGetImg::kMaskImage);
    ASSERT_NE(frame, nullptr);
    const int w = frame->getPixelsWide(), h = frame->getPixelsHigh();
    for (auto [pw, ph] : {std::pair{400, 200}, std::pair{30, 60}, std::pair{90, 90}}) {
        SCOPED_TRACE(std::to_string(pw) + "x" + std::to_string(ph));
        engine::Sprite* cut = HttpGetImg::maskedSprite(solid(pw, ph));
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(cut->getContentSize(), engine::Size(static_cast<float>(w), static_cast<float>(h)));
        EXPECT_TRUE(cut->isFlippedY()) << "the target's rows are bottom first";
        // The middle of the frame is opaque: the picture shows; its corner is not: nothing shows.
        EXPECT_EQ(at(cut, w / 2, h / 2).a, 255);
        EXPECT_EQ(at(cut, w / 2, h / 2).r, 255);
        EXPECT_EQ(at(cut, 0, 0).a, 0);
        EXPECT_EQ(at(cut, w - 1, h - 1).a, 0);
    }
}

TEST_F(HttpGetImgTest, WithoutFittingThePictureKeepsItsScale) {
    engine::Texture2D* frame = engine::TextureCache::getInstance().addImage(HttpGetImg::kMaskImage);
    const int w = frame->getPixelsWide(), h = frame->getPixelsHigh();
    engine::Sprite* small = solid(10, 10);
    engine::Sprite* cut = HttpGetImg::maskedSprite(small, false);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(at(cut, w / 2, h / 2).a, 255) << "the picture in the middle";
    // Beyond the small picture the frame itself stays, as drawn first.
    EXPECT_EQ(at(cut, w / 2 + 20, h / 2).a, 255);
    EXPECT_NE(at(cut, w / 2 + 20, h / 2).r, 255) << "not the picture's red";
    EXPECT_EQ(HttpGetImg::maskedSprite(nullptr), nullptr);
}

}  // namespace
