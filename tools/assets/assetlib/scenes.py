"""Full-screen pictures (1280 x 720, the design resolution): the lobby background, the start-up
logos and notice, and the three rule pages; plus the game logo."""
import math

from . import palette as P
from . import icons as I
from .canvas import Canvas, circle, ellipse, polygon, rrect, radial, linear, rounded_star, heart
from . import snakes as SN
from . import game as G

W, H = 1280, 720
TITLE = 'COIL ARENA'


def _confetti(cv, seed, n, area, rmin, rmax, alpha):
    """Scattered food-coloured dots; positions from a small fixed LCG so the picture never changes."""
    x0, y0, x1, y1 = area
    s = seed
    for i in range(n):
        s = (s * 1103515245 + 12345) & 0x7fffffff
        x = x0 + (s % 10000) / 10000.0 * (x1 - x0)
        s = (s * 1103515245 + 12345) & 0x7fffffff
        y = y0 + (s % 10000) / 10000.0 * (y1 - y0)
        s = (s * 1103515245 + 12345) & 0x7fffffff
        r = rmin + (s % 1000) / 1000.0 * (rmax - rmin)
        col = P.FOOD[i % 11]
        cv.fill_path(lambda c: circle(c, x, y, r * 1.8), radial(x, y, 0, r * 1.8, [(0, col, alpha * 0.7), (1, col, 0)]))
        cv.fill_path(lambda c: circle(c, x, y, r * 0.7), col, alpha)


def _hex_field(cv, size, col, alpha, width=1.5):
    r = size
    hw = r * math.cos(math.pi / 6)
    rows = int(H / (1.5 * r)) + 3
    cols = int(W / (2 * hw)) + 3
    for row in range(-1, rows):
        for colm in range(-1, cols):
            cx = colm * 2 * hw + (hw if row % 2 else 0)
            cy = row * 1.5 * r
            pts = [(cx + r * math.cos(math.pi / 2 + k * math.pi / 3), cy + r * math.sin(math.pi / 2 + k * math.pi / 3)) for k in range(6)]
            cv.stroke_path(lambda c: polygon(c, pts), col, width, alpha)


def lobby_background(frames):
    cv = Canvas(W, H)
    cv.fill_path(lambda c: c.rectangle(0, 0, W, H), linear(0, 0, 0, H, [(0, (231, 249, 240)), (1, (196, 236, 215))]))
    cv.fill_path(lambda c: c.rectangle(0, 0, W, H), radial(W * 0.5, H * 0.45, 50, W * 0.7, [(0, (255, 255, 255), 0.55), (1, (255, 255, 255), 0.0)]))
    _hex_field(cv, 46, (255, 255, 255), 0.45, 2.0)
    for (x, y, r, a) in ((120, 110, 180, 0.35), (1180, 640, 230, 0.3), (1150, 90, 120, 0.25), (80, 640, 140, 0.25)):
        cv.fill_path(lambda c: circle(c, x, y, r), radial(x, y, 0, r, [(0, (255, 255, 255), a), (1, (255, 255, 255), 0)]))
    _confetti(cv, 7, 34, (0, 0, W, H), 3, 7, 0.35)
    # two friendly snakes sleeping along the edges, faded into the background
    layer = Canvas(W, H)
    for k, (skin, fn, t0, t1, n) in enumerate([
            (3, lambda t: (t, 712 - 26 * math.sin(t / 110.0)), -40, 430, 21),
            (1, lambda t: (1246 + 18 * math.sin(t / 70.0), 170 + t), 0, 420, 19)]):
        fr = SN.frames_of(frames, SN.SKINS[skin])
        pts = SN.path_points(fn, t1, t0, 21, n)
        SN.snake_along(layer, fr, pts, scale=1.2)
    cv.paste(layer.image(), 0, 0, alpha=0.3)
    return cv.image()


