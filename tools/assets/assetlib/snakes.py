"""Snake skins: the catalogue entries, the sprite frames (head, two bodies, two tails per skin) that the
game chains along a snake, the shop previews and the round avatars ("account/<id>.png").

Frames face +x (the game rotates a sprite by -heading), so everything that shows direction (eyes,
horns, tongue, tail point) is laid out along x. Shading is symmetric about the centre so a segment
looks right at any rotation."""
import math

from PIL import Image

from . import palette as P
from .canvas import Canvas, circle, ellipse, polygon, rrect, heart, rounded_star, radial, linear, set_color

BODY = 44      # body frame size; the disk has radius BODY_R
BODY_R = 19
TAIL = 40
HEAD_W, HEAD_H = 64, 56


def S(id_, name, a, b, pattern, eyes, extra, food, price, rim=None):
    return dict(id=id_, name=name, a=P.hex_rgb(a), b=P.hex_rgb(b), pattern=pattern, eyes=eyes,
                extra=extra, food=food, price=price, rim=P.hex_rgb(rim) if rim else None)


# id, display name, colour A, colour B, body pattern, eyes, head extra, food kinds, price
SKINS = [
    S(0, 'Mint', '#4FBE80', '#B6ECCC', 'spine', 'round', None, (4, 3), 0),
    S(1, 'Ember', '#FF7A2F', '#FFC84A', 'bands', 'angry', None, (1, 0), 200),
    S(2, 'Bubblegum', '#FF7EB9', '#FFFFFF', 'stripe', 'cute', 'blush', (10, 11), 200),
    S(3, 'Lagoon', '#2F8DFF', '#6FE3FF', 'wave', 'round', None, (7, 6), 200),
    S(4, 'Sunny', '#FFD23F', '#FF9F1C', 'spots', 'cute', None, (2, 1), 300),
    S(5, 'Grape', '#8A5CF6', '#D4C2FF', 'bands', 'sleepy', None, (8, 9), 300),
    S(6, 'Tiger', '#FF9A1F', '#2B2118', 'tiger', 'angry', 'whiskers', (1, 2), 500),
    S(7, 'Zebra', '#F4F4F6', '#26262E', 'stripe', 'googly', None, (11, 11), 500),
    S(8, 'Lava', '#5A1A1A', '#FF6A1A', 'cracks', 'angry', 'horns', (0, 1), 600),
    S(9, 'Frost', '#BFEFFF', '#FFFFFF', 'crystal', 'round', 'ears', (6, 11), 600),
    S(10, 'Sprout', '#6CCB3A', '#2F8A2A', 'leaf', 'round', 'tongue', (3, 4), 400),
    S(11, 'Candy', '#FF4D5E', '#FFF4F4', 'bands', 'heart', None, (0, 11), 400),
    S(12, 'Midnight', '#1F2A5C', '#FFE27A', 'stars', 'star', None, (7, 2), 700, rim='#6F86D8'),
    S(13, 'Bumble', '#FFD000', '#2A2320', 'bands', 'cute', 'antenna', (2, 1), 500),
    S(14, 'Jade', '#19B39A', '#0E7A6A', 'scales', 'mask', 'band', (5, 4), 700),
    S(15, 'Coral', '#FF7F6A', '#FFE3C7', 'spots', 'cat', 'ears', (0, 10), 500),
    S(16, 'Robo', '#9AA7B8', '#4FD1FF', 'rivets', 'visor', 'antenna', (11, 6), 900),
    S(17, 'Leopard', '#E9B45A', '#5B3A1C', 'rosette', 'cat', None, (1, 2), 800),
    S(18, 'Melon', '#FF5A6E', '#43B649', 'melon', 'cute', 'leafhat', (0, 4), 600),
    S(19, 'Neon', '#1B1F2E', '#3DF5FF', 'neon', 'shades', None, (6, 9), 1000, rim='#3DF5FF'),
    S(20, 'Cocoa', '#8B5A3C', '#F3D9B1', 'bands', 'sleepy', None, (1, 11), 300),
    S(21, 'Royal', '#5B2A9E', '#FFC83D', 'stripe', 'round', 'crown', (9, 2), 1500),
    S(22, 'Galaxy', '#2A1454', '#FF6AD5', 'galaxy', 'cyclops', None, (8, 10), 2000, rim='#9B7BFF'),
    S(23, 'Aurum', '#F2B824', '#FFF1A8', 'metal', 'shades', 'crown', (2, 1), 3000),
]


