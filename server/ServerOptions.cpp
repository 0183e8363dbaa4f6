#include "ServerOptions.h"

#include <cerrno>
#include <cstdlib>

#include "store/StoreLocation.h"

namespace {
bool toInt(const std::string& text, long min, long max, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < min || v > max) return false;
    out = v;
    return true;
}
}  // namespace

const char* ServerOptions::usage() {
    return "usage: snake-server [options]\n"
           "  --lobby-port N    lobby port (default 21000; 0 picks a free port)\n"
           "  --room-port N     room server port (default 21001; 0 picks a free port)\n"
           "  --http-port N     serve update files and portraits over HTTP on this port (default off;\n"
           "                    0 picks a free port)\n"
           "  --http-rate-kib N each HTTP response is sent at most N KiB/s (default 0: no cap)\n"
           "  --host ADDRESS    the room server and HTTP address given to clients (default 127.0.0.1)\n"
           "  --bind ADDRESS    the address every port listens on (default 0.0.0.0)\n"
           "  --data-dir DIR    where the account store and the version manifest live (default .)\n"
           "  --store WHERE     the account store: sqlite:PATH (default: snake-server.db in the data\n"
           "                    directory) or a postgresql:// URI, for several servers on one database\n"
           "  --log-level L     error, warn, info or debug (default info)\n"
           "  --room-fill N     snakes (robots included) in endless and time-limited rooms (default 11)\n"
           "  --room-capacity N players per room (default 100)\n"
           "  --match-seconds N length of a time-limited or sport match (default 300)\n"
           "  --gears N         deadly gear obstacles on each room's field (default 4)\n"
           "  --starting-gold N a new guest's gold (default 1000)\n"
           "  --frame-time-limit-ms N    a started frame must be complete within this (default 5000)\n"
           "  --session-time-limit-ms N  a new connection must log in or enter within this (default 30000)\n"
           "  --send-queue-kib N         bytes queued for a slow reader before it is dropped (default 2048)\n"
           "  --welcome-gold N          gold of the welcome mail each account gets once (default 50)\n"
           "  --share-coins-per-day N   share reward coins an account can earn per UTC day (default 10)\n";
}

bool ServerOptions::parse(const std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--help" || flag == "-h") {
            error = "help";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "missing value after " + flag;
            return false;
        }
        const std::string& value = args[++i];
        long n = 0;
        if (flag == "--lobby-port" || flag == "--room-port") {
            if (!toInt(value, 0, 65535, n)) {
                error = "bad port '" + value + "' for " + flag;
                return false;
            }
            (flag == "--lobby-port" ? lobbyPort : roomPort) = static_cast<uint16_t>(n);
        } else if (flag == "--http-port") {
            if (!toInt(value, 0, 65535, n)) {
                error = "bad port '" + value + "' for " + flag;
                return false;
            }
            httpPort = static_cast<int>(n);
        } else if (flag == "--host") {
            host = value;
        } else if (flag == "--bind") {
            bind = value;
        } else if (flag == "--data-dir") {
            dataDir = value;
        } else if (flag == "--store") {
            StoreLocation location;
            if (!StoreLocation::parse(value, location, error)) return false;
            store = value;
        } else if (flag == "--log-level") {
            if (!Log::parseLevel(value, logLevel)) {
                error = "bad log level '" + value + "'";
                return false;
            }
        } else if (flag == "--gears") {
            if (!toInt(value, 0, kMaxGears, n)) {
                error = "bad number '" + value + "' for " + flag;
                return false;
            }
            gearCount = static_cast<int>(n);
        } else if (flag == "--room-fill" || flag == "--room-capacity" || flag == "--match-seconds") {
            if (!toInt(value, flag == "--room-fill" ? 0 : 1, 100000, n)) {
                error = "bad number '" + value + "' for " + flag;
                return false;
            }
            (flag == "--room-fill" ? roomFill : flag == "--room-capacity" ? roomCapacity : matchSeconds) =
                static_cast<int>(n);
        } else if (flag == "--welcome-gold" || flag == "--share-coins-per-day") {
            if (!toInt(value, 0, kMaxSettingGold, n)) {
                error = "bad number '" + value + "' for " + flag;
                return false;
            }
            (flag == "--welcome-gold" ? welcomeGold : shareCoinsPerDay) = static_cast<int>(n);
        } else if (flag == "--starting-gold") {
            if (!toInt(value, 0, kMaxStartingGold, n)) {
                error = "bad number '" + value + "' for " + flag;
                return false;
            }
            startingGold = static_cast<int>(n);
        } else if (flag == "--http-rate-kib") {
            if (!toInt(value, 0, 100000000, n)) {
                error = "bad number '" + value + "' for " + flag;
                return false;
            }
            httpRateKiB = static_cast<int>(n);
        } else if (flag == "--frame-time-limit-ms" || flag == "--session-time-limit-ms" || flag == "--send-queue-kib") {
            if (!toInt(value, 1, 100000000, n)) {
                error = "bad number '" + value + "' for " + flag;
                return false;
            }
            (flag == "--frame-time-limit-ms" ? frameTimeLimitMs
             : flag == "--session-time-limit-ms" ? sessionTimeLimitMs : sendQueueKiB) = static_cast<int>(n);
        } else {
            error = "unknown option " + flag;
            return false;
        }
    }
    if (host.empty()) {
        error = "--host must not be empty";
        return false;
    }
    return true;
}
