// The sport waiting room: seat order, a leaving player's seat taken by the next one, ready marks, the
// player's own ready toggle and its countdown, the invitation panel, portraits and leaving.
#include <gtest/gtest.h>

#include <memory>

#include "LobbyFixture.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Sport_Wait.h"
#include "game/PlayRank.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/TableView.h"
#include "engine/widget/TableViewCell.h"
#include "msg_snakesgame.pb.h"

namespace {

using lobbytest::text;

// The first three ids are broadcasts and answers that the tests dispatch to the room; the last is
// the request the room sends, which is read at the lobby's end of the connection.
constexpr unsigned short kWaitUser = 6;
constexpr unsigned short kUserReady = 25;
constexpr unsigned short kPortrait = 37;
constexpr unsigned short kImReady = 26;

// The tests play the server from both sides: join and ready hand broadcasts straight to the
// manager, while the player's own requests are read from a connected peer. Tests that look only at
// the seats need no connection.
class SportWaitTest : public lobbytest::LobbyTest {
protected:
    UI_Sport_Wait* showRoom() {
        engine::Scene* scene = UI_Sport_Wait::CreateScene();
        scene->setTag(UI_Notice::kSportSceneTag);
        harness->runScene(scene);
        return dynamic_cast<UI_Sport_Wait*>(scene->getChildren()[0]);
    }
    // A room id of 0 leaves the field unset, as in a list that only adds players. The skin is the
    // id modulo 20, so player 500 wears skin 0 and each player gets a skin from 0 to 19.
    void join(const std::vector<std::pair<int, std::string>>& players, int roomId = 0) {
        Snake::BroadWaitUser wait;
        for (const auto& [id, name] : players) {
            Snake::Player* player = wait.add_player();
            player->set_userid(id);
            player->set_nickname(name);
            player->set_curskin(id % 20);
        }
        if (roomId) wait.set_roomid(roomId);
        manager->dispathMsg(kWaitUser, &wait);
    }
    // Fills two parallel lists, an id and its state at the same index: 1 is ready, 0 not ready,
    // and -1 means that the player has left.
    void ready(const std::vector<std::pair<int, int>>& states) {
        Snake::BroadUserReady message;
        for (const auto& [id, state] : states) {
            message.add_userid(id);
            message.add_ifready(state);
        }
        manager->dispathMsg(kUserReady, &message);
    }
    // The question mark matches none of the names or texts compared in the tests, so a seat
    // without a name label fails the check.
    static std::string nameOn(engine::Sprite* seat) {
        auto* label = dynamic_cast<engine::Label*>(seat->getChildByTag(UI_Sport_Wait::kNameTag));
        return label ? label->getString() : "?";
    }
    // Works back from the part of the digit strip that is showing. Digits start one cell in, so a
    // rectangle beginning two digit widths from the left shows a 1.
    static int digit(engine::Sprite* sprite) {
        return static_cast<int>(sprite->getTextureRect().origin.x / PlayRank::kDigitWidth) - 1;
    }
    // The ReqImReady requests the lobby server reads, in order, until none comes for a moment; the
    // portrait requests of seated players in between are passed over.
    std::vector<Snake::ReqImReady> readyMessages(int peer) {
        std::vector<Snake::ReqImReady> sent;
        nettest::ReceivedFrame frame;
        // The wait of 0.3 seconds is what ends the loop, so each call takes at least that long and
        // takes all pending frames off the connection. The command id is checked before parsing,
        // so payloads of other requests are never read as this type.
        while (waitReadable(peer, 0.3) && nettest::readFrame(peer, frame)) {
            Snake::ReqImReady message;
            if (frame.header.cmdId == kImReady && message.ParseFromString(frame.payload)) sent.push_back(message);
        }
        return sent;
    }
    std::vector<int> readyValues(int peer) {
        std::vector<int> values;
        for (const Snake::ReqImReady& message : readyMessages(peer)) values.push_back(message.ifready());
        return values;
    }
};

TEST_F(SportWaitTest, ThreePlayersFillTheBottomRowFromRightToLeft) {
    UI_Sport_Wait* room = showRoom();
    ASSERT_NE(room, nullptr);
    for (int i = 0; i < UI_Sport_Wait::kSeats; ++i) EXPECT_EQ(nameOn(room->getSeat(i)), text(130)) << i;
    join({{11, "Ana"}, {12, "Bo"}, {13, "Cy"}}, 3030);
    // Seats are filled from index 5 downwards: 5, 4 and 3 are the bottom row, and 2, 1 and 0 come
    // after them.
    EXPECT_EQ(room->seatOf(11), room->getSeat(5));
    EXPECT_EQ(room->seatOf(12), room->getSeat(4));
    EXPECT_EQ(room->seatOf(13), room->getSeat(3));
    EXPECT_EQ(nameOn(room->getSeat(5)), "Ana");
    EXPECT_EQ(nameOn(room->getSeat(3)), "Cy");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(nameOn(room->getSeat(i)), text(130)) << "top row still free";
    EXPECT_NE(room->getSeat(5)->getChildByTag(UI_Sport_Wait::kAvatarTag), nullptr) << "the skin's picture";
    EXPECT_EQ(room->getRoomId(), 3030);
    EXPECT_EQ(manager->getRoomId(), 3030);
    // The broadcast carries no room type, so the waiting room itself has to set the type to 2 in
    // the manager.
    EXPECT_EQ(manager->getRoomType(), 2);

    // A second list naming the same players keeps them where they sit.
    join({{12, "Bo"}, {11, "Ana"}});
    // Bo came first in the second list, yet both stay put: seats go by user id and not by position
    // in the list.
    EXPECT_EQ(room->seatOf(11), room->getSeat(5));
    EXPECT_EQ(room->seatOf(12), room->getSeat(4));
}

TEST_F(SportWaitTest, ASeatedPlayersPortraitIsAskedFor) {
    const int peer = connectLobby();
    showRoom();
    join({{11, "Ana"}});
    nettest::ReceivedFrame frame;
    Snake::ReqPortrait ask;
    ASSERT_TRUE(nextMessage(peer, frame, ask));
    EXPECT_EQ(frame.header.cmdId, SnakeManager::CmdReqPortrait);
    // The request carries parallel lists, one createtime for each userid, and only the player just
    // seated is named.
    ASSERT_EQ(ask.userid_size(), 1);
    EXPECT_EQ(ask.userid(0), 11);
    ASSERT_EQ(ask.createtime_size(), 1);
    EXPECT_EQ(ask.createtime(0), 0);
}

TEST_F(SportWaitTest, ALeavingPlayersSeatGoesToTheNextOne) {
    UI_Sport_Wait* room = showRoom();
    join({{11, "Ana"}, {12, "Bo"}, {13, "Cy"}});
    // The mark is put on first, so that leaving has a ready mark to clear as well as the name and
    // the picture.
    ready({{12, 1}});
    ASSERT_NE(room->getSeat(4)->getChildByTag(UI_Sport_Wait::kReadyTag), nullptr);

    ready({{12, -1}});
    EXPECT_EQ(room->seatOf(12), nullptr);
    EXPECT_EQ(nameOn(room->getSeat(4)), text(130));
    EXPECT_EQ(room->getSeat(4)->getChildByTag(UI_Sport_Wait::kReadyTag), nullptr);
    EXPECT_EQ(room->getSeat(4)->getChildByTag(UI_Sport_Wait::kAvatarTag), nullptr);

    join({{14, "Di"}});
    // Seat 4 was given up while 2, 1 and 0 have never been used, so a freed seat goes before the
    // next fresh one. Once it is taken again, the order resumes at 2.
    EXPECT_EQ(room->seatOf(14), room->getSeat(4)) << "the freed seat first";
    join({{15, "Ed"}});
    EXPECT_EQ(room->seatOf(15), room->getSeat(2));

    // Someone who never sat leaving frees nothing.
    ready({{99, -1}});
    join({{16, "Flo"}});
    // Had the unknown player's leaving disturbed the order, Flo would not get seat 1, the next one
    // after Ed's.
    EXPECT_EQ(room->seatOf(16), room->getSeat(1));
}

TEST_F(SportWaitTest, ReadyMarksFollowTheBroadcastAndSixSeatsAreTheLimit) {
    UI_Sport_Wait* room = showRoom();
    // One more than the room holds: player 6 takes seat 0, the last one, and the seventh must be
    // dropped without pushing anybody out.
    join({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}, {6, "f"}, {7, "seventh"}});
    EXPECT_EQ(room->seatOf(7), nullptr) << "no seat left";
    // Player 77 has no seat, so that entry must be passed over while the others still take effect.
    ready({{1, 1}, {2, 1}, {3, 0}, {77, 1}});
    EXPECT_NE(room->seatOf(1)->getChildByTag(UI_Sport_Wait::kReadyTag), nullptr);
    EXPECT_NE(room->seatOf(2)->getChildByTag(UI_Sport_Wait::kReadyTag), nullptr);
    EXPECT_EQ(room->seatOf(3)->getChildByTag(UI_Sport_Wait::kReadyTag), nullptr);
    ready({{2, 0}, {1, 1}});
    EXPECT_EQ(room->seatOf(2)->getChildByTag(UI_Sport_Wait::kReadyTag), nullptr);
    // A lookup by tag returns only the first match and would hide a second mark, so the children
    // are counted.
    int marks = 0;
    for (engine::Node* child : room->seatOf(1)->getChildren()) marks += child->getTag() == UI_Sport_Wait::kReadyTag;
    EXPECT_EQ(marks, 1) << "ready twice is one mark";

