// System-font labels: ink for Latin and Chinese text, per-character fallback, line breaking without
// spaces, alignment, outline, and rebuilding only on change.
#include "render_support.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Ref.h"
#include "engine/render/FontCache.h"
#include "engine/render/FontResolver.h"
#include "engine/render/Label.h"
#include "engine/render/TextRenderer.h"

using namespace engine;

namespace {

// Checks text from character decoding to finished pixels. Some tests put a label in the scene,
// draw a frame and count pixels that pass a colour test inside chosen rectangles. Others skip the
// screen and compare picture bytes, either with a reference drawn from the cached glyphs or with a
// second label built afresh. FontCache, FontResolver and the autorelease pool are shared by the
// whole process, so tests that count glyphs or depend on who holds a picture clear them first.
class LabelTest : public render_test::RenderTest {
protected:
    // Bright in all three channels, so white text over the dark background counts once a pixel is
    // more than about half covered, and a red outline does not count.
    static bool ink(const Color4B& c) { return c.r > 128 && c.g > 128 && c.b > 128; }
};

TEST_F(LabelTest, LatinAndChineseTextsHaveInkInsideTheirBox) {
    struct Case { const char* text; };
    const Case cases[] = {{"Hello"}, {"还剩3天"}, {"小时分钟秒"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The label of the previous case has to go, or its ink would be counted with this one's.
        _scene->removeAllChildren();
        Label* label = Label::createWithSystemFont(c.text, "Arial", 26);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.text);
        Size size = label->getContentSize();
        EXPECT_GT(size.width, 26.f);
        EXPECT_GT(size.height, 20.f);
        // With the anchor at (0, 0) the position is the box's corner, so the box runs from (10,
        // 20) by exactly the content size and can be handed to count().
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(10, 20);
        _scene->addChild(label);
        drawFrame();
        int inside = count(10, 20, 10 + static_cast<int>(size.width), 20 + static_cast<int>(size.height), ink);
        EXPECT_GT(inside, 40) << "the text is drawn";
        // The whole screen holds as much ink as the box alone, so no glyph sticks out of the size
        // the label reports.
        EXPECT_EQ(count(0, 0, kWidth, kHeight, ink), inside) << "and nothing outside its box";
    }
}

// Asks for the font character by character, as \"Arial\" may lack the Chinese ones. Each answer
// must name a font file whose glyph has a real advance and enough dark pixels.
TEST_F(LabelTest, EveryChineseCharacterComesFromAFontThatHasIt) {
    FontResolver& resolver = FontResolver::getInstance();
    FontFile latin = resolver.fontFor("Arial", 'A');
    ASSERT_FALSE(latin.path.empty());
    for (uint32_t cp : TextRenderer::decodeUTF8("还剩天小时分钟秒")) {
        FontFile font = resolver.fontFor("Arial", cp);
        ASSERT_FALSE(font.path.empty());
        const Glyph* glyph = FontCache::getInstance().glyph(font, 26, cp);
        ASSERT_NE(glyph, nullptr);
        EXPECT_GT(glyph->advance, 10.f) << "U+" << std::hex << cp;
        int covered = 0;
        // Counts the glyph's pixels that are more than half covered; each comparison adds 0 or 1.
        for (uint8_t v : glyph->coverage) covered += v > 128;
        EXPECT_GT(covered, 20) << "U+" << std::hex << cp << " is a real glyph, not an empty box";
    }
}

TEST_F(LabelTest, FixedWidthBreaksTextWithoutSpaces) {
    Label* one = Label::createWithSystemFont("还剩天小时分钟秒", "Arial", 20);
    float oneLine = one->getContentSize().height;
    // A height of 0 leaves the box free to grow downwards, while the width is fixed at 70.
    Label* boxed = Label::createWithSystemFont("还剩天小时分钟秒", "Arial", 20, Size(70, 0));
    EXPECT_EQ(boxed->getContentSize().width, 70.f);
    // Characters about 20 wide fit three to a line of 70, so eight of them break as 3 + 3 + 2. The
    // factor 2.5 sits between two lines and three and leaves room for line spacing.
    EXPECT_GE(boxed->getContentSize().height, oneLine * 2.5f) << "eight wide characters need three lines of 70";
    boxed->setAnchorPoint(Vec2(0, 0));
    boxed->setPosition(20, 10);
    _scene->addChild(boxed);
    drawFrame();
    // The box starts at x = 20 and is 70 wide, so any ink from x = 90 on would be a line that ran
    // over.
    EXPECT_EQ(count(90, 0, kWidth, kHeight, ink), 0) << "no line runs past the width";

    // Latin text breaks at its spaces, so no word is cut.
    Label* words = Label::createWithSystemFont("aaaa bbbb cccc", "Arial", 20, Size(80, 0));
    Label* word = Label::createWithSystemFont("aaaa", "Arial", 20);
    // Three words in a width of 80 must take a line each. The single word gives the height of one
    // line to compare with.
    EXPECT_GT(words->getContentSize().height, word->getContentSize().height * 2.5f);

    // A fixed height cuts the text to what fits.
    Label* cut = Label::createWithSystemFont("还剩天小时分钟秒", "Arial", 20, Size(70, oneLine));
    EXPECT_EQ(cut->getContentSize().height, oneLine);
}

TEST_F(LabelTest, AlignmentPlacesLinesInTheBox) {
    // The two flags say whether ink is expected in the strip at the left and at the right end of
    // the box.
    struct Case { TextHAlignment h; int expectLeft, expectRight; };
    const Case cases[] = {{TextHAlignment::LEFT, 1, 0}, {TextHAlignment::RIGHT, 0, 1}, {TextHAlignment::CENTER, 0, 0}};
    for (const Case& c : cases) {
        _scene->removeAllChildren();
        Label* label = Label::createWithSystemFont("ab", "Arial", 20, Size(180, 40), c.h, TextVAlignment::CENTER);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(10, 40);
        _scene->addChild(label);
        drawFrame();
        // The box covers x from 10 to 190. The strips are its first 40 columns, 40 around its
        // centre and its last 40, with gaps between them, so a short text like \"ab\" shows up in
        // the strip of its alignment.
        int left = count(10, 40, 50, 80, ink), middle = count(80, 40, 120, 80, ink), right = count(150, 40, 190, 80, ink);
        EXPECT_EQ(left > 0, c.expectLeft == 1) << int(c.h);
        EXPECT_EQ(right > 0, c.expectRight == 1) << int(c.h);
        // Centred text must leave both end strips empty, which the flags check, and still be there
        // in the middle.
        if (c.h == TextHAlignment::CENTER) {
            EXPECT_GT(middle, 0);
        }
        // Centred vertically: ink in neither the top nor bottom 8 rows.
        EXPECT_EQ(count(10, 40, 190, 46, ink) + count(10, 74, 190, 80, ink), 0);
    }
}

TEST_F(LabelTest, OutlineGrowsTheLabelAndDrawsItsColour) {
    Label* plain = Label::createWithSystemFont("Hi", "Arial", 30);
    Label* outlined = Label::createWithSystemFont("Hi", "Arial", 30);
    outlined->setTextColor(Color4B(255, 255, 255, 255));
    outlined->enableOutline(Color4B(255, 0, 0, 255), 2);
    // An outline of 2 adds 2 on either side, so width and height both grow by 4.
    EXPECT_EQ(outlined->getContentSize().width, plain->getContentSize().width + 4);
    EXPECT_EQ(outlined->getContentSize().height, plain->getContentSize().height + 4);
    outlined->setAnchorPoint(Vec2(0, 0));
    outlined->setPosition(20, 20);
    _scene->addChild(outlined);
    drawFrame();
    // The two colour tests can't match the same pixel: the rim needs green below 60, the fill
    // needs it above 128. Finding both shows that the fill is drawn over the outline without
    // hiding it.
    EXPECT_GT(count(0, 0, kWidth, kHeight, [](const Color4B& c) { return c.r > 200 && c.g < 60; }), 30) << "red rim";
    EXPECT_GT(count(0, 0, kWidth, kHeight, ink), 30) << "white fill";
}

TEST_F(LabelTest, PictureIsRebuiltOnlyWhenTextOrStyleChanges) {
    Label* label = Label::createWithSystemFont("100", "Arial", 24);
    unsigned built = label->getRenderCount();
    Texture2D* picture = label->getTexture();
    // Setting the values a label already has must not count as a change, neither for the text nor
    // for its size or colour.
    label->setString("100");
    label->setSystemFontSize(24);
    label->setTextColor(label->getTextColor());
    _scene->addChild(label);
    drawFrame();
    drawFrame();
    EXPECT_EQ(label->getRenderCount(), built);
    EXPECT_EQ(label->getTexture(), picture);
    label->setString("101");
    EXPECT_EQ(label->getRenderCount(), built + 1);
    // An empty text gives up the picture and has no size. The frame drawn afterwards checks that a
    // label without a texture can stay in the scene.
    label->setString("");
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_EQ(label->getContentSize(), Size());
    drawFrame();
    EXPECT_EQ(count(0, 0, kWidth, kHeight, ink), 0);
}

// One character, left and top aligned, is drawn where its glyphs say: its outline, then its fill, each laid
// "over" what is there in premultiplied alpha. Glyphs reaching past the picture's edges are cut there. The
// colours take each way a pixel can go: onto a clear pixel, fully covered in an opaque colour, and blended.
TEST_F(LabelTest, TextPixelsAreTheGlyphsLaidOverInPremultipliedAlpha) {
    struct Case {
        const char* text;
        Color4B fill, outline;
        int outlineSize;
        Size box;  // a fixed box smaller than the glyph cuts it
    };
    const Case cases[] = {
        {"W", Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 255), 0, Size()},
        {"W", Color4B(250, 240, 10, 255), Color4B(200, 0, 30, 255), 2, Size()},
        {"g", Color4B(90, 200, 255, 128), Color4B(255, 60, 0, 200), 3, Size()},
        {"j", Color4B(255, 255, 255, 77), Color4B(10, 20, 30, 255), 1, Size()},
        {"W", Color4B(255, 255, 255, 200), Color4B(0, 90, 0, 255), 2, Size(14, 20)},
    };
    // A plain reference for the blending, written pixel by pixel. It lays one glyph in colour c
    // over the picture, with the glyph's top-left at (left, top).
    auto over = [](Image& out, const Glyph& g, int left, int top, const Color4B& c) {
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) {
                int tx = left + x, ty = top + y;
                // Skips pixels beyond the picture, which is how a glyph larger than a fixed box
                // such as 14 x 20 gets cut.
                if (tx < 0 || ty < 0 || tx >= out.width() || ty >= out.height()) continue;
                uint32_t cov = g.coverage[static_cast<size_t>(y * g.width + x)];
                // Adding 127 before dividing by 255 rounds to the nearest value. Coverage 128 with
                // colour alpha 200 gives (25600 + 127) / 255 = 100.
                uint32_t a = (cov * c.a + 127) / 255;
                // The colour is multiplied by the final alpha. The third case's fill (90, 200,
                // 255, 128) at full coverage becomes (45, 100, 128, 128).
                uint32_t src[4] = {(c.r * a + 127) / 255, (c.g * a + 127) / 255, (c.b * a + 127) / 255, a};
                uint8_t* d = out.pixels().data() + (static_cast<size_t>(ty) * out.width() + tx) * 4;
                // What is there keeps the share that the new alpha leaves. That fill over a full
                // outline pixel with red 200 gives 45 + (200 * 127 + 127) / 255 = 145. Alpha, at i
                // = 3, follows the same rule.
                for (int i = 0; i < 4; ++i)
                    d[i] = static_cast<uint8_t>(std::min<uint32_t>(255, src[i] + (d[i] * (255 - a) + 127) / 255));
            }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextStyle style;
        style.fontName = "Arial";
        style.fontSize = 40;
        style.textColor = c.fill;
        style.outlineColor = c.outline;
        style.outlineSize = c.outlineSize;
        style.dimensions = c.box;
        Image drawn;
        TextRenderer::render(c.text, style, drawn);
        ASSERT_FALSE(drawn.empty());

