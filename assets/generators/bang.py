#!/usr/bin/python3
"""bang.png: six 24 by 24 stages of a flash, one row, shown a tenth of a second each.

A white-hot core grows into an orange fireball, cools to red and is left as grey smoke that
fades out. The same frames serve as muzzle flashes and as explosions."""
import math
import random

from PIL import Image

import supersample
from outputs import save_png

SIZE = 24
WHITE = (255, 255, 240, 255)
YELLOW = (255, 230, 110, 255)
ORANGE = (250, 140, 30, 235)
RED = (190, 60, 20, 200)
SMOKE = (90, 84, 78, 180)
CLEAR_SMOKE = (90, 88, 86, 0)

# Per stage: radius in pixels (kept inside the frame with its ragged rim), then colour stops from the centre (0) to the rim (1).
STAGES = [
    (7.0, [(0, WHITE), (0.5, YELLOW), (1, ORANGE)]),
    (9.0, [(0, WHITE), (0.35, YELLOW), (0.75, ORANGE), (1, RED)]),
    (10.5, [(0, YELLOW), (0.3, ORANGE), (0.8, RED), (1, SMOKE)]),
    (10.5, [(0, ORANGE), (0.35, RED), (0.75, SMOKE), (1, CLEAR_SMOKE)]),
    (10.5, [(0, (120, 80, 60, 210)), (0.5, (78, 74, 70, 180)), (1, CLEAR_SMOKE)]),
    (10.5, [(0, (96, 94, 90, 150)), (0.6, (104, 102, 98, 100)), (1, CLEAR_SMOKE)]),
]


def ramp(stops, t):
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            k = (t - t0) / (t1 - t0)
            return tuple(round(a + (b - a) * k) for a, b in zip(c0, c1))
    return stops[-1][1][:3] + (0,)


def ragged_edge(rng):
    """A rim radius factor for each angle, so the blast is not a perfect disc."""
    waves = [(rng.randint(3, 7), rng.uniform(0, math.tau), rng.uniform(0.02, 0.045))
             for _ in range(3)]
    return lambda angle: 1 + sum(a * math.sin(n * angle + p) for n, p, a in waves)


def stage(radius, stops, rng):
    image = supersample.canvas((SIZE, SIZE))
    edge = ragged_edge(rng)
    centre = SIZE * supersample.SCALE / 2
    pixels = image.load()
    for y in range(image.height):
        for x in range(image.width):
            dx, dy = x + 0.5 - centre, y + 0.5 - centre
            rim = radius * supersample.SCALE * edge(math.atan2(dy, dx))
            t = math.hypot(dx, dy) / rim
            if t < 1:
                pixels[x, y] = ramp(stops, t)
    return supersample.reduce(image)


def main():
    rng = random.Random(24)
    sheet = Image.new("RGBA", (SIZE * len(STAGES), SIZE))
    for index, (radius, stops) in enumerate(STAGES):
        sheet.paste(stage(radius, stops, rng), (index * SIZE, 0))
    save_png(sheet, "bang.png")


if __name__ == "__main__":
    main()
