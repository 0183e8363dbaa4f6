#include "game/GMSnake.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "game/SnakeCatalogue.h"
#include "net/SnakeManager.h"

using engine::Vec2;

namespace {

const char* const kMagnetEffectFile = "effect/003_citie.plist";
const char* const kShieldEffectFile = "effect/002_wudi.plist";
constexpr float kNameFontSize = 26.f;
constexpr int kUnbeatSprite = 2;  // the creation effect rides on the third sprite
constexpr float kPowerEffectScale = 0.4f;
constexpr float kUnbeatEffectScale = 1.0f;
constexpr float kEffectEmissionRate = 20.f;
constexpr float kWorldTrailScale = 1.5f;
constexpr float kHeadTrailScale = 3.5f;

const std::string kNoFrame;

}  // namespace

GMSnake::GMSnake() {
    _visibleSize = engine::Director::getInstance()->getVisibleSize();
}

GMSnake::~GMSnake() {
    // A world-layer trail is not our child: take it away with the snake.
    if (_emitter) {
        _emitter->removeFromParentAndCleanup(true);
        _emitter->release();
        _emitter = nullptr;
    }
    for (engine::Sprite* sprite : _body) sprite->release();
    _body.clear();
}

void GMSnake::_initSnake(const std::string& nickname, int userId, int skinId, const std::vector<Vec2>& points,
                         const Vec2& nextPoint, int64_t nextTime, int mass, int invincibilityMs,
                         const Vec2& mapOffset) {
    _userId = userId;
    _skinId = skinId;
    _nextTime = nextTime;
    _mass = mass;
    _nickName = nickname;
    _nextPoint = nextPoint;
    _unbeatTime = invincibilityMs;
    parseJson();
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(_plist);
    _initBody(points, nextPoint, mapOffset, invincibilityMs);
    scheduleUpdate();
}

bool GMSnake::parseJson() {
    const SnakeCatalogue& catalogue = SnakeCatalogue::shared();
    // Without the skin catalogue the snake takes no trail table either.
    if (!catalogue.skinsLoaded()) return false;
    if (catalogue.hasPlist()) _plist = catalogue.plist();
    if (const SnakeCatalogue::Skin* skin = catalogue.skinById(_skinId)) {
        if (skin->hasHead) _headFrame = skin->head;
        _bodyFrames = skin->body;
        _tailFrames = skin->tail;
    }
    if (catalogue.effectsLoaded())
        _effects.insert(catalogue.effects().begin(), catalogue.effects().end());  // an id already held stays
    return true;
}

int GMSnake::_getLengthByMess(int mass) const { return mass / _massPerSegment; }

float GMSnake::_getRadiusByMess(int mass) const {
    float f = static_cast<float>((mass - _baseMass) / game::kRadiusGrowthMass);
    return std::min(_baseRadius + _baseRadius * f, static_cast<float>(_maxRadius));
}

float GMSnake::_getRadian(const Vec2& a, const Vec2& b) const {
    if (a == b) return 0.f;
    return -std::atan2(a.y - b.y, a.x - b.x) * game::kHalfTurnDegrees / _pi;
}

const std::string& GMSnake::bodyFrame(int index) const {
    size_t entry = (index % 2 == 1) ? 0 : 1;
    return entry < _bodyFrames.size() ? _bodyFrames[entry] : kNoFrame;
}

const std::string& GMSnake::tailFrame(int entry) const {
    return static_cast<size_t>(entry) < _tailFrames.size() ? _tailFrames[static_cast<size_t>(entry)] : kNoFrame;
}

void GMSnake::_buildSprites(const std::vector<Vec2>& points, const Vec2& nextPoint) {
    float heading = _getRadian(nextPoint, points.empty() ? nextPoint : points[0]);
    int count = _getLengthByMess(_mass);
    for (int i = 0; i < count && static_cast<size_t>(i) < points.size(); ++i) {
        const std::string& frame = (i == 0) ? _headFrame : (i == count - 1) ? tailFrame(i % 2 == 1 ? 0 : 1)
                                                                           : bodyFrame(i);
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
        if (!sprite) sprite = engine::Sprite::create();
        sprite->setPosition(points[static_cast<size_t>(i)]);
        sprite->setRotation(heading);
        addChild(sprite, game::segmentZ(i));
        sprite->retain();
        _body.push_back(sprite);
    }

    Vec2 head = _body.empty() ? nextPoint : _body[0]->getPosition();
    _nameLabel = engine::Label::createWithSystemFont(_nickName, SnakeManager::getInstance()->getFonts(),
                                                     kNameFontSize);
    _nameLabel->setColor(engine::Color3B(255, 255, 255));
    _nameLabel->setPosition(Vec2(head.x, head.y + _labelOffset));
    addChild(_nameLabel, game::kLabelZ);
}

