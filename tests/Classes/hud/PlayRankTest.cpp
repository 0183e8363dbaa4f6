// The in-match HUD: leaderboard rows, the player's highlight, the sport list, the day-best panel, the
// countdown read off the digit strip and the delay display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HudFixture.h"
#include "engine/base/Clock.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "game/PlayRank.h"

namespace {

using engine::Color3B;

// Drives a single PlayRank outside any scene and reads back what its labels, dots, plates and
// digit sprites show. SetUp prepares the shared texts and player id first, then creates the HUD
// and calls rankInit, which every test relies on. Leaderboard tests hand over lists of snakes and
// look at the rows; the countdown tests start a run with a length in milliseconds, move
// engine::Clock by hand and call CountDown(0) to redraw. The row helpers count from 1, as the
// board does, and do not check the range.
class PlayRankTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        hud = PlayRank::create();
        // The HUD has no parent to keep it alive, so the test holds its own reference and gives it
        // back in TearDown.
        hud->retain();
        hud->rankInit();
    }
    void TearDown() override {
        hud->release();
        HudTest::TearDown();
    }
    std::string name(int row) const { return hud->getRows()[row - 1].name->getString(); }
    std::string value(int row) const { return hud->getRows()[row - 1].value->getString(); }
    Color3B nameColor(int row) const { return hud->getRows()[row - 1].name->getColor(); }
    Color3B valueColor(int row) const { return hud->getRows()[row - 1].value->getColor(); }
    std::string countdown() const { return hudtest::countdownText(hud); }

    PlayRank* hud = nullptr;
};

TEST_F(PlayRankTest, StartsWithPlaceholdersAndCaptions) {
    ASSERT_EQ(hud->getRows().size(), 10u);
    for (int row = 1; row <= 10; ++row) {
        EXPECT_EQ(name(row), "......");
        EXPECT_EQ(value(row), "......");
    }
    EXPECT_EQ(hud->getLengthLabel()->getString(), "0");
    EXPECT_EQ(hud->getDayBestNameLabel()->getString(), "......");
    EXPECT_EQ(hud->getDayBestValueLabel()->getString(), "......");
    EXPECT_EQ(hud->getDayBestNameLabel()->getColor(), PlayRank::kDayBestColor);
    // Until a timed match starts the countdown, its sprites show nothing.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(hud->getDigitSprite(i)->getTextureRect().size.width, 0.f) << i;
    EXPECT_FALSE(hud->getGreenDot()->isVisible());
    EXPECT_FALSE(hud->getYellowDot()->isVisible());
    EXPECT_FALSE(hud->getRedDot()->isVisible());
    EXPECT_EQ(hud->getDelayLabel()->getString(), "...ms");
}

TEST_F(PlayRankTest, FourSnakesLeaveTheOtherRowsBlank) {
    // Index 1 gets the player's id, so the highlight belongs on row 2. Masses fall by 10 from
    // 1000, which puts 970 on row 4.
    hud->setSingleRank(snakes(4, 1));
    EXPECT_EQ(name(1), "s1");
    EXPECT_EQ(value(1), "1000");
    EXPECT_EQ(value(4), "970");
    for (int row = 5; row <= 10; ++row) {
        EXPECT_EQ(name(row), "......") << row;
        EXPECT_EQ(value(row), "......") << row;
    }
    EXPECT_EQ(nameColor(2), PlayRank::kOwnRowColor);
    EXPECT_EQ(valueColor(2), PlayRank::kOwnRowColor);
    for (int row : {1, 3, 4, 5}) EXPECT_EQ(nameColor(row), PlayRank::kNormalColor) << row;
}

TEST_F(PlayRankTest, PlayerEleventhHighlightsNoRow) {
    // The player is at index 10, one past the last of the ten rows, so no row may take the
    // highlight. Row 10 holds 1000 - 90 = 910.
    hud->setSingleRank(snakes(11, 10));
    for (int row = 1; row <= 10; ++row) {
        EXPECT_EQ(nameColor(row), PlayRank::kNormalColor) << row;
        EXPECT_EQ(valueColor(row), PlayRank::kNormalColor) << row;
    }
    EXPECT_EQ(name(10), "s10");
    EXPECT_EQ(value(10), "910");
}

