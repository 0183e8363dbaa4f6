#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace nettest {

namespace {
const int kBacklogFillers = 4;

int remainingMs(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // poll takes a negative time-out as "wait for ever", so a deadline that passed 5 ms ago must
    // become 0, which looks once and returns.
    return std::max(0, static_cast<int>(left.count()));
}
}  // namespace

LoopbackServer::LoopbackServer(int backlog) {
    _listenFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // The order counts: the port exists only after bind, so getsockname comes last and replaces
    // the 0 in address. The first failing call ends the chain, leaving _listenFd at -1 and _port
    // at 0.
    if (_listenFd < 0 || bind(_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (backlog != kRefuseConnections && listen(_listenFd, backlog) != 0) ||
        getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (_listenFd >= 0) close(_listenFd);
        _listenFd = -1;
        return;
    }
    _port = ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer() {
    for (int fd : _peers) close(fd);
    for (int fd : _fillers) close(fd);
    if (_listenFd >= 0) close(_listenFd);
}

int LoopbackServer::acceptOne(double timeoutSeconds) {
    pollfd waiting{_listenFd, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(timeoutSeconds * 1000)) <= 0) return -1;
    const int fd = accept(_listenFd, nullptr, nullptr);
    if (fd >= 0) _peers.push_back(fd);
    return fd;
}

void LoopbackServer::fillBacklog() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(_port));
    for (int i = 0; i < kBacklogFillers; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        // Non-blocking, so a connect left hanging by the full queue returns at once instead of
        // holding up the test.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        _fillers.push_back(fd);
    }
    // Let the handshakes that can complete do so before the caller connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void LoopbackServer::closePeer(int fd, bool reset) {
    if (reset) {
        // Linger switched on with a time of 0 makes close send a reset instead of the orderly end
        // of stream.
        linger hard{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    close(fd);
    _peers.erase(std::remove(_peers.begin(), _peers.end(), fd), _peers.end());
}

bool LoopbackServer::sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the moving offset. MSG_NOSIGNAL turns a
        // write to a closed peer into an error return; the default SIGPIPE would end the test
        // process.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string LoopbackServer::readUpTo(int fd, size_t n, double timeoutSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(timeoutSeconds * 1000));
    std::string got;
    char chunk[4096];
    while (got.size() < n) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, remainingMs(end)) <= 0) break;
        // Asking for no more than is missing leaves later bytes in the socket for the next call:
        // with n = 5000, a full first read of 4096 is followed by one of at most 904.
        const ssize_t count = read(fd, chunk, std::min(sizeof chunk, n - got.size()));
        if (count <= 0) break;
        got.append(chunk, static_cast<size_t>(count));
    }
    return got;
}

}  // namespace nettest
