"""Lobby pictures: panels and buttons (most of them nine-slices, drawn so that every feature lies
inside the caps the screens use and the centre is flat), icons of the button bar, the screens'
title tabs and small signs."""
import math

from . import palette as P
from . import icons as I
from .canvas import Canvas, circle, ellipse, polygon, rrect, radial, linear, rounded_star, heart

# ----------------------------------------------------------------------------------------
# building blocks


def face(cv, x, y, w, h, r, col, lip=3, shadow=True, border=True, alpha=1.0, highlight=True):
    """The button face shared by the UI: a darker lip under a face with a soft vertical gradient."""
    if shadow:
        cv.shadow(lambda c: rrect(c, x, y + 1.5, w, h, r), 1.6, 0, 0, (0, 0, 0), 0.22 * alpha)
    if lip:
        cv.fill_path(lambda c: rrect(c, x, y, w, h, r), P.darken(col, 0.25), alpha)
    fh = h - lip
    cv.fill_path(lambda c: rrect(c, x, y, w, fh, r), linear(0, y, 0, y + fh, [(0, P.lighten(col, 0.18), alpha), (1, col, alpha)]))
    rs = r if isinstance(r, (tuple, list)) else (r, r, r, r)
    if highlight:
        cv.fill_path(lambda c: rrect(c, x + 2, y + 1.5, w - 4, min(fh * 0.42, max(rs) * 1.1 + 2),
                                     (max(rs[0] - 1.5, 0), max(rs[1] - 1.5, 0), 2, 2)),
                     (255, 255, 255), 0.16 * alpha)
    if border:
        cv.stroke_path(lambda c: rrect(c, x + 0.5, y + 0.5, w - 1, h - 1, r), P.darken(col, 0.32), 1.0, 0.35 * alpha)


def round_button(d, col, glyph, glyph_scale=0.42, ring=None):
    cv = Canvas(d, d)
    c0 = d / 2.0
    r = c0 - 4
    cv.shadow(lambda c: circle(c, c0, c0 + 2, r), 2.2, 0, 0, (0, 0, 0), 0.3)
    cv.fill_path(lambda c: circle(c, c0, c0 + 2, r), P.darken(col, 0.26))
    cv.fill_path(lambda c: circle(c, c0, c0, r), linear(0, c0 - r, 0, c0 + r, [(0, P.lighten(col, 0.22)), (1, col)]))
    cv.fill_path(lambda c: ellipse(c, c0, c0 - r * 0.48, r * 0.72, r * 0.4),
                 linear(0, c0 - r, 0, c0 - r * 0.1, [(0, (255, 255, 255), 0.4), (1, (255, 255, 255), 0.0)]))
    if ring:
        cv.stroke_path(lambda c: circle(c, c0, c0, r - 1), ring, 2.4, 0.95)
    icv = Canvas(d, d)
    glyph(icv, c0, c0, r * glyph_scale * 2)
    img = icv.image()
    cv.paste(_tinted(img, P.darken(col, 0.45), 0.5), 0, 1.5)
    cv.paste(img, 0, 0)
    return cv.image()


def _tinted(img, col, alpha):
    """A flat-coloured copy of a picture (used as a glyph's drop shadow)."""
    from PIL import Image
    r, g, b, a = img.split()
    a = a.point(lambda v: int(v * alpha))
    flat = Image.new('RGBA', img.size, col + (255,))
    flat.putalpha(a)
    return flat


def coin(d, face_col=(255, 200, 50), edge=(214, 140, 20)):
    cv = Canvas(d, d)
    c0 = d / 2.0
    r = c0 - 1.5
    cv.shadow(lambda c: circle(c, c0, c0 + 1, r), 1.2, 0, 0, (0, 0, 0), 0.3)
    cv.fill_path(lambda c: circle(c, c0, c0 + d * 0.04, r), P.darken(edge, 0.1))
    cv.fill_path(lambda c: circle(c, c0, c0, r), linear(0, 0, 0, d, [(0, P.lighten(face_col, 0.35)), (1, edge)]))
    cv.fill_path(lambda c: circle(c, c0, c0, r * 0.74), linear(0, d, 0, 0, [(0, P.lighten(face_col, 0.25)), (1, face_col)]))
    cv.stroke_path(lambda c: circle(c, c0, c0, r * 0.74), P.darken(edge, 0.05), max(1.0, d * 0.03), 0.6)
    # a little coiled snake embossed on the face
    cv.stroke_path(lambda c: (c.new_sub_path(), c.arc(c0, c0, r * 0.36, math.pi * 0.8, math.pi * 2.35)),
                   P.darken(edge, 0.1), max(1.5, d * 0.09), 0.85)
    cv.fill_path(lambda c: circle(c, c0 + r * 0.36 * math.cos(math.pi * 2.35), c0 + r * 0.36 * math.sin(math.pi * 2.35), d * 0.07),
                 P.darken(edge, 0.1), 0.85)
    cv.fill_path(lambda c: ellipse(c, c0 - r * 0.35, c0 - r * 0.45, r * 0.28, r * 0.14, -0.6), (255, 255, 255), 0.6)
    return cv.image()


def panel(w, h, r, fill, border, bw=1.0, inset=(1.5, 1.0), shadow=0.18, corners=None):
    cv = Canvas(w, h)
    ix, iy = inset
    rr = corners if corners is not None else r
    shape = lambda c: rrect(c, ix, iy, w - 2 * ix, h - 2 * iy - 0.5, rr)
    if shadow:
        cv.shadow(lambda c: rrect(c, ix, iy + 0.8, w - 2 * ix, h - 2 * iy - 0.5, rr), 1.2, 0, 0, (0, 0, 0), shadow)
    cv.fill_path(shape, fill)
    if border:
        cv.stroke_path(lambda c: rrect(c, ix + bw / 2, iy + bw / 2, w - 2 * ix - bw, h - 2 * iy - 0.5 - bw,
                                       rr if not isinstance(rr, tuple) else tuple(max(0, v - bw / 2) for v in rr)), border, bw)
    return cv