def frame_names(skin):
    k = 's%02d' % skin['id']
    return dict(head=k + '_head.png', body=[k + '_body0.png', k + '_body1.png'],
                tail=[k + '_tail0.png', k + '_tail1.png'], shop='shop_s%02d.png' % skin['id'])


# ----------------------------------------------------------------------------------------
# segment drawing

def _disk_fill(cv, cx, cy, r, col, k_light=0.28, k_dark=0.22):
    cv.fill_path(lambda c: circle(c, cx, cy, r),
                 radial(cx, cy, 0, r, [(0, P.lighten(col, k_light)), (0.65, col), (1, P.darken(col, k_dark))]))


def _pattern(cv, cx, cy, r, skin, variant):
    """Pattern inside the disk (clip is set by the caller). variant 0/1 = first/second frame."""
    a, b, pat = skin['a'], skin['b'], skin['pattern']
    ctx = cv.ctx
    if pat == 'spine':
        for dx in (-8, 0, 8):
            rr = 3.2 if dx == 0 else 2.4
            cv.fill_path(lambda c: circle(c, cx + dx + (4 if variant else 0), cy, rr), b, 0.85)
    elif pat == 'stripe':
        w = 9.0
        off = 0 if variant == 0 else None
        if off is not None:
            cv.fill_path(lambda c: rrect(c, cx - w / 2, cy - r - 2, w, 2 * r + 4, 0), b)
    elif pat == 'wave':
        def wave(c, y0):
            c.move_to(cx - r - 2, y0)
            for i in range(9):
                x = cx - r + i * (2 * r / 8.0)
                c.line_to(x, y0 + 3.2 * math.sin(i * math.pi / 2 + variant * math.pi))
        cv.stroke_path(lambda c: wave(c, cy - 6), b, 3.2, 0.9)
        cv.stroke_path(lambda c: wave(c, cy + 6), b, 3.2, 0.9)
    elif pat == 'spots':
        spots = [(-7, -7, 4.2), (6, 4, 5.0), (-5, 8, 3.0), (9, -9, 2.6)] if variant == 0 else \
                [(5, -6, 4.6), (-8, 3, 4.0), (3, 10, 3.2), (-10, -10, 2.4)]
        for (dx, dy, rr) in spots:
            cv.fill_path(lambda c: circle(c, cx + dx, cy + dy, rr), b, 0.95)
    elif pat == 'tiger':
        for sg in (-1, 1):
            base = cx - 3 + (6 if variant else 0)
            cv.fill_path(lambda c: polygon(c, [(base - 3, cy + sg * (r + 2)), (base + 3, cy + sg * (r + 2)),
                                               (base + 1.5, cy + sg * 5), (base - 1, cy + sg * 4)]), b, 0.92)
            cv.fill_path(lambda c: polygon(c, [(base - 10, cy + sg * (r + 2)), (base - 6, cy + sg * (r + 2)),
                                               (base - 7, cy + sg * 10)]), b, 0.9)
    elif pat == 'cracks':
        glow = b
        paths = [[(-14, -6), (-5, -2), (0, -9), (8, -5), (15, 2)], [(-12, 9), (-3, 4), (5, 10), (13, 8)]] if variant == 0 else \
                [[(-15, 2), (-6, 6), (2, 0), (9, 6), (14, -3)], [(-8, -12), (-2, -5), (6, -11)]]
        for pts in paths:
            fn = lambda c: (c.move_to(cx + pts[0][0], cy + pts[0][1]),
                            [c.line_to(cx + x, cy + y) for (x, y) in pts[1:]])
            cv.shadow(fn, 2.0, 0, 0, glow, 0.9, stroke=3.0)
            cv.stroke_path(fn, P.lighten(glow, 0.4), 1.8)
    elif pat == 'crystal':
        pts = [(-8, -6), (7, 7), (-4, 9), (9, -8), (0, 0)] if variant == 0 else [(6, -5), (-8, 6), (2, 11), (-10, -9), (0, 0)]
        for (dx, dy) in pts:
            cv.fill_path(lambda c: rounded_star(c, cx + dx, cy + dy, 3.4, 1.2, 4, 0), b, 0.95)
    elif pat == 'leaf':
        cv.stroke_path(lambda c: (c.move_to(cx - r, cy), c.line_to(cx + r, cy)), b, 2.0, 0.8)
        for i in range(-2, 3):
            x = cx + i * 6 + (3 if variant else 0)
            cv.stroke_path(lambda c: (c.move_to(x, cy), c.line_to(x - 5, cy - 8)), b, 1.6, 0.7)
            cv.stroke_path(lambda c: (c.move_to(x, cy), c.line_to(x - 5, cy + 8)), b, 1.6, 0.7)
    elif pat == 'stars':
        pts = [(-8, -7, 2.6), (6, 5, 2.0), (-3, 9, 1.4), (9, -9, 1.6), (1, -2, 1.2)] if variant == 0 else \
              [(7, -6, 2.4), (-7, 6, 2.0), (3, 10, 1.3), (-10, -8, 1.5), (-1, 1, 1.1)]
        for (dx, dy, rr) in pts:
            cv.shadow(lambda c: circle(c, cx + dx, cy + dy, rr), 1.5, 0, 0, b, 0.8)
            cv.fill_path(lambda c: rounded_star(c, cx + dx, cy + dy, rr * 1.6, rr * 0.55, 4, 0), b)
    elif pat == 'scales':
        for row in range(-2, 3):
            for col in range(-2, 3):
                x = cx + col * 9 + (4.5 if row % 2 else 0) + (4.5 if variant else 0)
                y = cy + row * 7.5
                cv.stroke_path(lambda c: (c.new_sub_path(), c.arc(x, y, 5, 0.15 * math.pi, 0.85 * math.pi)), b, 1.6, 0.75)
    elif pat == 'rivets':
        cv.stroke_path(lambda c: (c.move_to(cx, cy - r), c.line_to(cx, cy + r)), P.darken(a, 0.3), 1.4, 0.8)
        cv.fill_path(lambda c: rrect(c, cx - 12, cy - 3.5, 24, 7, 3.5), P.darken(a, 0.45))
        cv.fill_path(lambda c: rrect(c, cx - 10, cy - 2, 20, 4, 2), b, 0.95 if variant == 0 else 0.55)
        for (dx, dy) in ((-9, -10), (9, -10), (-9, 10), (9, 10)):
            cv.fill_path(lambda c: circle(c, cx + dx, cy + dy, 1.8), P.lighten(a, 0.5))
    elif pat == 'rosette':
        pts = [(-7, -7), (7, 5), (-4, 9), (8, -9)] if variant == 0 else [(6, -6), (-8, 5), (3, 10), (-9, -9)]
        for (dx, dy) in pts:
            cv.stroke_path(lambda c: ellipse(c, cx + dx, cy + dy, 3.6, 3.0, 0.4), b, 1.8, 0.9)
            cv.fill_path(lambda c: circle(c, cx + dx, cy + dy, 1.4), P.darken(a, 0.2), 0.8)
    elif pat == 'melon':
        if variant == 0:
            for (dx, dy) in ((-6, -5), (5, 4), (-2, 8), (7, -8), (-9, 4)):
                cv.fill_path(lambda c: ellipse(c, cx + dx, cy + dy, 1.5, 2.4, 0.6), (40, 30, 30))
        else:
            for k in (-8, 0, 8):
                cv.stroke_path(lambda c: (c.move_to(cx + k, cy - r), c.curve_to(cx + k + 4, cy - 6, cx + k - 4, cy + 6, cx + k, cy + r)),
                               P.darken(b, 0.3), 3.0, 0.8)
    elif pat == 'neon':
        col = b if variant == 0 else P.hex_rgb('#FF4FD8')
        cv.shadow(lambda c: circle(c, cx, cy, r - 5), 2.5, 0, 0, col, 0.9, stroke=3)
        cv.stroke_path(lambda c: circle(c, cx, cy, r - 5), P.lighten(col, 0.5), 2.2)
    elif pat == 'galaxy':
        cv.fill_path(lambda c: circle(c, cx + (5 if variant else -5), cy + (-4 if variant else 4), r * 0.8),
                     radial(cx, cy, 0, r, [(0, b, 0.55), (1, b, 0.0)]))
        for (dx, dy, rr) in ((-8, -6, 1.4), (6, 6, 1.1), (3, -9, 0.9), (-4, 8, 1.0), (9, -2, 0.8)):
            cv.fill_path(lambda c: circle(c, cx + dx * (1 if variant else -1), cy + dy, rr), (255, 255, 255), 0.95)
    elif pat == 'metal':
        cv.fill_path(lambda c: circle(c, cx, cy, r),
                     linear(cx - r, cy - r, cx + r, cy + r, [(0, P.lighten(a, 0.5)), (0.45, a), (0.55, P.darken(a, 0.15)),
                                                             (1, P.lighten(a, 0.2))]))
        cv.stroke_path(lambda c: circle(c, cx, cy, r - 5), b, 1.5, 0.9 if variant == 0 else 0.4)


