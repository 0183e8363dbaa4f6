/*
 * Builds and runs a single-player match: singleMapInit lays out the field, the player's snake, the
 * robots, the food and the gears, then schedules a per-frame update and a slower robot tick. Both
 * work on one snake list, which the rank refresh reorders and deaths shorten, so snakes are found
 * by user id and an index is good only until the list next changes. A death passes from snakeCrash
 * or a rocket hit through snakeDie to snakeRemove, which turns the body into food and keeps the
 * parts for reuse. Snakes, rockets and gears are children looked up by tag, so their tags must not
 * collide.
 */
#include "game/SingleMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "SinglePlayScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/RefValue.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "game/ControlBt.h"
#include "game/FieldWall.h"
#include "game/GMSnake.h"
#include "game/GameOverLayer.h"
#include "game/PlayRank.h"
#include "game/RobotSnake.h"
#include "game/SingleFood.h"
#include "game/SingleSnake.h"
#include "game/SnakeCatalogue.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"

using engine::Vec2;

namespace {

using game::unitRandom;
// With a unit draw, spawn coordinates run from 500 to 2700, which keeps new snakes further from
// the field's origin edges than gears, whose centres run from 200 to 3000.
constexpr float kSpawnMin = 500.f;
constexpr float kSpawnSpan = 2200.f;
constexpr float kGearMin = 200.f;
constexpr float kGearSpan = 2800.f;
// The initial items take ids 0 to 999, just below the 1000 at which SingleFood starts its own
// counter; a larger number here would make the two ranges overlap.
constexpr int kInitialFood = 1000;
constexpr int kRobotSkins = 21;
// Robot effects are 500 to 507, base plus a draw of 0 to 7. The player's chosen effect is applied
// only from 500 up.
constexpr int kRobotEffectBase = 500;
constexpr int kRobotEffects = 8;
constexpr int kPlayerEffectMin = 500;
// A robot's first point is due as soon as a snake at normal speed reaches it.
constexpr int64_t kRobotNextTimeMs = game::nextPointMs(game::kNormalSpeed);
constexpr int kBoostFoodValue = 2;
constexpr int kRemainsValue = 3;
constexpr float kRemainsScatter = 20.f;
constexpr int kGridOverflow = 800;
// A crowded cell is folded back to a small count: (sum mod 1000) + 8.
constexpr int kGridWrap = 1000;
constexpr int kGridWrapBase = 8;
constexpr int kRobotNameTable = 1;
constexpr float kGearTurnSeconds = 5.f;
constexpr float kDieWaitSeconds = 1.0f;
constexpr int kTimedMatchMs = 300000;  // five minutes
const char* const kBackground = "map_01.png";
const char* const kGearImage = "game/gear.png";
constexpr float kRobotTickSeconds = 0.15f;
constexpr float kEatenFoodFlight = 0.1f;

}  // namespace

// The random seed comes before the draw of the first robot name. A failed parseJson does not fail
// the map: the skin table stays empty and foodOfSkin then answers with a default foodType.
bool SingleMap::init() {
    if (!MapCreate::init()) return false;
    srand48(static_cast<long>(engine::Clock::timeOfDay().microseconds));
    _nextRobotId = kFirstRobotId;
    _nextRobotName = static_cast<int>(lrand48() % kRobotNames) + 1;
    parseJson();
    // The grid gets its full square size once; setFoodDistribution later only clears and refills
    // the cells, so it relies on these dimensions.
    _foodGrid.assign(kGridCells, std::vector<int>(kGridCells, 0));
    return true;
}

SingleMap::~SingleMap() = default;

bool SingleMap::parseJson() {
    const SnakeCatalogue& catalogue = SnakeCatalogue::shared();
    if (!catalogue.skinsListed()) return false;
    // Keyed by position in the array, which the catalogue keeps equal to the skin id.
    const std::vector<SnakeCatalogue::Skin>& skins = catalogue.skins();
    for (size_t position = 0; position < skins.size(); ++position) {
        const SnakeCatalogue::Skin& skin = skins[position];
        // Skins without food are left out rather than stored with a made-up range, so the lookup
        // in foodOfSkin misses for them. Since emplace does not overwrite, a second parse would
        // leave existing entries as they are.
        if (skin.hasFood) _skinFood.emplace(static_cast<int>(position), foodType{skin.firstFood, skin.lastFood});
    }
    return true;
}

