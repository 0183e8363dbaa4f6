// Several snake-server processes tied together by a Redis, as the cluster tests start them: the flags
// of each role, and a player's way through the lobby to whichever room server the lobby names.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "TestClient.h"
#include "msg_snakesgame.pb.h"

namespace servertest {

// Writes a ticket key file (a key for tests only) into dir and returns its path.
std::string writeTicketKey(const TempDir& dir);

// The command line of one process: role "lobby" or "room", the Redis HOST:PORT, the key file, the data
// directory every process shares (one SQLite file), and where it listens and what it tells clients.
std::vector<std::string> clusterArgs(const std::string& role, const std::string& redis, const std::string& keyFile,
                                     const std::string& dataDir, const std::string& address = "127.0.0.1");

// A log file's text, for failure messages.
std::string fileText(const std::string& path);

// How long a loop that waits for the lobby to learn of a room server waits for one answer.
constexpr std::chrono::milliseconds kBriefly{300};

// Polls, every 50 ms and at most limit times, until done() holds.
bool eventually(const std::function<bool()>& done, int limit = 200);

// Whether the registry at redisHost:redisPort holds the room server at roomHost:roomPort (asked from the
// calling thread's network namespace).
bool registered(const std::string& redisHost, int redisPort, const std::string& roomHost, int roomPort);

struct ClusterPlayer {
    TestClient lobby;
    TestClient room;
    Guest guest;
    Snake::RspSubServer sub;  // the lobby's last answer
    Snake::RoomInit init;
};

// Connects to the lobby at host:port and logs in as a new guest.
bool logIn(ClusterPlayer& p, const std::string& host, uint16_t lobbyPort);
// Asks the lobby for a room of the type; p.sub gets the answer. A lobby that knows no room server of the
// type does not answer: loops that wait for it to learn of one ask with a short patience.
bool askForRoomOf(ClusterPlayer& p, int roomType, std::chrono::milliseconds patience = kPatience);
// Enters the room server p.sub names (at its address) and is born: true once a BroadMove carries the
// player's own snake, that is, once the room server simulates it and sends its moves.
bool enterAndPlay(ClusterPlayer& p, int roomType);

}  // namespace servertest
