"""Pictures of a match: the field tile, food and power-up sheet, the controls, the HUD pieces, the
rocket and the gear obstacle."""
import math

from PIL import Image

from . import palette as P
from . import icons as I
from .atlas import write_sheet
from .canvas import Canvas, circle, ellipse, polygon, rrect, radial, linear, rounded_star, set_color

GROUP = 'game'


# ----------------------------------------------------------------------------------------
# field

def map_tile():
    """Seamless 256 x 256 tile of soft hexagonal scales on a deep blue-grey; 5 cells across and 3 row
    pairs down so the pattern wraps exactly (the hexagons are 4 % squashed to fit)."""
    W = H = 256
    cv = Canvas(W, H)
    cv.fill_path(lambda c: c.rectangle(0, 0, W, H), (30, 37, 54))
    nx, ny = 5, 3
    a = W / float(nx)            # horizontal period
    v = H / float(ny)            # vertical period (two rows)
    r = v / 3.0                  # hexagon "radius" along y
    hw = a / 2.0
    # deterministic per-cell brightness: a fixed table so neighbouring tiles match
    shade = [0, 3, 1, 4, 2, 1, 4, 0, 2, 3, 2, 0, 3, 1, 4, 4, 2, 1, 3, 0, 1, 4, 0, 2, 3, 3, 1, 2, 0, 4]

    def hexpath(c, cx, cy, k=1.0):
        pts = []
        for i in range(6):
            ang = math.pi / 2 + i * math.pi / 3
            pts.append((cx + hw * k * math.cos(ang) / math.cos(math.pi / 6), cy + r * k * math.sin(ang)))
        polygon(c, pts)

    idx = 0
    for row in range(-1, 2 * ny + 1):
        for col in range(-1, nx + 1):
            cx = col * a + (hw if row % 2 else 0)
            cy = row * v / 2.0
            s = shade[((row % (2 * ny)) * nx + (col % nx)) % len(shade)]
            base = P.mix((36, 45, 66), (44, 55, 80), s / 4.0)
            cv.fill_path(lambda c: hexpath(c, cx, cy, 0.9),
                         radial(cx, cy - r * 0.3, 0, r * 1.1, [(0, P.lighten(base, 0.08)), (1, P.darken(base, 0.12))]))
            cv.stroke_path(lambda c: hexpath(c, cx, cy, 0.9), (70, 86, 120), 1.2, 0.35)
            idx += 1
    return cv.image()


# ----------------------------------------------------------------------------------------
# food and power-ups (node/node.plist)

FOOD_SIZE = 30
POWER_SIZE = 52


def food_orb(col):
    cv = Canvas(FOOD_SIZE, FOOD_SIZE)
    c0 = FOOD_SIZE / 2.0
    cv.fill_path(lambda c: circle(c, c0, c0, c0), radial(c0, c0, 0, c0, [(0, col, 0.55), (0.45, col, 0.22), (1, col, 0.0)]))
    rim = P.darken(col, 0.25) if col != (245, 245, 250) else (190, 200, 220)
    cv.fill_path(lambda c: circle(c, c0, c0, 8.0), radial(c0 - 2, c0 - 2, 0, 9, [(0, P.lighten(col, 0.75)), (0.55, col), (1, rim)]))
    cv.fill_path(lambda c: ellipse(c, c0 - 2.2, c0 - 2.6, 2.6, 1.8, -0.6), (255, 255, 255), 0.85)
    return cv.image()


def power_badge(kind):
    cv = Canvas(POWER_SIZE, POWER_SIZE)
    c0 = POWER_SIZE / 2.0
    col = {'magnet': (255, 84, 96), 'shield': (60, 190, 255), 'rocket': (255, 150, 40)}[kind]
    cv.fill_path(lambda c: circle(c, c0, c0, c0), radial(c0, c0, 0, c0, [(0, col, 0.6), (0.55, col, 0.25), (1, col, 0.0)]))
    cv.shadow(lambda c: circle(c, c0, c0, 15.5), 1.5, 0, 1.0, (0, 0, 0), 0.4)
    cv.fill_path(lambda c: circle(c, c0, c0, 15.5), radial(c0, c0 - 5, 0, 17, [(0, (255, 255, 255)), (1, (222, 230, 240))]))
    cv.stroke_path(lambda c: circle(c, c0, c0, 15.5), col, 2.4)
    if kind == 'magnet':
        I.magnet(cv, c0, c0 + 1, 9.5, (235, 60, 70))
    elif kind == 'shield':
        I.shield(cv, c0, c0, 10, (40, 150, 240), inner=(140, 215, 255))
    else:
        I.rocket(cv, c0, c0, 9.5, (255, 140, 40), fin=(226, 60, 52), window=(255, 255, 255), angle=math.pi / 4,
                 flame=(255, 200, 60))
    return cv.image()