// The two draws stand in separate statements so that x is always drawn before y; as arguments of
// one call their order would be unspecified.
Vec2 SingleMap::randomSpawnPoint() const {
    float x = static_cast<float>(unitRandom() * kSpawnSpan + kSpawnMin);
    float y = static_cast<float>(unitRandom() * kSpawnSpan + kSpawnMin);
    return Vec2(x, y);
}

// The order of the steps matters: the player must be in the list before reserveSegments reads its
// picture names, and the food layer must exist before reserveForSnakes prepares its flight copies.
// Both scene and hud may be null; the match is then built without controls or display.
bool SingleMap::singleMapInit(int roomType, SinglePlayScene* scene, PlayRank* hud, int soundFlag) {
    // Filled before the first newSnake, since each robot made anew sizes its name label from this
    // list, and prepareRows reads it too.
    _robotNames = robotNames();
    _singlePlay = scene;
    _playScene = scene;
    _hud = hud;
    _playRank = hud;
    // Starting at a full period makes the very first update sort the snakes and refresh the board
    // instead of waiting a second.
    _rankTime = 1.0f;
    _rankPeriod = 1.0f;
    _kills = 0;
    _singleSoundFlag = soundFlag;
    _soundFlag = soundFlag;

    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        // The texture rectangle set below is as large as the field, so a smaller picture covers it
        // only because wrapping is set to repeat in both directions.
        engine::Texture2D::TexParams params;
        params.linear = true;
        params.repeatS = true;
        params.repeatT = true;
        background->getTexture()->setTexParameters(params);
        background->setTextureRect(engine::Rect(0, 0, kFieldSize, kFieldSize));
        background->setPosition(Vec2(kFieldSize / 2, kFieldSize / 2));
        addChild(background, game::kBackgroundZ);
    }
    if (FieldWall* wall = FieldWall::create(kFieldSize)) addChild(wall, FieldWall::kZOrder);

    SnakeManager* manager = SnakeManager::getInstance();
    // Without a scene or a control the snake starts with heading 0, which is along +x, at normal
    // speed.
    ControlBt* control = scene ? scene->getControlBt() : nullptr;
    float angle = control ? control->getradian() : 0.f;
    bool boost = control ? control->getSpeed() : false;

    Vec2 spawn = randomSpawnPoint();
    SingleSnake* player = SingleSnake::create();
    addChild(player, kSnakeZ, manager->getUserId());
    layerMove(spawn);
    // The first point lies one step from the spawn along the heading. The time at which it is due,
    // passed to _initSnake below, follows from the starting speed, so a player already holding
    // boost gets the time for boost speed.
    Vec2 next = spawn + Vec2(std::cos(angle), std::sin(angle)) * static_cast<float>(game::kNextPointDistance);
    int speed = boost ? SingleSnake::kBoostSpeed : SingleSnake::kNormalSpeed;
    player->_initSnake(manager->getNickName(), manager->getUserId(), manager->getSkinID(), spawnBody(spawn), next,
                       manager->getCurrentTime() + game::nextPointMs(speed), kStartMass, kStartInvincibleMs,
                       _mapPos);
    if (manager->getEffect() >= kPlayerEffectMin) player->setEffect(manager->getEffect(), this);
    player->setTarget(this);
    // The player's snake may live long and grow very long; a robot that dies leaves its room to the next.
    player->reserveLength(kLongestSnakeNodes);
    player->setRadian(angle);
    // The list takes its own reference here, which is what keeps a snake alive after it has been
    // removed from the map's children.
    _singleSnake.insert(_singleSnake.begin(), player);

    // The player counts towards the population, so one robot fewer is made.
    for (int i = 0; i < kPopulation - 1; ++i) newSnake();
    reserveSegments();
    if (_hud) {
        _hud->setLength(player->_getMess());
        // The board is first shown after the first frame's refresh, which rewrites every row; written now
        // too, it holds these names and masses already, and that refresh renders only the rows that changed.
        _hud->setSingleRank(_singleSnake);
    }

    std::vector<food> records;
    records.reserve(kInitialFood);
    for (int i = 0; i < kInitialFood; ++i) {
        food record;
        record.id = i;
        record.position = SingleFood::randomFieldPoint();
        record.value = 1;
        record.kind = static_cast<int>(lrand48() % game::kPlainFoodKinds);
        records.push_back(record);
    }
    _singleFood = SingleFood::create();
    _foodLayer = _singleFood;
    _singleFood->initSingleFood(records, this);
    addChild(_singleFood, game::kFoodLayerZ);

    _singleRoomType = roomType;
    _roomType = roomType;
    engine::log("pGearSize =%d\n", _gearNum);
    for (int i = 0; i < _gearNum; ++i) {
        engine::Sprite* gear = engine::Sprite::create(kGearImage);
        if (!gear) continue;
        float x = static_cast<float>(unitRandom() * kGearSpan + kGearMin);
        float y = static_cast<float>(unitRandom() * kGearSpan + kGearMin);
        gear->setPosition(Vec2(x, y));
        // The draw gives 3 to 10, so the scale runs from 0.3 to 1.0. It also sets how deadly the
        // gear is, because snakeCrash takes the radius from the scaled bounding box.
        gear->setScale(static_cast<float>(lrand48() % 8 + 3) / 10.f);
        // Consecutive tags let snakeCrash walk the gears by number. A gear whose sprite could not
        // be made leaves a gap in the tags, which the null test there allows for.
        addChild(gear, game::kGearZ, kGearTagBase + i);
        gear->runAction(engine::RepeatForever::create(engine::RotateBy::create(kGearTurnSeconds, 360.f)));
    }

    if (roomType == game::kSingleTimedRoom && _hud) _hud->CountDown(kTimedMatchMs);

    // Comes last among the building steps because it counts the children already present and adds
    // the room needed for those still to come.
    reserveForSnakes(kPopulation);
    if (_hud) _hud->prepareRows(_robotNames);
    scheduleUpdate();
    schedule(&SingleMap::robotUpdate, kRobotTickSeconds);
    return true;
}

