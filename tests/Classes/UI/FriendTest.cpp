// The friends screen: the three tabs, the scanned add-friend text (exactly which texts are links), accept,
// ignore and the delete mode against the client manager's lists, the head picture of a row, the own QR code
// file made once and reused, and the friend operations on the wire.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "UI/UI_Notice.h"
#include "UI/UI_friend.h"
#include "engine/bridge/Bridge.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/MenuItemToggle.h"
#include "engine/widget/TableView.h"
#include "engine/widget/TableViewCell.h"
#include "msg_snakesgame.pb.h"
#include "platform/QrScanBridge.h"

namespace {

using lobbytest::text;

// Command id of a friend operation; operations() uses it to pass over the other frames a client
// sends.
constexpr unsigned short kFriendOper = 31;

// Drives the friends screen against the client manager's own lists. Each test starts with both
// lists empty and user 321 signed in, adds numbered people, opens the screen and then compares the
// lists, the notices and the frames the server side received.
class FriendTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override {
        // The base goes first here and last in TearDown, so the manager is used only while the
        // base fixture is set up.
        LobbyTest::SetUp();
        manager->getFriends().clear();
        manager->getRequests().clear();
        manager->setUserid(321);
        manager->setNickname("Me");
    }
    void TearDown() override {
        manager->getFriends().clear();
        manager->getRequests().clear();
        LobbyTest::TearDown();
    }
    // The default portraitid of -1 means no picture number; such a row shows main/head.png unless
    // it has picture bytes.
    static std::unique_ptr<friendmsg> person(int id, const std::string& name, int portraitid = -1) {
        auto record = std::make_unique<friendmsg>();
        record->friendid = id;
        record->name = name;
        record->portraitid = portraitid;
        return record;
    }
    // Ids run from 100 and names from f0, so addFriends(3) makes 100, 101 and 102. Each call
    // starts again at 100; a second one would repeat ids.
    void addFriends(int n) {
        for (int i = 0; i < n; ++i) manager->getFriends().push_back(person(100 + i, "f" + std::to_string(i)));
    }
    // Requests run from 200, so an id alone tells which list a person came from.
    void addRequests(int n) {
        for (int i = 0; i < n; ++i) manager->getRequests().push_back(person(200 + i, "r" + std::to_string(i)));
    }
    // The screen is pushed over a menu scene so that popScene() has something to return to. The
    // step makes the pushed scene the running one before the tests touch it.
    UI_friend* open() {
        engine::Scene* menu = engine::Scene::create();
        menu->setTag(kMenuSceneTag);
        harness->runScene(menu);
        engine::Scene* scene = UI_friend::createScene();
        harness->director()->pushScene(scene);
        harness->step();
        return dynamic_cast<UI_friend*>(scene->getChildren()[0]);
    }
    // Keeps the order of the list, so comparisons also check that the people left over did not
    // change places.
    std::vector<int> ids(const std::vector<std::unique_ptr<friendmsg>>& list) {
        std::vector<int> out;
        for (const auto& f : list) out.push_back(f->friendid);
        return out;
    }
    // The texts of the notices on the screen.
    static std::vector<std::string> notices(UI_friend* screen) {
        // Includes notices still open from earlier actions, in the order of the screen's children;
        // those without a label are passed over.
        std::vector<std::string> out;
        for (engine::Node* child : screen->getChildren())
            if (auto* notice = dynamic_cast<UI_Notice*>(child))
                if (notice->getTextLabel()) out.push_back(notice->getTextLabel()->getString());
        return out;
    }
    // The friend operations the server received, as (friend id, operation).
    std::vector<std::pair<int, int>> operations(int peer, size_t expected) {
        // Stops at the expected count or when no further message arrives, so a missing operation
        // shows as a shorter list. Operations beyond the count stay unread; tests that must rule
        // them out check the socket as well.
        std::vector<std::pair<int, int>> out;
        nettest::ReceivedFrame frame;
        Snake::ReqFriendOper oper;
        while (out.size() < expected && nextMessage(peer, frame, oper)) {
            if (frame.header.cmdId != kFriendOper) continue;
            EXPECT_EQ(oper.userid(), 321);
            out.emplace_back(oper.friendid(), static_cast<int>(oper.opt()));
        }
        return out;
    }
    // A failed ASSERT leaves only this helper, not the test that called it. The tap goes to the
    // row's picture, the node that reacts to touch.
    void tapRow(UI_friend* screen, int tableTag, ssize_t row) {
        engine::TableView* table = screen->getTable(tableTag);
        engine::TableViewCell* cell = table->cellAtIndex(row);
        ASSERT_NE(cell, nullptr);
        tapNode(cell->getChildByTag(UI_friend::kRowPictureTag));
    }
};

