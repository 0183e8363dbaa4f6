// Sprites on the offscreen backend: where they land, how they turn, stack, blend and batch.
#include "render_support.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"

using namespace engine;
using render_test::colourNear;
using render_test::kRed;
using render_test::kGreen;
using render_test::kBlue;

namespace {

// Design points count y upwards while picture rows count downwards, so row 0 of an unturned,
// unflipped sprite shows at its highest y.
class SpriteRenderTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        // Comes first because the base creates the resource folder that writePicture saves into
        // and sets it as the search path.
        RenderTest::SetUp();
        writePicture("red.png", 20, 10, [](int, int) { return kRed; });
        writePicture("blue.png", 20, 10, [](int, int) { return kBlue; });
        // Left half red, right half green, top row white: shows mirroring and which way is up.
        writePicture("halves.png", 20, 10, [](int x, int y) {
            if (y == 0) return Color4B(255, 255, 255, 255);
            return x < 10 ? kRed : kGreen;
        });
    }
};

// The lower left corner lands at position minus anchor times size. For anchor (0.5, 0.5) at (100,
// 60) that is 100 - 10 = 90 and 60 - 5 = 55; for anchor (1, 1) at (150, 100) it is (130, 90).
TEST_F(SpriteRenderTest, PositionAndAnchorPlaceTheContent) {
    struct Case { Vec2 anchor; Vec2 position; int x0, y0; };
    const Case cases[] = {
        {Vec2(0, 0), Vec2(30, 40), 30, 40},
        {Vec2(0.5f, 0.5f), Vec2(100, 60), 90, 55},
        {Vec2(1, 1), Vec2(150, 100), 130, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor.x << "," << c.anchor.y);
        // Without this the sprite of the case before would add to the whole-screen count below.
        _scene->removeAllChildren();
        Sprite* sprite = Sprite::create("red.png");
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
        sprite->setAnchorPoint(c.anchor);
        sprite->setPosition(c.position);
        _scene->addChild(sprite);
        drawFrame();
        // The sprite sits on whole pixels at its natural size, so its edges do not blend and the
        // colour can be compared exactly: 20 x 10 = 200.
        EXPECT_EQ(count(c.x0, c.y0, c.x0 + 20, c.y0 + 10, [](const Color4B& p) { return p == kRed; }), 200);
        EXPECT_EQ(count(0, 0, kWidth, kHeight, [](const Color4B& p) { return p.r > 0; }), 200) << "nothing outside";
    }
}

