"""The arena's Python kit: write a player as a class, run it as a program.

    from arena import Direction, Player, run

    class Forward(Player):
        def proceed(self, your_units, enemy_units, field):
            for unit in your_units:
                unit.move(Direction.RIGHT if unit.team == 1 else Direction.LEFT)

    if __name__ == "__main__":
        run(Forward())

The arena starts the program (`arena-run other.dll "cmd:/usr/bin/python3 forward.py"`, the
interpreter named by its path) and talks to it over its standard input and output; print() goes
to standard error, the player's log. Both note() and what the player prints are kept in the
replay with the turn they were written in.
"""

from .connection import PROTOCOL, Connection, HostGone
from .objects import EnemyUnit, Field, UnitList, WarUnit
from .player import RELEASE_VERSION, Player, get_release_version, get_units, mark, note, run
from .values import NOWHERE, Direction, Point, Terrain, UnitState, UnitType

__version__ = "0.2.0"

__all__ = [
    "PROTOCOL", "RELEASE_VERSION", "NOWHERE", "Connection", "HostGone", "Direction", "EnemyUnit",
    "Field", "Player", "Point", "Terrain", "UnitList", "UnitState", "UnitType", "WarUnit",
    "get_release_version", "get_units", "mark", "note", "run",
]
