"""A small drawing layer over cairo: shapes, gradients, soft shadows and text, plus the
conversions to straight-alpha PIL images that every written picture goes through."""
import math

import cairo
import numpy as np
from PIL import Image, ImageFilter

FONT = "DejaVu Sans"


def _c(c):
    return tuple(v / 255.0 for v in c[:3])


def set_color(ctx, c, a=1.0):
    r, g, b = _c(c)
    if len(c) == 4:
        a = a * c[3] / 255.0
    ctx.set_source_rgba(r, g, b, a)


def linear(x0, y0, x1, y1, stops):
    """stops: list of (offset, colour[, alpha])."""
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for s in stops:
        off, col = s[0], s[1]
        a = s[2] if len(s) > 2 else 1.0
        g.add_color_stop_rgba(off, *_c(col), a)
    return g


def radial(cx, cy, r0, r1, stops, fx=None, fy=None):
    g = cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy, r0, cx, cy, r1)
    for s in stops:
        off, col = s[0], s[1]
        a = s[2] if len(s) > 2 else 1.0
        g.add_color_stop_rgba(off, *_c(col), a)
    return g


def rrect(ctx, x, y, w, h, r):
    """Rounded rectangle path; r is one radius or (top-left, top-right, bottom-right, bottom-left)."""
    if not isinstance(r, (tuple, list)):
        r = (r, r, r, r)
    tl, tr, br, bl = [min(v, w / 2.0, h / 2.0) for v in r]
    ctx.new_sub_path()
    ctx.move_to(x + tl, y)
    ctx.line_to(x + w - tr, y)
    if tr:
        ctx.arc(x + w - tr, y + tr, tr, -math.pi / 2, 0)
    ctx.line_to(x + w, y + h - br)
    if br:
        ctx.arc(x + w - br, y + h - br, br, 0, math.pi / 2)
    ctx.line_to(x + bl, y + h)
    if bl:
        ctx.arc(x + bl, y + h - bl, bl, math.pi / 2, math.pi)
    ctx.line_to(x, y + tl)
    if tl:
        ctx.arc(x + tl, y + tl, tl, math.pi, 1.5 * math.pi)
    ctx.close_path()


