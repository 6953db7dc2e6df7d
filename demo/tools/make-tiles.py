#!/usr/bin/env python3
"""Draws the demo client's own map of the area around the hotel: road and aerial tiles in
Web Mercator, named by quadkey, at a few zoom levels, so the demo's map works without any
outside map service. Everything is drawn from the invented landscape below (valley, lake,
mountain, roads to the day-trip places); nothing is copied from real map data.

    python3 demo/tools/make-tiles.py      (standard library only)

Writes demo/maps/road/<quadkey>.png and demo/maps/aerialWithLabels/<quadkey>.png; tavlo-service
serves them with an imagery metadata answer at /Maps/<appId>/Imagery/Metadata/<set>. Also writes
demo/gps/walk.nmea, a short walk from the village centre towards the lake, which
`tavlo-viewer --nmea demo/gps/walk.nmea` replays as the device's position.
"""

import math
import os
import random
import shutil
import struct
import zlib

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAPS = os.path.join(DEMO, "maps")

HOTEL = (47.458, 11.152)
# Tile ranges per zoom level: (zoom, tiles west/north of the hotel's tile, tiles east/south).
LEVELS = [(12, 1, 1), (13, 1, 1), (14, 2, 2), (15, 2, 1)]
TILE = 256
STEP = 2  # the landscape is worked out on a 128 x 128 grid and drawn in 2 x 2 blocks

PLACES = {
    "hotel": HOTEL,
    "cable car": (47.4512, 11.1433),
    "summit": (47.4406, 11.1281),
    "lake": (47.4702, 11.1748),
    "dairy": (47.4507, 11.1902),
    "gorge": (47.4633, 11.1377),
}
# Roads as polylines of (lat, long); the first is the valley's main road.
ROADS = [
    [(47.452, 11.060), (47.455, 11.110), (47.4575, 11.140), (47.458, 11.152), (47.461, 11.170),
     (47.466, 11.200), (47.470, 11.250)],
    [(47.458, 11.152), (47.4545, 11.148), (47.4512, 11.1433)],
    [(47.461, 11.170), (47.4660, 11.1730), (47.4680, 11.1748)],
    [(47.4575, 11.176), (47.4540, 11.184), (47.4507, 11.1902)],
    [(47.4575, 11.140), (47.4605, 11.1390), (47.4633, 11.1377)],
]
LAKE = ((47.4702, 11.1748), 0.0030, 0.0060)  # centre, half height and half width in degrees
RIVER = [(47.4633, 11.1377), (47.4600, 11.1450), (47.4560, 11.1600), (47.4590, 11.1700),
         (47.4680, 11.1748)]

ROAD_STYLE = {
    "land": (242, 239, 230), "meadow": (226, 236, 212), "forest": (204, 224, 190),
    "rock": (228, 224, 216), "snow": (250, 250, 252), "water": (169, 203, 232),
    "casing": (190, 182, 170), "road": (255, 255, 255), "main": (247, 215, 116),
    "contour": (214, 206, 190),
}
AERIAL_STYLE = {
    "land": (112, 138, 78), "meadow": (128, 152, 86), "forest": (54, 86, 52),
    "rock": (150, 146, 136), "snow": (236, 238, 242), "water": (52, 92, 120),
    "casing": (120, 112, 100), "road": (206, 200, 188), "main": (226, 220, 206),
    "contour": None, "forest2": (42, 72, 44), "meadow2": (118, 144, 80),
}


def world(lat, lon):
    s = math.sin(math.radians(lat))
    return (lon + 180) / 360, 0.5 - math.log((1 + s) / (1 - s)) / (4 * math.pi)


def geo(x, y):
    lon = x * 360 - 180
    lat = math.degrees(math.atan(math.sinh(math.pi * (1 - 2 * y))))
    return lat, lon


def quadkey(x, y, z):
    return "".join(str(((x >> (z - i)) & 1) + 2 * ((y >> (z - i)) & 1)) for i in range(1, z + 1))


def elevation(lat, lon):
    """Metres of an invented landscape: a valley floor at 1000 m, the Glimmerhorn to the
    south-west and a long ridge to the north."""
    h = 1000.0
    h += 1400 * math.exp(-(((lat - 47.4406) / 0.012) ** 2 + ((lon - 11.1281) / 0.020) ** 2))
    h += 700 * math.exp(-(((lat - 47.4290) / 0.010) ** 2 + ((lon - 11.1800) / 0.040) ** 2))
    h += 600 * math.exp(-(((lat - 47.4920) / 0.012) ** 2 + ((lon - 11.1500) / 0.080) ** 2))
    h += 8 * math.sin(lat * 900) * math.cos(lon * 700)
    return h


def land_kind(lat, lon, rng):
    (clat, clon), hl, wl = LAKE
    if ((lat - clat) / hl) ** 2 + ((lon - clon) / wl) ** 2 < 1:
        return "water", 0
    h = elevation(lat, lon)
    if h > 2150:
        return "snow", h
    if h > 1850:
        return "rock", h
    if h > 1200 or (h > 1080 and math.sin(lat * 3000) + math.cos(lon * 2300) > 0.4):
        return "forest", h
    return ("meadow" if math.sin(lat * 1700) + math.sin(lon * 1300 + lat * 500) > 0.7 else "land"), h


