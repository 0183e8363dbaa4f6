/*
 * Turns the command-line arguments into the fields of ServerOptions and holds the usage text.
 * parse walks the arguments as pairs of flag and value, checks values through the number and list
 * helpers here or through Log and StoreLocation, and stores them straight into their fields. Once
 * the pairs are read, it checks the rules that join several options. The first mistake ends
 * parsing with a reason in error; fields set before it keep their new values, so a false return
 * can leave the object half updated.
 */
#include "ServerOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "store/StoreLocation.h"

namespace {
bool toInt(const std::string& text, long min, long max, long& out);

// "0,1,2": each type once, at least one.
bool toRoomTypes(const std::string& text, std::vector<int>& out) {
    // Collected apart from out, so a bad list leaves the caller's room types as they were.
    std::vector<int> types;
    size_t at = 0;
    // The <= lets an empty last piece be seen: for "0," at becomes 2, the size of the text, and
    // toInt refuses the empty rest. An empty text is refused the same way. For "0,2" the pieces
    // start at 0 and 2, then at is 4 and the loop ends.
    while (at <= text.size()) {
        // Without a further comma find gives npos, which min turns into the end of the text.
        const size_t comma = std::min(text.find(',', at), text.size());
        long type = 0;
        if (!toInt(text.substr(at, comma - at), 0, 2, type)) return false;
        if (std::find(types.begin(), types.end(), int(type)) != types.end()) return false;
        types.push_back(int(type));
        at = comma + 1;
    }
    out = types;
    return !out.empty();
}

// Reads the whole text as one decimal number from min to max, both included; out is written only
// on success.
bool toInt(const std::string& text, long min, long max, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but doesn't clear it, so an older error would otherwise make a
    // good number fail.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // *end is not the terminator when something follows the digits, as in "80x", or when there
    // were no digits at all.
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
           "  --share-coins-per-day N   share reward coins an account can earn per UTC day (default 10)\n"
           "  --role R          lobby, room or all (default all: both servers in this process)\n"
           "  --redis HOST:PORT the Redis server of the room registry and of the lobbies' players (required\n"
           "                    for --role lobby or room)\n"
           "  --ticket-key-file FILE  the room tickets' signing key, the same file for every lobby and room\n"
           "                    process (required for --role lobby or room)\n"
           "  --room-types LIST room types a room process serves, e.g. 0,1 (default 0,1,2)\n";
}

bool ServerOptions::parse(const std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Tested before a value is looked for, since help takes none. It returns false too, with
        // the word "help" in error, by which a caller can tell it from a mistake.
        if (flag == "--help" || flag == "-h") {
            error = "help";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "missing value after " + flag;
            return false;
        }
        // Steps over the value, so the loop's own ++i lands on the next flag. Whatever follows a
        // flag is taken as its value, even if it starts with dashes; a flag given twice keeps the
        // last value.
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
            // The accepted range starts at 0, so a given port can't equal kHttpOff (-1), which
            // means no HTTP side.
            httpPort = static_cast<int>(n);
        } else if (flag == "--host") {
            host = value;
        } else if (flag == "--bind") {
            bind = value;
        } else if (flag == "--data-dir") {
            dataDir = value;
        } else if (flag == "--store") {
            // Parsed only to check the form now and to pass the reason on in error; the field
            // keeps the text itself.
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
            // Only the fill may be 0; a room needs at least one place and a match at least one
            // second.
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
            // These limits start at 1: 0 is refused here, not taken as "no limit" the way the HTTP
            // rate takes it.
            if (!toInt(value, 1, 100000000, n)) {
                error = "bad number '" + value + "' for " + flag;
                return false;
            }
            (flag == "--frame-time-limit-ms" ? frameTimeLimitMs
             : flag == "--session-time-limit-ms" ? sessionTimeLimitMs : sendQueueKiB) = static_cast<int>(n);
        } else if (flag == "--role") {
            if (value == "all") {
                role = Role::All;
            } else if (value == "lobby") {
                role = Role::Lobby;
            } else if (value == "room") {
                role = Role::Room;
            } else {
                error = "bad role '" + value + "' (lobby, room or all)";
                return false;
            }
        } else if (flag == "--redis") {
            // The last colon splits host from port, so the host may hold colons itself: "::1:6379"
            // gives "::1" and 6379. colon == 0 means an empty host. Port 0 is refused because this
            // is an address to connect to, not one to listen on.
            const size_t colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0 || !toInt(value.substr(colon + 1), 1, 65535, n)) {
                error = "bad address '" + value + "' for --redis (HOST:PORT)";
                return false;
            }
            redisHost = value.substr(0, colon);
            redisPort = static_cast<uint16_t>(n);
        } else if (flag == "--ticket-key-file") {
            ticketKeyFile = value;
        } else if (flag == "--room-types") {
            if (!toRoomTypes(value, roomTypes)) {
                error = "bad room types '" + value + "' (a list of 0, 1 and 2, e.g. 0,1)";
                return false;
            }
        } else {
            error = "unknown option " + flag;
            return false;
        }
    }
    // The checks from here on stand after the loop because they join several options, whose order
    // on the command line must not matter.
    if (host.empty()) {
        error = "--host must not be empty";
        return false;
    }
    // A non-empty redisHost means --redis was given, since its branch refuses an empty host.
    if (role == Role::All && !redisHost.empty()) {
        error = "--redis is for --role lobby or room (one process needs no registry)";
        return false;
    }
    if (role == Role::Room && httpPort != kHttpOff) {
        error = "--http-port is served by the lobby, not by --role room";
        return false;
    }
    // Both split roles need the registry and the shared key; Role::All skips this block and passes
    // without either.
    if (role != Role::All) {
        const char* name = role == Role::Lobby ? "--role lobby" : "--role room";
        if (redisHost.empty()) {
            error = std::string(name) + " needs --redis HOST:PORT: the lobby and room processes find each other there";
            return false;
        }
        if (ticketKeyFile.empty()) {
            error = std::string(name) + " needs --ticket-key-file FILE: the room tickets' key, shared by every process";
            return false;
        }
    }
    return true;
}
