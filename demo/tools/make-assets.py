#!/usr/bin/python3
"""Draws every picture of the demo client and composes its background tune.

Everything is generated here from shapes and gradients (no photos, fonts or clip-art),
with a fixed random seed so that a re-run gives the same files.

    /usr/bin/python3 demo/tools/make-assets.py        (needs python3-pil from Debian)

Writes demo/images/<id>.jpg|png and demo/media/<id>.wav.
"""

import math
import os
import random
import struct
import wave

from PIL import Image, ImageChops, ImageDraw, ImageFilter

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMAGES = os.path.join(DEMO, "images")
MEDIA = os.path.join(DEMO, "media")

SS = 2  # supersampling factor for smooth edges

# House palette, shared with settings.xml
PINE = (47, 59, 53)
MOSS = (78, 107, 87)
WOOD = (168, 107, 60)
CREAM = (244, 235, 221)
SNOW = (250, 250, 252)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def gradient(w, h, stops):
    """Vertical gradient through (position, colour) stops."""
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        t = y / max(1, h - 1)
        for i in range(len(stops) - 1):
            p0, c0 = stops[i]
            p1, c1 = stops[i + 1]
            if p0 <= t <= p1:
                c = mix(c0, c1, (t - p0) / max(1e-9, p1 - p0))
                break
        else:
            c = stops[-1][1]
        for x in range(w):
            px[x, y] = c
    return img


def ridge(rng, w, base, amp, peaks, rough=0.12):
    """Polyline of a mountain ridge across the width."""
    pts = []
    n = 48
    phases = [rng.uniform(0, math.tau) for _ in range(3)]
    for i in range(n + 1):
        x = w * i / n
        t = i / n
        y = base
        y -= amp * (0.55 + 0.45 * math.sin(t * math.pi * peaks + phases[0]))
        y -= amp * 0.35 * math.sin(t * math.pi * peaks * 2.3 + phases[1])
        y -= amp * rough * rng.uniform(-1, 1)
        pts.append((x, y))
    return pts


def mountains(img, rng, w, h, base, amp, peaks, colour, snow=None):
    """One range of peaks; with snow, everything above a ragged snow line is white."""
    pts = ridge(rng, w, base, amp, peaks)
    outline = pts + [(w, h), (0, h)]
    ImageDraw.Draw(img).polygon(outline, fill=colour)
    if snow:
        top = min(p[1] for p in pts)
        line = top + amp * 0.4
        shape = Image.new("L", img.size, 0)
        ImageDraw.Draw(shape).polygon(outline, fill=255)
        cap = Image.new("L", img.size, 0)
        edge = [(w * i / 60, line + amp * 0.08 * math.sin(i * 1.7) + amp * 0.06 * rng.uniform(-1, 1))
                for i in range(61)]
        ImageDraw.Draw(cap).polygon([(0, 0), (w, 0)] + edge[::-1], fill=255)
        img.paste(Image.new("RGB", img.size, snow), (0, 0), ImageChops.multiply(shape, cap))
    return pts


def firs(draw, rng, w, y0, y1, count, colour, size):
    for _ in range(count):
        x = rng.uniform(0, w)
        y = rng.uniform(y0, y1)
        s = size * rng.uniform(0.7, 1.3) * (0.6 + 0.4 * (y - y0) / max(1, y1 - y0))
        for k in range(3):
            ky = y - s * k * 0.45
            kw = s * (0.55 - k * 0.13)
            draw.polygon([(x, ky - s * 0.7), (x - kw, ky), (x + kw, ky)], fill=colour)
        draw.rectangle([x - s * 0.06, y, x + s * 0.06, y + s * 0.15], fill=(60, 40, 30))


def sun(draw, x, y, r, colour, glow=None):
    if glow:
        for k in range(6, 0, -1):
            rr = r * (1 + k * 0.35)
            draw.ellipse([x - rr, y - rr, x + rr, y + rr], fill=mix(glow[0], glow[1], k / 6))
    draw.ellipse([x - r, y - r, x + r, y + r], fill=colour)


def landscape(w, h, seed, sky, ranges, sun_at=None, sun_col=(255, 236, 180), lake=False,
              trees=True, stars=False, meadow=None, snowfield=False):
    rng = random.Random(seed)
    W, H = w * SS, h * SS
    img = gradient(W, H, sky)
    d = ImageDraw.Draw(img)
    if stars:
        for _ in range(int(W * H / 4000)):
            x, y = rng.uniform(0, W), rng.uniform(0, H * 0.55)
            r = rng.choice([1, 1, 1, 2]) * SS * 0.6
            d.ellipse([x - r, y - r, x + r, y + r], fill=(255, 255, 240))
    if sun_at:
        sx, sy, sr = sun_at
        sky_at = img.getpixel((int(sx * W), int(min(H - 1, sy * H))))
        sun(d, sx * W, sy * H, sr * W, sun_col, glow=(sky_at, mix(sky_at, sun_col, 0.45)))
    for i, (base, amp, peaks, colour, snowcap) in enumerate(ranges):
        mountains(img, rng, W, H, base * H, amp * H, peaks, colour, SNOW if snowcap else None)
    d = ImageDraw.Draw(img)
    ground = ranges[-1][3]
    if meadow:
        d.rectangle([0, H * 0.78, W, H], fill=meadow)
        for _ in range(int(W / 3)):
            x, y = rng.uniform(0, W), rng.uniform(H * 0.8, H)
            r = SS * rng.uniform(1.5, 3.5) * (y / H)
            d.ellipse([x - r, y - r, x + r, y + r],
                      fill=rng.choice([(250, 250, 250), (255, 214, 90), (220, 90, 120), (160, 120, 220)]))
    if snowfield:
        d.rectangle([0, H * 0.8, W, H], fill=(236, 242, 248))
    if trees:
        firs(d, rng, W, H * 0.72, H * 0.95, int(w / 18), mix(ground, (10, 30, 20), 0.5), H * 0.09)
    if lake:
        top = int(H * 0.74)
        region = img.crop((0, top - (H - top), W, top)).transpose(Image.FLIP_TOP_BOTTOM)
        water = Image.new("RGB", region.size, (40, 80, 110))
        region = Image.blend(region, water, 0.45)
        img.paste(region, (0, top))
        d = ImageDraw.Draw(img)
        for _ in range(60):
            x, y = rng.uniform(0, W), rng.uniform(top, H)
            d.line([x, y, x + rng.uniform(20, 80) * SS, y], fill=(200, 220, 235), width=SS)
    return img.resize((w, h), Image.LANCZOS)