TEST_F(PlayRankTest, RowsFollowTheNextRefresh) {
    hud->setSingleRank(snakes(6, 0));
    EXPECT_EQ(nameColor(1), PlayRank::kOwnRowColor);
    // The player fell out of the list: the highlight and the rows past the shorter list go back.
    std::vector<GMSnake*> online;
    // The list returned by snakes(3) is gone after the loop, yet the raw pointers stay valid
    // because the fixture keeps every snake it made until TearDown.
    for (const engine::RefPtr<SingleSnake>& snake : snakes(3)) online.push_back(snake.get());
    hud->setRank(online);
    EXPECT_EQ(nameColor(1), PlayRank::kNormalColor);
    EXPECT_EQ(name(4), "......");
    EXPECT_EQ(valueColor(4), PlayRank::kNormalColor);
}

TEST_F(PlayRankTest, LengthAndDayBest) {
    hud->setLength(60);
    EXPECT_EQ(hud->getLengthLabel()->getString(), "60");
    hud->dayBest("Champion", 5321);
    EXPECT_EQ(hud->getDayBestNameLabel()->getString(), "Champion");
    EXPECT_EQ(hud->getDayBestValueLabel()->getString(), "5321");
    hud->dayBest("", 0);
    // A best value of 0 is shown as a single space, not as "0".
    EXPECT_EQ(hud->getDayBestValueLabel()->getString(), " ");
}

TEST_F(PlayRankTest, DelayColourBoundaries) {
    struct Case { float ms; const char* text; Color3B color; int dot; };  // dot: 0 green, 1 yellow, 2 red
    // Values under 22 are raised to 22 before they are shown. Green runs to 79, yellow from 80 to
    // 150 and red from 151, so the rows sit on both sides of each border; just one dot may be lit
    // at a time.
    const Case cases[] = {
        {10.f, "22ms", PlayRank::kDelayGreen, 0},   {22.f, "22ms", PlayRank::kDelayGreen, 0},
        {35.f, "35ms", PlayRank::kDelayGreen, 0},   {79.f, "79ms", PlayRank::kDelayGreen, 0},
        {80.f, "80ms", PlayRank::kDelayYellow, 1},  {150.f, "150ms", PlayRank::kDelayYellow, 1},
        {151.f, "151ms", PlayRank::kDelayRed, 2},   {1234.f, "1234ms", PlayRank::kDelayRed, 2},
    };
    for (const Case& c : cases) {
        hud->setDelayTime(c.ms);
        EXPECT_EQ(hud->getDelayLabel()->getString(), c.text) << c.ms;
        EXPECT_EQ(hud->getDelayLabel()->getColor(), c.color) << c.ms;
        EXPECT_EQ(hud->getGreenDot()->isVisible(), c.dot == 0) << c.ms;
        EXPECT_EQ(hud->getYellowDot()->isVisible(), c.dot == 1) << c.ms;
        EXPECT_EQ(hud->getRedDot()->isVisible(), c.dot == 2) << c.ms;
    }
}

TEST_F(PlayRankTest, SinglePlayHidesTheDelay) {
    hud->hideDelay();
    EXPECT_FALSE(hud->getDelayLabel()->isVisible());
    EXPECT_FALSE(hud->getGreenDot()->isVisible());
}

