"""Times Pillow's resize of an RGBA picture for the resampler benchmark.

Usage: resample_pil.py FILTER SW SH DW DH ITERATIONS RAWFILE
RAWFILE holds the benchmark's own picture as R, G, B, A bytes, so that Pillow resizes the same
pixels as every other peer. Prints one line: the seconds of each timed iteration, separated by
spaces.
"""
import sys
import time

from PIL import Image

filters = {"box": Image.BOX, "bilinear": Image.BILINEAR, "bicubic": Image.BICUBIC,
           "lanczos": Image.LANCZOS, "hamming": Image.HAMMING}
name, sw, sh, dw, dh, n = sys.argv[1], *map(int, sys.argv[2:7])
with open(sys.argv[7], "rb") as f:
    source = Image.frombytes("RGBA", (sw, sh), f.read(sw * sh * 4))
source.resize((dw, dh), filters[name])  # warm-up
times = []
for _ in range(n):
    start = time.perf_counter()
    source.resize((dw, dh), filters[name])
    times.append(time.perf_counter() - start)
print(" ".join(f"{t:.9f}" for t in times))
