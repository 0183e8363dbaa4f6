// The relay of one lobby process: its players are the ones logged in on its own connections.
#pragma once

#include <map>

#include "lobby/PlayerRelay.h"

class LocalPlayerRelay : public PlayerRelay {
public:
    using PlayerRelay::deliver;

    void attach(int32_t userId, const std::shared_ptr<Connection>& conn) override;
    void detach(int32_t userId, const std::shared_ptr<Connection>& conn) override;
    bool isOnline(int32_t userId) const override;
    bool deliver(int32_t userId, uint16_t cmdId, const std::string& payload) override;

private:
    std::map<int32_t, std::weak_ptr<Connection>> _players;
};
