"""Checks the written pack the way the game will use it: every required name present and readable,
sheets and catalogues consistent, texts in the reader's format, sounds in the formats their names say.
Returns a list of problems (empty when the pack is sound)."""
import json
import os
import re
import struct
import xml.etree.ElementTree as ET

from PIL import Image

from . import required as R
from . import texts as T


def _png_size(path):
    with open(path, 'rb') as f:
        head = f.read(24)
    if head[:8] != b'\x89PNG\r\n\x1a\n' or head[12:16] != b'IHDR':
        return None
    return struct.unpack('>II', head[16:24])


def _jpeg_size(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:3] != b'\xff\xd8\xff':
        return None
    i = 2
    while i + 9 < len(data):
        if data[i] != 0xFF:
            return None
        marker = data[i + 1]
        length = struct.unpack('>H', data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack('>HH', data[i + 5:i + 9])
            return (w, h)
        i += 2 + length
    return None


def plist_dict(path):
    """Parses a property list whose root is a dict into nested Python values."""
    root = ET.parse(path).getroot()
    if root.tag != 'plist' or len(root) != 1 or root[0].tag != 'dict':
        raise ValueError('root is not a dict')
    return _value(root[0])


def _value(el):
    if el.tag == 'dict':
        out = {}
        kids = list(el)
        if len(kids) % 2:
            raise ValueError('dict with an odd number of children')
        for k, v in zip(kids[0::2], kids[1::2]):
            if k.tag != 'key':
                raise ValueError('dict entry without key')
            out[k.text] = _value(v)
        return out
    if el.tag == 'string':
        return el.text or ''
    if el.tag == 'integer':
        return int(el.text)
    if el.tag == 'real':
        return float(el.text)
    if el.tag in ('true', 'false'):
        return el.tag == 'true'
    if el.tag == 'array':
        return [_value(x) for x in el]
    raise ValueError('unknown element ' + el.tag)


RECT = re.compile(r'^\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}$')
PAIR = re.compile(r'^\{(-?\d+),(-?\d+)\}$')


def check_sheet(root, rel, problems, want=None):
    path = os.path.join(root, rel)
    try:
        d = plist_dict(path)
    except Exception as e:  # any parse failure is a broken asset
        problems.append('%s: not a property list (%s)' % (rel, e))
        return {}
    meta = d.get('metadata', {})
    frames = d.get('frames', {})
    if meta.get('format') != 2:
        problems.append('%s: metadata format is not 2' % rel)
    tex = meta.get('textureFileName', '')
    tex_rel = os.path.join(os.path.dirname(rel), tex)
    size = _png_size(os.path.join(root, tex_rel))
    if size is None:
        problems.append('%s: texture %s missing or not a PNG' % (rel, tex_rel))
        return frames
    m = PAIR.match(meta.get('size', ''))
    if not m or (int(m.group(1)), int(m.group(2))) != size:
        problems.append('%s: metadata size %s differs from the texture %s' % (rel, meta.get('size'), size))
    for name, f in frames.items():
        m = RECT.match(f.get('frame', ''))
        if not m:
            problems.append('%s: frame %s has no rectangle' % (rel, name))
            continue
        x, y, w, h = map(int, m.groups())
        if x < 0 or y < 0 or x + w > size[0] or y + h > size[1] or w == 0 or h == 0:
            problems.append('%s: frame %s lies outside the texture' % (rel, name))
        if 'sourceSize' not in f or 'offset' not in f or 'rotated' not in f:
            problems.append('%s: frame %s lacks keys' % (rel, name))
    for name in want or []:
        if name not in frames:
            problems.append('%s: frame %s missing' % (rel, name))
    return frames


# Two skins whose head and body frames differ by less than this (mean per channel, 0-255, at 32 x 32)
# would read as the same snake on the field.
LOOKALIKE = 5.0


def _lookalike_skins(root, sheet_rel, skins):
    import numpy as np
    d = plist_dict(os.path.join(root, sheet_rel))
    with Image.open(os.path.join(root, os.path.dirname(sheet_rel), d['metadata']['textureFileName'])) as im:
        tex = im.convert('RGBA')

    def frame(name):
        m = RECT.match(d['frames'].get(name, {}).get('frame', ''))
        if not m:
            return np.zeros((32, 32, 4))
        x, y, w, h = map(int, m.groups())
        return np.asarray(tex.crop((x, y, x + w, y + h)).resize((32, 32), Image.BILINEAR), dtype=np.float32)

    looks = [np.stack([frame(s.get('head')), frame(s.get('body', [''])[0]), frame(s.get('body', ['', ''])[-1])]) for s in skins]
    out = []
    for i in range(len(looks)):
        for j in range(i + 1, len(looks)):
            diff = float(np.abs(looks[i] - looks[j]).mean())
            if diff < LOOKALIKE:
                out.append('skins %d and %d look alike (frames differ by %.1f)' % (i, j, diff))
    return out


def _overflowing_texts(texts):
    """Texts wider than the room their screen gives them (a caption running off its button)."""
    from .canvas import Canvas
    probe = Canvas(1, 1)
    out = []
    for numbers, size, room in T.FITS:
        for n in numbers:
            if n > len(texts):
                continue
            width = probe.text_extents(texts[n - 1], size, bold=False).x_advance
            if width > room:
                out.append('setting.ini entry %d %r is %d wide at size %d, its place has %d' % (n, texts[n - 1], width, size, room))
    return out


def run(root):
    p = []
    ok = lambda rel: os.path.isfile(os.path.join(root, rel))

    for rel, size in R.PICTURES:
        s = _png_size(os.path.join(root, rel)) if ok(rel) else None
        if s is None:
            p.append('%s: missing or not a PNG' % rel)
            continue
        if size and s != size:
            p.append('%s: is %dx%d, needs %dx%d' % (rel, s[0], s[1], size[0], size[1]))
        try:
            with Image.open(os.path.join(root, rel)) as im:
                im.load()
                if im.mode != 'RGBA':
                    p.append('%s: not RGBA' % rel)
        except Exception as e:
            p.append('%s: unreadable (%s)' % (rel, e))
    for rel, size in R.JPEGS:
        s = _jpeg_size(os.path.join(root, rel)) if ok(rel) else None
        if s != size:
            p.append('%s: missing, not a JPEG or not %dx%d' % (rel, size[0], size[1]))

    for rel, ins in R.INSETS:
        s = _png_size(os.path.join(root, rel)) if ok(rel) else None
        if s and (ins[0] + ins[2] > s[0] or ins[1] + ins[3] > s[1]):
            p.append('%s: %dx%d cannot hold the cap insets %s' % (rel, s[0], s[1], ins))
    for a, b in R.SAME_SIZE:
        if ok(a) and ok(b) and _png_size(os.path.join(root, a)) != _png_size(os.path.join(root, b)):
            p.append('%s and %s differ in size' % (a, b))
    head = os.path.join(root, 'main/head.png')
    if ok('main/head.png') and ok('main/headbg.png'):
        hs, bs = _png_size(head), _png_size(os.path.join(root, 'main/headbg.png'))
        if (bs[0] - hs[0], bs[1] - hs[1]) != (8, 8):
            p.append('main/headbg.png must be 8 px larger than main/head.png (4 px frame)')
        with Image.open(head) as im:
            a = im.convert('RGBA').split()[3]
            w, h = im.size
            if a.getpixel((w // 2, h // 2)) != 255 or a.getpixel((0, 0)) != 0:
                p.append('main/head.png: alpha is not a round mask')

    for rel, want in R.SHEETS.items():
        check_sheet(root, rel, p, want)

    # skins
    skins = []
    try:
        with open(os.path.join(root, 'skin/snake.skin.json'), encoding='utf-8') as f:
            doc = json.load(f)
        skins = doc['skins']
        frames = check_sheet(root, doc['plist'], p)
        shop = check_sheet(root, doc['shopplist'], p)
        if len(skins) < R.MIN_SKINS:
            p.append('skin catalogue holds %d skins, needs %d' % (len(skins), R.MIN_SKINS))
        for pos, s in enumerate(skins):
            tag = 'skin %d' % pos
            if s.get('id') != pos:
                p.append('%s: id %r is not its position' % (tag, s.get('id')))
            if len(s.get('body', [])) < 2 or len(s.get('tail', [])) < 2:
                p.append('%s: needs two body and two tail frames' % tag)
            for fr in [s.get('head')] + s.get('body', [])[:2] + s.get('tail', [])[:2]:
                if fr not in frames:
                    p.append('%s: frame %s not in %s' % (tag, fr, doc['plist']))
            if s.get('name') not in shop:
                p.append('%s: shop frame %s not in %s' % (tag, s.get('name'), doc['shopplist']))
            food = s.get('food', [])
            if len(food) != 2 or not all(isinstance(k, int) and 0 <= k <= 11 for k in food):
                p.append('%s: food must be two kinds in 0..11' % tag)
            if not isinstance(s.get('price'), int) or s['price'] < 0:
                p.append('%s: bad price' % tag)
            if not s.get('chinesename'):
                p.append('%s: no display name' % tag)
            if not ok('account/%d.png' % pos):
                p.append('%s: account/%d.png missing' % (tag, pos))
            elif _png_size(os.path.join(root, 'account/%d.png' % pos)) != _png_size(head):
                p.append('account/%d.png: not the size of main/head.png' % pos)
        p.extend(_lookalike_skins(root, doc['plist'], skins))
    except Exception as e:
        p.append('skin/snake.skin.json: %s' % e)

    # effects and particles
    particle_files = list(R.PARTICLES)
    try:
        with open(os.path.join(root, 'effect/effect.json'), encoding='utf-8') as f:
            effects = json.load(f)['effects']
        ids = [e.get('id') for e in effects]
        for eid in R.ROBOT_EFFECTS:
            if eid not in ids:
                p.append('effect %d missing' % eid)
        for k, e in enumerate(effects):
            if e.get('id') != 500 + k:
                p.append('effect number %d has id %r, needs %d' % (k, e.get('id'), 500 + k))
            for key in ('usename', 'name'):
                particle_files.append(e.get(key, ''))
            if not isinstance(e.get('price'), int) or not isinstance(e.get('limitDays'), str) or not e.get('name2'):
                p.append('effect %r: price, name2 or limitDays malformed' % e.get('id'))
            if not isinstance(e.get('snakeid'), int) or not 0 <= e['snakeid'] < len(skins):
                p.append('effect %r: snakeid is not a skin' % e.get('id'))
    except Exception as e:
        p.append('effect/effect.json: %s' % e)
    for rel in sorted(set(particle_files)):
        try:
            d = plist_dict(os.path.join(root, rel))
        except Exception as e:
            p.append('%s: missing or not a property list (%s)' % (rel, e))
            continue
        for key in R.PARTICLE_KEYS:
            if key not in d:
                p.append('%s: key %s missing' % (rel, key))
        tex = os.path.join(os.path.dirname(rel), d.get('textureFileName', ''))
        if _png_size(os.path.join(root, tex)) is None:
            p.append('%s: texture %s missing' % (rel, tex))

    # sounds
    for rel in R.MUSIC:
        data = open(os.path.join(root, rel), 'rb').read() if ok(rel) else b''
        if not (data[:3] == b'ID3' or (len(data) > 2 and data[0] == 0xFF and (data[1] & 0xE0) == 0xE0)):
            p.append('%s: missing or not MP3' % rel)
        else:
            seconds = len(data) * 8 / 64000.0
            if not 18 <= seconds <= 42:
                p.append('%s: %.1f s long, wanted 20-40 s' % (rel, seconds))
    for rel in R.EFFECTS:
        data = open(os.path.join(root, rel), 'rb').read() if ok(rel) else b''
        if data[:4] != b'OggS' or b'vorbis' not in data[:64]:
            p.append('%s: missing or not Ogg Vorbis' % rel)

    # texts
    for rel, count in R.TEXTS.items():
        if not ok(rel):
            p.append('%s: missing' % rel)
            continue
        data = open(os.path.join(root, rel), 'rb').read()
        if not data.startswith(T.BOM):
            p.append('%s: no byte-order mark' % rel)
        body = data[len(T.BOM):]
        if body.replace(b'\r\n', b'').find(b'\n') >= 0 or body.replace(b'\r\n', b'').find(b'\r') >= 0:
            p.append('%s: line ends other than CR LF' % rel)
        entries = T.read_table(data)
        if [k for k, _ in entries] != list(range(1, count + 1)):
            p.append('%s: keys are not 1..%d in order' % (rel, count))
        for k, t in entries:
            if t == '' or any(c in t for c in ('\t', '\r', '\n')) or '\\r\\n' in t:
                p.append('%s: entry %d reads back as %r' % (rel, k, t))
        if rel == 'setting.ini':
            if [t for _, t in entries] != T.setting_texts():
                p.append('setting.ini does not read back as written')
            p.extend(_overflowing_texts([t for _, t in entries]))

    total = 0
    for dirpath, _, files in os.walk(root):
        for fn in files:
            total += os.path.getsize(os.path.join(dirpath, fn))
    if total > R.SIZE_LIMIT:
        p.append('the pack is %.1f MB, over the %d MB limit' % (total / 1e6, R.SIZE_LIMIT // (1024 * 1024)))
    return p, total
