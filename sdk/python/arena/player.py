"""The entry points of a player, and the loop that serves them over the line channel."""

import sys

from .connection import PROTOCOL, Connection, HostGone, standard_connection
from .objects import EnemyUnit, Field, UnitList, WarUnit
from .values import UnitType

# The version of the player contract this kit is written for; the arena's must be the same.
RELEASE_VERSION = 1

# The unit queries whose answers the kit asks the arena to carry, for every unit of the entry's
# lists, with the line of each entry and the answer to each command: those a player asks most,
# which would otherwise cost a round trip each after every command.
CARRY = ("GetCoordinate", "GetHealth", "GetUnitType", "MovePoints", "UnitState", "Health",
         "IsPlaced")


class Player:
    """A player: override the entry points you need. Each is called as the C++ contract says.

    initialize()                              once, before placement
    place_units(team, your_units, field)      once; what you leave unplaced the arena places
    proceed(your_units, enemy_units, field)   once a round, for your team ("Proceed2")
    finalize()                                once, after the last round of a played match
    """

    def initialize(self):
        pass

    def place_units(self, team, your_units, field):
        pass

    def proceed(self, your_units, enemy_units, field):
        return True

    def finalize(self):
        pass


class Session:
    """One match as the player sees it: the field, the units it knows by handle, its two lists."""

    def __init__(self, connection, hello):
        self.connection = connection
        self.team = hello["team"]
        self.field = Field(hello["field"])
        self._units = {}
        army = [WarUnit(self, entry["unit"], self.team, UnitType.from_wire(entry["kind"]))
                for entry in hello["army"]]
        for unit in army:
            self._units[unit.handle] = unit
        self.own = UnitList(self, army)
        self.enemies = UnitList(self)
        self.in_turn = False  # during "Proceed2", whose lists "GetUnits" answers
        self._kept = {}  # (question, handle): the answers that hold until the next command

    def unit(self, handle):
        """The one object that stands for the unit with this handle."""
        found = self._units.get(handle)
        if found is None:
            found = self._units[handle] = EnemyUnit(self, handle)
        return found

    def ask(self, call, **arguments):
        """Sends a request that may change what the kept answers would be (a command, or
        "GetUnits" with its fresh look), so it drops them all first."""
        self._kept.clear()
        return self.connection.ask(call, **arguments)

    def query(self, call, handle=None):
        """The answer of a question that cannot change until the next command or the end of the
        entry call (one call at a time, the other team waits): a unit's query, or with no handle
        "GetReleaseVersion". Asked again, it is answered from what the arena said or carried, as
        the arena's own stand-ins do for a library player."""
        key = (call, handle)
        answer = self._kept.get(key)
        if answer is None:
            arguments = {} if handle is None else {"unit": handle}
            answer = self._kept[key] = self.connection.ask(call, **arguments)["answer"]
        return answer

    def keep_carried(self, line):
        """Keeps the answers that an entry's line or a command's answer carries, if it does (an
        arena that does not know "carry" sends none, and the kit asks as it comes): they hold
        until the next command, which drops them as it drops every kept answer."""
        carried = line.get("carried")
        if carried is None:
            return
        units = carried["units"]
        for call, answers in carried.items():
            if call != "units":
                self._kept.update(((call, unit), answer) for unit, answer in zip(units, answers))

    def end_entry(self):
        """The entry call is over: what was kept may change from now on."""
        self._kept.clear()

    def get_units(self):
        answer = self.ask("GetUnits")["answer"]
        if not self.in_turn:
            # The lists of no team, or of the team that had the last turn: not the entry's own.
            return UnitList(self, map(self.unit, answer["own"])), \
                UnitList(self, map(self.unit, answer["enemies"])), self.field
        self.enemies.refill(answer["enemies"])
        return self.own, self.enemies, self.field


_current = None


def get_units():
    """The host's "GetUnits": your units, the enemies in sight after a fresh look, the field."""
    return _current.get_units()


def get_release_version():
    """The host's "GetReleaseVersion"."""
    return _current.query("GetReleaseVersion")


def note(text):
    """Keeps text with this entry point in the match's replay, one note a line. Notes are public:
    whoever has the replay reads them. Nothing is answered, so a note costs no round trip."""
    _current.connection.send({"call": "note", "text": str(text)})


def mark(x, y, text=""):
    """Marks the cell (x, y) with text for this turn in the replay's views: the note
    "mark X Y TEXT"."""
    note(f"mark {int(x)} {int(y)} {text}".rstrip())


def run(player, connection=None):
    """Plays one match for player over connection (by default standard input and output).

    Returns when the arena closes the channel: after "Finalize", or when the match ends early
    because the other team's player failed.
    """
    global _current
    connection = connection or standard_connection()
    try:
        hello = connection.receive()
        connection.send({"protocol": PROTOCOL, "release": RELEASE_VERSION, "carry": list(CARRY)})
        _current = session = Session(connection, hello)
        while True:
            _serve(player, session, connection.receive())
    except HostGone:
        pass


def _serve(player, session, message):
    entry = message["entry"]
    if entry == "Initialize":
        player.initialize()
    elif entry == "PlaceUnits":
        session.enemies.refill([])
        session.keep_carried(message)
        player.place_units(message["team"], session.own, session.field)
    elif entry == "Proceed2":
        session.enemies.refill(message["enemies"])
        session.keep_carried(message)
        session.in_turn = True
        try:
            player.proceed(session.own, session.enemies, session.field)
        finally:
            session.in_turn = False
    elif entry == "Finalize":
        player.finalize()
    session.end_entry()
    # What the player printed belongs to this entry point: it must be out before "done". A
    # player may have closed or replaced its streams; that is its own business.
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.flush()
        except (OSError, ValueError):
            pass
    # The answer of "Proceed2" is ignored by the arena, so it is not sent.
    session.connection.send({"call": "done"})


__all__ = ["Player", "RELEASE_VERSION", "Connection", "get_units", "get_release_version", "mark",
           "note", "run"]
