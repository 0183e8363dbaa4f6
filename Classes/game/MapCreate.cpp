/*
 * Runs the online field: it turns the server's messages into snakes, food and rockets and reports
 * steering back. mapInit resets the state, fills the field from the room message and asks for a
 * birth point; control changes are sent once newSnake has placed the player's own snake. From then
 * on syncSnake corrects positions while update, frame by frame, watches the controls and feeds the
 * HUD. _snakeSp holds a reference to each snake beside the scene's own. Deaths, time-up and a
 * sport win lead through scheduleDieWait to snakeDieWait, which puts up the result panel.
 */
#include "game/MapCreate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "PlayScene.h"
#include "game/ControlBt.h"
#include "game/GMSnake.h"
#include "game/GameOverLayer.h"
#include "game/GameValues.h"
#include "game/PlayRank.h"
#include "game/foodLayer.h"
#include "net/SnakeManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/RefValue.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "msg_snakesgame.pb.h"

using engine::Vec2;

namespace {

// Online the field and the food layer share the bottom of the world layer, the food drawn over the field.
constexpr int kBackgroundZ = 0;
constexpr int kFoodLayerZ = 0;
constexpr int kSportRoom = game::kSportRoom;
constexpr int kTimedRoom = game::kOnlineTimedRoom;
const char* const kBackground = "map_01.png";
constexpr float kRocketTrailScale = 2.0f;

Vec2 toVec(const Snake::Point& p) { return Vec2(p.x(), p.y()); }

bool hasCountdown(int roomType) { return roomType == kTimedRoom || roomType == kSportRoom; }

}  // namespace

bool MapCreate::init() { return engine::Layer::init(); }

MapCreate::~MapCreate() {
    for (GMSnake* snake : _snakeSp) snake->release();
    _snakeSp.clear();
    // A snake's destructor takes its world-layer trail off this layer; the base node destructor orphans every
    // child before it releases any, so that removal finds nothing left to change.
}

void MapCreate::onExit() {
    unscheduleUpdate();
    engine::Layer::onExit();
}

// Puts a field point in the middle of the view by moving the whole layer the other way. On a view
// of 1280 by 720, the point (1000, 500) gives an offset of (-360, -140). _mapPos keeps that offset
// for the on-screen test in update.
void MapCreate::layerMove(const Vec2& point) {
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    _mapPos = Vec2(visible.width / 2 - point.x, visible.height / 2 - point.y);
    setPosition(_mapPos);
}

