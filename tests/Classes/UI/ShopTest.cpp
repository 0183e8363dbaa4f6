// The shop: rows of four, the two tabs, buying with the confirmation and wearing at once, the answer that
// lowers the gold or changes what is worn, the countdown of a rented effect, and damaged catalogues. Each
// test writes catalogues of its own, so that counts and prices are the test's.
#include <gtest/gtest.h>

#include <string>

#include "LobbyFixture.h"
#include "UI/MenuSimple.h"
#include "UI/UI_Button.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Shop.h"
#include "game/SnakeCatalogue.h"
#include "engine/base/Clock.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/MenuItemToggle.h"
#include "engine/widget/TableView.h"
#include "engine/widget/TableViewCell.h"
#include "msg_snakesgame.pb.h"

namespace {

using lobbytest::text;

// Purchases and changes of the worn skin are both answered under this id, and the answers sent
// here name no article, so the shop has to remember what it asked for last.
constexpr unsigned short kAlterAnswer = 20;
constexpr unsigned short kBuyArticle = 24;

// Skin i costs 100 + 10 i; effect 500 + k costs 300 + k.
int skinPrice(int i) { return 100 + 10 * i; }
int effectPrice(int k) { return 300 + k; }

// Each test starts with 8 skins, 3 effects and 1000 gold. Catalogues must be written before open
// is called, because the shop reads them as it is built; after that the tests play the server by
// calling answer.
class ShopTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // The catalogue is shared by all tests in the process. It is purged before and after each
        // one, so that no test reads entries left from another.
        SnakeCatalogue::purge();
        writeCatalogues(8, 3);
        manager->setMoney(1000);
    }
    void TearDown() override {
        SnakeCatalogue::purge();
        LobbyTest::TearDown();
    }
    // The name needs a folder in front: everything before the first slash is created as a
    // directory, and without a slash that would be the whole name. The purge comes after the
    // write, so the next read takes the new file. A failed assertion leaves only this helper, not
    // the test that called it.
    void write(const std::string& name, const std::string& text) {
        auto* files = engine::FileUtils::getInstance();
        files->createDirectory(harness->writablePath() + name.substr(0, name.find('/')));
        ASSERT_TRUE(files->writeStringToFile(text, harness->writablePath() + name));
        SnakeCatalogue::purge();
    }
    // Skins are numbered from 0 and effects from 500, so the two ranges stay apart at the sizes
    // used here. The comma goes before each entry except the first, which keeps the list valid
    // JSON for a count of zero as well.
    void writeCatalogues(int skins, int effects) {
        std::string s = R"({"plist": "skin/snakes.plist", "shopplist": "skin/shop.plist", "skins": [)";
        for (int i = 0; i < skins; ++i) {
            s += std::string(i ? "," : "") + R"({"id": )" + std::to_string(i) + R"(, "price": )" +
                 std::to_string(skinPrice(i)) + R"(, "name": "shop_s00.png", "chinesename": "skin )" +
                 std::to_string(i) + "\"}";
        }
        write(SnakeCatalogue::kSkinFile, s + "]}");
        std::string e = R"({"effects": [)";
        for (int k = 0; k < effects; ++k) {
            e += std::string(k ? "," : "") + R"({"id": )" + std::to_string(500 + k) + R"(, "usename": "x", "price": )" +
                 std::to_string(effectPrice(k)) + R"(, "name": "effect/500_sparkle.plist", "snakeid": 1, "name2": "effect )" +
                 std::to_string(k) + R"(", "limitDays": "7 days"})";
        }
        write(SnakeCatalogue::kEffectFile, e + "]}");
    }

    // A menu scene with the bar, and the shop pushed over it as the bar would.
    UI_Shop* open(const Snake::Player& player) {
        engine::Scene* menuScene = engine::Scene::create();
        bar = UI_Button::create();
        bar->buttonInit();
        menuScene->addChild(bar);
        harness->runScene(menuScene);
        // Tests often pass a temporary player, which is gone once the statement calling open ends,
        // so the shop must have taken what it needs from the pointer by then. The bar is handed
        // over so that a purchase can update its gold label.
        engine::Scene* scene = UI_Shop::createScene(&player, bar);
        scene->setTag(UI_Shop::kSceneTag);
        harness->director()->pushScene(scene);
        // The pushed scene has to become the running one before a test taps on anything in it.
        harness->step();
        return dynamic_cast<UI_Shop*>(scene->getChildren()[0]);
    }
    // The articles carry no expiry time, so they stand for permanent ownership. Skin 0 counts as
    // worn unless another one is named.
    static Snake::Player player(std::initializer_list<int> articles, int curskin = 0) {
        Snake::Player p;
        p.set_userid(41);
        for (int id : articles) p.add_article()->set_articleid(id);
        p.set_curskin(curskin);
        return p;
    }
    static std::vector<int> skinOrder(UI_Shop* shop) {
        std::vector<int> ids;
        for (const shopSave& s : shop->getSkins()) ids.push_back(s.id);
        return ids;
    }
    // Null stands for a row without a cell or with an empty one; otherwise the row's menu has to
    // be the cell's first child.
    static MenuSimple* rowMenu(UI_Shop* shop, ssize_t row) {
        engine::TableViewCell* cell = shop->getTable()->cellAtIndex(row);
        return cell && !cell->getChildren().empty() ? dynamic_cast<MenuSimple*>(cell->getChildren()[0]) : nullptr;
    }
    void answer(bool succ) {
        Snake::RspAlterUserData message;
        message.set_succ(succ);
        manager->dispathMsg(kAlterAnswer, &message);
    }
    // Without a notice the text comes back empty, so a test expecting a message fails on the
    // comparison and doesn't crash.
    std::string resultText(UI_Shop* shop) {
        auto* notice = dynamic_cast<UI_Notice*>(shop->getChildByTag(UI_Shop::kWaitTag));
        return notice ? notice->getTextLabel()->getString() : "";
    }

    // Set by open, so it is null before that and belongs to the latest menu scene afterwards.
    UI_Button* bar = nullptr;
};