# ----------------------------------------------------------------------------------------
# nine-slices and buttons (share/, notice.png, account/, friend/, rank/, shop/, start/)

def write_panels(pack):
    g = 'panels'
    cv = panel(31, 31, 10, (255, 255, 255), (225, 232, 228))
    pack.png('share/bounced/white_bg.png', cv.image(), g, 'white panel, insets 13,13,5,5',
             nine=[((13, 13, 5, 5), (480, 300)), ((13, 13, 5, 5), (884, 480)), ((13, 13, 5, 5), (768, 58))])

    cv = Canvas(31, 31)
    top = lambda c: rrect(c, 1.5, 1.0, 28, 30, (10, 10, 0, 0))
    cv.fill_path(top, linear(0, 1, 0, 13, [(0, P.lighten(P.GREEN, 0.15)), (1, P.GREEN)]))
    cv.fill_path(lambda c: rrect(c, 1.5, 13, 28, 18, 0), P.GREEN)
    cv.stroke_path(lambda c: (c.move_to(10, 1.8), c.line_to(21, 1.8)), (255, 255, 255), 1.0, 0.35)
    pack.png('share/bounced/top_bg.png', cv.image(), g, 'title bar over white_bg, insets 13,13,5,5',
             nine=[((13, 13, 5, 5), (884, 46)), ((13, 13, 5, 5), (679, 46))])

    cv = Canvas(1, 5)
    cv.fill_path(lambda c: c.rectangle(0, 0, 1, 5), (222, 228, 226))
    pack.png('share/bounced/cutoffline.png', cv.image(), g, 'divider, insets 0,0,1,5',
             nine=[((0, 0, 1, 5), (1, 372))])

    cv = panel(40, 40, 11, (255, 255, 255), (218, 226, 222), inset=(2.0, 1.5), shadow=0.25)
    pack.png('notice.png', cv.image(), g, 'notice box; insets 13,13,5,5 and 15,15,10,10',
             nine=[((13, 13, 5, 5), (260, 48)), ((15, 15, 10, 10), (400, 300)), (None, (600, 400))])

    cv = panel(31, 31, 11, (255, 255, 255), (196, 232, 211), bw=2.0)
    pack.png('account/whitebackground.png', cv.image(), g, 'screen panel, insets 13,13,5,5',
             nine=[((13, 13, 5, 5), (880, 480)), ((13, 13, 5, 5), (304, 603))])

    cv = panel(31, 31, 10, (255, 255, 255), (226, 234, 230), bw=1.5, shadow=0.16)
    cv.fill_path(lambda c: rrect(c, 3, 3, 4, 24, 2), P.GREEN, 0.9)
    pack.png('mail/background.png', cv.image(), g, 'mail row, insets 13,13,5,5', nine=[((13, 13, 5, 5), (839, 91))])

    cv = panel(31, 31, 9, (243, 246, 245), (228, 233, 231), shadow=0)
    pack.png('account/greybackground.png', cv.image(), g, 'profile row, insets 13,13,5,5', nine=[((13, 13, 5, 5), (914, 44))])

    cv = panel(31, 31, 8, (255, 255, 255), (200, 212, 206), bw=1.5, shadow=0)
    cv.inner_shadow(lambda c: rrect(c, 1.5, 1.0, 28, 29, 8), 1.5, 0, 2, (0, 0, 0), 0.12)
    pack.png('account/inputdata.png', cv.image(), g, 'edit box, insets 13,13,5,5', nine=[((13, 13, 5, 5), (235, 39))])

    cv = panel(60, 50, 8, (255, 255, 255), (208, 224, 215), bw=1.5, inset=(1.0, 1.0), shadow=0.15)
    cv.fill_path(lambda c: rrect(c, 2, 43, 56, 4, (0, 0, 6, 6)), (236, 242, 239))
    pack.png('friend/1.png', cv.image(), g, 'row / inactive tab; insets 13,13,5,5 and 10,10,40,30',
             nine=[((13, 13, 5, 5), (750, 65)), ((13, 13, 5, 5), (440, 75)), ((10, 10, 40, 30), (230, 50))])

    cv = Canvas(60, 50)
    face(cv, 1, 1, 58, 47, 8, P.GREEN, lip=3, shadow=True)
    pack.png('friend/2.png', cv.image(), g, 'active tab, insets 10,10,40,30', nine=[((10, 10, 40, 30), (230, 50))])

    cv = Canvas(94, 37)
    face(cv, 1, 0.5, 92, 35.5, 9, P.GREEN, lip=3)
    pack.png('friend/accept.png', cv.image(), g, 'green button; rect 0,0,94,37; default insets',
             nine=[(None, (158, 42)), (None, (90, 46)), (None, (598, 50)), (None, (352, 51)), ((10, 10, 40, 30), (230, 50))])

    cv = Canvas(94, 37)
    face(cv, 1, 0.5, 92, 35.5, 9, (240, 110, 96), lip=3)
    pack.png('friend/ignore.png', cv.image(), g, 'red button; default insets', nine=[(None, (90, 46)), (None, (165, 45))])

    for name, col in (('green_btn', P.GREEN), ('red_btn', P.RED)):
        cv = Canvas(160, 54)
        face(cv, 1.5, 1, 157, 51, 16, col, lip=4)
        pack.png('share/button/%s.png' % name, cv.image(), g, 'button; also stretched with default insets',
                 nine=[(None, (110, 50))] if name == 'green_btn' else [(None, (240, 52))])
    cv = Canvas(110, 50)
    face(cv, 1.5, 1, 107, 47, 15, (176, 184, 192), lip=4)
    pack.png('share/button/grey9btn.png', cv.image(), g, 'no button, 110x50', nine=[(None, (110, 50))])
    cv = Canvas(25, 25)
    face(cv, 1, 0.5, 23, 23.5, 7, P.GREEN, lip=2, highlight=False)
    pack.png('share/button/green9btn.png', cv.image(), g, 'small button, insets 10,10,5,5', nine=[((10, 10, 5, 5), (57, 37))])

    cv = panel(31, 31, 8, (246, 248, 247), (214, 223, 219), shadow=0)
    cv.inner_shadow(lambda c: rrect(c, 1.5, 1.0, 28, 29, 8), 1.5, 0, 2, (0, 0, 0), 0.1)
    pack.png('share/text.png', cv.image(), g, 'text field, insets 13,13,5,5',
             nine=[((13, 13, 5, 5), (463, 33)), ((13, 13, 5, 5), (177, 38)), ((13, 13, 5, 5), (519, 161))])

    cv = panel(11, 11, 5, (255, 255, 255), (214, 226, 220), inset=(0.5, 0.0), shadow=0, corners=(0, 0, 5, 5))
    pack.png('rank/mail_background.png', cv.image(), g, 'rank list panel, insets 5,5,1,1', nine=[((5, 5, 1, 1), (772, 503))])
    cv = Canvas(11, 11)
    cv.fill_path(lambda c: rrect(c, 0.5, 0, 10, 11, (5, 5, 0, 0)), P.GREEN)
    cv.fill_path(lambda c: rrect(c, 0.5, 9, 10, 2, 0), P.GREEN_DARK)
    pack.png('rank/mail_top.png', cv.image(), g, 'rank list header, insets 5,5,1,1', nine=[((5, 5, 1, 1), (772, 46))])
    cv = panel(31, 31, 10, (255, 246, 226), (255, 190, 90), bw=1.5)
    pack.png('rank/myrank.png', cv.image(), g, 'own rank row, insets 13,13,5,5', nine=[((13, 13, 5, 5), (768, 58))])

    cards = [('shop/skin_bg.png', (255, 255, 255), (222, 232, 226), 2.0),
             ('shop/skin_bg2.png', (240, 251, 245), P.GREEN, 3.0),
             ('shop/effect_bg.png', (255, 255, 255), (226, 220, 246), 2.0),
             ('shop/effect_bg2.png', (246, 242, 255), P.PURPLE, 3.0)]
    for rel, fill, border, bw in cards:
        cv = panel(40, 40, 12, fill, border, bw=bw, inset=(2.0, 1.5), shadow=0.22)
        pack.png(rel, cv.image(), 'shop', 'item card, insets 15,15,10,10', nine=[((15, 15, 10, 10), (217, 328))])

    cv = panel(120, 36, 12, (255, 255, 255), (240, 190, 80), bw=2.0, inset=(1.0, 1.0), shadow=0.15)
    pack.png('shop/text_bg1.png', cv.image(), 'shop', 'gold box, insets 13,13,5,5, widened by 40',
             nine=[((13, 13, 5, 5), (160, 36))])

    cv = Canvas(60, 20)
    cv.fill_path(lambda c: rrect(c, 0, 0, 60, 20, 10), (20, 50, 40), 0.28)
    cv.inner_shadow(lambda c: rrect(c, 0, 0, 60, 20, 10), 1.5, 0, 2, (0, 0, 0), 0.25)
    cv.stroke_path(lambda c: rrect(c, 0.5, 0.5, 59, 19, 9.5), (255, 255, 255), 1.0, 0.6)
    pack.png('start/background.png', cv.image(), 'start', 'loading bar track', nine=[(None, (500, 20))])
    cv = Canvas(60, 20)
    cv.fill_path(lambda c: rrect(c, 1, 1, 58, 18, 9), linear(0, 1, 0, 19, [(0, (120, 226, 255)), (0.5, (0, 191, 255)), (1, (0, 150, 220))]))
    cv.fill_path(lambda c: rrect(c, 4, 2.5, 52, 5, 2.5), (255, 255, 255), 0.35)
    pack.png('start/process.png', cv.image(), 'start', 'loading bar fill', nine=[(None, (250, 20)), (None, (500, 20))])


