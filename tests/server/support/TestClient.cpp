#include "CommandId.h"
#include "TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>


#include "msg_snakesgame.pb.h"
#include "net/codec/FrameHeader.h"
#include "net/codec/FrameWriter.h"
#include "net/codec/GameMessage.h"

namespace servertest {

TestClient::~TestClient() { close(); }

bool TestClient::connect(uint16_t port, const std::string& host) {
    close();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return false;
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (_fd < 0) return false;
    if (::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close();
        return false;
    }
    int one = 1;
    setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

void TestClient::close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    _buffer.clear();
    while (SocketMsg* m = _decoder.popMsg()) delete m;
}

bool TestClient::send(uint16_t cmdId, const google::protobuf::MessageLite& msg) {
    return send(cmdId, msg, headerUserId);
}

bool TestClient::send(uint16_t cmdId, const google::protobuf::MessageLite& msg, int32_t headerId) {
    std::string frame;
    if (FrameWriter::write(cmdId, headerId, msg, frame) < 0) return false;
    return sendRaw(frame);
}

bool TestClient::sendRaw(const std::string& bytes) {
    size_t done = 0;
    while (_fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::send(_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return _fd >= 0;
}

bool TestClient::fill(std::chrono::steady_clock::time_point deadline) {
    if (_fd < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) <= 0) return false;
    char chunk[65536];
    const ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
        ::close(_fd);
        _fd = -1;
        return false;
    }
    _buffer.append(chunk, static_cast<int>(n));
    return true;
}

bool TestClient::next(Received& out, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const uint16_t cmdId = _buffer.getLength() >= FrameHeader::kSize ? FrameHeader::read(_buffer.getData()).cmdId : 0;
        if (_buffer.getLength() > 0 && _decoder.decode(&_buffer) == SocketMsgDecoder::kMessageDecoded) {
            // A frame the decoder dropped (it did not parse) queues nothing: reported with no message.
            std::unique_ptr<GameMessage> frame(static_cast<GameMessage*>(_decoder.popMsg()));
            out.cmdId = frame ? frame->getCmdId() : cmdId;
            out.msg.reset();
            if (google::protobuf::Message* m = frame ? frame->getMsg(0) : nullptr) {
                out.msg.reset(m->New());
                out.msg->CopyFrom(*m);
            }
            return true;
        }
        if (!fill(deadline)) return false;
    }
}

bool TestClient::waitFor(uint16_t cmdId, Received& out, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !next(out, left)) return false;
        if (out.cmdId == cmdId) return true;
    }
}

bool TestClient::waitForClose(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (_fd >= 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        fill(deadline);
        _buffer.clear();
    }
    return true;
}

std::vector<Received> TestClient::drain(std::chrono::milliseconds window) {
    std::vector<Received> all;
    const auto deadline = std::chrono::steady_clock::now() + window;
    Received r;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !next(r, left)) break;
        all.push_back(r);
    }
    return all;
}

bool TestClient::login(int32_t userId, const std::string& password, Received& reply) {
    Snake::ReqPresence req;
    req.set_userid(userId);
    req.set_action(Snake::ReqPresence::ACT_GAME_IN);
    req.set_channel("test");
    req.set_password(password);
    headerUserId = userId;
    if (!send(Cmd::ReqPresence, req) || !waitFor(Cmd::RspPresence, reply)) return false;
    const auto* rsp = reply.as<Snake::RspPresence>();
    if (!rsp) return false;
    headerUserId = rsp->player().userid();
    return true;
}

}  // namespace servertest
