"""A protocol player that writes one hostile line, named by its argument, in its first turn (or,
for the hello, at once), and otherwise plays like idle. It writes raw bytes, so that it can write
what no kit would: numbers past every type, NUL bytes, text that is not UTF-8, floods.
    python3 hostile.py MODE
"""

import os
import sys
import time

LINES = {
    "huge-x": b'{"call":"Terrain","x":1e400,"y":0}',
    "wrapping-unit": b'{"call":"Health","unit":18446744073709551615}',
    "fraction": b'{"call":"Terrain","x":0.5,"y":0}',
    "wide-cell": b'{"call":"Terrain","x":4294967296,"y":0}',
    "nul": b'{"call":"Height"}\0garbage',
    "latin1": b'{"call":"Fl\xe9che"}',
}

HELLOS = {
    "huge-protocol": b'{"protocol":1e400,"release":1}',
    "huge-release": b'{"protocol":1,"release":1e400}',
}


def send(data):
    os.write(1, data + b"\n")


def receive():
    line = sys.stdin.buffer.readline()
    if not line:
        sys.exit(0)
    return line


def flood_requests():
    """Asks and asks without reading a single answer."""
    line = b'{"call":"Height"}\n' * 1000
    while True:
        os.write(1, line)


def main():
    mode = sys.argv[1]
    if mode == "stderr-flood":
        os.write(2, b"x" * (1 << 20))
    receive()
    send(HELLOS.get(mode, b'{"protocol":1,"release":1}'))
    while True:
        entry = receive()
        if b'"Proceed2"' in entry:
            if mode == "flood-requests":
                flood_requests()
            if mode == "sleep":
                time.sleep(3600)
            if mode in LINES:
                send(LINES[mode])
                receive()
        send(b'{"call":"done"}')


if __name__ == "__main__":
    main()