void GMSnake::_addUnbeatEffect() {
    if (_body.size() <= static_cast<size_t>(kUnbeatSprite)) return;
    attachEffect(_body[kUnbeatSprite], kShieldEffectFile, kUnbeatEffectScale, 1, kUnbeatEffectTag);
}

void GMSnake::attachEffect(engine::Sprite* carrier, const char* file, float scale, int z, int tag) {
    engine::ParticleSystem* effect = engine::ParticleSystem::create(file);
    if (!effect) return;
    effect->setPositionType(engine::ParticleSystem::PositionType::RELATIVE);
    effect->setScale(scale);
    effect->setEmissionRate(kEffectEmissionRate);
    engine::Size size = carrier->getContentSize();
    effect->setPosition(Vec2(size.width / 2, size.height / 2));
    carrier->addChild(effect, z, tag);
}

void GMSnake::_initBody(const std::vector<Vec2>& points, const Vec2& nextPoint, const Vec2& mapOffset,
                        int invincibilityMs) {
    _buildSprites(points, nextPoint);
    if (invincibilityMs != 0) {
        _addUnbeatEffect();
        scheduleOnce([this](float dt) { unbeatTimeUp(dt); },
                     invincibilityMs / static_cast<float>(game::kMsPerSecond), "unbeatTimeUp");
    }
}

bool GMSnake::_dropSegmentBeforeTail() {
    size_t count = _body.size();
    if (count < 3) return false;  // never the head
    int massLength = _getLengthByMess(_mass);
    engine::Sprite* tail = _body[count - 1];
    engine::Sprite* ahead = _body[count - 2];
    tail->setPosition(ahead->getPosition());
    ahead->removeFromParentAndCleanup(true);
    ahead->release();
    _body.erase(_body.begin() + static_cast<long>(count - 2));
    tail->setLocalZOrder(game::segmentZ(static_cast<int>(_body.size())));
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(
            tailFrame(massLength % 2)))
        tail->setSpriteFrame(frame);
    return true;
}

void GMSnake::_reduceBody() {
    if (!_dropSegmentBeforeTail()) return;
    if (_pathPoints.size() >= 2) _pathPoints.erase(_pathPoints.end() - 2);
    if (_pathAngles.size() >= 2) _pathAngles.erase(_pathAngles.end() - 2);
    if (!_drawnPos.empty()) _drawnPos.pop_back();
}

void GMSnake::unbeatTimeUp(float) {
    if (_body.size() > static_cast<size_t>(kUnbeatSprite))
        _body[kUnbeatSprite]->removeChildByTag(kUnbeatEffectTag, true);
}

void GMSnake::addEmitter(int propertyType) {
    if (_body.empty()) return;
    engine::Sprite* head = _body[0];
    bool magnet = propertyType == game::kPropMagnet;
    int tag = magnet ? kMagnetEffectTag : kShieldEffectTag;
    if (head->getChildByTag(tag)) return;
    attachEffect(head, magnet ? kMagnetEffectFile : kShieldEffectFile, kPowerEffectScale, magnet ? -1 : 1, tag);
}

void GMSnake::deleteEmitter(int propertyType) {
    if (_body.empty()) return;
    _body[0]->removeChildByTag(propertyType == game::kPropMagnet ? kMagnetEffectTag : kShieldEffectTag, true);
}

void GMSnake::setEffect(int effectId, engine::Node* parent) {
    auto found = _effects.find(effectId);
    if (found == _effects.end()) return;
    engine::ParticleSystem* emitter = engine::ParticleSystem::create(found->second);
    if (!emitter) return;
    if (_emitter) {
        _emitter->removeFromParentAndCleanup(true);
        _emitter->release();
    }
    _emitter = emitter;
    _emitter->retain();
    _emitter->setPositionType(engine::ParticleSystem::PositionType::RELATIVE);
    _emitter->setScale(kWorldTrailScale);
    _emitter->setTag(kWorldTrailTag);
    if (!parent) {
        if (_body.empty()) return;
        parent = _body[0];
        _emitter->setTag(kHeadTrailTag);
        _emitter->setScale(kHeadTrailScale);
    } else if (!_body.empty()) {
        _emitter->setPosition(_body[0]->getPosition());
    }
    parent->addChild(_emitter, game::kTrailZ);
}
