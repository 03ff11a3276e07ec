#!/usr/bin/python3
"""tank_all.png: a tank seen from above, 80 by 80 per frame.

Tracks and barrel stay untinted so the shape reads as a tank; the turret top and the hull
deck carry the side's colour, which is what tells the armies apart at a glance."""
from palette import (ERASE, MARK_LIGHT, MARK_RIM, MARK_SOLID, METAL, METAL_DARK, METAL_LIGHT, OLIVE,
                     OLIVE_DARK, OLIVE_LIGHT, OUTLINE, TRACK, TRACK_LINK)
from outputs import save_png
from unit_sheet import build_sheet, muzzles_from_flashes

FRAME = (80, 80)
# Flash corners the program uses for a tank, per facing.
FLASHES = {"right": (72, 20), "left": (-10, 20), "up": (38, -10), "down": (38, 74)}
MUZZLE = (41, 0)
HULL_BACK, HULL_FRONT, HALF_WIDTH = -28, 26, 20
TRACK_WIDTH = 7
TURRET_CENTRE = -4


def draw_tracks(body):
    inner = HALF_WIDTH - TRACK_WIDTH
    for side in (-1, 1):
        v0, v1 = sorted((side * inner, side * HALF_WIDTH))
        body.rect(HULL_BACK, v0, HULL_FRONT, v1, TRACK, OUTLINE)
        for u in range(HULL_BACK + 2, HULL_FRONT - 1, 3):
            body.line([(u, v0 + 1), (u, v1 - 1)], TRACK_LINK, 1)


def hull_outline():
    h = HALF_WIDTH - TRACK_WIDTH + 1
    return [(HULL_BACK + 1, -h), (HULL_FRONT - 5, -h), (HULL_FRONT - 1, -h + 4),
            (HULL_FRONT - 1, h - 4), (HULL_FRONT - 5, h), (HULL_BACK + 1, h)]


def draw_hull(body, marks):
    body.poly(hull_outline(), OLIVE, OUTLINE)
    marks.poly(hull_outline(), MARK_LIGHT)
    # Engine grille at the rear and the driver's hatch at the front stay untinted.
    for v in range(-8, 9, 3):
        body.line([(HULL_BACK + 3, v), (HULL_BACK + 10, v)], OLIVE_DARK, 1.2)
        marks.line([(HULL_BACK + 3, v), (HULL_BACK + 10, v)], ERASE, 1.2)
    body.circle(HULL_FRONT - 8, -6, 2.8, OLIVE_DARK, OUTLINE)
    marks.circle(HULL_FRONT - 8, -6, 3.3, ERASE)


def draw_turret(body, marks):
    c = TURRET_CENTRE
    body.rect(c + 9, -5, c + 15, 5, OLIVE_DARK, OUTLINE)
    body.ellipse(c, 0, 13.5, 12, OLIVE_DARK, OUTLINE)
    body.ellipse(c - 1, 0, 11, 9.5, OLIVE_LIGHT)
    # A lighter rim lets the turret stand out from the tinted deck.
    marks.ellipse(c, 0, 13, 11.5, MARK_RIM)
    marks.ellipse(c - 1, 0, 11, 9.5, MARK_SOLID)
    for cu, cv, r in ((c - 5, -4.5, 3.2), (c - 3, 5.5, 2.2)):
        body.circle(cu, cv, r, METAL_DARK, OUTLINE)
        marks.circle(cu, cv, r + 0.6, ERASE)


def draw_barrel(body):
    c = TURRET_CENTRE
    body.rect(c + 14, -2.2, MUZZLE[0] - 5, 2.2, METAL, OUTLINE)
    body.line([(c + 15, -0.6), (MUZZLE[0] - 6, -0.6)], METAL_LIGHT, 0.9)
    body.rect(c + 27, -3, c + 31, 3, METAL_DARK, OUTLINE)
    body.rect(MUZZLE[0] - 6, -3.4, MUZZLE[0], 3.4, METAL_DARK, OUTLINE)


def draw(body, marks):
    draw_tracks(body)
    draw_hull(body, marks)
    draw_barrel(body)
    draw_turret(body, marks)


def main():
    muzzles = muzzles_from_flashes(FLASHES, standoff=6, frame=FRAME)
    sheet = build_sheet(draw, FRAME, MUZZLE, muzzles, shadow=((3, 3), 2, 110))
    save_png(sheet, "tank_all.png")


if __name__ == "__main__":
    main()