        const uint32_t cp = static_cast<uint32_t>(c.text[0]);
        const FontFile& font = FontResolver::getInstance().fontFor(style.fontName, cp);
        FontMetrics metrics;
        // The ascender comes from the style's primary font, even where the character itself is
        // drawn from another one, so that a line has one baseline.
        ASSERT_TRUE(FontCache::getInstance().metrics(FontResolver::getInstance().primaryFont(style.fontName), 40, metrics));
        // This pointer is used again after the outlined glyph has been fetched, so the test relies
        // on glyph() leaving earlier glyphs in place.
        const Glyph* fill = FontCache::getInstance().glyph(font, 40, cp);
        ASSERT_NE(fill, nullptr);
        Image expected;
        expected.reset(drawn.width(), drawn.height());
        // The outline needs its own width to the left of the first character, so the pen starts
        // that far in.
        const int pen = c.outlineSize;
        // The sum is rounded once, not its parts: an outline of 2 and an ascender of 36.2 put the
        // baseline at row 38.
        const int baseline = static_cast<int>(std::lround(static_cast<float>(c.outlineSize) + metrics.ascender));
        if (c.outlineSize > 0) {
            const Glyph* rim = FontCache::getInstance().glyph(font, 40, cp, c.outlineSize);
            ASSERT_NE(rim, nullptr);
            over(expected, *rim, pen + rim->left, baseline - rim->top, c.outline);
        }
        // The fill goes on after the rim, since blending depends on the order. A glyph's top is
        // measured upwards from the baseline, hence the subtraction.
        over(expected, *fill, pen + fill->left, baseline - fill->top, c.fill);
        // Compared byte for byte with no tolerance, so a different rounding anywhere in the
        // renderer fails here.
        EXPECT_TRUE(expected.pixels() == drawn.pixels());
    }
}

