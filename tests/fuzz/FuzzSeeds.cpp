/*
 * Builds the decoder's starting streams from serialised messages and bare headers. The payload
 * builders fill one message each, frame() wraps it through FrameWriter, and decoderSeeds() joins
 * the results behind a leading byte that picks the read size. The mutation driver runs each stream
 * unchanged before altering it, so valid nested payloads give mutations a way past the header
 * checks.
 */
#include "FuzzSeeds.h"
#include "FuzzTarget.h"

#include "msg_snakesgame.pb.h"
#include "net/codec/FrameHeader.h"
#include "net/codec/FrameWriter.h"

namespace {

// The length is written as given, so it can disagree with the bytes that follow; no payload is
// added.
std::string header(int32_t length, uint16_t cmdId) {
    std::string bytes(FrameHeader::kSize, '\0');
    FrameHeader h;
    h.length = length;
    h.userId = -1;
    h.cmdId = cmdId;
    h.write(&bytes[0]);
    return bytes;
}

std::string frame(uint16_t cmdId, const google::protobuf::MessageLite& msg) {
    std::string out;
    FrameWriter::write(cmdId, 1, msg, out);
    return out;
}

// Each snake gets the same diagonal, (0,0), (1,-1), (2,-2), (3,-3); their mess values are 60, 61
// and 62.
Snake::BroadMove move() {
    Snake::BroadMove msg;
    msg.set_timeval(123456);
    for (int s = 0; s < 3; ++s) {
        Snake::Snake* snake = msg.add_snake();
        snake->set_userid(s);
        snake->set_nexttimeval(123500);
        snake->set_mess(60.f + s);
        for (int p = 0; p < 4; ++p) {
            Snake::Point* point = snake->add_pos();
            point->set_x(float(p));
            point->set_y(float(-p));
        }
    }
    return msg;
}

Snake::RoomInit room() {
    Snake::RoomInit msg;
    msg.set_roomid(4);
    msg.set_roomtype(1);
    Snake::Food* food = msg.add_food();
    food->set_foodid(1);
    food->mutable_point()->set_x(2);
    food->mutable_point()->set_y(3);
    food->set_mess(1.5f);
    food->set_type(0);
    Snake::Player* player = msg.add_player();
    player->set_userid(8);
    player->set_nickname("p");
    player->add_article()->set_articleid(500);
    Snake::Property* property = msg.add_property();
    property->set_prop_type(Snake::Prop_Gear);
    property->set_prop_id(1);
    property->mutable_point()->set_x(0);
    property->mutable_point()->set_y(0);
    return msg;
}

Snake::RspPresence presence() {
    Snake::RspPresence msg;
    msg.mutable_player()->set_userid(5);
    Snake::objFriend* f = msg.mutable_frid()->add_frid();
    f->set_friendid(6);
    f->set_status(Snake::STATUS_BOTH);
    f->mutable_portrait()->set_portrait(std::string("\x89PNG", 4));
    Snake::Mail* mail = msg.mutable_mail()->add_mail();
    mail->set_mailid(1);
    mail->set_mailtype(1);
    mail->set_mailtitle("t");
    mail->set_mailvalue("v");
    mail->set_mailstatus(Snake::Mail_UnRead);
    mail->set_data(10);
    return msg;
}

}  // namespace

std::vector<std::string> decoderSeeds() {
    Snake::TimeStamp stamp;
    stamp.set_timestamp(99);
    const std::string moves = frame(10, move());
    // The target reads 1 + byte % 97 bytes at a time: \x00 feeds single bytes, \x10 feeds 17. The
    // second stream ends 20 bytes into a frame, which leaves the decoder waiting. The last two
    // declare lengths just outside the accepted range, so each breaks the stream.
    return {
        std::string(1, '\x00') + moves,
        std::string(1, '\x05') + moves + frame(14, stamp) + moves.substr(0, 20),
        std::string(1, '\x10') + frame(3, room()),
        std::string(1, '\x03') + frame(1, presence()),
        std::string(1, '\x01') + header(10, 8) + header(10, 14) + header(10, 9),
        std::string(1, '\x07') + header(9, 10),
        std::string(1, '\x07') + header(FrameHeader::kMaxFrameLength + 1, 10),
    };
}

const char* fuzzName() { return "decoder"; }
std::vector<std::string> fuzzSeeds() { return decoderSeeds(); }
// The driver cuts mutated inputs to this size, but runs seeds at full length.
size_t fuzzMaxInputSize() { return 8192; }