// Snakes of an earlier match go first, and the counters and the _over latch start anew. With a
// null room it ends after that reset, still returning true, and schedules no update.
bool MapCreate::mapInit(Snake::RoomInit* room, PlayScene* scene, PlayRank* hud, int soundFlag) {
    for (GMSnake* snake : _snakeSp) {
        snake->removeFromParentAndCleanup(true);
        snake->release();
    }
    _snakeSp.clear();
    _playScene = scene;
    _playRank = hud;
    _rankTime = 1.0f;
    _rankPeriod = 1.0f;
    _killNum = 0;
    _inGame = false;
    _over = false;
    _soundFlag = soundFlag;
    if (!room) return true;

    const float width = static_cast<float>(room->width());
    const float height = static_cast<float>(room->height());
    _fieldSize = Vec2(width, height);
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        engine::Texture2D::TexParams params;
        params.linear = true;
        params.repeatS = true;
        params.repeatT = true;
        background->getTexture()->setTexParameters(params);
        background->setTextureRect(engine::Rect(0, 0, width, height));
        background->setPosition(Vec2(width / 2, height / 2));
        addChild(background, kBackgroundZ);
    }

    std::vector<food> records;
    records.reserve(static_cast<size_t>(room->food_size()));
    for (const Snake::Food& item : room->food()) {
        food record;
        record.id = item.foodid();
        record.position = toVec(item.point());
        record.value = static_cast<int>(item.mess());
        record.kind = item.type();
        records.push_back(record);
    }
    _foodLayer = foodLayer::create();
    _foodLayer->initFood(records, this);
    addChild(_foodLayer, kFoodLayerZ);

    // Gears are drawn only: the server decides who they kill.
    for (const Snake::Property& property : room->property())
        if (property.prop_type() == Snake::Prop_Gear)
            _foodLayer->addGear(property.prop_type(), property.prop_id(), toVec(property.point()), property.data());

    SnakeManager* manager = SnakeManager::getInstance();
    // Starts afresh, so that the delay read below rests on this room's message alone and not on
    // samples from an earlier match.
    _playout = PlayoutDelay();
    _playout.arrived(manager->getCurrentTime() - manager->getLocalTime(room->timeval()));
    const int64_t delay = _playout.delayMs();
    engine::log("time,%lld\n", static_cast<long long>(room->timeval()));
    // Snake i belongs to player i, so the shorter list sets the count and an unpaired entry is
    // left out.
    const int count = std::min(room->snake_size(), room->player_size());
    for (int i = 0; i < count; ++i) addOnlineSnake(room->player(i), room->snake(i), delay);

    for (const Snake::Bullet& bullet : room->bullet())
        bulletAttack(bullet.userid(), toVec(bullet.now_position()), toVec(bullet.end_position()), bullet.speed(),
                     bullet.bulletid());

    if (_playRank) _playRank->dayBest(manager->getBestName(), static_cast<int>(manager->getBestData()));
    ControlBt* control = _playScene ? _playScene->getControlBt() : nullptr;
    _lastSpeed = control ? control->getSpeed() : false;
    _roomType = room->roomtype();
    if (hasCountdown(_roomType) && _playRank) _playRank->CountDown(room->limittime());

    scheduleUpdate();
    srand48(static_cast<long>(engine::Clock::timeOfDay().microseconds));
    // A field too small for the margins gives birth points at its middle rather than outside it.
    const float spanX = std::max(0.f, width - 2 * kBornMargin);
    const float spanY = std::max(0.f, height - 2 * kBornMargin);
    // Lies between the margin and the width less the margin. On a field narrower than two margins
    // the span is 0 and the smaller term, width / 2, is what remains.
    const float x = static_cast<float>(game::unitRandom() * spanX) + std::min(kBornMargin, width / 2);
    const float y = static_cast<float>(game::unitRandom() * spanY) + std::min(kBornMargin, height / 2);
    // Only a request: the player's snake is added when the enter message reaches newSnake. The
    // camera goes to the requested spot meanwhile.
    manager->requestBornPoint(x, y);
    layerMove(Vec2(x, y));
    _bestMess = manager->getBestMess();
    return true;
}

// Builds a snake from its two records and registers it. The list keeps the reference from new
// while addChild takes another, so a snake has to leave through removeSnake, which drops both.
GMSnake* MapCreate::addOnlineSnake(const Snake::Player& player, const Snake::Snake& snake, int64_t delay) {
    // One node per user id: a snake that enters again replaces the one left behind.
    removeSnake(player.userid());
    SnakeManager* manager = SnakeManager::getInstance();
    const int mass = static_cast<int>(snake.mess());
    const Vec2 next = snake.has_nextpos() ? toVec(snake.nextpos())
                                          : (snake.pos_size() > 0 ? toVec(snake.pos(0)) : Vec2());
    // A mass of 60 needs 60 / 12 = 5 points; if three were sent, the third is repeated twice.
    // Masses below 24 still get two points, and a longer body is left as it came.
    std::vector<Vec2> points;
    for (const Snake::Point& p : snake.pos()) points.push_back(toVec(p));
    // A body shorter than its mass (or none) is completed on its last point: every sprite needs a place.
    const size_t length = static_cast<size_t>(std::max(2, mass / game::kMassPerSegment));
    while (points.size() < length) points.push_back(points.empty() ? next : points.back());

    auto* gm = new GMSnake();
    gm->setDelay(delay);
    gm->setOnlineMap(this);
    addChild(gm, kSnakeZ, player.userid());
    gm->_initSnake(player.nickname(), player.userid(), snake.skin(), points, next,
                   manager->getLocalTime(snake.nexttimeval()), mass, snake.unbeattime(), _mapPos);
    _snakeSp.push_back(gm);  // keeps the reference of `new`
    if (snake.has_vision_status()) gm->setEffect(snake.vision_status(), this);
    // Has to follow the push_back, because useProper looks the snake up in _snakeSp by its id.
    // Clear bits do nothing here, unlike in applyProperStatus.
    if (snake.has_proper_status()) {
        if (snake.proper_status() & kMagnetBit) useProper(player.userid(), kMagnetType);
        if (snake.proper_status() & kShieldBit) useProper(player.userid(), kShieldType);
    }
    return gm;
}