def circle(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.close_path()


def ellipse(ctx, cx, cy, rx, ry, angle=0.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.scale(rx, ry)
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.close_path()
    ctx.restore()


def polygon(ctx, pts):
    ctx.new_sub_path()
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def star(ctx, cx, cy, r_out, r_in, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    polygon(ctx, pts)


def rounded_star(ctx, cx, cy, r_out, r_in, n=5, rot=-math.pi / 2):
    """A star whose points are softened with curves; friendlier than a sharp star."""
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    ctx.new_sub_path()
    m = len(pts)
    mid = lambda p, q: ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
    ctx.move_to(*mid(pts[-1], pts[0]))
    for i in range(m):
        p = pts[i]
        q = mid(p, pts[(i + 1) % m])
        ctx.curve_to(p[0], p[1], p[0], p[1], q[0], q[1])
    ctx.close_path()


def heart(ctx, cx, cy, s):
    """Heart of about 2s wide, centred on (cx, cy)."""
    ctx.new_sub_path()
    ctx.move_to(cx, cy + s * 0.95)
    ctx.curve_to(cx - s * 1.25, cy + s * 0.1, cx - s * 1.0, cy - s * 1.05, cx, cy - s * 0.45)
    ctx.curve_to(cx + s * 1.0, cy - s * 1.05, cx + s * 1.25, cy + s * 0.1, cx, cy + s * 0.95)
    ctx.close_path()


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = int(w), int(h)
        self.surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, self.w, self.h)
        self.ctx = cairo.Context(self.surf)
        self.ctx.set_antialias(cairo.ANTIALIAS_BEST)

    # --- painting helpers -------------------------------------------------------------
    def fill_path(self, path_fn, source, alpha=1.0, preserve=False):
        ctx = self.ctx
        ctx.save()
        path_fn(ctx)
        if isinstance(source, cairo.Pattern):
            ctx.set_source(source)
        else:
            set_color(ctx, source, alpha)
        if preserve:
            ctx.fill_preserve()
        else:
            ctx.fill()
        ctx.restore()

    def stroke_path(self, path_fn, source, width, alpha=1.0, cap=cairo.LINE_CAP_ROUND,
                    join=cairo.LINE_JOIN_ROUND, dash=None):
        ctx = self.ctx
        ctx.save()
        path_fn(ctx)
        if isinstance(source, cairo.Pattern):
            ctx.set_source(source)
        else:
            set_color(ctx, source, alpha)
        ctx.set_line_width(width)
        ctx.set_line_cap(cap)
        ctx.set_line_join(join)
        if dash:
            ctx.set_dash(dash)
        ctx.stroke()
        ctx.restore()

    def _mask(self, path_fn, dx, dy, stroke=None):
        stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_A8, self.w)
        m = cairo.ImageSurface(cairo.FORMAT_A8, self.w, self.h)
        mc = cairo.Context(m)
        mc.set_antialias(cairo.ANTIALIAS_BEST)
        mc.translate(dx, dy)
        path_fn(mc)
        mc.set_source_rgba(0, 0, 0, 1)
        if stroke:
            mc.set_line_width(stroke)
            mc.set_line_join(cairo.LINE_JOIN_ROUND)
            mc.set_line_cap(cairo.LINE_CAP_ROUND)
            mc.stroke()
        else:
            mc.fill()
        m.flush()
        arr = np.frombuffer(m.get_data(), np.uint8).reshape(self.h, stride)[:, :self.w].copy()
        return arr

    def _paint_mask(self, arr, color, alpha):
        stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_A8, self.w)
        buf = np.zeros((self.h, stride), np.uint8)
        buf[:, :self.w] = arr
        ms = cairo.ImageSurface.create_for_data(memoryview(buf), cairo.FORMAT_A8, self.w, self.h, stride)
        self.ctx.save()
        set_color(self.ctx, color, alpha)
        self.ctx.mask_surface(ms, 0, 0)
        self.ctx.restore()
        ms.finish()

    def shadow(self, path_fn, blur, dx=0.0, dy=0.0, color=(0, 0, 0), alpha=0.3, stroke=None):
        """A blurred copy of a shape painted below whatever is drawn next (soft drop shadow or glow)."""
        arr = self._mask(path_fn, dx, dy, stroke)
        if blur > 0:
            arr = np.asarray(Image.fromarray(arr, 'L').filter(ImageFilter.GaussianBlur(blur)))
        self._paint_mask(arr, color, alpha)

    def inner_shadow(self, path_fn, blur, dx, dy, color=(0, 0, 0), alpha=0.3):
        """Shade inside a shape along its edges, offset by (dx, dy): gives a pressed or rounded feel."""
        inside = self._mask(path_fn, 0, 0).astype(np.float32)
        moved = self._mask(path_fn, dx, dy).astype(np.float32)
        ring = np.clip(255.0 - moved, 0, 255).astype(np.uint8)
        if blur > 0:
            ring = np.asarray(Image.fromarray(ring, 'L').filter(ImageFilter.GaussianBlur(blur))).astype(np.float32)
        arr = (ring * inside / 255.0).astype(np.uint8)
        self._paint_mask(arr, color, alpha)

    # --- text ------------------------------------------------------------------------
    def text_extents(self, s, size, bold=True):
        ctx = self.ctx
        ctx.save()
        ctx.select_font_face(FONT, cairo.FONT_SLANT_NORMAL,
                             cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
        ctx.set_font_size(size)
        e = ctx.text_extents(s)
        ctx.restore()
        return e

    def text_path(self, ctx, s, x, y, size, bold=True, anchor='c'):
        """Adds the outline of `s` to the path. anchor: 'c' centre, 'l' left, 'r' right (vertical centre)."""
        ctx.select_font_face(FONT, cairo.FONT_SLANT_NORMAL,
                             cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
        ctx.set_font_size(size)
        e = ctx.text_extents(s)
        if anchor == 'c':
            tx = x - (e.x_bearing + e.width / 2)
        elif anchor == 'l':
            tx = x - e.x_bearing
        else:
            tx = x - (e.x_bearing + e.width)
        # centre on the capital height, not the ink, so words with and without descenders line up
        cap = ctx.text_extents('H')
        ty = y - (cap.y_bearing + cap.height / 2)
        ctx.move_to(tx, ty)
        ctx.text_path(s)

    def text(self, s, x, y, size, color, bold=True, anchor='c', outline=None, outline_w=0,
             shadow=None, alpha=1.0, source=None):
        fn = lambda c: self.text_path(c, s, x, y, size, bold, anchor)
        if shadow:
            blur, dx, dy, scol, sa = shadow
            self.shadow(fn, blur, dx, dy, scol, sa)
        if outline is not None and outline_w > 0:
            self.stroke_path(fn, outline, outline_w * 2)
        self.fill_path(fn, source if source is not None else color, alpha)

    # --- images ----------------------------------------------------------------------
    def image(self):
        """Straight-alpha RGBA PIL image of the canvas."""
        self.surf.flush()
        stride = self.surf.get_stride()
        data = bytes(self.surf.get_data())
        return Image.frombuffer('RGBA', (self.w, self.h), data, 'raw', 'BGRa', stride, 1).copy()

    def paste(self, img, x, y, alpha=1.0, scale=1.0, rotate=0.0, center=False):
        """Draws a PIL RGBA image; with center=True (x, y) is the image centre."""
        surf, _buf = pil_to_surface(img)
        ctx = self.ctx
        ctx.save()
        ctx.translate(x, y)
        if rotate:
            ctx.rotate(rotate)
        ctx.scale(scale, scale)
        if center:
            ctx.translate(-img.width / 2.0, -img.height / 2.0)
        ctx.set_source_surface(surf, 0, 0)
        ctx.get_source().set_filter(cairo.FILTER_GOOD)
        ctx.paint_with_alpha(alpha)
        ctx.restore()


def pil_to_surface(img):
    img = img.convert('RGBA')
    w, h = img.size
    a = np.asarray(img).astype(np.uint16)
    pre = a.copy()
    for i in range(3):
        pre[:, :, i] = (a[:, :, i] * a[:, :, 3] + 127) // 255
    bgra = np.empty((h, w, 4), np.uint8)
    bgra[:, :, 0] = pre[:, :, 2]
    bgra[:, :, 1] = pre[:, :, 1]
    bgra[:, :, 2] = pre[:, :, 0]
    bgra[:, :, 3] = a[:, :, 3]
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_ARGB32, w)
    buf = np.zeros((h, stride), np.uint8)
    buf[:, :w * 4] = bgra.reshape(h, w * 4)
    surf = cairo.ImageSurface.create_for_data(memoryview(buf), cairo.FORMAT_ARGB32, w, h, stride)
    return surf, buf  # the surface borrows the buffer: the caller keeps both alive together
