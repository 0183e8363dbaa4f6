// Capacity of one server core: N bot clients on loopback log in, enter endless rooms (100 players each),
// steer, boost now and then, and are born again when they die; the server runs its lobby, room server and
// every room on one io thread pinned to one CPU, the bots on other threads. Each bot measures how long
// after its tick every BroadMove arrived (the tick's timeval against the same monotonic clock).
// Counters per N: the share of moves within 50 ms, the median, 99.9th percentile and largest delay, moves
// per second, the tick coverage (moves a bot got against one per 46 ms tick; a bot with no snake in view
// gets none), how late the server's tick timer woke at worst against its fixed rhythm (a server that falls
// behind runs its ticks late, which the delay from each tick alone would not show) and the busy share of
// the server's core. The capacity is the largest N whose largest delay plus the worst tick lateness
// stays within 50 ms. Arguments: N.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "GameServer.h"
#include "ServerClock.h"
#include "msg_snakesgame.pb.h"
#include "net/codec/FrameHeader.h"
#include "net/codec/FrameWriter.h"
#include "room/RoomServer.h"

namespace {

constexpr int kLoadThreads = 4;
constexpr int kDelayBins = 1000;  // 1 ms each; the last also counts anything later
constexpr int64_t kDeadlineMs = 50;
constexpr int kTickMs = 46;  // the room tick (WorldConfig::tickMs)
constexpr auto kWarmUp = std::chrono::seconds(3);
constexpr auto kMeasure = std::chrono::seconds(8);
constexpr uint16_t kRspPresence = 1, kRoomInit = 3, kBroadMove = 10, kBroadSnakeDie = 11, kBulletBoomPoint = 38,
                   kRspSubServer = 45;

int64_t nowMs() { return ServerClock::nowMs(); }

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

// One bot: a blocking phase that logs in and enters (poll with a limit), then a non-blocking one.
struct Bot {
    int lobby = -1;
    int room = -1;
    int32_t userId = 0;
    int32_t roomId = 0;
    std::string in;
    float x = 1600, y = 1600;
    bool alive = false;
    int64_t bornAgainAt = 0;
    int64_t nextSteer = 0;
};

int connectTo(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool sendMsg(int fd, uint16_t cmd, int32_t userId, const google::protobuf::MessageLite& m) {
    std::string frame;
    if (FrameWriter::write(cmd, userId, m, frame) < 0) return false;
    size_t done = 0;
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
    const int64_t deadline = nowMs() + 20000;
    for (;;) {
        while (buf.size() >= size_t(FrameHeader::kSize)) {
            const FrameHeader h = FrameHeader::read(buf.data());
            if (!FrameHeader::isValidLength(h.length)) return false;
            if (buf.size() < size_t(h.length)) break;
            if (h.cmdId == cmd) {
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
    b.room = connectTo(uint16_t(sub.port()));
    if (b.room < 0) return false;
    Snake::ReqEnterRoom enter;
    enter.set_userid(b.userId);
    enter.set_roomtype(0);
    enter.set_data(sub.data());
    Snake::RoomInit init;
    if (!sendMsg(b.room, 46, b.userId, enter) || !awaitFrame(b.room, b.in, kRoomInit, payload) ||
        !init.ParseFromString(payload)) {
        return false;
    }
    b.roomId = init.roomid();
    std::uniform_real_distribution<float> where(600.f, 2600.f);
    b.x = where(rng);
    b.y = where(rng);
    b.bornAgainAt = nowMs();
    return true;
}

struct LoadStats {
    std::vector<uint64_t> delays = std::vector<uint64_t>(kDelayBins, 0);
    uint64_t moves = 0;
    int failedSetUps = 0;
    int dropped = 0;
};

class LoadThread {
public:
    LoadThread(int bots, uint16_t lobbyPort, unsigned seed) : _bots(size_t(bots)), _lobbyPort(lobbyPort), _rng(seed) {}

    void run(std::atomic<int>& ready, std::atomic<bool>& measuring, std::atomic<bool>& stop) {
        _epoll = epoll_create1(0);
        for (size_t i = 0; i < _bots.size(); ++i) {
            Bot& b = _bots[i];
            if (!setUp(b, _lobbyPort, _rng)) {
                ++_stats.failedSetUps;
                continue;
            }
            int flags = O_NONBLOCK;
            fcntl(b.room, F_SETFL, flags);
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = i;
            epoll_ctl(_epoll, EPOLL_CTL_ADD, b.room, &ev);
        }
        ++ready;
        epoll_event events[256];
        int64_t nextChores = 0;
        while (!stop) {
            const int n = epoll_wait(_epoll, events, 256, 5);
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

    const LoadStats& stats() const { return _stats; }

private:
    void read(Bot& b, bool counting) {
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
                b.room = -1;
                ++_stats.dropped;
            }
            break;
        }
        const int64_t arrived = nowMs();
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

    void died(Bot& b, int64_t now) {
        b.alive = false;
        b.bornAgainAt = now + 1000;
    }

    void chores(Bot& b, int64_t now) {
        if (b.room < 0) return;
        if (!b.alive && b.bornAgainAt && now >= b.bornAgainAt) {
            std::uniform_real_distribution<float> where(600.f, 2600.f);
            Snake::ReqBornPoint born;
            born.mutable_point()->set_x(where(_rng));
            born.mutable_point()->set_y(where(_rng));
            born.set_userid(b.userId);
            born.set_roomid(b.roomId);
            born.set_roomtype(0);
            sendMsg(b.room, 21, b.userId, born);
            b.alive = true;
            b.bornAgainAt = 0;
            b.nextSteer = now;
        }
        if (b.alive && now >= b.nextSteer) {
            std::uniform_real_distribution<float> turn(-1.2f, 1.2f);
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

    std::vector<Bot> _bots;
    uint16_t _lobbyPort;
    std::mt19937 _rng;
    int _epoll = -1;
    LoadStats _stats;
};

// Runs fn on the server's io thread and waits for it.
void onServer(GameServer& server, const std::function<void(GameServer&)>& fn) {
    std::promise<void> done;
    asio::post(server.io(), [&] {
        fn(server);
        done.set_value();
    });
    done.get_future().wait();
}

double serverCpuSeconds(std::thread& t) {
    clockid_t id;
    timespec ts{};
    if (pthread_getcpuclockid(t.native_handle(), &id) != 0 || clock_gettime(id, &ts) != 0) return 0;
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_ServerCapacity(benchmark::State& state) {
    const int clients = int(state.range(0));
    const std::string dir = (std::filesystem::temp_directory_path() / ("snake-capacity-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    ServerOptions options;
    options.lobbyPort = 0;
    options.roomPort = 0;
    options.bind = "127.0.0.1";
    options.dataDir = dir;
    options.logLevel = Log::kError;
    options.roomCapacity = 100;
    // Fewer fsyncs would flatter nothing here: logins happen before the measured window.
    GameServer server(options);
    std::string error;
    if (!server.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Log::setLevel(Log::kError);
    const std::vector<int> cpus = allowedCpus();
    std::thread io([&] { server.run(); });
    if (!cpus.empty()) pinThread(io, {cpus.back()});
    std::vector<int> loadCpus(cpus.begin(), cpus.empty() ? cpus.end() : cpus.end() - 1);

    for (auto _ : state) {
        std::atomic<int> ready{0};
        std::atomic<bool> measuring{false}, stop{false};
        std::vector<std::unique_ptr<LoadThread>> loads;
        std::vector<std::thread> threads;
        for (int t = 0; t < kLoadThreads; ++t) {
            const int share = clients / kLoadThreads + (t < clients % kLoadThreads ? 1 : 0);
            loads.push_back(std::make_unique<LoadThread>(share, server.lobbyPort(), 1234u + unsigned(t)));
        }
        for (int t = 0; t < kLoadThreads; ++t) {
            threads.emplace_back([&, t] { loads[size_t(t)]->run(ready, measuring, stop); });
            pinThread(threads.back(), loadCpus);
        }
        while (ready < kLoadThreads) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(kWarmUp);
        onServer(server, [](GameServer& g) { g.roomServer().takeTickLateness(); });
        const double cpuBefore = serverCpuSeconds(io);
        const auto start = std::chrono::steady_clock::now();
        measuring = true;
        std::this_thread::sleep_for(kMeasure);
        measuring = false;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = serverCpuSeconds(io) - cpuBefore;
        RoomServer::TickLateness lateness;
        onServer(server, [&](GameServer& g) { lateness = g.roomServer().takeTickLateness(); });
        stop = true;
        for (std::thread& t : threads) t.join();
        state.SetIterationTime(wall);

        LoadStats all;
        for (auto& l : loads) {
            for (int i = 0; i < kDelayBins; ++i) all.delays[size_t(i)] += l->stats().delays[size_t(i)];
            all.moves += l->stats().moves;
            all.failedSetUps += l->stats().failedSetUps;
            all.dropped += l->stats().dropped;
        }
        auto percentile = [&](double q) {
            uint64_t seen = 0;
            const uint64_t want = uint64_t(std::ceil(q * double(all.moves)));
            for (int i = 0; i < kDelayBins; ++i) {
                seen += all.delays[size_t(i)];
                if (seen >= want && want > 0) return double(i);
            }
            return double(kDelayBins - 1);
        };
        uint64_t onTime = 0;
        for (int i = 0; i <= kDeadlineMs; ++i) onTime += all.delays[size_t(i)];
        state.counters["clients"] = clients - all.failedSetUps;
        state.counters["dropped"] = all.dropped;
        state.counters["moves_per_s"] = double(all.moves) / wall;
        const double ticksPerBot = wall * 1000.0 / double(kTickMs);
        state.counters["tick_coverage_pct"] =
            100.0 * double(all.moves) / (double(clients - all.failedSetUps - all.dropped) * ticksPerBot);
        state.counters["within_50ms_pct"] = all.moves ? 100.0 * double(onTime) / double(all.moves) : 0;
        state.counters["delay_p50_ms"] = percentile(0.5);
        state.counters["delay_p999_ms"] = percentile(0.999);
        state.counters["delay_max_ms"] = percentile(1.0);
        state.counters["server_core_busy_pct"] = 100.0 * cpu / wall;
        state.counters["tick_late_max_ms"] = double(lateness.maxLateUs) / 1000.0;
    }
    server.stop();
    io.join();
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_ServerCapacity)->Arg(250)->Arg(500)->Arg(1000)->Arg(1250)->Arg(1500)->Arg(1750)->Arg(2000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
