"""The values that cross the boundary: cells, kinds, directions, terrain and unit states.

Each enumeration keeps the ordinals of the C++ header and knows the name it travels under.
"""

import enum
from collections import namedtuple

# A named tuple of collections rather than of typing, whose import costs a program's start more
# than all the rest of the kit.
Point = namedtuple("Point", ("x", "y"))
Point.__doc__ = ("A cell of the field. (-1, -1) means no position: an unplaced unit, or an enemy "
                 "not seen.")

NOWHERE = Point(-1, -1)


# Each enumeration's members by the names they travel under, made on first use.
_BY_WIRE = {}


class _Wire(enum.IntEnum):
    """An enumeration whose members travel by the header's names ("dRight", "utTank", ...)."""

    @property
    def wire(self):
        return self._prefix() + self.name.title().replace("_", "")

    @classmethod
    def from_wire(cls, text):
        members = _BY_WIRE.get(cls)
        if members is None:
            members = _BY_WIRE[cls] = {member.wire: member for member in cls}
        try:
            return members[text]
        except (KeyError, TypeError):
            raise ValueError(f"{text!r} names no {cls.__name__}") from None

    @classmethod
    def _prefix(cls):
        raise NotImplementedError


class UnitType(_Wire):
    """The kind of a unit. ERROR is what a hidden enemy answers."""

    ERROR = 0
    SOLDIER = 1
    TANK = 2
    ARTILLERY = 3

    @classmethod
    def _prefix(cls):
        return "ut"


class Direction(_Wire):
    """A one-cell step: RIGHT is x + 1, LEFT x - 1, UP y - 1, DOWN y + 1."""

    RIGHT = 0
    LEFT = 1
    UP = 2
    DOWN = 3

    @classmethod
    def _prefix(cls):
        return "d"


class Terrain(_Wire):
    """The ground of a cell. ERROR is the answer for a cell outside the field."""

    ERROR = 0
    FIELD = 1
    FOREST = 2
    LAKE = 3

    @classmethod
    def _prefix(cls):
        return "t"


class UnitState(_Wire):
    """What a unit has done in its team's current turn."""

    READY = 0
    MOVED = 1
    DONE = 2

    @classmethod
    def _prefix(cls):
        return "us"