def write_buttons(pack):
    g = 'buttons'
    pack.png('share/button/back.png', round_button(96, P.GREEN, lambda cv, x, y, s: I.arrow_back(cv, x, y, s * 0.55, (255, 255, 255)), ring=(255, 255, 255)),
             g, 'back, bottom right')

    def close_btn(d, col, ink, ring):
        cv = Canvas(d, d)
        c0 = d / 2.0
        r = c0 - 3
        cv.shadow(lambda c: circle(c, c0, c0 + 1.5, r), 1.8, 0, 0, (0, 0, 0), 0.3)
        cv.fill_path(lambda c: circle(c, c0, c0, r), linear(0, c0 - r, 0, c0 + r, [(0, P.lighten(col, 0.15)), (1, col)]))
        cv.stroke_path(lambda c: circle(c, c0, c0, r - 1.2), ring, 2.4)
        I.cross(cv, c0, c0, r * 0.62, ink, w=r * 0.26)
        return cv.image()
    pack.png('share/button/close_btn1.png', close_btn(58, P.RED, (255, 255, 255), (255, 255, 255)), g, 'close, panel corner')
    pack.png('share/button/close_btn2.png', close_btn(50, (255, 255, 255), P.RED, (232, 236, 240)), g, 'close, title bar corner')

    cv = Canvas(46, 46)
    face(cv, 3, 2.5, 40, 40, 10, P.GREEN, lip=3)
    I.tick(cv, 23, 21.5, 13, (255, 255, 255), w=4.2)
    pack.png('share/button/check_btn1.png', cv.image(), g, 'toggle selected')
    cv = Canvas(46, 46)
    cv.shadow(lambda c: rrect(c, 3, 4, 40, 40, 10), 1.6, 0, 0, (0, 0, 0), 0.18)
    cv.fill_path(lambda c: rrect(c, 3, 2.5, 40, 40, 10), (255, 255, 255))
    cv.stroke_path(lambda c: rrect(c, 4, 3.5, 38, 38, 9), (196, 206, 202), 2.0)
    cv.inner_shadow(lambda c: rrect(c, 3, 2.5, 40, 40, 10), 1.5, 0, 2, (0, 0, 0), 0.1)
    pack.png('share/button/check_btn2.png', cv.image(), g, 'toggle not selected')

    pack.png('gameover/share.png', round_button(104, P.BLUE, lambda cv, x, y, s: I.share(cv, x - s * 0.05, y, s * 0.5, (255, 255, 255)), ring=(255, 255, 255)),
             'gameover', 'share')
    pack.png('gameover/back.png', round_button(104, P.ORANGE, lambda cv, x, y, s: I.home(cv, x, y - s * 0.03, s * 0.52, (255, 255, 255)), ring=(255, 255, 255)),
             'gameover', 'back to menu')
    pack.png('gameover/replay.png', round_button(104, P.GREEN, lambda cv, x, y, s: I.replay(cv, x, y, s * 0.55, (255, 255, 255)), ring=(255, 255, 255)),
             'gameover', 'play again')

    cv = Canvas(40, 40)
    cv.shadow(lambda c: circle(c, 20, 21, 17), 1.5, 0, 0, (0, 0, 0), 0.35)
    cv.fill_path(lambda c: circle(c, 20, 20, 17), linear(0, 3, 0, 37, [(0, P.lighten(P.GREEN, 0.2)), (1, P.GREEN_DARK)]))
    cv.stroke_path(lambda c: circle(c, 20, 20, 16), (255, 255, 255), 2.5)
    I.tick(cv, 20, 20.5, 9.5, (255, 255, 255), w=3.6)
    pack.png('ready.png', cv.image(), 'sport', 'ready mark on a seat')


