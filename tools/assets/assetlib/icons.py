"""Glyphs: simple filled symbols drawn in one colour around a centre (cx, cy) with a half-size s.
They sit on the round and rounded-square buttons of the UI, so all share the same stroke weight
(about s / 5) and rounded joins."""
import math

import cairo

from .canvas import circle, rrect, polygon, heart, rounded_star, ellipse, set_color


def _stroke(cv, fn, col, w, alpha=1.0, cap=cairo.LINE_CAP_ROUND):
    cv.stroke_path(fn, col, w, alpha, cap=cap)


def envelope(cv, cx, cy, s, col, flap=None):
    w, h = 2.0 * s, 1.4 * s
    x, y = cx - w / 2, cy - h / 2
    cv.fill_path(lambda c: rrect(c, x, y, w, h, s * 0.18), col)
    flap = flap or (0, 0, 0)
    _stroke(cv, lambda c: (c.move_to(x + s * 0.2, y + s * 0.25), c.line_to(cx, cy + s * 0.12),
                           c.line_to(x + w - s * 0.2, y + s * 0.25)), flap, s * 0.16, 0.55)


def person(cv, cx, cy, s, col):
    cv.fill_path(lambda c: circle(c, cx, cy - s * 0.42, s * 0.42), col)
    cv.fill_path(lambda c: (c.new_sub_path(), c.arc(cx, cy + s * 0.95, s * 0.88, math.pi, 2 * math.pi),
                            c.close_path()), col)


def persons(cv, cx, cy, s, col, back=None):
    back = back or col
    person(cv, cx + s * 0.42, cy - s * 0.05, s * 0.78, back)
    person(cv, cx - s * 0.3, cy + s * 0.08, s * 0.9, col)


def cog(cv, cx, cy, s, col, hole=None, teeth=8):
    def path(c):
        c.new_sub_path()
        n = teeth
        ro, ri = s, s * 0.74
        for i in range(n * 2):
            a0 = (i - 0.5) * math.pi / n
            a1 = (i + 0.5) * math.pi / n
            r = ro if i % 2 == 0 else ri
            c.arc(cx, cy, r, a0 + (0.06 if i % 2 == 0 else -0.06), a1 - (0.06 if i % 2 == 0 else -0.06))
        c.close_path()
    cv.fill_path(path, col)
    if hole is not None:
        cv.fill_path(lambda c: circle(c, cx, cy, s * 0.36), hole)


def book(cv, cx, cy, s, col, ink=None):
    ink = ink or (0, 0, 0)
    w, h = s * 0.95, s * 1.5
    cv.fill_path(lambda c: rrect(c, cx - w, cy - h / 2, w - s * 0.06, h, (s * 0.2, 0, 0, s * 0.2)), col)
    cv.fill_path(lambda c: rrect(c, cx + s * 0.06, cy - h / 2, w - s * 0.06, h, (0, s * 0.2, s * 0.2, 0)), col)
    for i in range(3):
        yy = cy - h * 0.22 + i * h * 0.22
        _stroke(cv, lambda c: (c.move_to(cx - w * 0.75, yy), c.line_to(cx - w * 0.25, yy)), ink, s * 0.1, 0.35)
        _stroke(cv, lambda c: (c.move_to(cx + w * 0.25, yy), c.line_to(cx + w * 0.75, yy)), ink, s * 0.1, 0.35)


