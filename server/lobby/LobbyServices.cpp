/*
 * Answers a logged-in player's shop, leaderboard and profile requests. The dispatcher picks a
 * handler by command id; the handlers that carry a user id compare it with the connection's
 * account before touching any data, and close the connection on a mismatch. Account data is read
 * through the accounts store, while purchases, worn articles, ranks and profile changes go through
 * the lobby store. That second store may be null, so handlers test it before use: purchases and
 * profile changes are then refused, boards come back empty, and player records are still served.
 */
#include "lobby/LobbyServices.h"

#include <algorithm>
#include <limits>

#include "Log.h"
#include "ServerClock.h"
#include "WireRecords.h"
#include "lobby/Nickname.h"
#include "room/Outfit.h"
#include "store/LobbyStore.h"
#include "store/StoreLocation.h"
#include "store/Store.h"

namespace {

// The command ids of the services' requests and answers.
constexpr uint16_t kReqRank = 15;
constexpr uint16_t kRespRank = 16;
constexpr uint16_t kReqUserData = 17;
constexpr uint16_t kRespUserData = 18;
constexpr uint16_t kAlterUserData = 19;
constexpr uint16_t kRspAlterUserData = 20;
constexpr uint16_t kPlayerRecord = 23;
constexpr uint16_t kReqBuyArticle = 24;

// The built asset tree, whose catalogues the game reads too.
constexpr const char* kCatalogueDefault = SNAKE_SERVER_CATALOGUES;

// The five boards, in the order the game shows them: endless by mass and by kills, time-limited likewise,
// sport by mass.
struct Board {
    int32_t roomType;
    LobbyStore::Measure measure;
};
// Both the rank and the profile answer walk this table, and neither writes the room type or
// measure into its entries. An entry is told apart by its position alone, so reordering the rows
// changes what the receiver shows under each heading.
constexpr Board kBoards[LobbyServices::kLists] = {{0, LobbyStore::Measure::BestMass},
                                                  {0, LobbyStore::Measure::BestKills},
                                                  {1, LobbyStore::Measure::BestMass},
                                                  {1, LobbyStore::Measure::BestKills},
                                                  {2, LobbyStore::Measure::BestMass}};

// The player record as the shop reads it: the login's record, with no worn effect as an absent field.
void fillShopPlayer(const Account& a, int64_t nowMs, Snake::Player* out) {
    WireRecords::fillPlayer(a, nowMs, out);
    if (out->curvision() == Outfit::kNoEffect) out->clear_curvision();
}

}  // namespace

LobbyServices::LobbyServices(Store& accounts, std::unique_ptr<LobbyStore> store, ShopCatalogue catalogue,
                             WallClock clock)
    : _accounts(accounts), _store(std::move(store)), _catalogue(std::move(catalogue)), _clock(std::move(clock)) {
    // Calling an empty std::function throws, so the default null clock is replaced here, before a
    // handler can ask for the time.
    if (!_clock) _clock = ServerClock::wallMs;
}

LobbyServices::~LobbyServices() = default;

std::unique_ptr<LobbyServices> LobbyServices::open(Store& accounts, const StoreLocation& location,
                                                   const std::string& dataDir) {
    std::string error;
    std::unique_ptr<LobbyStore> store = location.openLobby(error);
    // A failed open is logged and the object is built all the same with a null store, so callers
    // get a usable service object and each handler decides what it can still answer.
    if (!store) Log::error("lobby: the shop, ranks and profiles are off: %s", error.c_str());
    return std::make_unique<LobbyServices>(accounts, std::move(store),
                                           ShopCatalogue::load(dataDir, kCatalogueDefault));
}

bool LobbyServices::handle(const std::shared_ptr<Connection>& conn, uint16_t cmdId,
                           const google::protobuf::Message& msg) {
    // The casts below are unchecked: the caller must pass a message whose type was decoded from
    // this same command id. False leaves the command to the caller, with nothing sent.
    switch (cmdId) {
        case kReqBuyArticle:
            onBuyArticle(conn, static_cast<const Snake::ReqBuyArticle&>(msg));
            return true;
        case kReqRank:
            onRank(conn, static_cast<const Snake::ReqRank&>(msg));
            return true;
        case kReqUserData:
            onUserData(conn, static_cast<const Snake::ReqUserData&>(msg));
            return true;
        case kAlterUserData:
            onAlterUserData(conn, static_cast<const Snake::Player&>(msg));
            return true;
        default:
            return false;
    }
}

void LobbyServices::answer(const std::shared_ptr<Connection>& conn, bool succ, int32_t id) {
    Snake::RspAlterUserData rsp;
    rsp.set_succ(succ);
    rsp.set_id(id);
    conn->send(kRspAlterUserData, rsp);
}

// The account is read afresh on every call, so the record shows what is stored now, not what was
// true at login. If the read fails, nothing is sent.
void LobbyServices::sendPlayer(const std::shared_ptr<Connection>& conn) {
    std::optional<Account> account = _accounts.loadAccount(conn->userId);
    if (!account) {
        Log::error("lobby: account %d could not be read for the shop", conn->userId);
        return;
    }
    Snake::Player player;
    fillShopPlayer(*account, _clock(), &player);
    conn->send(kPlayerRecord, player);
}

