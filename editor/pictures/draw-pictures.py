#!/usr/bin/env python3
"""Draws the editor's pictures as 24-bit BMP files; run once, the bitmaps are committed.

actions.bmp: a strip of 49 pictures of 16 x 16, by image index of the actions; magenta
(255, 0, 255) is transparent. delete.bmp: the row's delete button, 11 x 11 on light grey
(192, 192, 192), which the program maps to the button face colour.
Usage: draw-pictures.py <folder to write to>
"""
import struct, sys

MAGENTA = (255, 0, 255)
BLACK, WHITE, GREY, DARK = (0, 0, 0), (255, 255, 255), (128, 128, 128), (64, 64, 64)
BLUE, NAVY, RED, GREEN, YELLOW, BROWN = (0, 80, 200), (10, 36, 106), (200, 20, 20), (0, 140, 0), (240, 200, 40), (150, 110, 40)
COUNT = 49

def bmp(pixels):
    """pixels: rows of (r, g, b), top row first."""
    height, width = len(pixels), len(pixels[0])
    pad = (4 - width * 3 % 4) % 4
    data = b''.join(b''.join(bytes((b, g, r)) for (r, g, b) in row) + b'\0' * pad for row in reversed(pixels))
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b'BM' + struct.pack('<IHHI', 14 + len(header) + len(data), 0, 0, 14 + len(header)) + header + data

class Picture:
    def __init__(self, size=16, background=MAGENTA):
        self.p = [[background] * size for _ in range(size)]
    def dot(self, x, y, c):
        if 0 <= y < len(self.p) and 0 <= x < len(self.p[0]):
            self.p[y][x] = c
    def rect(self, x0, y0, x1, y1, c):      # filled, x1 and y1 inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)
    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, c); self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, c); self.dot(x1, y, c)
    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

def page(p, x0=3, y0=1, x1=12, y1=14):
    p.rect(x0, y0, x1, y1, WHITE)
    p.frame(x0, y0, x1, y1, DARK)
    p.line(x1 - 3, y0, x1, y0 + 3, DARK)
    p.rect(x1 - 2, y0, x1, y0, MAGENTA); p.dot(x1, y0 + 1, MAGENTA); p.dot(x1, y0 + 2, MAGENTA)

def text_lines(p, x0, x1, ys, c=GREY):
    for y in ys:
        p.line(x0, y, x1, y, c)

def cut():
    p = Picture()
    p.line(5, 1, 9, 9, DARK); p.line(10, 1, 6, 9, DARK)
    p.frame(3, 10, 6, 13, BLACK); p.frame(9, 10, 12, 13, BLACK)
    return p

def copy():
    p = Picture()
    page(p, 1, 1, 9, 11); text_lines(p, 3, 7, (4, 6, 8))
    page(p, 6, 4, 14, 14); text_lines(p, 8, 12, (7, 9, 11))
    return p

def paste():
    p = Picture()
    p.rect(2, 2, 12, 14, BROWN); p.frame(2, 2, 12, 14, DARK)
    p.rect(5, 1, 9, 3, GREY); p.frame(5, 1, 9, 3, DARK)
    page(p, 7, 6, 14, 15); text_lines(p, 9, 12, (9, 11, 13))
    return p

def undo():
    p = Picture()
    for x, y in ((4, 8), (5, 6), (6, 5), (8, 4), (10, 5), (11, 6), (12, 8), (12, 10), (11, 12), (9, 13)):
        p.rect(x, y, x + 1, y + 1, NAVY)
    p.rect(2, 6, 6, 6, NAVY); p.line(2, 6, 4, 10, NAVY); p.line(3, 6, 5, 10, NAVY)
    return p

def new():
    p = Picture(); page(p); return p

def open_():
    p = Picture()
    p.rect(1, 4, 6, 5, YELLOW); p.rect(1, 5, 13, 13, YELLOW); p.frame(1, 5, 13, 13, BROWN)
    p.rect(3, 8, 15, 13, (250, 225, 120)); p.line(3, 8, 15, 8, BROWN); p.line(15, 8, 13, 13, BROWN)
    return p

def floppy(p):
    p.rect(1, 1, 14, 14, NAVY)
    p.rect(4, 1, 11, 6, WHITE); p.rect(9, 2, 10, 5, NAVY)
    p.rect(4, 9, 11, 14, GREY)

