// The mail screen: the list and its empty state, the refresh that shows new mail, the reading popup's gold
// and text views, collecting and deleting on the server's word only, the bulk buttons, several changes
// waiting for their answers at once, and the bar's mail mark on closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "UI/UI_Button.h"
#include "UI/UI_Mail.h"
#include "UI/UI_Notice.h"
#include "UI/UI_ReadMail.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/TableView.h"
#include "engine/widget/TableViewCell.h"
#include "msg_snakesgame.pb.h"

namespace {

using lobbytest::text;

// Command id of the status request that goes out to the server. The id below is that of the answer
// handler, which the screen registers with the manager.
constexpr unsigned short kMailStatus = 30;
constexpr unsigned short kAlterAnswer = 20;

// Most tests here follow one order: connect if a request has to go out, give the mails, open the
// screen, act, read the request from the peer, then hand in the answer. The mails come before
// open() so that the rows are there at once; the refresh test turns that round on purpose.
class MailTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // The list is emptied before and after each test, so rows and request lists hold nothing
        // but the mails a test gives.
        manager->getAllMail().clear();
        // request() checks this user id in each status request, and the gold sums in the tests
        // start from the 1000 set below. Changing either value breaks those expectations.
        manager->setUserid(55);
        manager->setMoney(1000);
    }
    void TearDown() override {
        manager->getAllMail().clear();
        LobbyTest::TearDown();
    }
    // The mail type follows from the gold: above zero makes a gold mail, otherwise a text mail of
    // type 2. The body is built from the id, so mail 3 reads "body of 3" and a popup can be
    // matched to its mail.
    static myMail mail(int id, int status, float gold = 0.f, const std::string& title = "title") {
        myMail m;
        m.mailid = id;
        m.mailtype = gold > 0 ? UI_Mail::kGoldMail : 2;
        m.mailtitle = title;
        m.mailvalue = "body of " + std::to_string(id);
        m.mailstatus = status;
        m.data = gold;
        return m;
    }
    // Listed newest first: the last given is row 0.
    void give(const std::vector<myMail>& mails) { manager->setMyMail(mails); }
    // The pointer is borrowed from the manager's list, and null means the mail is gone. A
    // confirmed delete frees the entry, so the tests look a mail up again after an answer and do
    // not keep the pointer.
    myMail* find(int id) {
        for (auto& m : manager->getAllMail())
            if (m->mailid == id) return m.get();
        return nullptr;
    }
    // Builds the menu scene with a button bar, runs it and pushes the mail scene on top, so
    // closing the screen has a scene to return to. The bar is handed to the mail screen, which
    // updates its gold label and mail mark. The step runs a frame with the new scene, whose first
    // child is the screen.
    UI_Mail* open() {
        engine::Scene* menu = engine::Scene::create();
        menu->setTag(kMenuSceneTag);
        bar = UI_Button::create();
        bar->buttonInit();
        menu->addChild(bar);
        harness->runScene(menu);
        engine::Scene* scene = UI_Mail::createScene(bar);
        scene->setTag(UI_Mail::kSceneTag);
        harness->director()->pushScene(scene);
        harness->step();
        return dynamic_cast<UI_Mail*>(scene->getChildren()[0]);
    }
    // The next mail status request: (id, status) pairs.
    std::vector<std::pair<int, int>> request(int peer) {
        // Frames with another command id are skipped, so other traffic on the connection does not
        // disturb a test. Ids and statuses travel as two parallel lists, which must be equally
        // long to be paired by index. A request with empty lists gives an empty result too; a
        // missing request is told apart by the recorded failure.
        nettest::ReceivedFrame frame;
        Snake::ReqMailStatus req;
        std::vector<std::pair<int, int>> out;
        while (nextMessage(peer, frame, req)) {
            if (frame.header.cmdId != kMailStatus) continue;
            EXPECT_EQ(req.userid(), 55);
            EXPECT_EQ(req.mailid_size(), req.mailstatus_size());
            for (int i = 0; i < req.mailid_size(); ++i) out.emplace_back(req.mailid(i), req.mailstatus(i));
            return out;
        }
        ADD_FAILURE() << "no mail status request";
        return out;
    }
    // Calls the registered handler directly instead of sending bytes from the peer, so the effect
    // is there when the call returns. The message carries success or failure and no mail id, so
    // the screen has to know by itself which change is being answered.
    void answer(bool succ) {
        Snake::RspAlterUserData message;
        message.set_succ(succ);
        manager->dispathMsg(kAlterAnswer, &message);
    }
    // Mail ids in the order of the screen's own items, row 0 first. This can differ from the
    // manager's list until the screen refreshes.
    static std::vector<int> rows(UI_Mail* screen) {
        std::vector<int> out;
        for (myMail* m : screen->getItems()) out.push_back(m->mailid);
        return out;
    }
    // Looks at direct children of the screen and passes over notices without a text label, whose
    // string could not be read.
    static std::vector<std::string> notices(UI_Mail* screen) {
        std::vector<std::string> out;
        for (engine::Node* child : screen->getChildren())
            if (auto* notice = dynamic_cast<UI_Notice*>(child))
                if (notice->getTextLabel()) out.push_back(notice->getTextLabel()->getString());
        return out;
    }

    // Set by open() and replaced by each further call; it is null until then.
    UI_Button* bar = nullptr;
};

