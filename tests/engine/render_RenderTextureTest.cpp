// Render targets, and the avatar mask built on them: a frame copied with (one, zero), then the picture
// with (destination alpha, zero), shown through a vertically flipped sprite.
#include "render_support.h"

#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"

using namespace engine;
using render_test::colourNear;
using render_test::kRed;
using render_test::kGreen;
using render_test::kBlue;

namespace {

class RenderTextureTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Director::getInstance()->setClearColor(Color4B(0, 0, 255, 255));
    }

    // The mask as the avatar code builds it; returns a sprite showing the result upright.
    Sprite* masked(const std::string& framePicture, const std::string& picture) {
        Sprite* frame = Sprite::create(framePicture);
        Sprite* photo = Sprite::create(picture);
        EXPECT_TRUE(frame && photo);
        if (!frame || !photo) return nullptr;
        Size size = frame->getContentSize();
        RenderTexture* target = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
        frame->setPosition(size.width / 2, size.height / 2);
        photo->setAnchorPoint(Vec2(0.5f, 0.5f));
        photo->setPosition(size.width / 2, size.height / 2);
        photo->setScale(size.width / photo->getContentSize().width);
        frame->setBlendFunc(BlendFunc{BlendFunc::One, BlendFunc::Zero});
        photo->setBlendFunc(BlendFunc{BlendFunc::DstAlpha, BlendFunc::Zero});
        target->begin();
        target->drawNode(frame);
        target->drawNode(photo);
        target->end();
        Sprite* result = Sprite::createWithTexture(target->getTexture());
        result->setFlippedY(true);
        return result;
    }
};

TEST_F(RenderTextureTest, MaskIsTransparentWhereTheFrameIsAndShowsThePictureWhereItIsOpaque) {
    // Frame 20 x 20: opaque in its upper half only. Picture 40 x 40: red above, green below.
    writePicture("head.png", 20, 20, [](int, int y) { return y < 10 ? Color4B(255, 255, 255, 255) : Color4B(0, 0, 0, 0); });
    writePicture("photo.png", 40, 40, [](int, int y) { return y < 20 ? kRed : kGreen; });
    Sprite* result = masked("head.png", "photo.png");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getContentSize(), Size(20, 20)) << "the frame's size whatever the picture's";
    result->setAnchorPoint(Vec2(0, 0));
    result->setPosition(50, 50);
    _scene->addChild(result);
    drawFrame();
    EXPECT_EQ(count(50, 60, 70, 70, [](const Color4B& p) { return p == kRed; }), 200) << "upper half: the picture, upright";
    EXPECT_EQ(count(50, 50, 70, 60, [](const Color4B& p) { return p == kBlue; }), 200) << "lower half: see-through";

    // The target's own texture holds its rows bottom first.
    const Image& stored = result->getTexture()->image();
    EXPECT_EQ(stored.pixels()[3], 0) << "row 0 is the bottom, transparent";
    EXPECT_EQ(stored.pixels()[(19 * 20) * 4 + 3], 255) << "the last row is the top, opaque";
}

TEST_F(RenderTextureTest, PictureOfAnyShapeIsScaledToTheFrameWidth) {
    writePicture("head.png", 20, 20, [](int, int) { return Color4B(255, 255, 255, 255); });
    // A wide picture: scaled to 20 wide it is 10 high, centred: the frame shows above and below it.
    writePicture("wide.png", 40, 20, [](int, int) { return kRed; });
    Sprite* result = masked("head.png", "wide.png");
    ASSERT_NE(result, nullptr);
    result->setAnchorPoint(Vec2(0, 0));
    result->setPosition(50, 50);
    _scene->addChild(result);
    drawFrame();
    EXPECT_EQ(count(50, 55, 70, 65, [](const Color4B& p) { return p == kRed; }), 200);
    EXPECT_EQ(count(50, 50, 70, 55, [](const Color4B& p) { return p == Color4B(255, 255, 255, 255); }), 100);
}

TEST_F(RenderTextureTest, BeginKeepsAndBeginWithClearFills) {
    writePicture("dot.png", 4, 4, [](int, int) { return kRed; });
    RenderTexture* target = RenderTexture::create(16, 16);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(RenderTexture::create(0, 16), nullptr);
    Sprite* dot = Sprite::create("dot.png");
    dot->setPosition(2, 2);
    target->beginWithClear(0, 1, 0, 1);
    target->drawNode(dot);
    target->end();
    dot->setPosition(14, 14);
    target->begin();
    target->drawNode(dot);
    target->end();
    // Shown through its own (flipped) sprite, as a node of the scene.
    target->setPosition(100, 60);
    _scene->addChild(target);
    drawFrame();
    EXPECT_EQ(at(101, 61), kRed) << "first drawing kept";
    EXPECT_EQ(at(114, 74), kRed) << "second drawing";
    EXPECT_EQ(at(108, 68), kGreen) << "the clear colour";
}

}  // namespace
