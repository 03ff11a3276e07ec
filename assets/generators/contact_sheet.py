#!/usr/bin/python3
"""contact_sheet.png: every picture at a glance, drawn back the way the program draws it.

Terrain tiles repeated 3 by 3 (seams would show), the raw sheets with their frame numbers, the
units composited in red and blue on the field, a small battle scene with flashes and health
numbers, and a line of text written from tex.bmp and uv.qef alone."""
from PIL import Image

import preview
from facing import FACINGS
from outputs import ASSETS
from qef import AtlasFont

BACKGROUND = (40, 42, 46)
LABEL = (236, 236, 200)
GAP = 16


class Sheet:
    """Blocks laid out in rows, each row under a title."""

    def __init__(self, font, width):
        self.font = font
        self.image = Image.new("RGBA", (width, 4000), BACKGROUND + (255,))
        self.y = GAP

    def row(self, title, blocks):
        self.font.write(self.image, (GAP, self.y), title, LABEL)
        self.y += self.font.line_height + 4
        x = GAP
        for block in blocks:
            self.image.alpha_composite(block, (x, self.y))
            x += block.width + GAP
        self.y += max(block.height for block in blocks) + GAP

    def finished(self):
        return self.image.crop((0, 0, self.image.width, self.y)).convert("RGB")


def zoom(image, factor):
    return image.resize((image.width * factor, image.height * factor), Image.NEAREST)


def checkerboard(size, square=8):
    board = Image.new("RGBA", size, (150, 150, 150, 255))
    for y in range(0, size[1], square):
        for x in range((y // square) % 2 * square, size[0], square * 2):
            board.paste((110, 110, 110, 255), (x, y, x + square, y + square))
    return board


def numbered(font, name, size, factor):
    """A sheet on a checkerboard, enlarged, with each frame's number in its corner."""
    sheet = preview.texture(name)
    block = checkerboard((sheet.width * factor, sheet.height * factor))
    block.alpha_composite(zoom(sheet, factor))
    for index in range((sheet.width // size) * (sheet.height // size)):
        column, line = index % (sheet.width // size), index // (sheet.width // size)
        font.write(block, (column * size * factor + 2, line * size * factor), str(index),
                   (255, 255, 0))
    return block


def terrain_blocks():
    return [preview.tiled(preview.cell_ground(*overlay), 3)
            for overlay in ((), ("wood.png",), ("lake.png",))]


def unit_cell(name, size, facing, colour):
    cell = preview.cell_ground()
    sheet = preview.texture(name)
    corners = preview.FIGURES if size == 40 else [(0, 0)]
    for corner in corners:
        preview.unit(cell, sheet, size, facing, colour, corner)
    return cell


def composited(name, size):
    """Untinted, red and blue rows, the four facings across."""
    block = Image.new("RGBA", (80 * 4, 80 * 3))
    for line, colour in enumerate((None, preview.RED, preview.BLUE)):
        for column, facing in enumerate(FACINGS):
            block.paste(unit_cell(name, size, facing, colour), (column * 80, line * 80))
    return block


def battle_scene(font):
    """Two rows of cells: each kind of unit firing in some facing, with its health number."""
    scene = Image.new("RGBA", (80 * 6, 160))
    grounds = [(), ("wood.png",), (), ("lake.png",), (), ("wood.png",)]
    for index, overlay in enumerate(grounds * 2):
        scene.paste(preview.cell_ground(*overlay), (index % 6 * 80, index // 6 * 80))
    bang = preview.texture("bang.png")
    for index, facing in enumerate(FACINGS):
        colour = preview.RED if index % 2 == 0 else preview.BLUE
        for kind, offsets in ((0, preview.TANK_FLASH), (1, preview.GUN_FLASH)):
            corner = ((index % 2 * 3 + kind) * 80, index // 2 * 80)
            name = ("tank_all.png", "artillery.png")[kind]
            preview.unit(scene, preview.texture(name), 80, facing, colour, corner)
            preview.flash(scene, bang, 1, corner, offsets[facing])
            font.write(scene, (corner[0] + 70, corner[1] + 60), str(10 - index), align="right")
        corner = ((index % 2 * 3 + 2) * 80, index // 2 * 80)
        soldiers(scene, bang, font, facing, colour, corner)
    return scene


def soldiers(scene, bang, font, facing, colour, corner):
    sheet = preview.texture("soldier_2.png")
    for fx, fy in preview.FIGURES:
        figure = (corner[0] + fx, corner[1] + fy)
        preview.unit(scene, sheet, 40, facing, colour, figure)
    for fx, fy in preview.FIGURES:
        preview.flash(scene, bang, 0, (corner[0] + fx, corner[1] + fy),
                      preview.FIGURE_FLASH[facing])
    font.write(scene, (corner[0] + 70, corner[1] + 60), "6", align="right")


def text_sample(font):
    text = "0123456789 -2 Health"
    line = Image.new("RGBA", (font.width(text) + 8, font.line_height + 4), (0, 0, 0, 255))
    font.write(line, (4, 2), text)
    on_field = preview.cell_ground().resize((line.width, line.height))
    font.write(on_field, (4, 2), text)
    return [line, zoom(line, 4), on_field]


def main():
    font = AtlasFont()
    sheet = Sheet(font, 1000)
    sheet.row("Terrain tiled 3 by 3: field.jpg, wood.png over field, lake.png over field",
              terrain_blocks())
    sheet.row("tank_all.png and artillery.png, 80 by 80 frames, x2",
              [numbered(font, "tank_all.png", 80, 2), numbered(font, "artillery.png", 80, 2)])
    sheet.row("soldier_2.png, 40 by 40 frames, x3; bang.png, 24 by 24 frames, x4",
              [numbered(font, "soldier_2.png", 40, 3), numbered(font, "bang.png", 24, 4)])
    sheet.row("Frames 0-3 alone, then with frames 4-7 in red and in blue, on the field",
              [composited("tank_all.png", 80), composited("artillery.png", 80),
               composited("soldier_2.png", 40)])
    scene = battle_scene(font)
    sheet.row("Firing, with health numbers, actual size", [scene])
    sheet.row("The same, x2", [zoom(scene, 2)])
    sheet.row("Text written from fonts/tex.bmp with fonts/uv.qef: 1x, x4, on the field",
              text_sample(font))
    sheet.finished().save(ASSETS / "contact_sheet.png", "PNG", optimize=True)


if __name__ == "__main__":
    main()
