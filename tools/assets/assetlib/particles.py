"""Particle systems: the power-up effects (shield / creation invincibility, magnet, rocket trail), the
trail effects sold in the shop, their white particle textures (tinted by the particle colours) and the
effect catalogue "effect/effect.json"."""
import json
import math

from .atlas import dict_plist
from .canvas import Canvas, circle, ellipse, polygon, rrect, radial, linear, rounded_star, heart

ADD = (770, 1)        # source alpha, one: glowing particles
BLEND = (770, 771)    # source alpha, one minus source alpha: opaque-looking particles


def tex_dot(d=32):
    cv = Canvas(d, d)
    c0 = d / 2.0
    cv.fill_path(lambda c: circle(c, c0, c0, c0), radial(c0, c0, 0, c0, [(0, (255, 255, 255), 1.0), (0.35, (255, 255, 255), 0.75),
                                                                         (1, (255, 255, 255), 0.0)]))
    return cv.image()


def tex_star(d=32):
    cv = Canvas(d, d)
    c0 = d / 2.0
    cv.fill_path(lambda c: circle(c, c0, c0, c0), radial(c0, c0, 0, c0, [(0, (255, 255, 255), 0.5), (1, (255, 255, 255), 0.0)]))
    cv.fill_path(lambda c: rounded_star(c, c0, c0, c0 * 0.92, c0 * 0.3, 4, -math.pi / 2), (255, 255, 255))
    return cv.image()


def tex_heart(d=32):
    cv = Canvas(d, d)
    c0 = d / 2.0
    cv.fill_path(lambda c: heart(c, c0, c0 + 1, c0 * 0.82), (255, 255, 255))
    cv.fill_path(lambda c: ellipse(c, c0 - 5, c0 - 4, 3, 2, -0.6), (255, 255, 255), 0.0)
    return cv.image()


def tex_bubble(d=32):
    cv = Canvas(d, d)
    c0 = d / 2.0
    cv.fill_path(lambda c: circle(c, c0, c0, c0 - 1), radial(c0, c0, 0, c0 - 1, [(0, (255, 255, 255), 0.08), (0.75, (255, 255, 255), 0.3),
                                                                                 (1, (255, 255, 255), 0.95)]))
    cv.fill_path(lambda c: ellipse(c, c0 - 5, c0 - 6, 4, 2.6, -0.7), (255, 255, 255), 0.9)
    return cv.image()


def tex_fire(d=32):
    cv = Canvas(d, d)
    c0 = d / 2.0
    cv.fill_path(lambda c: circle(c, c0, c0, c0), radial(c0, c0, 0, c0, [(0, (255, 255, 255), 0.95), (0.5, (255, 255, 255), 0.45),
                                                                         (1, (255, 255, 255), 0.0)]))
    return cv.image()


def tex_snow(d=32):
    cv = Canvas(d, d)
    c0 = d / 2.0
    for k in range(3):
        a = k * math.pi / 3
        dx, dy = math.cos(a) * (c0 - 3), math.sin(a) * (c0 - 3)
        cv.stroke_path(lambda c: (c.move_to(c0 - dx, c0 - dy), c.line_to(c0 + dx, c0 + dy)), (255, 255, 255), 2.6)
        for sg in (-1, 1):
            bx, by = c0 + sg * dx * 0.55, c0 + sg * dy * 0.55
            for t in (-1, 1):
                b = a + t * math.pi / 4 + (0 if sg > 0 else math.pi)
                cv.stroke_path(lambda c: (c.move_to(bx, by), c.line_to(bx + 5 * math.cos(b), by + 5 * math.sin(b))), (255, 255, 255), 2.0)
    cv.fill_path(lambda c: circle(c, c0, c0, 3), (255, 255, 255))
    return cv.image()


def tex_smoke(d=48):
    cv = Canvas(d, d)
    c0 = d / 2.0
    for (dx, dy, r) in ((-6, 3, 13), (6, 2, 12), (0, -6, 13), (0, 5, 12)):
        cv.fill_path(lambda c: circle(c, c0 + dx, c0 + dy, r), radial(c0 + dx, c0 + dy, 0, r, [(0, (255, 255, 255), 0.5), (1, (255, 255, 255), 0.0)]))
    return cv.image()


