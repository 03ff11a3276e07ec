"""The line channel to the arena: one JSON object a line each way, one line in flight."""

import json
import sys

PROTOCOL = 1


class HostGone(Exception):
    """The arena closed the channel: the match is over, or the arena ended it."""


class Connection:
    """Writes requests and reads the arena's lines over two text streams."""

    def __init__(self, reader, writer):
        self._reader = reader
        self._writer = writer

    def send(self, message):
        self._writer.write(json.dumps(message, separators=(",", ":")) + "\n")
        self._writer.flush()

    def receive(self):
        line = self._reader.readline()
        if not line:
            raise HostGone("the arena closed the channel")
        return json.loads(line)

    def ask(self, call, **arguments):
        """Sends one request and answers the arena's whole answer line."""
        arguments["call"] = call
        self.send(arguments)
        return self.receive()


def standard_connection():
    """The channel on the process's own standard input and output.

    The output the arena reads is moved aside first, and standard output is pointed at standard
    error, so that a stray print() lands in the player's log instead of breaking the protocol.
    """
    import os

    sys.stdout.flush()
    channel = os.fdopen(os.dup(1), "w", encoding="utf-8", newline="\n")
    os.dup2(2, 1)
    sys.stdout = sys.stderr
    reader = open(sys.stdin.fileno(), "r", encoding="utf-8", newline="\n", closefd=False)
    return Connection(reader, channel)
