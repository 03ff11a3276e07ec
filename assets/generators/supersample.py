"""Drawing at several times the final size and bringing it down, for smooth edges."""
from PIL import Image, ImageFilter

SCALE = 4


def canvas(size, mode="RGBA"):
    """A transparent (or black) canvas of `size` final pixels, SCALE times larger."""
    width, height = size
    return Image.new(mode, (width * SCALE, height * SCALE))


def reduce(image):
    """Bring a SCALE-times canvas down to its final size.

    Colour is averaged premultiplied by alpha, so transparent pixels do not darken edges."""
    width, height = image.size
    final = (width // SCALE, height // SCALE)
    if image.mode != "RGBA":
        return image.resize(final, Image.BOX)
    return image.convert("RGBa").resize(final, Image.BOX).convert("RGBA")


def drop_shadow(image, offset, blur, strength):
    """The picture over a soft dark copy of its outline moved by `offset` pixels."""
    alpha = image.getchannel("A").point(lambda a: a * strength // 255)
    moved = Image.new("L", image.size)
    moved.paste(alpha, offset)
    shadow = Image.new("RGBA", image.size, (0, 0, 0, 0))
    shadow.putalpha(moved.filter(ImageFilter.GaussianBlur(blur)))
    shadow.alpha_composite(image)
    return shadow