// Puts one robot into the world, reborn or new. Its id serves as child tag and user id alike and
// is taken from a counter that runs downwards; rockets draw from the same counter, so a robot and
// a rocket do not share a tag.
void SingleMap::newSnake() {
    double a = unitRandom() * game::kTwoPi;
    Vec2 spawn = randomSpawnPoint();

    // A robot that has died is born again, else a new one is made (each draws the same random numbers).
    engine::RefPtr<SingleSnake> spare = takeSpareRobot();
    // The cast needs no check, since keepSpareRobot admits only RobotSnake objects to the list
    // that spares come from.
    RobotSnake* robot = spare ? static_cast<RobotSnake*>(spare.get()) : RobotSnake::create();
    addChild(robot, kSnakeZ, _nextRobotId);
    robot->setTarget(this);  // before its body is built, so that it takes dead snakes' segments

    // Names are numbered from 1, so the counter wraps to 1 after kRobotNames. init picks a random
    // starting number, and from there the names go round in order.
    if (_nextRobotName > kRobotNames) _nextRobotName = 1;
    std::string name = CommStr::getCommStr()->getStr(_nextRobotName, kRobotNameTable);
    ++_nextRobotName;

    int skin = static_cast<int>(lrand48() % kRobotSkins);
    Vec2 next = spawn + Vec2(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))) *
                            static_cast<float>(game::kNextPointDistance);
    robot->_initSnake(name, _nextRobotId, skin, spawnBody(spawn), next,
                      SnakeManager::getInstance()->getCurrentTime() + kRobotNextTimeMs, kStartMass,
                      kStartInvincibleMs, _mapPos);
    // A robot made anew has room in its name label for every name its rebirths may give it, glyphs drawn.
    if (!spare)
        if (engine::Label* label = robot->getNameLabel())
            for (const std::string& robotName : _robotNames) label->reserveFor(robotName);
    // About half the robots get an effect. The second draw is made only for those, so the number
    // of random values used differs from robot to robot.
    if (lrand48() % 2 == 0) robot->setEffect(kRobotEffectBase + static_cast<int>(lrand48() % kRobotEffects), this);
    robot->setTarget(this);
    robot->setRadian(static_cast<float>(a));
    --_nextRobotId;
    _singleSnake.push_back(robot);
}

// A linear search, returning -1 when the snake is not in the list. The result must be used before
// the next sort, insertion or erasure, any of which may shift it.
int SingleMap::indexOf(int userId) const {
    for (size_t i = 0; i < _singleSnake.size(); ++i)
        if (_singleSnake[i]->getUserId() == userId) return static_cast<int>(i);
    return -1;
}

bool SingleMap::isPlayer(const SingleSnake* snake) const {
    return snake->getUserId() == SnakeManager::getInstance()->getUserId();
}

