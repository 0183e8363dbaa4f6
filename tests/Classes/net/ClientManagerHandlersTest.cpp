// The messages the client manager handles itself, handed to it as dispatch would: the clock reply, friend
// lists, mail, gold, invitations and the room server's address; and that every one of them ignores a
// missing message or one of another type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientManagerTestSupport.h"
#include "UI/UI_Notice.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "msg_snakesgame.pb.h"
#include "platform/CommStr.h"

namespace {

using namespace nettest;

using HandlersTest = ClientManagerTest;

// A null name or a negative status leaves that field unset in the message, so a test can tell an
// absent field from a set one. friendEntry(4, "Dan") carries an id and a name but no status;
// friendEntry(1, nullptr, STATUS_DELETE) carries an id and a status but no name.
Snake::objFriend friendEntry(int id, const char* name, int status = -1) {
    Snake::objFriend entry;
    entry.set_friendid(id);
    if (name) entry.set_friendname(name);
    if (status >= 0) entry.set_status(static_cast<Snake::STATUS>(status));
    return entry;
}

// Keeps the order of the records, so a comparison with the result checks the order of the list as
// well as its members.
std::vector<int> ids(const std::vector<std::unique_ptr<friendmsg>>& records) {
    std::vector<int> out;
    for (const auto& record : records) out.push_back(record->friendid);
    return out;
}

// The notices on the running scene, in child order.
std::vector<UI_Notice*> notices(engine::Scene* scene) {
    std::vector<UI_Notice*> out;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* notice = dynamic_cast<UI_Notice*>(child)) out.push_back(notice);
    }
    return out;
}

// The reply is handled 100 ms after the request, so the server's 50000 is placed 50 ms after the
// send time, at t0 + 50. A server time 1000 ms later, 51000, then has to come out at t0 + 1050.
TEST_F(HandlersTest, TheClockReplyIsTakenAsStampedAtTheMiddleOfTheExchange) {
    manager->requestJustTime();  // no match connection: dropped, but the send time is kept
    const int64_t t0 = manager->getCurrentTime();
    // Equality holds because time stands still between the two calls; it moves on when the harness
    // is advanced below.
    EXPECT_EQ(manager->getClockRequestSent(), t0);
    harness->advance(0.1f, 0.05f);
    Snake::TimeStamp reply;
    reply.set_timestamp(50000);
    manager->dispathMsg(SnakeManager::CmdTimeStamp, &reply);
    EXPECT_EQ(manager->getLocalTime(50000), t0 + 50);
    EXPECT_EQ(manager->getLocalTime(51000), t0 + 1050);
    // The manager is one shared instance, so the clock values set by this exchange are put back to
    // zero for the tests that follow.
    manager->setClockSync(0, 0, 0);
}

// The first list sorts new records by status: STATUS_BOTH goes to the friends and STATUS_IN to the
// requests, while STATUS_OUT or no status is dropped. The second list meets records that are
// already stored, where a missing status no longer drops the entry and STATUS_DELETE takes out a
// friend but not a request.
TEST_F(HandlersTest, FriendListsSortNewRecordsAndUpdateKnownOnesInPlace) {
    Snake::RspFridList first;
    *first.add_frid() = friendEntry(1, "Ann", Snake::STATUS_BOTH);
    *first.add_frid() = friendEntry(2, "Bob", Snake::STATUS_IN);
    *first.add_frid() = friendEntry(3, "Cid", Snake::STATUS_BOTH);
    *first.add_frid() = friendEntry(4, "Dan");                     // no status: not kept
    *first.add_frid() = friendEntry(5, "Eve", Snake::STATUS_OUT);  // neither request nor friend
    Snake::objFriend withPortrait = friendEntry(6, "Fay", Snake::STATUS_BOTH);
    withPortrait.mutable_portrait()->set_portraitid(7);
    withPortrait.mutable_portrait()->set_portrait("png");
    withPortrait.set_online(true);
    withPortrait.set_sex(true);
    *first.add_frid() = withPortrait;
    manager->dispathMsg(SnakeManager::CmdRspFridList, &first);
    // Of six entries, 1, 3 and 6 are friends in the order they were sent, which puts Fay, the one
    // with a portrait, at index 2.
    EXPECT_EQ(ids(manager->getFriends()), (std::vector<int>{1, 3, 6}));
    EXPECT_EQ(ids(manager->getRequests()), (std::vector<int>{2}));
    const friendmsg& fay = *manager->getFriends()[2];
    EXPECT_EQ(fay.portraitid, 7);
    EXPECT_EQ(fay.portrait, "png");
    EXPECT_TRUE(fay.online);
    EXPECT_EQ(fay.sex, 1);
    EXPECT_EQ(manager->getFriends()[0]->portraitid, -1) << "no portrait, no picture number";

    // Keeps the address of Bob's record across the second message. The checks below read through
    // this pointer, so they depend on the handler changing the record and not putting a new one in
    // its place.
    const friendmsg* bob = manager->getRequests()[0].get();
    Snake::RspFridList second;
    *second.add_frid() = friendEntry(1, nullptr, Snake::STATUS_DELETE);  // a friend: removed
    *second.add_frid() = friendEntry(2, "Bobby", Snake::STATUS_DELETE);  // only a request: updated, kept
    *second.add_frid() = friendEntry(3, "Cyd");                          // a friend: renamed where it is
    manager->dispathMsg(SnakeManager::CmdRspFridList, &second);
    // Friend 1 is gone and 3 stays although its second entry had no status. Friend 6 is not named
    // in the second list at all and stays too, so a list is a set of changes and not a full
    // replacement.
    EXPECT_EQ(ids(manager->getFriends()), (std::vector<int>{3, 6}));
    EXPECT_EQ(ids(manager->getRequests()), (std::vector<int>{2}));
    EXPECT_EQ(manager->getRequests()[0].get(), bob) << "the same record, changed in place";
    EXPECT_EQ(bob->name, "Bobby");
    EXPECT_EQ(manager->getFriends()[0]->name, "Cyd");
}