def game_logo(frames, w=760, h=300):
    cv = Canvas(w, h)
    cx = w / 2.0
    # snake curling beneath the title
    fr = SN.frames_of(frames, SN.SKINS[0])
    fn = lambda t: (cx - 300 + t, 238 + 22 * math.sin(t / 60.0))
    pts = SN.path_points(fn, 600, 0, 22, 28)
    layer = Canvas(w, h)
    SN.snake_along(layer, fr, pts, scale=1.25)
    cv.paste(layer.image(), 0, 0)
    words = [('COIL', 108, 88), ('ARENA', 92, 182)]
    for word, size, y in words:
        fn = lambda c, word=word, size=size, y=y: cv.text_path(c, word, cx, y, size, True, 'c')
        cv.shadow(fn, 6, 0, 8, (0, 60, 30), 0.45, stroke=26)
        cv.stroke_path(fn, (255, 255, 255), 26)
        cv.stroke_path(fn, P.GREEN_DEEP, 14)
        cv.fill_path(fn, linear(0, y - size * 0.5, 0, y + size * 0.4, [(0, (255, 244, 150)), (0.5, (255, 206, 64)), (1, (255, 140, 30))]))
        cv.fill_path(fn, linear(0, y - size * 0.5, 0, y, [(0, (255, 255, 255), 0.55), (1, (255, 255, 255), 0.0)]))
    # a sparkle or two
    for (x, y, s) in ((cx + 250, 50, 16), (cx - 262, 150, 11)):
        cv.fill_path(lambda c: rounded_star(c, x, y, s, s * 0.32, 4, 0), (255, 255, 255))
    return cv.image()


def studio_logo():
    w, h = 560, 320
    cv = Canvas(w, h)
    cx = w / 2.0
    # mark: two interlocking rings (two cores) in the brand colours
    for dx, col in ((-26, P.GREEN), (26, P.BLUE)):
        cv.stroke_path(lambda c: circle(c, cx + dx, 104, 52), col, 16)
    cv.stroke_path(lambda c: (c.new_sub_path(), c.arc(cx - 26, 104, 52, -0.6, 0.6)), P.GREEN, 16)
    cv.fill_path(lambda c: circle(c, cx, 104, 9), P.ORANGE)
    cv.text('TWO CORES', cx, 218, 54, (60, 66, 78))
    spaced = '  '.join('STUDIO')
    cv.text(spaced, cx, 268, 22, (140, 150, 160), bold=False)
    return cv.image()


def _para(cv, lines, x, y, size, col, lh=None, anchor='l', bold=False):
    lh = lh or size * 1.45
    for i, ln in enumerate(lines):
        cv.text(ln, x, y + i * lh, size, col, bold=bold, anchor=anchor)


def _page_base(title, page):
    cv = Canvas(W, H)
    cv.fill_path(lambda c: c.rectangle(0, 0, W, H), linear(0, 0, 0, H, [(0, (231, 249, 240)), (1, (200, 238, 218))]))
    _hex_field(cv, 46, (255, 255, 255), 0.4, 2.0)
    _confetti(cv, 11 + page, 18, (0, 0, W, H), 3, 6, 0.3)
    cv.shadow(lambda c: rrect(c, 90, 70, 1100, 560, 30), 8, 0, 6, (0, 60, 30), 0.22)
    cv.fill_path(lambda c: rrect(c, 90, 70, 1100, 560, 30), (255, 255, 255))
    cv.fill_path(lambda c: rrect(c, 90, 70, 1100, 84, (30, 30, 0, 0)), linear(0, 70, 0, 154, [(0, P.lighten(P.GREEN, 0.15)), (1, P.GREEN)]))
    cv.text(title, 640, 113, 40, (255, 255, 255), shadow=(1.5, 0, 2, P.GREEN_DEEP, 0.6))
    cv.text('%d / 3' % page, 1130, 113, 22, (255, 255, 255), anchor='r', bold=False)
    # page dots
    for k in range(3):
        x = 640 + (k - 1) * 30
        if k == page - 1:
            cv.fill_path(lambda c: rrect(c, x - 14, 660, 28, 12, 6), P.GREEN)
        else:
            cv.fill_path(lambda c: circle(c, x, 666, 6), (255, 255, 255))
            cv.stroke_path(lambda c: circle(c, x, 666, 6), P.GREEN, 2)
    if page < 3:
        cv.text('Swipe for more', 640, 700, 18, P.GREEN_DEEP, bold=False)
    return cv