def save_jpg(img, ident):
    img.convert("RGB").save(os.path.join(IMAGES, f"{ident}.jpg"), "JPEG", quality=80, optimize=True)


def save_png(img, ident):
    img.save(os.path.join(IMAGES, f"{ident}.png"), "PNG", optimize=True)


# ---------------------------------------------------------------- scenes

DAWN = [(0, (38, 52, 96)), (0.45, (222, 140, 120)), (0.7, (250, 206, 150)), (1, (250, 220, 170))]
DAY = [(0, (84, 142, 204)), (0.6, (170, 208, 236)), (1, (226, 238, 246))]
DUSK = [(0, (44, 34, 82)), (0.5, (170, 82, 110)), (0.75, (246, 150, 90)), (1, (250, 190, 120))]
NIGHT = [(0, (8, 12, 34)), (0.6, (26, 40, 82)), (1, (50, 70, 110))]
WINTER = [(0, (150, 180, 214)), (0.7, (220, 232, 244)), (1, (240, 246, 250))]


def alpine(w, h, seed, sky, **kw):
    ranges = [
        (0.62, 0.36, 2.2, mix(sky[-1][1], (90, 110, 140), 0.55), True),
        (0.74, 0.22, 3.1, (70, 96, 96), False),
        (0.86, 0.12, 4.0, MOSS, False),
    ]
    return landscape(w, h, seed, sky, ranges, **kw)


def hotel(w, h, seed):
    """The hotel: a wooden chalet with balconies in front of the mountains."""
    img = alpine(w, h, seed, DAY, sun_at=(0.8, 0.2, 0.05), trees=False, meadow=(96, 150, 80))
    W, H = w * SS, h * SS
    big = img.resize((W, H), Image.LANCZOS)
    d = ImageDraw.Draw(big)
    x0, x1, y0, y1 = W * 0.22, W * 0.78, H * 0.42, H * 0.86
    d.rectangle([x0, y0 + (y1 - y0) * 0.45, x1, y1], fill=(236, 230, 214))          # masonry floor
    d.rectangle([x0, y0, x1, y0 + (y1 - y0) * 0.45], fill=(150, 92, 50))            # timber floors
    d.polygon([(x0 - W * 0.05, y0), (W * 0.5, y0 - H * 0.2), (x1 + W * 0.05, y0)], fill=(110, 60, 36))
    for row in range(2):
        yy = y0 + (y1 - y0) * (0.1 + row * 0.5)
        for k in range(6):
            xx = x0 + (x1 - x0) * (0.07 + k * 0.155)
            d.rectangle([xx, yy, xx + W * 0.05, yy + H * 0.08], fill=(255, 232, 170))
            d.rectangle([xx - W * 0.012, yy, xx, yy + H * 0.08], fill=(40, 90, 60))
            d.rectangle([xx + W * 0.05, yy, xx + W * 0.062, yy + H * 0.08], fill=(40, 90, 60))
        d.rectangle([x0 - W * 0.01, yy + H * 0.09, x1 + W * 0.01, yy + H * 0.11], fill=(120, 70, 40))
        for k in range(40):
            xx = x0 + (x1 - x0) * k / 39
            d.line([xx, yy + H * 0.09, xx, yy + H * 0.14], fill=(120, 70, 40), width=SS * 2)
        for k in range(12):
            xx = x0 + (x1 - x0) * (k + 0.5) / 12
            d.ellipse([xx - 6 * SS, yy + H * 0.135, xx + 6 * SS, yy + H * 0.15], fill=(220, 40, 60))
    d.rectangle([W * 0.47, y1 - H * 0.13, W * 0.53, y1], fill=(90, 52, 30))
    return big.resize((w, h), Image.LANCZOS)