// Null once the player has died or run out of time, so each caller must be ready to go on without
// a player.
SingleSnake* SingleMap::getPlayerSnake() const {
    int index = indexOf(SnakeManager::getInstance()->getUserId());
    return index < 0 ? nullptr : _singleSnake[static_cast<size_t>(index)].get();
}

void SingleMap::update(float dt) {
    // At most one snake is added per frame, so after three deaths in one frame the population is
    // full again three frames later. The place of a dead player is filled by a robot as well.
    if (static_cast<int>(_singleSnake.size()) < kPopulation) newSnake();

    if (SingleSnake* player = getPlayerSnake()) {
        if (!player->getBody().empty()) layerMove(player->getBody()[0]->getPosition());
        if (ControlBt* control = _singlePlay ? _singlePlay->getControlBt() : nullptr) {
            player->setSnakeDir(control->getradian());
            player->setSpeed(control->getSpeed());
        }
        if (_hud) _hud->setLength(player->_getMess());
    }
    // Runs out into snakeTimeOut, which leaves the player's snake out of the list from then on.
    if (_singleRoomType == game::kSingleTimedRoom && _hud) _hud->CountDown(0);

    _rankTime += dt;
    if (_rankTime >= _rankPeriod) {
        // Heaviest first. The comparison must stay strict, since std::sort requires that equal
        // masses compare as neither before the other. The rocket test below sees this new order.
        std::sort(_singleSnake.begin(), _singleSnake.end(),
                  [](const engine::RefPtr<SingleSnake>& a, const engine::RefPtr<SingleSnake>& b) {
                      return a->_getMess() > b->_getMess();
                  });
        if (_hud) _hud->setSingleRank(_singleSnake);
        _rankTime = 0.f;
    }

    // Rocket hits: the first snake in list order that is not the shooter and not invincible from creation;
    // one hit per frame.
    // A copy, since an explosion takes its bullet out of the list; kept, so that the copy allocates nothing.
    _bulletsInFlight.assign(_bulletId.begin(), _bulletId.end());
    // A hit ends the whole method, because snakeDie erases from the list that the inner loop is
    // indexing. A second rocket in range of a snake therefore takes effect in a later frame.
    for (int bulletId : _bulletsInFlight) {
        engine::Node* bullet = getChildByTag(bulletId);
        if (!bullet) continue;
        // A rocket carries its shooter's user id in the slot where food carries its value, which
        // is how its own shooter is spared.
        int shooter = foodLayer::foodValue(bullet);
        for (size_t i = 0; i < _singleSnake.size(); ++i) {
            SingleSnake* snake = _singleSnake[i].get();
            if (snake->getUserId() == shooter || snake->getUnBeat() || snake->getBody().empty()) continue;
            if (snake->getBody()[0]->getPosition().distance(bullet->getPosition()) > kBulletHitDistance) continue;
            bulletExplode(bulletId, bullet->getPosition());
            // A shield absorbs exactly one rocket: it is switched off together with its particle
            // effect, and the snake lives on.
            if (snake->getShield()) {
                snake->setShield(false);
                snake->deleteEmitter(game::kPropShield);
            } else {
                snakeDie(static_cast<int>(i));
            }
            return;
        }
    }
}

// Applies a power-up for the given user; an id no longer in the list is ignored. The counts are
// tested before the snake's own useProper, which is called last, so the tests here see them as
// they were on entry.
void SingleMap::useProper(int userId, int propertyType) {
    int index = indexOf(userId);
    if (index < 0) return;
    SingleSnake* snake = _singleSnake[static_cast<size_t>(index)].get();
    bool held = (propertyType == game::kPropBullet && snake->getBulletNum() > 0) ||
                (propertyType == game::kPropMagnet && snake->getMagnetNum() > 0) ||
                (propertyType == game::kPropShield && snake->getShieldNum() > 0);
    if (held) _matchStats.properUsed();
    if (propertyType == game::kPropBullet && snake->getBulletNum() > 0 && !snake->getBody().empty()) {
        _matchStats.bulletFired();
        Vec2 from = snake->getBody()[0]->getPosition();
        float h = snake->getRadian();
        // The target is the head plus a unit vector along the heading, scaled by the range: with
        // heading 0 the rocket flies along +x for kBulletRange.
        bulletAttack(userId, from, from + Vec2(std::cos(h), std::sin(h)) * kBulletRange, kBulletSpeed,
                     _nextRobotId);
        --_nextRobotId;
    } else if (propertyType == game::kPropMagnet && snake->getMagnetNum() > 0) {
        snake->addEmitter(game::kPropMagnet);
        snake->setEatDistanse(true);
    } else if (propertyType == game::kPropShield && snake->getShieldNum() > 0) {
        snake->addEmitter(game::kPropShield);
        snake->setShield(true);
    }
    snake->useProper(propertyType);
}

