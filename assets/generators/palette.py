"""Colours shared by the unit pictures, so tanks, guns and soldiers look of one army."""

OUTLINE = (24, 26, 20, 255)
OLIVE_DARK = (66, 72, 40, 255)
OLIVE = (98, 106, 62, 255)
OLIVE_LIGHT = (128, 136, 84, 255)
TRACK = (46, 46, 44, 255)
TRACK_LINK = (78, 78, 74, 255)
METAL_DARK = (58, 60, 62, 255)
METAL = (104, 108, 112, 255)
METAL_LIGHT = (150, 154, 158, 255)
RUBBER = (34, 34, 34, 255)
WOOD = (112, 78, 44, 255)
SKIN = (196, 150, 116, 255)

# Coverage of team markings: solid on the main parts, lighter where the shading should show.
MARK_SOLID = 240
MARK_RIM = 190
MARK_LIGHT = 150
ERASE = 0
