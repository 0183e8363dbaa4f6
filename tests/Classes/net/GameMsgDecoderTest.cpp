/*
 * Drives GameMsgDecoder without a socket: bytes are appended to a SocketBuffer, decode takes at
 * most one frame per call off its front, and popMsg hands the queued messages to the test, which
 * has to delete them. Decoding goes on until a result other than kMessageDecoded, which tells
 * whether bytes are lacking, the queue is full or the stream is broken. A table covers cut,
 * damaged and unknown frames; the other tests cover the queue limit, metering by admit, message
 * content, a very large frame and arrival in single bytes. Each test and each table case has its
 * own decoder and buffer.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameTestHelpers.h"
#include "msg_snakesgame.pb.h"
#include "net/codec/GameMessage.h"
#include "net/codec/GameMsgDecoder.h"
#include "net/codec/SocketBuffer.h"

namespace {

using namespace nettest;

// The time argument makes one move distinguishable from another; the snake's next time is always
// 50 later, so 1000 gives 1050.
Snake::BroadMove sampleMove(int64_t time) {
    Snake::BroadMove move;
    move.set_timeval(time);
    Snake::Snake* snake = move.add_snake();
    snake->set_userid(12);
    snake->set_nexttimeval(time + 50);
    Snake::Point* point = snake->add_pos();
    point->set_x(1.5f);
    point->set_y(-2.25f);
    return move;
}

// Partial serialization skips the required-field check, so it can produce bytes that the decoder
// has to reject: a player with a nickname but no user id, nested one level below the message
// itself.
std::string presenceWithoutPlayerId() {
    Snake::RspPresence presence;
    presence.mutable_player()->set_nickname("no id");
    presence.mutable_frid()->add_frid()->set_friendid(3);
    return presence.SerializePartialAsString();
}

struct Expected {
    uint16_t cmdId;
    int msgCount;
};

// One run of the decoder over a buffer filled in a single step. A dropped frame also reports
// kMessageDecoded, so results can hold more successes than there are messages: the case with
// unregistered id 9 has two successes, one message and one drop.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::vector<int> results;        // decode's results, in order, until the first non-zero one
    std::vector<Expected> messages;  // queued GameMessages, in order
    std::string remaining;           // what stays at the front of the buffer
    // Frames consumed but dropped because they could not be understood, and why the last one was.
    unsigned long dropped = 0;
    const char* dropReason = nullptr;
};

std::vector<DecodeCase> decodeCases() {
    const std::string move1 = frameOf(10, sampleMove(1000));
    const std::string move2 = frameOf(10, sampleMove(2000));
    const std::string half = move1.substr(0, move1.size() / 2);
    const int kDecoded = GameMsgDecoder::kMessageDecoded;
    const int kMore = GameMsgDecoder::kNeedMoreData;
    const int kBroken = GameMsgDecoder::kStreamBroken;
    // The bound counts the header too: a payload of kMax minus ten bytes gives a length of exactly
    // kMax and is consumed, while a claimed kMax + 1 breaks the stream on the header alone, with
    // no payload in the buffer.
    const int kMax = FrameHeader::kMaxFrameLength;
    return {
        {"header cut short", move1.substr(0, 9), {kMore}, {}, move1.substr(0, 9)},
        {"payload cut short", move1.substr(0, move1.size() - 1), {kMore}, {}, move1.substr(0, move1.size() - 1)},
        {"two and a half frames", move1 + move2 + half, {kDecoded, kDecoded, kMore}, {{10, 1}, {10, 1}}, half},
        {"empty payload, type without required fields", rawFrame(8, ""), {kDecoded, kMore}, {{8, 1}}, ""},
        // Frames that cannot be understood are consumed and dropped: no empty message reaches a handler.
        {"empty payload, type with a required field", rawFrame(14, ""), {kDecoded, kMore}, {}, "", 1,
         "a required field is missing"},
        {"unregistered id 9, then a good frame", rawFrame(9, "\x08\x01") + move1, {kDecoded, kDecoded, kMore},
         {{10, 1}}, "", 1, "unknown command id"},
        {"player without its required id", rawFrame(1, presenceWithoutPlayerId()), {kDecoded, kMore}, {}, "", 1,
         "a required field is missing"},
        {"payload that is not a message", rawFrame(5, "\xff\xff\xff"), {kDecoded, kMore}, {}, "", 1,
         "payload does not parse"},
        {"length below the header", rawFrame(10, "", 9), {kBroken}, {}, rawFrame(10, "", 9)},
        {"length zero", rawFrame(10, "", 0), {kBroken}, {}, rawFrame(10, "", 0)},
        {"negative length", rawFrame(10, "", -20), {kBroken}, {}, rawFrame(10, "", -20)},
        {"length above the bound, before its bytes arrive", rawFrame(10, "", kMax + 1), {kBroken}, {},
         rawFrame(10, "", kMax + 1)},
        {"frame exactly at the bound", rawFrame(9, std::string(kMax - FrameHeader::kSize, '\0')),
         {kDecoded, kMore}, {}, "", 1, "unknown command id"},
    };
}

TEST(GameMsgDecoder, CutsFramesOffTheFrontAndQueuesOneMessageEach) {
    for (const DecodeCase& c : decodeCases()) {
        SCOPED_TRACE(c.name);
        GameMsgDecoder decoder;
        SocketBuffer buffer;
        buffer.append(c.bytes.data(), static_cast<int>(c.bytes.size()));
        std::vector<int> results;
        // No case needs more than three calls; the limit of ten ends the loop should decode keep
        // reporting success without consuming anything.
        for (int guard = 0; guard < 10; ++guard) {
            results.push_back(decoder.decode(&buffer));
            if (results.back() != GameMsgDecoder::kMessageDecoded) break;
        }
        EXPECT_EQ(results, c.results);
        ASSERT_EQ(decoder.size(), static_cast<int>(c.messages.size()));
        for (const Expected& expected : c.messages) {
            // popMsg gives up ownership, so the unique_ptr frees the message even when an ASSERT
            // below leaves the test early.
            std::unique_ptr<GameMessage> msg(static_cast<GameMessage*>(decoder.popMsg()));
            ASSERT_NE(msg, nullptr);
            EXPECT_EQ(msg->getCmdId(), expected.cmdId);
            EXPECT_EQ(msg->getMsgCount(), expected.msgCount);
        }
        EXPECT_EQ(decoder.popMsg(), nullptr);
        EXPECT_TRUE(std::string(buffer.getData(), buffer.getLength()) == c.remaining);
        EXPECT_EQ(decoder.droppedFrames(), c.dropped);
        if (c.dropReason) {
            ASSERT_NE(decoder.lastDropReason(), nullptr);
            EXPECT_STREQ(decoder.lastDropReason(), c.dropReason);
        }
    }
}

TEST(GameMsgDecoder, FullQueueLeavesTheFrameInTheBufferAndSaysSo) {
    GameMsgDecoder decoder;
    SocketBuffer buffer;
    const std::string frame = frameOf(10, sampleMove(1));
    for (int i = 0; i < GameMsgDecoder::kMaxQueuedMessages; ++i) {
        buffer.append(frame.data(), static_cast<int>(frame.size()));
        ASSERT_EQ(decoder.decode(&buffer), GameMsgDecoder::kMessageDecoded);
    }
    buffer.append(frame.data(), static_cast<int>(frame.size()));
    EXPECT_EQ(decoder.decode(&buffer), GameMsgDecoder::kQueueFull);
    EXPECT_EQ(buffer.getLength(), static_cast<int>(frame.size())) << "the frame that did not fit stays";
    EXPECT_EQ(decoder.queued(), GameMsgDecoder::kMaxQueuedMessages);
    delete decoder.popMsg();
    // The frame is not appended again: it is the one refused above, and taking one message off the
    // queue is enough for it to go through.
    EXPECT_EQ(decoder.decode(&buffer), GameMsgDecoder::kMessageDecoded) << "room again once one is handled";
}

TEST(GameMsgDecoder, AdmitMetersWhatPopHandsOut) {
    GameMsgDecoder decoder;
    SocketBuffer buffer;
    const std::string frame = frameOf(10, sampleMove(1));
    for (int i = 0; i < 5; ++i) buffer.append(frame.data(), static_cast<int>(frame.size()));
    while (decoder.decode(&buffer) == GameMsgDecoder::kMessageDecoded) {
    }
    EXPECT_EQ(decoder.size(), 5) << "not metered before the first admit";
    // From here on size reports the admitted share, while queued counts what is really waiting. Of
    // five messages admit(2) releases two, so the third pop gives null with three left; admit(10)
    // then releases those three.
    EXPECT_EQ(decoder.admit(2), 2);
    EXPECT_EQ(decoder.size(), 2);
    delete decoder.popMsg();
    delete decoder.popMsg();
    EXPECT_EQ(decoder.popMsg(), nullptr) << "this drain's share is used up";
    EXPECT_EQ(decoder.queued(), 3);
    EXPECT_EQ(decoder.admit(10), 3) << "never more than are queued";
    for (int i = 0; i < 3; ++i) delete decoder.popMsg();
    EXPECT_EQ(decoder.popMsg(), nullptr);
}

TEST(GameMsgDecoder, DecodedMessageEqualsWhatWasSent) {
    // The time does not fit in 32 bits, so a value cut to that width on the way would change the
    // bytes compared below.
    const Snake::BroadMove sent = sampleMove(123456789012LL);
    GameMsgDecoder decoder;
    SocketBuffer buffer;
    const std::string frame = frameOf(10, sent);
    buffer.append(frame.data(), static_cast<int>(frame.size()));
    ASSERT_EQ(decoder.decode(&buffer), GameMsgDecoder::kMessageDecoded);
    std::unique_ptr<GameMessage> msg(static_cast<GameMessage*>(decoder.popMsg()));
    const auto* move = dynamic_cast<const Snake::BroadMove*>(msg->getMsg(0));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->SerializeAsString(), sent.SerializeAsString());
    // The message count is one, so index 1 is just past the end; both it and a negative index must
    // give null.
    EXPECT_EQ(msg->getMsg(1), nullptr);
    EXPECT_EQ(msg->getMsg(-1), nullptr);
}

// A room fuller than any the servers hold: every food item of the field, many long snakes, all players.
Snake::RoomInit fullRoom() {
    Snake::RoomInit room;
    room.set_roomid(600);
    room.set_roomtype(0);
    room.set_timeval(1700000000000LL);
    // Food lies on a grid of 97 columns: item 100 falls in column 3 of row 1, at x 123.9 and y
    // 37.9.
    for (int f = 0; f < 3000; ++f) {
        Snake::Food* food = room.add_food();
        food->set_foodid(100000 + f);
        food->mutable_point()->set_x(float(f % 97) * 41.3f);
        food->mutable_point()->set_y(float(f / 97) * 37.9f);
        food->set_mess(3.f);
        food->set_type(f % 7);
    }
    // Sixty snakes of 500 points each make 30000 points. A snake and its player share a user id,
    // from 1000 to 1059.
    for (int s = 0; s < 60; ++s) {
        Snake::Snake* snake = room.add_snake();
        snake->set_userid(1000 + s);
        snake->set_nexttimeval(1700000000050LL);
        snake->set_mess(6000.f);
        for (int p = 0; p < 500; ++p) {
            Snake::Point* point = snake->add_pos();
            point->set_x(float(s * 131 + p) * 1.7f);
            point->set_y(float(s * 71 - p) * 1.3f);
        }
        Snake::Player* player = room.add_player();
        player->set_userid(1000 + s);
        player->set_nickname("player name of a good length");
        player->set_portraiturl("http://portraits.example/1000.png");
        // Article ids run from 0 to 20 and then from 500 to 507: a = 21 gives 500, a = 28 gives
        // 507.
        for (int a = 0; a < 29; ++a) player->add_article()->set_articleid(a < 21 ? a : 500 + a - 21);
    }
    return room;
}

TEST(GameMsgDecoder, FullRoomSnapshotFitsInOneFrame) {
    const Snake::RoomInit room = fullRoom();
    const std::string frame = frameOf(3, room);
    // frameOf discards write's result, and a refused message leaves the string empty, so emptiness
    // is the sign that the snapshot is over the bound.
    ASSERT_FALSE(frame.empty()) << room.ByteSizeLong() << " bytes do not fit in one frame";
    GameMsgDecoder decoder;
    SocketBuffer buffer;
    buffer.append(frame.data(), static_cast<int>(frame.size()));
    ASSERT_EQ(decoder.decode(&buffer), GameMsgDecoder::kMessageDecoded);
    std::unique_ptr<GameMessage> msg(static_cast<GameMessage*>(decoder.popMsg()));
    const auto* decoded = dynamic_cast<const Snake::RoomInit*>(msg->getMsg(0));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->food_size(), 3000);
    EXPECT_EQ(decoded->snake_size(), 60);
    EXPECT_EQ(decoded->SerializeAsString(), room.SerializeAsString());
}

TEST(GameMsgDecoder, FramesArrivingByteByByteDecodeAsOne) {
    // The middle frame is a bare header, complete with its tenth byte; a decoder that waited for
    // payload bytes would hold it back.
    const std::string frames = frameOf(10, sampleMove(5)) + rawFrame(16, "") + frameOf(10, sampleMove(6));
    GameMsgDecoder decoder;
    SocketBuffer buffer;
    int decoded = 0;
    // Until a frame's last byte is in, decode has to ask for more data and leave the partial frame
    // in place for the next append.
    for (char byte : frames) {
        buffer.append(&byte, 1);
        while (decoder.decode(&buffer) == GameMsgDecoder::kMessageDecoded) ++decoded;
    }
    EXPECT_EQ(decoded, 3);
    EXPECT_TRUE(buffer.isEmpty());
    std::vector<uint16_t> ids;
    while (SocketMsg* msg = decoder.popMsg()) {
        ids.push_back(static_cast<GameMessage*>(msg)->getCmdId());
        delete msg;
    }
    EXPECT_EQ(ids, (std::vector<uint16_t>{10, 16, 10}));
}

}  // namespace