def write_food(pack):
    frames = [('node%d.png' % k, food_orb(P.FOOD[k])) for k in range(12)]
    frames.append(('node12.png', power_badge('magnet')))
    frames.append(('node13.png', power_badge('shield')))
    frames.append(('node14.png', power_badge('rocket')))
    write_sheet(pack, 'node/node.plist', frames, 256, 'food', 'food kinds 0-11, magnet, shield, rocket')


# ----------------------------------------------------------------------------------------
# controls

def joystick_base():
    S = 200
    cv = Canvas(S, S)
    c0 = S / 2.0
    cv.fill_path(lambda c: circle(c, c0, c0, 97), radial(c0, c0, 0, 97, [(0, (255, 255, 255), 0.04), (0.8, (255, 255, 255), 0.12),
                                                                          (1, (255, 255, 255), 0.18)]))
    cv.stroke_path(lambda c: circle(c, c0, c0, 95), (255, 255, 255), 3.0, 0.45)
    cv.stroke_path(lambda c: circle(c, c0, c0, 62), (255, 255, 255), 1.5, 0.18)
    for i in range(4):
        ang = i * math.pi / 2
        ctx = cv.ctx
        ctx.save()
        ctx.translate(c0, c0)
        ctx.rotate(ang)
        cv.fill_path(lambda c: polygon(c, [(78, 0), (68, -9), (68, 9)]), (255, 255, 255), 0.55)
        ctx.restore()
    return cv.image()


def joystick_knob():
    S = 100
    cv = Canvas(S, S)
    c0 = S / 2.0
    cv.shadow(lambda c: circle(c, c0, c0 + 2, 44), 3, 0, 0, (0, 0, 0), 0.45)
    cv.fill_path(lambda c: circle(c, c0, c0, 44), radial(c0, c0 - 14, 0, 52, [(0, (255, 255, 255)), (0.7, (226, 236, 246)),
                                                                              (1, (180, 196, 214))]))
    cv.stroke_path(lambda c: circle(c, c0, c0, 30), (160, 180, 205), 2.0, 0.5)
    return cv.image()


def glossy_circle(cv, cx, cy, r, col, lip=True, alpha=1.0, shadow=True):
    """The round-button look shared by every circular control: soft shadow, a darker lip below,
    a vertical gradient face and a soft highlight."""
    if shadow:
        cv.shadow(lambda c: circle(c, cx, cy + 2.5, r), 3, 0, 0, (0, 0, 0), 0.35 * alpha)
    if lip:
        cv.fill_path(lambda c: circle(c, cx, cy + 2.5, r), P.darken(col, 0.28), alpha)
    cv.fill_path(lambda c: circle(c, cx, cy, r), linear(0, cy - r, 0, cy + r, [(0, P.lighten(col, 0.22), alpha), (1, col, alpha)]))
    cv.fill_path(lambda c: ellipse(c, cx, cy - r * 0.45, r * 0.7, r * 0.38),
                 linear(0, cy - r * 0.85, 0, cy - r * 0.05, [(0, (255, 255, 255), 0.45 * alpha), (1, (255, 255, 255), 0.0)]))


def speed_button():
    S = 132
    cv = Canvas(S, S)
    c0 = S / 2.0
    cv.fill_path(lambda c: circle(c, c0, c0, 64), radial(c0, c0, 40, 64, [(0, (255, 170, 40), 0.35), (1, (255, 170, 40), 0.0)]))
    glossy_circle(cv, c0, c0 - 1, 52, (255, 146, 36), alpha=0.92)
    I.chevrons(cv, c0 + 3, c0 - 1, 24, (255, 255, 255))
    return cv.image()