// Brings in a snake that enters during the match. For the player's own it also centres the camera,
// gives the controls the snake's heading and, through _inGame, lets update send control changes.
void MapCreate::newSnake(Snake::BroadEnterRoom* enter) {
    if (!enter) return;
    SnakeManager* manager = SnakeManager::getInstance();
    const Snake::Snake& snake = enter->snake();
    _playout.arrived(manager->getCurrentTime() - manager->getLocalTime(snake.timeval()));
    const int64_t delay = _playout.delayMs();
    const bool own = enter->player().userid() == manager->getUserId();
    const Vec2 first = snake.pos_size() > 0 ? toVec(snake.pos(0)) : snake.has_nextpos() ? toVec(snake.nextpos()) : Vec2();
    // The camera is on the player's snake before it is built, so that it starts in view.
    if (own) layerMove(first);
    GMSnake* gm = addOnlineSnake(enter->player(), snake, delay);
    if (!own) return;

    // From a first point (100, 100) to a next point (100, 123) the heading is (0, 23), an angle of
    // pi / 2. Two equal points give no direction, so (1, 0) is used instead.
    Vec2 d = (snake.has_nextpos() ? toVec(snake.nextpos()) : first) - first;
    if (d == Vec2()) d = Vec2(1, 0);
    _lastRadian = std::atan2(d.y, d.x);
    if (ControlBt* control = _playScene ? _playScene->getControlBt() : nullptr) control->setdir(d.x, d.y);
    _inGame = true;
    gm->setLocalZOrder(kOwnSnakeZ);
}

// Searches by id each time, because the ranking reorders _snakeSp and an index would not stay
// valid. Callers must expect null for a snake that is not on the field.
GMSnake* MapCreate::findSnake(int userId) const {
    for (GMSnake* snake : _snakeSp)
        if (snake->getUserId() == userId) return snake;
    return nullptr;
}

GMSnake* MapCreate::getOwnSnake() const { return findSnake(SnakeManager::getInstance()->getUserId()); }

// The entry is erased before the snake is released, so the list does not keep a dead pointer. An
// unknown id is ignored, which lets several messages report the same snake gone. The release may
// destroy the snake, so callers read its mass beforehand.
void MapCreate::removeSnake(int userId) {
    auto found = std::find_if(_snakeSp.begin(), _snakeSp.end(),
                              [userId](const GMSnake* snake) { return snake->getUserId() == userId; });
    if (found == _snakeSp.end()) return;
    GMSnake* snake = *found;
    _snakeSp.erase(found);
    snake->removeFromParentAndCleanup(true);
    snake->release();
}

void MapCreate::update(float dt) {
    SnakeManager* manager = SnakeManager::getInstance();
    if (ControlBt* control = _playScene ? _playScene->getControlBt() : nullptr) {
        const float angle = control->getradian();
        const bool boost = control->getSpeed();
        // Compared with the last angle acted on, not with the last frame's, so slow turning adds
        // up until it passes the threshold. Changes before the birth are noted but not sent.
        if (std::fabs(_lastRadian - angle) > kSteerThreshold || boost != _lastSpeed) {
            _lastRadian = angle;
            _lastSpeed = boost;
            if (_inGame) manager->requestControl(angle, boost);
        }
    }

    GMSnake* own = getOwnSnake();
    if (own) {
        // Kept in a field because the snake may be gone by the time the result panel needs its
        // mass.
        _ownMess = own->_getMess();
        if (_playRank) _playRank->setLength(_ownMess);
    }

    // Both values start at 1, so the first frame ranks at once. The sort is stable, which keeps
    // snakes of equal mass from swapping places between rankings.
    _rankTime += dt;
    if (_rankTime >= _rankPeriod) {
        std::stable_sort(_snakeSp.begin(), _snakeSp.end(),
                         [](const GMSnake* a, const GMSnake* b) { return a->_getMess() > b->_getMess(); });
        if (_playRank) {
            if (_roomType == kSportRoom) {
                _playRank->setSportRank(_snakeSp);
            } else {
                _playRank->setRank(_snakeSp);
            }
        }
        _rankTime = 0.f;
    }
    if (hasCountdown(_roomType) && _playRank) _playRank->CountDown(0);

    // A frame counts as stale when a snake whose head is on screen stood still on old data in its last frame.
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    bool stale = false;
    for (const GMSnake* snake : _snakeSp) {
        if (!snake->isStale() || snake->getBody().empty() || !snake->getBody()[0]->isVisible()) continue;
        // The head's position plus the camera offset gives view coordinates: with an offset of
        // (-360, -140), a head at (1000, 500) is at (640, 360).
        const Vec2 p = snake->getBody()[0]->getPosition() + _mapPos;
        if (p.x >= 0 && p.y >= 0 && p.x <= visible.width && p.y <= visible.height) stale = true;
    }
    _syncStats.frame(stale);
}