    // Lists of unequal length are read pairwise.
    Snake::BroadUserReady uneven;
    uneven.add_userid(3);
    uneven.add_userid(4);
    uneven.add_ifready(1);
    // Two ids but only one state: player 3 pairs with the 1, and player 4 has no state to pair
    // with and stays unmarked.
    manager->dispathMsg(kUserReady, &uneven);
    EXPECT_NE(room->seatOf(3)->getChildByTag(UI_Sport_Wait::kReadyTag), nullptr);
    EXPECT_EQ(room->seatOf(4)->getChildByTag(UI_Sport_Wait::kReadyTag), nullptr);
}

TEST_F(SportWaitTest, PressingReadyTwiceSendsOneThenZeroAndRestartsTheCountdown) {
    const int peer = connectLobby();
    // The id has to be set before anything is sent, because each ready request carries it.
    manager->setUserid(500);
    UI_Sport_Wait* room = showRoom();
    join({{500, "me"}}, 61);
    harness->advance(3.f);
    // The countdown starts at 15, so three seconds leave 12, shown as a 1 and a 2 on separate
    // sprites.
    EXPECT_EQ(room->getCountdown(), 12);
    EXPECT_EQ(digit(room->getTensDigit()), 1);
    EXPECT_EQ(digit(room->getUnitsDigit()), 2);

    tapNode(room->getReadyButton());
    EXPECT_TRUE(room->isReady());
    EXPECT_EQ(room->getReadyLabel()->getString(), text(132));
    EXPECT_FALSE(room->getTensDigit()->isVisible());
    // A countdown still running behind the hidden digits would have gone from 12 to 7 in this
    // time.
    harness->advance(5.f);
    EXPECT_EQ(room->getCountdown(), 12) << "stopped while ready";

    tapNode(room->getReadyButton());
    EXPECT_FALSE(room->isReady());
    EXPECT_EQ(room->getReadyLabel()->getString(), text(131));
    // Taking the ready mark back starts again from 15 and does not go on from the 12 at which it
    // stopped.
    EXPECT_EQ(room->getCountdown(), 15);
    EXPECT_TRUE(room->getTensDigit()->isVisible());
    EXPECT_EQ(digit(room->getTensDigit()), 1);
    EXPECT_EQ(digit(room->getUnitsDigit()), 5);

    // Both requests are read only now, after both taps, so their order on the connection is
    // checked too. The portrait request for the player's own seat is skipped by the helper.
    const std::vector<Snake::ReqImReady> sent = readyMessages(peer);
    ASSERT_EQ(sent.size(), 2u);
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].ifready(), i == 0 ? 1 : 0);
        EXPECT_EQ(sent[i].userid(), 500);
        EXPECT_EQ(sent[i].roomid(), 61);
    }
}

