/*
 * Splits the bots over threads, where a LoadThread owns its bots, epoll set, random generator and
 * stats, so playing takes no locks. A bot is first set up with blocking calls through lobby and
 * room, then its room socket turns non-blocking and joins the epoll set. From there read() takes
 * in frames, counts delays and notes position and deaths, while chores() sends births and steering
 * from that state. Three atomics shared with runLoad carry the phases: ready, measuring and stop.
 * The stats are merged after the threads are joined.
 */
#include "load/LoadGenerator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

#include "ServerClock.h"
#include "msg_snakesgame.pb.h"
#include "net/codec/FrameHeader.h"
#include "net/codec/FrameWriter.h"

namespace load {
namespace {

constexpr uint16_t kRspPresence = 1, kRoomInit = 3, kBroadMove = 10, kBroadSnakeDie = 11, kBulletBoomPoint = 38,
                   kRspSubServer = 45;

int64_t nowMs() { return ServerClock::nowMs(); }

// To the IPv4 address given (a room server's as the lobby names it), loopback when it is none.
int connectTo(uint16_t port, const std::string& host = "127.0.0.1") {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    // Steering frames are small; with Nagle's algorithm on, they could be held back until earlier
    // data is acknowledged.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool sendMsg(int fd, uint16_t cmd, int32_t userId, const google::protobuf::MessageLite& m) {
    std::string frame;
    if (FrameWriter::write(cmd, userId, m, frame) < 0) return false;
    size_t done = 0;
    // A frame must go out whole, since the receiver finds the next one by length. So a partial
    // send goes on from done, and a full buffer on a non-blocking room socket is retried in a
    // loop.
    while (done < frame.size()) {
        const ssize_t n = send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;  // setup sends are tiny
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Blocking: the next frame of cmd (others skipped); payload in out.
bool awaitFrame(int fd, std::string& buf, uint16_t cmd, std::string& out) {
    // The 20 s cover the whole wait, not a single recv. The timeout below is kept at 1 ms or more
    // because poll takes a negative one as no limit.
    const int64_t deadline = nowMs() + 20000;
    for (;;) {
        while (buf.size() >= size_t(FrameHeader::kSize)) {
            const FrameHeader h = FrameHeader::read(buf.data());
            if (!FrameHeader::isValidLength(h.length)) return false;
            if (buf.size() < size_t(h.length)) break;
            if (h.cmdId == cmd) {
                // The length in the header counts the header too, so the payload is length - kSize
                // bytes. Bytes after this frame stay in buf for the next call.
                out.assign(buf, FrameHeader::kSize, size_t(h.length) - FrameHeader::kSize);
                buf.erase(0, size_t(h.length));
                return true;
            }
            buf.erase(0, size_t(h.length));
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(std::max<int64_t>(1, deadline - nowMs()))) <= 0) return false;
        char chunk[65536];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buf.append(chunk, size_t(n));
    }
}

// On failure the sockets opened so far stay in the bot and are closed at the end of run(). Such a
// bot stays idle: alive is false and bornAgainAt is still 0, so chores() sends nothing for it.
bool setUp(Bot& b, uint16_t lobbyPort, std::mt19937& rng) {
    b.lobby = connectTo(lobbyPort);
    if (b.lobby < 0) return false;
    std::string buf, payload;
    Snake::ReqPresence login;
    login.set_userid(0);
    login.set_action(Snake::ReqPresence::ACT_GAME_IN);
    login.set_password("0");
    Snake::RspPresence presence;
    if (!sendMsg(b.lobby, 0, -1, login) || !awaitFrame(b.lobby, buf, kRspPresence, payload) ||
        !presence.ParseFromString(payload)) {
        return false;
    }
    b.userId = presence.player().userid();
    Snake::ReqEnterRoom ask;
    ask.set_userid(b.userId);
    ask.set_roomtype(0);
    Snake::RspSubServer sub;
    if (!sendMsg(b.lobby, 2, b.userId, ask) || !awaitFrame(b.lobby, buf, kRspSubServer, payload) ||
        !sub.ParseFromString(payload)) {
        return false;
    }
    b.room = connectTo(uint16_t(sub.port()), sub.ip());
    b.roomPort = uint16_t(sub.port());
    if (b.room < 0) return false;
    Snake::ReqEnterRoom enter;
    enter.set_userid(b.userId);
    enter.set_roomtype(0);
    enter.set_data(sub.data());
    Snake::RoomInit init;
    // The room's bytes are collected in b.in, not in the local buf: frames that arrive right
    // behind RoomInit are kept there and parsed by read() later.
    if (!sendMsg(b.room, 46, b.userId, enter) || !awaitFrame(b.room, b.in, kRoomInit, payload) ||
        !init.ParseFromString(payload)) {
        return false;
    }
    b.roomId = init.roomid();
    // 1000 units to either side of 1600, the point chores() steers towards. This position is a
    // placeholder until a BroadMove brings the snake's own.
    std::uniform_real_distribution<float> where(600.f, 2600.f);
    b.x = where(rng);
    b.y = where(rng);
    // Already due, so the first chores() call asks for a birth.
    b.bornAgainAt = nowMs();
    return true;
}


}  // namespace

// Reads the affinity mask of the calling thread. The list is empty if that fails, which pinThread
// takes as leave the thread unpinned.
std::vector<int> allowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &set)) cpus.push_back(c);
        }
    }
    return cpus;
}

