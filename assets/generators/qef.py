"""Reading the font back from tex.bmp and uv.qef and writing text with it, as the program will."""
from dataclasses import dataclass

from PIL import Image

from outputs import font_path


@dataclass(frozen=True)
class Glyph:
    box: tuple
    offset: tuple
    advance: int


class AtlasFont:
    def __init__(self):
        self.atlas = Image.open(font_path("tex.bmp")).getchannel("R")
        self.glyphs = {}
        for line in font_path("uv.qef").read_text(encoding="utf-8").splitlines():
            self._read(line.split())

    def _read(self, words):
        if not words or words[0].startswith("#"):
            return
        if words[0] == "atlas":
            self.line_height = int(words[4])
        elif words[0] == "glyph":
            code, x, y, w, h, dx, dy, advance = map(int, words[1:])
            self.glyphs[chr(code)] = Glyph((x, y, x + w, y + h), (dx, dy), advance)

    def width(self, text):
        return sum(self.glyphs[c].advance for c in text)

    def write(self, image, position, text, colour=(255, 255, 255), align="left"):
        """Text with the pen starting at the top of the line; 'right' ends it at x."""
        x, y = position
        if align == "right":
            x -= self.width(text)
        for char in text:
            glyph = self.glyphs[char]
            coverage = self.atlas.crop(glyph.box)
            if coverage.width and coverage.height:
                image.paste(Image.new("RGB", coverage.size, colour),
                            (x + glyph.offset[0], y + glyph.offset[1]), coverage)
            x += glyph.advance