// Glyphs rendered ahead (a match's texts before its frames) are the ones a label would have rendered
// itself: the same pictures, and drawing the label then renders no glyph of its own.
TEST_F(LabelTest, GlyphsPreparedAheadDrawTheSamePicturesAndLeaveNoneToRender) {
    struct Case {
        const char* text;
        float fontSize;  // fractions round as a label's size does
        int outline;
    };
    const Case cases[] = {
        {"Score 1234", 18.f, 0},
        {"Peppermint", 26.4f, 2},
        {"还剩3天 ok", 20.f, 1},  // fallback fonts for the Chinese characters
        {"two\nlines", 24.f, 0},
    };
    FontCache& cache = FontCache::getInstance();
    auto makeLabel = [](const Case& c) {
        Label* label = Label::createWithSystemFont(c.text, "Arial", c.fontSize);
        if (label && c.outline > 0) label->enableOutline(Color4B(0, 0, 255, 255), c.outline);
        return label;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from an empty cache, so the cold label has to render its own glyphs and gives the
        // picture to compare with.
        cache.clear();
        Label* cold = makeLabel(c);
        ASSERT_NE(cold, nullptr);
        ASSERT_NE(cold->getTexture(), nullptr);

        // Emptied again, or the cold label's glyphs would still be there and hide any that
        // prepareGlyphs() missed.
        cache.clear();
        TextStyle style;
        style.fontName = "Arial";
        style.fontSize = c.fontSize;
        // The style carries the outline's size but no colours: glyphs hold coverage alone, so one
        // prepared glyph serves any colour.
        style.outlineSize = c.outline;
        TextRenderer::prepareGlyphs(c.text, style);
        const size_t prepared = cache.glyphCount();
        EXPECT_GT(prepared, 0u);
        Label* warm = makeLabel(c);
        ASSERT_NE(warm, nullptr);
        ASSERT_NE(warm->getTexture(), nullptr);
        // A glyph missing from the prepared set, or prepared at another size or outline, would be
        // added now and raise the count.
        EXPECT_EQ(cache.glyphCount(), prepared) << "the label met no glyph it had to render";

        EXPECT_EQ(warm->getContentSize(), cold->getContentSize());
        EXPECT_EQ(warm->getTexture()->getPixelsWide(), cold->getTexture()->getPixelsWide());
        EXPECT_EQ(warm->getTexture()->getPixelsHigh(), cold->getTexture()->getPixelsHigh());
        EXPECT_TRUE(warm->getTexture()->image().pixels() == cold->getTexture()->image().pixels());
        EXPECT_EQ(TextRenderer::measure(c.text, style), cold->getContentSize()) << "measured as drawn";
    }
}

