#!/usr/bin/env python3
"""Draws the editor's program icon (32x32, 32 bits) as an .ico file; run once, the icon is committed.
The uninstaller's icons and banners come from uninstaller/pictures/draw-pictures.py."""
import struct, sys

def ico(pixels):
    """pixels: 32 rows of 32 (r, g, b, a), top row first."""
    xor = b''.join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask = b'\0' * (4 * 32)          # 32 rows of 32 bits, padded to 4 bytes
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    return struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 32, 32, 0, 0, 1, 32, len(image), 22) + image

def canvas():
    return [[(0, 0, 0, 0)] * 32 for _ in range(32)]

def rect(p, x0, y0, x1, y1, c):
    for y in range(y0, y1):
        for x in range(x0, x1):
            p[y][x] = c + (255,)

def editor_icon():
    # A context menu: a framed white card with three text bars and a highlighted row.
    p = canvas()
    rect(p, 4, 2, 28, 30, (64, 64, 64))
    rect(p, 5, 3, 27, 29, (255, 255, 255))
    rect(p, 5, 12, 27, 19, (10, 36, 106))
    for y, c in ((6, (64, 64, 64)), (14, (255, 255, 255)), (23, (64, 64, 64))):
        rect(p, 8, y, 23, y + 3, c)
    return p

if __name__ == '__main__':
    open(sys.argv[1] + '/editor/vlmedit.ico', 'wb').write(ico(editor_icon()))