TEST_F(SportWaitTest, AnIdlePlayerIsMadeReadySixteenSecondsIn) {
    const int peer = connectLobby();
    UI_Sport_Wait* room = showRoom();
    std::vector<int> shown;
    // The display is read after each second: 14 after the first and 0 after the fifteenth. The
    // room acts only on the tick after 0, which makes sixteen seconds in all.
    for (int second = 1; second <= 15; ++second) {
        harness->advance(1.f);
        shown.push_back(digit(room->getTensDigit()) * 10 + digit(room->getUnitsDigit()));
    }
    EXPECT_EQ(shown.front(), 14);
    EXPECT_EQ(shown.back(), 0);
    EXPECT_FALSE(room->isReady()) << "00 is still shown for a second";
    harness->advance(1.f);
    EXPECT_TRUE(room->isReady());
    // Longer than a whole countdown, so a timer that was still running would have reached its end
    // again and toggled the player back.
    harness->advance(20.f);
    EXPECT_TRUE(room->isReady()) << "the countdown never makes a player un-ready";
    // The one entry shows that getting ready automatically sends the same request as the button,
    // and sends it once.
    EXPECT_EQ(readyValues(peer), std::vector<int>{1});
}

TEST_F(SportWaitTest, LeavingSendsMinusOneBeforeTheMenuIsShown) {
    const int peer = connectLobby();
    UI_Sport_Wait* room = showRoom();
    // No frame is stepped between this call and the read below. The message therefore has to be
    // sent by the call itself, and the scene changes only with the step that follows.
    room->CancelCall(nullptr);
    // The request is on the wire while the waiting room is still the running scene.
    nettest::ReceivedFrame frame;
    Snake::ReqImReady message;
    ASSERT_TRUE(nextMessage(peer, frame, message));
    EXPECT_EQ(message.ifready(), -1);
    EXPECT_EQ(harness->runningScene()->getTag(), UI_Notice::kSportSceneTag);
    harness->step();
    EXPECT_EQ(harness->runningScene()->getTag(), UI_MainMenu::kMenuSceneTag);
    EXPECT_NE(dynamic_cast<UI_MainMenu*>(harness->runningScene()->getChildren()[0]), nullptr);
    // The room's handlers are gone; the menu's room layer installs its own RoomInit handler.
    for (unsigned short id : {kWaitUser, kUserReady, kPortrait}) EXPECT_FALSE(manager->hasMsgHandler(id)) << id;
}