def speed_button_down():
    """The boost button while held: pushed into its lip (face 2 px lower, no drop shadow), a deeper
    orange, a bright ring and a stronger halo, so that a held boost reads at a glance."""
    S = 132
    cv = Canvas(S, S)
    c0 = S / 2.0
    cv.fill_path(lambda c: circle(c, c0, c0, 64), radial(c0, c0, 36, 64, [(0, (255, 196, 70), 0.75), (1, (255, 170, 40), 0.0)]))
    col = P.darken((255, 146, 36), 0.12)
    cv.fill_path(lambda c: circle(c, c0, c0 + 1.5, 52), P.darken(col, 0.3), 0.95)
    cv.fill_path(lambda c: circle(c, c0, c0 + 1, 51), linear(0, c0 - 50, 0, c0 + 52, [(0, col, 0.96), (1, P.lighten(col, 0.12), 0.96)]))
    cv.inner_shadow(lambda c: circle(c, c0, c0 + 1, 51), 5, 0, 3, (90, 40, 0), 0.45)
    cv.stroke_path(lambda c: circle(c, c0, c0 + 1, 53), (255, 246, 214), 3.0, 0.95)
    I.chevrons(cv, c0 + 3, c0 + 1, 22, (255, 255, 255))
    return cv.image()


POWER_COL = [(236, 72, 86), (48, 170, 240), (255, 140, 30)]


def power_button(i, on):
    S = 86
    cv = Canvas(S, S)
    c0 = S / 2.0
    if on:
        glossy_circle(cv, c0, c0 - 1, 37, POWER_COL[i])
        cv.stroke_path(lambda c: circle(c, c0, c0 - 1, 37), (255, 255, 255), 2.5, 0.9)
        ink = (255, 255, 255)
        alpha = 1.0
    else:
        cv.fill_path(lambda c: circle(c, c0, c0, 37), (20, 26, 40), 0.45)
        cv.stroke_path(lambda c: circle(c, c0, c0, 37), (255, 255, 255), 2.5, 0.35)
        ink = (200, 208, 220)
        alpha = 0.55
    icv = Canvas(S, S)
    if i == 0:
        I.magnet(icv, c0, c0 + 2, 19, ink, tip=(255, 255, 255) if not on else (255, 230, 230))
    elif i == 1:
        I.shield(icv, c0, c0, 20, ink, inner=P.lighten(POWER_COL[1], 0.35) if on else (120, 130, 150))
    else:
        I.rocket(icv, c0, c0, 19, ink, fin=P.darken(POWER_COL[2], 0.15) if on else (140, 148, 160),
                 window=POWER_COL[1] if on else (120, 130, 150), angle=math.pi / 4)
    img = icv.image()
    if not on:
        r, g, b, a = img.split()
        a = a.point(lambda v: int(v * alpha))
        img = Image.merge('RGBA', (r, g, b, a))
    cv.paste(img, 0, 0)
    return cv.image()


def badge(d=32, col=(240, 70, 70)):
    cv = Canvas(d, d)
    c0 = d / 2.0
    cv.shadow(lambda c: circle(c, c0, c0 + 1, c0 - 2.5), 1.5, 0, 0, (0, 0, 0), 0.35)
    cv.fill_path(lambda c: circle(c, c0, c0, c0 - 2.5), linear(0, 0, 0, d, [(0, P.lighten(col, 0.2)), (1, P.darken(col, 0.1))]))
    cv.stroke_path(lambda c: circle(c, c0, c0, c0 - 2.5), (255, 255, 255), 2.0)
    return cv.image()


# ----------------------------------------------------------------------------------------
# HUD

def digit_strip():
    """"game/num.png": 11 cells of 26 x 35, colon first, then 0-9."""
    W, H, N = 26, 35, 11
    cv = Canvas(W * N, H)
    chars = [':'] + [str(d) for d in range(10)]
    for i, ch in enumerate(chars):
        x = i * W + W / 2.0
        fn = lambda c: cv.text_path(c, ch, x, H / 2.0 + 0.5, 31, True, 'c')
        cv.shadow(fn, 1.5, 0, 1.5, (0, 0, 0), 0.55)
        cv.stroke_path(fn, (40, 30, 20), 3.2, 0.85)
        cv.fill_path(fn, linear(0, 4, 0, H - 4, [(0, (255, 250, 225)), (0.5, (255, 222, 110)), (1, (255, 170, 40))]))
    return cv.image()