// A label made ready for the texts it will show (a row of the board: names, numbers) shows each of them
// in the storage it has, drawn as a new label draws it; past that room it still draws right.
TEST_F(LabelTest, ALabelReservedForItsTextsShowsThemInTheStorageItHas) {
    // The RefPtr keeps the label alive when the pool is cleared two lines on.
    RefPtr<Label> label(Label::createWithSystemFont("......", "Arial", 18));
    ASSERT_NE(label.get(), nullptr);
    // While the pool still held the picture, a new text would have to go into another one, and the
    // storage checks below would fail.
    AutoreleasePool::getInstance().clear();  // as at the end of the frame that made it
    const std::vector<std::string> names = {"Peppermint", "Kiwi", "Hopscotch", "......"};
    for (const std::string& name : names) label->reserveFor(name);
    // Room for numbers of up to seven digits, whichever digits they are; the loop below tries both
    // 8080808 and 9999999.
    label->reserveForDigits(7);
    Texture2D* picture = label->getTexture();
    ASSERT_NE(picture, nullptr);
    // The address of the pixel buffer. If it stays the same over a change of text, the buffer was
    // not allocated again.
    const uint8_t* storage = picture->image().pixels().data();

    auto drawnAsNew = [&](const std::string& text) {
        Label* fresh = Label::createWithSystemFont(text, "Arial", 18);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(label->getContentSize(), fresh->getContentSize());
        EXPECT_TRUE(label->getTexture()->image().pixels() == fresh->getTexture()->image().pixels());
    };
    // The order mixes wide and narrow texts, so the picture has to shrink and grow again within
    // its room and leave no trace of the text before.
    for (const char* text : {"Peppermint", "1", "Kiwi", "8080808", "9999999", "Hopscotch", "42", "......"}) {
        SCOPED_TRACE(text);
        label->setString(text);
        EXPECT_EQ(label->getTexture(), picture);
        EXPECT_EQ(label->getTexture()->image().pixels().data(), storage) << "drawn where the last one was";
        drawnAsNew(text);
    }

    // Held elsewhere when the text changes (a draw list, the frame's pool): the holder keeps its picture,
    // and the new one has the room the old one had.
    picture->retain();
    // A copy of the bytes, not a reference, so that drawing over the held picture would show up in
    // the comparison.
    const std::vector<uint8_t> before = picture->image().pixels();
    label->setString("Kiwi");
    EXPECT_NE(label->getTexture(), picture);
    EXPECT_TRUE(picture->image().pixels() == before);
    picture->release();
    // Drops what the pool still holds, so the label is the sole holder of its new picture and may
    // reuse it again.
    AutoreleasePool::getInstance().clear();
    picture = label->getTexture();
    storage = picture->image().pixels().data();
    for (const char* text : {"Peppermint", "8888888"}) {
        SCOPED_TRACE(text);
        label->setString(text);
        EXPECT_EQ(label->getTexture(), picture);
        EXPECT_EQ(label->getTexture()->image().pixels().data(), storage);
        drawnAsNew(text);
    }

    const std::string longer = "A text far wider than any of those";
    label->setString(longer);
    // No check on texture or storage this time: a text beyond the reserved room may move to a
    // larger buffer, as long as it is drawn right.
    drawnAsNew(longer);
}