TEST_F(HandlersTest, MailsArriveNewestFirstAndOnlyGoldMailsCarryGold) {
    // Type 1 is the mail that carries gold here and type 2 is plain text. Without withData the
    // data field stays unset, which has to read back as 0.
    auto mail = [](int id, const char* title, int type, bool withData) {
        Snake::Mail m;
        m.set_mailid(id);
        m.set_mailtype(type);
        m.set_mailtitle(title);
        m.set_mailvalue("text");
        m.set_mailstatus(Snake::Mail_UnRead);
        if (withData) m.set_data(25.f);
        return m;
    };
    Snake::BroadMail first, second;
    *first.add_mail() = mail(1, "A", 1, true);
    *first.add_mail() = mail(2, "B", 2, true);  // a text mail: its data is not gold
    *second.add_mail() = mail(3, "C", 1, false);
    manager->dispathMsg(SnakeManager::CmdBroadMail, &first);
    manager->dispathMsg(SnakeManager::CmdBroadMail, &second);
    std::vector<std::string> titles;
    for (const auto& m : manager->getAllMail()) titles.push_back(m->mailtitle);
    // Each mail goes to the front as it is read: A, then B A, then C B A. Index 2 is therefore the
    // oldest mail, A, in the checks below.
    EXPECT_EQ(titles, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_FLOAT_EQ(manager->getAllMail()[2]->data, 25.f);
    // B was sent with 25 but is of type 2, and C is of type 1 but had no data, so both read 0 for
    // different reasons.
    EXPECT_FLOAT_EQ(manager->getAllMail()[1]->data, 0.f);
    EXPECT_FLOAT_EQ(manager->getAllMail()[0]->data, 0.f);
    // The event is counted per message and not per mail: three mails in two messages give two
    // events.
    EXPECT_EQ(events(SnakeManager::kBroadMailEvent), 2);
}

// The message carries a difference, which may be negative, and not a new balance: 100 - 30 + 5 =
// 75.
TEST_F(HandlersTest, GoldChangesAddToTheBalance) {
    manager->setMoney(100);
    Snake::BroadGoldChange change;
    change.set_money(-30);
    manager->dispathMsg(SnakeManager::CmdBroadGoldChange, &change);
    change.set_money(5);
    manager->dispathMsg(SnakeManager::CmdBroadGoldChange, &change);
    EXPECT_EQ(manager->getMoney(), 75);
}

TEST_F(HandlersTest, InvitationAnswersShowANoticeOutsideMatchesAndTheWaitingRoom) {
    Snake::RspFridList list;
    *list.add_frid() = friendEntry(8, "Ann", Snake::STATUS_BOTH);
    manager->dispathMsg(SnakeManager::CmdRspFridList, &list);
    CommStr* texts = CommStr::getCommStr();

    struct Case {
        const char* name;
        int friendId;
        Snake::InvRspStatus status;
        std::string text;
    };
    // The expected text is the friend's stored name followed by the fixed text. Id 99 is not in
    // the friend list, so no name can be looked up and the text stands alone.
    const Case cases[] = {
        {"refused by a friend", 8, Snake::RspInvRef, "Ann" + texts->getStr(SnakeManager::kInviteRefusedText, 0)},
        {"refused by someone not a friend", 99, Snake::RspInvRef,
         texts->getStr(SnakeManager::kInviteRefusedText, 0)},
        {"failed", 8, Snake::RspInvFail, "Ann" + texts->getStr(SnakeManager::kInviteFailedText, 0)},
        {"invited", 8, Snake::RspInvIn, "Ann" + texts->getStr(UI_Notice::kInvitationText, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int tag : {SnakeManager::kPlaySceneTag, SnakeManager::kSportWaitSceneTag, kMenuSceneTag}) {
            // Each pass runs a new scene, so a notice left over from the pass before is not
            // counted in this one.
            showScene(tag);
            // Puts the room id back to -1 before each answer; otherwise the 61 kept from an
            // invitation would still be there in a later pass.
            manager->setRoom(-1, 2);
            Snake::RspInviteFrid answer;
            answer.set_friendid(c.friendId);
            answer.set_roomid(61);
            answer.set_status(c.status);
            manager->dispathMsg(SnakeManager::CmdRspInviteFrid, &answer);
            std::vector<UI_Notice*> shown = notices(harness->runningScene());
            // In a match or in the waiting room the answer is dropped whole: no notice appears,
            // and the room id of an invitation is not stored either.
            if (tag != kMenuSceneTag) {
                EXPECT_TRUE(shown.empty()) << "nothing in scene " << tag;
                EXPECT_EQ(manager->getRoomId(), -1);
                continue;
            }
            // Has to stop the test on failure, since the next line reads the first element.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0]->getTextLabel()->getString(), c.text);
            // An invitation is the one answer of the four cases whose room id, 61, is kept; a
            // refusal or a failure carries it too and leaves -1.
            EXPECT_EQ(manager->getRoomId(), c.status == Snake::RspInvIn ? 61 : -1);
            // Answers other than an invitation are told in a notice that goes by itself.
            harness->advance(UI_Notice::kSelfCloseDelay + 0.1f);
            // An invitation is still up after the self-close delay, while the other answers have
            // taken their notice down by then.
            EXPECT_EQ(notices(harness->runningScene()).size(), c.status == Snake::RspInvIn ? 1u : 0u);
        }
    }
}

TEST_F(HandlersTest, TheRoomServerAnswerKeepsOnlyTheFieldsItCarries) {
    // Old values are planted in the stored fields first, so the checks can tell a field that was
    // kept from one that was overwritten or cleared.
    manager->setBest(1, "Old", 2.f, 3);
    manager->getRoomData() = "old ticket";
    manager->setRoom(9, 0);
    Snake::RspSubServer sub;
    // Names under .invalid are reserved and do not resolve, so the connect fails without reaching
    // a real host.
    sub.set_ip("no-such-host.invalid");
    sub.set_port(1);
    sub.set_bestname("New");
    manager->dispathMsg(SnakeManager::CmdRspSubServer, &sub);
    EXPECT_EQ(manager->getBestId(), 1);
    EXPECT_EQ(manager->getBestName(), "New");
    EXPECT_FLOAT_EQ(manager->getBestData(), 2.f);
    EXPECT_EQ(manager->getBestMess(), 3);
    // The room data does not follow the rule of the other fields: an answer without it clears the
    // old ticket, whereas an absent best id, best value or room id leaves the stored one alone.
    EXPECT_EQ(manager->getRoomData(), "") << "no data: empty";
    EXPECT_EQ(manager->getRoomId(), 9) << "no room id: the stored one stays";
    EXPECT_TRUE(manager->getRobots().empty());
    EXPECT_NE(manager->getCombatSocket(), nullptr) << "a connection is made even when its connect cannot start";
}

TEST_F(HandlersTest, OwnHandlersIgnoreMissingMessagesAndOtherTypes) {
    manager->setMoney(10);
    // A complete message of a type that none of the handlers below expects, so it is the type
    // alone that makes them ignore it.
    Snake::ReqRank other;
    other.set_ranknum(1);
    for (unsigned short id : {SnakeManager::CmdTimeStamp, SnakeManager::CmdRspFridList, SnakeManager::CmdBroadMail,
                              SnakeManager::CmdBroadGoldChange, SnakeManager::CmdRspInviteFrid,
                              SnakeManager::CmdRspSubServer}) {
        SCOPED_TRACE(id);
        // Without this check the test would also pass with no handler installed, because
        // dispatching an id without one does nothing.
        ASSERT_TRUE(manager->hasMsgHandler(id)) << "installed by the manager itself";
        manager->dispathMsg(id, nullptr);
        manager->dispathMsg(id, &other);
    }
    EXPECT_EQ(manager->getMoney(), 10);
    EXPECT_TRUE(manager->getAllMail().empty());
    EXPECT_TRUE(manager->getFriends().empty());
    EXPECT_EQ(manager->getCombatSocket(), nullptr);
    EXPECT_TRUE(notices(harness->runningScene()).empty());
    EXPECT_EQ(events(SnakeManager::kBroadMailEvent), 0);
}

TEST_F(HandlersTest, HandlersAreInstalledReplacedAndRemovedById) {
    std::vector<std::string> calls;
    // A second registration under the same id replaces the first instead of adding to it, so
    // "first" must not appear in the calls. Both handlers hold a reference to the local vector and
    // must be out of the table before the test ends.
    manager->regMsgHandler(16, [&](unsigned short id, google::protobuf::Message*) { calls.push_back("first"); });
    manager->regMsgHandler(16, [&](unsigned short id, google::protobuf::Message*) {
        calls.push_back("second " + std::to_string(id));
    });
    manager->dispathMsg(16, nullptr);
    manager->unregMsgHandler(16);
    manager->unregMsgHandler(16);  // absent: nothing happens
    manager->dispathMsg(16, nullptr);
    // No handler was installed for this id here, and the dispatch passes over it quietly.
    manager->dispathMsg(250, nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"second 16"});
}

}  // namespace