TEST(FriendScanText, OnlyAnAddFriendLinkNamesAnId) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<int> id;
    };
    // The accepted texts hold the link with one backslash, and a whole 32-bit number between fid=
    // and the first & of the text. An & before the field therefore spoils it, while the field may
    // stand ahead of the link, as in the case that gives 9. 4294967296 is one more than 32 bits
    // can hold.
    const Case cases[] = {
        {"the link", "vellsnake:\\addfriend?fid=123&", 123},
        {"text around it", "see [vellsnake:\\addfriend?fid=77&] now", 77},
        {"a negative id", "vellsnake:\\addfriend?fid=-5&", -5},
        {"the field ahead of the link", "fid=9&vellsnake:\\addfriend?", 9},
        {"no final &", "vellsnake:\\addfriend?fid=123", std::nullopt},
        {"an & in front", "&vellsnake:\\addfriend?fid=123&", std::nullopt},
        {"an & before the field", "vellsnake:\\addfriend?&fid=123&", std::nullopt},
        {"no link", "fid=123&", std::nullopt},
        {"no field", "vellsnake:\\addfriend?id=123&", std::nullopt},
        {"two backslashes", "vellsnake:\\\\addfriend?fid=1&", std::nullopt},
        {"an empty id", "vellsnake:\\addfriend?fid=&", std::nullopt},
        {"an id with letters", "vellsnake:\\addfriend?fid=12ab&", std::nullopt},
        {"an id beyond 32 bits", "vellsnake:\\addfriend?fid=4294967296&", std::nullopt},
        {"empty", "", std::nullopt},
        {"null", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int id = 0;
        EXPECT_EQ(UI_friend::readScannedId(c.text, id), c.id.has_value());
        // The id is compared only where one is expected; for a refused text just the return value
        // counts.
        if (c.id) {
            EXPECT_EQ(id, *c.id);
        }
    }
}

// Feeds the scan callback directly, without a scanner, and watches both the wire and the notices.
TEST_F(FriendTest, AScannedLinkSendsTheUnmaskedIdAndAnythingElseIsAWrongCode) {
    const int peer = connectLobby();
    UI_friend* screen = open();
    // The link carries the id XORed with this mask, and the same XOR takes it off again: (321 ^
    // mask) ^ mask is 321. The 123 in the link therefore reaches the server as 123 ^ mask.
    const int mask = manager->getFriendIdMask();

    UI_friend::ScanQrcodeCallBack(1, "vellsnake:\\addfriend?fid=123&", QrScanBridge::getInst(), screen);
    EXPECT_EQ(operations(peer, 1), (std::vector<std::pair<int, int>>{{123 ^ mask, UI_friend::OPT_ADD}}));
    EXPECT_EQ(notices(screen), std::vector<std::string>{text(126)});

    // The cast is needed because the list must hold a single type, and a bare nullptr has its own.
    for (const char* wrong : {"vellsnake:\\addfriend?fid=123", "&vellsnake:\\addfriend?fid=123&",
                              static_cast<const char*>(nullptr)}) {
        UI_friend::ScanQrcodeCallBack(1, wrong, QrScanBridge::getInst(), screen);
    }
    const std::vector<std::string> shown = notices(screen);
    // Counted, not compared as a whole list, because the notice from the good scan is still open.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), UI_friend::kWrongCodeText), 3);
    EXPECT_FALSE(waitReadable(peer, 0.2)) << "a wrong code sends nothing";
    // Every notice closes itself after a second.
    harness->advance(1.1f);
    EXPECT_TRUE(notices(screen).empty());
}

