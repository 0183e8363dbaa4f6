// The rank board: five lists from one answer, medals then numbers, the own line, the mode toggles and the
// ranking buttons, values in the default float format, and answers shorter or odder than they should be.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "UI/UI_Rank.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/MenuItemToggle.h"
#include "engine/widget/TableView.h"
#include "engine/widget/TableViewCell.h"
#include "msg_snakesgame.pb.h"

namespace {

using lobbytest::text;

// Differs from the ids answer() makes up (1000, 1002 and so on), so exactly one line per list can
// be taken for the own player.
constexpr int kOwnId = 77;

// Each test builds a RespRank, opens a board over it in the harness, and then reads back lists,
// cells, toggles and captions. The base SetUp has to run first, because it provides the manager
// that receives the own id.
class RankTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        manager->setUserid(kOwnId);
    }
    // `lists` lists of `lines` players each; the own player is line 1 of every list.
    static Snake::RespRank answer(int lists, int lines) {
        Snake::RespRank resp;
        for (int k = 0; k < lists; ++k) {
            Snake::Rank* rank = resp.add_rank();
            for (int i = 0; i < lines; ++i) {
                rank->add_userid(i == 1 ? kOwnId : 1000 + i);
                rank->add_username("p" + std::to_string(k) + "-" + std::to_string(i));
                rank->add_data(100.f * (k + 1) - i);
                rank->add_portrait()->set_portraitid(i);
            }
        }
        return resp;
    }
    // Several tests pass a temporary answer, which is gone once this call's statement ends, yet
    // they go on scrolling through lists and switching them. The board therefore has to hold its
    // own data after creation. It is expected as the scene's first child.
    UI_Rank* open(const Snake::RespRank& resp) {
        engine::Scene* scene = UI_Rank::createScene(&resp);
        harness->runScene(scene);
        return dynamic_cast<UI_Rank*>(scene->getChildren()[0]);
    }
    static engine::TableViewCell* cell(UI_Rank* board, ssize_t row) { return board->getTable()->cellAtIndex(row); }
    // The own line is told by its background, the first child of the cell. Comparing texture
    // pointers works because the cache hands back one texture object per picture path. A first
    // child of another type, or one without a frame, counts as not own.
    static bool ownLine(engine::TableViewCell* cell) {
        auto* background = dynamic_cast<engine::Scale9Sprite*>(cell->getChildren()[0]);
        return background && background->getSpriteFrame() &&
               background->getSpriteFrame()->getTexture() ==
                   engine::TextureCache::getInstance().addImage("rank/myrank.png");
    }
};

TEST_F(RankTest, TheFirstThreeRowsShowMedalsAndTheFourthTheNumberFour) {
    UI_Rank* board = open(answer(5, 6));
    ASSERT_EQ(board->numberOfCellsInTableView(board->getTable()), 6);
    // Rows count from 0, so the numbers looked for are 1 to 3. Row 0 also has the value 100 and
    // the name p0-0, so the check depends on hasText comparing whole label strings and not parts
    // of them.
    for (ssize_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(lobbytest::hasText(cell(board, row), std::to_string(row + 1)));
    }
    EXPECT_TRUE(lobbytest::hasText(cell(board, 3), "4"));
    EXPECT_TRUE(lobbytest::hasText(cell(board, 3), "p0-3"));
    EXPECT_TRUE(lobbytest::hasText(cell(board, 3), "97"));
}

TEST_F(RankTest, TheOwnLineStandsOutInEveryList) {
    UI_Rank* board = open(answer(5, 4));
    // Asserts which list is shown before looking at the cells, so a wrong switch is not mistaken
    // for a wrong highlight. Rows 0 and 2 are the neighbours of the own line and must look
    // ordinary.
    auto check = [&](int list) {
        SCOPED_TRACE(list);
        EXPECT_EQ(board->getShown(), list);
        EXPECT_TRUE(ownLine(cell(board, 1)));
        EXPECT_FALSE(ownLine(cell(board, 0)));
        EXPECT_FALSE(ownLine(cell(board, 2)));
    };
    check(0);
    // The calls walk through all five lists in order: the first mode holds lists 0 and 1, the
    // second holds 2 and 3, and the third holds list 4. Each step depends on the mode the previous
    // one left behind.
    board->rankModle2call(nullptr);
    check(1);
    board->rankType2call(nullptr);
    check(2);
    board->rankModle2call(nullptr);
    check(3);
    board->rankType3call(nullptr);
    check(4);
}

