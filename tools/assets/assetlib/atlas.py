"""Sprite-frame sheets: a shelf packer and the property-list writer of the sheet format
(frames dict + metadata, format 2, frames stored unrotated and untrimmed)."""
from xml.sax.saxutils import escape

from PIL import Image

PLIST_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
              '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
              '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
              '<plist version="1.0">\n')


def pack(frames, width, pad=2):
    """frames: ordered list of (name, PIL image). Returns (sheet image, {name: (x, y, w, h)}).
    Taller pictures go first so shelves stay tight; ties keep the given order, so the layout
    depends only on the input."""
    order = sorted(range(len(frames)), key=lambda i: (-frames[i][1].height, i))
    x, y, shelf_h = pad, pad, 0
    rects = {}
    for i in order:
        name, img = frames[i]
        w, h = img.size
        if w + 2 * pad > width:
            raise ValueError('frame %s wider than the sheet' % name)
        if x + w + pad > width:
            x = pad
            y += shelf_h + pad
            shelf_h = 0
        rects[name] = (x, y, w, h)
        x += w + pad
        shelf_h = max(shelf_h, h)
    height = y + shelf_h + pad
    height = (height + 3) // 4 * 4
    sheet = Image.new('RGBA', (width, height), (0, 0, 0, 0))
    for name, img in frames:
        rx, ry, _, _ = rects[name]
        sheet.paste(img, (rx, ry))
    return sheet, rects


def sheet_plist(rects, order, texture_name, size):
    out = [PLIST_HEAD, '<dict>\n', '    <key>frames</key>\n', '    <dict>\n']
    for name in order:
        x, y, w, h = rects[name]
        out.append('        <key>%s</key>\n' % escape(name))
        out.append('        <dict>\n')
        out.append('            <key>frame</key>\n            <string>{{%d,%d},{%d,%d}}</string>\n' % (x, y, w, h))
        out.append('            <key>offset</key>\n            <string>{0,0}</string>\n')
        out.append('            <key>rotated</key>\n            <false/>\n')
        out.append('            <key>sourceColorRect</key>\n            <string>{{0,0},{%d,%d}}</string>\n' % (w, h))
        out.append('            <key>sourceSize</key>\n            <string>{%d,%d}</string>\n' % (w, h))
        out.append('        </dict>\n')
    out.append('    </dict>\n')
    out.append('    <key>metadata</key>\n    <dict>\n')
    out.append('        <key>format</key>\n        <integer>2</integer>\n')
    out.append('        <key>size</key>\n        <string>{%d,%d}</string>\n' % size)
    out.append('        <key>textureFileName</key>\n        <string>%s</string>\n' % escape(texture_name))
    out.append('    </dict>\n</dict>\n</plist>\n')
    return ''.join(out)


def dict_plist(values):
    """A flat property list of numbers and strings (the particle-system format)."""
    out = [PLIST_HEAD, '<dict>\n']
    for key in sorted(values):
        v = values[key]
        out.append('    <key>%s</key>\n' % escape(key))
        if isinstance(v, str):
            out.append('    <string>%s</string>\n' % escape(v))
        elif isinstance(v, bool):
            out.append('    <%s/>\n' % ('true' if v else 'false'))
        elif isinstance(v, int):
            out.append('    <integer>%d</integer>\n' % v)
        else:
            out.append('    <real>%s</real>\n' % fmt_real(v))
    out.append('</dict>\n</plist>\n')
    return ''.join(out)


def fmt_real(v):
    s = ('%.6f' % float(v)).rstrip('0')
    if s.endswith('.'):
        s += '0'
    if s in ('-0.0',):
        s = '0.0'
    return s


def write_sheet(pack_, plist_rel, frames, width, group, note=''):
    """Packs frames into <stem>.png beside <stem>.plist and records both in the pack."""
    sheet, rects = pack(frames, width)
    png_rel = plist_rel[:-len('.plist')] + '.png'
    tex_name = png_rel.split('/')[-1]
    pack_.png(png_rel, sheet, group, note or 'sheet of %d frames' % len(frames))
    pack_.data(plist_rel, sheet_plist(rects, [n for n, _ in frames], tex_name, sheet.size), 'plist', group)
    pack_.frames[plist_rel] = dict(frames)
    return rects