def trophy(cv, cx, cy, s, col):
    # cup
    cv.fill_path(lambda c: (c.new_sub_path(), c.move_to(cx - s * 0.7, cy - s * 0.9), c.line_to(cx + s * 0.7, cy - s * 0.9),
                            c.curve_to(cx + s * 0.7, cy + s * 0.05, cx + s * 0.35, cy + s * 0.3, cx, cy + s * 0.3),
                            c.curve_to(cx - s * 0.35, cy + s * 0.3, cx - s * 0.7, cy + s * 0.05, cx - s * 0.7, cy - s * 0.9),
                            c.close_path()), col)
    # handles
    for sg in (-1, 1):
        _stroke(cv, lambda c: (c.new_sub_path(), c.arc(cx + sg * s * 0.72, cy - s * 0.5, s * 0.28,
                                                         -math.pi / 2 if sg > 0 else math.pi / 2,
                                                         math.pi / 2 if sg > 0 else 3 * math.pi / 2)), col, s * 0.16)
    cv.fill_path(lambda c: rrect(c, cx - s * 0.12, cy + s * 0.25, s * 0.24, s * 0.4, 0), col)
    cv.fill_path(lambda c: rrect(c, cx - s * 0.5, cy + s * 0.62, s * 1.0, s * 0.3, s * 0.1), col)


def bag(cv, cx, cy, s, col, ink=None):
    ink = ink or (0, 0, 0)
    _stroke(cv, lambda c: (c.new_sub_path(), c.arc(cx, cy - s * 0.45, s * 0.42, math.pi, 2 * math.pi)), col, s * 0.17)
    cv.fill_path(lambda c: (c.new_sub_path(), c.move_to(cx - s * 0.85, cy - s * 0.45), c.line_to(cx + s * 0.85, cy - s * 0.45),
                            c.line_to(cx + s * 0.95, cy + s * 0.85), c.line_to(cx - s * 0.95, cy + s * 0.85), c.close_path()), col)
    cv.fill_path(lambda c: rounded_star(c, cx, cy + s * 0.22, s * 0.38, s * 0.17), ink, 0.28)


def magnet(cv, cx, cy, s, col, tip=(245, 245, 245)):
    """Horseshoe magnet opening upward."""
    r_out, r_in = s * 0.95, s * 0.42
    top = cy - s * 0.55
    def body(c):
        c.new_sub_path()
        c.move_to(cx - r_out, top)
        c.line_to(cx - r_out, cy + s * 0.05)
        c.arc_negative(cx, cy + s * 0.05, r_out, math.pi, 0)
        c.line_to(cx + r_out, top)
        c.line_to(cx + r_in, top)
        c.line_to(cx + r_in, cy + s * 0.05)
        c.arc(cx, cy + s * 0.05, r_in, 0, math.pi)
        c.line_to(cx - r_in, top)
        c.close_path()
    cv.fill_path(body, col)
    h = s * 0.42
    cv.fill_path(lambda c: rrect(c, cx - r_out, top - h * 0.2, r_out - r_in, h, s * 0.06), tip)
    cv.fill_path(lambda c: rrect(c, cx + r_in, top - h * 0.2, r_out - r_in, h, s * 0.06), tip)


def shield(cv, cx, cy, s, col, inner=None):
    def path(c, k=1.0):
        c.new_sub_path()
        c.move_to(cx, cy - s * 1.0 * k)
        c.curve_to(cx + s * 0.5 * k, cy - s * 0.72 * k, cx + s * 0.9 * k, cy - s * 0.75 * k, cx + s * 0.9 * k, cy - s * 0.75 * k)
        c.curve_to(cx + s * 0.95 * k, cy + s * 0.1 * k, cx + s * 0.6 * k, cy + s * 0.7 * k, cx, cy + s * 1.0 * k)
        c.curve_to(cx - s * 0.6 * k, cy + s * 0.7 * k, cx - s * 0.95 * k, cy + s * 0.1 * k, cx - s * 0.9 * k, cy - s * 0.75 * k)
        c.curve_to(cx - s * 0.9 * k, cy - s * 0.75 * k, cx - s * 0.5 * k, cy - s * 0.72 * k, cx, cy - s * 1.0 * k)
        c.close_path()
    cv.fill_path(path, col)
    if inner is not None:
        cv.fill_path(lambda c: path(c, 0.62), inner)