void SingleMap::bulletAttack(int shooterId, const Vec2& from, const Vec2& to, float speed, int bulletId) {
    launchRocket(shooterId, from, to, speed, bulletId, game::kBulletZ);
}

void SingleMap::bulletExplode(int bulletId, const Vec2&) {
    engine::Node* bullet = getChildByTag(bulletId);
    // The id is dropped before the null test, so that an id whose node has already gone does not
    // stay in the list.
    _bulletId.erase(std::remove(_bulletId.begin(), _bulletId.end(), bulletId), _bulletId.end());
    if (!bullet) return;
    if (foodLayer::foodValue(bullet) == SnakeManager::getInstance()->getUserId()) ++_kills;
    bullet->removeFromParentAndCleanup(true);
}

void SingleMap::creditKill() {
    if (_singleSoundFlag == 0) engine::AudioEngine::getInstance()->playEffect(kKillSound);
    ++_kills;
}

// Returns 1 only if the snake asked about has died, and 0 otherwise, also when it is unknown or
// has no body. A result of 0 does not mean that nothing changed: the other snake may have died and
// left the list.
int SingleMap::snakeCrash(int userId) {
    int index = indexOf(userId);
    if (index < 0) return 0;
    SingleSnake* self = _singleSnake[static_cast<size_t>(index)].get();
    if (self->getBody().empty()) return 0;
    Vec2 head = self->getBody()[0]->getPosition();

    // The wall is tested before invincibility and shield, so neither protects against it; both do
    // protect against the gears and snakes tested after.
    if (head.x - kWallMargin <= 0 || head.x + kWallMargin >= kFieldSize || head.y - kWallMargin <= 0 ||
        head.y + kWallMargin >= kFieldSize) {
        snakeDie(index);
        return 1;
    }
    if (self->getUnBeat() || self->getShield()) return 0;

    for (int i = 0; i < _gearNum; ++i) {
        engine::Node* gear = getChildByTag(kGearTagBase + i);
        // The gear counts as a disc whose radius is half the width of its bounding box, measured
        // against the centre of the head.
        if (gear && head.distance(gear->getPosition()) <= gear->getBoundingBox().size.width / 2) {
            snakeDie(index);
            return 1;
        }
    }

    // The first contact found decides, in list order and then from head to tail. Invincible snakes
    // are passed through.
    for (size_t j = 0; j < _singleSnake.size(); ++j) {
        SingleSnake* other = _singleSnake[j].get();
        if (other == self || other->getUnBeat()) continue;
        const std::vector<engine::Sprite*>& body = other->getBody();
        for (size_t k = 0; k < body.size(); ++k) {
            const Vec2& at = body[k]->getPosition();
            // A distance is never below |dx| or |dy|: the square root of a float's rounded square is that float.
            if (std::fabs(head.x - at.x) > kContactDistance || std::fabs(head.y - at.y) > kContactDistance) continue;
            if (head.distance(at) > kContactDistance) continue;
            // Touching any node behind the head kills the snake that moved. Head to head, it dies
            // if the other is shielded or heavier: mass 40 against 50 dies, while 50 against 50
            // survives and the other dies.
            bool selfDies = k > 0 || other->getShield() || self->_getMess() < other->_getMess();
            if (selfDies) {
                if (isPlayer(other)) creditKill();
                snakeDie(index);
                return 1;
            }
            // A head-on contact between equal masses goes against the snake that was run into.
            if (isPlayer(self)) creditKill();
            // Must be followed by a return, since the erasure shifts the list and may free the
            // snake whose body is being walked.
            snakeDie(static_cast<int>(j));
            return 0;
        }
    }
    return 0;
}

// Takes a snake out of the match. It leaves its parent first, because keepSpareRobot accepts only
// a robot without one; the list's reference keeps it valid until snakeRemove erases it.
void SingleMap::snakeDie(int index) {
    if (index < 0 || static_cast<size_t>(index) >= _singleSnake.size()) return;
    SingleSnake* snake = _singleSnake[static_cast<size_t>(index)].get();
    snake->removeFromParentAndCleanup(true);
    if (isPlayer(snake)) {
        // The mass is saved now because the result panel opens a second later, when the snake is
        // no longer in the list.
        _finalMass = snake->_getMess();
        _playerOut = true;
        if (_singleRoomType == game::kSingleTimedRoom && _hud) _hud->CountDownHide();
        engine::AudioEngine::getInstance()->playEffect(kKilledSound);
        scheduleOnce(&SingleMap::snakeDieWait, kDieWaitSeconds);
    }
    _matchStats.snakeDied(!isPlayer(snake));
    snakeRemove(snake->getUserId());
}

