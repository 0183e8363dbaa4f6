"""The skin catalogue "skin/snake.skin.json" with its two sheets (the snake frames and the shop
previews), the avatars "account/<skin id>.png" and the default head "main/head.png"."""
import json

from . import palette as P
from . import snakes as SN
from .atlas import write_sheet
from .canvas import Canvas, circle, ellipse, radial, linear

SNAKE_SHEET = 'skin/snakes.plist'
SHOP_SHEET = 'skin/shop.plist'


def default_head():
    """The picture shown where no avatar is known, and the mask avatars are cut with: its alpha is a
    disk of 90 px, fully opaque inside."""
    d = SN.AVATAR
    cv = Canvas(d, d)
    c0 = d / 2.0
    r = c0 - 0.5
    cv.fill_path(lambda c: circle(c, c0, c0, r), radial(c0, c0 * 0.6, 0, r * 1.3, [(0, (236, 246, 241)), (1, (190, 222, 205))]))
    ctx = cv.ctx
    ctx.save()
    circle(ctx, c0, c0, r)
    ctx.clip()
    white = (255, 255, 255)
    # a plain snake silhouette: body rising from the bottom into a round head
    cv.stroke_path(lambda c: (c.move_to(c0 - 34, d + 6), c.curve_to(c0 - 30, c0 + 16, c0 + 18, c0 + 30, c0 + 4, c0 + 2)),
                   white, 22, 0.95)
    cv.fill_path(lambda c: ellipse(c, c0 + 2, c0 - 8, 21, 18), white, 0.95)
    for sg in (-1, 1):
        cv.fill_path(lambda c: circle(c, c0 + 2 + sg * 8, c0 - 11, 3.2), (160, 196, 178))
    ctx.restore()
    return cv.image()


def write_skins(pack):
    frames = []
    for skin in SN.SKINS:
        frames.extend(SN.skin_frames(skin))
    write_sheet(pack, SNAKE_SHEET, frames, 1024, 'skins', 'snake frames: head, 2 bodies, 2 tails per skin')
    by_name = dict(frames)

    shop = [(SN.frame_names(s)['shop'], SN.shop_preview(by_name, s)) for s in SN.SKINS]
    write_sheet(pack, SHOP_SHEET, shop, 1280, 'skins', 'shop previews')

    for s in SN.SKINS:
        pack.png('account/%d.png' % s['id'], SN.avatar(by_name, s), 'avatars', SKIN_NOTE % (s['id'], s['name']))
    pack.png('main/head.png', default_head(), 'avatars', 'default head; its alpha is the avatar mask')

    skins = []
    for pos, s in enumerate(SN.SKINS):
        if s['id'] != pos:
            raise ValueError('skin ids must equal their positions')
        n = SN.frame_names(s)
        skins.append({'id': s['id'], 'head': n['head'], 'body': n['body'], 'tail': n['tail'],
                      'food': list(s['food']), 'price': s['price'], 'name': n['shop'], 'chinesename': s['name']})
    doc = {'plist': SNAKE_SHEET, 'shopplist': SHOP_SHEET, 'skins': skins}
    pack.data('skin/snake.skin.json', json.dumps(doc, indent=2, ensure_ascii=False) + '\n', 'json', 'catalogue')
    return by_name


SKIN_NOTE = 'avatar of skin %d (%s)'