def save():
    p = Picture(); floppy(p); return p

def save_as():
    p = Picture(); floppy(p)
    p.line(8, 15, 15, 8, YELLOW); p.line(9, 15, 15, 9, BROWN); p.dot(8, 15, BLACK)
    return p

def preview():
    p = Picture()
    p.frame(2, 2, 9, 9, DARK); p.rect(3, 3, 8, 8, (200, 230, 255)); p.frame(3, 1, 8, 10, DARK); p.frame(1, 3, 10, 8, DARK)
    p.line(9, 9, 14, 14, BLACK); p.line(10, 9, 14, 13, BLACK)
    return p

def sort():
    p = Picture()
    for i, w in enumerate((3, 6, 9, 12)):
        p.rect(1, 2 + 3 * i, w, 3 + 3 * i, BLUE)
    p.line(14, 1, 14, 14, DARK); p.line(12, 12, 14, 14, DARK); p.line(15, 13, 14, 14, DARK)
    return p

def create_item():
    p = Picture()
    p.rect(6, 2, 9, 13, GREEN); p.rect(2, 6, 13, 9, GREEN)
    return p

def help_():
    p = Picture()
    p.rect(4, 1, 11, 2, NAVY); p.rect(10, 2, 12, 6, NAVY); p.rect(7, 6, 11, 7, NAVY); p.rect(7, 7, 8, 10, NAVY)
    p.rect(3, 2, 5, 4, NAVY); p.rect(7, 12, 8, 14, NAVY)
    return p

def exit_():
    p = Picture()
    p.rect(2, 1, 9, 14, BROWN); p.frame(2, 1, 9, 14, DARK); p.dot(7, 8, YELLOW)
    p.line(10, 8, 15, 8, RED); p.line(13, 6, 15, 8, RED); p.line(13, 10, 15, 8, RED)
    return p

def about():
    p = Picture()
    p.rect(3, 1, 12, 14, NAVY); p.rect(7, 3, 8, 4, WHITE); p.rect(7, 6, 8, 12, WHITE); p.rect(6, 6, 6, 6, WHITE)
    return p

def html_page(p):
    page(p, 1, 1, 10, 14)
    p.line(3, 5, 4, 4, BLUE); p.line(3, 5, 4, 6, BLUE); p.line(8, 5, 7, 4, BLUE); p.line(8, 5, 7, 6, BLUE)
    text_lines(p, 3, 8, (9, 11))

def read_html():
    p = Picture(); html_page(p)
    p.line(15, 11, 10, 11, GREEN); p.line(12, 9, 10, 11, GREEN); p.line(12, 13, 10, 11, GREEN)
    return p

def insert_html():
    p = Picture(); html_page(p)
    p.rect(12, 8, 13, 15, GREEN); p.rect(9, 11, 15, 12, GREEN)
    return p

def remove_html():
    p = Picture(); html_page(p)
    p.line(9, 9, 15, 15, RED); p.line(10, 9, 15, 14, RED); p.line(15, 9, 9, 15, RED); p.line(14, 9, 9, 14, RED)
    return p

PICTURES = {0: cut, 1: copy, 2: paste, 3: undo, 6: new, 7: open_, 8: save, 9: preview, 20: sort, 30: save_as,
            38: create_item, 40: help_, 43: exit_, 45: about, 46: read_html, 47: insert_html, 48: remove_html}

def strip():
    rows = [[MAGENTA] * (16 * COUNT) for _ in range(16)]
    for index, draw in PICTURES.items():
        p = draw().p
        for y in range(16):
            rows[y][16 * index:16 * index + 16] = p[y]
    return rows

def delete_button():
    p = Picture(11, (192, 192, 192))
    p.line(1, 1, 9, 9, RED); p.line(2, 1, 9, 8, RED); p.line(1, 2, 8, 9, RED)
    p.line(9, 1, 1, 9, RED); p.line(8, 1, 1, 8, RED); p.line(9, 2, 2, 9, RED)
    return p.p

if __name__ == '__main__':
    folder = sys.argv[1] if len(sys.argv) > 1 else '.'
    open(folder + '/actions.bmp', 'wb').write(bmp(strip()))
    open(folder + '/delete.bmp', 'wb').write(bmp(delete_button()))