def room(w, h, seed, wall, bed, beds=1, bunk=False):
    rng = random.Random(seed)
    W, H = w * SS, h * SS
    img = gradient(W, H, [(0, wall), (0.62, mix(wall, (255, 255, 255), 0.2)), (0.62, (150, 100, 62)),
                          (1, (118, 76, 46))])
    d = ImageDraw.Draw(img)
    for k in range(12):  # floor boards
        x = W * k / 12
        d.line([x, H * 0.62, x - W * 0.2 + W * 0.4 * k / 12, H], fill=(104, 66, 40), width=SS)
    # window with a mountain view
    view = alpine(int(w * 0.3), int(h * 0.32), seed + 1, DAY, trees=False)
    view = view.resize((int(W * 0.3), int(H * 0.32)), Image.LANCZOS)
    img.paste(view, (int(W * 0.62), int(H * 0.12)))
    d.rectangle([W * 0.62, H * 0.12, W * 0.92, H * 0.44], outline=(240, 236, 228), width=SS * 6)
    d.line([W * 0.77, H * 0.12, W * 0.77, H * 0.44], fill=(240, 236, 228), width=SS * 4)
    for b in range(beds):
        bx = W * (0.08 + b * 0.28)
        bw = W * (0.44 if beds == 1 else 0.24)
        d.rounded_rectangle([bx, H * 0.34, bx + W * 0.03, H * 0.78], radius=6 * SS, fill=(120, 74, 42))
        d.rounded_rectangle([bx, H * 0.56, bx + bw, H * 0.76], radius=10 * SS, fill=bed)
        d.rounded_rectangle([bx + W * 0.04, H * 0.5, bx + W * 0.14, H * 0.58], radius=10 * SS, fill=SNOW)
        d.rectangle([bx, H * 0.72, bx + bw, H * 0.8], fill=(110, 68, 40))
    # lamp
    d.polygon([(W * 0.55, H * 0.38), (W * 0.52, H * 0.46), (W * 0.58, H * 0.46)], fill=(250, 220, 150))
    d.line([W * 0.55, H * 0.46, W * 0.55, H * 0.6], fill=(60, 40, 30), width=SS * 2)
    img = img.filter(ImageFilter.GaussianBlur(SS * 0.6))
    return img.resize((w, h), Image.LANCZOS)


def table_scene(w, h, seed, dish):
    """A plate on a wooden table seen from above."""
    rng = random.Random(seed)
    W, H = w * SS, h * SS
    img = Image.new("RGB", (W, H), (132, 86, 52))
    d = ImageDraw.Draw(img)
    for k in range(8):
        y = H * k / 8
        d.rectangle([0, y, W, y + H / 8 - SS * 2], fill=mix((150, 98, 60), (120, 78, 46), rng.random()))
        for _ in range(12):
            x = rng.uniform(0, W)
            d.line([x, y + rng.uniform(4, H / 8 - 4), x + rng.uniform(40, 160) * SS, y + rng.uniform(4, H / 8 - 4)],
                   fill=(112, 72, 42), width=SS)
    # checked napkin
    nx, ny, ns = W * 0.06, H * 0.12, H * 0.5
    for i in range(6):
        for j in range(6):
            c = (200, 40, 50) if (i + j) % 2 else (245, 240, 235)
            d.rectangle([nx + i * ns / 6, ny + j * ns / 6, nx + (i + 1) * ns / 6, ny + (j + 1) * ns / 6], fill=c)
    cx, cy, r = W * 0.58, H * 0.52, H * 0.4
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(235, 235, 232))
    d.ellipse([cx - r * 0.78, cy - r * 0.78, cx + r * 0.78, cy + r * 0.78], fill=(250, 250, 248))
    if dish == "dumplings":
        for a in (0.3, 2.4, 4.4):
            x, y = cx + math.cos(a) * r * 0.3, cy + math.sin(a) * r * 0.3
            d.ellipse([x - r * 0.24, y - r * 0.2, x + r * 0.24, y + r * 0.2], fill=(214, 170, 90))
            d.ellipse([x - r * 0.16, y - r * 0.14, x + r * 0.1, y + r * 0.02], fill=(232, 196, 120))
        for _ in range(40):
            a, rr = rng.uniform(0, math.tau), rng.uniform(0, r * 0.6)
            x, y = cx + math.cos(a) * rr, cy + math.sin(a) * rr
            d.ellipse([x - 3 * SS, y - 3 * SS, x + 3 * SS, y + 3 * SS], fill=(70, 140, 60))
    elif dish == "cake":
        d.polygon([(cx - r * 0.5, cy + r * 0.25), (cx + r * 0.55, cy + r * 0.25), (cx + r * 0.1, cy - r * 0.5)],
                  fill=(240, 214, 160))
        d.polygon([(cx - r * 0.5, cy + r * 0.25), (cx + r * 0.55, cy + r * 0.25), (cx + r * 0.5, cy + r * 0.1),
                   (cx - r * 0.42, cy + r * 0.1)], fill=(150, 90, 50))
        for k in range(5):
            x = cx - r * 0.3 + k * r * 0.15
            d.ellipse([x - 8 * SS, cy - r * 0.05 - 8 * SS, x + 8 * SS, cy - r * 0.05 + 8 * SS], fill=(190, 30, 60))
        d.ellipse([cx + r * 0.35, cy - r * 0.55, cx + r * 0.65, cy - r * 0.3], fill=SNOW)
    elif dish == "drink":
        d.ellipse([cx - r * 0.45, cy - r * 0.45, cx + r * 0.45, cy + r * 0.45], fill=(230, 190, 80))
        d.ellipse([cx - r * 0.38, cy - r * 0.38, cx + r * 0.38, cy + r * 0.38], fill=(246, 214, 110))
        for _ in range(25):
            x, y = cx + rng.uniform(-r * 0.3, r * 0.3), cy + rng.uniform(-r * 0.3, r * 0.3)
            d.ellipse([x - 3 * SS, y - 3 * SS, x + 3 * SS, y + 3 * SS], fill=(255, 240, 190))
        d.ellipse([cx + r * 0.2, cy - r * 0.5, cx + r * 0.5, cy - r * 0.2], fill=(250, 210, 60))
    return img.resize((w, h), Image.LANCZOS)