TEST_F(ShopTest, RowsHoldFourItemsAndALastRowTakesTheRest) {
    struct Case {
        int items;
        ssize_t rows;
    };
    // The row count rounds up: 4 items fill one row, 5 make a second row with a single item, and
    // none give no row at all.
    for (const Case& c : {Case{0, 0}, Case{4, 1}, Case{5, 2}}) {
        SCOPED_TRACE(c.items);
        writeCatalogues(c.items, 0);
        UI_Shop* shop = open(player({}));
        EXPECT_EQ(shop->numberOfCellsInTableView(shop->getTable()), c.rows);
        if (c.items == 5) {
            MenuSimple* second = rowMenu(shop, 1);
            ASSERT_NE(second, nullptr);
            ASSERT_EQ(second->getChildren().size(), 1u);
            EXPECT_FLOAT_EQ(second->getChildren()[0]->getPositionX(), 220.f);
            EXPECT_EQ(rowMenu(shop, 0)->getChildren().size(), 4u);
            EXPECT_EQ(second->getClipNode(), shop->getTable()) << "the table's window clips the row's touches";
        }
        // Takes the shop off again, so that the next round doesn't start with the previous one
        // still on top.
        harness->director()->popScene();
        harness->step();
    }
}

TEST_F(ShopTest, DamagedCataloguesEmptyTheirTabs) {
    write(SnakeCatalogue::kEffectFile, "{not json");
    UI_Shop* shop = open(player({}));
    EXPECT_EQ(shop->getSkins().size(), 8u);
    EXPECT_TRUE(shop->getEffects().empty());
    harness->director()->popScene();
    harness->step();

    writeCatalogues(8, 3);
    // This is valid JSON but a list where an object is expected, a different kind of damage from
    // the unreadable text above. The effect file was written afresh just before, so an empty
    // effect tab can only come from the skin file.
    write(SnakeCatalogue::kSkinFile, "[1, 2]");
    shop = open(player({}));
    EXPECT_TRUE(shop->getSkins().empty());
    EXPECT_TRUE(shop->getEffects().empty()) << "without skins neither tab has anything";
    EXPECT_EQ(shop->numberOfCellsInTableView(shop->getTable()), 0);
}

