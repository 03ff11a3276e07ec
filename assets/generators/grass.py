#!/usr/bin/python3
"""field.jpg: open ground, a meadow of short grass, 80 by 80, seamless when tiled."""
import random

from PIL import Image

import supersample
from outputs import texture_path
from tiling import colorize, fractal_noise, scatter

SIZE = 80
SOIL_DARK = (56, 88, 34)
SOIL_LIGHT = (102, 138, 58)
BLADE_COLOURS = [(70, 108, 40), (112, 150, 64), (48, 80, 30), (128, 160, 76)]
FLOWERS = [(232, 220, 120), (236, 236, 226)]


def ground():
    patches = fractal_noise(SIZE, [3, 6, 12, 24], seed=11)
    return colorize(patches, SOIL_DARK, SOIL_LIGHT).resize(
        (SIZE * supersample.SCALE,) * 2, Image.BICUBIC)


def blade(draw, x, y, colour, rng):
    s = supersample.SCALE
    lean = rng.uniform(-1.5, 1.5)
    draw.line([(x, y), (x + lean * s, y - 3 * s)], fill=colour, width=s)


def flower(draw, x, y, colour, _rng):
    r = 0.7 * supersample.SCALE
    draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)


def main():
    rng = random.Random(80)
    image = ground()
    scatter(image, rng, 420, BLADE_COLOURS, blade)
    scatter(image, rng, 5, FLOWERS, flower)
    supersample.reduce(image).save(texture_path("field.jpg"), "JPEG", quality=92)


if __name__ == "__main__":
    main()
