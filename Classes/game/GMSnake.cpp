/*
 * Builds a snake's chain of sprites from its mass and skin, then slides each sprite from where it
 * was drawn towards a target point. _initSnake must run first: it takes the frame names, loads
 * their sheet, builds the sprites and schedules update. From then on _correctPos shifts a new head
 * target into the front of the path, so that segments inherit the targets ahead of them, while
 * update resizes the body and moves it a frame further. _body, _pathPoints, _pathAngles and
 * _drawnPos are parallel: index i means the same segment in all of them, so code that adds or
 * drops a segment has to change them together.
 */
#include "game/GMSnake.h"

#include <algorithm>
#include <cmath>

#include "PlayScene.h"
#include "game/ControlBt.h"
#include "game/MapCreate.h"
#include "net/SnakeManager.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "game/SnakeCatalogue.h"

using engine::Vec2;

namespace {

constexpr int kUnbeatSprite = 2;  // the creation effect rides on the third sprite
constexpr float kPowerEffectScale = 0.4f;
constexpr float kUnbeatEffectScale = 1.0f;
constexpr float kEffectEmissionRate = 20.f;
constexpr float kWorldTrailScale = 1.5f;
constexpr float kHeadTrailScale = 3.5f;

// Has static lifetime because bodyFrame and tailFrame return references to it when the skin has no
// such entry.
const std::string kNoFrame;

// One empty table for every snake that has taken none, so that making a snake allocates no table.
const std::shared_ptr<const std::unordered_map<int, std::string>>& noEffects() {
    static const auto empty = std::make_shared<const std::unordered_map<int, std::string>>();
    return empty;
}

}  // namespace

// Starts on the shared empty table, so setEffect can search _effects even if parseJson takes
// nothing. The visible size is read once here, and isNearScreen works from this copy.
GMSnake::GMSnake() : _effects(noEffects()) {
    _visibleSize = engine::Director::getInstance()->getVisibleSize();
}

GMSnake::~GMSnake() {
    // A world-layer trail is not our child: take it away with the snake.
    if (_emitter) {
        _emitter->removeFromParentAndCleanup(true);
        _emitter->release();
        _emitter = nullptr;
    }
    // Balances the retain made when the sprite entered _body.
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
    // The order matters: parseJson supplies _plist and the frame names, the sheet must be loaded
    // before sprites are created by frame name, and _mass must be set because it decides how many
    // are built.
    parseJson();
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(_plist);
    _initBody(points, nextPoint, mapOffset, invincibilityMs);
    scheduleUpdate();
}

// Takes what the catalogue has and leaves the other members as they were. An unknown skin id still
// returns true, with the frame lists untouched.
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
    if (catalogue.effectsLoaded()) _effects = catalogue.sharedEffects();
    return true;
}

// Integer division, so a started segment does not count: at 12 mass per segment, 60 to 71 give 5
// and 72 gives 6.
int GMSnake::_getLengthByMess(int mass) const { return mass / _massPerSegment; }

// Linear growth: f is 0 at _baseMass, giving _baseRadius, and 1 at kRadiusGrowthMass above it,
// giving twice that, until _maxRadius caps it.
float GMSnake::_getRadiusByMess(int mass) const {
    float f = static_cast<float>((mass - _baseMass) / game::kRadiusGrowthMass);
    return std::min(_baseRadius + _baseRadius * f, static_cast<float>(_maxRadius));
}

float GMSnake::_getRadian(const Vec2& a, const Vec2& b) const {
    if (a == b) return 0.f;
    // atan2 counts counter-clockwise and engine rotation clockwise, hence the minus: from (0, 0)
    // to (0, 1) is -90. updateSankePos undoes this conversion to get the head's facing back in
    // radians.
    return -std::atan2(a.y - b.y, a.x - b.x) * game::kHalfTurnDegrees / _pi;
}

const std::string& GMSnake::bodyFrame(int index) const {
    size_t entry = (index % 2 == 1) ? 0 : 1;
    return entry < _bodyFrames.size() ? _bodyFrames[entry] : kNoFrame;
}