// The message's age is sampled before the delay is read, so the snakes it names get a delay that
// already counts this message. Ids not on the field are skipped; a move does not create a snake.
void MapCreate::syncSnake(Snake::BroadMove* move) {
    if (!move) return;
    SnakeManager* manager = SnakeManager::getInstance();
    const int64_t age = manager->getCurrentTime() - manager->getLocalTime(move->timeval());
    if (_moveCount == 0 && _playRank) _playRank->setDelayTime(static_cast<float>(age));
    _moveCount = (_moveCount + 1) % kDelayShownEvery;
    _syncStats.moveArrived(age);
    _playout.arrived(age);
    const int64_t delay = _playout.delayMs();
    for (const Snake::Snake& entry : move->snake()) {
        GMSnake* snake = findSnake(entry.userid());
        if (!snake) continue;
        snake->setDelay(delay);
        if (entry.pos_size() > 0) {
            std::vector<Vec2> body;
            for (const Snake::Point& p : entry.pos()) body.push_back(toVec(p));
            snake->_resetPath(body);
        }
        const Vec2 next = entry.has_nextpos() ? toVec(entry.nextpos()) : snake->getNextPos();
        snake->_correctPos(next, manager->getLocalTime(entry.nexttimeval()));
        _syncStats.corrected();
        // An absent status leaves the emitters alone, whereas a present status of 0 takes both
        // off.
        if (entry.has_proper_status()) applyProperStatus(entry.userid(), entry.proper_status());
    }
}

// Treats the bits as the whole state: with only the magnet bit set, the magnet emitter is put on
// and the shield's is taken off. While a bit stays set, addEmitter is called again for each move
// that carries it.
void MapCreate::applyProperStatus(int userId, int status) {
    GMSnake* snake = findSnake(userId);
    if (!snake) return;
    if (status & kMagnetBit) {
        snake->addEmitter(kMagnetType);
    } else {
        snake->deleteEmitter(kMagnetType);
    }
    if (status & kShieldBit) {
        snake->addEmitter(kShieldType);
    } else {
        snake->deleteEmitter(kShieldType);
    }
}

void MapCreate::useProper(int userId, int type) {
    if (type != kMagnetType && type != kShieldType) return;
    if (GMSnake* snake = findSnake(userId)) snake->addEmitter(type);
}

// The latch lets the first end of the match count: a death followed by time-up during the wait
// schedules one panel, not two. mapInit clears it for the next match.
void MapCreate::scheduleDieWait() {
    if (_over) return;
    _over = true;
    scheduleOnce(&MapCreate::snakeDieWait, kDieWaitSeconds);
}

// In a sport room the last snake left ends the match if it is the player's. Its mass is saved
// before it is removed, and with the list then empty a second call does nothing.
void MapCreate::checkSportWinner() {
    if (_roomType != kSportRoom || _snakeSp.size() != 1) return;
    const int own = SnakeManager::getInstance()->getUserId();
    if (_snakeSp[0]->getUserId() != own) return;
    _ownMess = _snakeSp[0]->_getMess();
    scheduleDieWait();
    removeSnake(own);
}

