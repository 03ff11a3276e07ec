"""Turning a unit drawing into its sheet: four untinted facings over four marking frames.

A unit module supplies draw(body, marks): `body` paints the untinted picture in RGBA,
`marks` paints the team markings as coverage (0 none, 255 full), both with the same
unit-coordinate painter. Markings are written as white with that coverage as alpha, which the
program multiplies by the side's colour and lays over the untinted frame."""
from PIL import Image, ImageChops

import supersample
from facing import FACINGS, FORWARD, Painter, muzzle_pose

COLUMNS = 4
FLASH_HALF = 12
# Pixels kept free at the frame's border, so a muzzle's rounded end is never cut off.
MARGIN = 2


def muzzles_from_flashes(flash_corners, standoff, frame):
    """Where each facing's muzzle goes: `standoff` pixels short of the flash's centre, but
    inside the frame."""
    muzzles = {}
    for facing, (x, y) in flash_corners.items():
        fx, fy = FORWARD[facing]
        mx, my = x + FLASH_HALF - fx * standoff, y + FLASH_HALF - fy * standoff
        muzzles[facing] = (inside(mx, frame[0]), inside(my, frame[1]))
    return muzzles


def inside(coordinate, length):
    return min(max(coordinate, MARGIN), length - MARGIN)


def render_facing(draw, frame, pose, shadow):
    body = supersample.canvas(frame)
    marks = supersample.canvas(frame, "L")
    draw(Painter(body, pose), Painter(marks, pose))
    body = supersample.reduce(body)
    coverage = ImageChops.multiply(supersample.reduce(marks), body.getchannel("A"))
    marking = Image.new("RGBA", frame, (255, 255, 255, 0))
    marking.putalpha(coverage)
    return supersample.drop_shadow(body, *shadow), marking


def build_sheet(draw, frame, muzzle_local, muzzles, shadow):
    """The 4 by 2 sheet: facings right, left, up, down, then their markings in that order."""
    width, height = frame
    sheet = Image.new("RGBA", (width * COLUMNS, height * 2), (255, 255, 255, 0))
    for column, facing in enumerate(FACINGS):
        pose = muzzle_pose(facing, muzzles[facing], muzzle_local)
        body, marking = render_facing(draw, frame, pose, shadow)
        sheet.paste(body, (column * width, 0))
        sheet.paste(marking, (column * width, height))
    return sheet
