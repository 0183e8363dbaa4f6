#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/ParticleFileCache.h"
#include "engine/render/PropertyList.h"
#include "engine/render/QuadGeometry.h"
#include "engine/render/ResourceReader.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.f;
// A finish size of -1 means "the start size", and so does a finish radius of -1.
constexpr float kSameAsStart = -1.f;
constexpr int kMaxParticles = 100000;
// Bounds of a particle file's values. A size is in pixels, and no particle is drawn larger than a big
// screen; every other value (speeds, accelerations, positions, radii, angles, colours, times) stays far
// inside what the float arithmetic of a few minutes' motion and the drawing code handle.
constexpr double kMaxParticleSize = 4096;
constexpr double kMaxParticleValue = 1e6;
const char* const kSizeKeys[] = {"startParticleSize", "startParticleSizeVariance", "finishParticleSize",
                                 "finishParticleSizeVariance"};

bool factorFromGL(double value, BlendFunc::Factor& out) {
    switch (static_cast<int>(value)) {
        case 0: out = BlendFunc::Zero; return true;
        case 1: out = BlendFunc::One; return true;
        case 768: out = BlendFunc::SrcColor; return true;
        case 769: out = BlendFunc::OneMinusSrcColor; return true;
        case 770: out = BlendFunc::SrcAlpha; return true;
        case 771: out = BlendFunc::OneMinusSrcAlpha; return true;
        case 772: out = BlendFunc::DstAlpha; return true;
        case 773: out = BlendFunc::OneMinusDstAlpha; return true;
        case 774: out = BlendFunc::DstColor; return true;
        case 775: out = BlendFunc::OneMinusDstColor; return true;
    }
    return false;
}

float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

}  // namespace

// The systems made from each particle file: one that holds the file's values and is never shown, and those
// handed out, each free again once the pool is the only holder left. Main thread only, as every node is;
// never destroyed, so that nothing it holds outlives the engine at exit.
class ParticleSystemPool {
public:
    static ParticleSystemPool& getInstance() {
        static ParticleSystemPool& pool = *new ParticleSystemPool();
        return pool;
    }

    ParticleSystem* create(const char* plistFile) {
        File* file = load(plistFile);
        if (!file) return nullptr;
        for (RefPtr<ParticleSystem>& kept : file->systems) {
            ParticleSystem* system = kept.get();
            if (system->getReferenceCount() != 1 || system->getParent()) continue;
            renew(system, *file->prototype);
            system->retain();
            system->autorelease();
            return system;
        }
        ParticleSystem* system = make(*file);
        if (system) system->autorelease();
        return system;
    }

    bool prepare(const char* plistFile, size_t systems) {
        File* file = load(plistFile);
        if (!file) return false;
        file->keep = std::max(file->keep, systems);
        file->systems.reserve(file->keep);
        while (file->systems.size() < systems) {
            ParticleSystem* system = make(*file);
            if (!system) return false;
            system->release();  // the pool's reference is the one left
        }
        return true;
    }

private:
    struct File {
        std::string path;
        uint64_t generation = 0;
        uint64_t lookups = 0;
        RefPtr<ParticleSystem> prototype;
        std::vector<RefPtr<ParticleSystem>> systems;
        size_t keep = kSystemsPerFile;  // made ones past this many are not kept
    };
    // A few effects in flight per snake at most; past this many (or as many as were prepared), extra
    // systems are not kept.
    static constexpr size_t kSystemsPerFile = 64;

