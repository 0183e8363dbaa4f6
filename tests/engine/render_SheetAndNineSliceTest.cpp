// Sprite-frame sheets (rotated and trimmed frames, malformed sheets) and nine-slice sprites, from files and
// from rotated and trimmed sheet frames.
#include "render_support.h"

#include "engine/base/Log.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

using namespace engine;
using render_test::colourNear;
using render_test::kRed;
using render_test::kGreen;
using render_test::kBlue;
using render_test::kWhite;

namespace {

const Color4B kClear(0, 0, 0, 0);

std::string sheetPlist(const std::string& frames) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
           "<key>textureFileName</key><string>sheet.png</string><key>size</key><string>{40,20}</string></dict></dict></plist>\n";
}

std::string frameEntry(const std::string& name, const std::string& rect, bool rotated, const std::string& offset = "{0,0}",
                       const std::string& source = "") {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string><key>offset</key><string>" + offset +
           "</string><key>rotated</key>" + (rotated ? "<true/>" : "<false/>") + "<key>sourceSize</key><string>" +
           (source.empty() ? "{20,10}" : source) + "</string></dict>";
}

// The picture every frame shows when upright: 20 x 10, left half red, right half green, top row white.
Color4B uprightAt(int x, int y) {
    if (y == 0) return kWhite;
    return x < 10 ? kRed : kGreen;
}

class SheetTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The sheet: at (0,0) the picture upright; at (20,0) the same picture stored turned 90° clockwise
        // (10 wide, 20 high).
        writePicture("sheet.png", 40, 20, [](int x, int y) {
            if (x < 20) return y < 10 ? uprightAt(x, y) : kClear;
            int sx = x - 20;
            if (sx >= 10) return kClear;
            // Stored clockwise: stored (sx, sy) shows upright (sy, 9 - sx).
            return uprightAt(y, 9 - sx);
        });
    }

    void expectUprightAt(int x0, int y0) {
        EXPECT_TRUE(colourNear(at(x0 + 2, y0 + 4), kRed));
        EXPECT_TRUE(colourNear(at(x0 + 17, y0 + 4), kGreen));
        EXPECT_TRUE(colourNear(at(x0 + 5, y0 + 9), kWhite)) << "top row";
        EXPECT_TRUE(colourNear(at(x0 + 15, y0 + 9), kWhite)) << "top row";
    }
};

TEST_F(SheetTest, RotatedAndStraightFramesShowTheSamePicture) {
    writeFile("sheet.plist", sheetPlist(frameEntry("straight.png", "{{0,0},{20,10}}", false) +
                                        frameEntry("turned.png", "{{20,0},{20,10}}", true)));
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"));
    EXPECT_TRUE(SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded("sheet.plist"));
    Sprite* straight = Sprite::createWithSpriteFrameName("straight.png");
    Sprite* turned = Sprite::createWithSpriteFrameName("turned.png");
    ASSERT_NE(straight, nullptr);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->getContentSize(), Size(20, 10));
    EXPECT_TRUE(turned->isTextureRectRotated());
    for (Sprite* s : {straight, turned}) s->setAnchorPoint(Vec2(0, 0));
    straight->setPosition(10, 10);
    turned->setPosition(60, 10);
    _scene->addChild(straight);
    _scene->addChild(turned);
    drawFrame();
    expectUprightAt(10, 10);
    expectUprightAt(60, 10);
    EXPECT_EQ(Director::getInstance()->getDrawList().batches().size(), 1u) << "both frames share the sheet's texture";

    // Mirroring a turned frame mirrors the picture as shown, not as stored.
    turned->setFlippedX(true);
    drawFrame();
    EXPECT_TRUE(colourNear(at(62, 14), kGreen));
    EXPECT_TRUE(colourNear(at(77, 14), kRed));
}

TEST_F(SheetTest, TrimmedFrameSitsAtItsOffsetInsideItsSourceSize) {
    // The left half only (10 x 10 of a 20 x 10 source), its centre 5 left of the source's centre.
    writeFile("sheet.plist", sheetPlist(frameEntry("trimmed.png", "{{0,0},{10,10}}", false, "{-5,0}", "{20,10}")));
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(20, 20);
    _scene->addChild(sprite);
    drawFrame();
    EXPECT_EQ(count(20, 20, 30, 29, [](const Color4B& p) { return p == kRed; }), 90);
    EXPECT_EQ(count(30, 20, 40, 30, [](const Color4B& p) { return !render_test::RenderTest::isBlack(p); }), 0);
}