TEST_F(SportWaitTest, TheInvitationPanelListsEachOnlineFriendOnce) {
    // Entries go into the manager's own list, which owns them through unique_ptr, and must be
    // there before the panel is opened.
    auto addFriend = [&](int id, const std::string& name, bool online) {
        auto entry = std::make_unique<friendmsg>();
        entry->friendid = id;
        entry->name = name;
        entry->online = online;
        manager->getFriends().push_back(std::move(entry));
    };
    addFriend(21, "Online One", true);
    addFriend(22, "Away", false);
    addFriend(23, "Online Two", true);
    const int peer = connectLobby();
    UI_Sport_Wait* room = showRoom();
    // The second round shows that opening starts a fresh list: entries kept from the first would
    // make four where two are expected.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tapNode(room->getInviteButton());
        tapNode(room->getInviteButton());  // open already: nothing more
        ASSERT_TRUE(room->isInvitePanelOpen());
        // The second tap must not lay another panel over the first, so there is still one table.
        EXPECT_EQ(lobbytest::all<engine::TableView>(room).size(), 1u);
        ASSERT_EQ(room->getInviteList().size(), 2u);
        EXPECT_EQ(room->getInviteList()[0].name, "Online One");
        EXPECT_EQ(room->getInviteList()[1].name, "Online Two");
        EXPECT_TRUE(lobbytest::hasText(room->getInvitePanel(), "Online One"));
        EXPECT_TRUE(lobbytest::hasText(room->getInvitePanel(), "Online Two"));
        EXPECT_FALSE(lobbytest::hasText(room->getInvitePanel(), "Away"));
        room->friendListClose(nullptr);
        EXPECT_FALSE(room->isInvitePanelOpen());
        EXPECT_EQ(lobbytest::all<engine::TableView>(room).size(), 0u);
    }

    // Asking the second friend.
    tapNode(room->getInviteButton());
    // Row 1 of the panel is Online Two, id 23, while index 1 of the manager's list is the absent
    // friend 22. The row number must therefore be looked up in the filtered list, which the
    // request's friendid confirms.
    engine::TableViewCell* row = room->getTableView()->cellAtIndex(1);
    ASSERT_NE(row, nullptr);
    std::vector<engine::MenuItemSprite*> asks = lobbytest::all<engine::MenuItemSprite>(row);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_TRUE(lobbytest::hasText(asks[0], text(144)));
    tapNode(asks[0]);
    nettest::ReceivedFrame frame;
    Snake::ReqInviteFrid invite;
    ASSERT_TRUE(nextMessage(peer, frame, invite));
    EXPECT_EQ(frame.header.cmdId, SnakeManager::CmdReqInviteFrid);
    EXPECT_EQ(invite.friendid(), 23);
    EXPECT_EQ(invite.status(), Snake::ReqInvOut);
    // A row number outside the list asks nobody.
    room->reqFriendInvite(nullptr, 5);
    room->reqFriendInvite(nullptr, -1);
    // The panel lists two friends, so 5 lies past its end and -1 before its start; silence on the
    // connection shows that neither sent a request.
    EXPECT_FALSE(waitReadable(peer, 0.3));
}

