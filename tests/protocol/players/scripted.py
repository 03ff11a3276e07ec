"""A test player that plays a random script fixed by a seed, and writes every call it makes and
every answer it gets into a transcript, one line a call: the twin of uScripted.cpp, through the
player protocol. The two make the same calls in the same order, so their transcripts must match.
    ARENA_SCRIPT_SEED   the seed (an unsigned integer); each team mixes in its number
    ARENA_SCRIPT_LOG    the transcript is written to this path with "-team<N>.txt" added, or to
                        standard error where the sandbox hides that folder
"""

import os
import sys

import arena
from arena import Direction, Point

MASK = (1 << 64) - 1


class Script:
    """splitmix64, written the same way in the C++ twin."""

    def __init__(self, seed):
        self.state = seed & MASK

    def pick(self, count):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return (z ^ (z >> 31)) % count


def text(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, tuple):
        return f"({value[0]},{value[1]})"
    if hasattr(value, "wire"):
        return value.wire
    return str(value)


class Scripted(arena.Player):
    def __init__(self):
        self.early = []
        self.file = None
        self.script = Script(0)
        self.round = 0
        self.team = 0

    def note(self, line):
        if self.file is None:
            self.early.append(line)
            return
        self.file.write(line + "\n")
        self.file.flush()

    def open_transcript(self, team):
        self.script = Script(int(os.environ.get("ARENA_SCRIPT_SEED", "0")) * 31 + team)
        path = os.environ.get("ARENA_SCRIPT_LOG")
        if path is None:
            return
        try:
            self.file = open(f"{path}-team{team}.txt", "w")
        except OSError:
            self.file = sys.stderr
        early, self.early = self.early, []
        for line in early:
            self.note(line)

    def any_coordinate(self):
        return self.script.pick(10) - 1

    def any_unit(self, own, enemies):
        total = len(own) + len(enemies)
        if total == 0:
            return None, None
        index = self.script.pick(total)
        if index < len(own):
            return own[index], f"own[{index}]"
        return enemies[index - len(own)], f"enemies[{index - len(own)}]"

    def any_own(self, own):
        if len(own) == 0:
            return None, None
        index = self.script.pick(len(own))
        return own[index], f"own[{index}]"

    def ask_unit(self, own, enemies, field):
        unit, name = self.any_unit(own, enemies)
        if unit is None:
            return
        call = ("GetCoordinate", "GetHealth", "GetUnitType")[self.script.pick(3)]
        answer = {"GetCoordinate": unit.get_coordinate, "GetHealth": unit.get_health,
                  "GetUnitType": unit.get_unit_type}[call]()
        self.note(f"{call} {name} -> {text(answer)}")

    def ask_own(self, own, enemies, field):
        unit, name = self.any_own(own)
        if unit is None:
            return
        calls = ("MovePoints", "ShotPower", "UnitState", "Team", "Health", "UnitType", "IsPlaced")
        call = calls[self.script.pick(7)]
        answer = getattr(unit, {"MovePoints": "move_points", "ShotPower": "shot_power",
                                "UnitState": "unit_state", "Team": "team", "Health": "health",
                                "UnitType": "unit_type", "IsPlaced": "is_placed"}[call])
        self.note(f"{call} {name} -> {text(answer)}")

    def move_own(self, own, enemies, field):
        unit, name = self.any_own(own)
        if unit is None:
            return
        roll = self.script.pick(10)
        forward = Direction.RIGHT if self.team == 1 else Direction.LEFT
        direction = forward if roll < 6 else Direction(roll - 6)
        answer = unit.move(direction)
        self.note(f"Move {name} {direction.wire} -> {text(answer)} enemies {len(enemies)}")

    def shoot_own(self, own, enemies, field):
        unit, name = self.any_own(own)
        if unit is None:
            return
        target = Point(self.any_coordinate(), self.any_coordinate())
        if len(enemies) > 0 and self.script.pick(4) != 0:
            target = enemies[self.script.pick(len(enemies))].get_coordinate()
        answer = unit.shoot(target.x, target.y)
        self.note(f"Shoot {name} {text(target)} -> {text(answer)} enemies {len(enemies)}")

    def place_own(self, own, enemies, field):
        unit, name = self.any_own(own)
        if unit is None:
            return
        edge = 0 if self.team == 1 else field.height - 1
        x = edge if self.script.pick(2) == 0 else self.any_coordinate()
        cell = Point(x, self.any_coordinate())
        self.note(f"Place {name} {text(cell)} -> {text(unit.place(cell))}")

    def ask_field(self, own, enemies, field):
        which = self.script.pick(3)
        if which == 0:
            self.note(f"Height -> {field.height}")
        elif which == 1:
            self.note(f"Width -> {field.width}")
        else:
            x, y = self.any_coordinate(), self.any_coordinate()
            self.note(f"Terrain ({x},{y}) -> {text(field.terrain(x, y))}")

    def ask_lists(self, own, enemies, field):
        if self.script.pick(2) == 0:
            got_own, got_enemies, _ = arena.get_units()
            same = got_own is own and got_enemies is enemies
            self.note(f"GetUnits -> own {len(got_own)} enemies {len(got_enemies)} same {text(same)}")
        else:
            self.note(f"Count -> own {len(own)} enemies {len(enemies)}")

    def play(self, own, enemies, field, placing):
        actions = [self.ask_unit, self.ask_own,
                   self.place_own if placing else self.move_own,
                   self.place_own if placing else self.move_own,
                   None if placing else self.shoot_own, None if placing else self.shoot_own,
                   self.ask_field, self.ask_lists]
        for _ in range(self.script.pick(25)):
            action = actions[self.script.pick(8)]
            if action is not None:
                action(own, enemies, field)

    def initialize(self):
        self.note("Initialize")

    def place_units(self, team, your_units, field):
        self.team = team
        self.open_transcript(team)
        self.note(f"PlaceUnits team {team} own {len(your_units)}")
        self.play(your_units, arena.UnitList(None), field, True)

    def proceed(self, your_units, enemy_units, field):
        self.round += 1
        self.note(f"Proceed2 round {self.round} own {len(your_units)} enemies {len(enemy_units)}")
        self.play(your_units, enemy_units, field, False)

    def finalize(self):
        self.note("Finalize")
        if self.file is not None:
            self.file.close()
            self.file = None


if __name__ == "__main__":
    arena.run(Scripted())
