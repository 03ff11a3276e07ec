"""The line channel to the arena: one JSON object a line each way, one line in flight.

Lines are read and written through CPython's JSON accelerator, _json, where it is there: the json
package's Python layer compiles regular expressions when it is imported, which costs a player's
start more than all the rest of the kit. Elsewhere, and for whatever the short way does not
know, the json package does the same work, with the same text and the same errors.
"""

import sys

PROTOCOL = 1

try:
    from _json import encode_basestring_ascii as _quoted
    from _json import make_scanner as _make_scanner
except ImportError:
    _make_scanner = None

# What JSON counts as blank between values.
_BLANK = " \t\n\r"


class _Defaults:
    """The settings of json's default decoder, as the accelerator's scanner reads them."""

    strict = True
    object_hook = None
    object_pairs_hook = None
    parse_float = float
    parse_int = int

    @staticmethod
    def parse_constant(name):
        return float(name.lower().replace("infinity", "inf"))


_scan = _make_scanner(_Defaults()) if _make_scanner else None


class _Unusual(Exception):
    """A value that the short way leaves to the json package."""


def _encoded(value):
    kind = type(value)
    if kind is str:
        return _quoted(value)
    if kind is int:
        return int.__repr__(value)
    if kind is list:
        return "[" + ",".join([_encoded(item) for item in value]) + "]"
    if kind is dict and all(type(key) is str for key in value):
        return "{" + ",".join([_quoted(key) + ":" + _encoded(item)
                               for key, item in value.items()]) + "}"
    raise _Unusual


def encode(message):
    """The text that json.dumps(message, separators=(",", ":")) writes."""
    if _scan is not None:
        try:
            return _encoded(message)
        except _Unusual:
            pass
    import json

    return json.dumps(message, separators=(",", ":"))


def decode(line):
    """The value that json.loads(line) reads, or its error."""
    if _scan is not None:
        start = len(line) - len(line.lstrip(_BLANK))
        try:
            value, end = _scan(line, start)
        except StopIteration:
            end = -1
        if end >= 0 and not line[end:].strip(_BLANK):
            return value
    import json

    return json.loads(line)


class HostGone(Exception):
    """The arena closed the channel: the match is over, or the arena ended it."""


class Connection:
    """Writes requests and reads the arena's lines over two text streams."""

    def __init__(self, reader, writer):
        self._reader = reader
        self._writer = writer

    def send(self, message):
        self._writer.write(encode(message) + "\n")
        self._writer.flush()

    def receive(self):
        line = self._reader.readline()
        if not line:
            raise HostGone("the arena closed the channel")
        return decode(line)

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