TEST_F(ShopTest, TheActiveTabTouchedAgainStaysActiveAndKeepsItsRows) {
    UI_Shop* shop = open(player({}));
    ASSERT_EQ(shop->getTab(), UI_Shop::kSkinTab);
    EXPECT_EQ(shop->getHintLabel()->getString(), text(17));
    // Kept to tell a rebuild from no rebuild: reloading would put a new menu object in the row.
    MenuSimple* before = rowMenu(shop, 0);
    // A toggle flips its index by itself when tapped, so the shop has to set it back to 1 for the
    // tab that is already active.
    tapNode(shop->getSkinTab());
    EXPECT_EQ(shop->getTab(), UI_Shop::kSkinTab);
    EXPECT_EQ(shop->getSkinTab()->getSelectedIndex(), 1u);
    EXPECT_EQ(rowMenu(shop, 0), before) << "no reload";

    tapNode(shop->getEffectTab());
    EXPECT_EQ(shop->getTab(), UI_Shop::kEffectTab);
    EXPECT_EQ(shop->getEffectTab()->getSelectedIndex(), 1u);
    EXPECT_EQ(shop->getSkinTab()->getSelectedIndex(), 0u);
    EXPECT_EQ(shop->getHintLabel()->getString(), text(143));
    // The same table serves both tabs and its count follows the active one: 3 effects fit in one
    // row, where 8 skins took two.
    EXPECT_EQ(shop->numberOfCellsInTableView(shop->getTable()), 1);
    tapNode(shop->getEffectTab());
    EXPECT_EQ(shop->getEffectTab()->getSelectedIndex(), 1u);
}

TEST_F(ShopTest, AnOwnedItemIsWornAtOnceAndAnotherOneAsksFirst) {
    writeCatalogues(4, 0);  // one row, all of it in the window
    const int peer = connectLobby();
    UI_Shop* shop = open(player({2}));
    tapNode(shop->itemButton(2));
    EXPECT_EQ(lobbytest::all<UI_Notice>(shop).size(), 1u) << "only the wait notice, no confirmation";
    EXPECT_EQ(resultText(shop), text(94));
    nettest::ReceivedFrame frame;
    Snake::ReqBuyArticle request;
    ASSERT_TRUE(nextMessage(peer, frame, request));
    // Wearing an owned skin goes out under the same command as a purchase; the difference is that
    // no confirmation comes first.
    EXPECT_EQ(frame.header.cmdId, kBuyArticle);
    EXPECT_EQ(request.articleid(), 2);

    answer(true);
    EXPECT_EQ(shop->getCurSkin(), 2);
    EXPECT_EQ(manager->getSkinID(), 2);
    EXPECT_EQ(resultText(shop), text(108));
    EXPECT_EQ(manager->getMoney(), 1000) << "wearing costs nothing";
    // Slightly more than the second for which the result is shown. The notice must be gone before
    // the next tap, or the count of notices below would include it.
    harness->advance(1.1f);
    EXPECT_EQ(shop->getChildByTag(UI_Shop::kWaitTag), nullptr) << "the result goes after a second";

    tapNode(shop->itemButton(3));
    std::vector<UI_Notice*> notices = lobbytest::all<UI_Notice>(shop);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]->getLocalZOrder(), 5);
    EXPECT_TRUE(lobbytest::hasText(notices[0], text(110)));
    EXPECT_FALSE(waitReadable(peer, 0.2)) << "nothing is bought before the player confirms";
    // The confirmation's handler is called directly. Only now may the request for skin 3 go out,
    // and the wait notice takes the place of the question.
    notices[0]->yesButton(nullptr);
    EXPECT_EQ(resultText(shop), text(106));
    ASSERT_TRUE(nextMessage(peer, frame, request));
    EXPECT_EQ(request.articleid(), 3);
}

