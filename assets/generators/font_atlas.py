#!/usr/bin/python3
"""fonts/tex.bmp and fonts/uv.qef: the font of the health numbers, as an atlas and its metrics.

DejaVu Sans Bold is rasterised by FreeType (through Pillow) at a pixel size that fits a
number into a cell's corner. The atlas is a 24-bit BMP, white glyphs on black, whose red
channel is the coverage; uv.qef gives each glyph's rectangle and placement, see write_metrics."""
from PIL import Image, ImageDraw, ImageFont

from outputs import font_path

SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
PIXEL_SIZE = 14
FIRST, LAST = 32, 126
ATLAS_WIDTH = 256
PADDING = 1


def rasterise(font, char):
    """The glyph's coverage cropped to its ink, and where that crop sits relative to the pen
    at the top of the line. Blank glyphs come out 0 by 0."""
    x0, y0, x1, y1 = font.getbbox(char, anchor="la")
    canvas = Image.new("L", (max(x1 - x0, 1), max(y1 - y0, 1)))
    ImageDraw.Draw(canvas).text((-x0, -y0), char, font=font, fill=255, anchor="la")
    ink = canvas.getbbox()
    advance = round(font.getlength(char))
    if ink is None:
        return Image.new("L", (0, 0)), (0, 0), advance
    return canvas.crop(ink), (x0 + ink[0], y0 + ink[1]), advance


def pack(masks):
    """Shelf packing left to right, rows top to bottom, PADDING pixels around every glyph."""
    places, x, y, row = [], PADDING, PADDING, 0
    for mask in masks:
        if x + mask.width + PADDING > ATLAS_WIDTH:
            x, y, row = PADDING, y + row + PADDING, 0
        places.append((x, y))
        x += mask.width + PADDING
        row = max(row, mask.height)
    height = 1
    while height < y + row + PADDING:
        height *= 2
    return places, height


def write_metrics(glyphs, places, size, line_height):
    # The format line and the atlas line come first, so a reader knows what follows.
    lines = ["qef 1",
             f"atlas {size[0]} {size[1]} line {line_height}",
             "# Font metrics of the arena: glyph rectangles in tex.bmp and how to place them.",
             "# glyph <codepoint> <x> <y> <w> <h> <xoffset> <yoffset> <advance>; offsets are",
             "# from the pen at the top of the line, all in pixels.",
             f"# Drawn from DejaVu Sans Bold at {PIXEL_SIZE} pixels; its licence is in README."]
    for (code, mask, (xoff, yoff), advance), (x, y) in zip(glyphs, places):
        lines.append(f"glyph {code} {x} {y} {mask.width} {mask.height} {xoff} {yoff} {advance}")
    font_path("uv.qef").write_text("\n".join(lines) + "\n", encoding="utf-8")


def main():
    font = ImageFont.truetype(SOURCE, PIXEL_SIZE)
    ascent, descent = font.getmetrics()
    glyphs = [(code, *rasterise(font, chr(code))) for code in range(FIRST, LAST + 1)]
    places, height = pack([mask for _, mask, _, _ in glyphs])
    atlas = Image.new("L", (ATLAS_WIDTH, height))
    for (_, mask, _, _), place in zip(glyphs, places):
        atlas.paste(mask, place)
    atlas.convert("RGB").save(font_path("tex.bmp"), "BMP")
    write_metrics(glyphs, places, atlas.size, ascent + descent)


if __name__ == "__main__":
    main()
