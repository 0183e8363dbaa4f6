// The process-wide client manager. This half holds the logged-in player's values, the room the player is in
// or invited to, the room's record holder, the mail and friend lists and the client clock; match code needs
// only this half. The connections, the handler table and the requests join the same object later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One mail of the player, newest first in the manager's list.
struct myMail {
    int mailid = 0;
    int mailtype = 0;        // 1 is a gold mail; other values are text mails
    std::string mailtitle;
    std::string mailvalue;
    int mailstatus = 0;      // unread 0, read 1, gold taken 2, deleted 3
    float data = 0.f;        // gold attached; kept only for gold mails that carry it, else 0
};

// One friend or one incoming friend request.
struct friendmsg {
    int friendid = 0;
    bool online = false;
    std::string portrait;    // picture bytes, empty when none
    std::string name;
    int sex = 0;             // 1 shows the male sign, anything else the female sign
    int portraitid = -1;     // built-in picture number, -1 when none
};

// One robot the room server asks the client to bring into a sport room.
struct robotRecord {
    int robotid = 0;
    std::string nickname;
    int skinid = 0;
    int vision = 0;
};

class SnakeManager {
public:
    static SnakeManager* getInstance();

    int getUserId() const { return _userId; }
    void setUserid(int userId) { _userId = userId; }
    const std::string& getNickName() const { return _nickName; }
    void setNickname(const std::string& name) { _nickName = name; }
    int getAccountType() const { return _accountType; }
    void setAccountType(int type) { _accountType = type; }
    const std::string& getPortraitUrl() const { return _portraitUrl; }
    void setPortraitUrl(const std::string& url) { _portraitUrl = url; }
    int getSex() const { return _sex; }
    void setSex(int sex) { _sex = sex; }
    int getSkinID() const { return _skinId; }
    void setSkinID(int skinId) { _skinId = skinId; }
    int getMoney() const { return _money; }
    void setMoney(int money) { _money = money; }
    int getEffect() const { return _effect; }
    void setEffect(int effect) { _effect = effect; }

    int getBestId() const { return _bestId; }
    const std::string& getBestName() const { return _bestName; }
    float getBestData() const { return _bestData; }
    int getBestMess() const { return _bestMess; }
    // The room's record holder, as the room server's answer names it; all four values are replaced.
    void setBest(int bestId, const std::string& bestName, float bestData, int bestMess);

    void setRoom(int roomId, int roomType);
    int getRoomId() const { return _roomId; }
    int getRoomType() const { return _roomType; }
    int getFriendIdMask() const { return _friendIdMask; }

    std::vector<myMail*>& getAllMail() { return _mails; }
    // Each given mail is copied to the front of the list in list order, so later mails end up ahead.
    void setMyMail(const std::vector<myMail>& mails);
    std::vector<friendmsg*>& getFriends() { return friends; }
    std::vector<friendmsg*>& getRequests() { return requests; }
    std::vector<robotRecord*>& getRobots() { return _robots; }
    std::string& getRoomData() { return _roomData; }

    // The font of every system-font text label of the game.
    std::string getFonts() const { return "Arial"; }

    // Milliseconds since the manager was created; the one clock that is compared with server times.
    int64_t getCurrentTime() const;
    // The client time that corresponds to a server time, once the clock has been synchronised.
    int64_t getLocalTime(int64_t serverTime) const;
    // Records one clock exchange: the reply is taken to have been stamped at the middle of the exchange.
    void setClockSync(int64_t requestSent, int64_t replyReceived, int64_t serverStamp);
    void setClockRequestSent(int64_t requestSent) { _clockRequestSent = requestSent; }
    int64_t getClockRequestSent() const { return _clockRequestSent; }

private:
    SnakeManager();
    ~SnakeManager();
    SnakeManager(const SnakeManager&) = delete;
    SnakeManager& operator=(const SnakeManager&) = delete;

    int _userId = -1;
    std::string _nickName;
    int _accountType = 0;
    std::string _portraitUrl;
    int _sex = 0;
    int _skinId = 0;
    int _money = 0;
    int64_t _startSeconds = 0;
    int64_t _clockRequestSent = 0;
    int64_t _clockReplyReceived = 0;
    int64_t _serverStamp = 0;
    int64_t _localStamp = 0;
    int _roomId = -1;
    int _roomType = 0;
    int _friendIdMask;
    std::vector<myMail*> _mails;
    std::vector<friendmsg*> friends;
    std::vector<friendmsg*> requests;
    int _effect = -1;
    int _bestId = 0;
    std::string _bestName;
    float _bestData = 0.f;
    int _bestMess = 0;
    std::string _roomData;
    std::vector<robotRecord*> _robots;
};
