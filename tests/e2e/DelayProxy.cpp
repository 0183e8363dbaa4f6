/*
 * Relays TCP connections from a single worker thread that accepts, reads, queues and forwards. The
 * constructor opens the listening socket and starts run(); the destructor raises _stop and joins.
 * Each connection becomes two lanes over the same pair of sockets, one per direction, each with a
 * queue of chunks and their due times. Other threads reach the worker through atomics alone, so
 * the links and queues need no lock.
 */
#include "DelayProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <random>
#include <vector>

namespace e2e {
namespace {

// A steady clock, so changes to the system time cannot shift due times.
int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// host must be a numeric IPv4 address, as inet_pton looks up no names.
sockaddr_in addressOf(const std::string& host, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
    return a;
}

struct Chunk {
    int64_t dueMs;
    std::string bytes;
};

// One direction of one relayed connection.
struct Lane {
    int from = -1;
    int to = -1;
    std::deque<Chunk> queue;
    // Due time of the newest chunk queued so far, the earliest time the next one may get.
    int64_t lastDue = 0;
};

}  // namespace

DelayProxy::DelayProxy(const std::string& listenHost, int listenPort, const std::string& targetHost, int targetPort,
                       int minDelayMs, int maxDelayMs)
    : _targetHost(targetHost), _targetPort(targetPort), _minDelayMs(minDelayMs), _maxDelayMs(maxDelayMs) {
    _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = addressOf(listenHost, listenPort);
    if (::bind(_listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(_listenFd, 8) != 0) {
        ::close(_listenFd);
        // -1 makes isListening() false and tells the destructor there is nothing to close; no
        // thread was started.
        _listenFd = -1;
        return;
    }
    _thread = std::thread([this] { run(); });
}

DelayProxy::~DelayProxy() {
    _stop = true;
    // Joined before the socket is closed, because the worker still polls and accepts on it.
    if (_thread.joinable()) _thread.join();
    if (_listenFd >= 0) ::close(_listenFd);
}

// Only raises a flag; the worker closes the links on its next round. It is never lowered, so later
// clients are accepted and closed straight away.
void DelayProxy::cut() { _cut = true; }

void DelayProxy::run() {
    // The fixed seed repeats the same sequence of delays in each run.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(_minDelayMs, _maxDelayMs);
    std::vector<std::pair<Lane, Lane>> links;  // (client -> server, server -> client)
    auto closeAll = [&] {
        // Both lanes of a link hold the same two descriptors, so closing those of the first lane
        // is enough; closing the second's too would close them twice.
        for (auto& link : links) {
            ::close(link.first.from);
            ::close(link.first.to);
        }
        links.clear();
    };
    while (!_stop) {
        if (_cut) closeAll();
        // Rebuilt each round: slot 0 is the listener, and link i has slots 1 + 2i and 2 + 2i. The
        // 1 ms poll timeout keeps due chunks and the flags served when no bytes arrive.
        std::vector<pollfd> fds;
        fds.push_back({_listenFd, POLLIN, 0});
        for (auto& link : links) {
            fds.push_back({link.first.from, POLLIN, 0});
            fds.push_back({link.second.from, POLLIN, 0});
        }
        ::poll(fds.data(), fds.size(), 1);
        if ((fds[0].revents & POLLIN) != 0) {
            int client = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0 && _cut) {
                ::close(client);
            } else if (client >= 0) {
                int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in a = addressOf(_targetHost, _targetPort);
                if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                    ::close(server);
                    ::close(client);
                } else {
                    int on = 1;
                    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    Lane up, down;
                    up.from = client;
                    up.to = server;
                    down.from = server;
                    down.to = client;
                    links.emplace_back(up, down);
                }
            }
        }
        bool broken = false;
        for (size_t i = 0; i < links.size() && !broken; ++i) {
            Lane* lanes[2] = {&links[i].first, &links[i].second};
            for (int k = 0; k < 2; ++k) {
                Lane& lane = *lanes[k];
                // A link accepted in this round has no slot yet. With one older link fds has 3
                // entries, and the new link's first index is 3, so it is read from the next round
                // on.
                if (1 + 2 * i + static_cast<size_t>(k) < fds.size()) {
                    const pollfd& p = fds[1 + 2 * i + static_cast<size_t>(k)];
                    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                        char buffer[65536];
                        ssize_t n = ::read(lane.from, buffer, sizeof buffer);
                        // 0 means the peer closed, a negative value an error. Either way all links
                        // are closed after the scan, and chunks still queued are dropped.
                        if (n <= 0) {
                            broken = true;
                            break;
                        }
                        // Never earlier than the chunk before: with lastDue at 1050, a read at
                        // 1010 with a delay of 20 would be due at 1030 and is moved to 1050.
                        const int64_t due = std::max(nowMs() + delay(random), lane.lastDue);
                        lane.lastDue = due;
                        lane.queue.push_back({due, std::string(buffer, static_cast<size_t>(n))});
                    }
                }
                while (!lane.queue.empty() && lane.queue.front().dueMs <= nowMs()) {
                    const std::string& bytes = lane.queue.front().bytes;
                    size_t sent = 0;
                    while (sent < bytes.size()) {
                        // send may take just part of the chunk, hence the loop. MSG_NOSIGNAL turns
                        // a closed peer into an error return instead of a SIGPIPE that would end
                        // the process.
                        ssize_t w = ::send(lane.to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                        if (w <= 0) break;
                        sent += static_cast<size_t>(w);
                    }
                    _relayed += static_cast<int64_t>(sent);
                    lane.queue.pop_front();
                }
            }
        }
        // A connection one side closed is closed on the other side too, as a lost network would leave it.
        if (broken) closeAll();
    }
    closeAll();
}

}  // namespace e2e
