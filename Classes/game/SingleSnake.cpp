#include "game/SingleSnake.h"

#include <cmath>
#include <cstdlib>

#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/SingleMap.h"

using engine::Vec2;

namespace {

using game::kPi;
using game::kTwoPi;
constexpr double kBoundaryEpsilon = 1e-8;

}  // namespace

SingleSnake::SingleSnake() { _radian = newHeading(); }

SingleSnake::~SingleSnake() {
    for (engine::Sprite*& sprite : _ownSprites)
        if (sprite) sprite->release();
}

float SingleSnake::newHeading() { return static_cast<float>(game::unitRandom() * kTwoPi); }

void SingleSnake::releaseParts() {
    for (size_t k = 0; k < _body.size(); ++k) {
        engine::Sprite* sprite = _body[k];
        if (k < kOwnSprites) {
            sprite->retain();
            if (_ownSprites[k]) _ownSprites[k]->release();
            _ownSprites[k] = sprite;
        } else if (_map && k + 1 < _body.size()) {
            _map->keepSpareSegment(sprite);
        }
    }
    GMSnake::releaseParts();  // the trail riding on the head goes first
    // The power-up and creation effects; the lists keep their room.
    for (engine::Sprite* sprite : _ownSprites)
        if (sprite) sprite->removeAllChildrenWithCleanup(true);
}

void SingleSnake::resetToNew() {
    GMSnake::resetToNew();
    _map = nullptr;
    _speedCount = kBoostFoodFrames;
    _radian = newHeading();  // drawn as the constructor draws it, so that the match's sequence stays the same
    _speedUp = false;
    _magnetOn = false;
    _shieldOn = false;
    _magnetTime = 0.f;
    _shieldTime = 0.f;
    _unbeatTimer = 0.f;
    _unbeat = true;
    _speed = kNormalSpeed;
    _stepTime = 0.f;
    _targets.clear();
    _magnetNum = 0;
    _shieldNum = 0;
    _bulletNum = 0;
    _unbeatEffect = nullptr;
    _boostWanted = false;
}

void SingleSnake::_initBody(const std::vector<Vec2>& points, const Vec2& nextPoint, const Vec2& mapOffset,
                            int invincibilityMs) {
    // Before the first sprite, so that neither list grows while the body is built.
    reserveLength(kReservedSegments);
    _buildSprites(points, nextPoint);
    // Made with the snake, so that a power-up used in the match does not grow the head's list.
    if (!_body.empty()) _body[0]->reserveChildren(kHeadEffects);
    if (invincibilityMs != 0) {
        _addUnbeatEffect();
        if (_body.size() > 2) _unbeatEffect = _body[2]->getChildByTag(kUnbeatEffectTag);
        // Whole seconds: 3000 ms of creation invincibility show the effect for exactly 3 s.
        scheduleOnce([this](float dt) { unbeatTimeUp(dt); }, static_cast<float>(invincibilityMs / game::kMsPerSecond),
                     "unbeatTimeUp");
    }
}

engine::Sprite* SingleSnake::makeSprite(const std::string& frame) {
    engine::SpriteFrame* picture = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame);
    engine::Sprite* sprite = nullptr;
    const size_t place = _body.size();  // the body is built in order
    if (picture && place < kOwnSprites && _ownSprites[place] && !_ownSprites[place]->getParent()) {
        sprite = _ownSprites[place];
        sprite->autorelease();  // the hold this snake had; the body takes its own
        _ownSprites[place] = nullptr;
    } else if (picture && _map) {
        sprite = _map->takeSpareSegment();
    }
    if (!sprite) return GMSnake::makeSprite(frame);
    sprite->setSpriteFrame(picture);
    return sprite;
}

void SingleSnake::unbeatTimeUp(float dt) {
    GMSnake::unbeatTimeUp(dt);
    _unbeatEffect = nullptr;
}

void SingleSnake::setTarget(SingleMap* map) {
    _map = map;
    // Room to grow a long way without moving the lists (a growing snake would otherwise reallocate them).
    reserveLength(kReservedSegments);
    _targets.clear();
    for (size_t i = 0; i < _body.size(); ++i)
        _targets.push_back(i == 0 ? _body[0]->getPosition() : _body[i - 1]->getPosition());
}

void SingleSnake::reserveLength(size_t segments) {
    _body.reserve(segments);
    _targets.reserve(segments);
    reserveChildren(segments + kReservedExtraChildren);
}

float SingleSnake::turnToward(float heading, float target, float step) {
    // The angular distance is taken in double precision, the turn itself in float.
    float d = heading - target;
    double m = d > kPi ? kTwoPi - d : d < -kPi ? d + kTwoPi : std::fabs(d);
    if (m <= step) return target;
    if (d < -kPi || (0 < d && d < kPi)) {
        heading -= step;
        if (heading < -kPi) heading = static_cast<float>(heading + kTwoPi);
    } else {
        heading += step;
        if (heading > kPi) heading = static_cast<float>(heading - kTwoPi);
    }
    return heading;
}

void SingleSnake::setSnakeDir(float target) { _radian = turnToward(_radian, target, kTurnStep); }

void SingleSnake::setEatDistanse(bool on) {
    _magnetOn = on;
    _magnetTime = 0.f;
}

void SingleSnake::setShield(bool on) {
    _shieldOn = on;
    _shieldTime = 0.f;
}

void SingleSnake::addProper(int code) {
    if (code == game::kMagnetFood)
        ++_magnetNum;
    else if (code == game::kBulletFood)
        ++_bulletNum;
    else
        ++_shieldNum;
}

