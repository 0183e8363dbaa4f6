// The load generator of the server benchmarks: bot clients on loopback that log in on a lobby, go to the
// room server its answer names, enter an endless room, steer every 0.4-1.1 s, boost one time in eight and
// are born again a second after dying. Each bot measures how long after its tick every BroadMove arrived
// (the tick's timeval against the same monotonic clock: the room server must run on this machine).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace load {

constexpr int kDelayBins = 1000;  // 1 ms each; the last also counts anything later
constexpr int64_t kDeadlineMs = 50;
constexpr int kTickMs = 46;  // the room tick (WorldConfig::tickMs)

std::vector<int> allowedCpus();
void pinThread(std::thread& t, const std::vector<int>& cpus);

// One bot: a blocking phase that logs in and enters (poll with a limit), then a non-blocking one.
struct Bot {
    int lobby = -1;
    int room = -1;
    int32_t userId = 0;
    int32_t roomId = 0;
    uint16_t roomPort = 0;  // the room server the lobby sent it to
    std::string in;
    float x = 1600, y = 1600;
    bool alive = false;
    int64_t bornAgainAt = 0;
    int64_t nextSteer = 0;
};

struct LoadStats {
    std::vector<uint64_t> delays = std::vector<uint64_t>(kDelayBins, 0);
    uint64_t moves = 0;
    int failedSetUps = 0;
    int dropped = 0;
    std::map<uint16_t, int> botsByRoomPort;  // how the lobby spread them

    void add(const LoadStats& other);
    // The delay (ms) that share q of the moves arrived within.
    double percentile(double q) const;
    double withinDeadlinePct() const;
};

class LoadThread {
public:
    LoadThread(int bots, uint16_t lobbyPort, unsigned seed) : _bots(size_t(bots)), _lobbyPort(lobbyPort), _rng(seed) {}

    // Sets its bots up, counts itself into ready, then plays until stop; moves count while measuring.
    void run(std::atomic<int>& ready, std::atomic<bool>& measuring, std::atomic<bool>& stop);
    const LoadStats& stats() const { return _stats; }

private:
    void read(Bot& b, bool counting);
    void died(Bot& b, int64_t now);
    void chores(Bot& b, int64_t now);

    std::vector<Bot> _bots;
    uint16_t _lobbyPort;
    std::mt19937 _rng;
    int _epoll = -1;
    LoadStats _stats;
};

// One measured run: clients bots spread over threads load threads (pinned to cpus), set up, then warmUp of
// play, then measure of play counted; atStart and atEnd run at the edges of the measured window.
struct LoadRun {
    LoadStats stats;
    double seconds = 0;  // the measured window as it was
};
LoadRun runLoad(int clients, int threads, uint16_t lobbyPort, const std::vector<int>& cpus,
                std::chrono::seconds warmUp, std::chrono::seconds measure, const std::function<void()>& atStart,
                const std::function<void()>& atEnd);

}  // namespace load