def dot(col, d=18):
    cv = Canvas(d, d)
    c0 = d / 2.0
    cv.fill_path(lambda c: circle(c, c0, c0, c0), radial(c0, c0, 0, c0, [(0, col, 0.5), (1, col, 0.0)]))
    cv.fill_path(lambda c: circle(c, c0, c0, c0 * 0.5), radial(c0 - 1, c0 - 1, 0, c0 * 0.6, [(0, P.lighten(col, 0.6)), (1, col)]))
    return cv.image()


MEDAL = {1: ((255, 214, 64), (214, 150, 20)), 2: ((222, 230, 240), (150, 162, 180)), 3: ((240, 170, 110), (180, 100, 50))}


def medal(n, d):
    cv = Canvas(d, d)
    c0 = d / 2.0
    hi, lo = MEDAL[n]
    r = c0 - 1.5
    cv.shadow(lambda c: circle(c, c0, c0 + 0.8, r), 1.2, 0, 0, (0, 0, 0), 0.4)
    cv.fill_path(lambda c: circle(c, c0, c0, r), linear(0, 0, 0, d, [(0, P.lighten(hi, 0.3)), (1, lo)]))
    cv.fill_path(lambda c: circle(c, c0, c0, r * 0.74), linear(0, d, 0, 0, [(0, P.lighten(hi, 0.2)), (1, lo)]))
    cv.text(str(n), c0, c0 + 0.5, r * 1.05, (255, 255, 255), outline=P.darken(lo, 0.25), outline_w=1.0)
    return cv.image()


def rank_medal(n, d=50):
    """Bigger medal with a ribbon for the rank board."""
    cv = Canvas(d, d)
    c0 = d / 2.0
    hi, lo = MEDAL[n]
    rib = [(235, 80, 80), (70, 150, 240), (80, 190, 120)][n - 1]
    for sg in (-1, 1):
        cv.fill_path(lambda c: polygon(c, [(c0 + sg * 3, c0), (c0 + sg * 13, 2), (c0 + sg * 20, 2), (c0 + sg * 10, c0)]), rib)
    r = d * 0.33
    cy = c0 + 5
    cv.shadow(lambda c: circle(c, c0, cy + 1, r), 1.5, 0, 0, (0, 0, 0), 0.4)
    cv.fill_path(lambda c: circle(c, c0, cy, r), linear(0, cy - r, 0, cy + r, [(0, P.lighten(hi, 0.3)), (1, lo)]))
    cv.fill_path(lambda c: circle(c, c0, cy, r * 0.75), linear(0, cy + r, 0, cy - r, [(0, P.lighten(hi, 0.2)), (1, lo)]))
    cv.text(str(n), c0, cy + 0.5, r * 1.1, (255, 255, 255), outline=P.darken(lo, 0.25), outline_w=1.2)
    return cv.image()


def hud_plate():
    """The backing plate under the leaderboard column and the countdown: the HUD panel's shape, nearly
    opaque, so that snakes and their name tags passing beneath never show through the rows."""
    S = 30
    cv = Canvas(S, S)
    cv.fill_path(lambda c: rrect(c, 0, 0, S, S, 9), (12, 16, 28), 0.86)
    cv.stroke_path(lambda c: rrect(c, 1, 1, S - 2, S - 2, 8), (255, 255, 255), 1.5, 0.16)
    return cv.image()


WALL_ALONG, WALL_ACROSS = 128, 96
WALL_BODY = 44   # rows of wall outside the field
WALL_RIM = 6     # the bright lip on the field's edge
WALL_STRIPE = 32