TEST_F(FriendTest, OwnCodeCarriesTheMaskedIdAndTheScanRowStartsTheScanner) {
    EXPECT_EQ(UI_friend::addFriendPayload(),
              "vellsnake:\\addfriend?fid=" + std::to_string(321 ^ manager->getFriendIdMask()) + "&");
    // The registered method stands in for the platform's scanner and only counts its starts, so it
    // has to be in place before the row is touched.
    int started = 0;
    engine::Bridge::getInstance()->registerStaticMethod(QrScanBridge::kToolsClass, QrScanBridge::kStartMethod,
                                                        QrScanBridge::kVoidSignature, [&](const engine::BridgeArgs&) {
                                                            ++started;
                                                            return engine::BridgeValue();
                                                        });
    UI_friend* screen = open();
    engine::TableViewCell* row = screen->getTable(UI_friend::kAddTableTag)->cellAtIndex(0);
    ASSERT_NE(row, nullptr);
    engine::Node* picture = row->getChildByTag(UI_friend::kRowPictureTag);
    // The picture's position is relative to its row, so the row converts it to the world point the
    // touch needs.
    const engine::Vec2 middle = row->convertToWorldSpace(picture->getPosition());
    // Began and Ended are sent apart, unlike in a tap, so the dimmed state between them can be
    // checked.
    harness->touch(0, middle, testsupport::TouchPhase::Began);
    EXPECT_EQ(picture->getOpacity(), 125) << "the row dims while the finger is down";
    harness->touch(0, middle, testsupport::TouchPhase::Ended);
    EXPECT_EQ(picture->getOpacity(), 255);
    EXPECT_EQ(started, 1);

    // The scanner's answer comes back to this screen through the messaging library.
    engine::Bridge::getInstance()->postMessage(QrScanBridge::kScanMessageId, std::string("1"), std::string("hello"));
    harness->step();
    // "hello" is no link, so the wrong-code notice proves that the answer went from the bridge to
    // this screen.
    EXPECT_EQ(notices(screen), std::vector<std::string>{UI_friend::kWrongCodeText});
}

TEST_F(FriendTest, ALateScanAnswerReachesNoClosedScreen) {
    engine::Bridge::getInstance()->registerStaticMethod(QrScanBridge::kToolsClass, QrScanBridge::kStartMethod,
                                                        QrScanBridge::kVoidSignature,
                                                        [](const engine::BridgeArgs&) { return engine::BridgeValue(); });
    UI_friend* screen = open();
    screen->openScanner();
    // The step after the pop lets the screen really go before the answer arrives.
    harness->director()->popScene();
    harness->step();
    engine::Bridge::getInstance()->postMessage(QrScanBridge::kScanMessageId, std::string("1"), std::string("x"));
    harness->step();  // would use the freed screen without the bridge forgetting it
    // A null callback shows that closing the screen also withdrew it from the scanner bridge.
    EXPECT_EQ(QrScanBridge::getInst()->getCallback(), nullptr);
}