// The mail arrives after the screen is open, so nothing but the timed refresh can bring it in. The
// two advances add up to 4.1 seconds: at 3.5 the picture must still stand, at 4.1 it must be gone
// and the row listed.
TEST_F(MailTest, TheEmptyPictureGoesWithinFourSecondsOfAMailArriving) {
    UI_Mail* screen = open();
    EXPECT_NE(screen->getPanel()->getChildByTag(UI_Mail::kEmptyTag), nullptr);
    give({mail(1, UI_Mail::Mail_UnRead)});
    harness->advance(3.5f);
    EXPECT_NE(screen->getPanel()->getChildByTag(UI_Mail::kEmptyTag), nullptr) << "not before the refresh";
    harness->advance(0.6f);
    EXPECT_EQ(screen->getPanel()->getChildByTag(UI_Mail::kEmptyTag), nullptr);
    EXPECT_EQ(rows(screen), std::vector<int>{1});
}

TEST_F(MailTest, RowsShowTheUnreadDotAndCutLongTextsWithDots) {
    // Mail 2 is given last and so becomes row 0. The 60 wide letters are meant to overflow the
    // title line of mail 1 in row 1, while "short" fits.
    give({mail(1, UI_Mail::Mail_Readed, 0.f, std::string(60, 'W')), mail(2, UI_Mail::Mail_UnRead, 0.f, "short")});
    UI_Mail* screen = open();
    ASSERT_EQ(rows(screen), (std::vector<int>{2, 1}));
    engine::TableView* table = screen->getTable();
    // Counts labels that are exactly "..." at x 490, so dots inside a longer text or elsewhere in
    // the cell do not count. Each match adds 1, as the comparison is a bool.
    auto dotsAt490 = [](engine::TableViewCell* cell) {
        int n = 0;
        for (engine::Label* label : lobbytest::all<engine::Label>(cell))
            n += label->getString() == "..." && label->getPositionX() == 490.f;
        return n;
    };
    // The dot is recognised by its texture: the cache hands out the same object for the same path,
    // so comparing pointers is enough. A cell without such a sprite counts as having no visible
    // dot.
    auto dotVisible = [](engine::TableViewCell* cell) {
        for (engine::Sprite* s : lobbytest::all<engine::Sprite>(cell))
            if (s->getTexture() == engine::TextureCache::getInstance().addImage("mail/notice.png")) return s->isVisible();
        return false;
    };
    // The long title gets "..." on its line; the bodies are short.
    EXPECT_EQ(dotsAt490(table->cellAtIndex(1)), 1);
    EXPECT_EQ(dotsAt490(table->cellAtIndex(0)), 0);
    EXPECT_TRUE(dotVisible(table->cellAtIndex(0)));
    EXPECT_FALSE(dotVisible(table->cellAtIndex(1)));
    EXPECT_TRUE(lobbytest::hasText(table->cellAtIndex(0), text(37)));
}

