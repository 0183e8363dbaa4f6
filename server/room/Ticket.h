// The room data the lobby hands out in RspSubServer.data and the client brings back in ReqEnterRoom (46):
// who may enter which room, until when, signed with a key only the servers hold. The client treats it as
// opaque bytes, so the room server needs no lookup and a client cannot enter a room it was not given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Ticket {
    // A sport match as its lobby set it up, so that a room server in another process can open the match
    // room on its first player's entry: the seats' robots and how many players hold tickets to it.
    struct Robot {
        int32_t id = 0;
        int32_t skin = 0;
        int32_t vision = 0;
        std::string nickname;  // at most kMaxNameBytes
    };
    static constexpr size_t kMaxRobots = 6;
    static constexpr size_t kMaxNameBytes = 255;

    int32_t userId = 0;
    int32_t roomId = 0;
    int32_t roomType = 0;
    // Wall-clock milliseconds: the lobby that signs it and the room server that checks it may be different
    // machines, whose monotonic clocks have nothing in common.
    int64_t expiresAtMs = 0;
    // Sport only (players 0 otherwise).
    int32_t players = 0;
    std::vector<Robot> robots;
};

class TicketSigner {
public:
    // How long a ticket stays good: the client connects to the room server right after it gets one.
    static constexpr int64_t kLifetimeMs = 60000;

    // The shortest key a key file may hold.
    static constexpr size_t kMinKeyBytes = 16;

    // A signer with a fresh random key (lobby and room servers of one process share it).
    TicketSigner();
    explicit TicketSigner(const std::string& key) : _key(key) {}
    // The key of several processes from a file they all read: its bytes, a trailing line end left out.
    // Nothing (with the reason in error, never the key) when it cannot be read or is shorter than
    // kMinKeyBytes.
    static std::optional<TicketSigner> fromKeyFile(const std::string& path, std::string& error);

    std::string issue(const Ticket& ticket) const;
    // The ticket inside data when its signature is ours and it has not expired at nowMs.
    std::optional<Ticket> check(const std::string& data, int64_t nowMs) const;

private:
    std::string mac(const std::string& body) const;
    std::string _key;
};
