"""The objects a player works with: the field, its own units, the enemies, and the unit lists.

Each method is one call of the C++ player interfaces and answers exactly what that call answers.
What never changes during a match (the terrain, the size of the field, the team and kind of an
own unit) came with the arena's hello and is answered without asking again; everything else is
the arena's answer as it stands until the next command: asked at the moment it is called, or
carried ahead with the entry's line or the last command's answer (see the session in player).
"""

from .values import Direction, Point, Terrain, UnitState, UnitType


class Field:
    """The battlefield (IWarField). Terrain is never hidden and never changes."""

    def __init__(self, description):
        self._height = description["height"]
        self._width = description["width"]
        self._terrain = [[Terrain.from_wire(cell) for cell in column]
                         for column in description["terrain"]]

    @property
    def height(self):
        """The number of valid x values."""
        return self._height

    @property
    def width(self):
        """The number of valid y values."""
        return self._width

    def terrain(self, x, y):
        """The ground of cell (x, y); Terrain.ERROR outside the field."""
        if 0 <= x < self._height and 0 <= y < self._width:
            return self._terrain[x][y]
        return Terrain.ERROR


class EnemyUnit:
    """What any team may ask of any unit (IEnemyWarUnit).

    The three answers are masked while the team whose turn it is neither owns the unit nor sees
    it: NOWHERE, -1 and UnitType.ERROR. Two objects are the same unit exactly when they are the
    same object.
    """

    def __init__(self, session, handle):
        self._session = session
        self.handle = handle

    def get_coordinate(self):
        x, y = self._ask("GetCoordinate")
        return Point(x, y)

    def get_health(self):
        return self._ask("GetHealth")

    def get_unit_type(self):
        return UnitType.from_wire(self._ask("GetUnitType"))

    @property
    def coordinate(self):
        """The unit's cell, or NOWHERE when masked."""
        return self.get_coordinate()

    @property
    def health(self):
        """The unit's health, or -1 when masked."""
        return self.get_health()

    @property
    def unit_type(self):
        """The unit's kind, or UnitType.ERROR when masked."""
        return self.get_unit_type()

    def _ask(self, call):
        return self._session.query(call, self.handle)

    def __repr__(self):
        return f"{type(self).__name__}({self.handle})"


class WarUnit(EnemyUnit):
    """One of the player's own units (IWarUnit): its commands, and what it may ask unmasked.

    Commands answer False and change nothing when the rules refuse them; a refused command may
    be tried again at once with other arguments. health and unit_type are never masked here;
    get_health() and get_unit_type() are the masked queries that an enemy answers too.
    """

    def __init__(self, session, handle, team, kind):
        super().__init__(session, handle)
        self._team = team
        self._kind = kind

    def place(self, cell):
        """Places an unplaced unit on a free cell of its team's edge column, not a lake."""
        x, y = cell
        return self._command("Place", coordinate=[x, y])

    def move(self, direction):
        """Moves one cell in direction if the rules allow it."""
        return self._command("Move", direction=Direction(direction).wire)

    def shoot(self, x, y):
        """Fires at cell (x, y) with the unit's pattern; an accepted shot ends its turn."""
        return self._command("Shoot", x=x, y=y)

    @property
    def move_points(self):
        """Move points left this turn, or -1 unless the team whose turn it is owns the unit."""
        return self._ask("MovePoints")

    @property
    def shot_power(self):
        """Always 0: the harm a unit does is fixed by its kind."""
        return self._ask("ShotPower")

    @property
    def unit_state(self):
        return UnitState.from_wire(self._ask("UnitState"))

    @property
    def team(self):
        """The owning team, 1 or 2."""
        return self._team

    @property
    def health(self):
        """Health, never masked; 0 or less once the unit has fallen."""
        return self._ask("Health")

    @property
    def unit_type(self):
        """The unit's kind, never masked."""
        return self._kind

    @property
    def is_placed(self):
        return self._ask("IsPlaced")

    def _command(self, call, **arguments):
        answer = self._session.ask(call, unit=self.handle, **arguments)
        self._session.enemies.refill(answer["enemies"])
        self._session.keep_carried(answer)
        return answer["answer"]


class UnitList:
    """A list of units lent by the arena: read it by len() and position, or iterate over it.

    The enemy list is refilled in place after every accepted move and every death, so its length
    can change between two reads in one turn, as it does for a library player.
    """

    def __init__(self, session, units=()):
        self._session = session
        self._units = list(units)

    def refill(self, handles):
        self._units = [self._session.unit(handle) for handle in handles]

    def item(self, index):
        """Entry index (from 0), or None outside the list."""
        return self._units[index] if 0 <= index < len(self._units) else None

    def __len__(self):
        return len(self._units)

    def __getitem__(self, index):
        return self._units[index]

    def __iter__(self):
        return iter(list(self._units))

    def __repr__(self):
        return f"UnitList({self._units!r})"