void pinThread(std::thread& t, const std::vector<int>& cpus) {
    if (cpus.empty()) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) CPU_SET(c, &set);
    pthread_setaffinity_np(t.native_handle(), sizeof set, &set);
}


void LoadStats::add(const LoadStats& other) {
    for (int i = 0; i < kDelayBins; ++i) delays[size_t(i)] += other.delays[size_t(i)];
    moves += other.moves;
    failedSetUps += other.failedSetUps;
    dropped += other.dropped;
    for (const auto& entry : other.botsByRoomPort) botsByRoomPort[entry.first] += entry.second;
}

// Walks up the bins until the running count reaches ceil(q x moves). With 5 moves and q = 0.5 that
// is ceil(2.5) = 3, so the bin of the third smallest delay is returned. With no moves the result
// is the last bin, 999.
double LoadStats::percentile(double q) const {
    uint64_t seen = 0;
    const uint64_t want = uint64_t(std::ceil(q * double(moves)));
    for (int i = 0; i < kDelayBins; ++i) {
        seen += delays[size_t(i)];
        if (seen >= want && want > 0) return double(i);
    }
    return double(kDelayBins - 1);
}

// The bin of the deadline itself counts as on time, so bins 0 to 50 are summed. With no moves the
// share is 0.
double LoadStats::withinDeadlinePct() const {
    uint64_t onTime = 0;
    for (int i = 0; i <= kDeadlineMs; ++i) onTime += delays[size_t(i)];
    return moves ? 100.0 * double(onTime) / double(moves) : 0;
}

void LoadThread::run(std::atomic<int>& ready, std::atomic<bool>& measuring, std::atomic<bool>& stop) {
    _epoll = epoll_create1(0);
    for (size_t i = 0; i < _bots.size(); ++i) {
        Bot& b = _bots[i];
        if (!setUp(b, _lobbyPort, _rng)) {
            ++_stats.failedSetUps;
            continue;
        }
        ++_stats.botsByRoomPort[b.roomPort];
        int flags = O_NONBLOCK;
        fcntl(b.room, F_SETFL, flags);
        epoll_event ev{};
        ev.events = EPOLLIN;
        // The index leads from an event back to its bot; _bots keeps its size while the thread
        // runs.
        ev.data.u64 = i;
        epoll_ctl(_epoll, EPOLL_CTL_ADD, b.room, &ev);
    }
    // Reached even when set-ups failed, so runLoad's wait for the threads does not depend on their
    // success.
    ++ready;
    epoll_event events[256];
    int64_t nextChores = 0;
    while (!stop) {
        // The 5 ms limit lets chores and the stop flag get their turn when no frames arrive.
        const int n = epoll_wait(_epoll, events, 256, 5);
        // Read once per batch, so a batch begun inside the window is counted to its end.
        const bool counting = measuring;
        for (int e = 0; e < n; ++e) read(_bots[size_t(events[e].data.u64)], counting);
        const int64_t now = nowMs();
        if (now >= nextChores) {
            nextChores = now + 20;
            for (Bot& b : _bots) chores(b, now);
        }
    }
    for (Bot& b : _bots) {
        if (b.lobby >= 0) close(b.lobby);
        if (b.room >= 0) close(b.room);
    }
    close(_epoll);
}


