// A particle emitter loaded from a particle plist: particles are born at the emission rate, live for their
// life span, move in gravity mode (speed, angle, gravity, radial and tangential acceleration) or radius mode
// (circling in towards a radius), and change colour, size and spin on the way. Each particle is one quad of
// the texture, so a whole system is one draw batch.
//
// Position types say what the living particles are attached to: FREE, the world (they stay where they were
// born when the emitter or its parents move); RELATIVE, the emitter's parent (they follow the parent, as an
// effect riding on a moving sprite should, but stay behind when the emitter itself moves); GROUPED, the
// emitter itself.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

struct PlistValue;

class ParticleSystem : public Node {
public:
    enum class PositionType { FREE, RELATIVE, GROUPED };
    enum class Mode { GRAVITY, RADIUS };

    // Null, with a log line naming the file, when it is missing, is not a particle plist, or holds a value
    // that is not a finite number within range (maxParticles 1 to 100000, sizes up to 4096, others up to
    // 10^6 in magnitude).
    //
    // Effects come and go all match long (a power-up's glow, a rocket's trail), so systems made from a file
    // are kept once nobody else holds them and made new again in place: the same object, set back to what
    // the file says, with the storage it had. The file is still read every time, so a rewritten file counts
    // at once.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* create(const char* plistFile);
    // Reads and parses the file now and makes systems from it until at least `systems` are kept for it,
    // in use or free, so that the effects shown later take made ones: no file is first read and no
    // system made in a frame that shows them. The file then keeps that many (64 at least) once let go;
    // past them create() still makes new systems. False when the file gives no system (logged).
    static bool prepare(const std::string& plistFile, size_t systems);
    // Whether the pool of made systems holds a reference to this one (to make it again once let go).
    bool isKeptForReuse() const { return _keptForReuse; }

    void update(float dt) override;
    void draw(DrawList& list, const AffineTransform& nodeToScreen) override;
    void onEnter() override;

    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }
    void setEmissionRate(float perSecond) { _emissionRate = perSecond; }
    float getEmissionRate() const { return _emissionRate; }
    // -1 emits for ever.
    void setDuration(float seconds) { _duration = seconds; }
    float getDuration() const { return _duration; }
    void setTotalParticles(int count);
    int getTotalParticles() const { return _totalParticles; }
    int getParticleCount() const { return static_cast<int>(_particles.size()); }
    // When set, the system removes itself from its parent once it has stopped and its last particle died.
    void setAutoRemoveOnFinish(bool remove) { _autoRemoveOnFinish = remove; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    Mode getEmitterMode() const { return _mode; }
    float getLife() const { return _life; }
    float getAngle() const { return _angle; }
    float getSpeed() const { return _gravity.speed; }
    const Vec2& getGravity() const { return _gravity.gravity; }
    const Vec2& getPosVar() const { return _posVar; }

    // Stops emitting; living particles finish their lives.
    void stopSystem();
    // Removes every particle and starts emitting again from the beginning.
    void resetSystem();
    bool isActive() const { return _active; }

    Texture2D* getTexture() const { return _texture.get(); }
    void setTexture(Texture2D* texture) { _texture = texture; }
    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    // Every random draw of this system comes from its own generator; a seed makes a run repeatable.
    void setRandomSeed(uint32_t seed) { _random.seed(seed); }

    // Where a living particle is drawn, in the emitter's local space.
    std::vector<Vec2> particlePositions() const;

protected:
    ParticleSystem() = default;
    // `file` names the particle file in log lines.
    bool initWithDictionary(const PlistValue& dict, const std::string& folder, const std::string& file);

private:
    struct Colour { float r = 0, g = 0, b = 0, a = 0; };
    struct Particle {
        Vec2 pos;       // from the emission point, local units
        Vec2 startPos;  // the reference the particle was born at (world, parent or none, by position type)
        Colour colour, deltaColour;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        Vec2 dir;       // gravity mode: velocity
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode (radians)
    };
    // Where a particle is drawn in the node's own space: its offset from the emission point plus the place
    // it was born at, brought from where that was recorded (world, parent or nowhere) by birthToLocal().
    AffineTransform birthToLocal() const;
    Vec2 localPosition(const Particle& p, const AffineTransform& toLocal) const;

    float random11();  // uniform in [-1, 1]
    void addParticle();
    Vec2 currentReference() const;
    void finish();
    // Every value read from the file, taken from a system made from it.
    void takeFileValues(const ParticleSystem& prototype);
    friend class ParticleSystemPool;

    std::vector<Particle> _particles;
    bool _keptForReuse = false;
    std::mt19937 _random{std::random_device{}()};
    RefPtr<Texture2D> _texture;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    Mode _mode = Mode::GRAVITY;
    PositionType _positionType = PositionType::FREE;
    int _totalParticles = 0;
    float _duration = -1.f;
    float _elapsed = 0.f;
    float _emissionRate = 0.f;
    float _emitCounter = 0.f;
    bool _active = true;
    bool _autoRemoveOnFinish = false;

    Vec2 _sourcePosition, _posVar;
    float _life = 0, _lifeVar = 0;
    float _angle = 0, _angleVar = 0;
    float _startSize = 0, _startSizeVar = 0, _endSize = -1, _endSizeVar = 0;
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    Colour _startColour, _startColourVar, _endColour, _endColourVar;
    struct {
        Vec2 gravity;
        float speed = 0, speedVar = 0;
        float radialAccel = 0, radialAccelVar = 0;
        float tangentialAccel = 0, tangentialAccelVar = 0;
    } _gravity;
    struct {
        float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
        float rotatePerSecond = 0, rotatePerSecondVar = 0;
    } _radius;
};

}  // namespace engine