// Tapping the tab already shown must change nothing, while leaving it and coming back must reload.
// The number of rows in the table tells the two apart.
TEST_F(FriendTest, TheShownTabStaysAndIsNotReloaded) {
    addFriends(2);
    UI_friend* screen = open();
    EXPECT_EQ(screen->getPage(), UI_friend::kAddPage);
    EXPECT_TRUE(screen->getPageNode(UI_friend::kAddPage)->isVisible());

    tapNode(screen->getTab(UI_friend::kFriendPage));
    EXPECT_EQ(screen->getPage(), UI_friend::kFriendPage);
    EXPECT_TRUE(screen->getPageNode(UI_friend::kFriendPage)->isVisible());
    EXPECT_FALSE(screen->getPageNode(UI_friend::kAddPage)->isVisible());
    // Index 1 is the selected face of a tab, and exactly one tab may show it.
    for (int n = 0; n < UI_friend::kPages; ++n)
        EXPECT_EQ(screen->getTab(n)->getSelectedIndex(), n == UI_friend::kFriendPage ? 1u : 0u) << n;

    engine::TableView* table = screen->getTable(UI_friend::kFriendTableTag);
    EXPECT_NE(table->cellAtIndex(1), nullptr);
    // Put straight into the manager's list without telling the screen, so row 2 can appear only
    // through a reload.
    manager->getFriends().push_back(person(150, "new"));
    tapNode(screen->getTab(UI_friend::kFriendPage));
    EXPECT_EQ(screen->getPage(), UI_friend::kFriendPage);
    // A toggle flips its face on every tap, so the screen has to set it back when the shown tab is
    // tapped.
    EXPECT_EQ(screen->getTab(UI_friend::kFriendPage)->getSelectedIndex(), 1u) << "its face is put back";
    EXPECT_EQ(table->cellAtIndex(2), nullptr) << "no reload";

    tapNode(screen->getTab(UI_friend::kRequestPage));
    tapNode(screen->getTab(UI_friend::kFriendPage));
    EXPECT_NE(table->cellAtIndex(2), nullptr) << "coming back reloads";
}

TEST_F(FriendTest, AcceptMovesTheRequestToTheFriendsAndIgnoreDropsIt) {
    const int peer = connectLobby();
    addFriends(1);
    addRequests(3);
    UI_friend* screen = open();
    screen->friendrequestfun(nullptr);

    // Row 1 of 200, 201 and 202 is 201. That leaves 200 and 202, so row 0 in the next call is 200;
    // a row always refers to the list as it stands at that moment.
    screen->AcceptFriendRuq(1);  // r1
    EXPECT_EQ(ids(manager->getRequests()), (std::vector<int>{200, 202}));
    EXPECT_EQ(ids(manager->getFriends()), (std::vector<int>{100, 201}));
    screen->IgnoreFriendRuq(0);  // r0
    EXPECT_EQ(ids(manager->getRequests()), (std::vector<int>{202}));
    // Compared unsorted: the server must hear of the accept before the refusal.
    EXPECT_EQ(operations(peer, 2), (std::vector<std::pair<int, int>>{{201, UI_friend::OPT_AGREE}, {200, UI_friend::OPT_REFUSE}}));
    // The table's row count follows the list, here down to the one request that is left.
    EXPECT_EQ(screen->numberOfCellsInTableView(screen->getTable(UI_friend::kRequestTableTag)), 1);

    // Rows that no longer exist do nothing.
    for (int row : {-1, 1, 5}) {
        screen->AcceptFriendRuq(row);
        screen->IgnoreFriendRuq(row);
    }
    // One request remains, so of the rows tried 1 lies just past the end, 5 far past it and -1
    // before the start. Lists and wire must all stay as they were.
    EXPECT_EQ(ids(manager->getRequests()), (std::vector<int>{202}));
    EXPECT_EQ(ids(manager->getFriends()), (std::vector<int>{100, 201}));
    EXPECT_FALSE(waitReadable(peer, 0.2));
}