void SingleMap::robotUpdate(float) {
    int player = SnakeManager::getInstance()->getUserId();
    // The robots are the grid's only readers: it is rebuilt for their tick, not every frame.
    setFoodDistribution();
    // A tick never kills or spawns, so the list stays as it is while the robots think.
    for (const engine::RefPtr<SingleSnake>& snake : _singleSnake)
        if (snake->getUserId() != player)
            if (auto* robot = dynamic_cast<RobotSnake*>(snake.get())) robot->RobotSnakeGo();
}

// Sends an eaten item's copy to where the head was when it was eaten; the target is not updated as
// the snake moves on. A finished flight is reused if there is one.
void SingleMap::foodMove(engine::Node* food, const Vec2& headPosition) {
    if (!food) return;
    addChild(food, game::kEatenFoodZ);
    // A flight that only this list holds has ended: the action manager lets go of an action once it is done.
    FoodFlight* idle = nullptr;
    // The search resumes after the flight used last, so the longest-running ones tend to be tried
    // first. With an empty list the loop body is skipped, and with it the division by a zero size.
    for (size_t n = 0; n < _foodFlights.size() && !idle; ++n) {
        _nextFoodFlight = (_nextFoodFlight + 1) % _foodFlights.size();
        FoodFlight& candidate = _foodFlights[_nextFoodFlight];
        if (candidate.flight->getReferenceCount() == 1) idle = &candidate;
    }
    if (!idle) idle = makeFoodFlight();
    if (!idle) return;
    idle->move->setEndPosition(headPosition);
    food->runAction(idle->flight.get());
}

// Makes one reusable flight, a move followed by a landing callback. The move is stored beside the
// sequence so that foodMove can give it a new end. The returned pointer is good only until the
// next flight is added, which may move the vector's storage.
SingleMap::FoodFlight* SingleMap::makeFoodFlight() {
    engine::MoveTo* move = engine::MoveTo::create(kEatenFoodFlight, Vec2());
    // The landed copy is the one the move last ran on, whichever copy that was.
    engine::CallFunc* land =
        move ? engine::CallFunc::create([this, move]() { foodCallBack(move->getOriginalTarget()); }) : nullptr;
    engine::Sequence* flight = land ? engine::Sequence::create(move, land) : nullptr;
    if (!flight) return nullptr;
    _foodFlights.push_back({engine::RefPtr<engine::Sequence>(flight), move});
    return &_foodFlights.back();
}

void SingleMap::foodCallBack(engine::Node* food) {
    if (food) food->removeFromParentAndCleanup(true);
}

foodType SingleMap::foodOfSkin(int skinId) const {
    auto found = _skinFood.find(skinId);
    return found == _skinFood.end() ? foodType{} : found->second;
}

// Each body node leaves two items of value 3, one of each food kind of the skin, so ten nodes
// leave 20 items worth 60. Subtracting half the scatter centres the offsets, from -10 to +10 on
// each axis.
void SingleMap::dropRemains(const SingleSnake* snake) {
    if (!_singleFood) return;
    foodType kinds = foodOfSkin(snake->getSkinId());
    for (engine::Sprite* sprite : snake->getBody()) {
        Vec2 p = sprite->getPosition();
        float u = static_cast<float>(unitRandom() * kRemainsScatter);
        float v = static_cast<float>(unitRandom() * kRemainsScatter);
        _singleFood->newFood(kinds.first, p + Vec2(u - kRemainsScatter / 2, v - kRemainsScatter / 2), kRemainsValue);
        float u2 = static_cast<float>(unitRandom() * kRemainsScatter);
        float v2 = static_cast<float>(unitRandom() * kRemainsScatter);
        _singleFood->newFood(kinds.second, p + Vec2(u2 - kRemainsScatter / 2, v2 - kRemainsScatter / 2), kRemainsValue);
    }
}

