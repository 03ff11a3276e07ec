"""A protocol player that breaks the protocol in one way, named by its argument, in its first
turn (or, for the hello, at once), and otherwise plays like idle: it says "done" at every entry.
It writes the raw protocol itself, so that it can write what no kit would.
    python3 faulty.py MODE
"""

import json
import os
import signal
import socket
import sys
import time


def send(text):
    os.write(1, (text + "\n").encode())


def receive():
    line = sys.stdin.readline()
    if not line:
        sys.exit(0)
    return json.loads(line)


def ask(message):
    send(json.dumps(message))
    return receive()


def turn(mode, hello, entry):
    """Breaks the protocol as mode says; True when the entry's "done" is already sent."""
    own = entry["own"]
    if mode == "bad-json":
        send('{"call": "Height"')
    elif mode == "not-an-object":
        send("[1, 2]")
    elif mode == "unknown-request":
        ask({"call": "Height"})
        send(json.dumps({"call": "Fly", "unit": own[0]}))
    elif mode == "after-done":
        # Both lines in one write, so that the second is waiting when the next turn begins.
        os.write(1, b'{"call":"done"}\n{"call":"Height"}\n')
        return True
    elif mode == "index-past":
        send(json.dumps({"call": "Item", "list": "own", "index": len(own)}))
    elif mode == "silent":
        time.sleep(30)
    elif mode == "exit":
        ask({"call": "Height"})
        sys.exit(7)
    elif mode == "signal":
        os.kill(os.getpid(), signal.SIGSEGV)
    elif mode == "close-output":
        os.close(1)
        time.sleep(30)
    elif mode in ("fork", "socket"):
        # The sandbox refuses both; the status says that it did.
        try:
            os.fork() if mode == "fork" else socket.socket()
        except PermissionError:
            sys.exit(3)
    elif mode == "enemy-command":
        enemy_command(hello, entry)
        return False
    else:
        return False
    receive()
    return False


def enemy_command(hello, entry):
    """Walks toward the enemy until one is seen, then gives it an order."""
    if entry["enemies"]:
        ask({"call": "Move", "unit": entry["enemies"][0], "direction": "dLeft"})
        return
    toward = "dLeft" if hello["team"] == 2 else "dRight"
    for unit in entry["own"]:
        ask({"call": "Move", "unit": unit, "direction": toward})


def main():
    mode = sys.argv[1]
    print(f"faulty: {mode}", file=sys.stderr, flush=True)
    hello = receive()
    if mode == "bad-hello":
        send('{"protocol": 1}')
    elif mode == "other-protocol":
        send('{"protocol": 2, "release": 1}')
    else:
        send('{"protocol": 1, "release": 1}')
    while True:
        entry = receive()
        if entry.get("entry") == "Proceed2" and turn(mode, hello, entry):
            continue
        send('{"call": "done"}')

if __name__ == "__main__":
    main()
