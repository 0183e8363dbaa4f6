/*
 * Checks the bytes FrameWriter produces in two independent ways: against header offsets and values
 * spelled out by hand, and by running payloads through the protoc program and comparing its text
 * output. A frame is a ten-byte header (length, user id, command id) followed by the serialized
 * message, and write returns the frame's length, or -1 when it refuses the message. The tests
 * share no state, but the protoc comparison needs a shell, a protoc binary and the schema under
 * the source directory.
 */
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "msg_snakesgame.pb.h"
#include "net/codec/FrameHeader.h"
#include "net/codec/FrameWriter.h"

namespace {

// Sets the required acc along with the rest, so write accepts the message as it stands. The result
// must stay small: the header test expects the upper three length bytes to be zero, which holds
// only for frames under 256 bytes.
Snake::ReqControl control() {
    Snake::ReqControl msg;
    msg.set_roomid(7);
    msg.set_userid(42);
    msg.set_radian(1.5f);
    msg.set_roomtype(1);
    msg.set_acc(true);
    return msg;
}

// Goes through unsigned char because plain char may be signed: 0xFF would then widen to 4294967295
// and never equal 0xFFu.
unsigned byteAt(const std::string& s, size_t i) { return static_cast<unsigned char>(s[i]); }

TEST(FrameWriter, HeaderIsLittleEndianLengthUserIdAndCommandId) {
    const Snake::ReqControl msg = control();
    std::string frame;
    const int length = FrameWriter::write(0x1234, -1, msg, frame);
    ASSERT_EQ(length, static_cast<int>(msg.ByteSizeLong()) + 10);
    ASSERT_EQ(frame.size(), static_cast<size_t>(length));
    EXPECT_EQ(byteAt(frame, 0), static_cast<unsigned>(length));
    EXPECT_EQ(byteAt(frame, 1), 0u);
    EXPECT_EQ(byteAt(frame, 2), 0u);
    EXPECT_EQ(byteAt(frame, 3), 0u);
    for (size_t i = 4; i < 8; ++i) EXPECT_EQ(byteAt(frame, i), 0xFFu) << "user id -1, byte " << i;
    EXPECT_EQ(byteAt(frame, 8), 0x34u);
    EXPECT_EQ(byteAt(frame, 9), 0x12u);
    EXPECT_EQ(frame.substr(10), msg.SerializeAsString());

    // User id -1 is four equal bytes and says nothing about their order, so a second frame carries
    // 0x01020304, whose lowest byte 04 has to come first.
    std::string second;
    FrameWriter::write(5, 0x01020304, msg, second);
    EXPECT_EQ(second.substr(4, 4), std::string("\x04\x03\x02\x01", 4));
}

TEST(FrameWriter, AppendsBehindWhatTheBufferHolds) {
    std::string out = "queued";
    Snake::TimeStamp stamp;
    stamp.set_timestamp(0);
    const int length = FrameWriter::write(14, 3, stamp, out);
    EXPECT_EQ(out.size(), 6u + static_cast<size_t>(length));
    EXPECT_EQ(out.substr(0, 6), "queued");
    const FrameHeader header = FrameHeader::read(out.data() + 6);
    EXPECT_EQ(header.length, length);
    EXPECT_EQ(header.userId, 3);
    EXPECT_EQ(header.cmdId, 14);
}

TEST(FrameWriter, RefusesAMessageThatLacksARequiredField) {
    Snake::ReqControl incomplete = control();
    incomplete.clear_acc();
    // The buffer starts non-empty so that a refusal that leaves it untouched can be told from one
    // that clears it or leaves half a frame behind.
    std::string out = "x";
    EXPECT_EQ(FrameWriter::write(5, 1, incomplete, out), -1);
    EXPECT_EQ(out, "x");
}

TEST(FrameWriter, RefusesAMessageLargerThanAFrame) {
    Snake::ReqEnterRoom room;
    room.set_userid(1);
    room.set_roomtype(0);
    // The data field by itself already fills the whole bound, so its tag, the other fields and the
    // header push the frame over it.
    room.set_data(std::string(FrameHeader::kMaxFrameLength, 'd'));
    std::string out;
    EXPECT_EQ(FrameWriter::write(46, 1, room, out), -1);
    EXPECT_TRUE(out.empty());
}

// protoc, a decoder that shares nothing with ours but the schema, reads the payloads we write.
class FrameWriterPeer : public ::testing::Test {
protected:
    std::string decodeWithProtoc(const std::string& type, const std::string& payload) {
        const std::string input = testing::TempDir() + "frame_payload_" + std::to_string(getpid()) + ".bin";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before protoc opens it.
        std::ofstream(input, std::ios::binary) << payload;
        const std::string protoDir = std::string(SNAKE_SOURCE_DIR) + "/Classes/protocol";
        const std::string command = std::string("\"") + SNAKE_PROTOC + "\" --decode=Snake." + type + " -I \"" +
                                    protoDir + "\" \"" + protoDir + "/msg_snakesgame.proto\" < \"" + input + "\"";
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char chunk[4096];
            size_t n;
            while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
            // pclose waits for protoc and yields its exit status, so a payload it cannot parse
            // fails here. The check is an EXPECT because an ASSERT cannot be used in a function
            // that returns a value, and the file below still has to be removed.
            EXPECT_EQ(pclose(pipe), 0) << command;
        } else {
            ADD_FAILURE() << "cannot run " << command;
        }
        std::remove(input.c_str());
        return text;
    }
};