TEST_F(MailTest, OpeningAnUnreadGoldMailSendsNothingAndCollectingAddsItsGoldOnce) {
    // The connection is needed before anything is collected, because a change that cannot be sent
    // is dropped and never waits for an answer.
    const int peer = connectLobby();
    give({mail(7, UI_Mail::Mail_UnRead, 50.7f)});
    UI_Mail* screen = open();
    screen->mailStatus(0);
    UI_ReadMail* popup = screen->getReadMail();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isGoldView());
    EXPECT_EQ(popup->getCloseButton(), nullptr) << "the gold view has no way out but collecting";
    EXPECT_TRUE(lobbytest::hasText(popup, text(119)));
    EXPECT_TRUE(lobbytest::hasText(popup, "50.7"));
    // Waits a fifth of a second for any bytes at all, which is stricter than looking for a status
    // request. A text mail would have been marked read on opening.
    EXPECT_FALSE(waitReadable(peer, 0.2)) << "opening it sends nothing";
    EXPECT_EQ(find(7)->mailstatus, UI_Mail::Mail_UnRead);

    tapNode(popup->getMainButton());
    // Collecting from the popup asks for the status Mail_Got, whereas the collect-all button asks
    // for Mail_Readed for the same kind of mail.
    EXPECT_EQ(request(peer), (std::vector<std::pair<int, int>>{{7, UI_Mail::Mail_Got}}));
    EXPECT_EQ(find(7)->mailstatus, UI_Mail::Mail_UnRead) << "nothing changes before the answer";
    answer(true);
    EXPECT_EQ(manager->getMoney(), 1050) << "1000 + 50.7, truncated";
    EXPECT_EQ(bar->getMoneyLabel()->getString(), "1050");
    EXPECT_EQ(notices(screen), std::vector<std::string>{text(134)});
    EXPECT_EQ(find(7)->mailstatus, UI_Mail::Mail_Got);
    // The gold in the mail is set to zero once credited. That is what keeps a later collect-all
    // from adding it again.
    EXPECT_EQ(find(7)->data, 0.f);
    // The popup is fetched again because the answer changes the view, and the pointer taken before
    // it may no longer be the one on screen.
    popup = screen->getReadMail();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isGoldView()) << "the popup turns into the text view";
    EXPECT_NE(popup->getCloseButton(), nullptr);
    EXPECT_TRUE(screen->getPending().empty());
}

TEST_F(MailTest, ARefusedCollectLeavesTheGoldViewOpen) {
    const int peer = connectLobby();
    give({mail(7, UI_Mail::Mail_UnRead, 20.f)});
    UI_Mail* screen = open();
    screen->mailStatus(0);
    // Calls the button's handler directly; the tap itself is covered by the test above.
    screen->getReadMail()->getMoneyButton(nullptr);
    // The result is dropped, but the call still matters: it fails the test if no status request
    // reached the peer.
    request(peer);
    answer(false);
    EXPECT_EQ(manager->getMoney(), 1000);
    EXPECT_EQ(find(7)->mailstatus, UI_Mail::Mail_UnRead);
    EXPECT_EQ(find(7)->data, 20.f);
    ASSERT_NE(screen->getReadMail(), nullptr);
    EXPECT_TRUE(screen->getReadMail()->isGoldView());
    EXPECT_TRUE(screen->getPending().empty()) << "the refused change is discarded";
}

