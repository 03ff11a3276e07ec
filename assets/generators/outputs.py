"""Where the generated pictures and the font go, and how they are written."""
from pathlib import Path

ASSETS = Path(__file__).resolve().parent.parent
TEXTURES = ASSETS / "textures"
FONTS = ASSETS / "fonts"


def texture_path(name):
    TEXTURES.mkdir(parents=True, exist_ok=True)
    return TEXTURES / name


def font_path(name):
    FONTS.mkdir(parents=True, exist_ok=True)
    return FONTS / name


def save_png(image, name):
    # optimize=True gives the same bytes on every run and keeps the repository small.
    image.save(texture_path(name), "PNG", optimize=True)