def rocket(cv, cx, cy, s, body, fin=None, window=None, flame=None, angle=0.0):
    """Rocket pointing up (before `angle`, radians clockwise)."""
    fin = fin or (230, 70, 60)
    window = window or (90, 190, 255)
    ctx = cv.ctx
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    if flame:
        cv.fill_path(lambda c: (c.new_sub_path(), c.move_to(-s * 0.28, s * 0.62),
                                c.curve_to(-s * 0.3, s * 1.05, 0, s * 1.3, 0, s * 1.3),
                                c.curve_to(0, s * 1.3, s * 0.3, s * 1.05, s * 0.28, s * 0.62), c.close_path()), flame)
    # fins
    for sg in (-1, 1):
        cv.fill_path(lambda c: polygon(c, [(sg * s * 0.3, s * 0.05), (sg * s * 0.72, s * 0.55),
                                           (sg * s * 0.66, s * 0.8), (sg * s * 0.3, s * 0.6)]), fin)
    cv.fill_path(lambda c: (c.new_sub_path(), c.move_to(0, -s * 1.05),
                            c.curve_to(s * 0.48, -s * 0.6, s * 0.42, s * 0.3, s * 0.32, s * 0.68),
                            c.line_to(-s * 0.32, s * 0.68),
                            c.curve_to(-s * 0.42, s * 0.3, -s * 0.48, -s * 0.6, 0, -s * 1.05), c.close_path()), body)
    cv.fill_path(lambda c: circle(c, 0, -s * 0.18, s * 0.2), window)
    cv.fill_path(lambda c: rrect(c, -s * 0.08, s * 0.2, s * 0.16, s * 0.5, s * 0.08), fin)
    ctx.restore()


def bolt(cv, cx, cy, s, col):
    cv.fill_path(lambda c: polygon(c, [(cx + s * 0.15, cy - s), (cx - s * 0.6, cy + s * 0.12), (cx - s * 0.02, cy + s * 0.12),
                                       (cx - s * 0.22, cy + s), (cx + s * 0.62, cy - s * 0.18), (cx + s * 0.04, cy - s * 0.18)]), col)


def chevrons(cv, cx, cy, s, col):
    for k in (-0.42, 0.42):
        _stroke(cv, lambda c: (c.move_to(cx + k * s - s * 0.32, cy - s * 0.6), c.line_to(cx + k * s + s * 0.3, cy),
                               c.line_to(cx + k * s - s * 0.32, cy + s * 0.6)), col, s * 0.34)


def share(cv, cx, cy, s, col):
    pts = [(cx + s * 0.55, cy - s * 0.6), (cx - s * 0.6, cy), (cx + s * 0.55, cy + s * 0.6)]
    _stroke(cv, lambda c: (c.move_to(*pts[0]), c.line_to(*pts[1]), c.line_to(*pts[2])), col, s * 0.2)
    for p in pts:
        cv.fill_path(lambda c: circle(c, p[0], p[1], s * 0.3), col)


def home(cv, cx, cy, s, col):
    cv.fill_path(lambda c: polygon(c, [(cx, cy - s * 0.95), (cx + s * 0.95, cy - s * 0.05), (cx + s * 0.68, cy - s * 0.05),
                                       (cx + s * 0.68, cy + s * 0.85), (cx + s * 0.2, cy + s * 0.85), (cx + s * 0.2, cy + s * 0.3),
                                       (cx - s * 0.2, cy + s * 0.3), (cx - s * 0.2, cy + s * 0.85), (cx - s * 0.68, cy + s * 0.85),
                                       (cx - s * 0.68, cy - s * 0.05), (cx - s * 0.95, cy - s * 0.05)]), col)


