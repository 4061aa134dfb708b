#!/usr/bin/env python3
"""Draws the uninstaller's pictures into this folder; run once, the output is committed.

  MainIcon.ico       32x32 and 16x16, 256 colours: a box with a red arrow leaving it
  StateProgress.ico  16x16, true colour: a stage that runs (a blue arrow)
  StateFinished.ico  16x16, true colour: a stage that is done (a green tick)
  TopBanner.bmp      502x64, 256 colours: light band, darker to the right, box motif
  LeftBanner.bmp     189x316, 256 colours: dark blue column with the box motif

Every pixel of the banners differs from white, so a banner that fills its control
shows no white edge.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- palette pictures (256 colours) ----

class Picture:
    """A picture of palette indices; the palette grows as colours are used (at most 256)."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.palette = []
        self.index = {}
        self.rows = [[0] * width for _ in range(height)]

    def colour(self, rgb):
        if rgb not in self.index:
            if len(self.palette) == 256:
                raise ValueError('more than 256 colours')
            self.index[rgb] = len(self.palette)
            self.palette.append(rgb)
        return self.index[rgb]

    def put(self, x, y, rgb):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = self.colour(rgb)

    def rect(self, x0, y0, x1, y1, rgb):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, rgb)

    def padded_palette(self):
        colours = self.palette + [(0, 0, 0)] * (256 - len(self.palette))
        return b''.join(bytes((b, g, r, 0)) for (r, g, b) in colours)

    def pixel_rows(self):
        """Bottom row first, each padded to 4 bytes."""
        stride = (self.width + 3) // 4 * 4
        return b''.join(bytes(row) + b'\0' * (stride - self.width) for row in reversed(self.rows))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def steps(t, count):
    """t from 0 to 1 quantised to `count` steps, so a gradient keeps within the palette."""
    return round(t * (count - 1)) / (count - 1)


def bmp_file(picture):
    header = struct.pack('<IiiHHIIiiII', 40, picture.width, picture.height, 1, 8, 0, 0, 2835, 2835, 256, 0)
    data = header + picture.padded_palette() + picture.pixel_rows()
    return b'BM' + struct.pack('<IHHI', 14 + len(data), 0, 0, 14 + 40 + 1024) + data


def box_motif(p, x0, y0, scale, wood, light, arrow):
    """The program's sign: a box with a red arrow leaving it upwards."""
    s = scale
    p.rect(x0, y0 + 10 * s, x0 + 22 * s, y0 + 26 * s, wood)
    p.rect(x0 + 2 * s, y0 + 12 * s, x0 + 20 * s, y0 + 24 * s, light)
    p.rect(x0 + 9 * s, y0, x0 + 13 * s, y0 + 16 * s, arrow)
    for i in range(6 * s):
        p.rect(x0 + 11 * s - i - s, y0 + i - 3 * s, x0 + 11 * s + i + s, y0 + i - 3 * s + 1, arrow)


WOOD, LIGHT_WOOD, RED = (120, 80, 30), (200, 150, 80), (200, 20, 20)


def top_banner():
    p = Picture(502, 64)
    left, right = (236, 242, 252), (70, 110, 180)
    for x in range(502):
        # Light where the title and subtitle are drawn, darker beyond 330 px.
        t = 0.0 if x < 300 else steps((x - 300) / 201, 120)
        for y in range(64):
            p.put(x, y, mix(left, right, t))
    box_motif(p, 440, 10, 2, WOOD, LIGHT_WOOD, RED)
    return p


def left_banner():
    p = Picture(189, 316)
    top, bottom = (20, 40, 110), (60, 130, 200)
    for y in range(316):
        c = mix(top, bottom, steps(y / 315, 150))
        for x in range(189):
            p.put(x, y, c)
    box_motif(p, 50, 170, 4, WOOD, LIGHT_WOOD, RED)
    return p


def main_icon(size):
    p = Picture(size, size)
    p.colour((0, 0, 0))  # index 0: transparent where the mask says so
    if size == 32:
        box_motif(p, 3, 4, 1, WOOD, LIGHT_WOOD, RED)
    else:
        p.rect(1, 7, 13, 15, WOOD)
        p.rect(2, 8, 12, 14, LIGHT_WOOD)
        p.rect(6, 2, 8, 10, RED)
        for i in range(3):
            p.rect(7 - i - 1, 1 + i, 7 + i + 1, 2 + i, RED)
    return p


def palette_icon_image(p):
    """A 256-colour icon image: header, palette, pixels, mask (set where index 0)."""
    header = struct.pack('<IiiHHIIiiII', 40, p.width, 2 * p.height, 1, 8, 0, 0, 0, 0, 256, 0)
    mask_stride = (p.width + 31) // 32 * 4
    mask = b''
    for row in reversed(p.rows):
        bits = 0
        for x, index in enumerate(row):
            if index == 0:
                bits |= 1 << (mask_stride * 8 - 1 - x)
        mask += bits.to_bytes(mask_stride, 'big')
    return header + p.padded_palette() + p.pixel_rows() + mask


def rgba_icon_image(pixels):
    """A true-colour icon image from 16 rows of 16 (r, g, b, a)."""
    height, width = len(pixels), len(pixels[0])
    header = struct.pack('<IiiHHIIiiII', 40, width, 2 * height, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b''.join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_stride = (width + 31) // 32 * 4
    mask = b''
    for row in reversed(pixels):
        bits = 0
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits |= 1 << (mask_stride * 8 - 1 - x)
        mask += bits.to_bytes(mask_stride, 'big')
    return header + xor + mask


def ico_file(images):
    """images: (width, height, colour count, bits per pixel, image bytes)."""
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for width, height, colours, bits, data in images:
        out += struct.pack('<BBBBHHII', width % 256, height % 256, colours % 256, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b''.join(image[4] for image in images)


def progress_mark():
    px = [[(0, 0, 0, 0)] * 16 for _ in range(16)]
    blue = (30, 90, 200, 255)
    for y in range(5, 11):
        for x in range(2, 9):
            px[y][x] = blue
    for i in range(6):
        for y in range(2 + i, 14 - i):
            px[y][8 + i] = blue
    return px


def finished_mark():
    px = [[(0, 0, 0, 0)] * 16 for _ in range(16)]
    green = (20, 150, 40, 255)
    points = [(2, 8), (3, 9), (4, 10), (5, 11), (6, 12), (7, 11), (8, 10), (9, 9), (10, 8), (11, 7), (12, 6),
              (13, 5), (14, 4)]
    for x, y in points:
        for dy in (-1, 0, 1):
            px[y + dy][x] = green
    return px


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    write('TopBanner.bmp', bmp_file(top_banner()))
    write('LeftBanner.bmp', bmp_file(left_banner()))
    write('MainIcon.ico', ico_file([(s, s, 0, 8, palette_icon_image(main_icon(s))) for s in (32, 16)]))
    write('StateProgress.ico', ico_file([(16, 16, 0, 32, rgba_icon_image(progress_mark()))]))
    write('StateFinished.ico', ico_file([(16, 16, 0, 32, rgba_icon_image(finished_mark()))]))