const std::string& GMSnake::tailFrame(int entry) const {
    // The cast turns a negative entry into a huge one, so the single comparison rejects it too.
    return static_cast<size_t>(entry) < _tailFrames.size() ? _tailFrames[static_cast<size_t>(entry)] : kNoFrame;
}

// Builds one sprite per segment of mass, as far as the points reach, all facing from the first
// point to the next one. The tail frame goes to index count - 1, so the points must reach that far
// for the chain to end in a tail.
void GMSnake::_buildSprites(const std::vector<Vec2>& points, const Vec2& nextPoint) {
    float heading = _getRadian(nextPoint, points.empty() ? nextPoint : points[0]);
    int count = _getLengthByMess(_mass);
    for (int i = 0; i < count && static_cast<size_t>(i) < points.size(); ++i) {
        // The tail's entry comes to count % 2: of 5 segments the last index is 4 and takes entry
        // 1, of 6 it is 5 and takes entry 0. _addBody keeps to the same parity.
        const std::string& frame = (i == 0) ? _headFrame : (i == count - 1) ? tailFrame(i % 2 == 1 ? 0 : 1)
                                                                           : bodyFrame(i);
        engine::Sprite* sprite = makeSprite(frame);
        if (!sprite) continue;
        sprite->setPosition(points[static_cast<size_t>(i)]);
        sprite->setRotation(heading);
        addChild(sprite, game::segmentZ(i));
        // _body holds its own reference, so a sprite stays valid between leaving its parent and
        // being released.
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

engine::Sprite* GMSnake::makeSprite(const std::string& frame) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : engine::Sprite::create();
}

void GMSnake::_addUnbeatEffect() {
    // A snake of fewer than three sprites shows no creation effect.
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
    // A child's position is in its carrier's own coordinates, so half the content size is the
    // carrier's centre.
    effect->setPosition(Vec2(size.width / 2, size.height / 2));
    carrier->addChild(effect, z, tag);
}

// Sets up the parallel queues. For points p0, p1, p2 and next point n the targets are n, p0, p1,
// and the drawn starts are the sprites' present places.
void GMSnake::_initBody(const std::vector<Vec2>& points, const Vec2& nextPoint, const Vec2& mapOffset,
                        int invincibilityMs) {
    _buildSprites(points, nextPoint);
    // Sprite i heads for where sprite i - 1 stands, the head for the next point.
    const float heading = _getRadian(nextPoint, points.empty() ? nextPoint : points[0]);
    _pathPoints.clear();
    _pathAngles.clear();
    _drawnPos.clear();
    for (size_t i = 0; i < _body.size(); ++i) {
        _pathPoints.push_back(i == 0 ? nextPoint : points[i - 1]);
        _pathAngles.push_back(heading);
        _drawnPos.push_back(_body[i]->getPosition());
    }
    // Sprites that start off screen stay hidden until a correction brings them into view.
    for (size_t i = 0; i < _body.size(); ++i)
        if (!isNearScreen(_body[i]->getPosition())) {
            _body[i]->setVisible(false);
            _body[i]->setTag(kSpriteCulled);
            if (i == 0 && _nameLabel) _nameLabel->setVisible(false);
        }
    SnakeManager* manager = SnakeManager::getInstance();
    // Milliseconds until the delayed drawing clock reaches _nextTime: with a delay of 100, a next
    // time of 5000 and a current time of 5040, 60 remain. It goes negative when the position is
    // already late.
    _interval = _delay + _nextTime - manager->getCurrentTime();
    if (_userId == manager->getUserId()) engine::log("unbeattime %d\n", invincibilityMs);
    if (invincibilityMs != 0) {
        _addUnbeatEffect();
        // The scheduler counts in seconds. unbeatTimeUp is virtual, so a derived snake's own
        // version runs.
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
    // The tail takes the place of the segment ahead before that one is released, so the chain
    // closes up without a gap.
    tail->setPosition(ahead->getPosition());
    ahead->removeFromParentAndCleanup(true);
    ahead->release();
    _body.erase(_body.begin() + static_cast<long>(count - 2));
    tail->setLocalZOrder(game::segmentZ(static_cast<int>(_body.size())));
    // The parity is that of the length _mass now calls for. If the frame is not found, the tail
    // keeps the one it has.
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(
            tailFrame(massLength % 2)))
        tail->setSpriteFrame(frame);
    return true;
}

// Shrinks the queues along with _body. The tail keeps its own target, but dropping the last drawn
// start leaves it the removed segment's, which is the place it has just jumped to.
void GMSnake::_reduceBody() {
    if (!_dropSegmentBeforeTail()) return;
    if (_pathPoints.size() >= 2) _pathPoints.erase(_pathPoints.end() - 2);
    if (_pathAngles.size() >= 2) _pathAngles.erase(_pathAngles.end() - 2);
    if (!_drawnPos.empty()) _drawnPos.pop_back();
}

void GMSnake::_addBody() {
    const size_t oldCount = _body.size();
    if (oldCount < 2) return;  // a head and a tail at least
    const int newCount = static_cast<int>(oldCount) + 1;
    engine::Sprite* tail = _body.back();
    if (engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName(tailFrame(newCount % 2)))
        tail->setSpriteFrame(frame);
    // oldCount - 1 is the index the new sprite gets in _body, so the alternation of body frames
    // carries on.
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(bodyFrame(static_cast<int>(oldCount) - 1));
    if (!sprite) sprite = engine::Sprite::create();
    sprite->setPosition(tail->getPosition());
    sprite->setRotation(tail->getRotation());
    sprite->setVisible(false);
    sprite->setTag(kSpriteCulled);
    addChild(sprite, game::segmentZ(static_cast<int>(oldCount)));
    tail->setLocalZOrder(game::segmentZ(newCount));  // behind the new segment
    sprite->retain();
    _body.insert(_body.end() - 1, sprite);
    // Doubling the last target makes the body longer at the next correction: targets A B C become
    // A B C C, and a new head target N turns them into N A B C. The tail thus keeps its target for
    // one step while the new segment gets the one ahead.
    if (!_pathPoints.empty()) _pathPoints.insert(_pathPoints.end() - 1, _pathPoints.back());
    if (!_pathAngles.empty()) _pathAngles.insert(_pathAngles.end() - 1, _pathAngles.back());
    if (!_drawnPos.empty()) _drawnPos.insert(_drawnPos.end() - 1, tail->getPosition());
}

void GMSnake::_correctPos(const Vec2& nextPos, int64_t nextTime) {
    _drawnPos.clear();
    _nextTime = nextTime;
    if (!_pathPoints.empty()) {
        // The heading is taken before the push, while front() is still the head's previous target.
        // One in and one out keeps the queues at their length.
        _pathAngles.push_front(_getRadian(nextPos, _pathPoints.front()));
        _pathPoints.push_front(nextPos);
        _pathAngles.pop_back();
        _pathPoints.pop_back();
    }
    _interval = _delay + nextTime - SnakeManager::getInstance()->getCurrentTime();

    for (size_t i = 0; i < _body.size(); ++i) {
        engine::Sprite* sprite = _body[i];
        // The start of the coming slide; updateSankePos measures the whole distance from it, not
        // from the sprite's moving position.
        _drawnPos.push_back(sprite->getPosition());
        if (i >= _pathPoints.size()) continue;
        const Vec2& target = _pathPoints[i];
        if (!isNearScreen(target)) {
            sprite->setVisible(false);
            sprite->setTag(kSpriteCulled);
            if (i == 0 && _nameLabel) _nameLabel->setVisible(false);
            continue;
        }
        if (sprite->getTag() == kSpriteCulled) {
            // Back on screen: straight to where it should be, no sliding in from where it was hidden.
            sprite->setPosition(target);
            sprite->setRotation(_pathAngles[i]);
            sprite->setVisible(true);
            // The sprite already stands on its target while its drawn start is the old hidden
            // place. This tag makes updateSankePos pass it over until the next correction sets it
            // back to normal; otherwise it would slide past the target.
            sprite->setTag(kSpriteShownAgain);
            if (i == 0 && _nameLabel) {
                _nameLabel->setPosition(Vec2(target.x, target.y + _labelOffset));
                _nameLabel->setVisible(true);
            }
        } else {
            sprite->setTag(kSpriteNormal);
        }
    }
}

// Adding the map's position turns a world point into a screen point. On a screen 960 wide the
// limit is 480 + 50 from the centre: a screen x of -40 is 520 away and counts as near, -60 is 540
// away and does not.
bool GMSnake::isNearScreen(const Vec2& point) const {
    // Offsets from the screen's centre: a point on screen or near it is drawn, any other is hidden.
    const Vec2 mapPos = _onlineMap ? _onlineMap->getMapPos() : Vec2();
    const float halfW = _visibleSize.width / 2;
    const float halfH = _visibleSize.height / 2;
    return std::fabs(point.x + mapPos.x - halfW) < halfW + kCullMargin &&
           std::fabs(point.y + mapPos.y - halfH) < halfH + kCullMargin;
}

void GMSnake::_resetPath(const std::vector<Vec2>& points) {
    if (points.empty()) return;
    // The path keeps its length so that it still matches _body. Too few points repeat the last:
    // five targets filled from p0, p1, p2 become p0, p1, p2, p2, p2.
    for (size_t i = 0; i < _pathPoints.size(); ++i) _pathPoints[i] = points[std::min(i, points.size() - 1)];
    // The correction that follows puts every sprite in view straight on its place.
    for (engine::Sprite* sprite : _body) sprite->setTag(kSpriteCulled);
}

namespace {

// The turn towards a target heading, wrapped into [-180, 180] degrees.
float headingDifference(float target, float current) {
    // fmod leaves a value between -360 and 360, so one correction is enough. From -170 to 170 the
    // difference of 340 becomes -20, the short way round.
    float d = std::fmod(target - current, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return d;
}

}  // namespace

void GMSnake::updateSankePos() {
    const int64_t now = SnakeManager::getInstance()->getCurrentTime();
    _stale = false;
    if (_drawnPos.empty() || _body.empty()) return;
    // Positions are drawn _delay behind the server's clock: data is old only once that drawing time has left
    // its next time behind, not while it is still on its way.
    if (now - _delay > _nextTime + kStaleAfterMs) {
        _stale = true;
        return;
    }
    // The shortest length keeps the index valid in all four containers.
    const size_t count = std::min({_body.size(), _pathPoints.size(), _pathAngles.size(), _drawnPos.size()});
    // A correction whose interval is shorter than a frame is reached in one frame, not overshot.
    const double interval = std::max<double>(static_cast<double>(_interval), kFrameMs);
    // The part of the way covered per frame: an interval of 100 ms gives about 1/6, so the target
    // is reached in six frames.
    const float share = static_cast<float>(kFrameMs / interval);
    if (_delay + _nextTime - now >= 0) {
        for (size_t i = 0; i < count; ++i) {
            engine::Sprite* sprite = _body[i];
            if (sprite->getTag() != kSpriteNormal) continue;
            // The position gains an equal part of the full distance each frame, whereas the
            // rotation gains a part of what is left and so eases in: at 1/6, about a third of the
            // turn remains after six frames.
            sprite->setPosition(sprite->getPosition() + (_pathPoints[i] - _drawnPos[i]) * share);
            sprite->setRotation(sprite->getRotation() +
                                headingDifference(_pathAngles[i], sprite->getRotation()) * share);
        }
    } else {
        // The next position is late: run on along the player's own steering.
        float angle = 0.f;
        bool boost = false;
        if (_onlineMap && _onlineMap->getPlaySceneTarget())
            if (ControlBt* control = _onlineMap->getPlaySceneTarget()->getControlBt()) {
                angle = control->getradian();
                boost = control->getSpeed();
            }
        const double step = static_cast<double>(boost ? kBoostStepMs : kStepMs);
        const float stepShare = static_cast<float>(kFrameMs / step);
        // Towards the joystick, but never more than one turn step away from where the head faces: the server
        // turns a snake no faster, and a thumb pointing behind must not send the head back over its body.
        const float facing = -_body[0]->getRotation() * _pi / game::kHalfTurnDegrees;
        // remainder gives the shorter turn, between -pi and pi: from a facing of -3 to an angle of
        // 3 the difference 6 becomes about -0.28, which the clamp then limits to -0.25.
        float turn = std::remainder(angle - facing, 2 * _pi);
        turn = std::max(-kRunOnTurn, std::min(kRunOnTurn, turn));
        const float runOn = facing + turn;
        for (size_t i = 0; i < count; ++i) {
            engine::Sprite* sprite = _body[i];
            if (sprite->getTag() != kSpriteNormal) continue;
            // The target ahead is the next one a body segment would be given, so it moves on along
            // the known path; only the head needs a guessed direction.
            const Vec2 move = i == 0 ? Vec2(std::cos(runOn), std::sin(runOn)) * (kStepLength * stepShare)
                                     : (_pathPoints[i - 1] - _pathPoints[i]) * stepShare;
            sprite->setPosition(sprite->getPosition() + move);
            sprite->setRotation(sprite->getRotation() +
                                headingDifference(_pathAngles[i], sprite->getRotation()) * share);
        }
    }
    if (_nameLabel) {
        const Vec2 head = _body[0]->getPosition();
        _nameLabel->setPosition(Vec2(head.x, head.y + _labelOffset));
    }
    if (_emitter && _emitter->getTag() == kWorldTrailTag && _pathPoints.size() > 1)
        _emitter->setPosition(_pathPoints[1]);
}

// Adds or drops at most one segment per frame, so a gain of ten segments takes ten frames to show.
// The size changes before the movement, and the camera follows last, from the head's new place.
void GMSnake::update(float) {
    // A negative length must become 0 before the cast, or it would wrap to a huge size and the
    // body would grow without end.
    const size_t length = static_cast<size_t>(std::max(0, _getLengthByMess(_mass)));
    if (length > _body.size()) {
        _addBody();
    } else if (length < _body.size()) {
        _reduceBody();
    }
    updateSankePos();
    if (_onlineMap && !_body.empty() && _userId == SnakeManager::getInstance()->getUserId())
        _onlineMap->layerMove(_body[0]->getPosition());
}

void GMSnake::unbeatTimeUp(float) {
    // The body may have shrunk since the effect was attached.
    if (_body.size() > static_cast<size_t>(kUnbeatSprite))
        _body[kUnbeatSprite]->removeChildByTag(kUnbeatEffectTag, true);
}

void GMSnake::addEmitter(int propertyType) {
    if (_body.empty()) return;
    engine::Sprite* head = _body[0];
    bool magnet = propertyType == game::kPropMagnet;
    int tag = magnet ? kMagnetEffectTag : kShieldEffectTag;
    // A power-up taken again while its effect still shows adds no second one.
    if (head->getChildByTag(tag)) return;
    attachEffect(head, magnet ? kMagnetEffectFile : kShieldEffectFile, kPowerEffectScale, magnet ? -1 : 1, tag);
}

void GMSnake::deleteEmitter(int propertyType) {
    if (_body.empty()) return;
    _body[0]->removeChildByTag(propertyType == game::kPropMagnet ? kMagnetEffectTag : kShieldEffectTag, true);
}

void GMSnake::setEffect(int effectId, engine::Node* parent) {
    // The lookup and the creation come before the old trail is removed, so an unknown id or a
    // failed load leaves the current trail running.
    auto found = _effects->find(effectId);
    if (found == _effects->end()) return;
    engine::ParticleSystem* emitter = engine::ParticleSystem::create(found->second);
    if (!emitter) return;
    if (_emitter) {
        _emitter->removeFromParentAndCleanup(true);
        _emitter->release();
    }
    _emitter = emitter;
    // The parent may be the world layer, so the snake keeps its own reference, which the next
    // setEffect or the destructor releases.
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
