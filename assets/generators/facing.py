"""The four facings of a unit and a painter that draws in the unit's own axes.

A unit is drawn once, in coordinates (u, v): u grows toward where the unit faces, v toward its
right-hand side. A pose maps those onto the pixels of one frame, so every facing is the same
drawing turned by a quarter turn and placed so that its muzzle lands where the flash is shown."""
from dataclasses import dataclass

from PIL import ImageDraw

from supersample import SCALE

# Frame order of the unit sheets.
FACINGS = ("right", "left", "up", "down")

FORWARD = {"right": (1, 0), "left": (-1, 0), "up": (0, -1), "down": (0, 1)}


def right_hand(forward):
    """The unit's right-hand side: forward turned clockwise on a screen whose y grows down."""
    fx, fy = forward
    return (-fy, fx)


@dataclass(frozen=True)
class Pose:
    origin: tuple
    forward: tuple
    right: tuple

    def to_pixel(self, u, v):
        ox, oy = self.origin
        return (ox + u * self.forward[0] + v * self.right[0],
                oy + u * self.forward[1] + v * self.right[1])


def muzzle_pose(facing, muzzle_pixel, muzzle_local):
    """The pose that puts the local point `muzzle_local` on `muzzle_pixel`."""
    forward = FORWARD[facing]
    right = right_hand(forward)
    mu, mv = muzzle_local
    mx, my = muzzle_pixel
    origin = (mx - mu * forward[0] - mv * right[0], my - mu * forward[1] - mv * right[1])
    return Pose(origin, forward, right)


class Painter:
    """Draws shapes given in unit coordinates onto a SCALE-times canvas."""

    def __init__(self, image, pose):
        self.draw = ImageDraw.Draw(image)
        self.pose = pose

    def _px(self, u, v):
        x, y = self.pose.to_pixel(u, v)
        return (x * SCALE, y * SCALE)

    def poly(self, points, fill, outline=None, width=1):
        self.draw.polygon([self._px(u, v) for u, v in points], fill=fill,
                          outline=outline, width=round(width * SCALE))

    def rect(self, u0, v0, u1, v1, fill, outline=None, width=1):
        self.poly([(u0, v0), (u1, v0), (u1, v1), (u0, v1)], fill, outline, width)

    def chamfered(self, u0, v0, u1, v1, cut, fill, outline=None, width=1):
        """A rectangle with its four corners cut by `cut`, the look of a tyre from above."""
        self.poly([(u0 + cut, v0), (u1 - cut, v0), (u1, v0 + cut), (u1, v1 - cut),
                   (u1 - cut, v1), (u0 + cut, v1), (u0, v1 - cut), (u0, v0 + cut)],
                  fill, outline, width)

    def ellipse(self, cu, cv, ru, rv, fill, outline=None, width=1):
        (x0, y0), (x1, y1) = self._px(cu - ru, cv - rv), self._px(cu + ru, cv + rv)
        box = (min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1))
        self.draw.ellipse(box, fill=fill, outline=outline, width=round(width * SCALE))

    def circle(self, cu, cv, r, fill, outline=None, width=1):
        self.ellipse(cu, cv, r, r, fill, outline, width)

    def line(self, points, fill, width):
        self.draw.line([self._px(u, v) for u, v in points], fill=fill,
                       width=round(width * SCALE), joint="curve")
