#!/usr/bin/python3
"""wood.png: a wood seen from above, 80 by 80, laid over the field picture.

Tree crowns cover most of the cell; between them a half-transparent dark floor lets the
meadow below show a little. Trees crossing an edge come back on the opposite side, so
neighbouring forest cells join without a seam."""
import math
import random

from PIL import Image, ImageDraw

import supersample
from outputs import save_png
from tiling import fractal_noise, wrapped

SIZE = 80
GRID = 3
FLOOR = (30, 44, 22)
SHADOW = (10, 18, 8, 130)
CROWN_TONES = [(30, 62, 28, 255), (44, 86, 36, 255), (66, 112, 46, 255), (96, 140, 62, 255)]


def forest_floor():
    density = fractal_noise(SIZE, [4, 8], seed=5).point(lambda v: 120 + v * 80 // 255)
    floor = Image.new("RGBA", (SIZE, SIZE), FLOOR + (0,))
    floor.putalpha(density)
    return floor.resize((SIZE * supersample.SCALE,) * 2, Image.BICUBIC)


def place_trees(rng):
    """One tree per square of a GRID by GRID net, jittered, plus a few smaller ones."""
    step = SIZE / GRID
    trees = [((i + rng.uniform(0.2, 0.8)) * step, (j + rng.uniform(0.2, 0.8)) * step,
              rng.uniform(11, 14)) for i in range(GRID) for j in range(GRID)]
    trees += [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(6, 8)) for _ in range(4)]
    return trees


def crown(draw, x, y, radius, rng):
    """Leaf clumps scattered over a dark disc, lighter toward the top left where the light
    comes from, darker ones drawn first so the lit clumps sit on top."""
    disc(draw, x, y, radius, CROWN_TONES[0])
    clumps = []
    for _ in range(26):
        distance, angle = radius * 0.72 * rng.random() ** 0.5, rng.uniform(0, math.tau)
        cx, cy = distance * math.cos(angle), distance * math.sin(angle)
        light = 0.5 - (cx + cy) / (2.9 * radius) + rng.uniform(-0.15, 0.15)
        clumps.append((light, x + cx, y + cy, radius * rng.uniform(0.25, 0.38)))
    for light, cx, cy, r in sorted(clumps):
        tone = CROWN_TONES[min(len(CROWN_TONES) - 1, max(0, int(light * len(CROWN_TONES))))]
        disc(draw, cx, cy, r, tone)


def disc(draw, x, y, radius, colour):
    s = supersample.SCALE
    draw.ellipse(((x - radius) * s, (y - radius) * s, (x + radius) * s, (y + radius) * s),
                 fill=colour)


def draw_wood(image, trees, seed):
    draw = ImageDraw.Draw(image)
    copies = []
    for index, (x, y, r) in enumerate(trees):
        wrapped(lambda dx, dy, i=index: copies.append((y + dy, x + dx, r, i)), SIZE)
    for y, x, r, _ in copies:
        disc(draw, x + 3, y + 3, r, SHADOW)
    # Lower trees are drawn last so they overlap the ones behind them, in every copy alike.
    for y, x, r, index in sorted(copies):
        crown(draw, x, y, r, random.Random(seed * 100 + index))


def main():
    rng = random.Random(7)
    image = forest_floor()
    draw_wood(image, place_trees(rng), seed=7)
    save_png(supersample.reduce(image), "wood.png")


if __name__ == "__main__":
    main()