// Drains the socket first, then parses. All frames of one drain share one arrival time, taken
// after the last recv.
void LoadThread::read(Bot& b, bool counting) {
    char chunk[65536];
    for (;;) {
        const ssize_t n = recv(b.room, chunk, sizeof chunk, 0);
        if (n > 0) {
            b.in.append(chunk, size_t(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            epoll_ctl(_epoll, EPOLL_CTL_DEL, b.room, nullptr);
            close(b.room);
            // Marks the bot as gone for chores() and the final close. Frames received before the
            // loss are still parsed below.
            b.room = -1;
            ++_stats.dropped;
        }
        break;
    }
    const int64_t arrived = nowMs();
    // Parsed frames are skipped by offset and erased together at the end, which saves moving the
    // buffer once per frame. An incomplete last frame stays for the next call.
    size_t at = 0;
    while (b.in.size() - at >= size_t(FrameHeader::kSize)) {
        const FrameHeader h = FrameHeader::read(b.in.data() + at);
        if (b.in.size() - at < size_t(h.length)) break;
        const char* payload = b.in.data() + at + FrameHeader::kSize;
        const int size = h.length - FrameHeader::kSize;
        if (h.cmdId == kBroadMove) {
            Snake::BroadMove m;
            if (m.ParseFromArray(payload, size)) {
                if (counting) {
                    // A tick time later than the arrival counts as 0. At the other end, a delay of
                    // 1500 ms lands in bin 999.
                    const int64_t delay = std::max<int64_t>(0, arrived - m.timeval());
                    ++_stats.delays[size_t(std::min<int64_t>(delay, kDelayBins - 1))];
                    ++_stats.moves;
                }
                for (const Snake::Snake& s : m.snake()) {
                    if (s.userid() == b.userId) {
                        b.x = s.nextpos().x();
                        b.y = s.nextpos().y();
                    }
                }
            }
        } else if (h.cmdId == kBroadSnakeDie) {
            Snake::BroadSnakeDie d;
            if (d.ParseFromArray(payload, size)) {
                for (int id : d.userid()) {
                    if (id == b.userId) died(b, arrived);
                }
            }
        } else if (h.cmdId == kBulletBoomPoint) {
            Snake::BulletBoomPoint d;
            if (d.ParseFromArray(payload, size) && d.userid() == b.userId) died(b, arrived);
        }
        at += size_t(h.length);
    }
    b.in.erase(0, at);
}

// Another death notice during the wait starts the second anew.
void LoadThread::died(Bot& b, int64_t now) {
    b.alive = false;
    b.bornAgainAt = now + 1000;
}


void LoadThread::chores(Bot& b, int64_t now) {
    if (b.room < 0) return;
    // A bornAgainAt of 0 means that no birth is pending.
    if (!b.alive && b.bornAgainAt && now >= b.bornAgainAt) {
        std::uniform_real_distribution<float> where(600.f, 2600.f);
        Snake::ReqBornPoint born;
        born.mutable_point()->set_x(where(_rng));
        born.mutable_point()->set_y(where(_rng));
        born.set_userid(b.userId);
        born.set_roomid(b.roomId);
        born.set_roomtype(0);
        sendMsg(b.room, 21, b.userId, born);
        // Set without waiting for an answer, so that the request goes out once and steering starts
        // in this same call.
        b.alive = true;
        b.bornAgainAt = 0;
        b.nextSteer = now;
    }
    if (b.alive && now >= b.nextSteer) {
        // 1.2 rad is less than a quarter turn (about 1.57), so even the widest swing still heads
        // partly towards the centre.
        std::uniform_real_distribution<float> turn(-1.2f, 1.2f);
        // Drawn twice: a 0 means boost, and a second draw adds 0 to 700 ms to the next steering
        // time.
        std::uniform_int_distribution<int> oneIn(0, 7);
        // Away from the walls, otherwise wandering.
        float angle = std::atan2(1600.f - b.y, 1600.f - b.x) + turn(_rng);
        Snake::ReqControl control;
        control.set_roomid(b.roomId);
        control.set_userid(b.userId);
        control.set_radian(angle);
        control.set_roomtype(0);
        control.set_acc(oneIn(_rng) == 0);
        sendMsg(b.room, 5, b.userId, control);
        b.nextSteer = now + 400 + oneIn(_rng) * 100;
    }
}

LoadRun runLoad(int clients, int threads, uint16_t lobbyPort, const std::vector<int>& cpus,
                std::chrono::seconds warmUp, std::chrono::seconds measure, const std::function<void()>& atStart,
                const std::function<void()>& atEnd) {
    std::atomic<int> ready{0};
    std::atomic<bool> measuring{false}, stop{false};
    std::vector<std::unique_ptr<LoadThread>> loads;
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        // The first clients % threads threads take one bot more: 10 clients on 4 threads give 3,
        // 3, 2, 2.
        const int share = clients / threads + (t < clients % threads ? 1 : 0);
        // Fixed seeds, one per thread, give the threads different random sequences that repeat
        // from run to run.
        loads.push_back(std::make_unique<LoadThread>(share, lobbyPort, 1234u + unsigned(t)));
    }
    // Starts after loads is filled, because the threads index that vector and it must not grow
    // under them. t is captured by value since the loop changes it.
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] { loads[size_t(t)]->run(ready, measuring, stop); });
        pinThread(running.back(), cpus);
    }
    while (ready < threads) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(warmUp);
    atStart();
    const auto start = std::chrono::steady_clock::now();
    measuring = true;
    std::this_thread::sleep_for(measure);
    measuring = false;
    LoadRun run;
    // Taken from the clock, as a sleep may last longer than asked.
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Runs while the bots are still playing, so what it samples is not mixed with the closing of
    // connections.
    atEnd();
    stop = true;
    // The stats are plain fields written by the threads, so they may be read after the join and
    // not before.
    for (std::thread& t : running) t.join();
    for (auto& l : loads) run.stats.add(l->stats());
    return run;
}

}  // namespace load