// Unlike gold, the read mark costs nothing if the server refuses it, so it is set locally before
// the answer. Deleting does wait: mail 3 must still be found after its request has gone out and
// disappears with the positive answer.
TEST_F(MailTest, ATextMailIsMarkedReadAtOnceAndDeletedOnTheAnswer) {
    const int peer = connectLobby();
    give({mail(3, UI_Mail::Mail_UnRead), mail(4, UI_Mail::Mail_UnRead)});
    UI_Mail* screen = open();
    screen->mailStatus(1);  // mail 3
    EXPECT_EQ(find(3)->mailstatus, UI_Mail::Mail_Readed);
    EXPECT_EQ(request(peer), (std::vector<std::pair<int, int>>{{3, UI_Mail::Mail_Readed}}));
    UI_ReadMail* popup = screen->getReadMail();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isGoldView());
    EXPECT_EQ(popup->getTitleLabel()->getString(), "title");
    EXPECT_EQ(popup->getBodyLabel()->getString(), "body of 3");
    answer(true);
    // Compares the pointer itself, so a popup that was closed and rebuilt would fail here. The
    // next step also uses this pointer and needs it alive.
    ASSERT_EQ(screen->getReadMail(), popup) << "a read confirmation keeps the popup";

    popup->textReadMail(nullptr);
    EXPECT_EQ(request(peer), (std::vector<std::pair<int, int>>{{3, UI_Mail::Mail_Delete}}));
    EXPECT_NE(find(3), nullptr);
    answer(true);
    EXPECT_EQ(find(3), nullptr);
    // Row 1 was mail 3, so the other row must survive. The screen's own list is checked as well as
    // the manager's, since both have to drop the mail.
    EXPECT_EQ(rows(screen), std::vector<int>{4});
    EXPECT_EQ(screen->getReadMail(), nullptr) << "the popup of a deleted mail closes";
}

TEST_F(MailTest, ThePopupTablesTakeTheirTagsAndTheBodyScrolls) {
    myMail longMail = mail(9, UI_Mail::Mail_Readed);
    longMail.mailvalue = std::string(300, 'x');
    give({longMail});
    UI_Mail* screen = open();
    screen->mailStatus(0);
    UI_ReadMail* popup = screen->getReadMail();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getTitleTable()->getTag(), 50);
    EXPECT_EQ(popup->getBodyTable()->getTag(), 51);
    // 300 bytes: 300 / 57 + 1 = 6 lines of 32.
    EXPECT_EQ(popup->getBodyLabel()->getDimensions().height, 192.f);
    // The offsets are the two ends of the scroll range. If they were equal the container could not
    // move, and the lower lines of the 192 point body would be out of reach.
    EXPECT_LT(popup->getBodyTable()->minContainerOffset().y, popup->getBodyTable()->maxContainerOffset().y)
        << "a body taller than its box scrolls";
    popup->closeReadMail(nullptr);
    EXPECT_EQ(screen->getReadMail(), nullptr);
}

TEST_F(MailTest, DeleteReadLeavesUnreadMailInPlace) {
    const int peer = connectLobby();
    // Two of the three mails are finished with, one read and one collected, and both count as read
    // for the bulk delete. The unread one sits between them, so removing by a stale index would
    // show.
    give({mail(1, UI_Mail::Mail_Readed), mail(2, UI_Mail::Mail_UnRead), mail(3, UI_Mail::Mail_Got)});
    UI_Mail* screen = open();
    tapNode(screen->getDeleteButton());
    // The ids go out in row order, newest first: 3, then 1.
    EXPECT_EQ(request(peer), (std::vector<std::pair<int, int>>{{3, UI_Mail::Mail_Delete}, {1, UI_Mail::Mail_Delete}}));
    answer(true);
    EXPECT_EQ(rows(screen), std::vector<int>{2});
    EXPECT_EQ(manager->getAllMail().size(), 1u);
}

