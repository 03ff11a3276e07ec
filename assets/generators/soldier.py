#!/usr/bin/python3
"""soldier_2.png: an infantryman seen from above with his rifle raised, 40 by 40 per frame.

The rifle lies along his right side, so its muzzle is off the body's centre line, where the
program shows the flash. Helmet and vest carry the side's colour."""
from palette import (ERASE, MARK_RIM, MARK_SOLID, METAL, METAL_DARK, OLIVE, OLIVE_DARK, OLIVE_LIGHT, OUTLINE,
                     RUBBER, SKIN, WOOD)
from outputs import save_png
from unit_sheet import build_sheet, muzzles_from_flashes

FRAME = (40, 40)
# Flash corners the program uses for a figure, relative to the figure's own frame.
FLASHES = {"right": (37, 18), "left": (-11, 3), "up": (17, -11), "down": (2, 28)}
RIFLE_SIDE = 7.5
MUZZLE = (18, RIFLE_SIDE)


def draw_kit(body):
    for u, v in ((6, -4.5), (-8, 4)):
        body.ellipse(u, v, 4, 2.6, RUBBER, OUTLINE)
    body.rect(-10.5, -6, -3, 6, OLIVE_DARK, OUTLINE)


def draw_torso(body, marks):
    body.ellipse(0, 0, 6, 11, OLIVE, OUTLINE)
    marks.ellipse(0, 0, 5.4, 10.4, MARK_RIM)


def draw_rifle(body):
    v = RIFLE_SIDE
    body.line([(-4, v), (MUZZLE[0], v)], OUTLINE, 2.6)
    body.line([(-3, v), (MUZZLE[0] - 0.6, v)], METAL, 1.1)
    body.line([(-4, v), (12, v)], OUTLINE, 3.6)
    body.line([(-3.5, v), (4, v)], WOOD, 2.4)
    body.line([(4, v), (11.5, v)], METAL_DARK, 2.4)


ARMS = ([(0, 8.5), (4.5, RIFLE_SIDE + 0.5)], [(1, -8.5), (7, -2.5), (10.5, RIFLE_SIDE - 0.5)])


def draw_arms(body):
    for arm in ARMS:
        body.line(arm, OUTLINE, 4.4)
    for arm in ARMS:
        body.line(arm, OLIVE_DARK, 3)
    for u in (5, 11):
        body.circle(u, RIFLE_SIDE, 1.8, SKIN, OUTLINE, 0.7)


def draw_helmet(body, marks):
    body.circle(0.5, 0, 6.6, OUTLINE)
    body.circle(0.5, 0, 5.4, OLIVE_LIGHT)
    body.circle(0, -0.5, 3, OLIVE)
    # The dark rim stays untinted so the helmet stands apart from the tinted vest.
    marks.circle(0.5, 0, 6.6, ERASE)
    marks.circle(0.5, 0, 5.4, MARK_SOLID)


def draw(body, marks):
    draw_kit(body)
    draw_torso(body, marks)
    draw_rifle(body)
    draw_arms(body)
    draw_helmet(body, marks)


def main():
    muzzles = muzzles_from_flashes(FLASHES, standoff=10, frame=FRAME)
    sheet = build_sheet(draw, FRAME, MUZZLE, muzzles, shadow=((2, 2), 1, 110))
    save_png(sheet, "soldier_2.png")


if __name__ == "__main__":
    main()