void SingleMap::snakeRemove(int userId) {
    int index = indexOf(userId);
    if (index < 0) return;
    SingleSnake* snake = _singleSnake[static_cast<size_t>(index)].get();
    // Must come before keepSpareRobot, whose releaseParts gives up the body that the remains are
    // laid along.
    dropRemains(snake);
    // A robot kept for the next spawn gives its plain segments to the map itself.
    if (!keepSpareRobot(snake)) keepSegments(snake);
    _singleSnake.erase(_singleSnake.begin() + index);
}

// Every refusal comes before releaseParts, so that on false the body is still whole and the caller
// can save its segments.
bool SingleMap::keepSpareRobot(SingleSnake* snake) {
    // Only a robot that has left the world; the player's snake is never used again.
    if (isPlayer(snake) || snake->getParent() || !dynamic_cast<RobotSnake*>(snake)) return false;
    if (_spareRobots.capacity() == 0) _spareRobots.reserve(kSpareRobotLimit);
    if (_spareRobots.size() >= kSpareRobotLimit) return false;
    // Its trail leaves the world now, and its segments are free for the snakes that grow meanwhile.
    snake->releaseParts();
    _spareRobots.emplace_back(snake);
    return true;
}

engine::RefPtr<SingleSnake> SingleMap::takeSpareRobot() {
    // One that died in this frame may still be held by its own update; the next spawn finds it free.
    for (size_t n = _spareRobots.size(); n-- > 0;) {
        if (_spareRobots[n]->getReferenceCount() != 1) continue;
        // This copy holds the robot while its list entry is erased; without it the last reference
        // would go with the entry.
        engine::RefPtr<SingleSnake> robot = _spareRobots[n];
        _spareRobots.erase(_spareRobots.begin() + static_cast<long>(n));
        robot->resetToNew();
        return robot;
    }
    return {};
}

// All starting nodes lie on the spawn point. The reference is to a buffer shared by all spawns, so
// its contents hold only until the next call.
const std::vector<Vec2>& SingleMap::spawnBody(const Vec2& spawn) {
    _spawnBody.assign(kStartMass, spawn);
    return _spawnBody;
}

void SingleMap::keepSegments(const SingleSnake* snake) {
    const std::vector<engine::Sprite*>& body = snake->getBody();
    // Leaves out the first and last nodes: a body of five gives nodes 1, 2 and 3. Writing k + 1 <
    // size avoids size - 1, which would wrap to a huge number for an empty body.
    for (size_t k = 1; k + 1 < body.size(); ++k) keepSpareSegment(body[k]);
}

void SingleMap::keepSpareSegment(engine::Sprite* segment) {
    if (_spareSegments.capacity() == 0) _spareSegments.reserve(kSpareSegmentLimit);
    // Segments beyond the limit, null ones and those with children are not kept; a child would
    // otherwise turn up on the next snake to use the segment.
    if (_spareSegments.size() >= kSpareSegmentLimit || !segment || segment->getChildrenCount() != 0) return;
    _spareSegments.emplace_back(segment);
}

void SingleMap::reserveSegments() {
    SingleSnake* player = getPlayerSnake();
    if (!player || player->getBodyFrames().empty()) return;
    // Ends only if keepSpareSegment accepts the new sprites, so kPreparedSegments must not exceed
    // kSpareSegmentLimit.
    while (_spareSegments.size() < kPreparedSegments) {
        engine::Sprite* segment = engine::Sprite::createWithSpriteFrameName(player->getBodyFrames()[0]);
        if (!segment) return;
        keepSpareSegment(segment);
    }
}

engine::Sprite* SingleMap::takeSpareSegment() {
    // The latest kept may still belong to a snake that has died this frame; it lets go of them when it goes.
    for (size_t n = _spareSegments.size(); n-- > 0;) {
        engine::Sprite* segment = _spareSegments[n].get();
        if (segment->getReferenceCount() != 1 || segment->getParent()) continue;
        // The extra reference keeps the segment alive when its slot is overwritten, and
        // autorelease hands it back later, so the caller must take its own reference before the
        // pool is drained.
        segment->retain();
        segment->autorelease();
        // Filling the gap with the last entry avoids shifting the rest; the order of the spares
        // does not matter.
        _spareSegments[n] = _spareSegments.back();
        _spareSegments.pop_back();
        return segment;
    }
    return nullptr;
}

std::vector<std::string> SingleMap::robotNames() {
    std::vector<std::string> names;
    names.reserve(kRobotNames);
    for (int n = 1; n <= kRobotNames; ++n) names.push_back(CommStr::getCommStr()->getStr(n, kRobotNameTable));
    return names;
}

