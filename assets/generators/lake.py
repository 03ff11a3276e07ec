#!/usr/bin/python3
"""lake.png: open water filling the cell, 80 by 80, opaque, seamless when tiled.

Depth varies in broad patches; short wave crests, each with a darker trough beneath it, are
scattered over it and wrap around the edges like the depth does."""
import random

from PIL import Image

import supersample
from outputs import save_png
from tiling import colorize, fractal_noise, scatter

SIZE = 80
DEEP = (28, 66, 110)
SHALLOW = (50, 102, 142)
CRESTS = [(104, 154, 190, 255), (132, 180, 208, 255), (84, 132, 172, 255)]
TROUGH = (24, 56, 96, 255)


def depth():
    big = (SIZE * supersample.SCALE,) * 2
    return colorize(fractal_noise(SIZE, [3, 6, 12], seed=21), DEEP, SHALLOW).resize(
        big, Image.BICUBIC)


def wave(draw, x, y, colour, rng):
    """A shallow arch: the lit front of a wavelet, its shadow one pixel below."""
    s = supersample.SCALE
    half, rise = rng.uniform(3, 6) * s, rng.uniform(1.5, 2.5) * s
    box = (x - half, y - rise, x + half, y + rise)
    draw.arc((box[0], box[1] + s, box[2], box[3] + s), 200, 340, fill=TROUGH, width=s)
    draw.arc(box, 200, 340, fill=colour, width=s)


def main():
    water = depth().convert("RGBA")
    scatter(water, random.Random(33), 36, CRESTS, wave)
    save_png(supersample.reduce(water), "lake.png")


if __name__ == "__main__":
    main()