// Goes through the real buttons of a cell instead of the handlers, to show that a button passes on
// the row it sits in.
TEST_F(FriendTest, TheRowButtonsActOnTheirOwnRow) {
    const int peer = connectLobby();
    addRequests(2);
    UI_friend* screen = open();
    tapNode(screen->getTab(UI_friend::kRequestPage));
    engine::TableViewCell* second = screen->getTable(UI_friend::kRequestTableTag)->cellAtIndex(1);
    ASSERT_NE(second, nullptr);
    // Found in the order of the cell's children, which puts the right-hand button second.
    std::vector<engine::MenuItemSprite*> buttons = lobbytest::all<engine::MenuItemSprite>(second);
    ASSERT_EQ(buttons.size(), 2u);
    tapNode(buttons[1]);  // accept, the right one
    EXPECT_EQ(operations(peer, 1), (std::vector<std::pair<int, int>>{{201, UI_friend::OPT_AGREE}}));
    EXPECT_EQ(ids(manager->getFriends()), std::vector<int>{201});
}

// Covers the whole delete mode: marks count only inside it, a second touch takes a mark off, and
// the confirm removes the marked friends, tells the server and leaves the mode.
TEST_F(FriendTest, MarkingRowsOneAndThreeOfFiveDeletesExactlyThoseTwo) {
    const int peer = connectLobby();
    addFriends(5);
    UI_friend* screen = open();
    tapNode(screen->getTab(UI_friend::kFriendPage));

    tapRow(screen, UI_friend::kFriendTableTag, 1);
    EXPECT_TRUE(screen->getMarked().empty()) << "outside delete mode a touch does nothing";
    screen->deleteFriendcall(nullptr);
    EXPECT_TRUE(screen->isDeleting());
    tapRow(screen, UI_friend::kFriendTableTag, 1);
    tapRow(screen, UI_friend::kFriendTableTag, 3);
    tapRow(screen, UI_friend::kFriendTableTag, 0);
    tapRow(screen, UI_friend::kFriendTableTag, 0);  // marked and unmarked again
    // Marks are reported as rows, not ids: rows 1 and 3 are the friends 101 and 103.
    EXPECT_EQ(screen->getMarked(), (std::unordered_set<int>{1, 3}));
    // A marked row shows the dot in its ring.
    engine::TableViewCell* marked = screen->getTable(UI_friend::kFriendTableTag)->cellAtIndex(1);
    // The dot is the last sprite in the cell. The cache returns the same texture object for the
    // same file, so comparing pointers compares pictures.
    EXPECT_EQ(lobbytest::all<engine::Sprite>(marked).back()->getTexture(),
              engine::TextureCache::getInstance().addImage("friend/circle_on.png"));

    screen->deleteFriendOK(nullptr);
    EXPECT_EQ(ids(manager->getFriends()), (std::vector<int>{100, 102, 104}));
    std::vector<std::pair<int, int>> sent = operations(peer, 2);
    // The marks are an unordered set, so the order of the two deletions on the wire is not fixed;
    // sorting makes the comparison independent of it.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{101, UI_friend::OPT_DELETE}, {103, UI_friend::OPT_DELETE}}));
    EXPECT_EQ(notices(screen), std::vector<std::string>{text(127)});
    EXPECT_FALSE(screen->isDeleting());
    // The marks have to go with the mode, or the next delete mode would start with rows already
    // chosen.
    EXPECT_TRUE(screen->getMarked().empty());
}

// An empty confirm shows its own notice, text 128 where a real deletion shows 127, and still
// leaves delete mode.
TEST_F(FriendTest, ConfirmingWithNothingMarkedSendsNothing) {
    const int peer = connectLobby();
    addFriends(2);
    UI_friend* screen = open();
    screen->friendlistfun(nullptr);
    screen->deleteFriendcall(nullptr);
    screen->deleteFriendOK(nullptr);
    EXPECT_EQ(notices(screen), std::vector<std::string>{text(128)});
    EXPECT_EQ(manager->getFriends().size(), 2u);
    EXPECT_FALSE(screen->isDeleting());
    EXPECT_FALSE(waitReadable(peer, 0.2));
}