def tex_spark(d=32):
    cv = Canvas(d, d)
    c0 = d / 2.0
    cv.fill_path(lambda c: circle(c, c0, c0, c0), radial(c0, c0, 0, c0, [(0, (255, 255, 255), 0.6), (1, (255, 255, 255), 0.0)]))
    cv.fill_path(lambda c: ellipse(c, c0, c0, c0 - 1, 2.2), (255, 255, 255), 0.9)
    cv.fill_path(lambda c: ellipse(c, c0, c0, 2.2, c0 - 1), (255, 255, 255), 0.9)
    cv.fill_path(lambda c: circle(c, c0, c0, 3.5), (255, 255, 255))
    return cv.image()


def tex_petal(d=28):
    cv = Canvas(d, d)
    c0 = d / 2.0
    cv.fill_path(lambda c: ellipse(c, c0, c0, c0 - 3, c0 * 0.45, 0.6), (255, 255, 255))
    cv.stroke_path(lambda c: (c.move_to(c0 - 7, c0 - 5), c.line_to(c0 + 7, c0 + 5)), (220, 220, 220), 1.0, 0.8)
    return cv.image()


TEXTURES = {
    'particle_dot.png': tex_dot, 'particle_star.png': tex_star, 'particle_heart.png': tex_heart,
    'particle_bubble.png': tex_bubble, 'particle_fire.png': tex_fire, 'particle_snow.png': tex_snow,
    'particle_smoke.png': tex_smoke, 'particle_spark.png': tex_spark, 'particle_petal.png': tex_petal,
}


def _rgba(prefix, c):
    r, g, b, a = c
    return {prefix + 'Red': r, prefix + 'Green': g, prefix + 'Blue': b, prefix + 'Alpha': a}


def emitter(texture, start, finish, start_var=(0, 0, 0, 0), finish_var=(0, 0, 0, 0), blend=ADD, **kw):
    """A particle-system dictionary with every key of the format; values are floats except the
    integer-valued enums and counts."""
    d = dict(maxParticles=40, duration=-1.0, emitterType=0, angle=90.0, angleVariance=360.0,
             speed=30.0, speedVariance=10.0, particleLifespan=0.8, particleLifespanVariance=0.2,
             gravityx=0.0, gravityy=0.0, radialAcceleration=0.0, radialAccelVariance=0.0,
             tangentialAcceleration=0.0, tangentialAccelVariance=0.0,
             sourcePositionx=0.0, sourcePositiony=0.0, sourcePositionVariancex=4.0, sourcePositionVariancey=4.0,
             startParticleSize=16.0, startParticleSizeVariance=4.0, finishParticleSize=4.0, finishParticleSizeVariance=2.0,
             rotationStart=0.0, rotationStartVariance=0.0, rotationEnd=0.0, rotationEndVariance=0.0,
             maxRadius=0.0, maxRadiusVariance=0.0, minRadius=0.0, rotatePerSecond=0.0, rotatePerSecondVariance=0.0,
             blendFuncSource=blend[0], blendFuncDestination=blend[1], textureFileName=texture, positionType=1)
    d.update(_rgba('startColor', start))
    d.update(_rgba('startColorVariance', start_var))
    d.update(_rgba('finishColor', finish))
    d.update(_rgba('finishColorVariance', finish_var))
    d.update(kw)
    for k in ('maxParticles', 'emitterType', 'blendFuncSource', 'blendFuncDestination', 'positionType'):
        d[k] = int(d[k])
    if 'emissionRate' in d:
        d['emissionRate'] = float(d['emissionRate'])
    return d