TEST_F(PlayRankTest, CountdownRoundsElapsedTimeToTheSecond) {
    // A non-zero argument starts a countdown of that many milliseconds from the current clock; 0
    // redraws the one already running.
    hud->CountDown(300000);
    EXPECT_EQ(countdown(), "05:00");
    struct Step { double seconds; const char* shown; };
    // Elapsed time is rounded to the nearest second before it is taken off 300: 0.499 counts as 0,
    // 1.5 as 2 (298 left, 04:58) and 299.4 as 299 (00:01).
    const Step steps[] = {{0.499, "05:00"}, {1.5, "04:58"}, {59.0, "04:01"}, {299.4, "00:01"}, {300.4, "00:00"}};
    double elapsed = 0;
    for (const Step& step : steps) {
        // The steps are given as seconds since the start, so the clock moves only by the
        // difference to the step before, for example 1.5 - 0.499 = 1.001.
        engine::Clock::advanceSeconds(step.seconds - elapsed);
        elapsed = step.seconds;
        hud->CountDown(0);
        EXPECT_EQ(countdown(), step.shown) << step.seconds;
    }
    // Past the end nothing changes (the single-player map ends the match; online the server does).
    engine::Clock::advanceSeconds(1.0);
    hud->CountDown(0);
    EXPECT_EQ(countdown(), "00:00");

    // A new start takes its own length and time.
    hud->CountDown(90000);
    EXPECT_EQ(countdown(), "01:30");
    hud->CountDownHide();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(hud->getDigitSprite(i)->isVisible()) << i;
}

TEST_F(PlayRankTest, CountdownOfAHundredMinutesOrMoreReadsNinetyNineFiftyNine) {
    // Two minute digits: 100:00 must not wrap to 00:00.
    struct Case { int ms; const char* shown; };
    // 5999000 ms is exactly 99:59 and must come through unchanged, as must 99:00; the two longer
    // lengths are held at 99:59.
    const Case cases[] = {{6000000, "99:59"}, {36000000, "99:59"}, {5999000, "99:59"}, {5940000, "99:00"}};
    for (const Case& c : cases) {
        hud->CountDown(c.ms);
        EXPECT_EQ(countdown(), c.shown) << c.ms;
    }
    // The cap applies to the display and not to the stored length: 6001 s less 2 s leaves 5999 s,
    // which is 99:59. Had the start been cut to 99:59, the board would now read 99:57.
    hud->CountDown(6001000);  // 100:01 left
    engine::Clock::advanceSeconds(2.0);
    hud->CountDown(0);
    EXPECT_EQ(countdown(), "99:59");
}

TEST_F(PlayRankTest, PlatesBackTheLeaderboardAndTheRunningCountdown) {
    // The board's plate lies under every panel of the column, and under the rows.
    engine::Node* plate = hud->getBoardPlate();
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(plate->isVisible());
    const engine::Rect under = plate->getBoundingBox();
    for (const rankLabel& row : hud->getRows()) {
        // A row label's position is relative to its own parent, so it is converted before it is
        // compared with the plate's box.
        const engine::Vec2 at = row.name->getParent()->convertToWorldSpace(row.name->getPosition());
        EXPECT_TRUE(under.containsPoint(at)) << row.name->getString();
    }
    bool platedFirst = false;
    for (engine::Node* child : hud->getChildren()) {
        // Children are walked in their stored order, so the flag is already set for whatever comes
        // after the plate. A non-label child that overlaps the plate while the flag is still false
        // fails the check.
        if (child == plate) platedFirst = true;
        if (dynamic_cast<engine::Label*>(child)) continue;
        if (child->getBoundingBox().intersectsRect(under) && child != plate) {
            EXPECT_TRUE(platedFirst) << "a panel drawn before the plate would be hidden by it";
        }
    }
    // The countdown's plate shows only while a countdown runs.
    engine::Node* timer = hud->getTimerPlate();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isVisible()) << "an endless match has no countdown";
    hud->CountDown(300000);
    EXPECT_TRUE(timer->isVisible());
    const engine::Rect behind = timer->getBoundingBox();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(behind.containsPoint(hud->getDigitSprite(i)->getPosition())) << i;
    hud->CountDownHide();
    EXPECT_FALSE(timer->isVisible());
}