TEST_F(SportWaitTest, PortraitsGoOntoTheSeatsOfSeatedPlayersOnly) {
    UI_Sport_Wait* room = showRoom();
    join({{31, "Ana"}, {32, "Bo"}});
    // A portrait is laid over the skin's picture under the same tag and does not replace it, so
    // the count tells how many were accepted: 1 from joining, 2 after a portrait.
    auto avatars = [](engine::Sprite* seat) {
        int n = 0;
        for (engine::Node* child : seat->getChildren()) n += child->getTag() == UI_Sport_Wait::kAvatarTag;
        return n;
    };
    EXPECT_EQ(avatars(room->seatOf(31)), 1);

    // A real picture file supplies the bytes, so the portrait has to pass through actual decoding
    // before it can appear on the seat.
    const std::vector<uint8_t> png = engine::FileUtils::getInstance()->getDataFromFile("account/9.png");
    Snake::RspPortrait answer;
    answer.add_userid(31);
    // A portrait comes either as picture bytes, as here, or as the number of a built-in picture,
    // as in the next entry; both kinds are mixed in one answer.
    answer.add_portrait()->set_portrait(std::string(png.begin(), png.end()));
    answer.add_userid(32);
    answer.add_portrait()->set_portraitid(4);
    answer.add_userid(99);  // never seated
    answer.add_portrait()->set_portraitid(4);
    // Player 32 appears a second time with bytes that can't be decoded. The count of 2 below is
    // the skin plus picture 4, so this entry has neither added to it nor taken anything away.
    answer.add_userid(32);
    answer.add_portrait()->set_portrait("not a picture");
    answer.add_userid(31);  // more ids than portraits: the extra id is ignored
    // The message now holds five ids and four portraits, so reading has to stop at the shorter
    // list.
    manager->dispathMsg(kPortrait, &answer);

    EXPECT_EQ(avatars(room->seatOf(31)), 2) << "the picture over the skin";
    EXPECT_EQ(avatars(room->seatOf(32)), 2) << "the numbered picture over the skin; bad bytes add nothing";
    // Ana and Bo sit in seats 5 and 4. The other four must stay without a picture, which also
    // shows that the unseated player 99 was given none.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(avatars(room->getSeat(i)), 0) << i;
}

TEST_F(SportWaitTest, BackAsksOnceAndTheHandlersLiveWithTheRoom) {
    UI_Sport_Wait* room = showRoom();
    // The cast is needed because a braced list in a range-based for must hold a single type, and a
    // plain 3 is an int.
    for (unsigned short id : {kWaitUser, kUserReady, kPortrait, static_cast<unsigned short>(3)})
        EXPECT_TRUE(manager->hasMsgHandler(id)) << id;
    harness->releaseKey(engine::KeyCode::Back);
    // The second release finds the question already open and must not stack another one over it.
    harness->releaseKey(engine::KeyCode::Back);
    EXPECT_EQ(lobbytest::all<UI_Notice>(room).size(), 1u);
    EXPECT_NE(room->getChildByTag(UI_Sport_Wait::kQuitNoticeTag), nullptr);

    Snake::RoomInit init;
    init.set_roomid(70);
    init.set_roomtype(2);
    // Besides the player list, this message can also set the room, and the manager has to take
    // over its id and type.
    manager->dispathMsg(3, &init);
    EXPECT_EQ(manager->getRoomId(), 70);
    EXPECT_EQ(manager->getRoomType(), 2);
    // Another type or none is ignored.
    manager->dispathMsg(kWaitUser, &init);
    // Null and wrongly typed messages have to be ignored. No expectation follows; the test passes
    // if the handlers return without a crash.
    manager->dispathMsg(kUserReady, nullptr);
    manager->dispathMsg(kPortrait, &init);
}

}  // namespace