def _body_colour(skin, variant):
    if skin['pattern'] == 'bands':
        return skin['a'] if variant == 0 else skin['b']
    if skin['pattern'] == 'melon':
        return skin['a'] if variant == 0 else skin['b']
    return skin['a']


def draw_segment(skin, variant, r, size, tail=False):
    cv = Canvas(size, size)
    cx = cy = size / 2.0
    col = _body_colour(skin, variant)
    rim = skin['rim'] or P.darken(col, 0.38)

    def shape(c):
        if tail:
            # teardrop: round at the front, a soft point to the back (-x)
            c.new_sub_path()
            c.arc(cx + 3, cy, r, -math.pi / 2, math.pi / 2)
            c.curve_to(cx - r * 0.6, cy + r, cx - r * 1.1, cy + r * 0.35, cx - r * 1.35, cy)
            c.curve_to(cx - r * 1.1, cy - r * 0.35, cx - r * 0.6, cy - r, cx + 3, cy - r)
            c.close_path()
        else:
            circle(c, cx, cy, r)

    cv.shadow(shape, 2.2, 0, 0, (0, 0, 0), 0.45)
    cv.fill_path(shape, radial(cx, cy, 0, r, [(0, P.lighten(col, 0.3)), (0.62, col), (1, P.darken(col, 0.22))]))
    ctx = cv.ctx
    ctx.save()
    shape(ctx)
    ctx.clip()
    _pattern(cv, cx + (2 if tail else 0), cy, r, skin, variant)
    # soft spine highlight keeps the disks from looking flat
    cv.fill_path(lambda c: ellipse(c, cx, cy, r * 0.55, r * 0.28), radial(cx, cy, 0, r * 0.55, [(0, (255, 255, 255), 0.22), (1, (255, 255, 255), 0)]))
    ctx.restore()
    cv.stroke_path(shape, rim, 1.6, 0.75)
    return cv.image()


