"""Tileable noise and wrap-around stamping, so that terrain tiles join without seams."""
import random

from PIL import Image, ImageChops, ImageDraw

WRAP_OFFSETS = [(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]


def smooth_noise(size, period, seed):
    """Grey noise of `size` pixels whose features repeat every `size` pixels.

    A `period` by `period` grid of random values is tiled three by three and enlarged with a
    bicubic filter; the middle copy then wraps around exactly, because every pixel near an edge
    was interpolated from the neighbouring copy's values."""
    rng = random.Random(seed)
    grid = Image.new("L", (period, period))
    grid.putdata([rng.randrange(256) for _ in range(period * period)])
    tiled = Image.new("L", (period * 3, period * 3))
    for dx, dy in WRAP_OFFSETS:
        tiled.paste(grid, ((dx + 1) * period, (dy + 1) * period))
    big = tiled.resize((size * 3, size * 3), Image.BICUBIC)
    return big.crop((size, size, size * 2, size * 2))


def fractal_noise(size, periods, seed):
    """Several octaves of smooth_noise blended, coarse ones weighing most."""
    result = smooth_noise(size, periods[0], seed)
    for octave, period in enumerate(periods[1:], start=1):
        layer = smooth_noise(size, period, seed + octave * 7919)
        result = Image.blend(result, layer, 0.5 / octave)
    return stretch(result)


def stretch(grey):
    """Spread a grey image over the full 0..255 range."""
    low, high = grey.getextrema()
    span = max(high - low, 1)
    return grey.point(lambda v: (v - low) * 255 // span)


def colorize(grey, dark, light):
    """Map a grey image onto the straight line between two RGB colours."""
    bands = [grey.point(lambda v, a=a, b=b: a + (b - a) * v // 255) for a, b in zip(dark, light)]
    return Image.merge("RGB", bands)


def wrapped(draw_at, size):
    """Call draw_at(dx, dy) for the tile and its eight neighbours, so shapes crossing an edge
    come back in on the opposite side."""
    for dx, dy in WRAP_OFFSETS:
        draw_at(dx * size, dy * size)


def multiply(image, grey):
    """Darken an RGB image by a grey image (white keeps it as it is)."""
    return ImageChops.multiply(image, Image.merge("RGB", [grey] * 3))


def scatter(image, rng, count, colours, stroke):
    """`count` marks at random points of a square tile, each also drawn where it re-enters
    across an edge; stroke(draw, x, y, colour, rng) draws one mark."""
    draw = ImageDraw.Draw(image)
    span = image.width
    for _ in range(count):
        x, y = rng.uniform(0, span), rng.uniform(0, span)
        colour = rng.choice(colours)
        state = rng.getstate()

        def at(dx, dy):
            # Every copy of a mark draws the same random shape.
            rng.setstate(state)
            stroke(draw, x + dx, y + dy, colour, rng)
        wrapped(at, span)