TEST_F(SheetTest, MalformedSheetsAddNoFrame) {
    struct Case { const char* what; std::string text; };
    const Case cases[] = {
        {"not XML", "<plist><dict><key>frames"},
        {"no frames", sheetPlist("").replace(sheetPlist("").find("<key>frames</key><dict></dict>"), 30, "")},
        {"bad rectangle", sheetPlist(frameEntry("good.png", "{{0,0},{20,10}}", false) + frameEntry("bad.png", "{{0,0},{twenty}}", false))},
        {"outside the picture", sheetPlist(frameEntry("good.png", "{{0,0},{20,10}}", false) + frameEntry("far.png", "{{30,0},{20,10}}", false))},
        {"rotated outside", sheetPlist(frameEntry("tall.png", "{{35,0},{20,10}}", true))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("bad.plist", c.text);
        EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("bad.plist"));
        EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameByName("good.png"), nullptr) << "all or nothing";
        EXPECT_FALSE(SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded("bad.plist"));
    }
    EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("absent.plist"));
}

TEST_F(SheetTest, RectanglesThatAreNotFiniteAreRefusedWithALogLineNamingTheSheet) {
    struct Case { const char* what; std::string rect; };
    const Case cases[] = {
        {"NaN origin", "{{-nan,0},{20,10}}"},
        {"NaN width", "{{0,0},{-nan,10}}"},
        {"NaN height", "{{0,0},{20,-nan}}"},
        {"width beyond a float", "{{0,0},{1e39,10}}"},
        {"origin beyond a float", "{{-1e39,0},{20,10}}"},
    };
    std::vector<std::string> lines;
    engine::setLogSink([&lines](const engine::LogLine& line) { lines.push_back(line.text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        writeFile("food.plist", sheetPlist(frameEntry("good.png", "{{0,0},{20,10}}", false) + frameEntry("nan.png", c.rect, false)));
        EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("food.plist"));
        EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameByName("nan.png"), nullptr);
        EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameByName("good.png"), nullptr) << "all or nothing";
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("food.plist"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("nan.png"), std::string::npos) << lines[0];
    }
    engine::setLogSink(nullptr);
}

TEST_F(SheetTest, RemovingASheetRemovesItsFrames) {
    writeFile("sheet.plist", sheetPlist(frameEntry("straight.png", "{{0,0},{20,10}}", false)));
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"));
    ASSERT_NE(SpriteFrameCache::getInstance().getSpriteFrameByName("straight.png"), nullptr);
    SpriteFrameCache::getInstance().removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameByName("straight.png"), nullptr);
}

TEST_F(SheetTest, LoadingASheetAgainTakesTheOneTheSearchRulesFindNow) {
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    writeFile("sheet.plist", sheetPlist(frameEntry("straight.png", "{{0,0},{20,10}}", false)));
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    // Removed, then asked for again under the same name: read again.
    cache.removeSpriteFramesFromFile("sheet.plist");
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_NE(cache.getSpriteFrameByName("straight.png"), nullptr);

    // Another sheet of that name in front of the search paths (an update): the name now means that one.
    ASSERT_TRUE(FileUtils::getInstance()->createDirectory(_dir + "/update"));
    writePicture("update/sheet.png", 40, 20, [](int, int) { return kBlue; });
    writeFile("update/sheet.plist", sheetPlist(frameEntry("updated.png", "{{0,0},{20,10}}", false)));
    FileUtils::getInstance()->addSearchPath(_dir + "/update", true);
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_NE(cache.getSpriteFrameByName("updated.png"), nullptr);
}

class NineSliceTest : public render_test::RenderTest {};

