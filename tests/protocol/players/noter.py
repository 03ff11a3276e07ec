"""A test player that only writes notes, the same ones as uNoter.cpp, through the kit's note() and
mark(), print() (which the kit sends to standard error) and standard error itself."""

import sys

import arena


class Noter(arena.Player):
    def __init__(self):
        self.round = 0

    def initialize(self):
        arena.note("hello from Initialize")

    def place_units(self, team, your_units, field):
        print("placing")

    def proceed(self, your_units, enemy_units, field):
        self.round += 1
        arena.note(f"round {self.round}")
        arena.mark(3, 4, f"r{self.round}")
        if self.round == 1:
            print("</script><b>not bold</b>")
        if self.round == 2:
            print("y" * 600)
        if self.round == 3:
            sys.stderr.buffer.write(b"bad \xff byte\n")
        if self.round == 4:
            print("partial", end="", file=sys.stderr)
        if 5 <= self.round <= 200:
            sys.stderr.write("z" * 400 + "\n")
        return True

    def finalize(self):
        arena.note("bye")


arena.run(Noter())
