#!/usr/bin/env python3
"""Writes the weather icons (one SVG per icon) into this folder.

All icons share one 64x64 grid, one palette and one stroke width, so they read as a set at any
size. Run it again after changing a shape; the SVG files are committed."""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

SUN = "#f6b427"
SUN_RAY = "#f39c12"
MOON = "#f4e3a1"
MOON_EDGE = "#d8c06a"
CLOUD = "#eef2f6"
CLOUD_EDGE = "#8fa1b3"
DARK_CLOUD = "#9aa8b6"
DARK_EDGE = "#5f7082"
RAIN = "#3d8fe0"
SNOW = "#7fb6ea"
BOLT = "#ffcc1f"
BOLT_EDGE = "#e09b00"
FOG = "#a9b6c3"
DUST = "#c89a5c"
SMOKE = "#8c949c"
STROKE = 2.5


def sun(cx, cy, r, rays=True):
    out = []
    if rays:
        for i in range(8):
            a = math.pi * i / 4
            x1, y1 = cx + math.cos(a) * (r + 3.5), cy + math.sin(a) * (r + 3.5)
            x2, y2 = cx + math.cos(a) * (r + 8), cy + math.sin(a) * (r + 8)
            out.append(f'<line x1="{x1:.2f}" y1="{y1:.2f}" x2="{x2:.2f}" y2="{y2:.2f}" stroke="{SUN_RAY}" '
                       f'stroke-width="{STROKE}" stroke-linecap="round"/>')
    out.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{SUN}" stroke="{SUN_RAY}" stroke-width="{STROKE}"/>')
    return "".join(out)


def moon(cx, cy, r):
    # A crescent opening to the upper right: the outer circle less a circle shifted that way.
    d = (f"M {cx + r * 0.25:.2f} {cy - r * 0.97:.2f} "
         f"A {r} {r} 0 1 0 {cx + r * 0.97:.2f} {cy + r * 0.25:.2f} "
         f"A {r * 0.78:.2f} {r * 0.78:.2f} 0 0 1 {cx + r * 0.25:.2f} {cy - r * 0.97:.2f} Z")
    return f'<path d="{d}" fill="{MOON}" stroke="{MOON_EDGE}" stroke-width="{STROKE}" stroke-linejoin="round"/>'


def star(cx, cy, r):
    pts = []
    for i in range(8):
        a = math.pi * i / 4 - math.pi / 2
        rr = r if i % 2 == 0 else r * 0.35
        pts.append(f"{cx + math.cos(a) * rr:.2f},{cy + math.sin(a) * rr:.2f}")
    return f'<polygon points="{" ".join(pts)}" fill="{MOON}" stroke="{MOON_EDGE}" stroke-width="1"/>'


def cloud(tx=0, ty=0, s=1.0, dark=False):
    fill, edge = (DARK_CLOUD, DARK_EDGE) if dark else (CLOUD, CLOUD_EDGE)
    d = ("M 17 46 H 47 A 9 9 0 0 0 48.5 28.2 A 13 13 0 0 0 23.5 25.5 A 10.5 10.5 0 0 0 17 46 Z")
    return (f'<g transform="translate({tx} {ty}) scale({s})"><path d="{d}" fill="{fill}" stroke="{edge}" '
            f'stroke-width="{STROKE / s:.2f}" stroke-linejoin="round"/></g>')


def drops(xs, y0=50, length=7, colour=RAIN):
    return "".join(f'<line x1="{x}" y1="{y0}" x2="{x - 2.5}" y2="{y0 + length}" stroke="{colour}" '
                   f'stroke-width="{STROKE + 0.5}" stroke-linecap="round"/>' for x in xs)


def flake(cx, cy, r=3.6, colour=SNOW):
    out = []
    for i in range(3):
        a = math.pi * i / 3 + math.pi / 2
        dx, dy = math.cos(a) * r, math.sin(a) * r
        out.append(f'<line x1="{cx - dx:.2f}" y1="{cy - dy:.2f}" x2="{cx + dx:.2f}" y2="{cy + dy:.2f}" '
                   f'stroke="{colour}" stroke-width="2" stroke-linecap="round"/>')
    return "".join(out)


def pellets(points):
    return "".join(f'<circle cx="{x}" cy="{y}" r="2" fill="{SNOW}" stroke="{RAIN}" stroke-width="1"/>'
                   for x, y in points)


def bolt(tx=0, ty=0, s=1.0):
    return (f'<g transform="translate({tx} {ty}) scale({s})"><polygon points="33,42 25,53 31,53 27,62 39,49 33,49 37,42" '
            f'fill="{BOLT}" stroke="{BOLT_EDGE}" stroke-width="1.5" stroke-linejoin="round"/></g>')