TEST_F(FriendTest, CancelLeavesDeleteModeWithNothingMarked) {
    addFriends(3);
    UI_friend* screen = open();
    screen->friendlistfun(nullptr);
    engine::Node* bar = screen->getBottomBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(lobbytest::hasText(bar, text(102)));
    screen->deleteFriendcall(nullptr);
    // The bar is asked for again after each change of mode, so the checks do not rely on its being
    // the same node as before.
    EXPECT_TRUE(lobbytest::hasText(screen->getBottomBar(), text(124)));
    EXPECT_TRUE(lobbytest::hasText(screen->getBottomBar(), text(125)));
    tapRow(screen, UI_friend::kFriendTableTag, 0);
    screen->cancelDeleteFriend(nullptr);
    EXPECT_FALSE(screen->isDeleting());
    EXPECT_TRUE(screen->getMarked().empty());
    EXPECT_TRUE(lobbytest::hasText(screen->getBottomBar(), text(102)));
    // Row 0 was marked when the mode was cancelled, so a cancel that deleted would leave two
    // friends.
    EXPECT_EQ(manager->getFriends().size(), 3u);
}

// A mark made by row has to survive a shift of the rows. Friends 100, 101 and 102 stand in rows 0
// to 2 and row 1 is marked; once 100 is gone, row 1 is 102, yet 101 must be deleted.
TEST_F(FriendTest, AMarkStaysWithItsFriendWhenTheListChangesBeforeTheConfirm) {
    const int peer = connectLobby();
    addFriends(3);
    UI_friend* screen = open();
    screen->friendlistfun(nullptr);
    screen->deleteFriendcall(nullptr);
    tapRow(screen, UI_friend::kFriendTableTag, 1);  // f1, id 101
    // The server drops f0 meanwhile: row 1 now shows f2.
    Snake::RspFridList list;
    Snake::objFriend* gone = list.add_frid();
    gone->set_friendid(100);
    gone->set_status(Snake::STATUS_DELETE);
    // Handed to the manager directly, as if the server had sent it while the marks were still
    // open.
    manager->onFriendList(32, &list);
    screen->deleteFriendOK(nullptr);
    // Had the mark stayed with the row number, 101 would be left here instead of 102.
    EXPECT_EQ(ids(manager->getFriends()), std::vector<int>{102});
    EXPECT_EQ(operations(peer, 1), (std::vector<std::pair<int, int>>{{101, UI_friend::OPT_DELETE}}));
}

TEST_F(FriendTest, RowsShowOnlineStateSexAndTheHeadPicture) {
    // A real picture's bytes for the portrait case.
    std::ifstream in(engine::FileUtils::getInstance()->fullPathForFilename("account/3.png"), std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty());
    struct Case {
        const char* name;
        std::string portrait;
        int portraitid;
        const char* picture;  // null: a masked picture of the bytes
    };
    // Picture bytes come first, then the number, then the default head. Bytes that cannot be read
    // as a picture fall back to the default as well.
    const Case cases[] = {{"neither bytes nor number", "", -1, "main/head.png"},
                          {"a picture number", "", 4, "account/4.png"},
                          {"bytes win over the number", png, 4, nullptr},
                          {"bytes that are no picture", "garbage", -1, "main/head.png"}};
    int n = 0;
    for (const Case& c : cases) {
        auto record = person(100 + n, "p" + std::to_string(n), c.portraitid);
        record->portrait = c.portrait;
        // Even rows are online with sex 0 and odd rows offline with sex 1, so both states of each
        // sign occur among the four rows.
        record->online = n % 2 == 0;
        record->sex = n % 2;
        manager->getFriends().push_back(std::move(record));
        ++n;
    }
    UI_friend* screen = open();
    screen->friendlistfun(nullptr);
    engine::TableView* table = screen->getTable(UI_friend::kFriendTableTag);
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].name);
        engine::TableViewCell* cell = table->cellAtIndex(i);
        ASSERT_NE(cell, nullptr);
        std::vector<engine::Sprite*> sprites = lobbytest::all<engine::Sprite>(cell->getChildByTag(UI_friend::kRowPictureTag));
        // Head, sex sign, online sign in that order after the row's own background.
        std::vector<engine::Texture2D*> textures;
        for (engine::Sprite* s : sprites) textures.push_back(s->getTexture());
        // Looks a file up by its cached texture. A file the row does not use is loaded by the
        // call, but its texture is not among the row's, so the answer is false.
        auto has = [&](const char* file) {
            return std::find(textures.begin(), textures.end(), cache.addImage(file)) != textures.end();
        };
        // A picture made from bytes has no file to compare with, so that case is checked by ruling
        // out the default head and the numbered picture.
        if (cases[i].picture) EXPECT_TRUE(has(cases[i].picture));
        else EXPECT_FALSE(has("main/head.png") || has("account/4.png"));
        EXPECT_TRUE(has(i % 2 ? "friend/male.png" : "friend/female.png"));
        EXPECT_TRUE(has(i % 2 == 0 ? "friend/online.png" : "friend/offline.png"));
        EXPECT_TRUE(lobbytest::hasText(cell, text(i % 2 == 0 ? 135 : 136)));
        EXPECT_TRUE(lobbytest::hasText(cell, "p" + std::to_string(i)));
    }
}