def _eye(cv, x, y, r, style, skin, side):
    white, ink = (255, 255, 255), (24, 24, 32)
    if style in ('round', 'cute', 'angry', 'sleepy', 'heart', 'star', 'cat', 'googly'):
        rr = r * (1.25 if style in ('cute', 'googly') else 1.0)
        cv.shadow(lambda c: circle(c, x, y, rr), 1.0, 0, 0, (0, 0, 0), 0.35)
        cv.fill_path(lambda c: circle(c, x, y, rr), white)
        if style == 'heart':
            cv.fill_path(lambda c: heart(c, x + 0.8, y, rr * 0.72), (235, 40, 80))
        elif style == 'star':
            cv.fill_path(lambda c: rounded_star(c, x + 0.6, y, rr * 0.9, rr * 0.42), (255, 190, 30))
        elif style == 'cat':
            cv.fill_path(lambda c: ellipse(c, x + 1.2, y, rr * 0.32, rr * 0.8), ink)
        elif style == 'googly':
            cv.fill_path(lambda c: circle(c, x + 2.2, y + side * 1.5, rr * 0.5), ink)
        else:
            pr = rr * (0.62 if style == 'cute' else 0.55)
            cv.fill_path(lambda c: circle(c, x + rr * 0.28, y, pr), ink)
            cv.fill_path(lambda c: circle(c, x + rr * 0.45, y - pr * 0.45, pr * 0.38), white)
            if style == 'cute':
                cv.fill_path(lambda c: circle(c, x + rr * 0.05, y + pr * 0.5, pr * 0.2), white)
        if style == 'angry':
            # brow across the inner top of the eye, slanting toward the nose
            cv.fill_path(lambda c: polygon(c, [(x - rr - 1, y - side * (rr + 2.5)), (x + rr + 1.5, y - side * (rr * 0.1)),
                                               (x + rr + 1.5, y - side * (rr * 0.1 - 3)), (x - rr - 1, y - side * (rr - 0.8))]),
                         P.darken(skin['a'], 0.55))
        if style == 'sleepy':
            col = P.darken(skin['a'], 0.1)
            cv.fill_path(lambda c: (c.new_sub_path(), c.arc(x, y, rr + 0.6, math.pi, 2 * math.pi) if side < 0 else
                                    c.arc(x, y, rr + 0.6, 0, math.pi), c.close_path()), col)
            cv.stroke_path(lambda c: (c.move_to(x - rr, y), c.line_to(x + rr, y)), P.darken(skin['a'], 0.5), 1.4)
    elif style == 'visor':
        pass


