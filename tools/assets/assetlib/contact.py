"""The contact sheet: every picture of the pack on a neutral background with its file name, grouped by
screen; nine-slices are also shown stretched to the sizes the screens use, and sheets frame by frame."""
from PIL import Image

from .canvas import Canvas
from .output import nine_slice

SHEET_W = 2400
BG = (128, 132, 136)
PAD = 14
LABEL_H = 34


def _checker(w, h):
    tile = Image.new('RGBA', (w, h), (150, 154, 158, 255))
    cv = Canvas(w, h)
    for y in range(0, h, 12):
        for x in range(0, w, 12):
            if (x // 12 + y // 12) % 2:
                cv.ctx.rectangle(x, y, 12, 12)
    cv.ctx.set_source_rgba(1, 1, 1, 0.12)
    cv.ctx.fill()
    tile.alpha_composite(cv.image())
    return tile


def _fit(img, max_w, max_h):
    w, h = img.size
    s = min(1.0, max_w / float(w), max_h / float(h))
    if s < 1.0:
        img = img.resize((max(1, int(w * s)), max(1, int(h * s))), Image.LANCZOS)
    return img, s


def _tile(img, label, sub=''):
    img = img.convert("RGBA")
    # wide enough for the whole file name (a reviewer must read which file it is); the note may be cut
    probe = Canvas(1, 1)
    w = max(img.width, 150, int(probe.text_extents(label, 13).x_advance) + 8)
    h = img.height
    out = Image.new('RGBA', (w + 8, h + LABEL_H + 8), BG + (255,))
    out.alpha_composite(_checker(w, h), (4, 4))
    out.alpha_composite(img, (4 + (w - img.width) // 2, 4))
    cv = Canvas(out.width, LABEL_H)
    cv.text(label, 4, 10, 13, (255, 255, 255), anchor='l')
    if sub:
        cv.text(sub, 4, 25, 11, (225, 228, 232), anchor='l', bold=False)
    out.alpha_composite(cv.image(), (0, h + 8))
    return out


def build(pack, path):
    sections = {}
    for rel in sorted(pack.entries):
        e = pack.entries[rel]
        if e.image is None:
            continue
        sections.setdefault(e.group, []).append(e)
    order = ['screens', 'start', 'rules', 'modes', 'main', 'field', 'game', 'food', 'skins', 'avatars', 'panels',
             'buttons', 'gameover', 'shop', 'rank', 'friends', 'sport', 'mail', 'profile', 'settings', 'particles']
    groups = [g for g in order if g in sections] + sorted(g for g in sections if g not in order)

    tiles = []  # (section title or None, tile image)
    for g in groups:
        tiles.append((g, None))
        for e in sections[g]:
            img, s = _fit(e.image, 640 if g in ('screens', 'rules', 'start') else 520, 380)
            sub = '%dx%d' % e.image.size + ('' if s == 1.0 else ' (shown at %d%%)' % round(s * 100))
            if e.note:
                sub += '  ' + e.note
            tiles.append((None, _tile(img, e.path, sub)))
            for ins, size in e.nine or []:
                st = nine_slice(e.image, ins, size)
                st, s2 = _fit(st, 520, 260)
                lab = 'stretched to %dx%d' % size + ('' if ins is None else ' insets %s' % (ins,))
                tiles.append((None, _tile(st, '  ' + lab, '')))
        if g == 'skins':
            for sheet_rel, frames in sorted(pack.frames.items()):
                if not sheet_rel.startswith('skin/snakes'):
                    continue
                for name, img in frames.items():
                    tiles.append((None, _tile(img, name)))
        if g == 'food':
            for name, img in pack.frames.get('node/node.plist', {}).items():
                tiles.append((None, _tile(img, name)))

    # flow layout
    rows = []
    x = PAD
    row, row_h = [], 0
    placed = []
    y = PAD
    for title, t in tiles:
        if title is not None:
            if row:
                y += row_h + PAD
            placed.append(('title', title, PAD, y))
            y += 44
            x, row, row_h = PAD, [], 0
            continue
        if x + t.width > SHEET_W - PAD and row:
            y += row_h + PAD
            x, row, row_h = PAD, [], 0
        placed.append(('tile', t, x, y))
        row.append(t)
        row_h = max(row_h, t.height)
        x += t.width + PAD
    height = y + row_h + PAD
    sheet = Image.new('RGBA', (SHEET_W, height), BG + (255,))
    for kind, obj, px, py in placed:
        if kind == 'title':
            cv = Canvas(SHEET_W, 44)
            cv.text(obj.upper(), PAD, 24, 26, (255, 255, 255), anchor='l')
            sheet.alpha_composite(cv.image(), (0, py))
        else:
            sheet.alpha_composite(obj, (px, py))
    sheet.convert('RGB').save(path, 'PNG', optimize=False, compress_level=6)
    return sheet.size