def draw_tile(x, y, z, style, palette_of):
    n = 2 ** z
    grid = TILE // STEP
    rng = random.Random(x * 7919 + y * 104729 + z)
    pixels = bytearray(TILE * TILE)
    aerial = style is AERIAL_STYLE
    for gy in range(grid):
        for gx in range(grid):
            lat, lon = geo((x + (gx + 0.5) / grid) / n, (y + (gy + 0.5) / grid) / n)
            kind, h = land_kind(lat, lon, rng)
            if aerial and kind in ("forest", "meadow") and rng.random() < 0.15:
                kind += "2"
            if not aerial and kind not in ("water",) and style["contour"] and z >= 13:
                if int(h // 100) != int(elevation(*geo((x + (gx + 1.5) / grid) / n, (y + (gy + 0.5) / grid) / n)) // 100):
                    kind = "contour"
            index = palette_of[kind]
            for dy in range(STEP):
                row = (gy * STEP + dy) * TILE + gx * STEP
                pixels[row:row + STEP] = bytes([index]) * STEP
    # Lines (river, roads) are stamped as discs along each segment, in tile pixels.
    def to_px(lat, lon):
        wx, wy = world(lat, lon)
        return (wx * n - x) * TILE, (wy * n - y) * TILE

    def stroke(points, radius, index):
        r2 = radius * radius
        for (a, b) in zip(points, points[1:]):
            (x0, y0), (x1, y1) = to_px(*a), to_px(*b)
            length = math.hypot(x1 - x0, y1 - y0)
            steps = max(1, int(length / max(1.0, radius * 0.7)))
            for i in range(steps + 1):
                cx, cy = x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps
                if cx < -radius or cy < -radius or cx > TILE + radius or cy > TILE + radius:
                    continue
                for py in range(max(0, int(cy - radius)), min(TILE, int(cy + radius) + 1)):
                    for px in range(max(0, int(cx - radius)), min(TILE, int(cx + radius) + 1)):
                        if (px - cx) ** 2 + (py - cy) ** 2 <= r2:
                            pixels[py * TILE + px] = index

    width = {12: 1.2, 13: 1.8, 14: 2.6, 15: 3.6}[z]
    stroke(RIVER, width * 0.8, palette_of["water"])
    for i, road in enumerate(ROADS):
        w = width * (1.5 if i == 0 else 1.0)
        stroke(road, w + 1, palette_of["casing"])
    for i, road in enumerate(ROADS):
        w = width * (1.5 if i == 0 else 1.0)
        stroke(road, w, palette_of["main" if i == 0 else "road"])
    return pixels


def write_png(path, pixels, palette):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(pixels[r * TILE:(r + 1) * TILE]) for r in range(TILE))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", TILE, TILE, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


WALK = [(47.4600, 11.1600), (47.4615, 11.1640), (47.4630, 11.1680), (47.4650, 11.1710),
        (47.4672, 11.1725)]
WALK_STEPS = 8     # fixes between two points of the walk
WALK_SPACING = 2   # seconds between fixes


def nmea(body):
    checksum = 0
    for ch in body.encode("ascii"):
        checksum ^= ch
    return f"${body}*{checksum:02X}\r\n"


def write_walk(path):
    def angle(value, width):
        degrees = int(abs(value))
        return f"{degrees:0{width}d}{(abs(value) - degrees) * 60:07.4f}"

    lines = []
    t = 9 * 3600 + 30 * 60  # 09:30:00 UTC
    points = []
    for (a, b) in zip(WALK, WALK[1:]):
        points += [(a[0] + (b[0] - a[0]) * i / WALK_STEPS, a[1] + (b[1] - a[1]) * i / WALK_STEPS)
                   for i in range(WALK_STEPS)]
    points.append(WALK[-1])
    for i, (lat, lon) in enumerate(points):
        stamp = f"{t // 3600:02d}{t // 60 % 60:02d}{t % 60:02d}.00"
        lines.append(nmea(f"GPGGA,{stamp},{angle(lat, 2)},N,{angle(lon, 3)},E,1,08,1.0,{1010 + i % 3}.0,M,47.0,M,,"))
        lines.append(nmea(f"GPRMC,{stamp},A,{angle(lat, 2)},N,{angle(lon, 3)},E,2.4,54.0,241226,,,A"))
        t += WALK_SPACING
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="") as f:
        f.writelines(lines)


def main():
    write_walk(os.path.join(DEMO, "gps", "walk.nmea"))
    shutil.rmtree(MAPS, ignore_errors=True)
    for name, style in (("road", ROAD_STYLE), ("aerialWithLabels", AERIAL_STYLE)):
        kinds = [k for k, v in style.items() if v is not None]
        palette = [style[k] for k in kinds]
        palette_of = {k: i for i, k in enumerate(kinds)}
        palette_of.setdefault("contour", palette_of["land"])
        folder = os.path.join(MAPS, name)
        os.makedirs(folder)
        for z, before, after in LEVELS:
            wx, wy = world(*HOTEL)
            hx, hy = int(wx * 2 ** z), int(wy * 2 ** z)
            for ty in range(hy - before, hy + after + 1):
                for tx in range(hx - before, hx + after + 1):
                    pixels = draw_tile(tx, ty, z, style, palette_of)
                    write_png(os.path.join(folder, quadkey(tx, ty, z) + ".png"), pixels, palette)


if __name__ == "__main__":
    main()