def spa(w, h, seed):
    """Sauna: timber walls, benches, warm light and a bucket."""
    rng = random.Random(seed)
    W, H = w * SS, h * SS
    img = gradient(W, H, [(0, (120, 72, 40)), (1, (196, 136, 80))])
    d = ImageDraw.Draw(img)
    for k in range(16):
        y = H * k / 16
        d.line([0, y, W, y], fill=(100, 60, 34), width=SS * 2)
    for k in range(3):
        y = H * (0.45 + k * 0.18)
        d.rectangle([0, y, W, y + H * 0.05], fill=(216, 164, 104))
        d.rectangle([0, y + H * 0.05, W, y + H * 0.07], fill=(140, 90, 50))
    glow = Image.new("RGB", (W, H), (255, 200, 120))
    mask = Image.new("L", (W, H), 0)
    ImageDraw.Draw(mask).ellipse([W * 0.55, -H * 0.3, W * 1.2, H * 0.5], fill=140)
    mask = mask.filter(ImageFilter.GaussianBlur(W * 0.06))
    img = Image.composite(glow, img, mask)
    d = ImageDraw.Draw(img)
    d.polygon([(W * 0.18, H * 0.62), (W * 0.28, H * 0.62), (W * 0.26, H * 0.78), (W * 0.2, H * 0.78)],
              fill=(110, 64, 34))
    d.rectangle([W * 0.17, H * 0.6, W * 0.29, H * 0.63], fill=(180, 180, 186))
    steam = Image.new("L", (W, H), 0)
    sd = ImageDraw.Draw(steam)
    for _ in range(14):
        x, y = rng.uniform(W * 0.3, W * 0.95), rng.uniform(H * 0.05, H * 0.45)
        rx, ry = rng.uniform(60, 140) * SS, rng.uniform(20, 50) * SS
        sd.ellipse([x - rx, y - ry, x + rx, y + ry], fill=70)
    steam = steam.filter(ImageFilter.GaussianBlur(W * 0.03))
    img.paste(Image.new("RGB", (W, H), (255, 246, 236)), (0, 0), steam)
    img = img.filter(ImageFilter.GaussianBlur(SS * 0.8))
    return img.resize((w, h), Image.LANCZOS)


def village(w, h, seed):
    """Webcam view of the village square in winter."""
    img = alpine(w, h, seed, WINTER, trees=True, snowfield=True)
    W, H = w * SS, h * SS
    big = img.resize((W, H), Image.LANCZOS)
    d = ImageDraw.Draw(big)
    rng = random.Random(seed)
    for k in range(5):
        x = W * (0.08 + k * 0.19)
        hw, hh = W * 0.07, H * 0.12
        y = H * 0.84
        d.rectangle([x - hw, y - hh, x + hw, y], fill=rng.choice([(230, 214, 190), (200, 150, 100), (240, 236, 226)]))
        d.polygon([(x - hw * 1.2, y - hh), (x, y - hh * 1.8), (x + hw * 1.2, y - hh)], fill=(250, 250, 252))
        for j in range(2):
            d.rectangle([x - hw * 0.6 + j * hw * 0.8, y - hh * 0.7, x - hw * 0.3 + j * hw * 0.8, y - hh * 0.35],
                        fill=(255, 220, 140))
    # church tower
    d.rectangle([W * 0.86, H * 0.58, W * 0.9, H * 0.86], fill=(240, 236, 226))
    d.polygon([(W * 0.855, H * 0.58), (W * 0.88, H * 0.45), (W * 0.905, H * 0.58)], fill=(120, 60, 40))
    for _ in range(300):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        r = rng.uniform(1, 3) * SS
        d.ellipse([x - r, y - r, x + r, y + r], fill=(255, 255, 255))
    return big.resize((w, h), Image.LANCZOS)


def cablecar(w, h, seed):
    img = alpine(w, h, seed, DAY, sun_at=(0.15, 0.2, 0.05))
    W, H = w * SS, h * SS
    big = img.resize((W, H), Image.LANCZOS)
    d = ImageDraw.Draw(big)
    d.line([0, H * 0.62, W, H * 0.12], fill=(40, 40, 40), width=SS * 2)
    cx, cy = W * 0.55, H * 0.62 - (H * 0.5) * 0.55
    d.line([cx, cy, cx, cy + H * 0.08], fill=(40, 40, 40), width=SS * 3)
    d.rounded_rectangle([cx - W * 0.06, cy + H * 0.08, cx + W * 0.06, cy + H * 0.22], radius=8 * SS,
                        fill=(200, 40, 50))
    d.rectangle([cx - W * 0.045, cy + H * 0.1, cx + W * 0.045, cy + H * 0.15], fill=(200, 230, 250))
    return big.resize((w, h), Image.LANCZOS)


def cheese(w, h, seed):
    """The alpine dairy: a wheel of mountain cheese in front of a meadow."""
    img = alpine(w, h, seed, DAY, meadow=(110, 160, 80), trees=False)
    W, H = w * SS, h * SS
    big = img.resize((W, H), Image.LANCZOS)
    d = ImageDraw.Draw(big)
    cx, cy = W * 0.5, H * 0.8
    d.ellipse([cx - W * 0.22, cy - H * 0.05, cx + W * 0.22, cy + H * 0.12], fill=(200, 150, 60))
    d.rectangle([cx - W * 0.22, cy - H * 0.14, cx + W * 0.22, cy + H * 0.035], fill=(214, 166, 70))
    d.ellipse([cx - W * 0.22, cy - H * 0.24, cx + W * 0.22, cy - H * 0.06], fill=(246, 214, 120))
    d.pieslice([cx - W * 0.22, cy - H * 0.24, cx + W * 0.22, cy - H * 0.06], 300, 340, fill=(250, 234, 170))
    return big.resize((w, h), Image.LANCZOS)


