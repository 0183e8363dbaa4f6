#include "SingleMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <rapidjson/document.h>

#include "CommStr.h"
#include "ControlBt.h"
#include "GameOverLayer.h"
#include "PlayRank.h"
#include "RobotSnake.h"
#include "SinglePlayScene.h"
#include "SingleFood.h"
#include "SingleSnake.h"
#include "SnakeManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/RefValue.h"
#include "engine/render/ParticleSystem.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Actions.h"

using engine::Vec2;

namespace {

constexpr double kRandRange = 2147483648.0;  // lrand48() draws from [0, 2^31)
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
constexpr float kSpawnMin = 500.f;
constexpr float kSpawnSpan = 2200.f;
constexpr float kFoodMin = 100.f;
constexpr float kFoodSpan = 3000.f;
constexpr float kGearMin = 200.f;
constexpr float kGearSpan = 2800.f;
constexpr int kInitialFood = 1000;
constexpr int kPlainFoodKinds = 12;
constexpr int kRobotSkins = 21;
constexpr int kRobotEffectBase = 500;
constexpr int kRobotEffects = 8;
constexpr int kPlayerEffectMin = 500;
constexpr float kNextPointDistance = 23.f;
constexpr int64_t kRobotNextTimeMs = 92;
constexpr int kBoostFoodValue = 2;
constexpr int kRemainsValue = 3;
constexpr float kRemainsScatter = 20.f;
constexpr int kGridOverflow = 800;
constexpr int kRobotNameTable = 1;
constexpr int kBackgroundZ = 5;
constexpr int kFoodLayerZ = 10;
constexpr int kGearZ = 15;
constexpr float kGearTurnSeconds = 5.f;
constexpr float kDieWaitSeconds = 1.0f;
constexpr int kTimedRoom = 4;
constexpr int kTimedMatchMs = 300000;  // five minutes
constexpr int kGameOverZ = 1000;
const char* const kBackground = "map_01.png";
const char* const kGearImage = "game/gear.png";
const char* const kKillSound = "music/killing.ogg";
const char* const kKilledSound = "music/bekilled.ogg";
constexpr int kBulletZ = 20;
constexpr int kBulletType = 1;
constexpr int kMagnetType = 2;
constexpr int kShieldType = 4;
constexpr float kRobotTickSeconds = 0.15f;
constexpr int kEatenFoodZ = 10;
constexpr float kEatenFoodFlight = 0.1f;

double unitRandom() { return lrand48() / kRandRange; }

std::vector<Vec2> startBody(const Vec2& spawn) { return std::vector<Vec2>(SingleMap::kStartMass, spawn); }

}  // namespace

bool SingleMap::init() {
    if (!MapCreate::init()) return false;
    srand48(static_cast<long>(engine::Clock::timeOfDay().microseconds));
    _nextRobotId = kFirstRobotId;
    _nextRobotName = static_cast<int>(lrand48() % kRobotNames) + 1;
    parseJson();
    _foodGrid.assign(kGridCells, std::vector<int>(kGridCells, 0));
    return true;
}

SingleMap::~SingleMap() {
    for (SingleSnake* snake : _singleSnake) snake->release();
    _singleSnake.clear();
}

bool SingleMap::parseJson() {
    std::string text = engine::FileUtils::getInstance()->getStringFromFile(GMSnake::kSkinCatalogue);
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    if (!doc.HasMember("skins") || !doc["skins"].IsArray()) return false;
    int position = 0;
    for (const auto& skin : doc["skins"].GetArray()) {
        // Keyed by position in the array, which the catalogue keeps equal to the skin id.
        if (skin.IsObject() && skin.HasMember("food") && skin["food"].IsArray() && !skin["food"].Empty()) {
            const auto& kinds = skin["food"];
            foodType entry;
            entry.first = kinds[0].IsInt() ? kinds[0].GetInt() : 0;
            entry.second = kinds[kinds.Size() - 1].IsInt() ? kinds[kinds.Size() - 1].GetInt() : 0;
            _skinFood.emplace(position, entry);
        }
        ++position;
    }
    return true;
}

Vec2 SingleMap::randomSpawnPoint() const {
    float x = static_cast<float>(unitRandom() * kSpawnSpan + kSpawnMin);
    float y = static_cast<float>(unitRandom() * kSpawnSpan + kSpawnMin);
    return Vec2(x, y);
}