    // The file's entry with its prototype as the file now says, or null (logged) when it gives no system.
    File* load(const char* plistFile) {
        _name.assign(plistFile);
        FileUtils* files = FileUtils::getInstance();
        ParticleFileCache::Result result = ParticleFileCache::Result::Unreadable;
        uint64_t generation = 0;
        const PlistValue* parsed = files->fullPathForFilename(_name, _path)
                                       ? ParticleFileCache::getInstance().load(_path, result, _error, &generation)
                                       : nullptr;
        if (result == ParticleFileCache::Result::Unreadable) {
            log("ParticleSystem: %s not found", plistFile);
            return nullptr;
        }
        if (!parsed || !parsed->isDict()) {
            log("ParticleSystem: %s is not a particle file (%s)", _path.c_str(),
                _error.empty() ? "no root dict" : _error.c_str());
            return nullptr;
        }
        File& file = fileFor(_path);
        // Parsed again, or the search rules changed (a texture beside it may now come from elsewhere).
        const uint64_t lookups = files->lookupGeneration();
        if (!file.prototype || file.generation != generation || file.lookups != lookups) {
            file.prototype.reset();
            ParticleSystem* prototype = new (std::nothrow) ParticleSystem();
            if (!prototype) return nullptr;
            if (!prototype->Node::init() ||
                !prototype->initWithDictionary(*parsed, ResourceReader::folderOf(_name), _path)) {
                delete prototype;
                return nullptr;
            }
            file.prototype = prototype;
            prototype->release();  // the RefPtr holds it now
            file.generation = generation;
            file.lookups = lookups;
        }
        return &file;
    }

    // A new system as the file says, with one reference for the caller; kept too while the file has room.
    static ParticleSystem* make(File& file) {
        ParticleSystem* system = new (std::nothrow) ParticleSystem();
        if (!system || !system->Node::init()) {
            delete system;
            return nullptr;
        }
        system->takeFileValues(*file.prototype);
        if (file.systems.size() < file.keep) {
            file.systems.emplace_back(system);
            system->_keptForReuse = true;
        }
        return system;
    }

    File& fileFor(const std::string& path) {
        for (File& file : _files)
            if (file.path == path) return file;
        _files.emplace_back();
        _files.back().path = path;
        return _files.back();
    }

    // Made new in place: whatever its last user set on it (position, scale, tag, colour, actions) is gone,
    // and only its particle storage is carried over.
    static void renew(ParticleSystem* system, const ParticleSystem& prototype) {
        std::vector<ParticleSystem::Particle> storage;
        storage.swap(system->_particles);
        storage.clear();
        system->~ParticleSystem();
        new (system) ParticleSystem();
        system->_particles.swap(storage);
        system->Node::init();
        system->takeFileValues(prototype);
        system->_keptForReuse = true;
        // The new object starts with one reference: the one the pool's RefPtr already counts.
    }

    std::deque<File> _files;  // a deque: a File's address is kept as others join
    std::string _name, _path, _error;
};

ParticleSystem* ParticleSystem::create(const std::string& plistFile) { return create(plistFile.c_str()); }

ParticleSystem* ParticleSystem::create(const char* plistFile) {
    return ParticleSystemPool::getInstance().create(plistFile ? plistFile : "");
}

bool ParticleSystem::prepare(const std::string& plistFile, size_t systems) {
    return ParticleSystemPool::getInstance().prepare(plistFile.c_str(), systems);
}

void ParticleSystem::takeFileValues(const ParticleSystem& prototype) {
    _texture = prototype._texture;
    _blendFunc = prototype._blendFunc;
    _mode = prototype._mode;
    _positionType = prototype._positionType;
    _totalParticles = prototype._totalParticles;
    _particles.reserve(static_cast<size_t>(_totalParticles));
    _duration = prototype._duration;
    _emissionRate = prototype._emissionRate;
    _sourcePosition = prototype._sourcePosition;
    _posVar = prototype._posVar;
    _life = prototype._life;
    _lifeVar = prototype._lifeVar;
    _angle = prototype._angle;
    _angleVar = prototype._angleVar;
    _startSize = prototype._startSize;
    _startSizeVar = prototype._startSizeVar;
    _endSize = prototype._endSize;
    _endSizeVar = prototype._endSizeVar;
    _startSpin = prototype._startSpin;
    _startSpinVar = prototype._startSpinVar;
    _endSpin = prototype._endSpin;
    _endSpinVar = prototype._endSpinVar;
    _startColour = prototype._startColour;
    _startColourVar = prototype._startColourVar;
    _endColour = prototype._endColour;
    _endColourVar = prototype._endColourVar;
    _gravity = prototype._gravity;
    _radius = prototype._radius;
    setPosition(prototype.getPosition());  // where the file puts the emitter
}

