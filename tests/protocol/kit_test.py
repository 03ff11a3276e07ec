"""The Python kit on its own: what it writes for each call, how it reads the arena's answers, and
how it serves the entry points, against a host played by the test from a table of answers."""

import enum
import io
import json
import os
import subprocess
import sys
import unittest

import arena
from arena import Connection, Direction, Point, Terrain, UnitState, UnitType, connection

TERRAIN = [["tField"] * 8 for _ in range(8)]
TERRAIN[3][2] = "tLake"
TERRAIN[2][3] = "tForest"
HELLO = {"hello": "arena", "protocol": 1, "release": 1, "team": 2,
         "field": {"height": 8, "width": 8, "terrain": TERRAIN},
         "army": [{"unit": 5, "kind": "utSoldier"}, {"unit": 6, "kind": "utTank"}]}


# The kit asks the arena to carry the answers of these queries with each entry and command.
ANSWER_TO_HELLO = {"protocol": 1, "release": 1,
                   "carry": ["GetCoordinate", "GetHealth", "GetUnitType", "MovePoints", "UnitState",
                             "Health", "IsPlaced"]}


class TableHost:
    """Plays the arena: sends the entries in order, answers each request from a table."""

    def __init__(self, entries, answers):
        self._lines = [HELLO] + list(entries)
        self._answers = answers
        self._pending = None
        self.requests = []

    # The kit writes here.
    def write(self, text):
        message = json.loads(text)
        self.requests.append(message)
        if "protocol" in message:
            return
        if message["call"] == "done":
            return
        key = (message["call"], message.get("unit"))
        answer = self._answers[key] if key in self._answers else self._answers[message["call"]]
        # A list holds the answers of the same request in turn, as the game changes them.
        self._pending = answer.pop(0) if isinstance(answer, list) else answer

    def flush(self):
        pass

    # The kit reads here.
    def readline(self):
        if self._pending is not None:
            line, self._pending = self._pending, None
        elif self._lines:
            line = self._lines.pop(0)
        else:
            return ""
        return json.dumps(line) + "\n"

    def calls(self):
        return [request for request in self.requests if "call" in request]


def play(player, entries, answers=None):
    host = TableHost(entries, answers or {})
    arena.run(player, Connection(host, host))
    return host


class Recorder(arena.Player):
    def __init__(self, turn=None):
        self.seen = []
        self.turn = turn

    def initialize(self):
        self.seen.append(("initialize",))

    def place_units(self, team, your_units, field):
        self.seen.append(("place_units", team, [unit.handle for unit in your_units], field.width))

    def proceed(self, your_units, enemy_units, field):
        self.seen.append(("proceed", [unit.handle for unit in your_units],
                          [unit.handle for unit in enemy_units]))
        return self.turn(your_units, enemy_units, field) if self.turn else True

    def finalize(self):
        self.seen.append(("finalize",))


class EntryPoints(unittest.TestCase):
    def test_each_entry_point_is_called_with_its_lists_and_ends_with_done(self):
        player = Recorder()
        host = play(player, [{"entry": "Initialize"},
                             {"entry": "PlaceUnits", "team": 2, "own": [5, 6]},
                             {"entry": "Proceed2", "round": 1, "own": [5, 6], "enemies": [9, 9]},
                             {"entry": "Finalize"}])
        self.assertEqual(player.seen, [("initialize",), ("place_units", 2, [5, 6], 8),
                                       ("proceed", [5, 6], [9, 9]), ("finalize",)])
        self.assertEqual(host.requests, [ANSWER_TO_HELLO,
                                         {"call": "done"},
                                         {"call": "done"}, {"call": "done"},
                                         {"call": "done"}])

    def test_the_end_of_the_channel_ends_the_run_quietly(self):
        player = Recorder()
        stderr, sys.stderr = sys.stderr, io.StringIO()
        try:
            host = play(player, [{"entry": "Initialize"}])
            logged = sys.stderr.getvalue()
        finally:
            sys.stderr = stderr
        self.assertEqual(player.seen, [("initialize",)])
        self.assertEqual(host.calls(), [{"call": "done"}])
        self.assertEqual(logged, "")