def rule_pages(frames):
    pages = []
    ink, soft = (70, 76, 84), (120, 128, 136)

    # 1: eat and grow
    cv = _page_base('Eat and grow', 1)
    fr = SN.frames_of(frames, SN.SKINS[0])
    fn = lambda t: (150 + t, 330 + 40 * math.sin(t / 70.0))
    pts = SN.path_points(fn, 400, 0, 21, 19)
    for k in range(7):
        x = 600 + k * 34
        cv.paste(G.food_orb(P.FOOD[(k * 3) % 12]), x, 332 + 24 * math.sin(k), center=True, scale=1.3)
    layer = Canvas(W, H)
    SN.snake_along(layer, fr, pts, scale=1.3)
    cv.paste(layer.image(), 0, 0)
    cv.text('Eat food to grow longer and thicker', 640, 440, 30, ink)
    _para(cv, ['Steer through the arena and collect the glowing food.',
               'The longer you get, the higher you climb on the leaderboard.'], 640, 490, 22, soft, anchor='c')
    # crash hint
    # The pill is sized to its line: the cross, the text, and the same margin at either end.
    hint = 'Touching another snake with your head, or the wall, ends your run'
    pill_w = 70 + cv.text_extents(hint, 19).x_advance + 40
    pill_x = 640 - pill_w / 2
    cv.fill_path(lambda c: rrect(c, pill_x, 556, pill_w, 56, 28), (255, 240, 236))
    I.cross(cv, pill_x + 40, 584, 11, P.RED, w=4.5)
    cv.text(hint, pill_x + 70, 584, 19, (200, 80, 70), anchor='l')
    pages.append(cv.image())

    # 2: controls
    cv = _page_base('Controls', 2)
    cols = [(300, 'Steer', ['Drag the joystick', 'in any direction']),
            (640, 'Boost', ['Hold to speed up.', 'Boosting costs mass']),
            (980, 'Power-ups', ['Tap a lit button', 'to use what you collected'])]
    cv.fill_path(lambda c: circle(c, 300, 300, 96), (30, 37, 54))
    cv.paste(G.joystick_base(), 300, 300, center=True, scale=0.9)
    cv.paste(G.joystick_knob(), 330, 282, center=True, scale=0.72, alpha=0.85)
    cv.paste(G.speed_button(), 640, 300, center=True, scale=1.15)
    for i in range(3):
        cv.paste(G.power_button(i, True), 900 + i * 80, 300, center=True)
    for (x, head, lines) in cols:
        cv.text(head, x, 440, 30, ink)
        _para(cv, lines, x, 486, 21, soft, anchor='c')
    pages.append(cv.image())

    # 3: power-ups and modes
    cv = _page_base('Power-ups and modes', 3)
    items = [(G.power_badge('magnet'), 'Magnet', 'Eat from twice as far for 5 seconds'),
             (G.power_badge('shield'), 'Shield', 'Safe from bodies for 5 s, stops one rocket'),
             (G.power_badge('rocket'), 'Rocket', 'Flies ahead and knocks out the first snake hit')]
    for i, (img, name, text) in enumerate(items):
        y = 212 + i * 92
        cv.paste(img, 190, y, center=True, scale=1.5)
        cv.text(name, 240, y - 14, 26, ink, anchor='l')
        cv.text(text, 240, y + 18, 19, soft, anchor='l', bold=False)
    cv.stroke_path(lambda c: (c.move_to(700, 180), c.line_to(700, 470)), (226, 232, 230), 2)
    modes = [('Endless', 'Play as long as you last'),
             ('Timed', 'Biggest snake after five minutes'),
             ('Sport', 'Up to six players, be the last one')]
    for i, (name, text) in enumerate(modes):
        y = 212 + i * 92
        col = [P.ORANGE, P.PURPLE, P.RED][i]
        cv.fill_path(lambda c: circle(c, 760, y, 26), col)
        [I.infinity, lambda cv_, x, y_, s, c: I.stopwatch(cv_, x, y_, s, c, col), I.swords][i](cv, 760, y, 15, (255, 255, 255))
        cv.text(name, 802, y - 14, 26, ink, anchor='l')
        cv.text(text, 802, y + 18, 19, soft, anchor='l', bold=False)
    cv.text('Pick up power-ups on the field, then tap their buttons to use them.', 640, 540, 20, soft, bold=False)
    pages.append(cv.image())
    return pages