bool ParticleSystem::initWithDictionary(const PlistValue& d, const std::string& folder, const std::string& file) {
    // Every value must be a finite number in range: out-of-range ones reach float-to-int conversions in
    // drawing and counting. The first bad one refuses the file.
    std::string bad;
    double badValue = 0;
    auto num = [&](const char* key, double fallback = 0) {
        double limit = kMaxParticleValue;
        for (const char* sizeKey : kSizeKeys)
            if (std::strcmp(key, sizeKey) == 0) limit = kMaxParticleSize;
        double v = fallback;
        if (const PlistValue* value = d.find(key)) {
            if (value->isNumber()) {
                v = value->number;
            } else if (value->type == PlistValue::Type::String) {
                // Read here rather than by numberFor, which would quietly take a "nan" for the fallback.
                char* end = nullptr;
                const double n = std::strtod(value->text.c_str(), &end);
                if (end != value->text.c_str()) v = n;
            }
        }
        if (!(std::fabs(v) <= limit)) {
            if (bad.empty()) {
                bad = key;
                badValue = v;
            }
            return 0.f;
        }
        return static_cast<float>(v);
    };
    const double total = num("maxParticles");
    if (!(total >= 1 && total <= kMaxParticles)) {
        log("ParticleSystem: %s: maxParticles %g is out of range (1 to %d)", file.c_str(), bad.empty() ? total : badValue,
            kMaxParticles);
        return false;
    }
    _totalParticles = static_cast<int>(total);
    _particles.reserve(static_cast<size_t>(_totalParticles));
    _angle = num("angle");
    _angleVar = num("angleVariance");
    _duration = num("duration", -1);
    BlendFunc::Factor src, dst;
    if (factorFromGL(d.numberFor("blendFuncSource", 1), src) && factorFromGL(d.numberFor("blendFuncDestination", 771), dst)) {
        // Our textures and vertex colours are premultiplied, so a file's "source alpha" factor has already
        // been applied: it becomes "one", which draws what the file's author saw with straight alpha.
        if (src == BlendFunc::SrcAlpha) src = BlendFunc::One;
        _blendFunc = BlendFunc{src, dst};
    }
    _startColour = {num("startColorRed"), num("startColorGreen"), num("startColorBlue"), num("startColorAlpha")};
    _startColourVar = {num("startColorVarianceRed"), num("startColorVarianceGreen"), num("startColorVarianceBlue"),
                       num("startColorVarianceAlpha")};
    _endColour = {num("finishColorRed"), num("finishColorGreen"), num("finishColorBlue"), num("finishColorAlpha")};
    _endColourVar = {num("finishColorVarianceRed"), num("finishColorVarianceGreen"), num("finishColorVarianceBlue"),
                     num("finishColorVarianceAlpha")};
    _startSize = num("startParticleSize");
    _startSizeVar = num("startParticleSizeVariance");
    _endSize = num("finishParticleSize", kSameAsStart);
    _endSizeVar = num("finishParticleSizeVariance");
    // The emitter sits where the file says; game code usually places it afterwards.
    setPosition(Vec2(num("sourcePositionx"), num("sourcePositiony")));
    _posVar = Vec2(num("sourcePositionVariancex"), num("sourcePositionVariancey"));
    _startSpin = num("rotationStart");
    _startSpinVar = num("rotationStartVariance");
    _endSpin = num("rotationEnd");
    _endSpinVar = num("rotationEndVariance");
    _mode = static_cast<int>(num("emitterType")) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    _gravity.gravity = Vec2(num("gravityx"), num("gravityy"));
    _gravity.speed = num("speed");
    _gravity.speedVar = num("speedVariance");
    _gravity.radialAccel = num("radialAcceleration");
    _gravity.radialAccelVar = num("radialAccelVariance");
    _gravity.tangentialAccel = num("tangentialAcceleration");
    _gravity.tangentialAccelVar = num("tangentialAccelVariance");
    _radius.startRadius = num("maxRadius");
    _radius.startRadiusVar = num("maxRadiusVariance");
    _radius.endRadius = num("minRadius");
    _radius.endRadiusVar = num("minRadiusVariance");
    _radius.rotatePerSecond = num("rotatePerSecond");
    _radius.rotatePerSecondVar = num("rotatePerSecondVariance");
    _life = num("particleLifespan");
    _lifeVar = num("particleLifespanVariance");
    _emissionRate = d.find("emissionRate") ? num("emissionRate")
                                           : (_life > 0 ? static_cast<float>(_totalParticles) / _life : 0.f);
    int positionType = static_cast<int>(num("positionType"));
    _positionType = positionType == 1 ? PositionType::RELATIVE : positionType == 2 ? PositionType::GROUPED : PositionType::FREE;
    if (!bad.empty()) {
        log("ParticleSystem: %s: %s %g is not a finite number within range", file.c_str(), bad.c_str(), badValue);
        return false;
    }

    std::string textureName = d.stringFor("textureFileName");
    if (!textureName.empty()) {
        std::string beside = folder + textureName;
        Texture2D* texture = TextureCache::getInstance().addImage(!ResourceReader::fullPath(beside).empty() ? beside : textureName);
        if (!texture)
            log("ParticleSystem: %s: texture %s unusable; the particles are not drawn", file.c_str(), textureName.c_str());
        _texture = texture;
    }
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::setTotalParticles(int count) {
    if (count < 0) count = 0;
    _totalParticles = count;
    if (_particles.size() > static_cast<size_t>(count)) _particles.resize(static_cast<size_t>(count));
}

float ParticleSystem::random11() {
    return std::uniform_real_distribution<float>(-1.f, 1.f)(_random);
}

Vec2 ParticleSystem::currentReference() const {
    switch (_positionType) {
        case PositionType::FREE: return getNodeToWorldTransform().apply(Vec2());
        case PositionType::RELATIVE: return _position;
        case PositionType::GROUPED: break;
    }
    return Vec2();
}

void ParticleSystem::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.f, _life + _lifeVar * random11());
    p.pos = Vec2(_sourcePosition.x + _posVar.x * random11(), _sourcePosition.y + _posVar.y * random11());
    Colour start{clamp01(_startColour.r + _startColourVar.r * random11()), clamp01(_startColour.g + _startColourVar.g * random11()),
                 clamp01(_startColour.b + _startColourVar.b * random11()), clamp01(_startColour.a + _startColourVar.a * random11())};
    Colour end{clamp01(_endColour.r + _endColourVar.r * random11()), clamp01(_endColour.g + _endColourVar.g * random11()),
               clamp01(_endColour.b + _endColourVar.b * random11()), clamp01(_endColour.a + _endColourVar.a * random11())};
    float life = p.timeToLive > 0 ? p.timeToLive : 1.f;
    p.colour = start;
    p.deltaColour = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life, (end.a - start.a) / life};
    float startSize = std::max(0.f, _startSize + _startSizeVar * random11());
    p.size = startSize;
    if (_endSize != kSameAsStart) {
        float endSize = std::max(0.f, _endSize + _endSizeVar * random11());
        p.deltaSize = (endSize - startSize) / life;
    }
    float startSpin = _startSpin + _startSpinVar * random11();
    float endSpin = _endSpin + _endSpinVar * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;
    p.startPos = currentReference();
    float a = (_angle + _angleVar * random11()) * kDegreesToRadians;
    if (_mode == Mode::GRAVITY) {
        float speed = _gravity.speed + _gravity.speedVar * random11();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = _gravity.radialAccel + _gravity.radialAccelVar * random11();
        p.tangentialAccel = _gravity.tangentialAccel + _gravity.tangentialAccelVar * random11();
    } else {
        float startRadius = _radius.startRadius + _radius.startRadiusVar * random11();
        float endRadius = _radius.endRadius + _radius.endRadiusVar * random11();
        p.radius = startRadius;
        p.deltaRadius = _radius.endRadius == kSameAsStart ? 0.f : (endRadius - startRadius) / life;
        p.angle = a;
        p.degreesPerSecond = (_radius.rotatePerSecond + _radius.rotatePerSecondVar * random11()) * kDegreesToRadians;
    }
    _particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt < 0) dt = 0;
    if (_active && _emissionRate > 0) {
        float rate = 1.f / _emissionRate;
        if (_particles.size() < static_cast<size_t>(_totalParticles)) _emitCounter += dt;
        while (_particles.size() < static_cast<size_t>(_totalParticles) && _emitCounter > rate) {
            addParticle();
            _emitCounter -= rate;
        }
        _elapsed += dt;
        if (_duration != -1.f && _duration < _elapsed) stopSystem();
    }
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        if (_mode == Mode::GRAVITY) {
            Vec2 radial = p.pos.lengthSquared() > 0 ? p.pos.normalized() : Vec2();
            Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            Vec2 accel = radial * p.radialAccel + tangential + _gravity.gravity;
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.colour.r += p.deltaColour.r * dt;
        p.colour.g += p.deltaColour.g * dt;
        p.colour.b += p.deltaColour.b * dt;
        p.colour.a += p.deltaColour.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (!_active && _particles.empty() && _autoRemoveOnFinish) finish();
}