def gorge(w, h, seed):
    """A gorge path: steep rock walls, a stream and a wooden walkway."""
    rng = random.Random(seed)
    W, H = w * SS, h * SS
    img = gradient(W, H, [(0, (200, 226, 240)), (1, (120, 150, 150))])
    d = ImageDraw.Draw(img)
    for side in (0, 1):
        pts = []
        for k in range(21):
            y = H * k / 20
            x = W * (0.32 + 0.08 * math.sin(k * 0.9 + side) + rng.uniform(-0.03, 0.03))
            pts.append((x if side == 0 else W - x, y))
        edge = (0, 0) if side == 0 else (W, 0)
        d.polygon([edge] + pts + [(edge[0], H)], fill=(96, 90, 84) if side == 0 else (110, 104, 96))
    d.polygon([(W * 0.4, H), (W * 0.47, 0), (W * 0.53, 0), (W * 0.6, H)], fill=(90, 160, 190))
    for _ in range(80):
        x, y = rng.uniform(W * 0.42, W * 0.58), rng.uniform(0, H)
        d.line([x, y, x, y + rng.uniform(10, 40) * SS], fill=(230, 245, 250), width=SS)
    d.polygon([(W * 0.1, H), (W * 0.3, H * 0.5), (W * 0.36, H * 0.5), (W * 0.3, H)], fill=(150, 100, 60))
    for k in range(12):
        t = k / 11
        y = H - t * H * 0.5
        x0 = W * 0.1 + t * W * 0.2
        d.line([x0, y, x0 + W * (0.2 - 0.14 * t), y], fill=(110, 70, 40), width=SS * 2)
    img = img.filter(ImageFilter.GaussianBlur(SS * 0.5))
    return img.resize((w, h), Image.LANCZOS)


def flower(w, h, seed):
    """A stylised star flower of the high meadows on dark green."""
    W, H = w * SS, h * SS
    img = gradient(W, H, [(0, (40, 70, 50)), (1, (80, 120, 80))])
    d = ImageDraw.Draw(img)
    cx, cy, r = W * 0.5, H * 0.52, min(W, H) * 0.36
    for k in range(9):
        a = k * math.tau / 9
        tip = (cx + math.cos(a) * r, cy + math.sin(a) * r)
        left = (cx + math.cos(a - 0.28) * r * 0.35, cy + math.sin(a - 0.28) * r * 0.35)
        right = (cx + math.cos(a + 0.28) * r * 0.35, cy + math.sin(a + 0.28) * r * 0.35)
        d.polygon([left, tip, right, (cx, cy)], fill=(244, 244, 236))
        d.line([(cx, cy), tip], fill=(220, 222, 210), width=SS * 2)
    for k in range(14):
        a = k * math.tau / 14
        x, y = cx + math.cos(a) * r * 0.14, cy + math.sin(a) * r * 0.14
        d.ellipse([x - r * 0.07, y - r * 0.07, x + r * 0.07, y + r * 0.07], fill=(226, 214, 150))
    return img.resize((w, h), Image.LANCZOS)


def pine_cone(w, h, seed):
    """A stone-pine branch: needles in bundles and a cone."""
    rng = random.Random(seed)
    W, H = w * SS, h * SS
    img = gradient(W, H, [(0, (200, 220, 230)), (1, (240, 240, 230))])
    d = ImageDraw.Draw(img)
    d.line([0, H * 0.3, W, H * 0.6], fill=(110, 76, 50), width=SS * 10)
    for k in range(40):
        t = k / 39
        bx, by = W * t, H * (0.3 + 0.3 * t)
        for _ in range(5):
            a = rng.uniform(-2.6, -0.5) if k % 2 else rng.uniform(0.5, 2.6)
            L = rng.uniform(40, 80) * SS
            d.line([bx, by, bx + math.cos(a) * L, by + math.sin(a) * L], fill=(40, 100, 60), width=SS * 2)
    cx, cy = W * 0.55, H * 0.62
    for row in range(7):
        for col in range(4):
            x = cx - W * 0.07 + col * W * 0.045 + (row % 2) * W * 0.022
            y = cy + row * H * 0.045
            d.ellipse([x - W * 0.025, y - H * 0.03, x + W * 0.025, y + H * 0.03], fill=(140, 90, 140))
    return img.resize((w, h), Image.LANCZOS)


def peak_marker(w, h, seed):
    """A summit cross on a rocky top, for the height question."""
    img = alpine(w, h, seed, DAY, trees=False)
    W, H = w * SS, h * SS
    big = img.resize((W, H), Image.LANCZOS)
    d = ImageDraw.Draw(big)
    d.polygon([(W * 0.2, H), (W * 0.5, H * 0.55), (W * 0.8, H)], fill=(120, 116, 110))
    d.rectangle([W * 0.495, H * 0.25, W * 0.51, H * 0.56], fill=(120, 76, 40))
    d.rectangle([W * 0.45, H * 0.32, W * 0.555, H * 0.345], fill=(120, 76, 40))
    return big.resize((w, h), Image.LANCZOS)


def trophy(w, h, seed):
    W, H = w * SS, h * SS
    img = gradient(W, H, [(0, MOSS), (1, PINE)])
    d = ImageDraw.Draw(img)
    gold = (230, 184, 80)
    d.pieslice([W * 0.36, H * 0.05, W * 0.64, H * 0.65], 0, 180, fill=gold)
    d.rectangle([W * 0.36, H * 0.1, W * 0.64, H * 0.35], fill=gold)
    d.ellipse([W * 0.28, H * 0.12, W * 0.4, H * 0.34], outline=gold, width=SS * 6)
    d.ellipse([W * 0.6, H * 0.12, W * 0.72, H * 0.34], outline=gold, width=SS * 6)
    d.rectangle([W * 0.48, H * 0.62, W * 0.52, H * 0.78], fill=gold)
    d.rectangle([W * 0.4, H * 0.78, W * 0.6, H * 0.86], fill=(150, 100, 50))
    return img.resize((w, h), Image.LANCZOS)