TEST_F(NineSliceTest, CornersKeepTheirSizeEdgesStretchOneWayMiddleBoth) {
    // 30 x 30: 10-pixel corners red, edges green, middle blue; a white dot marks each corner's outer pixel.
    writePicture("panel.png", 30, 30, [](int x, int y) {
        bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
        if (edgeX && edgeY) return (x == 0 || x == 29) && (y == 0 || y == 29) ? kWhite : kRed;
        if (edgeX || edgeY) return kGreen;
        return kBlue;
    });
    Scale9Sprite* panel = Scale9Sprite::create("panel.png", Rect(10, 10, 10, 10));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getOriginalSize(), Size(30, 30));
    panel->setPreferredSize(Size(120, 60));
    panel->setAnchorPoint(Vec2(0, 0));
    panel->setPosition(40, 30);
    _scene->addChild(panel);
    drawFrame();
    // Each corner: exactly 10 x 10 red (99 red + the white dot).
    const int corners[4][2] = {{40, 30}, {150, 30}, {40, 80}, {150, 80}};
    for (const auto& c : corners) {
        EXPECT_EQ(count(c[0], c[1], c[0] + 10, c[1] + 10, [](const Color4B& p) { return p == kRed; }), 99)
            << "corner at " << c[0] << "," << c[1];
    }
    EXPECT_EQ(at(40, 30), kWhite);
    EXPECT_EQ(at(159, 89), kWhite);
    // Edges stretch along themselves only: the bottom edge is 100 x 10 green, the left edge 10 x 40.
    EXPECT_EQ(count(50, 30, 150, 40, [](const Color4B& p) { return p == kGreen; }), 1000);
    EXPECT_EQ(count(40, 40, 50, 80, [](const Color4B& p) { return p == kGreen; }), 400);
    // The middle fills the rest.
    EXPECT_EQ(count(50, 40, 150, 80, [](const Color4B& p) { return p == kBlue; }), 4000);
    EXPECT_TRUE(render_test::RenderTest::isBlack(at(160, 50)));
}

TEST_F(NineSliceTest, ASizeSmallerThanTheCornersShrinksThem) {
    writePicture("panel.png", 30, 30, [](int x, int y) { return x < 15 ? kRed : kGreen; });
    Scale9Sprite* panel = Scale9Sprite::create("panel.png", Rect(10, 10, 10, 10));
    panel->setPreferredSize(Size(10, 30));
    panel->setAnchorPoint(Vec2(0, 0));
    panel->setPosition(10, 10);
    _scene->addChild(panel);
    drawFrame();
    EXPECT_EQ(count(10, 10, 20, 40, [](const Color4B& p) { return !render_test::RenderTest::isBlack(p); }), 300);
    EXPECT_EQ(count(0, 0, kWidth, kHeight, [](const Color4B& p) { return !render_test::RenderTest::isBlack(p); }), 300);
}

// A 30 x 24 panel whose nine slices (10 | 10 | 10 columns, 8 | 8 | 8 rows) each have their own colour, so a
// slice shown in the wrong place, turned or mirrored, is seen.
Color4B panelSliceColour(int col, int row) {
    static const Color4B colours[3][3] = {
        {Color4B(255, 0, 0, 255), Color4B(255, 128, 0, 255), Color4B(0, 255, 0, 255)},
        {Color4B(0, 255, 255, 255), Color4B(255, 255, 255, 255), Color4B(255, 0, 255, 255)},
        {Color4B(0, 0, 255, 255), Color4B(128, 128, 128, 255), Color4B(255, 255, 0, 255)},
    };
    return colours[row][col];
}
Color4B panelAt(int x, int y) { return panelSliceColour(x / 10, y / 8); }  // top-left origin, y down