void MapCreate::snakeDie(Snake::BroadSnakeDie* die) {
    if (!die) return;
    const int own = SnakeManager::getInstance()->getUserId();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    for (int i = 0; i < die->userid_size(); ++i) {
        if (i < die->murderid_size() && die->murderid(i) == own) {
            ++_killNum;
            if (_soundFlag == 0) audio->playEffect(kKillSound);
        }
        const int victim = die->userid(i);
        if (victim == own) {
            if (GMSnake* snake = findSnake(own)) _ownMess = snake->_getMess();
            audio->playEffect(kKilledSound);
            scheduleDieWait();
        }
        removeSnake(victim);
    }
    // Checked after the loop, not inside it: if the player and the last rival die in one message,
    // a check between the two removals could find the player alone and take that for a win.
    checkSportWinner();
}

void MapCreate::snakeExit(Snake::BroadExitRoom* exit) {
    if (!exit) return;
    for (int userId : exit->userid()) removeSnake(userId);
}

// A message without the end flag changes nothing. update keeps running during the wait, so
// _ownMess follows the snake until snakeDieWait stops it.
void MapCreate::snakeTimeUp(Snake::BroadAllTimeUp* timeUp) {
    if (!timeUp || !timeUp->ifend()) return;
    std::stable_sort(_snakeSp.begin(), _snakeSp.end(),
                     [](const GMSnake* a, const GMSnake* b) { return a->_getMess() > b->_getMess(); });
    scheduleDieWait();
}

// A kept rocket is free once it has no parent and the counts of 1 show that only this list holds
// the rocket and its flight; otherwise an action still in use could be changed. The pointer is
// good only until the list grows, since makeRocket may move the entries.
MapCreate::RocketFlight* MapCreate::idleRocket() {
    for (RocketFlight& kept : _rocketFlights)
        if (!kept.rocket->getParent() && kept.rocket->getReferenceCount() == 1 && kept.flight->getReferenceCount() == 1)
            return &kept;
    return makeRocket();
}

// Builds rockets ahead of need, so that launches up to this number find one ready and the lists
// need not grow. It gives up at the first one that cannot be made.
void MapCreate::prepareRockets(size_t rockets) {
    engine::ParticleSystem::prepare(kRocketTrail, rockets);
    _bulletId.reserve(rockets);
    _rocketFlights.reserve(rockets);
    while (_rocketFlights.size() < rockets)
        if (!makeRocket()) return;
}

MapCreate::RocketFlight* MapCreate::makeRocket() {
    engine::Sprite* rocket = engine::Sprite::create(kRocketImage);
    // Without its picture the rocket still flies and hits: it is the shot, not its looks.
    if (!rocket) rocket = engine::Sprite::create();
    if (!rocket) return nullptr;
    // The zero duration and target are placeholders that launchRocket overwrites. The landing step
    // captures the rocket as a plain pointer, since a counted one would keep its count above the 1
    // that idleRocket looks for.
    engine::MoveTo* move = engine::MoveTo::create(0.f, Vec2());
    engine::CallFunc* land = move ? engine::CallFunc::create([this, rocket]() { bulletBack(rocket); }) : nullptr;
    engine::Sequence* flight = land ? engine::Sequence::create(move, land) : nullptr;
    if (!flight) return nullptr;
    // Room for its trail, and the holder of its shooter's id, which every launch sets again.
    rocket->reserveChildren(1);
    rocket->setUserObject(engine::Integer::create(0));
    _rocketFlights.push_back({engine::RefPtr<engine::Sprite>(rocket), engine::RefPtr<engine::Sequence>(flight), move});
    return &_rocketFlights.back();
}

