/*
 * Keeps a table from user id to connection and writes frames straight to the player's connection.
 * The table holds weak pointers, so it never keeps a dropped connection alive, and each lookup
 * must lock and check again.
 */
#include "lobby/LocalPlayerRelay.h"

#include "net/Connection.h"
#include "net/codec/FrameHeader.h"

void LocalPlayerRelay::attach(int32_t userId, const std::shared_ptr<Connection>& conn) { _players[userId] = conn; }

void LocalPlayerRelay::detach(int32_t userId, const std::shared_ptr<Connection>& conn) {
    auto it = _players.find(userId);
    if (it == _players.end()) return;
    const std::shared_ptr<Connection> held = it->second.lock();
    // Erases only the caller's own entry or a dead one. If a player attached B after A, a late
    // detach of A leaves B in place.
    if (!held || held == conn) _players.erase(it);
}

bool LocalPlayerRelay::isOnline(int32_t userId) const {
    auto it = _players.find(userId);
    if (it == _players.end()) return false;
    const std::shared_ptr<Connection> conn = it->second.lock();
    return conn && conn->isOpen() && conn->userId == userId;
}

bool LocalPlayerRelay::deliver(int32_t userId, uint16_t cmdId, const std::string& payload) {
    auto it = _players.find(userId);
    if (it == _players.end()) return false;
    const std::shared_ptr<Connection> conn = it->second.lock();
    if (!conn || !conn->isOpen() || conn->userId != userId) return false;
    // The length field counts the header too, so the payload's limit is the frame limit less the
    // header size.
    if (payload.size() > size_t(FrameHeader::kMaxFrameLength - FrameHeader::kSize)) return false;
    FrameHeader header;
    header.length = static_cast<int32_t>(payload.size()) + FrameHeader::kSize;
    header.cmdId = cmdId;
    std::string frame(FrameHeader::kSize, '\0');
    header.write(&frame[0]);
    frame += payload;
    return conn->sendFrame(frame);
}