def replay(cv, cx, cy, s, col):
    r = s * 0.7
    _stroke(cv, lambda c: (c.new_sub_path(), c.arc(cx, cy, r, -math.pi * 0.2, math.pi * 1.45)), col, s * 0.26,
            cap=cairo.LINE_CAP_BUTT)
    a = -math.pi * 0.2
    tx, ty = cx + r * math.cos(a), cy + r * math.sin(a)
    cv.fill_path(lambda c: polygon(c, [(tx - s * 0.42, ty - s * 0.05), (tx + s * 0.38, ty - s * 0.05),
                                       (tx - s * 0.02, ty + s * 0.45)]), col)


def arrow_back(cv, cx, cy, s, col):
    _stroke(cv, lambda c: (c.move_to(cx + s * 0.75, cy), c.line_to(cx - s * 0.55, cy)), col, s * 0.3)
    _stroke(cv, lambda c: (c.move_to(cx - s * 0.05, cy - s * 0.58), c.line_to(cx - s * 0.65, cy),
                           c.line_to(cx - s * 0.05, cy + s * 0.58)), col, s * 0.3)


def cross(cv, cx, cy, s, col, w=None):
    w = w or s * 0.3
    _stroke(cv, lambda c: (c.move_to(cx - s * 0.55, cy - s * 0.55), c.line_to(cx + s * 0.55, cy + s * 0.55),
                           c.move_to(cx + s * 0.55, cy - s * 0.55), c.line_to(cx - s * 0.55, cy + s * 0.55)), col, w)


def tick(cv, cx, cy, s, col, w=None):
    w = w or s * 0.3
    _stroke(cv, lambda c: (c.move_to(cx - s * 0.6, cy + s * 0.02), c.line_to(cx - s * 0.15, cy + s * 0.48),
                           c.line_to(cx + s * 0.65, cy - s * 0.45)), col, w)


def note(cv, cx, cy, s, col):
    cv.fill_path(lambda c: ellipse(c, cx - s * 0.42, cy + s * 0.55, s * 0.36, s * 0.27, -0.4), col)
    cv.fill_path(lambda c: ellipse(c, cx + s * 0.55, cy + s * 0.35, s * 0.36, s * 0.27, -0.4), col)
    cv.fill_path(lambda c: rrect(c, cx - s * 0.16, cy - s * 0.85, s * 0.16, s * 1.4, 0), col)
    cv.fill_path(lambda c: rrect(c, cx + s * 0.81, cy - s * 1.05, s * 0.16, s * 1.4, 0), col)
    cv.fill_path(lambda c: polygon(c, [(cx - s * 0.16, cy - s * 0.85), (cx + s * 0.97, cy - s * 1.05),
                                       (cx + s * 0.97, cy - s * 0.7), (cx - s * 0.16, cy - s * 0.5)]), col)


def gamepad(cv, cx, cy, s, col, ink=None):
    ink = ink or (0, 0, 0)
    cv.fill_path(lambda c: rrect(c, cx - s, cy - s * 0.55, 2 * s, s * 1.1, s * 0.52), col)
    cv.fill_path(lambda c: rrect(c, cx - s * 0.7, cy - s * 0.08, s * 0.5, s * 0.16, 0.02 * s), ink, 0.45)
    cv.fill_path(lambda c: rrect(c, cx - s * 0.53, cy - s * 0.25, s * 0.16, s * 0.5, 0.02 * s), ink, 0.45)
    cv.fill_path(lambda c: circle(c, cx + s * 0.42, cy - s * 0.12, s * 0.12), ink, 0.45)
    cv.fill_path(lambda c: circle(c, cx + s * 0.64, cy + s * 0.12, s * 0.12), ink, 0.45)