bool SingleMap::singleMapInit(int roomType, SinglePlayScene* scene, PlayRank* hud, int soundFlag) {
    _singlePlay = scene;
    _playScene = scene;
    _hud = hud;
    _playRank = hud;
    _rankTime = 1.0f;
    _rankPeriod = 1.0f;
    _kills = 0;
    _singleSoundFlag = soundFlag;
    _soundFlag = soundFlag;

    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        engine::Texture2D::TexParams params;
        params.linear = true;
        params.repeatS = true;
        params.repeatT = true;
        background->getTexture()->setTexParameters(params);
        background->setTextureRect(engine::Rect(0, 0, kFieldSize, kFieldSize));
        background->setPosition(Vec2(kFieldSize / 2, kFieldSize / 2));
        addChild(background, kBackgroundZ);
    }

    SnakeManager* manager = SnakeManager::getInstance();
    ControlBt* control = scene ? scene->getControlBt() : nullptr;
    float angle = control ? control->getradian() : 0.f;
    bool boost = control ? control->getSpeed() : false;

    Vec2 spawn = randomSpawnPoint();
    auto* player = new SingleSnake();
    addChild(player, kSnakeZ, manager->getUserId());
    layerMove(spawn);
    Vec2 next = spawn + Vec2(std::cos(angle), std::sin(angle)) * kNextPointDistance;
    int speed = boost ? SingleSnake::kBoostSpeed : SingleSnake::kNormalSpeed;
    player->_initSnake(manager->getNickName(), manager->getUserId(), manager->getSkinID(), startBody(spawn), next,
                       manager->getCurrentTime() + 23000 / speed, kStartMass, kStartInvincibleMs, _mapPos);
    if (manager->getEffect() >= kPlayerEffectMin) player->setEffect(manager->getEffect(), this);
    player->setTarget(this);
    player->setRadian(angle);
    _singleSnake.insert(_singleSnake.begin(), player);  // keeps the reference of `new`

    for (int i = 0; i < kPopulation - 1; ++i) newSnake();
    if (_hud) _hud->setLength(player->_getMess());

    std::vector<food> records;
    records.reserve(kInitialFood);
    for (int i = 0; i < kInitialFood; ++i) {
        food record;
        record.id = i;
        float x = static_cast<float>(unitRandom() * kFoodSpan + kFoodMin);
        float y = static_cast<float>(unitRandom() * kFoodSpan + kFoodMin);
        record.position = Vec2(x, y);
        record.value = 1;
        record.kind = static_cast<int>(lrand48() % kPlainFoodKinds);
        records.push_back(record);
    }
    _singleFood = SingleFood::create();
    _foodLayer = _singleFood;
    _singleFood->initSingleFood(records, this);
    addChild(_singleFood, kFoodLayerZ);

    _singleRoomType = roomType;
    _roomType = roomType;
    engine::log("pGearSize =%d\n", _gearNum);
    for (int i = 0; i < _gearNum; ++i) {
        engine::Sprite* gear = engine::Sprite::create(kGearImage);
        if (!gear) continue;
        float x = static_cast<float>(unitRandom() * kGearSpan + kGearMin);
        float y = static_cast<float>(unitRandom() * kGearSpan + kGearMin);
        gear->setPosition(Vec2(x, y));
        gear->setScale(static_cast<float>(lrand48() % 8 + 3) / 10.f);
        addChild(gear, kGearZ, kGearTagBase + i);
        gear->runAction(engine::RepeatForever::create(engine::RotateBy::create(kGearTurnSeconds, 360.f)));
    }

    if (roomType == kTimedRoom && _hud) _hud->CountDown(kTimedMatchMs);

    scheduleUpdate();
    schedule(&SingleMap::robotUpdate, kRobotTickSeconds);
    return true;
}

void SingleMap::newSnake() {
    double a = unitRandom() * kTwoPi;
    Vec2 spawn = randomSpawnPoint();

    auto* robot = new RobotSnake();
    addChild(robot, kSnakeZ, _nextRobotId);

    if (_nextRobotName > kRobotNames) _nextRobotName = 1;
    std::string name = CommStr::getCommStr()->getStr(_nextRobotName, kRobotNameTable);
    ++_nextRobotName;

    int skin = static_cast<int>(lrand48() % kRobotSkins);
    Vec2 next = spawn + Vec2(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))) * kNextPointDistance;
    robot->_initSnake(name, _nextRobotId, skin, startBody(spawn), next,
                      SnakeManager::getInstance()->getCurrentTime() + kRobotNextTimeMs, kStartMass,
                      kStartInvincibleMs, _mapPos);
    if (lrand48() % 2 == 0) robot->setEffect(kRobotEffectBase + static_cast<int>(lrand48() % kRobotEffects), this);
    robot->setTarget(this);
    robot->setRadian(static_cast<float>(a));
    --_nextRobotId;
    _singleSnake.push_back(robot);
}

int SingleMap::indexOf(int userId) const {
    for (size_t i = 0; i < _singleSnake.size(); ++i)
        if (_singleSnake[i]->getUserId() == userId) return static_cast<int>(i);
    return -1;
}

bool SingleMap::isPlayer(const SingleSnake* snake) const {
    return snake->getUserId() == SnakeManager::getInstance()->getUserId();
}