# ----------------------------------------------------------------------------------------
# main menu bar and bottom buttons

def pill_button(w, h, col, glyph, label):
    cv = Canvas(w, h)
    r = (h - 8) / 2.0
    face(cv, 3, 2, w - 6, h - 6, r, col, lip=5)
    cy = 2 + (h - 11) / 2.0
    cx = 3 + r + 4
    cv.fill_path(lambda c: circle(c, cx, cy, r - 7), (255, 255, 255), 0.95)
    glyph(cv, cx, cy, (r - 7) * 0.62, col)
    cv.text(label, cx + r + 2, cy + 1, h * 0.34, (255, 255, 255), anchor='l',
            shadow=(1.2, 0, 1.5, P.darken(col, 0.4), 0.6))
    return cv.image()


def write_menu(pack):
    g = 'main'
    pack.png('main/mail.png', round_button(76, P.ORANGE, lambda cv, x, y, s: I.envelope(cv, x, y, s * 0.5, (255, 255, 255), P.ORANGE_DARK)),
             g, 'mail button')
    pack.png('friend/friend.png', round_button(76, P.BLUE, lambda cv, x, y, s: I.persons(cv, x, y + s * 0.05, s * 0.5, (255, 255, 255), (215, 236, 255))),
             g, 'friends button')
    pack.png('main/share.png', round_button(76, P.GREEN, lambda cv, x, y, s: I.share(cv, x - s * 0.02, y, s * 0.42, (255, 255, 255))),
             g, 'share button')
    pack.png('main/setting.png', round_button(76, (112, 128, 150), lambda cv, x, y, s: I.cog(cv, x, y, s * 0.52, (255, 255, 255), hole=(112, 128, 150))),
             g, 'settings button')
    pack.png('main/rule.png', pill_button(224, 88, P.BLUE, lambda cv, x, y, s, col: I.book(cv, x, y, s, col, (255, 255, 255)), 'Rules'),
             g, 'rules button')
    pack.png('main/rank.png', pill_button(224, 88, P.PURPLE, lambda cv, x, y, s, col: I.trophy(cv, x, y, s * 0.9, col), 'Ranks'),
             g, 'rank button')
    pack.png('main/shop.png', pill_button(224, 88, P.ORANGE, lambda cv, x, y, s, col: I.bag(cv, x, y, s * 0.85, col, (255, 255, 255)), 'Shop'),
             g, 'shop button')
    pack.png('mail/notice.png', badge_dot(24), g, 'unread / request badge')

    cv = Canvas(98, 98)
    c0 = 49
    cv.shadow(lambda c: circle(c, c0, c0 + 1.5, 47), 1.5, 0, 0, (0, 0, 0), 0.3)
    cv.fill_path(lambda c: circle(c, c0, c0, 47.5), linear(0, 0, 0, 98, [(0, (255, 255, 255)), (1, (226, 240, 232))]))
    cv.stroke_path(lambda c: circle(c, c0, c0, 47), P.GREEN, 2.0)
    pack.png('main/headbg.png', cv.image(), g, 'avatar frame, 4 px around the 90 px head')

    cv = Canvas(216, 52)
    cv.shadow(lambda c: rrect(c, 2, 3, 212, 46, 23), 1.6, 0, 0, (0, 0, 0), 0.2)
    cv.fill_path(lambda c: rrect(c, 2, 2, 212, 46, 23), (255, 255, 255))
    cv.stroke_path(lambda c: rrect(c, 3, 3, 210, 44, 22), (245, 196, 90), 2.0)
    cv.inner_shadow(lambda c: rrect(c, 2, 2, 212, 46, 23), 1.5, 0, 2, (0, 0, 0), 0.08)
    pack.png('main/moneyground.png', cv.image(), g, 'gold box')
    pack.png('main/money.png', coin(46), g, 'coin')