# ---------------------------------------------------------------- icons

def icon(draw_fn, size=96, colour=CREAM):
    S = size * 4
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    draw_fn(d, S, colour + (255,))
    return img.resize((size, size), Image.LANCZOS)


def i_house(d, S, c):
    d.polygon([(S * .12, S * .5), (S * .5, S * .14), (S * .88, S * .5)], fill=c)
    d.rectangle([S * .22, S * .48, S * .78, S * .86], fill=c)
    d.rectangle([S * .44, S * .62, S * .56, S * .86], fill=(0, 0, 0, 0))


def i_bed(d, S, c):
    d.rectangle([S * .1, S * .3, S * .16, S * .82], fill=c)
    d.rounded_rectangle([S * .16, S * .52, S * .9, S * .68], radius=S * .04, fill=c)
    d.rounded_rectangle([S * .2, S * .38, S * .4, S * .5], radius=S * .05, fill=c)
    d.rectangle([S * .84, S * .6, S * .9, S * .82], fill=c)


def i_cutlery(d, S, c):
    d.rounded_rectangle([S * .3, S * .45, S * .36, S * .88], radius=S * .03, fill=c)
    for k in range(3):
        x = S * (.24 + k * .06)
        d.rectangle([x, S * .12, x + S * .03, S * .42], fill=c)
    d.rounded_rectangle([S * .24, S * .38, S * .42, S * .5], radius=S * .04, fill=c)
    d.ellipse([S * .56, S * .1, S * .74, S * .5], fill=c)
    d.rounded_rectangle([S * .62, S * .4, S * .68, S * .88], radius=S * .03, fill=c)


def i_camera(d, S, c):
    d.rounded_rectangle([S * .1, S * .3, S * .9, S * .78], radius=S * .08, fill=c)
    d.rectangle([S * .36, S * .22, S * .64, S * .32], fill=c)
    d.ellipse([S * .33, S * .37, S * .67, S * .71], fill=(0, 0, 0, 0))
    d.ellipse([S * .41, S * .45, S * .59, S * .63], fill=c)


def i_ticket(d, S, c):
    d.rounded_rectangle([S * .08, S * .28, S * .92, S * .72], radius=S * .06, fill=c)
    d.ellipse([S * .02, S * .42, S * .14, S * .58], fill=(0, 0, 0, 0))
    d.ellipse([S * .86, S * .42, S * .98, S * .58], fill=(0, 0, 0, 0))
    for k in range(6):
        y = S * (.32 + k * .065)
        d.rectangle([S * .64, y, S * .67, y + S * .035], fill=(0, 0, 0, 0))


def star_points(cx, cy, r1, r2, n=5, rot=-math.pi / 2):
    pts = []
    for k in range(n * 2):
        r = r1 if k % 2 == 0 else r2
        a = rot + k * math.pi / n
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    return pts


def i_star(d, S, c):
    d.polygon(star_points(S * .5, S * .53, S * .42, S * .18), fill=c)


def i_weather(d, S, c):
    for k in range(8):
        a = k * math.pi / 4
        d.line([S * .38 + math.cos(a) * S * .2, S * .38 + math.sin(a) * S * .2,
                S * .38 + math.cos(a) * S * .3, S * .38 + math.sin(a) * S * .3], fill=c, width=int(S * .04))
    d.ellipse([S * .24, S * .24, S * .52, S * .52], fill=c)
    d.ellipse([S * .38, S * .5, S * .66, S * .78], fill=c)
    d.ellipse([S * .56, S * .44, S * .88, S * .76], fill=c)
    d.rounded_rectangle([S * .3, S * .62, S * .9, S * .82], radius=S * .1, fill=c)


def i_news(d, S, c):
    d.rounded_rectangle([S * .12, S * .16, S * .88, S * .84], radius=S * .05, fill=c)
    t = (0, 0, 0, 0)
    d.rectangle([S * .2, S * .24, S * .8, S * .36], fill=t)
    d.rectangle([S * .2, S * .44, S * .46, S * .64], fill=t)
    for k in range(4):
        d.rectangle([S * .52, S * (.44 + k * .06), S * .8, S * (.47 + k * .06)], fill=t)
    d.rectangle([S * .2, S * .7, S * .8, S * .73], fill=t)


def i_pin(d, S, c):
    d.ellipse([S * .24, S * .1, S * .76, S * .62], fill=c)
    d.polygon([(S * .27, S * .46), (S * .5, S * .9), (S * .73, S * .46)], fill=c)
    d.ellipse([S * .4, S * .26, S * .6, S * .46], fill=(0, 0, 0, 0))


def i_phone(d, S, c):
    d.rounded_rectangle([S * .3, S * .08, S * .7, S * .92], radius=S * .07, fill=c)
    d.rectangle([S * .35, S * .18, S * .65, S * .76], fill=(0, 0, 0, 0))
    d.ellipse([S * .46, S * .8, S * .54, S * .88], fill=(0, 0, 0, 0))


def i_mail(d, S, c):
    d.rounded_rectangle([S * .1, S * .24, S * .9, S * .76], radius=S * .04, fill=c)
    d.line([S * .12, S * .27, S * .5, S * .54, S * .88, S * .27], fill=(0, 0, 0, 0), width=int(S * .05))


def i_mountain(d, S, c):
    d.polygon([(S * .04, S * .84), (S * .38, S * .22), (S * .56, S * .52), (S * .68, S * .38), (S * .96, S * .84)],
              fill=c)


