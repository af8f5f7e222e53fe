#!/usr/bin/env python3
"""Writes pose_page.png, the 48 x 16 page of the pose fixture (see pose.atlas.txt).

sq  (0,0 16x16): red, its top-left quarter white — shows which way the image is drawn.
bar (16,0 16x8): blue, its four left columns yellow.
rot (16,8, stored rotated 90 degrees counter-clockwise): an 8 x 16 image whose top half is green
and bottom half dark; on the page the original top lies on the block's left.
"""
import struct
import zlib

W, H = 48, 16
px = [[(0, 0, 0, 0)] * W for _ in range(H)]
for y in range(16):
    for x in range(16):
        px[y][x] = (250, 250, 250, 255) if x < 8 and y < 8 else (220, 40, 40, 255)
for y in range(8):
    for x in range(16, 32):
        px[y][x] = (240, 220, 40, 255) if x < 20 else (40, 40, 220, 255)
for y in range(8, 16):
    for x in range(16, 32):
        px[y][x] = (40, 200, 40, 255) if x < 24 else (20, 20, 20, 255)

raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row) for row in px)


def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open("pose_page.png", "wb").write(png)