def badge_dot(d):
    cv = Canvas(d, d)
    c0 = d / 2.0
    cv.shadow(lambda c: circle(c, c0, c0 + 0.8, c0 - 2), 1.2, 0, 0, (0, 0, 0), 0.35)
    cv.fill_path(lambda c: circle(c, c0, c0, c0 - 2), linear(0, 0, 0, d, [(0, (255, 110, 100)), (1, (226, 50, 50))]))
    cv.stroke_path(lambda c: circle(c, c0, c0, c0 - 2.5), (255, 255, 255), 2.0)
    return cv.image()


def mode_card(w, h, col, col2, glyph, title, tag, sub, snake=None):
    cv = Canvas(w, h)
    r = 24
    x, y, fw, fh = 5, 4, w - 10, h - 12
    cv.shadow(lambda c: rrect(c, x, y + 4, fw, fh, r), 4, 0, 0, (0, 0, 0), 0.28)
    cv.fill_path(lambda c: rrect(c, x, y + 5, fw, fh, r), P.darken(col2, 0.2))
    body = lambda c: rrect(c, x, y, fw, fh, r)
    cv.fill_path(body, linear(x, y, x + fw * 0.4, y + fh, [(0, P.lighten(col, 0.1)), (1, col2)]))
    ctx = cv.ctx
    ctx.save()
    body(ctx)
    ctx.clip()
    # soft discs for depth
    cv.fill_path(lambda c: circle(c, x + fw * 0.92, y + fh * 0.05, fh * 0.55), (255, 255, 255), 0.1)
    cv.fill_path(lambda c: circle(c, x + fw * 0.1, y + fh * 1.05, fh * 0.45), (255, 255, 255), 0.08)
    if snake is not None:
        snake(cv, x, y, fw, fh)
    cv.fill_path(lambda c: rrect(c, x, y, fw, fh * 0.5, (r, r, 0, 0)),
                 linear(0, y, 0, y + fh * 0.5, [(0, (255, 255, 255), 0.16), (1, (255, 255, 255), 0.0)]))
    ctx.restore()
    cv.stroke_path(lambda c: rrect(c, x + 1.5, y + 1.5, fw - 3, fh - 3, r - 1.5), (255, 255, 255), 3.0, 0.55)
    # icon disc
    big = h > 200
    icx, icy = (x + fw / 2.0, y + fh * 0.36) if big else (x + 54, y + fh / 2.0)
    ir = 50 if big else 36
    cv.shadow(lambda c: circle(c, icx, icy + 2, ir), 2.5, 0, 0, (0, 0, 0), 0.25)
    cv.fill_path(lambda c: circle(c, icx, icy, ir), (255, 255, 255))
    glyph(cv, icx, icy, ir * 0.58, col2)
    tx = x + fw / 2.0 if big else icx + ir + 16
    anchor = 'c' if big else 'l'
    ty = y + fh * 0.66 if big else y + fh / 2.0 - 4
    tsize = 38 if big else 30
    cv.text(title, tx, ty, tsize, (255, 255, 255), anchor=anchor, shadow=(1.5, 0, 2, P.darken(col2, 0.45), 0.7))
    # tag pill above the title, subtitle below
    tw = cv.text_extents(tag, 13).width + 20
    px = tx - tw / 2.0 if big else tx
    py = ty - (tsize * 0.5 + 26)
    cv.fill_path(lambda c: rrect(c, px, py, tw, 20, 10), (255, 255, 255), 0.92)
    cv.text(tag, px + tw / 2.0, py + 10.5, 13, col2)
    cv.text(sub, tx, ty + tsize * 0.5 + 16, 16, (255, 255, 255), anchor=anchor, bold=False, alpha=0.92)
    return cv.image()


def write_modes(pack, draw_snake):
    g = 'modes'
    W, H = 292, 168
    cards = [('main/single_endlessmodel.png', P.hex_rgb('#5FD393'), P.hex_rgb('#2FA866'), lambda cv, x, y, s, c: I.infinity(cv, x, y, s, c),
              'Endless', 'SOLO', 'Grow without end', 0),
             ('main/single_limitmodel.png', P.hex_rgb('#5DBBFF'), P.hex_rgb('#2F86E0'), lambda cv, x, y, s, c: I.stopwatch(cv, x, y, s * 0.95, c, (255, 255, 255)),
              'Timed', 'SOLO', 'Five-minute rounds', 3),
             ('main/endlessmodel.png', P.hex_rgb('#FFB24D'), P.hex_rgb('#F07F1E'), lambda cv, x, y, s, c: I.infinity(cv, x, y, s, c),
              'Endless', 'ONLINE', 'Play with others', 1),
             ('main/limitmodel.png', P.hex_rgb('#B594FF'), P.hex_rgb('#7D5AE8'), lambda cv, x, y, s, c: I.stopwatch(cv, x, y, s * 0.95, c, (255, 255, 255)),
              'Timed', 'ONLINE', 'Race the clock', 5)]
    for rel, c1, c2, glyph, title, tag, sub, skin in cards:
        pack.png(rel, mode_card(W, H, c1, c2, glyph, title, tag, sub, snake=lambda cv, x, y, w, h, k=skin: draw_snake(cv, k, x, y, w, h, False)),
                 g, 'mode button %dx%d' % (W, H))
    pack.png('main/sportmodel.png',
             mode_card(W, 348, P.hex_rgb('#FF7C8A'), P.hex_rgb('#E0475A'), lambda cv, x, y, s, c: I.swords(cv, x, y, s, c),
                       'Sport', 'ONLINE', 'Up to six players', snake=lambda cv, x, y, w, h: draw_snake(cv, 11, x, y, w, h, True)),
             g, 'sport button')