void MapCreate::launchRocket(int shooterId, const Vec2& from, const Vec2& to, float speed, int bulletId,
                             int zOrder) {
    Vec2 d = to - from;
    float distance = d.length();
    RocketFlight* kept = idleRocket();
    if (!kept) return;
    engine::Sprite* rocket = kept->rocket.get();
    // The last flight's trail goes; the pool of particle systems makes it new again for this one.
    // One at a time, so that the rocket keeps the room its list of children has.
    while (rocket->getChildrenCount() > 0) rocket->getChildren().back()->removeFromParentAndCleanup(true);
    // A shot to the right has angle 0 and turns the picture by 90 degrees; one straight up has
    // angle 90 and leaves it unturned.
    rocket->setRotation(-std::atan2(d.y, d.x) * game::kHalfTurnDegrees / game::kPiF + 90.f);  // the picture points up
    rocket->setPosition(from);
    engine::Ref* held = rocket->getUserObject();
    if (held && typeid(*held) == typeid(engine::Integer) && held->getReferenceCount() == 1)
        static_cast<engine::Integer*>(held)->setValue(shooterId);
    else
        rocket->setUserObject(engine::Integer::create(shooterId));
    // The bullet id serves as the tag, by which bulletExplode finds the rocket and bulletBack its
    // entry in _bulletId.
    addChild(rocket, zOrder, bulletId);
    _bulletId.push_back(bulletId);
    if (engine::ParticleSystem* trail = engine::ParticleSystem::create(kRocketTrail)) {
        trail->setPositionType(engine::ParticleSystem::PositionType::RELATIVE);
        trail->setScale(kRocketTrailScale);
        trail->setPosition(Vec2(rocket->getContentSize().width / 2, 5));
        rocket->addChild(trail);
    }
    // 600 units at speed 300 take 2 seconds; a speed of 0 or less avoids the division and gives a
    // flight of no length. retime has to follow, because the sequence was built around a move of
    // zero duration.
    kept->move->setDuration(speed > 0 ? distance / speed : 0.f);
    kept->move->setEndPosition(to);
    kept->flight->retime();
    rocket->runAction(kept->flight.get());
}

void MapCreate::bulletAttack(int shooterId, const Vec2& from, const Vec2& to, float speed, int bulletId) {
    launchRocket(shooterId, from, to, speed, bulletId, kOnlineBulletZ);
}

// The end of a flight that was not cut short. With the id gone, a later explosion message for it
// counts no kill but still removes the victim.
void MapCreate::bulletBack(engine::Node* bullet) {
    if (!bullet) return;
    _bulletId.erase(std::remove(_bulletId.begin(), _bulletId.end(), bullet->getTag()), _bulletId.end());
    bullet->removeFromParentAndCleanup(true);
}

void MapCreate::bulletExplode(Snake::BulletBoomPoint* boom) {
    if (!boom) return;
    const int own = SnakeManager::getInstance()->getUserId();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    const int bulletId = boom->bulletid();
    if (std::find(_bulletId.begin(), _bulletId.end(), bulletId) != _bulletId.end()) {
        engine::Node* rocket = getChildByTag(bulletId);
        // The shooter's id stored at launch tells whether the kill is the player's, so it is read
        // before the rocket is removed.
        if (rocket && foodLayer::foodValue(rocket) == own) {
            ++_killNum;
            audio->playEffect(kKillSound);
        }
        _bulletId.erase(std::remove(_bulletId.begin(), _bulletId.end(), bulletId), _bulletId.end());
        if (rocket) rocket->removeFromParentAndCleanup(true);
    }
    const int victim = boom->userid();
    if (victim == own) {
        if (GMSnake* snake = findSnake(own)) _ownMess = snake->_getMess();
        audio->playEffect(kKilledSound);
        scheduleDieWait();
    }
    removeSnake(victim);
    checkSportWinner();
}

// Stops the frame updates first, so that the result no longer changes. A sport match hands over
// the HUD's list, the other rooms the saved mass, kills and reference mass.
void MapCreate::snakeDieWait(float) {
    unscheduleUpdate();
    GameOverLayer* panel = nullptr;
    if (_roomType == kSportRoom && _playRank) {
        panel = GameOverLayer::create(kSportRoom, _playRank->getSportRank());
    } else {
        panel = GameOverLayer::create(_roomType, _ownMess, _killNum, _bestMess);
    }
    // Added to the play scene and not to this layer, which moves with the camera.
    if (panel && _playScene) _playScene->addChild(panel, kOnlineGameOverZ);
    if (hasCountdown(_roomType) && _playRank) _playRank->CountDownHide();
}
