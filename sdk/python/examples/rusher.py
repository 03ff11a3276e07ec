"""rusher: every unit fires at the first enemy its line or blast can reach, and otherwise advances
toward the nearest enemy in sight, or toward the enemy's edge when none is seen. It pays no heed
to its own units: they may stand in its line of fire or in its blasts.

The same player as the C++ sample rusher, call for call.

    arena-run tactician.dll "cmd:/usr/bin/python3 rusher.py"
"""

from collections import deque

from arena import Direction, Player, Point, Terrain, UnitType, run

DIRECTIONS = (Direction.RIGHT, Direction.LEFT, Direction.UP, Direction.DOWN)


# The cell one step away in each direction, as an offset: RIGHT is x + 1, UP is y - 1.
OFFSETS = {Direction.RIGHT: (1, 0), Direction.LEFT: (-1, 0), Direction.UP: (0, -1),
           Direction.DOWN: (0, 1)}


def step(cell, direction):
    dx, dy = OFFSETS[direction]
    return Point(cell[0] + dx, cell[1] + dy)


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
        seen = set()
        for index in range(len(enemy_units)):
            unit = enemy_units.item(index)
            if unit is None or unit in seen or unit.get_health() <= 0:
                continue
            seen.add(unit)
            self.enemies.append(
                Known(unit, unit.get_coordinate(), unit.get_health(), unit.get_unit_type()))
        # The first unit known on each cell, own units before enemies.
        self._by_cell = {}
        for known in self.own + self.enemies:
            self._by_cell.setdefault(known.cell, known)
        own_cells = {known.cell for known in self.own}
        self.blocking = {cell for cell in self._by_cell if cell not in own_cells}

    def at(self, cell):
        return self._by_cell.get(cell)


class Ground:
    """The field's cells by number (x * width + y), each with the cells one step away that a
    unit may enter: computed once, since terrain never changes."""

    def __init__(self, field):
        self.height, self.width = field.height, field.width
        self.cells = [Point(x, y) for x in range(self.height) for y in range(self.width)]
        self.ways = []
        for cell in self.cells:
            ways = []
            for direction in DIRECTIONS:
                near = step(cell, direction)
                if self.inside(near):
                    ways.append((direction, self.index(near), is_enterable(field, near)))
            self.ways.append(ways)

    def inside(self, cell):
        return 0 <= cell.x < self.height and 0 <= cell.y < self.width

    def index(self, cell):
        return cell.x * self.width + cell.y


class DistanceMap:
    """Steps from every cell to the nearest goal, walking around lakes and known units."""

    def __init__(self, ground, snapshot, goals):
        self.ground = ground
        self.steps = steps = [-1] * len(ground.cells)
        queue = deque()
        for goal in goals:
            if ground.inside(goal) and steps[ground.index(goal)] < 0:
                steps[ground.index(goal)] = 0
                queue.append(ground.index(goal))
        # Units block the way, but a unit's own cell is where its path starts.
        blocked = {ground.index(cell) for cell in snapshot.blocking if ground.inside(cell)}
        while queue:
            here = queue.popleft()
            for _, near, enterable in ground.ways[here]:
                if steps[near] >= 0 or not enterable or near in blocked:
                    continue
                steps[near] = steps[here] + 1
                queue.append(near)

    def at(self, cell):
        return self.steps[self.ground.index(cell)] if self.ground.inside(cell) else -1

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


def act(unit, your_units, enemy_units, field, ground):
    if fire(unit, your_units, enemy_units):
        return
    while unit.move_points > 0:
        snapshot = Snapshot(your_units, enemy_units)
        way = DistanceMap(ground, snapshot, goals(unit.team, field, snapshot))
        direction = way.toward(unit.coordinate, snapshot)
        if direction is None or not unit.move(direction):
            break
        if fire(unit, your_units, enemy_units):
            return


class Rusher(Player):
    def __init__(self):
        self.ground = None

    def proceed(self, your_units, enemy_units, field):
        if self.ground is None:
            self.ground = Ground(field)
        for index in range(len(your_units)):
            unit = your_units.item(index)
            if unit is not None and unit.health > 0:
                act(unit, your_units, enemy_units, field, self.ground)
        return True


if __name__ == "__main__":
    run(Rusher())