def draw_head(skin):
    cv = Canvas(HEAD_W, HEAD_H)
    cx, cy = HEAD_W / 2.0, HEAD_H / 2.0
    a, b = skin['a'], skin['b']
    rim = skin['rim'] or P.darken(a, 0.38)
    rx, ry = 23.0, 21.0
    extra, eyes = skin['extra'], skin['eyes']

    # parts that sit under the head outline
    if extra == 'tongue':
        cv.stroke_path(lambda c: (c.move_to(cx + rx - 4, cy), c.line_to(cx + rx + 5, cy), c.line_to(cx + rx + 8, cy - 3.5),
                                  c.move_to(cx + rx + 5, cy), c.line_to(cx + rx + 8, cy + 3.5)), (230, 50, 80), 2.4)
    if extra == 'horns':
        for sg in (-1, 1):
            cv.fill_path(lambda c: polygon(c, [(cx - 6, cy + sg * 15), (cx - 2, cy + sg * 20), (cx - 17, cy + sg * 26.5)]),
                         (245, 235, 220))
    if extra == 'ears':
        for sg in (-1, 1):
            cv.fill_path(lambda c: polygon(c, [(cx - 12, cy + sg * 14), (cx + 2, cy + sg * 18), (cx - 8, cy + sg * 27)]), a)
            cv.fill_path(lambda c: polygon(c, [(cx - 9, cy + sg * 16.5), (cx - 1, cy + sg * 18.5), (cx - 7, cy + sg * 23.5)]),
                         P.lighten(b, 0.2) if skin['pattern'] != 'crystal' else (255, 200, 220))
    if extra == 'antenna':
        for sg in (-1, 1):
            cv.stroke_path(lambda c: (c.move_to(cx + 10, cy + sg * 9), c.curve_to(cx + 20, cy + sg * 14, cx + 24, cy + sg * 18, cx + 27, cy + sg * 22)),
                           P.darken(b if skin['pattern'] == 'bands' else a, 0.3), 2.0)
            cv.fill_path(lambda c: circle(c, cx + 27, cy + sg * 22, 3.2), b if skin['pattern'] != 'bands' else (255, 90, 90))
    if extra == 'whiskers':
        for sg in (-1, 1):
            for k in (-1, 1):
                cv.stroke_path(lambda c: (c.move_to(cx + 14, cy + sg * 5), c.line_to(cx + 28, cy + sg * (8 + k * 3))), (40, 30, 25), 1.2, 0.8)

    head = lambda c: ellipse(c, cx, cy, rx, ry)
    cv.shadow(head, 2.4, 0, 0, (0, 0, 0), 0.5)
    cv.fill_path(head, radial(cx + 3, cy, 0, rx, [(0, P.lighten(a, 0.32)), (0.65, a), (1, P.darken(a, 0.22))]))
    ctx = cv.ctx
    ctx.save()
    head(ctx)
    ctx.clip()
    if skin['pattern'] in ('stripe', 'bands') and extra != 'crown':
        # a collar of the second colour at the back of the head ties the head to the banded body
        cv.fill_path(lambda c: rrect(c, cx - rx - 2, cy - ry - 2, 9, 2 * ry + 4, 0), b, 0.95)
    elif skin['pattern'] in ('spots', 'rosette', 'stars', 'crystal'):
        sk = dict(skin)
        _pattern(cv, cx - 8, cy, 16, sk, 0)
    elif skin['pattern'] == 'tiger':
        for sg in (-1, 1):
            cv.fill_path(lambda c: polygon(c, [(cx - 14, cy + sg * (ry + 2)), (cx - 9, cy + sg * (ry + 2)), (cx - 10, cy + sg * 9)]), b)
            cv.fill_path(lambda c: polygon(c, [(cx - 4, cy + sg * (ry + 2)), (cx + 1, cy + sg * (ry + 2)), (cx - 1, cy + sg * 12)]), b)
    elif skin['pattern'] in ('neon', 'metal', 'galaxy', 'scales', 'cracks', 'wave', 'leaf', 'melon', 'rivets', 'spine'):
        _pattern(cv, cx - 9, cy, 17, skin, 0)
    cv.fill_path(lambda c: ellipse(c, cx + 2, cy, rx * 0.6, ry * 0.3),
                 radial(cx + 2, cy, 0, rx * 0.6, [(0, (255, 255, 255), 0.2), (1, (255, 255, 255), 0)]))
    # nostrils
    for sg in (-1, 1):
        cv.fill_path(lambda c: ellipse(c, cx + rx - 4.5, cy + sg * 3.2, 1.3, 0.9), P.darken(a, 0.5), 0.7)
    if extra == 'blush':
        for sg in (-1, 1):
            cv.fill_path(lambda c: ellipse(c, cx + 4, cy + sg * 15, 4.2, 2.6), (255, 110, 150), 0.55)
    if extra == 'band':
        cv.fill_path(lambda c: rrect(c, cx - 2, cy - ry - 2, 8, 2 * ry + 4, 0), (230, 50, 60))
    if eyes == 'mask':
        cv.fill_path(lambda c: rrect(c, cx + 2, cy - ry, 15, 2 * ry, 7), (30, 30, 40), 0.9)
    ctx.restore()
    cv.stroke_path(head, rim, 1.6, 0.75)

    if extra == 'band':
        for sg in (-1, 1):
            cv.fill_path(lambda c: polygon(c, [(cx - 4, cy + sg * (ry - 2)), (cx - 16, cy + sg * (ry + 5)), (cx - 12, cy + sg * (ry + 1))]),
                         (230, 50, 60))

    # eyes
    ex = cx + 8.5
    if eyes == 'cyclops':
        cv.shadow(lambda c: circle(c, ex, cy, 9.5), 1.2, 0, 0, (0, 0, 0), 0.4)
        cv.fill_path(lambda c: circle(c, ex, cy, 9.5), (255, 255, 255))
        cv.fill_path(lambda c: circle(c, ex + 2.5, cy, 5.5), radial(ex + 2.5, cy, 0, 5.5, [(0, (40, 200, 255)), (1, (20, 60, 160))]))
        cv.fill_path(lambda c: circle(c, ex + 3, cy, 2.6), (15, 15, 25))
        cv.fill_path(lambda c: circle(c, ex + 4.5, cy - 2.4, 1.5), (255, 255, 255))
    elif eyes == 'shades':
        def glasses(c):
            rrect(c, ex - 5, cy - 17, 11, 14, 5)
            rrect(c, ex - 5, cy + 3, 11, 14, 5)
        cv.shadow(glasses, 1.2, 0, 0, (0, 0, 0), 0.4)
        cv.fill_path(glasses, linear(ex - 5, 0, ex + 6, 0, [(0, (20, 20, 30)), (1, (60, 60, 90))]))
        cv.fill_path(lambda c: rrect(c, ex - 1, cy - 3.5, 3, 7, 1), (20, 20, 30))
        cv.stroke_path(lambda c: (c.move_to(ex - 2, cy - 14), c.line_to(ex + 3, cy - 9)), (255, 255, 255), 1.4, 0.6)
        cv.stroke_path(lambda c: (c.move_to(ex - 2, cy + 6), c.line_to(ex + 3, cy + 11)), (255, 255, 255), 1.4, 0.6)
    elif eyes == 'visor':
        cv.shadow(lambda c: rrect(c, ex - 5, cy - 16, 11, 32, 5), 1.2, 0, 0, (0, 0, 0), 0.4)
        cv.fill_path(lambda c: rrect(c, ex - 5, cy - 16, 11, 32, 5), (25, 30, 45))
        for sg in (-1, 1):
            cv.shadow(lambda c: rrect(c, ex - 1.5, cy + sg * 8 - 3, 5, 6, 2), 2.0, 0, 0, skin['b'], 1.0)
            cv.fill_path(lambda c: rrect(c, ex - 1.5, cy + sg * 8 - 3, 5, 6, 2), P.lighten(skin['b'], 0.5))
    elif eyes == 'mask':
        for sg in (-1, 1):
            cv.fill_path(lambda c: circle(c, ex + 1, cy + sg * 9, 4.8), (255, 255, 255))
            cv.fill_path(lambda c: circle(c, ex + 2.4, cy + sg * 9, 2.6), (20, 20, 28))
    else:
        for sg in (-1, 1):
            _eye(cv, ex, cy + sg * 9.5, 6.0, eyes, skin, sg)

    if extra == 'crown':
        cx2 = cx - 10
        def crown(c):
            polygon(c, [(cx2 - 7, cy - 12), (cx2 + 5, cy - 12), (cx2 + 1, cy - 7), (cx2 + 8, cy - 4), (cx2 + 2, cy),
                        (cx2 + 8, cy + 4), (cx2 + 1, cy + 7), (cx2 + 5, cy + 12), (cx2 - 7, cy + 12)])
        cv.shadow(crown, 1.2, 0, 0, (0, 0, 0), 0.5)
        cv.fill_path(crown, linear(cx2 - 7, 0, cx2 + 8, 0, [(0, (240, 160, 20)), (1, (255, 225, 90))]))
        for gy in (-7, 0, 7):
            cv.fill_path(lambda c: circle(c, cx2 - 2.5, cy + gy, 1.8), (230, 40, 80) if gy == 0 else (60, 160, 255))
    if extra == 'leafhat':
        cv.fill_path(lambda c: ellipse(c, cx - 12, cy - 4, 7, 4, -0.6), (80, 190, 70))
        cv.stroke_path(lambda c: (c.move_to(cx - 10, cy + 1), c.line_to(cx - 15, cy - 8)), (40, 120, 40), 1.4)
    return cv.image()