TEST_F(RankTest, ModesAndRankingsSwitchListsAndTouchingTheChosenOneChangesNothing) {
    UI_Rank* board = open(answer(5, 3));
    // mode toggle index 0 is the selected face.
    auto faces = [&] {
        return std::vector<unsigned int>{board->getModeToggle(0)->getSelectedIndex(),
                                         board->getModeToggle(1)->getSelectedIndex(),
                                         board->getModeToggle(2)->getSelectedIndex()};
    };
    EXPECT_EQ(faces(), (std::vector<unsigned int>{0, 1, 1}));
    // A tap flips a toggle's face, so the board has to set the active one back; otherwise no mode
    // would look selected.
    tapNode(board->getModeToggle(0));
    EXPECT_EQ(faces(), (std::vector<unsigned int>{0, 1, 1})) << "the active toggle stays selected";
    EXPECT_EQ(board->getShown(), 0);

    board->rankModle1call(nullptr);  // already the first ranking
    EXPECT_EQ(board->getShown(), 0);
    EXPECT_EQ(board->getValueCaption()->getString(), text(31));
    // The second ranking of the first mode is list 1. The caption over the values changes with the
    // ranking, from text 31 to text 32.
    board->rankModle2call(nullptr);
    EXPECT_EQ(board->getShown(), 1);
    EXPECT_EQ(board->getSub(), 1);
    EXPECT_EQ(board->getValueCaption()->getString(), text(32));
    EXPECT_TRUE(board->getRankingButton(0)->isVisible());
    EXPECT_FALSE(board->getRankingButton(1)->isVisible()) << "the chosen ranking's button is hidden";

    // The second ranking was chosen before this tap. If the sub index were kept, list 3 would
    // appear; it goes back to 0, so list 2 does.
    tapNode(board->getModeToggle(1));
    EXPECT_EQ(faces(), (std::vector<unsigned int>{1, 0, 1}));
    EXPECT_EQ(board->getShown(), 2) << "a new mode starts on its first ranking";
    EXPECT_EQ(board->getValueCaption()->getString(), text(31));

    tapNode(board->getModeToggle(2));
    EXPECT_EQ(faces(), (std::vector<unsigned int>{1, 1, 0}));
    EXPECT_EQ(board->getShown(), 4);
    // Sport does not follow the two-per-mode pattern: its sub index is 2, which selects the third
    // caption, while its list index is 4. The chosen caption is white and the others are grey.
    EXPECT_EQ(board->getSub(), 2);
    EXPECT_EQ(board->getValueCaption()->getString(), text(50));
    EXPECT_EQ(board->getRankingCaption(2)->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(board->getRankingCaption(0)->getColor(), engine::Color3B(114, 114, 114));
    board->rankModle1call(nullptr);
    board->rankModle2call(nullptr);
    EXPECT_EQ(board->getShown(), 4) << "sport mode has one ranking";
    EXPECT_EQ(board->getSub(), 2);
}

TEST_F(RankTest, ValuesAreWrittenInTheDefaultFloatFormat) {
    struct Case {
        float value;
        const char* text;
    };
    // The default format keeps six significant digits and drops trailing zeros. That turns 12.0
    // into 12, and 1234567, which a float holds exactly, into 1.23457e+06.
    for (const Case& c : {Case{123.5f, "123.5"}, Case{12.f, "12"}, Case{0.25f, "0.25"}, Case{1234567.f, "1.23457e+06"}})
        EXPECT_EQ(UI_Rank::floatText(c.value), c.text);
}

TEST_F(RankTest, ShortAnswersLeaveEmptyListsAndShortFieldsCutTheList) {
    // Two entries instead of five: lists 0 and 1 are filled and the rest must exist but be empty.
    Snake::RespRank resp = answer(2, 3);
    // A second entry whose values stop one line early.
    Snake::Rank* broken = resp.mutable_rank(1);
    // The entry keeps three ids and three names but gets two values, so the list is cut to 2
    // lines. Portraits do not count towards that length: with none at all, both lines remain and
    // get a default head.
    broken->clear_data();
    broken->add_data(1.f);
    broken->add_data(2.f);
    broken->clear_portrait();
    UI_Rank* board = open(resp);
    EXPECT_EQ(board->getList(0).size(), 3u);
    EXPECT_EQ(board->getList(1).size(), 2u);
    for (int k = 2; k < UI_Rank::kLists; ++k) EXPECT_TRUE(board->getList(k).empty());
    EXPECT_NE(board->getList(1)[0].head, nullptr) << "a missing portrait gives the default face";
    // Shows list 4, which had no entry in the answer. The table must report zero rows for it.
    board->rankType3call(nullptr);
    EXPECT_EQ(board->numberOfCellsInTableView(board->getTable()), 0);

    // Seven entries with one line each: list 4 comes from the fifth entry, and the two after it
    // must not be written beyond the five lists.
    Snake::RespRank six = answer(7, 1);
    board = open(six);
    EXPECT_EQ(board->getList(4).size(), 1u) << "entries past the fifth are ignored";
}

TEST_F(RankTest, PortraitsFromBytesNumbersOrNothing) {
    // Neither bytes nor a number is set, which leads to the default picture and not to null.
    Snake::UserPortrait none;
    engine::Sprite* face = UI_Rank::headPicture(&none);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getTexture(), engine::TextureCache::getInstance().addImage("main/head.png"));

    Snake::UserPortrait numbered;
    // The number becomes part of the file name, so 5 gives account/5.png.
    numbered.set_portraitid(5);
    face = UI_Rank::headPicture(&numbered);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getTexture(), engine::TextureCache::getInstance().addImage("account/5.png"));

    Snake::UserPortrait empty;
    empty.set_portrait("");
    EXPECT_EQ(UI_Rank::headPicture(&empty), nullptr);
    Snake::UserPortrait garbage;
    // Bytes that are present but cannot be decoded give null, with no fallback to the default
    // face. Code that uses the result has to allow for a null head.
    garbage.set_portrait("not a picture");
    EXPECT_EQ(UI_Rank::headPicture(&garbage), nullptr) << "undecodable bytes show no head, and do not crash";
}

}  // namespace