SingleSnake* SingleMap::getPlayerSnake() const {
    int index = indexOf(SnakeManager::getInstance()->getUserId());
    return index < 0 ? nullptr : _singleSnake[static_cast<size_t>(index)];
}

void SingleMap::update(float dt) {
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
    if (_singleRoomType == kTimedRoom && _hud) _hud->CountDown(0);

    _rankTime += dt;
    if (_rankTime >= _rankPeriod) {
        std::sort(_singleSnake.begin(), _singleSnake.end(),
                  [](const SingleSnake* a, const SingleSnake* b) { return a->_getMess() > b->_getMess(); });
        if (_hud) _hud->setSingleRank(_singleSnake);
        _rankTime = 0.f;
    }

    setFoodDistribution();

    // Rocket hits: the first snake in list order that is not the shooter and not invincible from creation;
    // one hit per frame.
    for (int bulletId : std::vector<int>(_bulletId)) {
        engine::Node* bullet = getChildByTag(bulletId);
        if (!bullet) continue;
        int shooter = foodLayer::foodValue(bullet);
        for (size_t i = 0; i < _singleSnake.size(); ++i) {
            SingleSnake* snake = _singleSnake[i];
            if (snake->getUserId() == shooter || snake->getUnBeat() || snake->getBody().empty()) continue;
            if (snake->getBody()[0]->getPosition().distance(bullet->getPosition()) > kBulletHitDistance) continue;
            bulletExplode(bulletId, bullet->getPosition());
            if (snake->getShield()) {
                snake->setShield(false);
                snake->deleteEmitter(kShieldType);
            } else {
                snakeDie(static_cast<int>(i));
            }
            return;
        }
    }
}

void SingleMap::useProper(int userId, int propertyType) {
    int index = indexOf(userId);
    if (index < 0) return;
    SingleSnake* snake = _singleSnake[static_cast<size_t>(index)];
    bool held = (propertyType == kBulletType && snake->getBulletNum() > 0) ||
                (propertyType == kMagnetType && snake->getMagnetNum() > 0) ||
                (propertyType == kShieldType && snake->getShieldNum() > 0);
    if (held) _matchStats.properUsed();
    if (propertyType == kBulletType && snake->getBulletNum() > 0 && !snake->getBody().empty()) {
        _matchStats.bulletFired();
        Vec2 from = snake->getBody()[0]->getPosition();
        float h = snake->getRadian();
        bulletAttack(userId, from, from + Vec2(std::cos(h), std::sin(h)) * kBulletRange, kBulletSpeed,
                     _nextRobotId);
        --_nextRobotId;
    } else if (propertyType == kMagnetType && snake->getMagnetNum() > 0) {
        snake->addEmitter(kMagnetType);
        snake->setEatDistanse(true);
    } else if (propertyType == kShieldType && snake->getShieldNum() > 0) {
        snake->addEmitter(kShieldType);
        snake->setShield(true);
    }
    snake->useProper(propertyType);
}

void SingleMap::bulletAttack(int shooterId, const Vec2& from, const Vec2& to, float speed, int bulletId) {
    launchRocket(shooterId, from, to, speed, bulletId, kBulletZ);
}

void SingleMap::bulletExplode(int bulletId, const Vec2&) {
    engine::Node* bullet = getChildByTag(bulletId);
    _bulletId.erase(std::remove(_bulletId.begin(), _bulletId.end(), bulletId), _bulletId.end());
    if (!bullet) return;
    if (foodLayer::foodValue(bullet) == SnakeManager::getInstance()->getUserId()) ++_kills;
    bullet->removeFromParentAndCleanup(true);
}

void SingleMap::creditKill() {
    if (_singleSoundFlag == 0) engine::AudioEngine::getInstance()->playEffect(kKillSound);
    ++_kills;
}

int SingleMap::snakeCrash(int userId) {
    int index = indexOf(userId);
    if (index < 0) return 0;
    SingleSnake* self = _singleSnake[static_cast<size_t>(index)];
    if (self->getBody().empty()) return 0;
    Vec2 head = self->getBody()[0]->getPosition();

    if (head.x - kWallMargin <= 0 || head.x + kWallMargin >= kFieldSize || head.y - kWallMargin <= 0 ||
        head.y + kWallMargin >= kFieldSize) {
        snakeDie(index);
        return 1;
    }
    if (self->getUnBeat() || self->getShield()) return 0;

    for (int i = 0; i < _gearNum; ++i) {
        engine::Node* gear = getChildByTag(kGearTagBase + i);
        if (gear && head.distance(gear->getPosition()) <= gear->getBoundingBox().size.width / 2) {
            snakeDie(index);
            return 1;
        }
    }

    for (size_t j = 0; j < _singleSnake.size(); ++j) {
        SingleSnake* other = _singleSnake[j];
        if (other == self || other->getUnBeat()) continue;
        const std::vector<engine::Sprite*>& body = other->getBody();
        for (size_t k = 0; k < body.size(); ++k) {
            if (head.distance(body[k]->getPosition()) > kContactDistance) continue;
            bool selfDies = k > 0 || other->getShield() || self->_getMess() < other->_getMess();
            if (selfDies) {
                if (isPlayer(other)) creditKill();
                snakeDie(index);
                return 1;
            }
            // A head-on contact between equal masses goes against the snake that was run into.
            if (isPlayer(self)) creditKill();
            snakeDie(static_cast<int>(j));
            return 0;
        }
    }
    return 0;
}