def i_lake(d, S, c):
    d.polygon([(S * .1, S * .5), (S * .34, S * .2), (S * .5, S * .4), (S * .62, S * .3), (S * .9, S * .5)], fill=c)
    for k in range(3):
        y = S * (.6 + k * .11)
        d.arc([S * .12, y - S * .06, S * .5, y + S * .06], 0, 180, fill=c, width=int(S * .04))
        d.arc([S * .5, y - S * .06, S * .88, y + S * .06], 0, 180, fill=c, width=int(S * .04))


def i_cablecar(d, S, c):
    d.line([S * .04, S * .3, S * .96, S * .14], fill=c, width=int(S * .035))
    d.line([S * .5, S * .22, S * .5, S * .38], fill=c, width=int(S * .04))
    d.rounded_rectangle([S * .26, S * .38, S * .74, S * .84], radius=S * .07, fill=c)
    d.rectangle([S * .32, S * .46, S * .68, S * .62], fill=(0, 0, 0, 0))


def i_cheese(d, S, c):
    d.polygon([(S * .1, S * .7), (S * .9, S * .7), (S * .9, S * .42), (S * .16, S * .42)], fill=c)
    d.polygon([(S * .16, S * .42), (S * .9, S * .42), (S * .72, S * .22)], fill=c)
    for (x, y, r) in ((.3, .56, .05), (.55, .6, .04), (.72, .52, .05)):
        d.ellipse([S * (x - r), S * (y - r), S * (x + r), S * (y + r)], fill=(0, 0, 0, 0))


def i_gift(d, S, c):
    d.rectangle([S * .14, S * .36, S * .86, S * .5], fill=c)
    d.rectangle([S * .2, S * .5, S * .8, S * .88], fill=c)
    t = (0, 0, 0, 0)
    d.rectangle([S * .46, S * .36, S * .54, S * .88], fill=t)
    d.ellipse([S * .28, S * .14, S * .5, S * .36], outline=c, width=int(S * .05))
    d.ellipse([S * .5, S * .14, S * .72, S * .36], outline=c, width=int(S * .05))


def i_quiz(d, S, c):
    d.ellipse([S * .08, S * .08, S * .92, S * .92], fill=c)
    t = (0, 0, 0, 0)
    d.arc([S * .32, S * .2, S * .68, S * .52], 180, 420, fill=t, width=int(S * .09))
    d.rectangle([S * .455, S * .5, S * .545, S * .64], fill=t)
    d.ellipse([S * .445, S * .7, S * .555, S * .81], fill=t)


def i_web(d, S, c):
    d.ellipse([S * .1, S * .1, S * .9, S * .9], outline=c, width=int(S * .06))
    d.ellipse([S * .32, S * .1, S * .68, S * .9], outline=c, width=int(S * .05))
    d.line([S * .5, S * .1, S * .5, S * .9], fill=c, width=int(S * .05))
    d.line([S * .1, S * .5, S * .9, S * .5], fill=c, width=int(S * .05))


def share_picture(size=200):
    """Picture that goes with shared posts: the house emblem on pine green."""
    S = size * 4
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, S - 1, S - 1], radius=S * .18, fill=PINE + (255,))
    d.polygon([(S * .1, S * .78), (S * .4, S * .3), (S * .55, S * .52), (S * .66, S * .4), (S * .9, S * .78)],
              fill=CREAM + (255,))
    d.polygon([(S * .4, S * .3), (S * .33, S * .41), (S * .47, S * .41)], fill=SNOW + (255,))
    d.polygon(star_points(S * .76, S * .22, S * .09, S * .04), fill=(230, 184, 80, 255))
    return img.resize((size, size), Image.LANCZOS)


# ---------------------------------------------------------------- tune

RATE = 22050


def note_freq(n):
    """MIDI note number to Hz."""
    return 440.0 * 2 ** ((n - 69) / 12)


def tone(buf, start, dur, freq, amp, kind="pluck"):
    """Adds one note to the float buffer: a few harmonics under a soft envelope."""
    i0 = int(start * RATE)
    n = int(dur * RATE)
    attack = int(0.01 * RATE)
    for i in range(n):
        if i0 + i >= len(buf):
            break
        t = i / RATE
        env = min(1.0, i / max(1, attack))
        if kind == "pluck":
            env *= math.exp(-3.2 * t / dur)
        else:  # pad-like bass
            env *= 0.5 * (1 - math.cos(math.pi * min(1.0, (n - i) / (0.08 * RATE))))
        w = 2 * math.pi * freq * t
        s = math.sin(w) + 0.35 * math.sin(2 * w) + 0.12 * math.sin(3 * w)
        buf[i0 + i] += amp * env * s


def tune(path, seconds=40.0):
    """A gentle waltz in F major: melody over an oom-pah-pah, 120 beats a minute."""
    beat = 0.5
    bar = 3 * beat
    buf = [0.0] * int(seconds * RATE)
    # chords as (bass note, chord notes), one per bar; 8-bar phrase
    F, C, Bb, Dm = (41, [65, 69, 72]), (36, [64, 67, 72]), (34, [62, 65, 70]), (38, [62, 65, 69])
    chords = [F, F, C, C, Bb, F, C, F, Dm, Bb, F, C, F, Bb, C, F]
    # melody (note, beats); 0 is a rest; two phrases of eight bars each
    melody = [
        (72, 2), (69, 1), (72, 2), (77, 1), (76, 2), (74, 1), (72, 3),
        (70, 2), (69, 1), (67, 2), (69, 1), (72, 3), (0, 3),
        (74, 2), (72, 1), (70, 2), (69, 1), (72, 2), (77, 1), (76, 3),
        (74, 2), (76, 1), (77, 2), (72, 1), (69, 3), (0, 3),
    ]
    t = 0.0
    total_bars = int(seconds / bar)
    for b in range(total_bars):
        bass, chord = chords[b % len(chords)]
        start = b * bar
        tone(buf, start, beat * 0.95, note_freq(bass), 0.22, "pad")
        for k in (1, 2):
            for n in chord:
                tone(buf, start + k * beat, beat * 0.6, note_freq(n - 12), 0.045)
    while t < seconds - bar:
        for n, beats in melody:
            if t >= seconds - bar:
                break
            if n:
                tone(buf, t, beats * beat * 0.95, note_freq(n), 0.16)
            t += beats * beat
    # final chord and fade-out over the last two seconds
    last = (total_bars - 1) * bar
    for n in (53, 65, 69, 72):
        tone(buf, last, bar * 1.5, note_freq(n), 0.08)
    peak = max(1e-9, max(abs(s) for s in buf))
    fade = int(2.0 * RATE)
    frames = bytearray()
    for i, s in enumerate(buf):
        g = 0.8 / peak
        if i > len(buf) - fade:
            g *= (len(buf) - i) / fade
        frames += struct.pack("<h", int(max(-1.0, min(1.0, s * g)) * 32767))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