TEST_F(PlayRankTest, SportListKeepsLeaversBelowTheLiving) {
    SingleSnake* a = make("Ann", 1, 300);
    SingleSnake* b = make("Bob", kPlayerId, 500);
    SingleSnake* c = make("Cid", 3, 100);
    hud->setSportRank({b, a, c});
    ASSERT_EQ(hud->getSportRank().size(), 3u);
    EXPECT_EQ(name(1), "Bob");
    EXPECT_EQ(nameColor(1), PlayRank::kOwnRowColor);

    // Bob dies with the largest mass: he drops below the living and shows the word for "out".
    hud->setSportRank({a, c});
    // This is a reference to the HUD's own list, so the checks after the next setSportRank call
    // see the new content without fetching it again.
    const auto& list = hud->getSportRank();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->userid, 1);
    EXPECT_EQ(list[1]->userid, 3);
    EXPECT_EQ(list[2]->userid, kPlayerId);
    EXPECT_EQ(list[2]->gone, 1);
    EXPECT_EQ(list[2]->mass, 500);
    EXPECT_EQ(name(3), "Bob");
    EXPECT_EQ(value(3), "text 140");
    EXPECT_EQ(valueColor(3), PlayRank::kOwnRowColor);
    EXPECT_EQ(value(1), "300");

    // A newcomer joins after the others; the masses follow the room.
    SingleSnake* d = make("Dee", 4, 50);
    // Cid grows to 100 + 400 = 500, the same mass as Bob's kept entry, but Bob stays last behind
    // even Dee's 50 because he is out.
    static_cast<GMSnake*>(c)->_addMess(400);
    hud->setSportRank({c, a, d});
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->userid, 3);
    EXPECT_EQ(list[0]->mass, 500);
    EXPECT_EQ(list[2]->userid, 4);
    EXPECT_EQ(list[3]->userid, kPlayerId);
    EXPECT_EQ(value(4), "text 140");
}

TEST_F(PlayRankTest, SportListGivesSnakesSharingAnIdTheirOwnRows) {
    // Two snakes without an account of their own both carry id 0.
    SingleSnake* a = make("Ann", 0, 300);
    SingleSnake* b = make("Bob", 0, 200);
    SingleSnake* c = make("Cid", 5, 100);
    hud->setSportRank({a, b, c});
    ASSERT_EQ(hud->getSportRank().size(), 3u);
    static_cast<GMSnake*>(a)->_addMess(10);
    static_cast<GMSnake*>(b)->_addMess(10);
    static_cast<GMSnake*>(c)->_addMess(10);
    // The second call is the real check: each entry has to be matched to its snake again. Matching
    // by id alone would let Ann and Bob share one entry, so their masses would mix or one of them
    // would count as gone.
    hud->setSportRank({a, b, c});
    const auto& list = hud->getSportRank();
    ASSERT_EQ(list.size(), 3u);
    const char* names[] = {"Ann", "Bob", "Cid"};
    const char* masses[] = {"310", "210", "110"};
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(name(row), names[row - 1]) << row;
        EXPECT_EQ(value(row), masses[row - 1]) << row;
        EXPECT_EQ(list[static_cast<size_t>(row - 1)]->gone, 0) << row;
    }
    EXPECT_EQ(name(4), "......");
}

TEST_F(PlayRankTest, SportSnakeBackInTheRoomShowsItsMassAgain) {
    SingleSnake* a = make("Ann", 1, 300);
    SingleSnake* b = make("Bob", 2, 200);
    hud->setSportRank({a, b});
    hud->setSportRank({a});  // Bob is missing from one list
    EXPECT_EQ(value(2), "text 140");
    // Bob is passed first although his 200 is less than Ann's 300, and he lands on row 1: the
    // living keep the order of the list they come in. His return also clears the gone flag, so the
    // mass replaces the word for "out".
    hud->setSportRank({b, a});
    const auto& list = hud->getSportRank();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->userid, 2);
    EXPECT_EQ(list[0]->gone, 0);
    EXPECT_EQ(name(1), "Bob");
    EXPECT_EQ(value(1), "200");
}

TEST_F(PlayRankTest, SportListKeepsEveryoneButShowsTen) {
    std::vector<GMSnake*> room;
    // As above, the fixture's own references keep these snakes alive after the temporary list is
    // gone.
    for (const engine::RefPtr<SingleSnake>& snake : snakes(12)) room.push_back(snake.get());
    hud->setSportRank(room);
    // The list holds all twelve entries while the board has rows for ten, so the stored size must
    // not be taken as a row count.
    EXPECT_EQ(hud->getSportRank().size(), 12u);
    EXPECT_EQ(name(10), "s10");
}

}  // namespace