def lines(ys, x1=12, x2=52, colour=FOG, dash=None):
    extra = f' stroke-dasharray="{dash}"' if dash else ""
    return "".join(f'<line x1="{x1 + (i % 2) * 4}" y1="{y}" x2="{x2 - ((i + 1) % 2) * 4}" y2="{y}" stroke="{colour}" '
                   f'stroke-width="{STROKE + 0.5}" stroke-linecap="round"{extra}/>' for i, y in enumerate(ys))


def gusts(y=50):
    return (f'<path d="M 10 {y} H 36 A 4 4 0 1 0 32 {y - 4}" fill="none" stroke="{CLOUD_EDGE}" '
            f'stroke-width="{STROKE}" stroke-linecap="round"/>'
            f'<path d="M 16 {y + 7} H 46 A 4 4 0 1 1 42 {y + 11}" fill="none" stroke="{CLOUD_EDGE}" '
            f'stroke-width="{STROKE}" stroke-linecap="round"/>')


def smoke():
    return "".join(f'<path d="M {x} 56 C {x - 6} 48, {x + 6} 42, {x} 34 S {x + 6} 20, {x} 12" fill="none" '
                   f'stroke="{SMOKE}" stroke-width="{w}" stroke-linecap="round" opacity="{o}"/>'
                   for x, w, o in ((24, 4, 0.9), (34, 5, 0.75), (44, 4, 0.6)))


def sky(night, cx=22, cy=22, r=10):
    """The sun, or at night the moon, peeking out from behind a cloud."""
    return moon(cx, cy, r + 1) if night else sun(cx, cy, r)


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">'
            + body + "</svg>\n")


def icons():
    out = {}
    for night in (False, True):
        n = "_NIGHT" if night else ""
        behind = lambda: sky(night, 22, 20, 9)
        out["CHANCE_OF_RAIN" + n] = behind() + cloud(4, -2) + drops([28, 40])
        out["CHANCE_OF_SNOW" + n] = behind() + cloud(4, -2) + flake(27, 53) + flake(40, 55)
        out["CHANCE_OF_STORM" + n] = behind() + cloud(4, -6, dark=True) + gusts(48)
        out["CHANCE_OF_TSTORM" + n] = behind() + cloud(4, -4, dark=True) + bolt(2, -2, 1)
        out["FLURRIES" + n] = behind() + cloud(4, -2) + flake(26, 52, 3) + flake(36, 57, 3) + flake(45, 51, 3)
        out["FOG" + n] = sky(night, 32, 20, 10) + lines([36, 43, 50])
        out["HAZE" + n] = sky(night, 32, 24, 11) + lines([44, 51], colour=FOG, dash="6 4")
        out["MIST" + n] = cloud(0, -6) + sky(night, 48, 14, 7) + lines([48, 55], x1=14, x2=50)
        out["MOSTLY_CLOUDY" + n] = sky(night, 40, 18, 8) + cloud(-6, 2, 1.1)
        out["MOSTLY_SUNNY" + n] = sky(night, 26, 24, 12) + cloud(22, 16, 0.6)
        out["PARTLY_CLOUDY" + n] = sky(night, 24, 22, 11) + cloud(8, 6, 0.85)
        out["SMOKE" + n] = (moon(50, 12, 7) if night else sun(50, 12, 6, rays=False)) + smoke()
        out["SUNNY" + n] = (moon(30, 32, 17) + star(50, 14, 5) + star(54, 30, 3)) if night else sun(32, 32, 14)
    day_only = {
        "CLOUDY": cloud(10, -8, 0.8) + cloud(-4, 2, 1.05),
        "DUST": sun(32, 24, 11, rays=False) + lines([42, 49, 56], colour=DUST, dash="2 5"),
        "ICY": flake(32, 28, 18, SNOW) + flake(32, 28, 9, RAIN) + lines([54], x1=10, x2=54, colour=SNOW),
        "RAIN_SNOW": cloud(0, -4) + drops([24, 40], 48) + flake(32, 55),
        "RAIN": cloud(0, -4) + drops([22, 32, 42], 48),
        "SHOWERS": cloud(0, -6) + drops([20, 28, 36, 44], 46, 5) + drops([24, 32, 40], 54, 5),
        "SLEET": cloud(0, -4) + drops([22, 38], 48) + pellets([(30, 53), (46, 56), (22, 60)]),
        "SNOW": cloud(0, -4) + flake(22, 52) + flake(32, 57) + flake(42, 52),
        "STORM": cloud(0, -8, dark=True) + gusts(46) + drops([50], 44),
        "THUNDERSTORM": cloud(0, -6, dark=True) + bolt(0, -2, 1) + drops([20, 44], 46),
        "DUNNO": cloud(0, -2) + '<text x="32" y="41" font-family="sans-serif" font-size="16" font-weight="bold" '
                                 f'text-anchor="middle" fill="{CLOUD_EDGE}">?</text>',
    }
    out.update(day_only)
    return out


if __name__ == "__main__":
    made = icons()
    for name, body in made.items():
        with open(os.path.join(HERE, name + ".svg"), "w") as f:
            f.write(svg(body))
    print(len(made), "icons")
