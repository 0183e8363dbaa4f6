"""Writing the pack: every file goes through Pack so that the manifest (used by the contact sheet and
the self-check) lists exactly what was written, and so that the bytes never depend on the time or the
machine (PNG without time or text chunks, JPEG without EXIF, fixed Ogg serial numbers)."""
import io
import os

from PIL import Image


class Entry:
    def __init__(self, path, kind, group, note='', nine=None, image=None):
        self.path = path          # relative to Resources/, forward slashes
        self.kind = kind          # 'png', 'jpg', 'plist', 'json', 'text', 'mp3', 'ogg'
        self.group = group        # contact-sheet section
        self.note = note
        self.nine = nine          # list of (insets or None, (w, h)) the game stretches it to
        self.image = image        # PIL image for pictures (kept for the contact sheet)


class Pack:
    def __init__(self, root):
        self.root = root
        self.entries = {}
        self.frames = {}          # sheet plist path -> {frame name: PIL image}

    def _abs(self, rel):
        p = os.path.join(self.root, *rel.split('/'))
        os.makedirs(os.path.dirname(p), exist_ok=True)
        return p

    def _put(self, rel, data):
        p = self._abs(rel)
        old = None
        if os.path.exists(p):
            with open(p, 'rb') as f:
                old = f.read()
        if old != data:
            with open(p, 'wb') as f:
                f.write(data)

    def png(self, rel, img, group, note='', nine=None):
        if rel in self.entries:
            raise ValueError('written twice: ' + rel)
        img = img.convert('RGBA')
        buf = io.BytesIO()
        # optimize=True: zlib level 9 with PIL's filter choice; PIL writes no tIME/tEXt chunks.
        img.save(buf, 'PNG', optimize=True)
        self._put(rel, buf.getvalue())
        self.entries[rel] = Entry(rel, 'png', group, note, nine, img)

    def jpeg(self, rel, img, group, note='', quality=88):
        img = img.convert('RGB')
        buf = io.BytesIO()
        img.save(buf, 'JPEG', quality=quality, optimize=True, progressive=False, subsampling=0)
        self._put(rel, buf.getvalue())
        self.entries[rel] = Entry(rel, 'jpg', group, note, None, img)

    def data(self, rel, data, kind, group, note=''):
        if isinstance(data, str):
            data = data.encode('utf-8')
        self._put(rel, data)
        self.entries[rel] = Entry(rel, kind, group, note)

    def remove_stale(self):
        """Deletes files under the root that this run did not write (renamed or dropped assets)."""
        removed = []
        for dirpath, dirnames, filenames in os.walk(self.root):
            for fn in filenames:
                full = os.path.join(dirpath, fn)
                rel = os.path.relpath(full, self.root).replace(os.sep, '/')
                if rel not in self.entries:
                    os.remove(full)
                    removed.append(rel)
        for dirpath, dirnames, filenames in sorted(os.walk(self.root), reverse=True):
            if dirpath != self.root and not os.listdir(dirpath):
                os.rmdir(dirpath)
        return removed


def nine_slice(img, insets, size):
    """Stretches a picture the way the engine's nine-slice sprite does: corners kept, edges stretched
    along one axis, centre along both. insets = (x, y, w, h) of the centre rectangle, top-left origin;
    None means the centre third."""
    W, H = img.size
    if insets is None:
        insets = (W / 3.0, H / 3.0, W / 3.0, H / 3.0)
    x, y, w, h = insets
    xs = [0, int(round(x)), int(round(x + w)), W]
    ys = [0, int(round(y)), int(round(y + h)), H]
    tw, th = size
    lc, rc = xs[1], W - xs[2]
    tc, bc = ys[1], H - ys[2]
    # When the target is smaller than the caps, the caps shrink in proportion.
    sx = min(1.0, tw / float(lc + rc)) if lc + rc else 1.0
    sy = min(1.0, th / float(tc + bc)) if tc + bc else 1.0
    dx = [0, round(lc * sx), tw - round(rc * sx), tw]
    dy = [0, round(tc * sy), th - round(bc * sy), th]
    out = Image.new('RGBA', (tw, th), (0, 0, 0, 0))
    for i in range(3):
        for j in range(3):
            sw, sh = xs[i + 1] - xs[i], ys[j + 1] - ys[j]
            ow, oh = dx[i + 1] - dx[i], dy[j + 1] - dy[j]
            if sw <= 0 or sh <= 0 or ow <= 0 or oh <= 0:
                continue
            piece = img.crop((xs[i], ys[j], xs[i + 1], ys[j + 1])).resize((ow, oh), Image.BILINEAR)
            out.paste(piece, (dx[i], dy[j]))
    return out
