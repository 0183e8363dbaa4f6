// The lobby's social services for a logged-in player: friends (ReqFriendOper: add, agree, refuse, delete),
// invitations into a sport waiting room (ReqInviteFrid), mail (ReqMailStatus: read, take the gold,
// delete) and the share award (ReqShareAward, AddCoin). Each acts for the account of the connection only:
// a user id field naming another account closes the connection, as everywhere in the lobby.
//
// Every message to another player, and every question whether one is online, goes through the
// PlayerRelay. The gold of a mail or a share reward is credited in the store's transaction; the player's
// client adds it to its own count when the change is confirmed (RspAlterUserData succ), so no gold-change
// broadcast follows: the game would count the gold twice.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "msg_snakesgame.pb.h"
#include "net/Connection.h"
#include "store/SocialStore.h"

class PlayerRelay;
class SportLobby;
class Store;
class StoreLocation;

struct SocialSettings {
    // The gold of the welcome mail every account gets once; 0 makes it a mail without gold.
    int32_t welcomeGold = 50;
    // Share reward coins an account can earn in one (UTC) day.
    int32_t shareCoinsPerDay = 10;
};

class SocialServices {
public:
    // The answer ids of RspAlterUserData for a mail change and a share reward, as the screens read them.
    static constexpr int32_t kMailAnswerId = 30;
    static constexpr int32_t kAddCoinAnswerId = 47;
    // Bounds of a mail an operator adds.
    static constexpr size_t kMaxMailTitleBytes = 64;
    static constexpr size_t kMaxMailTextBytes = 2048;
    static constexpr int32_t kMaxMailGold = 1000000;

    SocialServices(Store& accounts, std::unique_ptr<SocialStore> store, PlayerRelay& relay, SportLobby& sport,
                   const SocialSettings& settings);
    ~SocialServices();

    // Opens the social store beside the accounts; null (the services off, every request refused) when it
    // cannot be opened.
    static std::unique_ptr<SocialStore> openStore(const StoreLocation& location);

    // A session began (the relay knows it already): adds the welcome mail if the account never had one,
    // fills the login answer's friend list and mails when one is given, and tells online friends.
    void onSessionStarted(int32_t userId, Snake::RspPresence* answer);
    // A session ended (the relay knows it already): online friends see the player offline.
    void onSessionEnded(int32_t userId);

    // True when the command is one of the services' (and was answered or refused).
    bool handle(const std::shared_ptr<Connection>& conn, uint16_t cmdId, const google::protobuf::Message& msg);

    // An operator's mail to the given accounts (every account when everyone), pushed as BroadMail to those
    // online; false when the mail is out of bounds or could not be stored (then no one got it).
    bool sendMail(const std::vector<int32_t>& to, bool everyone, const SocialStore::MailDraft& draft);

    // A mail record as the game reads it: the gold only while it is there to take.
    static void fillMail(const SocialStore::Mail& mail, Snake::Mail* out);

private:
    void onFriendOper(const std::shared_ptr<Connection>& conn, const Snake::ReqFriendOper& req);
    void onInvite(const std::shared_ptr<Connection>& conn, const Snake::ReqInviteFrid& req);
    void onMailStatus(const std::shared_ptr<Connection>& conn, const Snake::ReqMailStatus& req);
    void onShareAward(const std::shared_ptr<Connection>& conn, const Snake::ReqShareAward& req);
    void onAddCoin(const std::shared_ptr<Connection>& conn, const Snake::AddCoin& req);

    // The entry of other in userId's lists (with other's online flag), as status, pushed to userId.
    void pushEntry(int32_t userId, int32_t other, Snake::STATUS status);
    void fillFriend(const SocialStore::FriendEntry& entry, Snake::STATUS status, Snake::objFriend* out) const;
    void fillFriends(int32_t userId, Snake::RspFridList* out);
    void answerInvite(int32_t userId, int32_t friendId, Snake::InvRspStatus status, int32_t roomId = 0);
    static void answer(const std::shared_ptr<Connection>& conn, bool succ, int32_t id);

    Store& _accounts;
    std::unique_ptr<SocialStore> _store;
    PlayerRelay& _relay;
    SportLobby& _sport;
    SocialSettings _settings;
    // Invitations not answered yet: invitee -> (inviter -> the inviter's waiting room when it asked).
    std::map<int32_t, std::map<int32_t, int32_t>> _invitations;
};