class SlicedFrameTest : public render_test::RenderTest {
protected:
    // The panel at preferred size 90 x 48, lower-left corner at (x0, y0): each slice's rectangle must be
    // filled with exactly its colour. Slices in screen terms: columns 10 | 70 | 10, rows 8 | 32 | 8.
    void expectPanelAt(int x0, int y0) {
        const int xs[4] = {0, 10, 80, 90};
        const int ys[4] = {48, 40, 8, 0};  // the picture's rows run downwards
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                Color4B want = panelSliceColour(col, row);
                int area = (xs[col + 1] - xs[col]) * (ys[row] - ys[row + 1]);
                EXPECT_EQ(count(x0 + xs[col], y0 + ys[row + 1], x0 + xs[col + 1], y0 + ys[row],
                                [&](const Color4B& p) { return p == want; }),
                          area)
                    << "slice column " << col << ", row " << row;
            }
    }
    // The sheet: the panel upright at (0,0) as "upright.png"; at (30,0) the same panel stored turned 90°
    // clockwise (24 wide, 30 high: stored (sx, sy) shows panel (sy, 23 - sx)) as "turned.png". Both frames
    // carry the given offset and untrimmed size.
    void loadPanelSheet(const std::string& offset, const std::string& untrimmed) {
        writePicture("sheet.png", 54, 30, [](int x, int y) {
            if (x < 30) return y < 24 ? panelAt(x, y) : kClear;
            return panelAt(y, 23 - (x - 30));
        });
        writeFile("sheet.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" +
                                     frameEntry("upright.png", "{{0,0},{30,24}}", false, offset, untrimmed) +
                                     frameEntry("turned.png", "{{30,0},{30,24}}", true, offset, untrimmed) +
                                     "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                                     "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>");
        ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"));
    }
    Scale9Sprite* place(const std::string& frame, const Rect& insets, int x, int y) {
        Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrameName(frame, insets);
        EXPECT_NE(panel, nullptr);
        if (!panel) return nullptr;
        panel->setPreferredSize(Size(90, 48));
        panel->setAnchorPoint(Vec2(0, 0));
        panel->setPosition(static_cast<float>(x), static_cast<float>(y));
        _scene->addChild(panel);
        return panel;
    }
};

TEST_F(SlicedFrameTest, RotatedFrameIsSlicedAsThePictureShows) {
    ASSERT_NO_FATAL_FAILURE(loadPanelSheet("{0,0}", "{30,24}"));
    Scale9Sprite* upright = place("upright.png", Rect(10, 8, 10, 8), 5, 5);
    Scale9Sprite* turned = place("turned.png", Rect(10, 8, 10, 8), 100, 60);
    ASSERT_TRUE(upright && turned);
    EXPECT_EQ(turned->getOriginalSize(), Size(30, 24));
    drawFrame();
    expectPanelAt(5, 5);
    expectPanelAt(100, 60);
}

TEST_F(SlicedFrameTest, TrimmedFrameKeepsItsInsetsInTheUntrimmedPicture) {
    // The untrimmed picture is 34 x 28: the panel with transparent margins of 4 on the left, 3 on top and 1
    // at the bottom. The sheet keeps only the panel, whose centre lies 2 right of and 1 below the untrimmed
    // centre. The insets are the untrimmed picture's: the middle column starts at 4 + 10, the middle row at
    // 3 + 8.
    ASSERT_NO_FATAL_FAILURE(loadPanelSheet("{2,-1}", "{34,28}"));
    for (const char* frame : {"upright.png", "turned.png"}) {
        SCOPED_TRACE(frame);
        _scene->removeAllChildren();
        Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrameName(frame, Rect(14, 11, 10, 8));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getOriginalSize(), Size(34, 28));
        EXPECT_EQ(panel->getContentSize(), Size(34, 28)) << "a new panel is the untrimmed picture's size";
        // The margins are parts of the caps and keep their size (left 4, top 3, bottom 1, none on the
        // right), so at 94 x 52 the panel inside them is 90 x 48.
        panel->setPreferredSize(Size(94, 52));
        panel->setAnchorPoint(Vec2(0, 0));
        panel->setPosition(20, 30);
        _scene->addChild(panel);
        drawFrame();
        expectPanelAt(24, 31);
        // Nothing in the margins, nothing outside the panel.
        auto inked = [](const Color4B& p) { return !render_test::RenderTest::isBlack(p); };
        EXPECT_EQ(count(20, 30, 24, 82, inked), 0) << "left margin";
        EXPECT_EQ(count(20, 79, 114, 82, inked), 0) << "top margin";
        EXPECT_EQ(count(20, 30, 114, 31, inked), 0) << "bottom margin";
        EXPECT_EQ(count(0, 0, kWidth, kHeight, inked), 90 * 48);
    }
}

}  // namespace
