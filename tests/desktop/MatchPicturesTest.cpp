// What the player sees, drawn headless by the software renderer and read back pixel by pixel: the wall at
// the field's edge, the leaderboard with a snake passing beneath it, and the share picture. With
// SNAKE_PICTURES_DIR set, each picture is also written there as a PNG to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "MatchFixture.h"
#include "UI/UI_Notice.h"
#include "engine/backend/Backend.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/widget/Menu.h"
#include "game/FieldWall.h"
#include "game/GameOverLayer.h"
#include "game/PlayRank.h"

namespace {

using engine::Vec2;

constexpr float kPi = 3.14159265358979f;

struct Rgb {
    int r, g, b;
};

// A picture read back, straight alpha, top row first.
struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // The pixel at a design point (y up from the bottom of the 1280 x 720 screen).
    Rgb at(float x, float y) const {
        const int px = std::clamp(static_cast<int>(x), 0, width - 1);
        const int py = std::clamp(height - 1 - static_cast<int>(y), 0, height - 1);
        const uint8_t* p = &rgba[(static_cast<size_t>(py) * width + px) * 4];
        return Rgb{p[0], p[1], p[2]};
    }
};

class MatchPicturesTest : public desktoptest::MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        ASSERT_TRUE(harness->useBackend("offscreen"));
    }
    Picture frame() const {
        Picture p;
        EXPECT_TRUE(engine::Director::getInstance()->getBackend()->readPixels(p.rgba, p.width, p.height));
        return p;
    }
    static void keep(const std::string& file, const std::string& name) {
        const char* dir = std::getenv("SNAKE_PICTURES_DIR");
        if (!dir || !*dir) return;
        std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(file);
        engine::FileUtils::getInstance()->writeDataToFile(bytes, std::string(dir) + "/" + name);
    }
    void keepFrame(const std::string& name) {
        const std::string file = harness->writablePath() + name;
        ASSERT_TRUE(engine::ScreenCapture::saveScreenshot(file));
        keep(file, name);
    }
    // The player at `head` with the camera on it, as the world's update would leave it.
    SingleSnake* playerAt(const Vec2& head, float heading) {
        SingleSnake* player = addPlayer(head, heading);
        map->layerMove(head);
        return player;
    }
    // The text of the notice on the panel, wherever in the notice its label sits.
    static std::string noticeText(GameOverLayer* panel) {
        engine::Node* notice = panel->getShareNotice();
        return notice ? labelIn(notice) : std::string();
    }
    static std::string labelIn(engine::Node* node) {
        if (auto* label = dynamic_cast<engine::Label*>(node)) return label->getString();
        for (engine::Node* child : node->getChildren()) {
            std::string text = labelIn(child);
            if (!text.empty()) return text;
        }
        return "";
    }
    // Where a world point is on the screen.
    Vec2 onScreen(const Vec2& world) const { return world + map->getMapPos(); }
};

TEST_F(MatchPicturesTest, TheFieldsEdgeIsAWallWithAWarningInsideIt) {
    ASSERT_NE(startMatch(SinglePlayScene::kSingleEndless), nullptr);
    quietWorld();
    const float edge = SingleMap::kFieldSize;
    playerAt(Vec2(edge - 300, 1500), 0.f);
    addSnake(-1001, Vec2(edge - 420, 1620), kPi / 2, 300, 0, 4);
    harness->step();
    keepFrame("field_edge.png");
    const Picture p = frame();
    const float wallX = onScreen(Vec2(edge, 0)).x;  // the east edge on the screen
    ASSERT_GT(wallX, 700.f);
    ASSERT_LT(wallX, 1000.f);
    const float row = 140.f;  // clear of the HUD and the buttons
    const Rgb backdrop{150, 100, 100};  // the scene's backdrop colour
    // Beyond the wall the backdrop stays as the scene lays it.
    const Rgb beyond = p.at(wallX + FieldWall::kBodyRows + 30, row);
    EXPECT_EQ(beyond.r, backdrop.r);
    EXPECT_EQ(beyond.g, backdrop.g);
    EXPECT_EQ(beyond.b, backdrop.b);
    // The wall itself: red hazard stripes between darker ones along its length.
    int red = 0, dark = 0;
    for (float y = 100; y < 200; y += 1) {
        const Rgb c = p.at(wallX + FieldWall::kBodyRows / 2, y);
        if (c.r > 180 && c.r > c.g + 80) ++red;
        if (c.r < 110 && c.g < 60) ++dark;
    }
    EXPECT_GT(red, 25) << "stripes of the wall's red";
    EXPECT_GT(dark, 25) << "and of its dark";
    // Just inside the edge the field glows red; far inside it does not.
    const Rgb inside = p.at(wallX - 12, row);
    const Rgb far = p.at(wallX - 400, row);
    EXPECT_GT(inside.r - inside.b, far.r - far.b + 40) << "warning glow by the edge";
}