def power_effects():
    return {
        # shield and creation invincibility: a ring of bubbles turning around the head (drawn at 0.4 on the
        # head, 1.0 on the third body sprite), 20 particles per second
        'effect/002_wudi.plist': emitter(
            'particle_bubble.png', (0.55, 0.9, 1.0, 0.95), (0.3, 0.75, 1.0, 0.0), (0.1, 0.05, 0.0, 0.05),
            emitterType=1, maxParticles=30, particleLifespan=1.3, particleLifespanVariance=0.2,
            maxRadius=72.0, maxRadiusVariance=4.0, minRadius=58.0, rotatePerSecond=110.0, rotatePerSecondVariance=20.0,
            startParticleSize=34.0, startParticleSizeVariance=8.0, finishParticleSize=14.0, finishParticleSizeVariance=4.0,
            angle=0.0, angleVariance=360.0, speed=0.0, speedVariance=0.0, emissionRate=20.0),
        # magnet: sparks spiral in toward the head from twice the eating reach
        'effect/003_citie.plist': emitter(
            'particle_spark.png', (1.0, 0.45, 0.5, 0.9), (1.0, 0.9, 0.9, 0.0), (0.0, 0.15, 0.15, 0.1),
            emitterType=1, maxParticles=30, particleLifespan=0.9, particleLifespanVariance=0.15,
            maxRadius=230.0, maxRadiusVariance=30.0, minRadius=8.0, rotatePerSecond=200.0, rotatePerSecondVariance=40.0,
            startParticleSize=30.0, startParticleSizeVariance=8.0, finishParticleSize=10.0, finishParticleSizeVariance=4.0,
            angle=0.0, angleVariance=360.0, speed=0.0, speedVariance=0.0, emissionRate=20.0),
        # rocket exhaust: a short flame pointing away from the nose (the rocket points up in its own space)
        'effect/004_daodan.plist': emitter(
            'particle_fire.png', (1.0, 0.85, 0.4, 1.0), (1.0, 0.25, 0.1, 0.0), (0.0, 0.1, 0.1, 0.0),
            maxParticles=50, angle=270.0, angleVariance=12.0, speed=70.0, speedVariance=20.0,
            particleLifespan=0.35, particleLifespanVariance=0.1, sourcePositionVariancex=2.0, sourcePositionVariancey=1.0,
            startParticleSize=16.0, startParticleSizeVariance=4.0, finishParticleSize=5.0, finishParticleSizeVariance=2.0,
            emissionRate=120.0),
    }