TEST_F(FrameWriterPeer, ProtocDecodesEveryKindOfPayloadWeWrite) {
    struct Case {
        uint16_t cmdId;
        const char* type;
        std::function<std::string(uint16_t)> frame;
        const char* text;
    };
    // A refused message comes back as an empty string, which the size check in the loop catches
    // before a header is read from it.
    auto write = [](uint16_t id, const google::protobuf::MessageLite& msg) {
        std::string out;
        FrameWriter::write(id, 77, msg, out);
        return out;
    };
    // The expected text follows protoc's order, by field number and not by the order of the set
    // calls: the mail case adds 4, a status, 5, a status, yet both ids print before both statuses.
    const Case cases[] = {
        {5, "ReqControl", [&](uint16_t id) { return write(id, control()); },
         "roomid: 7\nuserid: 42\nradian: 1.5\nroomtype: 1\nacc: true\n"},
        {0, "ReqPresence",
         [&](uint16_t id) {
             Snake::ReqPresence msg;
             msg.set_userid(-1);
             msg.set_action(Snake::ReqPresence::ACT_CONNECT);
             msg.set_channel("desk");
             return write(id, msg);
         },
         "userid: -1\naction: ACT_CONNECT\nchannel: \"desk\"\n"},
        {30, "ReqMailStatus",
         [&](uint16_t id) {
             Snake::ReqMailStatus msg;
             msg.set_userid(9);
             for (int mail : {4, 5}) {
                 msg.add_mailid(mail);
                 msg.add_mailstatus(Snake::Mail_Got);
             }
             return write(id, msg);
         },
         "userid: 9\nmailid: 4\nmailid: 5\nmailstatus: 2\nmailstatus: 2\n"},
        {21, "ReqBornPoint",
         [&](uint16_t id) {
             Snake::ReqBornPoint msg;
             msg.mutable_point()->set_x(250.5f);
             msg.mutable_point()->set_y(-0.25f);
             msg.set_userid(3);
             msg.set_roomid(11);
             msg.set_roomtype(2);
             return write(id, msg);
         },
         "point {\n  x: 250.5\n  y: -0.25\n}\nuserid: 3\nroomid: 11\nroomtype: 2\n"},
        {46, "ReqEnterRoom",
         [&](uint16_t id) {
             Snake::ReqEnterRoom msg;
             msg.set_userid(3);
             msg.set_roomtype(2);
             msg.set_roomid(600);
             Snake::Robot* robot = msg.add_robot();
             robot->set_robotid(1001);
             robot->set_nickname("Bolt");
             robot->set_skinid(4);
             robot->set_vision(501);
             // The explicit length keeps the zero byte and what follows it; a plain C string would
             // end after the first byte. protoc prints the three as octal escapes.
             msg.set_data(std::string("\x01\x00\xff", 3));
             return write(id, msg);
         },
         "userid: 3\nroomtype: 2\nroomid: 600\nrobot {\n  robotid: 1001\n  nickname: \"Bolt\"\n  skinid: 4\n"
         "  vision: 501\n}\ndata: \"\\001\\000\\377\"\n"},
        {14, "TimeStamp",
         [&](uint16_t id) {
             Snake::TimeStamp msg;
             msg.set_timestamp(0);
             return write(id, msg);
         },
         "timestamp: 0\n"},
        {33, "ReqInviteFrid",
         [&](uint16_t id) {
             Snake::ReqInviteFrid msg;
             msg.set_userid(1);
             msg.set_friendid(2);
             msg.set_roomid(5);
             msg.set_status(Snake::ReqInvAgree);
             return write(id, msg);
         },
         "userid: 1\nfriendid: 2\nroomid: 5\nstatus: ReqInvAgree\n"},
        {41, "ReqVersion",
         [&](uint16_t id) {
             Snake::ReqVersion msg;
             msg.set_apkver(3);
             msg.set_resver(12);
             msg.set_channel("c1");
             msg.set_platid(1);
             msg.set_imei("");
             return write(id, msg);
         },
         "apkver: 3\nresver: 12\nchannel: \"c1\"\nplatid: 1\nimei: \"\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string frame = c.frame(c.cmdId);
        ASSERT_GE(frame.size(), 10u);
        const FrameHeader header = FrameHeader::read(frame.data());
        EXPECT_EQ(header.length, static_cast<int32_t>(frame.size()));
        EXPECT_EQ(header.userId, 77);
        EXPECT_EQ(header.cmdId, c.cmdId);
        EXPECT_EQ(decodeWithProtoc(c.type, frame.substr(10)), c.text);
    }
}

}  // namespace
