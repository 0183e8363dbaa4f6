// The server as several processes on this machine: a redis-server, one lobby (--role lobby) and K room
// servers (--role room), each room server pinned to a CPU of its own, and N bot clients (the load
// generator of bench_server_capacity) that log in on the lobby and play where it sends them. Counters per
// (K, N): the share of BroadMoves within 50 ms of their tick, the median, 99th and 99.9th percentile and
// largest delay, the tick coverage, how evenly the lobby spread the bots (fewest and most on one room
// server) and the busy share of the busiest room server's core. Arguments: K, N.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cluster/RedisClient.h"
#include "cluster/RoomServerRecord.h"
#include "load/LoadGenerator.h"

namespace {

using load::LoadStats;

constexpr int kLoadThreads = 8;
constexpr auto kWarmUp = std::chrono::seconds(3);
constexpr auto kMeasure = std::chrono::seconds(8);
constexpr const char* kRedisProgram = "/usr/bin/redis-server";

// A child process pinned to cpus (all allowed ones when empty), standard error to logPath; with
// readLine, the first line of its standard output is read into line (snake-server's ports line).
struct Child {
    pid_t pid = -1;
    std::string line;

    Child(std::vector<std::string> args, const std::vector<int>& cpus, const std::string& logPath, bool readLine) {
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            if (!cpus.empty()) {
                cpu_set_t set;
                CPU_ZERO(&set);
                for (int c : cpus) CPU_SET(c, &set);
                sched_setaffinity(0, sizeof set, &set);
            }
            dup2(out[1], STDOUT_FILENO);
            const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (log >= 0) dup2(log, STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(&a[0]);
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        FILE* in = fdopen(out[0], "r");
        char buf[256] = {0};
        if (readLine && in && fgets(buf, sizeof buf, in)) line = buf;
        if (in) fclose(in);
    }
    ~Child() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    // The port after key in the ports line, 0 when absent.
    uint16_t port(const char* key) const {
        const size_t at = line.find(key);
        return at == std::string::npos ? 0 : uint16_t(std::atoi(line.c_str() + at + std::strlen(key) + 2));
    }
    // User and system CPU seconds so far, from /proc.
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) return 0;
        // Fields after the name: state is field 3; utime and stime are fields 14 and 15.
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i >= 14) ticks += std::atof(field.c_str());
        }
        return ticks / double(sysconf(_SC_CLK_TCK));
    }
};

int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

int registeredRoomServers(uint16_t redisPort) {
    RedisClient redis("127.0.0.1", redisPort);
    RedisClient::Reply reply;
    std::string error;
    if (!redis.command({"KEYS", std::string(RoomServerRecord::kKeyPrefix) + "*"}, reply, error)) return -1;
    return int(reply.elements.size());
}

void BM_ServerCluster(benchmark::State& state) {
    const int roomServers = int(state.range(0));
    const int clients = int(state.range(1));
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("snake-cluster-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/ticket.key") << "a key for this benchmark run only\n";

    // The room servers on the last CPUs, one each; the lobby and Redis share the one before; the bots
    // get the rest.
    const std::vector<int> cpus = load::allowedCpus();
    if (int(cpus.size()) < roomServers + 3) {
        state.SkipWithError("too few CPUs for the room servers, the lobby and the bots");
        return;
    }
    const std::vector<int> loadCpus(cpus.begin(), cpus.end() - roomServers - 1);
    const std::vector<int> lobbyCpu{cpus[cpus.size() - size_t(roomServers) - 1]};

    const int redisPort = freePort();
    Child redis({kRedisProgram, "--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--dir", dir, "--save", "",
                 "--appendonly", "no", "--daemonize", "no", "--logfile", dir + "/redis.log"},
                lobbyCpu, dir + "/redis.log", false);
    for (int i = 0; i < 200 && registeredRoomServers(uint16_t(redisPort)) < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::vector<std::string> common{"--redis", "127.0.0.1:" + std::to_string(redisPort), "--ticket-key-file",
                                          dir + "/ticket.key", "--data-dir", dir + "/data", "--bind", "127.0.0.1",
                                          "--host", "127.0.0.1", "--log-level", "error", "--room-capacity", "100"};
    auto command = [&](const char* role) {
        std::vector<std::string> args{SNAKE_SERVER_PROGRAM, "--role", role, "--lobby-port", "0", "--room-port", "0"};
        args.insert(args.end(), common.begin(), common.end());
        return args;
    };
    Child lobby(command("lobby"), lobbyCpu, dir + "/lobby.log", true);
    std::vector<std::unique_ptr<Child>> rooms;
    for (int i = 0; i < roomServers; ++i) {
        rooms.push_back(std::make_unique<Child>(command("room"), std::vector<int>{cpus[cpus.size() - 1 - size_t(i)]},
                                                dir + "/room" + std::to_string(i) + ".log", true));
    }
    for (int i = 0; i < 200 && registeredRoomServers(uint16_t(redisPort)) < roomServers; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (lobby.port("lobby_port") == 0 || registeredRoomServers(uint16_t(redisPort)) != roomServers) {
        state.SkipWithError("the lobby or a room server did not start (logs in the temporary folder)");
        return;
    }
    // The lobby reads the registry every half second.
    std::this_thread::sleep_for(std::chrono::seconds(1));

    for (auto _ : state) {
        std::vector<double> cpuBefore;
        double busiest = 0;
        const load::LoadRun run = load::runLoad(
            clients, kLoadThreads, lobby.port("lobby_port"), loadCpus, kWarmUp, kMeasure,
            [&] {
                for (auto& r : rooms) cpuBefore.push_back(r->cpuSeconds());
            },
            [&] {
                for (size_t i = 0; i < rooms.size(); ++i) busiest = std::max(busiest, rooms[i]->cpuSeconds() - cpuBefore[i]);
            });
        const LoadStats& all = run.stats;
        const double wall = run.seconds;
        state.SetIterationTime(wall);

        int fewest = clients, most = 0;
        for (auto& r : rooms) {
            const auto on = all.botsByRoomPort.find(r->port("room_port"));
            const int n = on == all.botsByRoomPort.end() ? 0 : on->second;
            fewest = std::min(fewest, n);
            most = std::max(most, n);
        }
        const int playing = clients - all.failedSetUps;
        state.counters["clients"] = playing;
        state.counters["room_servers"] = roomServers;
        state.counters["bots_min_per_server"] = fewest;
        state.counters["bots_max_per_server"] = most;
        state.counters["dropped"] = all.dropped;
        const double ticksPerBot = wall * 1000.0 / double(load::kTickMs);
        state.counters["tick_coverage_pct"] = 100.0 * double(all.moves) / (double(playing - all.dropped) * ticksPerBot);
        state.counters["within_50ms_pct"] = all.withinDeadlinePct();
        state.counters["delay_p50_ms"] = all.percentile(0.5);
        state.counters["delay_p99_ms"] = all.percentile(0.99);
        state.counters["delay_p999_ms"] = all.percentile(0.999);
        state.counters["delay_max_ms"] = all.percentile(1.0);
        state.counters["busiest_room_core_pct"] = 100.0 * busiest / wall;
    }
    rooms.clear();
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_ServerCluster)
    ->Args({2, 500})->Args({2, 1000})->Args({2, 1500})->Args({2, 2000})->Args({2, 3000})
    ->Args({4, 1000})->Args({4, 2000})->Args({4, 3000})->Args({4, 4000})->Args({4, 6000})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