void SingleMap::reserveForSnakes(size_t snakes) {
    // Room only ever grows: a call for no more snakes than before does nothing.
    if (snakes <= _reservedSnakes) return;
    _reservedSnakes = snakes;
    engine::ParticleSystem::prepare(GMSnake::kShieldEffectFile, 2 * snakes);
    engine::ParticleSystem::prepare(GMSnake::kMagnetEffectFile, snakes);
    const SnakeCatalogue& catalogue = SnakeCatalogue::shared();
    if (catalogue.effectsLoaded())
        for (const auto& effect : catalogue.effects()) engine::ParticleSystem::prepare(effect.second, snakes);
    prepareRockets(kPreparedRockets);
    _bulletsInFlight.reserve(kPreparedRockets);

    const size_t flights = snakes * kFlightsPerSnake;
    _foodFlights.reserve(flights);
    // The list holds as many flights as the food layer is asked to hold copies. A flight that
    // cannot be made ends the loop, which would otherwise not finish.
    while (_foodFlights.size() < flights)
        if (!makeFoodFlight()) break;
    if (_singleFood) _singleFood->prepareFlights(flights);
    // Flying food and rockets are the map's children while they fly, beside the snakes.
    reserveChildren(getChildrenCount() + snakes + flights + kPreparedRockets);

    engine::Director* director = engine::Director::getInstance();
    director->getScheduler()->reserve(snakes * kUpdatesPerSnake + kMatchUpdates, kLongestSnakeNodes);
    director->getActionManager()->reserve(flights + kPreparedRockets + kMatchActionTargets);
    engine::Node::reserveChildWalks(kLongestSnakeNodes);
}

void SingleMap::snakeDieWait(float) {
    unscheduleUpdate();
    GameOverLayer* panel = GameOverLayer::create(_singleRoomType, _finalMass, _kills, GameOverLayer::kSingleBestMass);
    if (panel && _singlePlay) _singlePlay->addChild(panel, game::kGameOverZ);
}

// Ends the player's match when time runs out, unless the player has already died. It does not go
// through snakeDie, so no killed sound is played and no death is counted, but the body still
// becomes food.
void SingleMap::snakeTimeOut() {
    if (_playerOut) return;
    int index = indexOf(SnakeManager::getInstance()->getUserId());
    if (index < 0) return;
    // Held here until the end: erasing it from the list drops the map's reference.
    engine::RefPtr<SingleSnake> player = _singleSnake[static_cast<size_t>(index)];
    if (_hud) _hud->CountDownHide();
    _finalMass = player->_getMess();
    _playerOut = true;
    scheduleOnce(&SingleMap::snakeDieWait, kDieWaitSeconds);
    dropRemains(player.get());
    player->removeFromParentAndCleanup(true);
    _singleSnake.erase(_singleSnake.begin() + index);
}

// Loads the pictures into the texture cache ahead of the match, so that the sprites made from them
// later need not wait for a file.
void SingleMap::preloadPictures() {
    for (const char* picture : {kBackground, kGearImage, kRocketImage, FieldWall::kImage})
        engine::TextureCache::getInstance().addImage(picture);
}

void SingleMap::foodSpeedUp(const Vec2& point, int skinId) {
    if (_singleFood) _singleFood->newFood(foodOfSkin(skinId).first, point, kBoostFoodValue);
}

// Sums the food values per cell for the robots, with rows from y and columns from x, so readers
// must index by row first. Without a food layer the grid is left all zero.
void SingleMap::setFoodDistribution() {
    for (auto& row : _foodGrid) std::fill(row.begin(), row.end(), 0);
    if (!_singleFood) return;
    for (engine::Node* item : _singleFood->getChildren()) {
        int row = static_cast<int>(std::trunc(item->getPositionY())) / kGridCellSize;
        int column = static_cast<int>(std::trunc(item->getPositionX())) / kGridCellSize;
        // Remains scattered past the field's edge have no cell.
        if (row < 0 || row >= kGridCells || column < 0 || column >= kGridCells) continue;
        _foodGrid[static_cast<size_t>(row)][static_cast<size_t>(column)] += foodLayer::foodValue(item);
    }
    // Sums up to 800 stay as they are; above that, 1000 becomes 8 and 1234 becomes 242, while 801
    // becomes 809.
    for (auto& row : _foodGrid)
        for (int& cell : row)
            if (cell > kGridOverflow) cell = cell % kGridWrap + kGridWrapBase;
}
