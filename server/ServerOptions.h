// The command line of snake-server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Log.h"

struct ServerOptions {
    // What this process serves: both servers (one machine), or one of them, the processes then finding
    // each other through Redis.
    enum class Role { All, Lobby, Room };

    static constexpr uint16_t kDefaultLobbyPort = 21000;
    static constexpr uint16_t kDefaultRoomPort = 21001;

    uint16_t lobbyPort = kDefaultLobbyPort;
    uint16_t roomPort = kDefaultRoomPort;
    // The HTTP side (update files, portraits): off unless given; 0 picks a free port.
    int httpPort = kHttpOff;
    static constexpr int kHttpOff = -1;
    // Each HTTP response is sent at most this fast, KiB/s; 0 = no cap.
    int httpRateKiB = 0;
    // The address RspSubServer names for the room server: what clients can reach, not what we bind.
    std::string host = "127.0.0.1";
    // The address both servers listen on.
    std::string bind = "0.0.0.0";
    std::string dataDir = ".";
    // --store: sqlite:PATH or a postgresql:// URI (store/StoreLocation.h); empty = the SQLite file in
    // dataDir.
    std::string store;
    Log::Level logLevel = Log::kInfo;
    // Robots fill endless and time-limited rooms up to this many snakes; players per room at most.
    int roomFill = 11;
    int roomCapacity = 100;
    // Length of a time-limited or sport match, seconds.
    int matchSeconds = 300;
    // Deadly gear obstacles on each room's field; a test that must not lose its snake to chance sets 0.
    static constexpr int kMaxGears = 100;
    int gearCount = 4;
    // A new guest's gold; matches earn more.
    static constexpr int kMaxStartingGold = 100000000;
    int startingGold = 1000;
    // Connection limits (net/Connection.h): a frame may stay half received this long, a new connection
    // may stay without a session this long, and a slow reader may have this much queued for it.
    int frameTimeLimitMs = 5000;
    int sessionTimeLimitMs = 30000;
    int sendQueueKiB = 2048;
    // The gold of the welcome mail every account gets once (0: a mail without gold), and the share reward
    // coins an account can earn in one UTC day.
    int welcomeGold = 50;
    int shareCoinsPerDay = 10;
    static constexpr int kMaxSettingGold = 1000000;

    Role role = Role::All;
    // HOST:PORT of the Redis server that holds the room registry; required for the lobby and room roles.
    std::string redisHost;
    uint16_t redisPort = 0;
    // A file holding the key that signs room tickets, shared by every lobby and room process; required for
    // the lobby and room roles (one process makes a random key of its own). The key is never logged.
    std::string ticketKeyFile;
    // Room types a room-role process serves (0 endless, 1 time-limited, 2 sport), in the registry.
    std::vector<int> roomTypes{0, 1, 2};

    bool servesLobby() const { return role != Role::Room; }
    bool servesRooms() const { return role != Role::Lobby; }

    // Parses argv; false with the reason in error (unknown flag, missing or bad value).
    bool parse(const std::vector<std::string>& args, std::string& error);
    static const char* usage();
};