def warning_page():
    cv = Canvas(W, H)
    cv.fill_path(lambda c: c.rectangle(0, 0, W, H), linear(0, 0, 0, H, [(0, (250, 253, 251)), (1, (226, 245, 235))]))
    cv.text('Play well', 640, 168, 52, P.GREEN_DEEP)
    cv.fill_path(lambda c: rrect(c, 560, 206, 160, 6, 3), P.GREEN)
    rows = [(lambda cv_, x, y: I.stopwatch(cv_, x, y, 22, (255, 255, 255), P.GREEN), 'Take a short break after every hour of play.'),
            (lambda cv_, x, y: I.heart_icon(cv_, x, y + 2, 22, (255, 255, 255)), 'Rest your eyes and keep a comfortable distance from the screen.'),
            (lambda cv_, x, y: I.persons(cv_, x, y + 2, 20, (255, 255, 255), (220, 240, 230)), 'Be kind to other players. Have fun and play fair.')]
    for i, (glyph, text) in enumerate(rows):
        y = 300 + i * 100
        cv.fill_path(lambda c: circle(c, 270, y, 34), P.GREEN)
        glyph(cv, 270, y)
        cv.text(text, 330, y, 28, (80, 88, 96), anchor='l', bold=False)
    cv.text('Moderate play is healthy play.', 640, 640, 22, (140, 150, 156), bold=False)
    return cv.image()


def mode_snake(frames):
    """Decoration for the mode cards: a snake of the given skin crossing the card's lower right."""
    def draw(cv, skin, x, y, w, h, big):
        fr = SN.frames_of(frames, SN.SKINS[skin])
        if big:
            fn = lambda t: (x + w * 0.15 + t, y + h * 0.9 - 18 * math.sin(t / 45.0))
            pts = SN.path_points(fn, w * 0.75, 0, 19, 12)
        else:
            fn = lambda t: (x + w - 24 - t, y + h - 20 - 7 * math.sin(t / 30.0))
            pts = SN.path_points(lambda t: fn(t), 0, 260, 15, 7)
        layer = Canvas(cv.w, cv.h)
        SN.snake_along(layer, fr, pts, scale=0.85 if big else 0.66)
        cv.paste(layer.image(), 0, 0, alpha=0.9)
    return draw


def app_icon(frames, S=128):
    """The desktop window's icon: the first skin's snake curled once round the middle of a rounded
    square of the field's blue, its head on top."""
    cv = Canvas(S, S)
    c0 = S / 2.0
    cv.fill_path(lambda c: rrect(c, 4, 4, S - 8, S - 8, 26),
                 linear(0, 4, 0, S - 4, [(0, (52, 66, 96)), (1, (26, 32, 48))]))
    cv.stroke_path(lambda c: rrect(c, 5, 5, S - 10, S - 10, 25), (255, 255, 255), 2.0, 0.18)
    fr = SN.frames_of(frames, SN.SKINS[0])
    # head first: from the top of the circle, clockwise on screen, a little inward as it goes round
    fn = lambda t: (c0 + (34 - 10 * t / 6.0) * math.cos(-math.pi / 2 - t),
                    c0 + 4 + (34 - 10 * t / 6.0) * math.sin(-math.pi / 2 - t))
    pts = SN.path_points(fn, 0.0, 5.6, 11, 16)
    layer = Canvas(S, S)
    SN.snake_along(layer, fr, pts, scale=0.62)
    cv.paste(layer.image(), 0, 0)
    return cv.image()


def write_scenes(pack, frames):
    pack.png('desktop/icon.png', app_icon(frames), 'desktop', 'window icon of the desktop program')
    pack.png('main/background.png', lobby_background(frames), 'screens', 'lobby background 1280x720')
    pack.png('start/logo.png', game_logo(frames), 'start', 'game logo (drawn at 0.8)')
    pack.png('start_vellLogo.png', studio_logo(), 'start', 'studio logo on the white start layer')
    pack.png('warn.png', warning_page(), 'start', 'notice page, 1280x720')
    for i, img in enumerate(rule_pages(frames)):
        pack.jpeg('rule/rule%d.jpg' % (i + 1), img, 'rules', 'rule page %d, 1280x720' % (i + 1))