class Requests(unittest.TestCase):
    """Each row: what the player does, the request the kit must write, the answer, its value."""

    CASES = [
        (lambda own, enemies: own[0].coordinate,
         {"call": "GetCoordinate", "unit": 5}, {"answer": [3, 4]}, Point(3, 4)),
        (lambda own, enemies: own[0].get_health(),
         {"call": "GetHealth", "unit": 5}, {"answer": -1}, -1),
        (lambda own, enemies: own[1].health,
         {"call": "Health", "unit": 6}, {"answer": 9}, 9),
        (lambda own, enemies: enemies[0].unit_type,
         {"call": "GetUnitType", "unit": 9}, {"answer": "utArtillery"}, UnitType.ARTILLERY),
        (lambda own, enemies: own[0].move_points,
         {"call": "MovePoints", "unit": 5}, {"answer": 2}, 2),
        (lambda own, enemies: own[0].shot_power,
         {"call": "ShotPower", "unit": 5}, {"answer": 0}, 0),
        (lambda own, enemies: own[0].unit_state,
         {"call": "UnitState", "unit": 5}, {"answer": "usMoved"}, UnitState.MOVED),
        (lambda own, enemies: own[0].is_placed,
         {"call": "IsPlaced", "unit": 5}, {"answer": True}, True),
        (lambda own, enemies: own[0].move(Direction.DOWN),
         {"call": "Move", "unit": 5, "direction": "dDown"}, {"answer": True, "enemies": []}, True),
        (lambda own, enemies: own[1].shoot(7, 1),
         {"call": "Shoot", "unit": 6, "x": 7, "y": 1}, {"answer": False, "enemies": [9]}, False),
        (lambda own, enemies: own[1].place(Point(7, 2)),
         {"call": "Place", "unit": 6, "coordinate": [7, 2]}, {"answer": False, "enemies": [9]}, False),
        (lambda own, enemies: arena.get_release_version(),
         {"call": "GetReleaseVersion"}, {"answer": 1}, 1),
    ]

    def test_every_call_writes_its_request_and_answers_the_arena_s_value(self):
        for act, request, answer, value in self.CASES:
            with self.subTest(request=request):
                got = []
                host = play(Recorder(lambda own, enemies, field: got.append(act(own, enemies))),
                            [{"entry": "Proceed2", "round": 1, "own": [5, 6], "enemies": [9]}],
                            {request["call"]: answer})
                self.assertEqual(host.calls()[0], request)
                self.assertEqual(got, [value])

    def test_what_never_changes_is_answered_without_asking(self):
        got = []

        def turn(own, enemies, field):
            got.extend([own[0].team, own[1].unit_type, field.height, field.width,
                        field.terrain(3, 2), field.terrain(2, 3), field.terrain(8, 0),
                        field.terrain(-1, 3), own.item(2), enemies.item(-1)])

        host = play(Recorder(turn), [{"entry": "Proceed2", "round": 1, "own": [5, 6],
                                      "enemies": []}])
        self.assertEqual(got, [2, UnitType.TANK, 8, 8, Terrain.LAKE, Terrain.FOREST,
                               Terrain.ERROR, Terrain.ERROR, None, None])
        self.assertEqual(host.calls(), [{"call": "done"}])

    def test_the_enemy_list_is_refilled_in_place_by_every_command(self):
        got = []

        def turn(own, enemies, field):
            first = enemies[0]
            got.append(len(enemies))
            own[0].move(Direction.RIGHT)
            got.append([unit.handle for unit in enemies])
            got.append(enemies[1] is first)
            _, fresh, _ = arena.get_units()
            got.append(fresh is enemies and len(enemies))

        play(Recorder(turn), [{"entry": "Proceed2", "round": 3, "own": [5, 6], "enemies": [9]}],
             {"Move": {"answer": True, "enemies": [11, 9, 9]},
              "GetUnits": {"answer": {"own": [5, 6], "enemies": []}}})
        self.assertEqual(got, [1, [11, 9, 9], True, 0])