void SingleMap::snakeDie(int index) {
    if (index < 0 || static_cast<size_t>(index) >= _singleSnake.size()) return;
    SingleSnake* snake = _singleSnake[static_cast<size_t>(index)];
    snake->removeFromParentAndCleanup(true);
    if (isPlayer(snake)) {
        _finalMass = snake->_getMess();
        _playerOut = true;
        if (_singleRoomType == kTimedRoom && _hud) _hud->CountDownHide();
        engine::AudioEngine::getInstance()->playEffect(kKilledSound);
        scheduleOnce(&SingleMap::snakeDieWait, kDieWaitSeconds);
    }
    _matchStats.snakeDied(!isPlayer(snake));
    snakeRemove(snake->getUserId());
}

void SingleMap::robotUpdate(float) {
    int player = SnakeManager::getInstance()->getUserId();
    // A tick never kills or spawns, so the list stays as it is while the robots think.
    for (SingleSnake* snake : _singleSnake)
        if (snake->getUserId() != player)
            if (auto* robot = dynamic_cast<RobotSnake*>(snake)) robot->RobotSnakeGo();
}

void SingleMap::foodMove(engine::Node* food, const Vec2& headPosition) {
    if (!food) return;
    addChild(food, kEatenFoodZ);
    food->runAction(engine::Sequence::create(engine::MoveTo::create(kEatenFoodFlight, headPosition),
                                             engine::CallFunc::create([this, food]() { foodCallBack(food); })));
}

void SingleMap::foodCallBack(engine::Node* food) {
    if (food) food->removeFromParentAndCleanup(true);
}

foodType SingleMap::foodOfSkin(int skinId) const {
    auto found = _skinFood.find(skinId);
    return found == _skinFood.end() ? foodType{} : found->second;
}

void SingleMap::dropRemains(const SingleSnake* snake) {
    if (!_singleFood) return;
    foodType kinds = foodOfSkin(snake->getSkinId());
    for (engine::Sprite* sprite : snake->getBody()) {
        Vec2 p = sprite->getPosition();
        float u = static_cast<float>(unitRandom() * kRemainsScatter);
        float v = static_cast<float>(unitRandom() * kRemainsScatter);
        _singleFood->newFood(kinds.first, p + Vec2(u - 10, v - 10), kRemainsValue);
        float u2 = static_cast<float>(unitRandom() * kRemainsScatter);
        float v2 = static_cast<float>(unitRandom() * kRemainsScatter);
        _singleFood->newFood(kinds.second, p + Vec2(u2 - 10, v2 - 10), kRemainsValue);
    }
}

void SingleMap::snakeRemove(int userId) {
    int index = indexOf(userId);
    if (index < 0) return;
    SingleSnake* snake = _singleSnake[static_cast<size_t>(index)];
    dropRemains(snake);
    _singleSnake.erase(_singleSnake.begin() + index);
    snake->release();
}

void SingleMap::snakeDieWait(float) {
    unscheduleUpdate();
    GameOverLayer* panel = GameOverLayer::create(_singleRoomType, _finalMass, _kills, GameOverLayer::kSingleBestMass);
    if (panel && _singlePlay) _singlePlay->addChild(panel, kGameOverZ);
}

void SingleMap::snakeTimeOut() {
    if (_playerOut) return;
    int index = indexOf(SnakeManager::getInstance()->getUserId());
    if (index < 0) return;
    SingleSnake* player = _singleSnake[static_cast<size_t>(index)];
    if (_hud) _hud->CountDownHide();
    _finalMass = player->_getMess();
    _playerOut = true;
    scheduleOnce(&SingleMap::snakeDieWait, kDieWaitSeconds);
    dropRemains(player);
    player->removeFromParentAndCleanup(true);
    _singleSnake.erase(_singleSnake.begin() + index);
    player->release();
}

void SingleMap::foodSpeedUp(const Vec2& point, int skinId) {
    if (_singleFood) _singleFood->newFood(foodOfSkin(skinId).first, point, kBoostFoodValue);
}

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
    for (auto& row : _foodGrid)
        for (int& cell : row)
            if (cell > kGridOverflow) cell = cell % 1000 + 8;
}
