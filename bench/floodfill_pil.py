"""Times Pillow's ImageDraw.floodfill for the drawing benchmark.

Usage: floodfill_pil.py RAWFILE WIDTH HEIGHT X Y ITERATIONS
RAWFILE holds WIDTH x HEIGHT RGBA pixels. Each iteration fills a fresh copy from (X, Y) with
an opaque colour. Prints one line: the seconds of each timed iteration, separated by spaces.
"""
import sys
import time

from PIL import Image, ImageDraw

path, w, h, x, y, n = sys.argv[1], *map(int, sys.argv[2:7])
with open(path, "rb") as f:
    source = Image.frombytes("RGBA", (w, h), f.read())
times = []
for _ in range(n):
    image = source.copy()
    start = time.perf_counter()
    ImageDraw.floodfill(image, (x, y), (255, 0, 0, 255), thresh=0)
    times.append(time.perf_counter() - start)
print(" ".join(f"{t:.9f}" for t in times))
