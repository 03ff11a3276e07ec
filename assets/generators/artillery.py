#!/usr/bin/python3
"""artillery.png: a towed field gun seen from above, 80 by 80 per frame.

Two wheels on an axle, a gun shield, a long barrel and a split trail opened behind; the shield
and the trail legs carry the side's colour."""
from palette import (ERASE, MARK_RIM, MARK_SOLID, METAL, METAL_DARK, METAL_LIGHT, OLIVE,
                     OLIVE_DARK, OLIVE_LIGHT, OUTLINE, RUBBER, TRACK_LINK)
from outputs import save_png
from unit_sheet import build_sheet, muzzles_from_flashes

FRAME = (80, 80)
# Flash corners the program uses for artillery, per facing.
FLASHES = {"right": (72, 30), "left": (-10, 30), "up": (28, -10), "down": (28, 70)}
MUZZLE = (42, 0)
TRAIL_END = -27
WHEEL_HALF_LENGTH, WHEEL_INNER, WHEEL_OUTER = 10, 15, 23


def trail_legs():
    """The two legs of the split trail, from the axle outward and back to their spades."""
    legs = []
    for side in (-1, 1):
        root, end = side * 2, side * 14
        legs.append([(-4, root), (-4, root + side * 7), (TRAIL_END + 3, end + side * 3.5),
                     (TRAIL_END + 3, end - side * 3)])
    return legs


def draw_trail(body, marks):
    for leg in trail_legs():
        body.poly(leg, OLIVE, OUTLINE)
        marks.poly(leg, MARK_SOLID)
    for side in (-1, 1):
        end = side * 14
        body.rect(TRAIL_END, end - 5, TRAIL_END + 4, end + 5, METAL_DARK, OUTLINE)


def draw_wheels(body):
    body.rect(-2, -WHEEL_INNER, 2, WHEEL_INNER, METAL_DARK, OUTLINE)
    for side in (-1, 1):
        v0, v1 = sorted((side * WHEEL_INNER, side * WHEEL_OUTER))
        body.chamfered(-WHEEL_HALF_LENGTH, v0, WHEEL_HALF_LENGTH, v1, 3.5, RUBBER, OUTLINE)
        for u in range(-WHEEL_HALF_LENGTH + 4, WHEEL_HALF_LENGTH - 3, 3):
            body.line([(u, v0 + 1.5), (u, v1 - 1.5)], TRACK_LINK, 1)
        hub = side * (WHEEL_OUTER + 1)
        body.rect(-2.5, min(hub, side * WHEEL_OUTER), 2.5, max(hub, side * WHEEL_OUTER),
                  METAL, OUTLINE)


def shield_outline():
    return [(10, -23), (14, -23), (17, -11), (17, 11), (14, 23), (10, 23), (13, 11),
            (13, -11)]


def draw_carriage(body, marks):
    body.rect(-14, -7.5, 13, 7.5, OLIVE_DARK, OUTLINE)
    marks.rect(-13, -6.5, 12, 6.5, MARK_RIM)
    body.poly(shield_outline(), OLIVE_LIGHT, OUTLINE)
    marks.poly(shield_outline(), MARK_SOLID)


def draw_barrel(body, marks):
    tip = MUZZLE[0]
    body.rect(-17, -4.5, -7, 4.5, METAL_DARK, OUTLINE)
    body.rect(-7, -3.5, 19, 3.5, METAL, OUTLINE)
    marks.rect(-17, -4.5, 19, 4.5, ERASE)
    body.rect(18, -2.3, tip - 5, 2.3, METAL, OUTLINE)
    body.line([(-4, -1), (tip - 6, -1)], METAL_LIGHT, 0.9)
    body.rect(tip - 6, -3.4, tip, 3.4, METAL_DARK, OUTLINE)


def draw(body, marks):
    draw_trail(body, marks)
    draw_wheels(body)
    draw_carriage(body, marks)
    draw_barrel(body, marks)


def main():
    muzzles = muzzles_from_flashes(FLASHES, standoff=6, frame=FRAME)
    sheet = build_sheet(draw, FRAME, MUZZLE, muzzles, shadow=((3, 3), 2, 110))
    save_png(sheet, "artillery.png")


if __name__ == "__main__":
    main()