def qr_scan(cv, cx, cy, s, col):
    L = s * 0.45
    w = s * 0.18
    for sx in (-1, 1):
        for sy in (-1, 1):
            x0, y0 = cx + sx * s * 0.9, cy + sy * s * 0.9
            _stroke(cv, lambda c: (c.move_to(x0, y0 - sy * L), c.line_to(x0, y0), c.line_to(x0 - sx * L, y0)), col, w)
    _stroke(cv, lambda c: (c.move_to(cx - s * 0.95, cy), c.line_to(cx + s * 0.95, cy)), col, w * 0.8)
    for (dx, dy) in ((-0.4, -0.42), (0.4, -0.42), (-0.4, 0.42)):
        cv.fill_path(lambda c: rrect(c, cx + dx * s - s * 0.18, cy + dy * s - s * 0.18 - (0.05 * s if dy < 0 else -0.05 * s),
                                     s * 0.36, s * 0.3, s * 0.05), col, 0.7)


def male(cv, cx, cy, s, col):
    r = s * 0.5
    ox, oy = cx - s * 0.2, cy + s * 0.2
    _stroke(cv, lambda c: circle(c, ox, oy, r), col, s * 0.22)
    _stroke(cv, lambda c: (c.move_to(ox + r * 0.7, oy - r * 0.7), c.line_to(cx + s * 0.8, cy - s * 0.8)), col, s * 0.22)
    _stroke(cv, lambda c: (c.move_to(cx + s * 0.25, cy - s * 0.82), c.line_to(cx + s * 0.82, cy - s * 0.82),
                           c.line_to(cx + s * 0.82, cy - s * 0.25)), col, s * 0.22)


def female(cv, cx, cy, s, col):
    r = s * 0.5
    oy = cy - s * 0.3
    _stroke(cv, lambda c: circle(c, cx, oy, r), col, s * 0.22)
    _stroke(cv, lambda c: (c.move_to(cx, oy + r), c.line_to(cx, cy + s * 0.95)), col, s * 0.22)
    _stroke(cv, lambda c: (c.move_to(cx - s * 0.35, cy + s * 0.6), c.line_to(cx + s * 0.35, cy + s * 0.6)), col, s * 0.22)


def infinity(cv, cx, cy, s, col, w=None):
    w = w or s * 0.26
    def path(c):
        c.move_to(cx, cy)
        c.curve_to(cx + s * 0.35, cy - s * 0.55, cx + s * 1.0, cy - s * 0.55, cx + s * 1.0, cy)
        c.curve_to(cx + s * 1.0, cy + s * 0.55, cx + s * 0.35, cy + s * 0.55, cx, cy)
        c.curve_to(cx - s * 0.35, cy - s * 0.55, cx - s * 1.0, cy - s * 0.55, cx - s * 1.0, cy)
        c.curve_to(cx - s * 1.0, cy + s * 0.55, cx - s * 0.35, cy + s * 0.55, cx, cy)
    _stroke(cv, path, col, w)


def stopwatch(cv, cx, cy, s, col, hand=None):
    hand = hand or (0, 0, 0)
    cv.fill_path(lambda c: circle(c, cx, cy + s * 0.1, s * 0.85), col)
    cv.fill_path(lambda c: rrect(c, cx - s * 0.22, cy - s * 1.05, s * 0.44, s * 0.2, s * 0.06), col)
    cv.fill_path(lambda c: rrect(c, cx - s * 0.08, cy - s * 0.92, s * 0.16, s * 0.2, 0), col)
    cv.fill_path(lambda c: circle(c, cx, cy + s * 0.1, s * 0.64), hand, 0.18)
    _stroke(cv, lambda c: (c.move_to(cx, cy + s * 0.1), c.line_to(cx + s * 0.3, cy - s * 0.28)), hand, s * 0.14, 0.75)
    cv.fill_path(lambda c: circle(c, cx, cy + s * 0.1, s * 0.1), hand, 0.75)


