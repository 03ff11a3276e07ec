#!/usr/bin/python3
"""Regenerate every picture, the font and the contact sheet: /usr/bin/python3 assets/generate_all.py

Needs Debian's python3 with python3-pil and fonts-dejavu-core. Every generator uses fixed
seeds, so running this again gives the same files."""
import importlib
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "generators"))

# The contact sheet reads the others' outputs, so it comes last.
GENERATORS = ["grass", "forest", "lake", "tank", "artillery", "soldier", "bang", "font_atlas",
              "contact_sheet"]


def main():
    for name in GENERATORS:
        print(f"generating with {name}.py")
        importlib.import_module(name).main()


if __name__ == "__main__":
    main()