TEST_F(MailTest, CollectAllAndBulkButtonsWithNothingToDo) {
    const int peer = connectLobby();
    // One gold mail is unread and the other is already read, with a plain unread mail between
    // them. Collect-all picks by the gold still in the mail and not by its status, so mails 3 and
    // 1 are listed and mail 2 is left out.
    give({mail(1, UI_Mail::Mail_UnRead, 10.f), mail(2, UI_Mail::Mail_UnRead), mail(3, UI_Mail::Mail_Readed, 5.5f)});
    UI_Mail* screen = open();
    tapNode(screen->getCollectButton());
    EXPECT_EQ(request(peer), (std::vector<std::pair<int, int>>{{3, UI_Mail::Mail_Readed}, {1, UI_Mail::Mail_Readed}}));
    answer(true);
    EXPECT_EQ(manager->getMoney(), 1015) << "1000 + 5.5 -> 1005, then + 10";
    EXPECT_EQ(find(1)->mailstatus, UI_Mail::Mail_Readed);
    // The plain mail keeps its unread status, because collecting gold does not count as having
    // read the others.
    EXPECT_EQ(find(2)->mailstatus, UI_Mail::Mail_UnRead);

    // Nothing left to collect: the request still goes, with empty lists.
    screen->totalMail(nullptr);
    // Empty lists are expected here, and request() itself reports a failure if no request came at
    // all.
    EXPECT_TRUE(request(peer).empty());
    answer(true);
    EXPECT_EQ(manager->getMoney(), 1015);
}

TEST_F(MailTest, ARefusalChangesNothing) {
    const int peer = connectLobby();
    // Both mails qualify for deletion, so a screen that removed them before the answer, or ignored
    // the refusal, would lose both rows.
    give({mail(1, UI_Mail::Mail_Readed), mail(2, UI_Mail::Mail_Got)});
    UI_Mail* screen = open();
    screen->deleteMail(nullptr);
    request(peer);
    answer(false);
    EXPECT_EQ(rows(screen), (std::vector<int>{2, 1}));
    EXPECT_EQ(find(1)->mailstatus, UI_Mail::Mail_Readed);
}

TEST_F(MailTest, ChangesWaitingTogetherAreConfirmedInOrderAndGoldIsCreditedOnce) {
    const int peer = connectLobby();
    give({mail(1, UI_Mail::Mail_Readed), mail(2, UI_Mail::Mail_UnRead, 30.f)});
    UI_Mail* screen = open();
    // Collect the gift, then collect all and delete the read ones before any answer.
    screen->mailStatus(0);
    screen->getReadMail()->getMoneyButton(nullptr);
    screen->getReadMail()->closeReadMail(nullptr);
    screen->totalMail(nullptr);
    screen->deleteMail(nullptr);
    // Nothing changes locally before an answer, so each request reflects the mails as given. Mail
    // 2 still holds its gold and is listed again by collect-all; it is still unread and is
    // therefore left out of the delete, which names mail 1 alone.
    EXPECT_EQ(request(peer), (std::vector<std::pair<int, int>>{{2, UI_Mail::Mail_Got}}));
    EXPECT_EQ(request(peer), (std::vector<std::pair<int, int>>{{2, UI_Mail::Mail_Readed}}));
    EXPECT_EQ(request(peer), (std::vector<std::pair<int, int>>{{1, UI_Mail::Mail_Delete}}));
    ASSERT_EQ(screen->getPending().size(), 3u);

    // Answers name no mail, so each one settles the oldest change still waiting: first the
    // collect, then collect-all, then the delete.
    answer(true);  // the collect
    EXPECT_EQ(manager->getMoney(), 1030);
    EXPECT_EQ(find(2)->mailstatus, UI_Mail::Mail_Got);
    // The status still moves on to Mail_Readed, but the mail's gold is zero by now and the sum
    // stays at 1030.
    answer(true);  // collect-all found the gold gone already
    EXPECT_EQ(manager->getMoney(), 1030) << "the same gold is never credited twice";
    EXPECT_EQ(find(2)->mailstatus, UI_Mail::Mail_Readed);
    EXPECT_NE(find(1), nullptr);
    answer(false);  // the delete was refused
    EXPECT_NE(find(1), nullptr);
    EXPECT_TRUE(screen->getPending().empty());
    // With nothing waiting, a positive answer must be ignored. The rows are as they were, so it
    // was not taken for the refused delete.
    answer(true);  // an answer nobody waits for
    EXPECT_EQ(rows(screen), (std::vector<int>{2, 1}));
}

