#!/usr/bin/env python3
"""Mock-ups of a few screens laid out with the positions the game code uses (y up from the bottom
left, 1280 x 720), drawn from the files in Resources/. A quick way to judge the pack as a whole:

    python3 tools/assets/preview.py        writes tools/assets/out/mock_*.png
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from generate import _modules_or_reexec  # noqa: E402

_modules_or_reexec()

from PIL import Image  # noqa: E402

from assetlib.canvas import Canvas  # noqa: E402
from assetlib.output import nine_slice  # noqa: E402
from assetlib import selfcheck  # noqa: E402

RES = os.path.join(os.path.dirname(os.path.dirname(HERE)), 'Resources')
OUT = os.path.join(HERE, 'out')
W, H = 1280, 720


def load(rel):
    return Image.open(os.path.join(RES, rel)).convert('RGBA')


_sheets = {}


def frame(plist, name):
    if plist not in _sheets:
        d = selfcheck.plist_dict(os.path.join(RES, plist))
        tex = load(os.path.join(os.path.dirname(plist), d['metadata']['textureFileName']))
        _sheets[plist] = (d['frames'], tex)
    frames, tex = _sheets[plist]
    m = selfcheck.RECT.match(frames[name]['frame'])
    x, y, w, h = map(int, m.groups())
    return tex.crop((x, y, x + w, y + h))


class Screen:
    def __init__(self, bg=(0, 0, 0)):
        self.cv = Canvas(W, H)
        self.cv.fill_path(lambda c: c.rectangle(0, 0, W, H), bg)

    def put(self, img, x, y, anchor=(0.5, 0.5), scale=1.0, alpha=1.0, rot=0.0):
        """Game coordinates: (x, y) from the bottom left, y up; rot in degrees clockwise."""
        w, h = img.width * scale, img.height * scale
        cx = x + (0.5 - anchor[0]) * w
        cy = H - (y + (0.5 - anchor[1]) * h)
        self.cv.paste(img, cx, cy, alpha=alpha, scale=scale, rotate=math.radians(rot), center=True)

    def nine(self, rel, size, x, y, insets=None, anchor=(0.5, 0.5), alpha=1.0):
        self.put(nine_slice(load(rel), insets, size), x, y, anchor, alpha=alpha)

    def text(self, s, x, y, size, col, anchor='c', bold=False):
        self.cv.text(s, x, H - y, size, col, bold=bold, anchor=anchor)

    def dim(self, a=125):
        self.cv.fill_path(lambda c: c.rectangle(0, 0, W, H), (0, 0, 0), a / 255.0)

    def save(self, name):
        self.cv.image().save(os.path.join(OUT, name))


def texts():
    from assetlib import texts as T
    return T.setting_texts()


def main_menu():
    s = Screen()
    s.put(load('main/background.png'), W / 2, H / 2)
    e, l = load('main/endlessmodel.png'), load('main/limitmodel.png')
    s.put(load('main/single_endlessmodel.png'), W / 4, H / 2 + 138)
    s.put(load('main/single_limitmodel.png'), W / 2, H / 2 + 138)
    s.put(e, W / 4, H / 2 - 40)
    s.put(l, W / 2, H / 2 - 40)
    s.put(load('main/sportmodel.png'), 3 * W / 4, H / 2 + 50)
    s.put(load('main/rule.png'), W / 4, H / 2 - 250)
    s.put(load('main/rank.png'), W / 2, H / 2 - 250)
    s.put(load('main/shop.png'), 3 * W / 4, H / 2 - 250)
    s.put(load('main/headbg.png'), 80, H - 70)
    s.put(load('account/4.png'), 80, H - 70)
    s.text('Noodle', 130, H - 70, 26, (4, 166, 0), anchor='l')
    mg = load('main/moneyground.png')
    s.put(mg, 430, H - 70)
    coin = load('main/money.png')
    s.put(coin, 430 - mg.width / 2 + coin.width / 2, H - 70)
    s.text('12800', 430 - mg.width / 2 + coin.width + 10, H - 70, 26, (4, 166, 0), anchor='l')
    mail = load('main/mail.png')
    s.put(mail, W - 200, H - 70)
    s.put(load('mail/notice.png'), W - 200 - mail.width / 2 + mail.width - 5, H - 70 - mail.height / 2 + mail.height - 15)
    s.put(load('friend/friend.png'), W - 300, H - 75)
    s.put(load('main/setting.png'), W - 110, H - 72)
    s.save('mock_menu.png')


def play():
    s = Screen((150, 100, 100))
    tile = load('map_01.png')
    for y in range(0, H + 256, 256):
        for x in range(0, W + 256, 256):
            s.cv.paste(tile, x - 100, y - 60)
    import random
    rnd = random.Random(5)
    for i in range(160):
        k = rnd.randrange(12)
        val = rnd.choice([1, 1, 1, 2, 3])
        s.put(frame('node/node.plist', 'node%d.png' % k), rnd.uniform(0, W), rnd.uniform(0, H), scale={1: 1, 2: 1.25, 3: 1.5}[val])
    for k in (12, 13, 14):
        s.put(frame('node/node.plist', 'node%d.png' % k), rnd.uniform(100, W - 100), rnd.uniform(150, H - 150))
    import json
    cat = json.load(open(os.path.join(RES, 'skin/snake.skin.json')))
    for n, (skin, x0, y0, a0) in enumerate([(0, 640, 360, 0.3), (6, 300, 520, -0.6), (19, 900, 200, 2.6), (2, 1000, 560, 3.6)]):
        sk = cat['skins'][skin]
        L = 22 if n == 0 else 16
        pts = []
        x, y, a = x0, y0, a0
        for i in range(L):
            pts.append((x, y))
            a += 0.12 * math.sin(i * 0.5 + n)
            x -= 21 * math.cos(a)
            y -= 21 * math.sin(a)
        for i in range(L - 1, -1, -1):
            if i == 0:
                name = sk['head']
            elif i == L - 1:
                name = sk['tail'][0 if i % 2 == 1 else 1]
            else:
                name = sk['body'][0 if i % 2 == 1 else 1]
            px, py = pts[i]
            qx, qy = pts[i - 1] if i else (2 * pts[0][0] - pts[1][0], 2 * pts[0][1] - pts[1][1])
            s.put(frame(cat['plist'], name), px, py, rot=-math.degrees(math.atan2(qy - py, qx - px)))
        s.text(['Noodle', 'Pickle', 'Comet', 'Tofu'][n], pts[0][0], pts[0][1] + 30, 26, (255, 255, 255))
    s.put(load('game/scene_rocket.png'), 560, 420, rot=60)
    T = texts()
    s.text(T[12], 50, H - 40, 28, (214, 214, 214), anchor='l')
    s.text('264', 50 + 110, H - 40, 28, (214, 214, 214), anchor='l')
    pw = 250
    s.nine('game/opacity.png', (pw, 40), W - 5, H - 8, anchor=(1, 1))
    s.text(T[13], W - 5 - pw / 2, H - 28, 24, (214, 214, 214))
    s.nine('game/opacity.png', (pw, 61), W - 5, H - 80, anchor=(1, 0.5))
    s.text(T[14], W - pw, H - 62, 18, (214, 214, 214), anchor='l')
    s.nine('game/opacity.png', (pw, 288), W - 5, H - 264, anchor=(1, 0.5))
    top = H - 264 + 144
    for r in range(10):
        y = top - 17 - 28 * r
        x0 = W - 5 - pw
        if r < 3:
            s.put(load('game/%d.png' % (r + 1)), x0 + 20, y)
        else:
            s.text(str(r + 1), x0 + 20, y, 18, (214, 214, 214))
        col = (255, 114, 86) if r == 2 else (214, 214, 214)
        s.text(['Noodle', 'Comet', 'You', 'Pickle', 'Tofu', 'Kiwi', 'Zest', 'Fizz', 'Inky', 'Olive'][r], x0 + 42, y, 18, col, anchor='l')
        s.text(str(900 - r * 70), W - 15, y, 18, col, anchor='r')
    digits = load('game/num.png')
    for i, ch in enumerate('04:58'):
        cell = 0 if ch == ':' else int(ch) + 1
        s.put(digits.crop((cell * 26, 0, cell * 26 + 26, 35)), W / 2 - 52 + 26 * i, H - 70)
    s.put(load('game/green.png'), 40, H - 100)
    s.text('35ms', 60, H - 112 + 10, 20, (92, 210, 50), anchor='l')
    s.put(load('game/circle.png'), 200, 200)
    s.put(load('game/ctrbt.png'), 240, 230, scale=0.8, alpha=125 / 255.0)
    s.put(load('game/speed.png'), W - 200, 200)
    for i, (x, on) in enumerate(((W - 290, True), (W - 195, False), (W - 100, True))):
        b = load('game/%s%d.png' % ('bt' if on else 'unbt', i))
        s.put(b, x, 60)
        if on:
            s.put(load('game/notice.png'), x - b.width / 2 + 10, 60 - b.height / 2 + 45)
            s.text('2', x - b.width / 2 + 10, 60 - b.height / 2 + 45, 20, (255, 255, 255), bold=True)
    s.save('mock_play.png')
    return s


def game_over():
    s = Screen()
    s.cv.paste(Image.open(os.path.join(OUT, 'mock_play.png')).convert('RGBA'), 0, 0)
    s.dim()
    T = texts()
    px, py = W / 2, 3 * H / 5
    s.nine('share/bounced/white_bg.png', (480, 300), px, py, (13, 13, 5, 5))
    s.nine('share/button/red_btn.png', (240, 52), px, py + 150)
    s.text(T[29], px, py + 150 + 2, 30, (255, 255, 255))
    x0, y0 = px - 240, py - 150
    s.text(T[30], x0 + 180, y0 + 300 * 0.75 - 5, 30, (79, 79, 79))
    s.text('1264', x0 + 240, y0 + 300 * 0.75 - 5, 40, (237, 104, 104), anchor='l')
    s.text(T[31], x0 + 180, y0 + 150, 30, (79, 79, 79))
    s.text('7', x0 + 240, y0 + 150, 40, (237, 104, 104), anchor='l')
    s.text(T[32], x0 + 150, y0 + 75 + 5, 30, (79, 79, 79))
    s.text('63%', x0 + 240, y0 + 75 + 5, 30, (237, 104, 104))
    s.text(T[33], x0 + 330, y0 + 75 + 5, 30, (79, 79, 79))
    for x, rel in ((60, 'gameover/share.png'), (240, 'gameover/back.png'), (420, 'gameover/replay.png')):
        s.put(load(rel), x0 + x, y0 - 86)
    s.put(load('game/num.png').crop((156, 0, 182, 35)), W / 2, H - 70)
    s.save('mock_gameover.png')


def shop():
    import json
    s = Screen()
    s.put(load('main/background.png'), W / 2, H / 2)
    T = texts()
    cat = json.load(open(os.path.join(RES, 'skin/snake.skin.json')))
    s.text(T[15], 60, H - 60 - 18, 36, (79, 190, 128), anchor='l', bold=True)
    s.nine('shop/text_bg1.png', (160, 36), 145, H - 62, (13, 13, 5, 5), anchor=(0, 1))
    s.put(load('shop/coin1.png'), 145 + 18, H - 62 - 36 + 18)
    s.text('12800', 145 + 50, H - 62 - 18, 26, (79, 190, 128), anchor='l')
    s.nine('friend/accept.png', (352, 51), W / 2, 580)
    seg_on, seg_off = load('rank/rankgreen1.png'), load('rank/ranktype1.png')
    s.put(seg_on, W / 2, 580, anchor=(1, 0.5))
    s.text(T[140], W / 2 - 87, 580, 24, (255, 255, 255))
    s.put(seg_off.rotate(180), W / 2, 580, anchor=(0, 0.5))
    s.text(T[141], W / 2 + 87, 580, 24, (79, 190, 128))
    for k in range(5):
        sk = cat['skins'][k]
        worn = k == 1
        bx, by = 30 + 220 + 250 * (k % 4) - 110 - 60, 100 + 425 - 175 - (k // 4) * 350
        if k >= 4:
            continue
        bg = 'shop/skin_bg2.png' if worn else 'shop/skin_bg.png'
        s.nine(bg, (217, 328), bx, by, (15, 15, 10, 10))
        left, bottom = bx - 108.5, by - 164
        s.put(load('shop/text_bg3.png' if worn else 'shop/text_bg2.png'), left + 108, bottom + 45)
        s.text(sk['chinesename'], left + 108, bottom + 328 - 25 - 14, 26, (79, 190, 128))
        if k in (0, 1):
            s.text(T[106] if worn else T[104], left + 108, bottom + 45, 26, (255, 255, 255))
        else:
            s.put(load('shop/coin2.png'), left + 108 + 10, bottom + 45, anchor=(0, 0.5))
            s.text(str(sk['price']), left + 108, bottom + 45, 26, (255, 255, 255), anchor='r')
        s.put(frame(cat['shopplist'], sk['name']), left + 108, bottom + 178, scale=0.88)
    s.text(T[16], W / 2, 50 + 14, 26, (79, 190, 128))
    s.put(load('share/button/back.png'), W - 72, 67)
    s.save('mock_shop.png')


def settings():
    s = Screen()
    s.cv.paste(Image.open(os.path.join(OUT, 'mock_menu.png')).convert('RGBA'), 0, 0)
    s.dim()
    T = texts()
    px, py = W / 2, H / 2
    x0, y0 = px - 442, py - 240
    s.nine('share/bounced/white_bg.png', (884, 480), px, py, (13, 13, 5, 5))
    s.nine('share/bounced/top_bg.png', (884, 46), px, y0 + 480 - 23, (13, 13, 5, 5))
    s.nine('share/bounced/cutoffline.png', (1, 372), x0 + 535, y0 + 209, (0, 0, 1, 5))
    s.text(T[0], x0 + 10, y0 + 480 - 23, 26, (255, 255, 255), anchor='l', bold=True)
    g, gr = (79, 190, 128), (146, 146, 146)
    s.text(T[1], x0 + 72, y0 + 380, 25, g, anchor='l')
    s.text(T[2], x0 + 202, y0 + 304, 25, gr, anchor='l')
    s.text(T[3], x0 + 444, y0 + 304, 25, gr, anchor='l')
    s.text(T[4], x0 + 72, y0 + 214, 25, g, anchor='l')
    s.text(T[5], x0 + 72, y0 + 148, 25, gr, anchor='l')
    s.text(T[6], x0 + 250, y0 + 148, 25, gr, anchor='l')
    s.text('100042', x0 + 320, y0 + 148, 26, gr, anchor='l')
    s.text(T[9], x0 + 652, y0 + 380, 25, g, anchor='l')
    s.text(T[10], x0 + 686, y0 + 304, 25, gr)
    s.text(T[11], x0 + 840, y0 + 304, 25, gr)
    on, off = load('share/button/check_btn1.png'), load('share/button/check_btn2.png')
    for x, img in ((72, on), (314, off), (595, on), (750, off)):
        s.put(img, x0 + x, y0 + 304, anchor=(0, 0.5))
    s.put(load('share/button/close_btn1.png'), x0 + 884, y0 + 480)
    s.put(load('setting/music.png'), x0 + 46, y0 + 380)
    s.put(load('setting/account.png'), x0 + 46, y0 + 218)
    s.put(load('setting/control.png'), x0 + 570, y0 + 380)
    s.put(load('setting/control_left.png'), x0 + 712, y0 + 152)
    s.save('mock_settings.png')


if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    main_menu()
    play()
    game_over()
    shop()
    settings()
    print('wrote', ', '.join(sorted(f for f in os.listdir(OUT) if f.startswith('mock_'))))