# ----------------------------------------------------------------------------------------
# screens' title tabs and small signs

def title_tab(glyph, label, col=P.GREEN, w=116, h=136):
    cv = Canvas(w, h)
    r = 18
    cv.shadow(lambda c: rrect(c, 3, 4, w - 3, h - 7, (r, 0, 0, r)), 2.5, 0, 0, (0, 0, 0), 0.25)
    cv.fill_path(lambda c: rrect(c, 3, 5, w - 3, h - 8, (r, 0, 0, r)), P.darken(col, 0.25))
    cv.fill_path(lambda c: rrect(c, 3, 2, w - 3, h - 9, (r, 0, 0, r)), linear(0, 2, 0, h, [(0, P.lighten(col, 0.2)), (1, col)]))
    cv.stroke_path(lambda c: rrect(c, 5, 4, w - 6, h - 13, (r - 2, 0, 0, r - 2)), (255, 255, 255), 2.0, 0.5)
    cx = 3 + (w - 3) / 2.0
    cv.fill_path(lambda c: circle(c, cx, 50, 30), (255, 255, 255))
    glyph(cv, cx, 50, 17, col)
    cv.text(label, cx, 103, 19, (255, 255, 255), shadow=(1.2, 0, 1.5, P.darken(col, 0.4), 0.6))
    return cv.image()


def sign(d, col, glyph):
    cv = Canvas(d, d)
    c0 = d / 2.0
    cv.shadow(lambda c: circle(c, c0, c0 + 0.8, c0 - 1.5), 1.0, 0, 0, (0, 0, 0), 0.25)
    cv.fill_path(lambda c: circle(c, c0, c0, c0 - 1.5), linear(0, 0, 0, d, [(0, P.lighten(col, 0.2)), (1, col)]))
    glyph(cv, c0, c0, (c0 - 1.5) * 0.62)
    return cv.image()