TEST_F(SpriteRenderTest, RotationIsClockwiseAboutTheAnchor) {
    Sprite* sprite = Sprite::create("halves.png");
    // The anchor stays at its default, the middle, so the turned picture covers x 95 to 105 and y
    // 50 to 70. The white row, one pixel thick, is then the column x 104.
    sprite->setPosition(100, 60);
    sprite->setRotation(90);
    _scene->addChild(sprite);
    drawFrame();
    // Turned a quarter clockwise the 20 x 10 picture stands 10 wide and 20 high about (100, 60); its left
    // (red) half is now on top and its top row (white) on the right.
    EXPECT_TRUE(colourNear(at(97, 65), kRed));
    EXPECT_TRUE(colourNear(at(97, 55), kGreen));
    EXPECT_TRUE(render_test::RenderTest::isBlack(at(97, 72))) << "20 high, not more";
    EXPECT_TRUE(colourNear(at(104, 60), Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(render_test::RenderTest::isBlack(at(108, 60))) << "outside the turned picture";
    EXPECT_TRUE(render_test::RenderTest::isBlack(at(85, 60)));
}

TEST_F(SpriteRenderTest, FlipsMirrorThePicture) {
    Sprite* plain = Sprite::create("halves.png");
    plain->setAnchorPoint(Vec2(0, 0));
    plain->setPosition(10, 10);
    Sprite* flipped = Sprite::create("halves.png");
    flipped->setAnchorPoint(Vec2(0, 0));
    flipped->setPosition(50, 10);
    // The flips mirror the content within its own rectangle, so the sprite still covers x 50 to 70
    // and y 10 to 20. Design x 52 is 2 columns in and shows picture column 19 - 2 = 17, which is
    // green.
    flipped->setFlippedX(true);
    flipped->setFlippedY(true);
    _scene->addChild(plain);
    _scene->addChild(flipped);
    drawFrame();
    EXPECT_TRUE(colourNear(at(12, 14), kRed));
    EXPECT_TRUE(colourNear(at(27, 14), kGreen));
    EXPECT_TRUE(colourNear(at(15, 19), Color4B(255, 255, 255, 255))) << "top row on top";
    EXPECT_TRUE(colourNear(at(52, 14), kGreen));
    EXPECT_TRUE(colourNear(at(67, 14), kRed));
    EXPECT_TRUE(colourNear(at(55, 10), Color4B(255, 255, 255, 255))) << "top row at the bottom";
}

TEST_F(SpriteRenderTest, HigherZOrderDrawsOnTopWhateverTheInsertionOrder) {
    Sprite* top = Sprite::create("red.png");
    Sprite* bottom = Sprite::create("blue.png");
    top->setPosition(100, 60);
    bottom->setPosition(105, 60);
    // The sprites cover x 90 to 110 and 95 to 115, so x 100 lies in both and x 113 in the blue one
    // alone. Drawing in insertion order would put blue on top and fail.
    _scene->addChild(top, 2);
    _scene->addChild(bottom, 1);
    drawFrame();
    EXPECT_TRUE(colourNear(at(100, 60), kRed)) << "the overlap shows the higher z-order";
    EXPECT_TRUE(colourNear(at(113, 60), kBlue));
    // 0 is below the blue sprite's 1, so the next frame must show the new order although no child
    // was added or removed.
    top->setLocalZOrder(0);
    drawFrame();
    EXPECT_TRUE(colourNear(at(100, 60), kBlue));
}

TEST_F(SpriteRenderTest, OpacityAndColourBlendOverWhatIsBelow) {
    Sprite* below = Sprite::create("blue.png");
    below->setPosition(100, 60);
    Sprite* above = Sprite::create("red.png");
    above->setPosition(100, 60);
    // Opacity 128 keeps 255 x 128 / 255 = 128 of the red and lets 255 - 128 = 127 of the blue
    // through.
    above->setOpacity(128);
    _scene->addChild(below);
    _scene->addChild(above);
    Sprite* tinted = Sprite::create("halves.png");
    tinted->setAnchorPoint(Vec2(0, 0));
    tinted->setPosition(10, 10);
    tinted->setColor(Color3B(255, 0, 0));
    _scene->addChild(tinted);
    drawFrame();
    EXPECT_TRUE(colourNear(at(100, 60), Color4B(128, 0, 127, 255)));
    EXPECT_TRUE(colourNear(at(12, 14), kRed));
    EXPECT_TRUE(colourNear(at(27, 14), Color4B(0, 0, 0, 255))) << "green tinted red is black";

    // Opacity cascades from a parent that asks for it.
    _scene->removeAllChildren();
    Node* parent = Node::create();
    // The child's own opacity is left alone, so the red of 128 measured below comes from the
    // parent.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    Sprite* child = Sprite::create("red.png");
    child->setPosition(100, 60);
    parent->addChild(child);
    _scene->addChild(parent);
    drawFrame();
    EXPECT_TRUE(colourNear(at(100, 60), Color4B(128, 0, 0, 255)));
}

TEST_F(SpriteRenderTest, BlendFunctionsFollowTheFixedFunctionFactors) {
    // The result is source times its factor plus destination times its factor, clamped at 255. One
    // and One add (128, 0, 0) to (0, 0, 255); Zero and SrcColor multiply the blue below by the
    // source's blue, which is 0. colourNear compares red, green and blue, so the alpha values in
    // the table are not checked.
    struct Case { BlendFunc blend; Color4B expected; };
    // Red at half opacity over blue: premultiplied source (128, 0, 0, 128).
    const Case cases[] = {
        {BlendFunc::ALPHA_PREMULTIPLIED, Color4B(128, 0, 127, 255)},
        {BlendFunc{BlendFunc::One, BlendFunc::One}, Color4B(128, 0, 255, 255)},
        {BlendFunc::DISABLE, Color4B(255, 0, 0, 255)},  // overwrites: (128, 0, 0, 128) read back straight
        {BlendFunc{BlendFunc::Zero, BlendFunc::SrcColor}, Color4B(0, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        _scene->removeAllChildren();
        Sprite* below = Sprite::create("blue.png");
        below->setPosition(100, 60);
        Sprite* above = Sprite::create("red.png");
        above->setPosition(100, 60);
        above->setOpacity(128);
        above->setBlendFunc(c.blend);
        _scene->addChild(below);
        _scene->addChild(above);
        drawFrame();
        EXPECT_TRUE(colourNear(at(100, 60), c.expected)) << "blend " << int(c.blend.src) << "," << int(c.blend.dst);
    }
}

TEST_F(SpriteRenderTest, SharedQuadEdgesAreNotDrawnTwice) {
    // A turned, half-transparent sprite: a pixel on the diagonal drawn by both triangles would come out darker.
    writePicture("white.png", 60, 60, [](int, int) { return Color4B(255, 255, 255, 255); });
    Sprite* sprite = Sprite::create("white.png");
    sprite->setPosition(100, 60);
    sprite->setRotation(30);
    sprite->setOpacity(100);
    // With One and One over black a pixel drawn once holds 100 and one drawn twice 200, a wider
    // gap than blending by alpha would give.
    sprite->setBlendFunc(BlendFunc{BlendFunc::One, BlendFunc::One});
    _scene->addChild(sprite);
    drawFrame();
    EXPECT_EQ(count(0, 0, kWidth, kHeight, [](const Color4B& p) { return p.r > 101; }), 0);
    // The square covers about 60 x 60 = 3600 pixels at whatever angle. Asking for more than 3000
    // leaves room along the slanted edges and shows that the 0 above does not come from an empty
    // frame.
    EXPECT_GT(count(0, 0, kWidth, kHeight, [](const Color4B& p) { return p.r == 100; }), 3000);
}

TEST_F(SpriteRenderTest, ColourLayersDrawTheirVertexColour) {
    LayerColor* layer = LayerColor::create(Color4B(0, 255, 0, 255), 50.f, 40.f);
    layer->setPosition(20, 30);
    _scene->addChild(layer);
    drawFrame();
    // The layer's position is its lower left corner: x 20 to 70 and y 30 to 70 make 50 x 40 = 2000
    // pixels.
    EXPECT_EQ(count(20, 30, 70, 70, [](const Color4B& p) { return p == kGreen; }), 2000);
    EXPECT_TRUE(render_test::RenderTest::isBlack(at(71, 50)));
}

TEST_F(SpriteRenderTest, ConsecutiveSpritesOfOneTextureAreOneBatch) {
    for (int i = 0; i < 50; ++i) {
        Sprite* sprite = Sprite::create("red.png");
        sprite->setPosition(static_cast<float>(i * 3), 30);
        _scene->addChild(sprite);
    }
    drawFrame();
    EXPECT_EQ(Director::getInstance()->getDrawList().batches().size(), 1u);
    Sprite* other = Sprite::create("blue.png");
    _scene->addChild(other);
    Sprite* again = Sprite::create("red.png");
    _scene->addChild(again);
    drawFrame();
    // The last red sprite follows a blue one, so joining it to the first batch would change the
    // drawing order. The run red, blue, red therefore makes 3.
    EXPECT_EQ(Director::getInstance()->getDrawList().batches().size(), 3u);
}

TEST_F(SpriteRenderTest, TextureRectShowsPartOfThePicture) {
    Texture2D* texture = TextureCache::getInstance().addImage("halves.png");
    ASSERT_NE(texture, nullptr);
    // The rectangle is in picture pixels with y down: starting at (10, 1) it leaves out the red
    // half and the white top row, so 10 x 9 = 90 green pixels remain.
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(10, 1, 10, 9));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(10, 9));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(40, 40);
    _scene->addChild(sprite);
    drawFrame();
    EXPECT_EQ(count(40, 40, 50, 49, [](const Color4B& p) { return p == kGreen; }), 90);
    // An empty rectangle draws nothing (a countdown digit before its first value).
    sprite->setTextureRect(Rect(0, 0, 0, 0));
    drawFrame();
    EXPECT_EQ(count(0, 0, kWidth, kHeight, [](const Color4B& p) { return !render_test::RenderTest::isBlack(p); }), 0);
}

// Whether a picture is opaque is worked out while it loads, not left to the frame that first draws it: a
// pixel cleared behind the texture's back (without pixelsChanged) is not seen until the pixels are said to
// have changed.
TEST_F(SpriteRenderTest, ALoadedPictureKnowsWhetherItIsOpaqueBeforeItIsDrawn) {
    TextureCache::getInstance().removeTextureForKey("red.png");
    Texture2D* texture = TextureCache::getInstance().addImage("red.png");
    ASSERT_NE(texture, nullptr);
    // Taken before the cache lets go of the texture, so that the lines below still have a live
    // one.
    RefPtr<Texture2D> held(texture);
    TextureCache::getInstance().removeTexture(texture);  // the cleared pixel below stays out of other tests
    // Index 3 is the alpha of the first pixel; a single clear pixel is enough to make the picture
    // not opaque.
    texture->mutableImage().pixels()[3] = 0;
    EXPECT_TRUE(texture->isOpaque());
    texture->pixelsChanged();
    EXPECT_FALSE(texture->isOpaque());
}

TEST_F(SpriteRenderTest, RepeatingTextureTilesALargerRectangle) {
    // A 4 x 4 tile: left half red, right half blue.
    writePicture("tile.png", 4, 4, [](int x, int) { return x < 2 ? kRed : kBlue; });
    Sprite* map = Sprite::create("tile.png");
    ASSERT_NE(map, nullptr);
    Texture2D::TexParams params;
    // Linear filtering mixes neighbouring texels when a sample falls between them. Here one texel
    // maps to one pixel at a whole position, so the red and blue columns stay unmixed, also where
    // two tiles meet.
    params.linear = true;
    params.repeatS = true;
    params.repeatT = true;
    map->getTexture()->setTexParameters(params);
    // Larger than the 4 x 4 picture: repeating wraps the coordinates, so 40 x 20 shows 10 x 5
    // tiles.
    map->setTextureRect(Rect(0, 0, 40, 20));
    EXPECT_EQ(map->getContentSize(), Size(40, 20));
    map->setAnchorPoint(Vec2(0, 0));
    map->setPosition(10, 10);
    _scene->addChild(map);
    drawFrame();
    for (int x = 10; x < 50; ++x) {
        Color4B expected = ((x - 10) % 4) < 2 ? kRed : kBlue;
        EXPECT_TRUE(colourNear(at(x, 20), expected)) << "x " << x;
    }
    EXPECT_TRUE(render_test::RenderTest::isBlack(at(51, 20)));
}

TEST_F(SpriteRenderTest, BadPicturesGiveNoSprite) {
    writeFile("broken.png", "this is not a picture");
    EXPECT_EQ(Sprite::create("broken.png"), nullptr);
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nowhere.png"), nullptr);
    Texture2D* texture = Texture2D::create();
    const uint8_t garbage[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
    EXPECT_FALSE(texture->initWithData(garbage, sizeof garbage));
    // A failed load must leave no entry behind, or a later lookup of the name would return a
    // texture without a picture.
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey("broken.png"), nullptr);
}

}  // namespace