TEST_F(MailTest, AChangeThatCannotBeSentWaitsForNothingAndALostConnectionDropsTheWaiting) {
    give({mail(1, UI_Mail::Mail_Readed)});
    UI_Mail* screen = open();
    // Keeping a change that was never sent would shift the order: the next answer from the server
    // would then confirm the wrong one.
    screen->deleteMail(nullptr);  // no connection: dropped
    EXPECT_TRUE(screen->getPending().empty());

    connectLobby();
    screen->deleteMail(nullptr);
    ASSERT_EQ(screen->getPending().size(), 1u);
    // The close event is raised by hand while one delete is waiting. Its answer can no longer
    // arrive on that connection, so the waiting list has to be emptied.
    harness->director()->getEventDispatcher()->dispatchCustomEvent(SnakeManager::kCloseEvent);
    EXPECT_TRUE(screen->getPending().empty());
    answer(true);
    EXPECT_EQ(rows(screen), std::vector<int>{1}) << "an answer after the loss deletes nothing";
}

TEST_F(MailTest, ClosingSetsTheBarsMailMark) {
    struct Case {
        int status;
        bool mark;
    };
    for (const Case& c : {Case{UI_Mail::Mail_UnRead, true}, Case{UI_Mail::Mail_Readed, false}}) {
        SCOPED_TRACE(c.status);
        manager->getAllMail().clear();
        // Mail 1 is read in both rounds, so the status of mail 2 alone decides whether any unread
        // mail is left.
        give({mail(1, UI_Mail::Mail_Readed), mail(2, c.status)});
        UI_Mail* screen = open();
        // The mark is first set to the opposite of what is expected, so the check passes only if
        // closing the screen really sets it.
        bar->showNotice(UI_Button::kMailBadge, !c.mark);
        screen->mailClose(nullptr);
        harness->step();
        EXPECT_EQ(bar->getMailBadge()->isVisible(), c.mark);
        EXPECT_EQ(harness->runningScene()->getTag(), kMenuSceneTag);
    }
}

// A handler left behind would let an answer call into a screen that has been closed. The frame
// after mailClose lets the scene go before the manager is asked.
TEST_F(MailTest, TheAnswerHandlerIsTheScreensOnlyWhileItIsUp) {
    UI_Mail* screen = open();
    EXPECT_TRUE(manager->hasMsgHandler(kAlterAnswer));
    screen->mailClose(nullptr);
    harness->step();
    EXPECT_FALSE(manager->hasMsgHandler(kAlterAnswer));
}

TEST_F(MailTest, BackKeyOpensTheQuitConfirmationOnlyWithoutAPopup) {
    give({mail(1, UI_Mail::Mail_Readed)});
    UI_Mail* screen = open();
    screen->mailStatus(0);
    harness->releaseKey(engine::KeyCode::Back);
    EXPECT_NE(screen->getReadMail(), nullptr);
    EXPECT_EQ(lobbytest::all<UI_Notice>(screen).size(), 0u) << "the popup holds tag 999";
    screen->getReadMail()->closeReadMail(nullptr);
    // The second press finds the confirmation already up and must not stack another on it.
    harness->releaseKey(engine::KeyCode::Back);
    harness->releaseKey(engine::KeyCode::Back);
    EXPECT_EQ(lobbytest::all<UI_Notice>(screen).size(), 1u);
}

}  // namespace