def skin_frames(skin):
    names = frame_names(skin)
    out = [(names['head'], draw_head(skin))]
    for v in (0, 1):
        out.append((names['body'][v], draw_segment(skin, v, BODY_R, BODY)))
    for v in (0, 1):
        out.append((names['tail'][v], draw_segment(skin, v, 14, TAIL, tail=True)))
    return out


# ----------------------------------------------------------------------------------------
# compositions built from the frames

def snake_along(cv, frames, pts, scale=1.0):
    """Draws a snake on a canvas from head-first points, the way the game chains sprites:
    body frames alternate by index parity, the tail frame is chosen by the tail's parity."""
    head, body, tail = frames
    n = len(pts)
    for i in range(n - 1, -1, -1):
        if i == 0:
            img = head
        elif i == n - 1:
            img = tail[0] if i % 2 == 1 else tail[1]
        else:
            img = body[0] if i % 2 == 1 else body[1]
        p = pts[i]
        q = pts[i - 1] if i > 0 else (2 * pts[0][0] - pts[1][0], 2 * pts[0][1] - pts[1][1])
        ang = math.atan2(q[1] - p[1], q[0] - p[0])
        cv.paste(img, p[0], p[1], scale=scale, rotate=ang, center=True)


def path_points(fn, t0, t1, spacing, count):
    """Points spaced `spacing` apart along a parametric curve fn(t) -> (x, y), starting at t0."""
    pts = [fn(t0)]
    t = t0
    dt = (t1 - t0) / 4000.0
    acc = 0.0
    last = pts[0]
    while len(pts) < count and (t1 - t) * (t1 - t0) > 0:
        t += dt
        p = fn(t)
        acc += math.hypot(p[0] - last[0], p[1] - last[1])
        last = p
        if acc >= spacing:
            pts.append(p)
            acc = 0.0
    return pts