class KeptAnswers(unittest.TestCase):
    """What the kit answers without asking, and when it must ask again: each row a turn, the
    entry's line, the table of answers, and what the player reads with the requests it makes."""

    CARRIED = {"units": [5, 6, 9], "Health": [6, 9, 4], "GetCoordinate": [[7, 1], [7, 2], [4, 4]],
               "GetHealth": [6, 9, 4]}
    AFTER_SHOT = {"units": [5, 6, 9], "Health": [3, 9, 4],
                  "GetCoordinate": [[7, 1], [7, 2], [4, 4]], "GetHealth": [3, 9, 1]}

    @staticmethod
    def read(own, enemies):
        return [own[0].health, own[1].coordinate, enemies[0].get_health()]

    def test_kept_answers_last_until_the_next_command(self):
        def turn(own, enemies, field):
            got = self.read(own, enemies) + self.read(own, enemies)
            own[1].shoot(7, 1)
            return got + self.read(own, enemies)

        cases = [
            # Asked once each until the shot, then asked again: the shot may have changed them.
            ("nothing carried", {},
             {"Shoot": {"answer": True, "enemies": [9]},
              ("Health", 5): [{"answer": 6}, {"answer": 3}],
              ("GetCoordinate", 6): [{"answer": [7, 2]}, {"answer": [7, 2]}],
              ("GetHealth", 9): [{"answer": 4}, {"answer": 1}]},
             [6, Point(7, 2), 4] * 2 + [3, Point(7, 2), 1],
             ["Health", "GetCoordinate", "GetHealth", "Shoot", "Health", "GetCoordinate",
              "GetHealth"]),
            # Carried with the turn and with the shot's answer: nothing asked but the shot.
            ("carried", {"carried": self.CARRIED},
             {"Shoot": {"answer": True, "enemies": [9], "carried": self.AFTER_SHOT}},
             [6, Point(7, 2), 4] * 2 + [3, Point(7, 2), 1], ["Shoot"]),
            # Carried with the turn only: what the turn carried is dropped by the shot.
            ("carried with the turn alone", {"carried": self.CARRIED},
             {"Shoot": {"answer": True, "enemies": [9]},
              ("Health", 5): {"answer": 3}, ("GetCoordinate", 6): {"answer": [7, 3]},
              ("GetHealth", 9): {"answer": 1}},
             [6, Point(7, 2), 4] * 2 + [3, Point(7, 3), 1],
             ["Shoot", "Health", "GetCoordinate", "GetHealth"]),
        ]
        for name, carried, answers, read, asked in cases:
            with self.subTest(name):
                got = []
                entry = {"entry": "Proceed2", "round": 1, "own": [5, 6], "enemies": [9]}
                host = play(Recorder(lambda own, enemies, field: got.extend(
                    turn(own, enemies, field))), [dict(entry, **carried)], answers)
                self.assertEqual(got, read)
                self.assertEqual([call["call"] for call in host.calls()], asked + ["done"])

    def test_nothing_kept_outlives_its_entry(self):
        got = []

        def turn(own, enemies, field):
            got.append(own[0].health)

        entries = [{"entry": "Proceed2", "round": round, "own": [5, 6], "enemies": [9]}
                   for round in (1, 2)]
        entries[0]["carried"] = self.CARRIED
        host = play(Recorder(turn), entries, {("Health", 5): {"answer": 2}})
        self.assertEqual(got, [6, 2])
        self.assertEqual([call["call"] for call in host.calls()], ["done", "Health", "done"])


class Lines(unittest.TestCase):
    """The kit writes and reads lines by a short way of its own where it can: the same text as the
    json package's, the same values, the same errors."""

    class Small(enum.IntEnum):
        THREE = 3

    MESSAGES = [{"call": "Move", "unit": 5, "direction": "dUp"},
                {"call": "note", "text": "é \"q\" \n\t\\ \u2603 \U0001F600 \x00"},
                {"list": [1, [2, -3]], "yes": True, "none": None, "half": 1.5},
                {"x": Small.THREE, "y": float("nan")}, {1: 2}, {"empty": [], "nested": {}}]
    LINES = ['{"answer":[3,4]}\n', ' {"a": 1.5e3, "b": [true,false,null], "c": "\\u00e9"} \n',
             '{"x":-Infinity}', '[1,2]', '"text"']
    BROKEN = ['{"a":1} x', "nope", "", '{"a":', '{"a":1}\n{"b":2}']

    def test_a_message_is_written_as_json_writes_it(self):
        for message in self.MESSAGES:
            with self.subTest(message=message):
                self.assertEqual(connection.encode(message),
                                 json.dumps(message, separators=(",", ":")))

    def test_a_line_is_read_as_json_reads_it(self):
        for line in self.LINES:
            with self.subTest(line=line):
                self.assertEqual(repr(connection.decode(line)), repr(json.loads(line)))
        for line in self.BROKEN:
            with self.subTest(line=line):
                with self.assertRaises(json.JSONDecodeError) as expected:
                    json.loads(line)
                with self.assertRaises(json.JSONDecodeError) as got:
                    connection.decode(line)
                self.assertEqual(str(got.exception), str(expected.exception))


class Channel(unittest.TestCase):
    def test_print_goes_to_the_log_and_never_into_the_channel(self):
        program = ("import arena\n"
                   "class Chatty(arena.Player):\n"
                   "    def finalize(self):\n"
                   "        print('hello from the player')\n"
                   "arena.run(Chatty())\n")
        lines = json.dumps(HELLO) + "\n" + json.dumps({"entry": "Finalize"}) + "\n"
        run = subprocess.run([sys.executable, "-c", program], input=lines, capture_output=True,
                             text=True, timeout=30, env=os.environ)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual([json.loads(line) for line in run.stdout.splitlines()],
                         [ANSWER_TO_HELLO,
                          {"call": "done"}])
        self.assertIn("hello from the player", run.stderr)


if __name__ == "__main__":
    unittest.main()
