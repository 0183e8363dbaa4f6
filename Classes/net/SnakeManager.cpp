#include "net/SnakeManager.h"

#include "engine/base/Clock.h"
#include "engine/io/KeyValueStore.h"

namespace {

// Fixed on every device, so that a masked id in one player's add-friend code reads back on another's.
constexpr int kFriendIdMask = 0x5A3C96E1;


}  // namespace

SnakeManager* SnakeManager::getInstance() {
    // Lives until the process ends: screens and the network layer may still reach it while statics go.
    static SnakeManager* instance = new SnakeManager();
    return instance;
}

SnakeManager::SnakeManager() : _friendIdMask(kFriendIdMask) {
    _portraitUrl = engine::KeyValueStore::getInstance()->getStringForKey("portraiturl", "");
    _startSeconds = engine::Clock::timeOfDay().seconds;
}

SnakeManager::~SnakeManager() {
    for (myMail* mail : _mails) delete mail;
    for (friendmsg* f : friends) delete f;
    for (friendmsg* f : requests) delete f;
    for (robotRecord* r : _robots) delete r;
}

void SnakeManager::setBest(int bestId, const std::string& bestName, float bestData, int bestMess) {
    _bestId = bestId;
    _bestName = bestName;
    _bestData = bestData;
    _bestMess = bestMess;
}

void SnakeManager::setRoom(int roomId, int roomType) {
    _roomId = roomId;
    _roomType = roomType;
}

void SnakeManager::setMyMail(const std::vector<myMail>& mails) {
    for (const myMail& mail : mails) _mails.insert(_mails.begin(), new myMail(mail));
}

int64_t SnakeManager::getCurrentTime() const {
    engine::TimeOfDay now = engine::Clock::timeOfDay();
    return (now.seconds - _startSeconds) * 1000 + now.microseconds / 1000;
}

int64_t SnakeManager::getLocalTime(int64_t serverTime) const {
    return serverTime - _serverStamp + _localStamp;
}

void SnakeManager::setClockSync(int64_t requestSent, int64_t replyReceived, int64_t serverStamp) {
    _clockRequestSent = requestSent;
    _clockReplyReceived = replyReceived;
    _serverStamp = serverStamp;
    _localStamp = requestSent + (replyReceived - requestSent) / 2;
}