TEST_F(MatchPicturesTest, TheLeaderboardStaysReadableOverASnake) {
    ASSERT_NE(startMatch(SinglePlayScene::kSingleEndless), nullptr);
    quietWorld();
    playerAt(Vec2(1600, 1600), kPi / 2);
    harness->step();
    const Picture bare = frame();
    // A long, bright snake lying east-west right under the leaderboard's rows, its head and name tag under
    // them too.
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const Vec2 headOnScreen(1190, visible.height - 250);
    SingleSnake* robot = addSnake(-1001, headOnScreen - map->getMapPos(), 0.f, 900, 0, 2);
    harness->step();
    keepFrame("leaderboard_over_snake.png");
    const Picture over = frame();
    ASSERT_GT(onScreen(robot->getBody()[0]->getPosition()).x, 1060.f);
    // Over the board's rows the snake changes the picture by little; beside the board, by much.
    const float y = onScreen(robot->getBody()[3]->getPosition()).y;
    ASSERT_GT(y, visible.height - 400) << "the snake lies across the board";
    ASSERT_LT(y, visible.height - 130);
    int worstUnder = 0, bestBeside = 0;
    for (float x = 1040; x < 1270; x += 1) {
        const Rgb a = bare.at(x, y), b = over.at(x, y);
        worstUnder = std::max({worstUnder, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
    for (float x = 700; x < 1000; x += 1) {
        const Rgb a = bare.at(x, y), b = over.at(x, y);
        bestBeside = std::max({bestBeside, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
    EXPECT_GT(bestBeside, 90) << "the snake is bright against the field";
    EXPECT_LT(worstUnder, 40) << "but hardly shows through the board";
}

TEST_F(MatchPicturesTest, TheSharePictureShowsThePanelAtRestAndANoticeSaysWhereItWent) {
    ASSERT_NE(startMatch(SinglePlayScene::kSingleEndless), nullptr);
    // A still world under the panel, so that only the panel can change the picture.
    quietWorld();
    auto* panel = GameOverLayer::create(SinglePlayScene::kSingleEndless, 1234, 3, GameOverLayer::kSingleBestMass);
    play->addChild(panel, 1000);
    harness->step();
    engine::Node* share = panel->getMenu()->getChildren().at(0);
    const Vec2 shareAt = share->getParent()->convertToWorldSpace(share->getPosition());
    const Vec2 digitAt = panel->getCountdownDigit()->getPosition();
    const float half = share->getContentSize().width / 2 - 2;

    // How much a box of the screen differs between two pictures, and how much of the digit's ink a box holds.
    auto boxDifference = [&](const Picture& a, const Picture& b, const Vec2& centre) {
        int worst = 0;
        for (float y = centre.y - half; y <= centre.y + half; y += 1)
            for (float x = centre.x - half; x <= centre.x + half; x += 1) {
                const Rgb p = a.at(x, y), q = b.at(x, y);
                worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            }
        return worst;
    };
    auto digitInk = [&](const Picture& p) {
        int ink = 0;
        for (float y = digitAt.y - 17; y <= digitAt.y + 17; y += 1)
            for (float x = digitAt.x - 13; x <= digitAt.x + 13; x += 1) {
                const Rgb c = p.at(x, y);
                if (c.r > 200 && c.g > 140 && c.b < 140) ++ink;
            }
        return ink;
    };

    const Picture atRest = frame();
    ASSERT_GT(digitInk(atRest), 20) << "the countdown digit shows on screen";
    // The finger goes down on share (the button shows pressed) and lifts on the next frame.
    harness->touch(3, shareAt, testsupport::TouchPhase::Began);
    const Picture pressed = frame();
    ASSERT_GT(boxDifference(pressed, atRest, shareAt), 30) << "the pressed face is another picture";
    harness->touch(3, shareAt, testsupport::TouchPhase::Ended);
    EXPECT_EQ(panel->getShareNotice(), nullptr) << "no word before the picture is written";
    harness->step(2);

    const std::string file = harness->writablePath() + GameOverLayer::kShareFile;
    ASSERT_TRUE(engine::FileUtils::getInstance()->isFileExist(file));
    keep(file, "share.png");
    std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(file);
    engine::Image image;
    ASSERT_TRUE(image.initWithBytes(bytes.data(), bytes.size()));
    Picture shot;
    shot.rgba = image.straightRGBA();
    shot.width = image.width();
    shot.height = image.height();
    ASSERT_EQ(shot.width, 1280);
    EXPECT_EQ(boxDifference(shot, atRest, shareAt), 0) << "the share button as it rests, not pressed";
    EXPECT_EQ(digitInk(shot), 0) << "no countdown digit in the picture";

    // On screen the digit is back and the notice names the file.
    harness->step();
    keepFrame("share_notice.png");
    EXPECT_GT(digitInk(frame()), 20);
    ASSERT_NE(panel->getShareNotice(), nullptr);
    EXPECT_EQ(noticeText(panel), GameOverLayer::kShareSavedText + file);
    // It closes by itself, before the panel's own countdown takes the player away.
    harness->advance(UI_Notice::kSelfCloseDelay - 0.25f);
    EXPECT_NE(panel->getShareNotice(), nullptr);
    harness->advance(0.5f);
    EXPECT_EQ(panel->getShareNotice(), nullptr);
    EXPECT_EQ(harness->runningScene()->getTag(), PlayScene::kMatchSceneTag);
}

TEST_F(MatchPicturesTest, AShareThatCannotBeWrittenSaysSo) {
    ASSERT_NE(startMatch(SinglePlayScene::kSingleEndless), nullptr);
    auto* panel = GameOverLayer::create(SinglePlayScene::kSingleEndless, 10, 0, GameOverLayer::kSingleBestMass);
    play->addChild(panel, 1000);
    harness->step();
    // A folder where the picture should go: the file cannot be written.
    ASSERT_TRUE(engine::FileUtils::getInstance()->createDirectory(harness->writablePath() + GameOverLayer::kShareFile));
    panel->shareMenu(nullptr);
    panel->shareMenu(nullptr);  // a second press while the first is under way adds nothing
    harness->step(3);
    ASSERT_NE(panel->getShareNotice(), nullptr);
    EXPECT_EQ(noticeText(panel), GameOverLayer::kShareFailedText);
    EXPECT_TRUE(panel->getCountdownDigit()->isVisible());
}

}  // namespace