void ParticleSystem::finish() {
    unscheduleUpdate();
    if (!_parent) return;
    // Kept alive to the end of the frame: the scheduler may still be inside this update.
    retain();
    removeFromParentAndCleanup(true);
    autorelease();
}

void ParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    _particles.clear();
}

AffineTransform ParticleSystem::birthToLocal() const {
    // The reference each particle was born at, brought into today's local space.
    if (_positionType == PositionType::FREE) return getWorldToNodeTransform();
    if (_positionType == PositionType::RELATIVE) return getParentToNodeTransform();
    return AffineTransform();
}

Vec2 ParticleSystem::localPosition(const Particle& p, const AffineTransform& toLocal) const {
    return _positionType == PositionType::GROUPED ? p.pos : p.pos + toLocal.apply(p.startPos);
}

std::vector<Vec2> ParticleSystem::particlePositions() const {
    std::vector<Vec2> out;
    out.reserve(_particles.size());
    if (_particles.empty()) return out;
    const AffineTransform toLocal = birthToLocal();
    for (const Particle& p : _particles) out.push_back(localPosition(p, toLocal));
    return out;
}

void ParticleSystem::draw(DrawList& list, const AffineTransform& nodeToScreen) {
    if (!_texture || _particles.empty()) return;
    const AffineTransform toLocal = birthToLocal();
    const QuadUV uv;
    const float opacity = static_cast<float>(_displayedOpacity) / 255.f;
    for (size_t i = 0; i < _particles.size(); ++i) {
        const Particle& p = _particles[i];
        if (p.size <= 0) continue;
        float a = clamp01(p.colour.a) * opacity;
        auto byte = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.f)); };
        Color4B colour(byte(p.colour.r * a), byte(p.colour.g * a), byte(p.colour.b * a), byte(a));
        float half = p.size * 0.5f;
        // Spin is clockwise in degrees, as node rotation is.
        float r = -p.rotation * kDegreesToRadians;
        float c = std::cos(r), s = std::sin(r);
        const Vec2 at = localPosition(p, toLocal);
        AffineTransform place{c, s, -s, c, at.x, at.y};
        list.addQuad(_texture.get(), _blendFunc, makeQuad(nodeToScreen * place, -half, -half, half, half, uv, colour));
    }
}

}  // namespace engine