# id 500 + k; (file stem, display name, particle system, price, skin shown under it, rental term)
def trail_effects():
    T = []
    T.append(('sparkle', 'Sparkle', emitter('particle_star.png', (1.0, 0.95, 0.6, 1.0), (1.0, 0.8, 0.3, 0.0), (0.0, 0.05, 0.2, 0.0),
                                            maxParticles=36, speed=22.0, particleLifespan=0.9, startParticleSize=14.0,
                                            finishParticleSize=3.0, rotationEnd=180.0, rotationEndVariance=90.0,
                                            sourcePositionVariancex=8.0, sourcePositionVariancey=8.0, emissionRate=40.0),
              300, 4, '7 days'))
    T.append(('hearts', 'Hearts', emitter('particle_heart.png', (1.0, 0.45, 0.7, 1.0), (1.0, 0.6, 0.8, 0.0), (0.0, 0.1, 0.1, 0.0),
                                          blend=BLEND, maxParticles=24, speed=18.0, gravityy=26.0, particleLifespan=1.1,
                                          startParticleSize=14.0, finishParticleSize=8.0, rotationStartVariance=25.0,
                                          sourcePositionVariancex=8.0, sourcePositionVariancey=8.0, emissionRate=20.0),
              400, 2, '7 days'))
    T.append(('bubbles', 'Bubbles', emitter('particle_bubble.png', (0.6, 0.9, 1.0, 0.9), (0.6, 0.9, 1.0, 0.0), (0.1, 0.05, 0.0, 0.1),
                                            maxParticles=26, speed=12.0, gravityy=18.0, particleLifespan=1.3,
                                            startParticleSize=8.0, finishParticleSize=18.0, startParticleSizeVariance=3.0,
                                            sourcePositionVariancex=8.0, sourcePositionVariancey=8.0, emissionRate=20.0),
              400, 3, '7 days'))
    T.append(('flames', 'Flames', emitter('particle_fire.png', (1.0, 0.75, 0.25, 1.0), (0.9, 0.15, 0.05, 0.0), (0.0, 0.1, 0.1, 0.0),
                                          maxParticles=40, speed=26.0, gravityy=30.0, particleLifespan=0.55,
                                          startParticleSize=22.0, finishParticleSize=6.0, emissionRate=70.0),
              600, 8, '7 days'))
    T.append(('snow', 'Snowfall', emitter('particle_snow.png', (0.9, 0.97, 1.0, 1.0), (0.8, 0.9, 1.0, 0.0), (0.1, 0.03, 0.0, 0.0),
                                          blend=BLEND, maxParticles=28, speed=14.0, gravityy=-16.0, particleLifespan=1.3,
                                          startParticleSize=12.0, finishParticleSize=8.0, rotationEnd=160.0, rotationEndVariance=120.0,
                                          sourcePositionVariancex=10.0, sourcePositionVariancey=10.0, emissionRate=20.0),
              500, 9, '7 days'))
    T.append(('rainbow', 'Rainbow', emitter('particle_dot.png', (0.5, 0.5, 0.5, 1.0), (0.5, 0.5, 0.5, 0.0), (0.5, 0.5, 0.5, 0.0),
                                            maxParticles=40, speed=20.0, particleLifespan=0.9, startParticleSize=16.0,
                                            finishParticleSize=4.0, emissionRate=45.0),
              800, 0, '30 days'))
    T.append(('toxic', 'Toxic Cloud', emitter('particle_smoke.png', (0.45, 0.95, 0.35, 0.7), (0.2, 0.6, 0.1, 0.0), (0.1, 0.05, 0.1, 0.1),
                                              blend=BLEND, maxParticles=24, speed=10.0, particleLifespan=1.1,
                                              startParticleSize=16.0, finishParticleSize=34.0, rotationEnd=90.0, rotationEndVariance=90.0,
                                              emissionRate=20.0),
              600, 10, '30 days'))
    T.append(('spark', 'Thunder', emitter('particle_spark.png', (0.55, 0.85, 1.0, 1.0), (0.3, 0.5, 1.0, 0.0), (0.1, 0.1, 0.0, 0.0),
                                          maxParticles=36, speed=85.0, speedVariance=25.0, particleLifespan=0.28,
                                          particleLifespanVariance=0.08, startParticleSize=18.0, finishParticleSize=4.0,
                                          rotationStartVariance=180.0, emissionRate=110.0),
              900, 16, '30 days'))
    T.append(('petals', 'Petals', emitter('particle_petal.png', (1.0, 0.7, 0.82, 1.0), (1.0, 0.85, 0.9, 0.0), (0.0, 0.1, 0.1, 0.0),
                                          blend=BLEND, maxParticles=24, speed=20.0, gravityy=-10.0, particleLifespan=1.2,
                                          startParticleSize=13.0, finishParticleSize=9.0, rotationEnd=270.0, rotationEndVariance=180.0,
                                          sourcePositionVariancex=8.0, sourcePositionVariancey=8.0, emissionRate=20.0),
              700, 15, '30 days'))
    T.append(('shadow', 'Shadow', emitter('particle_smoke.png', (0.35, 0.2, 0.55, 0.75), (0.1, 0.05, 0.2, 0.0), (0.05, 0.05, 0.1, 0.1),
                                          blend=BLEND, maxParticles=26, speed=8.0, particleLifespan=1.0,
                                          startParticleSize=18.0, finishParticleSize=32.0, emissionRate=24.0),
              1200, 22, '30 days'))
    return T


def write_particles(pack):
    for name, fn in sorted(TEXTURES.items()):
        pack.png('effect/' + name, fn(), 'particles', 'particle texture (white, tinted by the system)')
    for rel, d in sorted(power_effects().items()):
        pack.data(rel, dict_plist(d), 'plist', 'particles')
    effects = []
    for k, (stem, display, d, price, skin, term) in enumerate(trail_effects()):
        eid = 500 + k
        rel = 'effect/%d_%s.plist' % (eid, stem)
        pack.data(rel, dict_plist(d), 'plist', 'particles')
        effects.append({'id': eid, 'usename': rel, 'price': price, 'name': rel, 'snakeid': skin,
                        'name2': display, 'limitDays': term})
    pack.data('effect/effect.json', json.dumps({'effects': effects}, indent=2, ensure_ascii=False) + '\n', 'json', 'catalogue')
    return effects