TEST_F(LabelTest, MalformedUtf8AndUnknownFontsStillDraw) {
    // 0xE8 opens a sequence of three bytes, but 0xFF comes where the third should be. 0xFF can't
    // start a character either, so the count is 2 + 1 + 1 + 2 = 6.
    const std::string broken = std::string("ok") + "\xE8\xBF" + "\xFF" + "ok";
    std::vector<uint32_t> decoded = TextRenderer::decodeUTF8(broken);
    ASSERT_EQ(decoded.size(), 6u) << "the cut sequence and the stray byte are one replacement each";
    EXPECT_EQ(decoded[2], 0xFFFDu);
    EXPECT_EQ(decoded[3], 0xFFFDu);
    EXPECT_EQ(decoded[5], static_cast<uint32_t>('k'));
    // The complete sequence for comparison: 0x8, 0x3F and 0x18 are the payload bits, and 0x8000 +
    // 0xFC0 + 0x18 = 0x8FD8.
    EXPECT_EQ(TextRenderer::decodeUTF8("\xE8\xBF\x98"), std::vector<uint32_t>{0x8FD8u});
    // A font file that does not exist must fall back to one that does, and the label still gets a
    // width.
    Label* label = Label::createWithSystemFont(broken, "fonts/NoSuchFont.ttf", 20);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, 20.f);
}

}  // namespace