TEST_F(ShopTest, APurchaseLowersTheGoldOnceConfirmedMovesTheItemUpAndKeepsTheScroll) {
    // Sixteen skins make four rows, which gives the table a distance to scroll; half of its lowest
    // offset is a place that a reset to either end would not hit by chance.
    writeCatalogues(16, 0);
    UI_Shop* shop = open(player({0}));
    engine::TableView* table = shop->getTable();
    const engine::Vec2 middle(0.f, table->minContainerOffset().y / 2);
    table->setContentOffset(middle);
    harness->step();
    // The order matters: isSkinBuy records the chosen item and skinBuy then asks for that one.
    shop->isSkinBuy(9);
    EXPECT_EQ(shop->getChosenId(), 9);
    shop->skinBuy();
    EXPECT_EQ(manager->getMoney(), 1000) << "nothing changes before the answer";

    answer(true);
    // Skin 9 costs 100 + 90 = 190, so 810 must remain, in the manager and on the labels of both
    // the shop and the bar.
    EXPECT_EQ(manager->getMoney(), 1000 - skinPrice(9));
    EXPECT_EQ(shop->getGoldLabel()->getString(), std::to_string(1000 - skinPrice(9)));
    EXPECT_EQ(bar->getMoneyLabel()->getString(), std::to_string(1000 - skinPrice(9)));
    EXPECT_TRUE(shop->isOnstage(9));
    EXPECT_EQ(shop->getCurSkin(), 0) << "bought, not worn";
    EXPECT_EQ(resultText(shop), text(90));
    const std::vector<int> order = skinOrder(shop);
    EXPECT_EQ(order[0], 0);
    // Skin 9 jumps ahead of 1 to 8, which are not owned, and lands behind skin 0, which was there
    // first.
    EXPECT_EQ(order[1], 9) << "owned items come before the rest";
    // The new order means the rows are rebuilt, and that must not throw the player back to another
    // place in the list.
    EXPECT_EQ(table->getContentOffset().y, middle.y);
}

TEST_F(ShopTest, RefusedBuyOrWearChangesNothing) {
    UI_Shop* shop = open(player({3}));
    answer(true);  // an answer before anything was asked
    EXPECT_EQ(shop->getChildByTag(UI_Shop::kWaitTag), nullptr);
    EXPECT_EQ(manager->getMoney(), 1000);

    shop->isSkinBuy(4);
    shop->skinBuy();
    answer(false);
    EXPECT_EQ(resultText(shop), text(92));
    EXPECT_EQ(manager->getMoney(), 1000);
    EXPECT_FALSE(shop->isOnstage(4));

    // Skin 3 is owned, so isSkinBuy alone already sends the request to wear it, and the refusal
    // shows a different text from that of a refused purchase.
    shop->isSkinBuy(3);
    answer(false);
    EXPECT_EQ(resultText(shop), text(109));
    EXPECT_EQ(shop->getCurSkin(), 0);

    Snake::Player other;  // another message type on the same id is ignored
    other.set_userid(1);
    manager->dispathMsg(kAlterAnswer, &other);
    EXPECT_EQ(resultText(shop), text(109));
}

TEST_F(ShopTest, TheWornSkinIsMarkedWornEvenWhenTheArticlesLackIt) {
    // Skin 6 is worn but not among the articles. It must lead the list all the same, followed by
    // the owned skin 1 and then by the rest.
    UI_Shop* shop = open(player({1}, 6));
    const std::vector<shopSave>& skins = shop->getSkins();
    ASSERT_FALSE(skins.empty());
    EXPECT_EQ(skins[0].id, 6);
    EXPECT_EQ(skins[0].state, UI_Shop::kWorn);
    EXPECT_EQ(skins[1].id, 1);
    EXPECT_EQ(skins[1].state, UI_Shop::kOwned);
    EXPECT_EQ(skins[2].state, UI_Shop::kNotOwned);
}

