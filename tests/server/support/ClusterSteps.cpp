/*
 * Builds the command lines of lobby and room processes, checks Redis for a room server's record,
 * and takes a player from login to seeing its own snake in a broadcast. ClusterPlayer carries the
 * state between the steps: logIn fills guest, askForRoomOf uses guest.userId and fills sub, and
 * enterAndPlay uses both and fills init, so they have to run in that order. A step that fails
 * returns false and skips the rest of its work.
 */
#include "ClusterSteps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "CommandId.h"
#include "RoomSteps.h"
#include "cluster/RedisClient.h"
#include "cluster/RoomServerRecord.h"

namespace servertest {

std::string writeTicketKey(const TempDir& dir) {
    const std::string path = dir.file("ticket.key");
    std::ofstream(path) << "a ticket key that only these tests use\n";
    return path;
}

std::vector<std::string> clusterArgs(const std::string& role, const std::string& redis, const std::string& keyFile,
                                     const std::string& dataDir, const std::string& address) {
    return {"--role", role, "--redis", redis, "--ticket-key-file", keyFile, "--data-dir", dataDir,
            "--bind", address, "--host", address, "--lobby-port", "0", "--room-port", "0",
            "--log-level", "info", "--room-fill", "0", "--gears", "0"};
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool eventually(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One more check after the last sleep, so a condition that came true during it still counts.
    // With limit 200, done() runs up to 201 times around about 10 seconds of sleep.
    return done();
}

bool registered(const std::string& redisHost, int redisPort, const std::string& roomHost, int roomPort) {
    RoomServerRecord self;
    self.host = roomHost;
    self.port = static_cast<uint16_t>(roomPort);
    RedisClient client(redisHost, static_cast<uint16_t>(redisPort));
    RedisClient::Reply reply;
    std::string error;
    const bool asked = client.command({"EXISTS", self.key()}, reply, error);
    // A failed command marks the test as failed even when the caller polls and a later try
    // succeeds.
    EXPECT_TRUE(asked) << error;
    return asked && reply.integer == 1;
}

bool logIn(ClusterPlayer& p, const std::string& host, uint16_t lobbyPort) {
    return p.lobby.connect(lobbyPort, host) && loginGuest(p.lobby, p.guest);
}

bool askForRoomOf(ClusterPlayer& p, int roomType, std::chrono::milliseconds patience) {
    Snake::ReqEnterRoom req;
    req.set_userid(p.guest.userId);
    req.set_roomtype(roomType);
    Received r;
    if (!p.lobby.send(Cmd::ReqEnterRoom, req) || !p.lobby.waitFor(Cmd::RspSubServer, r, patience) ||
        !r.as<Snake::RspSubServer>()) {
        return false;
    }
    // Written only after a reply has arrived and converted, so a failed try leaves the previous
    // answer in place.
    p.sub = *r.as<Snake::RspSubServer>();
    return true;
}

bool enterAndPlay(ClusterPlayer& p, int roomType) {
    if (!enterRoom(p.room, p.guest.userId, roomType, p.sub, p.init, true)) return false;
    if (!sendBornPoint(p.room, p.init, p.init.width() / 2.f, p.init.height() / 2.f)) return false;
    Received r;
    // Broadcasts without the player's snake are passed over; the loop gives up after 200 of them
    // or at the first wait that fails.
    for (int frames = 0; frames < 200 && p.room.waitFor(Cmd::BroadMove, r); ++frames) {
        for (const Snake::Snake& s : r.as<Snake::BroadMove>()->snake()) {
            if (s.userid() == p.guest.userId) return true;
        }
    }
    return false;
}

}  // namespace servertest