void LobbyServices::onBuyArticle(const std::shared_ptr<Connection>& conn, const Snake::ReqBuyArticle& req) {
    if (req.userid() != conn->userId) {
        conn->close("purchase for another account");
        return;
    }
    const int32_t id = req.articleid();
    // Must come before the catalogue lookup, which would otherwise treat -1 as an article number.
    if (id == kPlayerRecordOnly) {
        sendPlayer(conn);
        return;
    }
    const ShopCatalogue::Article* article = _catalogue.find(id);
    if (!article || !_store) {
        Log::info("lobby: player %d asked for article %d, which is not for sale", conn->userId, id);
        answer(conn, false, id);
        return;
    }
    const int64_t now = _clock();
    // Three outcomes: empty means the store could not tell, and is refused so that an unreadable
    // state never leads on to a payment; true means wear the article; false means buy it.
    const std::optional<bool> owned = _store->ownsArticle(conn->userId, id, now);
    if (!owned) {
        answer(conn, false, id);
        return;
    }
    if (*owned) {
        // An owned article is worn.
        const bool worn = article->kind == ShopCatalogue::Kind::Skin ? _store->wearSkin(conn->userId, id)
                                                                     : _store->wearEffect(conn->userId, id);
        answer(conn, worn, id);
        return;
    }
    // A rental ends at now plus its length in milliseconds: at now = 1,000,000 a rent of 3,600
    // seconds ends at 4,600,000. An article without a rent time gets 0 in place of a date.
    const int64_t expires = article->rentSeconds ? now + article->rentSeconds * ServerClock::kMsPerSecond : 0;
    // The price comes from the catalogue; the request supplies nothing but the article id. The
    // same now that judged ownership above is used again, so both steps see one moment.
    const LobbyStore::Purchase result = _store->buyArticle(conn->userId, id, article->price, expires, now);
    if (result != LobbyStore::Purchase::Bought) {
        Log::info("lobby: player %d could not buy article %d (%d)", conn->userId, id, static_cast<int>(result));
    } else {
        Log::info("lobby: player %d bought article %d for %d gold", conn->userId, id, article->price);
    }
    answer(conn, result == LobbyStore::Purchase::Bought, id);
}

void LobbyServices::onRank(const std::shared_ptr<Connection>& conn, const Snake::ReqRank& req) {
    // A request for 250 lines gets 100, and one for -5 gets 0, which skips the store altogether.
    const int limit = std::clamp(req.ranknum(), 0, kMaxRankLines);
    Snake::RespRank rsp;
    for (const Board& board : kBoards) {
        // Added before the skip below, so the answer holds an entry for each board even when there
        // are no lines to fill in; leaving one out would shift the boards after it.
        Snake::Rank* rank = rsp.add_rank();
        if (!_store || limit == 0) continue;
        for (const LobbyStore::RankLine& line : _store->rankBoard(board.roomType, board.measure, limit)) {
            rank->add_userid(line.userId);
            rank->add_username(line.nickname);
            rank->add_data(static_cast<float>(line.value));
            // The game shows the picture of the player's worn skin.
            rank->add_portrait()->set_portraitid(line.skin);
        }
    }
    conn->send(kRespRank, rsp);
}

void LobbyServices::onUserData(const std::shared_ptr<Connection>& conn, const Snake::ReqUserData& req) {
    if (req.userid() != conn->userId) {
        conn->close("profile of another account");
        return;
    }
    std::optional<Account> account = _accounts.loadAccount(conn->userId);
    if (!account) {
        Log::error("lobby: account %d could not be read for its profile", conn->userId);
        return;
    }
    Snake::RespUserData rsp;
    fillShopPlayer(*account, _clock(), rsp.mutable_player());
    // The stored total is wider than the wire field. A total of 3,000,000,000 is sent as
    // 2,147,483,647 instead of wrapping to a negative number.
    rsp.set_totalmess(static_cast<int32_t>(std::min<int64_t>(account->totalMass, std::numeric_limits<int32_t>::max())));
    rsp.set_totalkill(account->totalKills);
    for (const Board& board : kBoards) {
        // Reset for each board, so that without a store the entry reads 0 and unranked rather than
        // repeating the previous board's figures.
        int64_t value = 0;
        int32_t place = 0;
        if (_store) _store->standing(conn->userId, board.roomType, board.measure, value, place);
        rsp.add_data(static_cast<float>(value));
        rsp.add_rank(static_cast<float>(place));  // 0: not ranked
    }
    conn->send(kRespUserData, rsp);
}

void LobbyServices::onAlterUserData(const std::shared_ptr<Connection>& conn, const Snake::Player& req) {
    if (req.userid() != conn->userId) {
        conn->close("profile change of another account");
        return;
    }
    if (!Nickname::isAllowed(req.nickname())) {
        Log::info("lobby: player %d asked for a nickname that is not allowed", conn->userId);
        answer(conn, false, conn->userId);
        return;
    }
    // Without a store the test stops early and the change is refused. The answer's id is the
    // account here, whereas the shop puts the article there.
    const bool changed = _store && _store->setProfile(conn->userId, req.nickname(), req.sex());
    answer(conn, changed, conn->userId);
}