def flag(cv, cx, cy, s, col, cloth=None):
    cloth = cloth or col
    cv.fill_path(lambda c: rrect(c, cx - s * 0.7, cy - s * 0.95, s * 0.16, s * 1.95, s * 0.06), col)
    cv.fill_path(lambda c: (c.new_sub_path(), c.move_to(cx - s * 0.55, cy - s * 0.92),
                            c.curve_to(cx - s * 0.1, cy - s * 1.1, cx + s * 0.2, cy - s * 0.7, cx + s * 0.85, cy - s * 0.85),
                            c.line_to(cx + s * 0.85, cy - s * 0.05),
                            c.curve_to(cx + s * 0.2, cy + s * 0.1, cx - s * 0.1, cy - s * 0.3, cx - s * 0.55, cy - s * 0.12),
                            c.close_path()), cloth)


def swords(cv, cx, cy, s, col):
    for sg in (-1, 1):
        ctx = cv.ctx
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(sg * math.pi / 4)
        cv.fill_path(lambda c: polygon(c, [(-s * 0.17, s * 0.42), (-s * 0.17, -s * 0.72), (0, -s * 1.02),
                                           (s * 0.17, -s * 0.72), (s * 0.17, s * 0.42)]), col)
        cv.fill_path(lambda c: rrect(c, -s * 0.42, s * 0.38, s * 0.84, s * 0.18, s * 0.08), col)
        cv.fill_path(lambda c: rrect(c, -s * 0.11, s * 0.5, s * 0.22, s * 0.42, s * 0.08), col)
        cv.fill_path(lambda c: circle(c, 0, s * 0.98, s * 0.15), col)
        ctx.restore()


def pencil(cv, cx, cy, s, col, tipc=None):
    tipc = tipc or col
    ctx = cv.ctx
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.pi / 4)
    cv.fill_path(lambda c: rrect(c, -s * 0.22, -s * 0.9, s * 0.44, s * 1.3, s * 0.08), col)
    cv.fill_path(lambda c: polygon(c, [(-s * 0.22, s * 0.45), (s * 0.22, s * 0.45), (0, s * 0.95)]), tipc)
    ctx.restore()


def plus(cv, cx, cy, s, col, w=None):
    w = w or s * 0.32
    _stroke(cv, lambda c: (c.move_to(cx - s * 0.6, cy), c.line_to(cx + s * 0.6, cy),
                           c.move_to(cx, cy - s * 0.6), c.line_to(cx, cy + s * 0.6)), col, w)


def crown(cv, cx, cy, s, col, gem=None):
    cv.fill_path(lambda c: polygon(c, [(cx - s, cy + s * 0.55), (cx - s * 1.0, cy - s * 0.45), (cx - s * 0.5, cy + s * 0.02),
                                       (cx, cy - s * 0.75), (cx + s * 0.5, cy + s * 0.02), (cx + s, cy - s * 0.45),
                                       (cx + s, cy + s * 0.55)]), col)
    if gem is not None:
        for gx in (-0.5, 0, 0.5):
            cv.fill_path(lambda c: circle(c, cx + gx * s, cy + s * 0.28, s * 0.12), gem)


def heart_icon(cv, cx, cy, s, col):
    cv.fill_path(lambda c: heart(c, cx, cy, s * 0.9), col)


def star_icon(cv, cx, cy, s, col):
    cv.fill_path(lambda c: rounded_star(c, cx, cy + s * 0.06, s, s * 0.48), col)


def gift(cv, cx, cy, s, col, ribbon):
    cv.fill_path(lambda c: rrect(c, cx - s * 0.85, cy - s * 0.2, s * 1.7, s * 1.05, s * 0.12), col)
    cv.fill_path(lambda c: rrect(c, cx - s * 0.95, cy - s * 0.5, s * 1.9, s * 0.38, s * 0.1), col)
    cv.fill_path(lambda c: rrect(c, cx - s * 0.15, cy - s * 0.5, s * 0.3, s * 1.35, 0), ribbon)
    for sg in (-1, 1):
        cv.stroke_path(lambda c: ellipse(c, cx + sg * s * 0.3, cy - s * 0.7, s * 0.3, s * 0.18, sg * 0.5), ribbon, s * 0.14)