void SingleSnake::useProper(int type) {
    int* held = type == game::kPropMagnet   ? &_magnetNum
                : type == game::kPropShield ? &_shieldNum
                : type == game::kPropBullet ? &_bulletNum
                                            : nullptr;
    if (held && *held > 0) --*held;
}

double SingleSnake::stepTime() const {
    return static_cast<double>(_getRadiusByMess(_mass)) * kSpacingFactor / _speed;
}

void SingleSnake::update(float dt) {
    if (_body.empty()) return;

    if (_speedUp && _mass > kBoostMinMass) {
        if (_speedCount > kBoostFoodFrames - 1) {
            if (_map) _map->foodSpeedUp(_body.back()->getPosition(), _skinId);
            _speedCount = 0;
            _mass -= kBoostCost;
        }
        ++_speedCount;
    } else {
        _speedCount = kBoostFoodFrames;
        _speed = kNormalSpeed;
        _speedUp = false;
    }

    if (_unbeat) {
        if (_unbeatTimer >= _unbeatTime / game::kMsPerSecond) _unbeat = false;
        _unbeatTimer += dt;
    }
    if (_magnetOn) {
        if (_magnetTime >= kPowerUpSeconds) {
            deleteEmitter(game::kPropMagnet);
            _magnetOn = false;
        }
        _magnetTime += dt;
    }
    if (_shieldOn) {
        if (_shieldTime >= kPowerUpSeconds) {
            deleteEmitter(game::kPropShield);
            _shieldOn = false;
        }
        _shieldTime += dt;
    }
    if (_speedUp && _mass <= kBoostStopMass) _boostWanted = false;

    double step = stepTime();
    double before = _stepTime;
    _stepTime += dt;
    if (_stepTime <= step) {
        updateSankePos(dt);
        return;
    }

    // The map may kill this snake inside the crash test and drop its references; hold it until the loop is
    // done with it.
    engine::RefPtr<SingleSnake> self(this);
    while (_stepTime > step) {
        if (step - before > kBoundaryEpsilon) updateSankePos(static_cast<float>(step - before));

        if (_map && _map->snakeCrash(_userId)) return;

        while (_getLengthByMess(_mass) > static_cast<int>(_body.size()))
            _addBody(static_cast<int>(_body.size()) + 1);
        if (_getLengthByMess(_mass) < static_cast<int>(_body.size())) _reduceBody();

        if (_boostWanted && _mass <= kBoostStopMass) _boostWanted = false;
        if (_shieldOn) _boostWanted = false;
        if (_boostWanted && _mass > kBoostMinMass) {
            _speed = kBoostSpeed;
            _speedUp = true;
        } else {
            _speed = kNormalSpeed;
            _speedUp = false;
        }

        for (size_t n = _body.size() - 1; n >= 1; --n) _body[n]->setRotation(_body[n - 1]->getRotation());
        for (size_t j = 1; j < _body.size() && j < _targets.size(); ++j) _targets[j] = _body[j - 1]->getPosition();

        _stepTime = static_cast<float>(_stepTime - step);
        if (_stepTime < step) {
            updateSankePos(_stepTime);
            break;
        }
        before = 0;
    }
}

void SingleSnake::updateSankePos(float t) {
    if (_body.empty()) return;
    float s = t * _speed;
    Vec2 offset(s * std::cos(_radian), s * std::sin(_radian));
    engine::Sprite* head = _body[0];
    head->setPosition(head->getPosition() + offset);
    head->setRotation(-_radian * game::kHalfTurnDegrees / _pi);
    if (_nameLabel) _nameLabel->setPosition(_nameLabel->getPosition() + offset);
    if (_emitter && _emitter->getTag() == kWorldTrailTag) _emitter->setPosition(head->getPosition());

    for (size_t i = 1; i < _body.size() && i < _targets.size(); ++i) {
        Vec2 toTarget = _targets[i] - _body[i]->getPosition();
        if (toTarget.x == 0.f && toTarget.y == 0.f) continue;
        _body[i]->setPosition(_body[i]->getPosition() + toTarget.normalized() * s);
    }
}

void SingleSnake::_addBody(int newCount) {
    int c = newCount - 1;
    if (c < 2 || static_cast<size_t>(c) != _body.size()) return;
    engine::Sprite* tail = _body.back();
    engine::Sprite* before = _body[static_cast<size_t>(c - 2)];

    // A segment only ever has a picture, a place, a rotation and a z-order, so a dead snake's will do.
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(bodyFrame(newCount));
    engine::Sprite* sprite = frame && _map ? _map->takeSpareSegment() : nullptr;
    if (sprite) sprite->setSpriteFrame(frame);
    else sprite = engine::Sprite::createWithSpriteFrameName(bodyFrame(newCount));
    if (!sprite) sprite = engine::Sprite::create();
    if (engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName(tailFrame(newCount % 2)))
        tail->setSpriteFrame(frame);

    sprite->setPosition(before->getPosition());
    sprite->setRotation(before->getRotation());
    addChild(sprite, game::segmentZ(c - 1));  // it takes the tail's old place, index c - 1
    tail->setLocalZOrder(game::segmentZ(c));
    sprite->retain();
    _body.insert(_body.end() - 1, sprite);

    if (!_targets.empty()) {
        _targets.insert(_targets.end() - 1, before->getPosition());
        _targets.back() = tail->getPosition();
    }
}

void SingleSnake::_reduceBody() {
    // The segment before the tail goes; the map keeps it for a snake that grows.
    if (_map && _body.size() >= 3) _map->keepSpareSegment(_body[_body.size() - 2]);
    // The tail inherits the removed segment's target.
    if (_dropSegmentBeforeTail() && !_targets.empty()) _targets.pop_back();
}