TEST_F(ShopTest, AnEffectNumberedLikeASkinNeverMarksTheSkinWorn) {
    writeCatalogues(4, 0);  // one row
    Snake::Player p = player({0, 1}, 1);
    // Effect number 0 equals the id of skin 0, while the worn skin is 1. If the worn effect were
    // compared with skin ids, skin 0 would be marked worn as well.
    p.set_curvision(0);  // "no effect" as some servers write it
    UI_Shop* shop = open(p);
    EXPECT_TRUE(lobbytest::hasText(shop->itemButton(1), text(107)));
    EXPECT_TRUE(lobbytest::hasText(shop->itemButton(0), text(105))) << "owned, not worn";
}

TEST_F(ShopTest, ARentedEffectCountsDownEachSecondAndIsNotOwnedOnceItEnds) {
    const int64_t now = engine::Clock::timeOfDay().seconds;
    Snake::Player p = player({});
    Snake::Article* rented = p.add_article();
    rented->set_articleid(501);
    // 90061 seconds are 86400 + 3600 + 60 + 1, one of each unit in the countdown text.
    rented->set_exceed_time(now + 90061);
    Snake::Article* ended = p.add_article();
    ended->set_articleid(502);
    ended->set_exceed_time(now - 1);
    UI_Shop* shop = open(p);
    EXPECT_TRUE(shop->isOnstage(501));
    EXPECT_FALSE(shop->isOnstage(502)) << "a rental that ended before the shop opened";
    ASSERT_EQ(shop->getLeftTimes().size(), 1u);
    // The label exists while the skin tab is still showing, and the pointer is used again after
    // the change of tab, so the shop has to keep the label alive across it.
    engine::Label* countdown = shop->getLeftTimes()[0].label;
    EXPECT_EQ(countdown->getString(), "还剩1天1小时1分钟1秒");

    tapNode(shop->getEffectTab());
    ASSERT_NE(shop->itemButton(501), nullptr);
    EXPECT_TRUE(lobbytest::hasText(shop->itemButton(501), "还剩1天1小时1分钟1秒")) << "on the item's plate";

    harness->advance(1.0f);  // the frames move the manual clock too
    EXPECT_EQ(countdown->getString(), "还剩1天1小时1分钟0秒");

    // One second has already passed, so 90060 more bring the rental exactly to its end. The frames
    // run afterwards give the shop a tick in which to notice it.
    engine::Clock::advanceSeconds(90060.0);
    harness->advance(1.0f);
    EXPECT_FALSE(shop->isOnstage(501));
    EXPECT_TRUE(shop->getLeftTimes().empty());
    // The row already built keeps its plate when the rental ends; only a rebuild puts the price of
    // 300 + 1 = 301 there.
    shop->getTable()->reloadData();
    EXPECT_TRUE(lobbytest::hasText(shop->itemButton(501), std::to_string(effectPrice(1))))
        << "priced again at the next rebuild";
}

TEST(ShopCountdown, TextSplitsDaysHoursMinutesAndSeconds) {
    EXPECT_EQ(UI_Shop::countdownText(0), "还剩0天0小时0分钟0秒");
    EXPECT_EQ(UI_Shop::countdownText(59), "还剩0天0小时0分钟59秒");
    // The smaller units are at their highest here, so one second more would make 31 days. Days are
    // not carried into a larger unit.
    EXPECT_EQ(UI_Shop::countdownText(86400 * 30 + 3600 * 23 + 60 * 59 + 59), "还剩30天23小时59分钟59秒");
}

}  // namespace
