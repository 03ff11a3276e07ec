"""rusher: every unit fires at the first enemy its line or blast can reach, and otherwise advances
toward the nearest enemy in sight, or toward the enemy's edge when none is seen. It pays no heed
to its own units: they may stand in its line of fire or in its blasts.

The same player as the C++ sample rusher, call for call.

    arena-run tactician.dll "cmd:/usr/bin/python3 rusher.py"
"""

from collections import deque

from arena import Direction, Player, Point, Terrain, UnitType, run

DIRECTIONS = (Direction.RIGHT, Direction.LEFT, Direction.UP, Direction.DOWN)


def step(cell, direction):
    x, y = cell
    return {
        Direction.RIGHT: Point(x + 1, y),
        Direction.LEFT: Point(x - 1, y),
        Direction.UP: Point(x, y - 1),
        Direction.DOWN: Point(x, y + 1),
    }[direction]


def distance(a, b):
    return abs(a.x - b.x) + abs(a.y - b.y)


def line_range(kind):
    """How many cells a line shot covers; 0 for artillery, whose blast reaches any cell."""
    return {UnitType.SOLDIER: 2, UnitType.TANK: 3}.get(kind, 0)


def line_direction(shooter, target):
    """The direction from shooter toward target when they share a row or a column and differ."""
    if shooter == target:
        return None
    if shooter.y == target.y:
        return Direction.RIGHT if target.x > shooter.x else Direction.LEFT
    if shooter.x == target.x:
        return Direction.DOWN if target.y > shooter.y else Direction.UP
    return None


def is_enterable(field, cell):
    return field.terrain(cell.x, cell.y) in (Terrain.FIELD, Terrain.FOREST)


def enemy_edge(team, field):
    return field.height - 1 if team == 1 else 0


class Known:
    """A unit as the team knew it at one moment of its turn."""

    def __init__(self, unit, cell, health, kind):
        self.unit, self.cell, self.health, self.kind = unit, cell, health, kind


class Snapshot:
    """The team's living units and the enemies in sight, each enemy once however many see it."""

    def __init__(self, your_units, enemy_units):
        self.own = []
        for index in range(len(your_units)):
            unit = your_units.item(index)
            if unit is not None and unit.health > 0:
                self.own.append(Known(unit, unit.coordinate, unit.health, unit.unit_type))
        self.enemies = []
        for index in range(len(enemy_units)):
            unit = enemy_units.item(index)
            if unit is None or self._is_known(unit) or unit.get_health() <= 0:
                continue
            self.enemies.append(
                Known(unit, unit.get_coordinate(), unit.get_health(), unit.get_unit_type()))

    def at(self, cell):
        for known in self.own + self.enemies:
            if known.cell == cell:
                return known
        return None

    def is_own(self, known):
        return any(known is own for own in self.own)

    def _is_known(self, unit):
        return any(known.unit is unit for known in self.enemies)


class DistanceMap:
    """Steps from every cell to the nearest goal, walking around lakes and known units."""

    def __init__(self, field, snapshot, goals):
        self.height, self.width = field.height, field.width
        self.steps = [-1] * (self.height * self.width)
        queue = deque()
        for goal in goals:
            if self.inside(goal) and self.at(goal) < 0:
                self.steps[self.index(goal)] = 0
                queue.append(goal)
        while queue:
            cell = queue.popleft()
            for direction in DIRECTIONS:
                near = step(cell, direction)
                if not self.inside(near) or self.at(near) >= 0 or not is_enterable(field, near):
                    continue
                # Units block the way, but a unit's own cell is where its path starts.
                known = snapshot.at(near)
                if known is not None and not snapshot.is_own(known):
                    continue
                self.steps[self.index(near)] = self.at(cell) + 1
                queue.append(near)

    def inside(self, cell):
        return 0 <= cell.x < self.height and 0 <= cell.y < self.width

    def index(self, cell):
        return cell.x * self.width + cell.y

    def at(self, cell):
        return self.steps[self.index(cell)] if self.inside(cell) else -1

    def toward(self, start, snapshot):
        """The step that brings a unit on start nearer to a goal, if there is one."""
        best, best_steps = None, self.at(start)
        for direction in DIRECTIONS:
            near = step(start, direction)
            there = self.at(near)
            if there < 0 or snapshot.at(near) is not None or (best_steps >= 0 and there >= best_steps):
                continue
            best, best_steps = direction, there
        return best


def fire(unit, your_units, enemy_units):
    snapshot = Snapshot(your_units, enemy_units)
    cell = unit.coordinate
    reach = line_range(unit.unit_type)
    for enemy in snapshot.enemies:
        in_reach = reach == 0 or (line_direction(cell, enemy.cell) is not None
                                  and distance(cell, enemy.cell) <= reach)
        if in_reach and unit.shoot(enemy.cell.x, enemy.cell.y):
            return True
    return False


def goals(team, field, snapshot):
    cells = [enemy.cell for enemy in snapshot.enemies]
    if cells:
        return cells
    edge = enemy_edge(team, field)
    return [Point(edge, y) for y in range(field.width)]


def act(unit, your_units, enemy_units, field):
    if fire(unit, your_units, enemy_units):
        return
    while unit.move_points > 0:
        snapshot = Snapshot(your_units, enemy_units)
        way = DistanceMap(field, snapshot, goals(unit.team, field, snapshot))
        direction = way.toward(unit.coordinate, snapshot)
        if direction is None or not unit.move(direction):
            break
        if fire(unit, your_units, enemy_units):
            return


class Rusher(Player):
    def proceed(self, your_units, enemy_units, field):
        for index in range(len(your_units)):
            unit = your_units.item(index)
            if unit is not None and unit.health > 0:
                act(unit, your_units, enemy_units, field)
        return True


if __name__ == "__main__":
    run(Rusher())