TEST_F(FriendTest, TheOwnCodeFileIsWrittenOnceAndReused) {
    // The file is named after the signed-in user's id, 321 in these tests.
    const std::string file = harness->writablePath() + "321.png";
    EXPECT_EQ(UI_friend::qrCodeFile(), file);
    UI_friend* screen = open();
    ASSERT_TRUE(engine::FileUtils::getInstance()->isFileExist(file));
    ASSERT_NE(screen->getQrSprite(), nullptr);
    // The middle 90 % of the picture, 190 wide on screen.
    const engine::Size size = screen->getQrSprite()->getTexture()->getContentSize();
    // The shown part is cut to 90 % of the texture's width, and scaling then brings that part to
    // 190 whatever the file's own size.
    EXPECT_NEAR(screen->getQrSprite()->getTextureRect().size.width, size.width * 0.9f, 0.01f);
    EXPECT_NEAR(screen->getQrSprite()->getBoundingBox().size.width, 190.f, 0.01f);
    harness->director()->popScene();
    harness->step();

    // Another picture under that name is what the next visit shows: it is not written again.
    engine::TextureCache::getInstance().removeTextureForKey(file);
    // A valid picture that is not the code: the screen can load it, so it has no cause to write
    // the file anew, and any rewriting would show as changed bytes.
    std::ifstream in(engine::FileUtils::getInstance()->fullPathForFilename("account/5.png"), std::ios::binary);
    const std::string other((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(other, file));
    screen = open();
    // Read from disk, so this checks the file itself and not a texture kept in the cache.
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(file), other);
    ASSERT_NE(screen->getQrSprite(), nullptr);
}

// The file's mere existence is not enough for reuse: one that cannot be loaded as a picture is
// replaced, and the sprite comes up in the same visit.
TEST_F(FriendTest, ABrokenCodeFileIsWrittenAgain) {
    const std::string file = harness->writablePath() + "321.png";
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile("half a pic", file));
    UI_friend* screen = open();
    ASSERT_NE(screen->getQrSprite(), nullptr);
    EXPECT_NE(engine::FileUtils::getInstance()->getStringFromFile(file), "half a pic");
    // No partial file may be left beside the finished one.
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(file + ".part"));
}

TEST_F(FriendTest, BackKeyOpensOneQuitConfirmation) {
    UI_friend* screen = open();
    harness->releaseKey(engine::KeyCode::Back);
    // The second press comes with no frame in between and must find the confirmation already open.
    harness->releaseKey(engine::KeyCode::Back);
    int quits = 0;
    for (engine::Node* child : screen->getChildren()) quits += child->getTag() == UI_friend::kQuitTag;
    EXPECT_EQ(quits, 1);
}

}  // namespace