def write_social(pack):
    g = 'friends'
    pack.png('friend/addfriend.png', title_tab(lambda cv, x, y, s, c: I.persons(cv, x, y + 1, s, c, P.lighten(c, 0.35)), 'Friends'),
             g, 'title tab left of the panel')
    pack.png('account/account.png', title_tab(lambda cv, x, y, s, c: I.person(cv, x, y + 1, s * 0.95, c), 'Profile'),
             'profile', 'title tab left of the panel')
    pack.png('mail/mail1.png', title_tab(lambda cv, x, y, s, c: I.envelope(cv, x, y, s * 0.95, c, (255, 255, 255)), 'Mail', col=P.ORANGE),
             'mail', 'title tab on the panel edge')

    # The screen centres the code 10 px right of the picture's middle: the frame is drawn there, and the
    # 20 px strip on the left holds only the shadow's fall-off.
    QX = 20
    cv = Canvas(250 + QX, 250)
    cv.shadow(lambda c: rrect(c, QX + 6, 7, 238, 238, 22), 3, 0, 0, (0, 0, 0), 0.22)
    cv.fill_path(lambda c: rrect(c, QX + 6, 5, 238, 238, 22), (255, 255, 255))
    cv.stroke_path(lambda c: rrect(c, QX + 7, 6, 236, 236, 21), (196, 232, 211), 2.0)
    L = 34
    for sx in (0, 1):
        for sy in (0, 1):
            x0 = QX + (18 if sx == 0 else 232)
            y0 = 17 if sy == 0 else 231
            dx = 1 if sx == 0 else -1
            dy = 1 if sy == 0 else -1
            cv.stroke_path(lambda c: (c.move_to(x0, y0 + dy * L), c.line_to(x0, y0), c.line_to(x0 + dx * L, y0)), P.GREEN, 5.0)
    pack.png('friend/qrcode_bg.png', cv.image(), g, 'frame behind the 190 px QR code')
    pack.png('friend/scan.png', round_button(60, P.GREEN, lambda cv, x, y, s: I.qr_scan(cv, x, y, s * 0.52, (255, 255, 255))), g, 'scan icon')
    pack.png('friend/male.png', sign(30, (70, 150, 240), lambda cv, x, y, s: I.male(cv, x, y, s, (255, 255, 255))), g)
    pack.png('friend/female.png', sign(30, (240, 100, 160), lambda cv, x, y, s: I.female(cv, x, y, s, (255, 255, 255))), g)
    for rel, col in (('friend/online.png', (92, 210, 50)), ('friend/offline.png', (170, 176, 184))):
        cv = Canvas(18, 18)
        cv.fill_path(lambda c: circle(c, 9, 9, 7.5), linear(0, 1, 0, 17, [(0, P.lighten(col, 0.25)), (1, P.darken(col, 0.1))]))
        cv.stroke_path(lambda c: circle(c, 9, 9, 7.5), (255, 255, 255), 1.5)
        pack.png(rel, cv.image(), g)
    cv = Canvas(32, 32)
    cv.fill_path(lambda c: circle(c, 16, 16, 13.5), (255, 255, 255))
    cv.stroke_path(lambda c: circle(c, 16, 16, 13.5), (190, 200, 196), 2.2)
    pack.png('friend/circle.png', cv.image(), g, 'delete-mode ring')
    cv = Canvas(20, 20)
    cv.fill_path(lambda c: circle(c, 10, 10, 8.5), linear(0, 1, 0, 19, [(0, (255, 110, 100)), (1, (220, 50, 50))]))
    pack.png('friend/circle_on.png', cv.image(), g, 'delete-mode mark')

    g = 'profile'
    pack.png('account/man.png', sign(56, (70, 150, 240), lambda cv, x, y, s: I.male(cv, x, y, s * 0.9, (255, 255, 255))), g, 'sex: male (index 1)')
    pack.png('account/woman.png', sign(56, (240, 100, 160), lambda cv, x, y, s: I.female(cv, x, y, s * 0.9, (255, 255, 255))), g, 'sex: female (index 0)')
    for rel, col, glyph in (('account/endlessmodle.png', (255, 160, 60), lambda cv, x, y, s: I.infinity(cv, x, y, s * 0.85, (255, 255, 255))),
                            ('account/limitmodle.png', (150, 110, 240), lambda cv, x, y, s: I.stopwatch(cv, x, y, s * 0.85, (255, 255, 255), (150, 110, 240))),
                            ('account/sportmodle.png', (236, 84, 100), lambda cv, x, y, s: I.swords(cv, x, y, s * 0.85, (255, 255, 255)))):
        pack.png(rel, sign(70, col, glyph), g, 'mode badge beside the rows')
    cv = Canvas(72, 46)
    face(cv, 2, 1.5, 68, 42, 12, P.GREEN, lip=3)
    I.tick(cv, 36, 20.5, 10, (255, 255, 255), w=3.6)
    pack.png('account/change.png', cv.image(), g, 'save nickname')

    g = 'mail'
    cv = Canvas(78, 60)
    cv.shadow(lambda c: rrect(c, 5, 9, 68, 46, 8), 1.8, 0, 0, (0, 0, 0), 0.25)
    cv.fill_path(lambda c: rrect(c, 5, 7, 68, 46, 8), linear(0, 7, 0, 53, [(0, (255, 214, 120)), (1, (250, 168, 50))]))
    cv.fill_path(lambda c: polygon(c, [(7, 10), (39, 34), (71, 10), (71, 8), (7, 8)]), (255, 236, 190))
    cv.stroke_path(lambda c: (c.move_to(8, 50), c.line_to(31, 30), c.move_to(70, 50), c.line_to(47, 30)), (214, 130, 30), 1.6, 0.6)
    cv.stroke_path(lambda c: (c.move_to(8, 10), c.line_to(39, 34), c.line_to(70, 10)), (214, 130, 30), 2.0, 0.8)
    cv.fill_path(lambda c: circle(c, 39, 33, 6), (236, 80, 70))
    pack.png('mail/mail.png', cv.image(), g, 'envelope in a mail row')

    cv = Canvas(300, 210)
    cv.shadow(lambda c: ellipse(c, 150, 176, 110, 14), 6, 0, 0, (0, 0, 0), 0.12)
    cv.fill_path(lambda c: rrect(c, 80, 62, 140, 100, 14), (236, 242, 239))
    cv.fill_path(lambda c: polygon(c, [(84, 66), (150, 116), (216, 66)]), (250, 252, 251))
    cv.stroke_path(lambda c: rrect(c, 80, 62, 140, 100, 14), (196, 210, 204), 3.0)
    cv.stroke_path(lambda c: (c.move_to(86, 68), c.line_to(150, 116), c.line_to(214, 68)), (196, 210, 204), 3.0)
    for (x, y, s) in ((232, 54, 9), (60, 86, 6), (246, 112, 5)):
        cv.fill_path(lambda c: rounded_star(c, x, y, s, s * 0.45), (200, 228, 212))
    cv.text('No mail yet', 150, 190, 22, (120, 134, 128))
    pack.png('mail/mail_empty.png', cv.image(), g, 'shown when the list is empty')

    cv = Canvas(184, 150)
    cv.shadow(lambda c: ellipse(c, 92, 132, 78, 10), 4, 0, 0, (0, 0, 0), 0.15)
    cimg = coin(46)
    for (x, y) in ((46, 78), (92, 70), (138, 78), (68, 52), (116, 52), (92, 32)):
        cv.paste(cimg, x, y, center=True)
    cv.shadow(lambda c: rrect(c, 22, 102, 140, 40, 20), 1.5, 0, 0, (0, 0, 0), 0.2)
    cv.fill_path(lambda c: rrect(c, 22, 100, 140, 40, 20), (255, 248, 230))
    cv.stroke_path(lambda c: rrect(c, 23, 101, 138, 38, 19), (245, 196, 90), 2.0)
    pack.png('mail/money.png', cv.image(), g, 'gold in a gift mail; amount written on the plate at y = 30')

    g = 'settings'
    pack.png('setting/music.png', sign(40, P.GREEN, lambda cv, x, y, s: I.note(cv, x - s * 0.2, y + s * 0.05, s * 0.8, (255, 255, 255))), g)
    pack.png('setting/account.png', sign(40, P.GREEN, lambda cv, x, y, s: I.person(cv, x, y + s * 0.1, s * 0.85, (255, 255, 255))), g)
    pack.png('setting/control.png', sign(40, P.GREEN, lambda cv, x, y, s: I.gamepad(cv, x, y, s * 0.95, (255, 255, 255), P.GREEN)), g)
    for side in ('left', 'right'):
        pack.png('setting/control_%s.png' % side, control_picture(side == 'left'), g, 'joystick on the %s' % side)

    g = 'rank'
    pack.png('rank/ranktype1.png', segment(True, False), g, 'left segment; turned 180 degrees for the right one')
    pack.png('rank/rankgreen1.png', segment(True, True), g, 'left segment, active')
    pack.png('rank/ranktype2.png', segment(False, False), g, 'middle segment')
    cv = Canvas(3 * SEG_W, SEG_H)
    face(cv, 0.5, 0.5, 3 * SEG_W - 1, SEG_H - 1, (SEG_H - 1) / 2.0, P.GREEN, lip=3, shadow=False)
    for k in (1, 2):
        cv.stroke_path(lambda c: (c.move_to(k * SEG_W, 8), c.line_to(k * SEG_W, SEG_H - 10)), (255, 255, 255), 1.5, 0.45)
    pack.png('rank/ranktype3.png', cv.image(), g, 'ranking bar of three segments')
    for mode, col, glyph in (('endless', (255, 150, 40), lambda cv, x, y, s, c: I.infinity(cv, x, y, s, c)),
                             ('limit', (142, 108, 239), lambda cv, x, y, s, c: I.stopwatch(cv, x, y, s, c, (255, 255, 255))),
                             ('sport', (236, 84, 100), lambda cv, x, y, s, c: I.swords(cv, x, y, s, c))):
        pack.png('rank/%s_select.png' % mode, mode_tile(col, glyph, True), g, 'mode toggle, selected')
        pack.png('rank/%s_unselect.png' % mode, mode_tile(col, glyph, False), g, 'mode toggle, not selected')

    g = 'shop'
    pack.png('shop/coin1.png', coin(30), g, 'coin in the gold box')
    pack.png('shop/coin2.png', coin(26), g, 'coin beside a price')
    for rel, col in (('shop/text_bg2.png', P.GREEN), ('shop/text_bg3.png', P.ORANGE)):
        cv = Canvas(184, 48)
        face(cv, 2, 1.5, 180, 44, 20, col, lip=4)
        pack.png(rel, cv.image(), g, 'price / state plate')


