// A room server as the registry holds it: one Redis key per room-role process, its value this record as
// JSON, with an expiry the process renews. A key that is gone is a server that is gone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RoomServerRecord {
    static constexpr const char* kKeyPrefix = "snake:roomserver:";

    std::string host;  // the address clients are sent to (--host)
    uint16_t port = 0;
    std::vector<int> roomTypes;
    int load = 0;  // players in its rooms
    // When load was counted (wall-clock ms): a lobby adds only the players it sent there since.
    int64_t loadAtMs = 0;

    bool serves(int roomType) const;
    std::string key() const { return kKeyPrefix + host + ":" + std::to_string(port); }
    std::string toJson() const;
    // Nothing for a value that is not such a record (another program's key under the prefix, say).
    static std::optional<RoomServerRecord> fromJson(const std::string& json);
};
