"""Drawing the pictures the way the program does, for the contact sheet: a unit frame, then its
marking frame multiplied by the side's colour, the health number and the flash."""
from PIL import Image, ImageChops

from facing import FACINGS
from outputs import TEXTURES

RED = (255, 0, 0, 254)
BLUE = (0, 0, 255, 254)
TANK_FLASH = {"right": (72, 20), "left": (-10, 20), "up": (38, -10), "down": (38, 74)}
GUN_FLASH = {"right": (72, 30), "left": (-10, 30), "up": (28, -10), "down": (28, 70)}
FIGURES = [(30, 0), (0, 30), (40, 40)]
FIGURE_FLASH = {"right": (37, 18), "left": (-11, 3), "up": (17, -11), "down": (2, 28)}


def texture(name):
    return Image.open(TEXTURES / name).convert("RGBA")


def frame(sheet, size, index):
    columns = sheet.width // size
    x, y = index % columns * size, index // columns * size
    return sheet.crop((x, y, x + size, y + size))


def paste(target, picture, position):
    """Alpha-blend `picture` onto `target`, clipped like the renderer clips."""
    layer = Image.new("RGBA", target.size)
    layer.paste(picture, position)
    target.alpha_composite(layer)


def tinted(picture, colour):
    return ImageChops.multiply(picture, Image.new("RGBA", picture.size, colour))


def unit(target, sheet, size, facing, colour, position):
    index = FACINGS.index(facing)
    paste(target, frame(sheet, size, index), position)
    if colour:
        paste(target, tinted(frame(sheet, size, index + 4), colour), position)


def flash(target, bang, stage, corner, offset):
    paste(target, frame(bang, 24, stage), (corner[0] + offset[0], corner[1] + offset[1]))


def cell_ground(*overlays):
    ground = texture("field.jpg")
    for name in overlays:
        ground.alpha_composite(texture(name))
    return ground


def tiled(tile, count):
    block = Image.new("RGBA", (tile.width * count, tile.height * count))
    for i in range(count):
        for j in range(count):
            block.paste(tile, (i * tile.width, j * tile.height))
    return block
