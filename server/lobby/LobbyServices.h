// The lobby's services for a logged-in player: the shop (buying, and wearing what is owned, both asked with
// ReqBuyArticle; article -1 asks only for the player record), the leaderboards, the profile data and the
// profile change. The caller has checked the frame's header against the session; the user id fields are
// checked here, and a request about another account closes the connection as the lobby does elsewhere.
//
// Gold is lowered only in the store's purchase transaction; the client lowers its own count when the
// purchase is confirmed, so no gold-change broadcast follows a purchase. A refused request changes nothing
// and is answered with succ false.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lobby/ShopCatalogue.h"
#include "msg_snakesgame.pb.h"
#include "net/Connection.h"

class LobbyStore;
class StoreLocation;
class Store;

class LobbyServices {
public:
    static constexpr int32_t kPlayerRecordOnly = -1;
    static constexpr int kLists = 5;
    // Lines per leaderboard at most, whatever the request asks for.
    static constexpr int kMaxRankLines = 100;

    // Wall-clock milliseconds since the epoch: rentals end at a date the player's device compares with its
    // own clock.
    using WallClock = std::function<int64_t()>;

    LobbyServices(Store& accounts, std::unique_ptr<LobbyStore> store, ShopCatalogue catalogue,
                  WallClock clock = nullptr);
    ~LobbyServices();

    // Opens the lobby store beside the accounts and reads the catalogue (dataDir's own, else the game's);
    // a store that cannot be opened leaves the services off (every request then answers as refused).
    static std::unique_ptr<LobbyServices> open(Store& accounts, const StoreLocation& location,
                                               const std::string& dataDir);

    // True when the command is one of the services' (and was answered or refused).
    bool handle(const std::shared_ptr<Connection>& conn, uint16_t cmdId, const google::protobuf::Message& msg);

private:
    void onBuyArticle(const std::shared_ptr<Connection>& conn, const Snake::ReqBuyArticle& req);
    void onRank(const std::shared_ptr<Connection>& conn, const Snake::ReqRank& req);
    void onUserData(const std::shared_ptr<Connection>& conn, const Snake::ReqUserData& req);
    void onAlterUserData(const std::shared_ptr<Connection>& conn, const Snake::Player& req);
    void sendPlayer(const std::shared_ptr<Connection>& conn);
    static void answer(const std::shared_ptr<Connection>& conn, bool succ, int32_t id);

    Store& _accounts;
    std::unique_ptr<LobbyStore> _store;
    ShopCatalogue _catalogue;
    WallClock _clock;
};