def wall_strip():
    """One tile of the field's edge, repeated along it: the top 44 rows are the wall beyond the edge
    (red and dark hazard stripes at 45 degrees, period 32, so the 128-wide tile repeats seamlessly), then a
    bright rim on the edge itself, then a red warning glow fading over the last 46 units of the field.
    Drawn for the top edge (outside up); the other edges turn it."""
    W, H = WALL_ALONG, WALL_ACROSS
    cv = Canvas(W, H)
    body = WALL_BODY
    cv.fill_path(lambda c: rrect(c, 0, 0, W, body, 0), linear(0, 0, 0, body, [(0, (44, 26, 40)), (1, (70, 34, 48))]))
    def stripes(c):
        for k in range(-2, W // WALL_STRIPE + 3):
            x = k * WALL_STRIPE
            polygon(c, [(x, 0), (x + WALL_STRIPE / 2.0, 0), (x + WALL_STRIPE / 2.0 - body, body), (x - body, body)])
    cv.ctx.save()
    cv.ctx.rectangle(0, 3, W, body - 6)
    cv.ctx.clip()
    cv.fill_path(stripes, linear(0, 0, 0, body, [(0, P.RED_DARK), (0.5, P.RED), (1, P.RED_DARK)]), 0.92)
    cv.ctx.restore()
    # bevels: a dark seam on the outer side, a light one toward the field
    cv.fill_path(lambda c: rrect(c, 0, 0, W, 3, 0), (20, 12, 22), 0.9)
    cv.fill_path(lambda c: rrect(c, 0, body - 3, W, 3, 0), (255, 190, 170), 0.35)
    cv.fill_path(lambda c: rrect(c, 0, body, W, WALL_RIM, 0),
                 linear(0, body, 0, body + WALL_RIM, [(0, (255, 236, 200)), (1, (255, 140, 96))]))
    glow0 = body + WALL_RIM
    cv.fill_path(lambda c: rrect(c, 0, glow0, W, H - glow0, 0),
                 linear(0, glow0, 0, H, [(0, (255, 80, 70), 0.55), (0.45, (255, 70, 64), 0.22), (1, (255, 60, 60), 0.0)]))
    return cv.image()


def opacity_panel():
    S = 30
    cv = Canvas(S, S)
    cv.fill_path(lambda c: rrect(c, 0, 0, S, S, 8), (10, 14, 24), 0.42)
    cv.stroke_path(lambda c: rrect(c, 0.75, 0.75, S - 1.5, S - 1.5, 7.5), (255, 255, 255), 1.0, 0.12)
    return cv.image()


# ----------------------------------------------------------------------------------------
# rocket and gear

def scene_rocket():
    W, H = 28, 58
    cv = Canvas(W, H)
    cx = W / 2.0
    cv.shadow(lambda c: ellipse(c, cx, 30, 10, 25), 2, 0, 0, (0, 0, 0), 0.35)
    for sg in (-1, 1):
        cv.fill_path(lambda c: polygon(c, [(cx + sg * 5, 33), (cx + sg * 12.5, 45), (cx + sg * 12.5, 52), (cx + sg * 5, 47)]),
                     (226, 60, 52))
    body = lambda c: (c.new_sub_path(), c.move_to(cx, 2.5), c.curve_to(cx + 10, 12, cx + 7.5, 33, cx + 6, 50),
                      c.line_to(cx - 6, 50), c.curve_to(cx - 7.5, 33, cx - 10, 12, cx, 2.5), c.close_path())
    cv.fill_path(body, linear(cx - 8, 0, cx + 8, 0, [(0, (200, 206, 218)), (0.45, (255, 255, 255)), (1, (170, 178, 194))]))
    cv.ctx.save()
    body(cv.ctx)
    cv.ctx.clip()
    cv.fill_path(lambda c: rrect(c, 0, 0, W, 12, 0), (236, 66, 56))
    cv.ctx.restore()
    cv.stroke_path(body, (110, 118, 136), 1.0, 0.8)
    cv.fill_path(lambda c: circle(c, cx, 22.5, 3.9), radial(cx - 1, 21.5, 0, 4.2, [(0, (160, 230, 255)), (1, (30, 110, 200))]))
    cv.stroke_path(lambda c: circle(c, cx, 22.5, 3.9), (110, 118, 136), 1.0)
    cv.fill_path(lambda c: rrect(c, cx - 1.3, 35, 2.6, 15, 1.3), (226, 60, 52))
    cv.fill_path(lambda c: rrect(c, cx - 5, 50, 10, 4.5, 2), (90, 96, 110))
    return cv.image()


def gear():
    S = 132
    cv = Canvas(S, S)
    c0 = S / 2.0
    teeth = 14
    def saw(c):
        c.new_sub_path()
        for i in range(teeth):
            a0 = i * 2 * math.pi / teeth
            a1 = a0 + 2 * math.pi / teeth
            c.line_to(c0 + 50 * math.cos(a0), c0 + 50 * math.sin(a0))
            c.line_to(c0 + 64 * math.cos(a0 + 0.16), c0 + 64 * math.sin(a0 + 0.16))
            c.line_to(c0 + 52 * math.cos(a1 - 0.03), c0 + 52 * math.sin(a1 - 0.03))
        c.close_path()
    cv.shadow(saw, 3, 0, 0, (0, 0, 0), 0.55)
    cv.fill_path(saw, radial(c0, c0, 20, 64, [(0, (210, 216, 226)), (0.7, (160, 168, 182)), (1, (110, 118, 132))]))
    cv.stroke_path(saw, (70, 76, 90), 1.4, 0.8)
    cv.fill_path(lambda c: circle(c, c0, c0, 40), linear(0, c0 - 40, 0, c0 + 40, [(0, (255, 96, 80)), (1, (190, 40, 40))]))
    cv.stroke_path(lambda c: circle(c, c0, c0, 40), (120, 30, 30), 1.5, 0.8)
    for i in range(6):
        a = i * math.pi / 3 + 0.3
        cv.fill_path(lambda c: circle(c, c0 + 25 * math.cos(a), c0 + 25 * math.sin(a), 5.5), (120, 20, 20), 0.55)
    cv.fill_path(lambda c: circle(c, c0, c0, 13), radial(c0 - 3, c0 - 3, 0, 14, [(0, (250, 250, 255)), (1, (140, 148, 162))]))
    I.cross(cv, c0, c0, 7, (90, 96, 110), w=2.2)
    return cv.image()


def write_game(pack):
    pack.png('map_01.png', map_tile(), 'field', 'seamless 256x256 tile, repeated over the field')
    write_food(pack)
    pack.png('game/circle.png', joystick_base(), GROUP, 'joystick ring; radius = half width')
    pack.png('game/ctrbt.png', joystick_knob(), GROUP, 'knob, drawn at 0.8 and opacity 125')
    pack.png('game/speed.png', speed_button(), GROUP, 'boost button')
    pack.png('game/speed_down.png', speed_button_down(), GROUP, 'boost button, held')
    pack.png('game/wall.png', wall_strip(), GROUP, 'field edge, repeated along it; rim at row %d' % WALL_BODY)
    pack.png('game/hudplate.png', hud_plate(), GROUP, 'backing plate under the leaderboard and the timer',
             nine=[(None, (250, 420)), (None, (150, 48))])
    for i in range(3):
        pack.png('game/unbt%d.png' % i, power_button(i, False), GROUP, ['magnet', 'shield', 'rocket'][i] + ' off')
        pack.png('game/bt%d.png' % i, power_button(i, True), GROUP, ['magnet', 'shield', 'rocket'][i] + ' on')
    pack.png('game/notice.png', badge(32), GROUP, 'power-up count badge')
    pack.png('game/num.png', digit_strip(), GROUP, '26x35 cells: colon, 0-9')
    pack.png('game/green.png', dot((92, 210, 50)), GROUP)
    pack.png('game/yellow.png', dot((255, 224, 52)), GROUP)
    pack.png('game/red.png', dot((255, 58, 52)), GROUP)
    pack.png('game/opacity.png', opacity_panel(), GROUP, 'HUD panels', nine=[(None, (240, 40)), (None, (240, 61)), (None, (240, 288))])
    for n in (1, 2, 3):
        pack.png('game/%d.png' % n, medal(n, 26), GROUP, 'leaderboard row %d' % n)
    for n in (1, 2, 3):
        pack.png('rank/%d.png' % n, rank_medal(n), 'rank', 'rank board place %d' % n)
    pack.png('game/scene_rocket.png', scene_rocket(), GROUP, 'rocket, points up')
    pack.png('game/gear.png', gear(), GROUP, 'gear obstacle')