def frames_of(sheet_frames, skin):
    n = frame_names(skin)
    return (sheet_frames[n['head']], [sheet_frames[x] for x in n['body']], [sheet_frames[x] for x in n['tail']])


SHOP_W, SHOP_H = 210, 230


def shop_preview(sheet_frames, skin):
    cv = Canvas(SHOP_W, SHOP_H)
    fr = frames_of(sheet_frames, skin)
    cx = SHOP_W / 2.0
    # a relaxed S from the head at the top right down to the tail at the bottom left
    fn = lambda t: (cx + 52 * math.sin(t * 2.1 + 0.9) - 6 * t, 38 + t * 48)
    pts = path_points(fn, 0.0, 3.6, 17.0, 15)
    cv.shadow(lambda c: ellipse(c, cx, SHOP_H - 14, 72, 8), 5, 0, 0, (0, 0, 0), 0.16)
    snake_along(cv, fr, pts, scale=1.1)
    return cv.image()


AVATAR = 90


def avatar(sheet_frames, skin):
    """Round portrait: the head large in the middle, facing up and to the right, with the body curling
    away below it."""
    cv = Canvas(AVATAR, AVATAR)
    c0 = AVATAR / 2.0
    r = AVATAR / 2.0 - 0.5
    dark = skin['pattern'] in ('neon', 'galaxy', 'stars')
    bg1 = P.lighten(skin['a'], 0.3 if dark else 0.75)
    bg2 = P.lighten(skin['a'], 0.08 if dark else 0.48)
    cv.fill_path(lambda c: circle(c, c0, c0, r), radial(c0, c0 * 0.6, 0, r * 1.25, [(0, bg1), (1, bg2)]))
    ctx = cv.ctx
    ctx.save()
    circle(ctx, c0, c0, r)
    ctx.clip()
    head, body, tail = frames_of(sheet_frames, skin)
    # body: an arc from under the head around to the lower left
    hx, hy = c0 + 4, c0 - 4
    n = 7
    for i in range(n, 0, -1):
        a = math.radians(80 + i * 26)
        px, py = hx - 6 + 30 * math.cos(a) + 8, hy + 22 + 22 * math.sin(a) - 4 + i * 1.5
        ang = math.radians(80 + i * 26 - 90)
        img = body[0] if i % 2 else body[1]
        cv.paste(img, px, py, scale=1.3, rotate=ang, center=True)
    cv.paste(head, hx, hy, scale=1.5, rotate=math.radians(-55), center=True)
    ctx.restore()
    cv.stroke_path(lambda c: circle(c, c0, c0, r - 1), (255, 255, 255), 2.0, 0.9)
    return cv.image()