SEG_W, SEG_H = 174, 46


def segment(left_round, active):
    cv = Canvas(SEG_W, SEG_H)
    r = (SEG_H - 1) / 2.0
    corners = (r, 0, 0, r) if left_round else 0
    shape = lambda c: rrect(c, 0.5, 0.5, SEG_W - 1, SEG_H - 1, corners)
    if active:
        face(cv, 0.5, 0.5, SEG_W - 1, SEG_H - 1, corners, P.GREEN, lip=3, shadow=False)
    else:
        cv.fill_path(shape, linear(0, 0, 0, SEG_H, [(0, (255, 255, 255)), (1, (240, 246, 243))]))
        cv.stroke_path(lambda c: rrect(c, 1.5, 1.5, SEG_W - 3, SEG_H - 3, (r - 1, 0, 0, r - 1) if left_round else 0), P.GREEN, 2.0)
    return cv.image()


def mode_tile(col, glyph, selected):
    S = 144
    cv = Canvas(S, S)
    x, y, w, h = 6, 5, S - 12, S - 14
    if selected:
        cv.shadow(lambda c: rrect(c, x, y + 3, w, h, 26), 4, 0, 0, col, 0.55)
        face(cv, x, y, w, h + 4, 26, col, lip=5)
        cv.stroke_path(lambda c: rrect(c, x + 2, y + 2, w - 4, h - 3, 24), (255, 255, 255), 3.0, 0.8)
        cv.fill_path(lambda c: circle(c, S / 2.0, y + h / 2.0, 40), (255, 255, 255))
        glyph(cv, S / 2.0, y + h / 2.0, 24, col)
    else:
        cv.shadow(lambda c: rrect(c, x, y + 2, w, h, 26), 2, 0, 0, (0, 0, 0), 0.15)
        cv.fill_path(lambda c: rrect(c, x, y, w, h + 4, 26), (226, 232, 230))
        cv.fill_path(lambda c: rrect(c, x, y, w, h, 26), (255, 255, 255))
        cv.stroke_path(lambda c: rrect(c, x + 1, y + 1, w - 2, h - 2, 25), (214, 222, 218), 2.0)
        cv.fill_path(lambda c: circle(c, S / 2.0, y + h / 2.0, 40), (240, 244, 242))
        glyph(cv, S / 2.0, y + h / 2.0, 24, (176, 184, 190))
    return cv.image()


def control_picture(left):
    W, H = 244, 140
    cv = Canvas(W, H)
    x, y, w, h = 8, 10, W - 16, H - 22
    cv.shadow(lambda c: rrect(c, x, y + 3, w, h, 22), 3, 0, 0, (0, 0, 0), 0.25)
    cv.fill_path(lambda c: rrect(c, x, y, w, h, 22), (60, 68, 84))
    cv.fill_path(lambda c: rrect(c, x + 10, y + 10, w - 20, h - 20, 12), (30, 37, 54))
    # a little snake across the screen
    cv.stroke_path(lambda c: (c.move_to(x + 70, y + 70), c.curve_to(x + 95, y + 30, x + 130, y + 95, x + 160, y + 50)), P.GREEN, 9.0)
    cv.fill_path(lambda c: circle(c, x + 160, y + 50, 7), P.lighten(P.GREEN, 0.1))
    jx = x + 44 if left else x + w - 44
    bx = x + w - 40 if left else x + 40
    cv.fill_path(lambda c: circle(c, jx, y + h - 40, 24), (255, 255, 255), 0.22)
    cv.stroke_path(lambda c: circle(c, jx, y + h - 40, 24), (255, 255, 255), 2.0, 0.6)
    cv.fill_path(lambda c: circle(c, jx + 5, y + h - 44, 11), (255, 255, 255), 0.9)
    cv.fill_path(lambda c: circle(c, bx, y + h - 36, 15), P.ORANGE)
    I.chevrons(cv, bx + 1, y + h - 36, 7, (255, 255, 255))
    return cv.image()