# ---------------------------------------------------------------- catalogue

def main():
    os.makedirs(IMAGES, exist_ok=True)
    os.makedirs(MEDIA, exist_ok=True)
    for f in os.listdir(IMAGES):
        os.remove(os.path.join(IMAGES, f))

    # background behind the screens: dark valley at dusk, calm so text stays readable
    bg = landscape(640, 960, 1, [(0, (30, 40, 37)), (0.6, (58, 74, 66)), (1, (66, 84, 74))],
                   [(0.62, 0.3, 2.2, (46, 60, 54), False), (0.76, 0.2, 3.1, (38, 50, 45), False),
                    (0.88, 0.12, 4.0, (30, 40, 36), False)])
    save_jpg(bg, 1001)
    save_png(share_picture(), 1002)

    # title images of the start menu (animated) and of the restaurant
    save_jpg(alpine(480, 180, 11, DAWN, sun_at=(0.7, 0.62, 0.06)), 1101)
    save_jpg(alpine(480, 180, 12, DAY, sun_at=(0.2, 0.25, 0.05), meadow=(100, 150, 80)), 1102)
    save_jpg(alpine(480, 180, 13, DUSK, sun_at=(0.35, 0.66, 0.07), lake=True), 1103)
    save_jpg(table_scene(480, 160, 14, "dumplings"), 1104)

    icons = {1201: i_house, 1202: i_bed, 1203: i_cutlery, 1204: i_camera, 1205: i_ticket, 1206: i_star,
             1207: i_weather, 1208: i_news, 1209: i_pin, 1210: i_phone, 1211: i_mail, 1212: i_mountain,
             1213: i_lake, 1214: i_cablecar, 1215: i_cheese, 1216: i_gift, 1217: i_quiz, 1218: i_web}
    for ident, fn in icons.items():
        save_png(icon(fn), ident)

    gallery = {
        1301: alpine(1024, 683, 21, DAWN, sun_at=(0.62, 0.58, 0.04), lake=True),
        1302: alpine(1024, 683, 22, DAY, sun_at=(0.85, 0.18, 0.035), meadow=(104, 156, 82)),
        1303: hotel(1024, 683, 23),
        1304: table_scene(1024, 683, 24, "dumplings"),
        1305: spa(1024, 683, 25),
        1306: alpine(1024, 683, 26, WINTER, snowfield=True),
        1307: alpine(1024, 683, 27, NIGHT, stars=True, sun_at=(0.8, 0.16, 0.025), sun_col=(240, 240, 220)),
        1308: alpine(1024, 683, 28, DUSK, sun_at=(0.3, 0.6, 0.05), lake=True),
    }
    for ident, img in gallery.items():
        save_jpg(img, ident)

    save_jpg(alpine(1024, 576, 31, DAY, sun_at=(0.5, 0.18, 0.03), snowfield=True), 1311)
    save_jpg(village(1024, 576, 32), 1312)

    save_jpg(room(640, 400, 41, (232, 222, 204), (190, 60, 60)), 1401)
    save_jpg(room(640, 400, 42, (224, 230, 214), (70, 120, 90), beds=2), 1402)
    save_jpg(room(640, 400, 43, (230, 226, 236), (70, 100, 150)), 1403)
    save_jpg(table_scene(640, 400, 44, "dumplings"), 1404)
    save_jpg(table_scene(640, 400, 45, "drink"), 1405)
    save_jpg(spa(640, 400, 46), 1406)
    save_jpg(table_scene(640, 400, 47, "cake"), 1407)
    save_jpg(hotel(640, 400, 48), 1408)

    save_jpg(alpine(480, 300, 51, DAY, meadow=(100, 150, 80), sun_at=(0.8, 0.2, 0.05)), 1500)
    save_jpg(flower(480, 300, 52), 1501)
    save_jpg(peak_marker(480, 300, 53), 1502)
    save_jpg(table_scene(480, 300, 54, "dumplings"), 1503)
    save_jpg(pine_cone(480, 300, 55), 1504)
    save_jpg(trophy(480, 300, 56), 1505)

    # banners for the title bars of the day-trip screens
    save_jpg(peak_marker(480, 180, 61), 1601)
    save_jpg(alpine(480, 180, 62, DAY, lake=True, sun_at=(0.25, 0.2, 0.04)), 1602)
    save_jpg(cheese(480, 180, 63), 1603)
    save_jpg(gorge(480, 180, 64), 1604)
    save_jpg(cablecar(480, 180, 65), 1605)

    tune(os.path.join(MEDIA, "2001.wav"))


if __name__ == "__main__":
    main()
